#include "dialogs/annotation_dialogs.h"

#include <wx/sizer.h>

#include "catalogue/catalogue.h"
#include "errors/uncaught.h"
#include "read/model.h"
#include "read/note_panel.h"

namespace pv::ui {

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s); }

#ifdef __WXOSX__
void UseTahoma(wxWindow* window) {
    window->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
}
#else
void UseTahoma(wxWindow*) {}
#endif

void Fill(wxListBox* list, const std::vector<std::string>& lines) {
    wxArrayString items;
    for (const auto& line : lines) items.Add(U(line));
    list->Set(items);
}
}  // namespace

// --- notes dialog --------------------------------------------------------------------------------

NoteManagerDialog::NoteManagerDialog(wxWindow* parent, const std::optional<std::string>& code)
    : wxDialog(parent, wxID_ANY, U("ค้นหาบันทึกข้อความเพิ่มเติม"), wxDefaultPosition, wxSize(700, 500),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      code_(code) {
    SetBackgroundColour(*wxWHITE);
    SearchBox = new wxSearchCtrl(this, wxID_ANY);
    UseTahoma(SearchBox);
    List = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    ReadButton = new wxButton(this, wxID_ANY, U("อ่าน"));
    ReadButton->Disable();
    pv::ui::read::RegisterNoteFileHandler();
    Preview = new wxRichTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxRE_MULTILINE | wxRE_READONLY);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(SearchBox, 0, wxEXPAND | wxALL, 5);
    left->Add(List, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    left->Add(ReadButton, 0, wxALIGN_CENTER | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 1, wxEXPAND);
    row->Add(Preview, 1, wxEXPAND | wxALL, 5);
    SetSizer(row);
    Centre();

    SearchBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(SearchBox->GetValue().utf8_string()); });
    List->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { Select(e.GetSelection()); });
    List->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Read(); });
    ReadButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Read(); });
    ReadButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(List->GetSelection() != wxNOT_FOUND); });
    Filter("");
    SearchBox->SetFocus();
}

std::vector<notes::NoteRow> NoteManagerDialog::Rows() const {
    try {
        return notes::NoteStore(Cat().NOTE_DB).GetNotes(code_, SearchBox->GetValue().utf8_string());
    } catch (...) {
        ReportCurrentException();
        return {};
    }
}

void NoteManagerDialog::Filter(const std::string& text) {
    if (SearchBox->GetValue().utf8_string() != text) SearchBox->ChangeValue(U(text));
    Fill(List, notes::NoteListItems(Rows(), !code_));
    ReadButton->Disable();
    Preview->Clear();
}

void NoteManagerDialog::Select(int position) {
    if (List->GetSelection() != position) List->SetSelection(position);
    ReadButton->Enable(position != wxNOT_FOUND);
    Preview->Clear();
    auto rows = Rows();
    if (position < 0 || position >= int(rows.size())) return;
    // A missing or unreadable file leaves the preview empty.
    if (!pv::ui::read::LoadNoteFile(*Preview, rows[std::size_t(position)].filename)) Preview->Clear();
}

void NoteManagerDialog::Read() {
    int position = List->GetSelection();
    auto rows = Rows();
    if (position < 0 || position >= int(rows.size())) return;
    const auto& row = rows[std::size_t(position)];
    Result = ChosenPage{row.volume, row.page, row.code};
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// --- mark manager --------------------------------------------------------------------------------

MarkManagerDialog::MarkManagerDialog(wxWindow* parent, const std::string& code, pv::read::Model& model)
    : wxDialog(parent, wxID_ANY, U("รายการไฮไลท์"), wxDefaultPosition, wxSize(600, 500),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      code_(code) {
    SetBackgroundColour(*wxWHITE);
    SearchBox = new wxSearchCtrl(this, wxID_ANY);
    UseTahoma(SearchBox);
    List = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    ReadButton = new wxButton(this, wxID_ANY, U("อ่าน"));
    ReadButton->Disable();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(SearchBox, 0, wxEXPAND | wxALL, 5);
    sizer->Add(List, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    sizer->Add(ReadButton, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(sizer);
    Centre();

    try {
        if (model.Code() != code) model.SetCode(code);
        lines_ = marks::MarkManagerLines(Cat().MARKS_PATH, code,
                                         [&model](int volume, int page) { return model.GetPage(volume, page); });
    } catch (...) {
        ReportCurrentException();
    }
    SearchBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(SearchBox->GetValue().utf8_string()); });
    List->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ReadButton->Enable(List->GetSelection() != wxNOT_FOUND); });
    List->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Read(); });
    ReadButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Read(); });
    Filter("");
    SearchBox->SetFocus();
}

void MarkManagerDialog::Filter(const std::string& text) {
    if (SearchBox->GetValue().utf8_string() != text) SearchBox->ChangeValue(U(text));
    shown_ = marks::FilterMarkLines(lines_, text);
    std::vector<std::string> lines;
    for (const auto& l : shown_) lines.push_back(l.line);
    Fill(List, lines);
    ReadButton->Disable();
}

void MarkManagerDialog::Read() {
    int position = List->GetSelection();
    if (position < 0 || position >= int(shown_.size())) return;
    Result = ChosenPage{shown_[std::size_t(position)].volume, shown_[std::size_t(position)].page, code_};
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// --- result note ---------------------------------------------------------------------------------

NoteDialog::NoteDialog(wxWindow* parent, const std::string& text, int state) : wxDialog(parent, wxID_ANY, U("จดบันทึก")) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* states = new wxBoxSizer(wxHORIZONTAL);
    const char* labels[3] = {"", "✕", "✔\uFE0E"};
    for (int i = 0; i < 3; ++i) {
        States[i] =
            new wxRadioButton(this, wxID_ANY, U(labels[i]), wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        states->Add(States[i], 0, wxALL, 5);
    }
    States[(state >= 0 && state <= 2) ? state : 0]->SetValue(true);
    sizer->Add(states, 0, wxALL, 5);
    Text = new wxTextCtrl(this, wxID_ANY, U(text), wxDefaultPosition, wxSize(200, 100), wxTE_MULTILINE);
    UseTahoma(Text);
    sizer->Add(Text, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* cancel = new wxButton(this, wxID_CANCEL, U("ยกเลิก"));
    auto* save = new wxButton(this, wxID_OK, U("บันทึก"));
#ifdef __WXOSX__
    buttons->Add(save, 0, wxALL, 5);
    buttons->Add(cancel, 0, wxALL, 5);
#else
    buttons->Add(cancel, 0, wxALL, 5);
    buttons->Add(save, 0, wxALL, 5);
#endif
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizerAndFit(sizer);
    Centre();
}

std::string NoteDialog::GetNote() const { return Text->GetValue().utf8_string(); }

int NoteDialog::GetState() const {
    for (int i = 0; i < 3; ++i)
        if (States[i]->GetValue()) return i;
    return 0;
}

}  // namespace pv::ui

#include "ui/dialogs/annotation_dialogs.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "core/catalogue/catalogue.h"
#include "core/errors/uncaught.h"
#include "core/read/model.h"
#include "ui/dialogs/dialogs_texts.h"
#include "ui/texts.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/note_files.h"

namespace pv::ui {

namespace {

#ifdef __WXOSX__
void UseTahoma(wxWindow* window) {
    window->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
}
#else
void UseTahoma(wxWindow*) {}
#endif

// The size asked for, or less on a small screen.
wxSize Fitted(int width, int height) {
    wxSize limit = pv::ui::MaxDialogSize();
    return wxSize(std::min(width, limit.x), std::min(height, limit.y));
}

bool Confirm(wxWindow* parent, const std::function<bool()>& answer, const std::string& message) {
    if (answer) return answer();
    return wxMessageBox(U(message), U(CONFIRM_DELETE_TITLE), wxYES_NO | wxICON_EXCLAMATION | wxCENTRE, parent) == wxYES;
}

void Fill(wxListBox* list, const std::vector<std::string>& lines) {
    wxArrayString items;
    for (const auto& line : lines) items.Add(U(line));
    list->Set(items);
}
}  // namespace

// --- notes dialog --------------------------------------------------------------------------------

NoteManagerDialog::NoteManagerDialog(wxWindow* parent, const std::optional<std::string>& code,
                                     const UserDataPaths& user)
    : wxDialog(parent, wxID_ANY, U(FIND_NOTES_TITLE), wxDefaultPosition, Fitted(700, 500),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      code_(code),
      user_(user) {
    SetBackgroundColour(*wxWHITE);
    CloseOnEscape(this);
    SearchBox = new wxSearchCtrl(this, wxID_ANY);
    UseTahoma(SearchBox);
    List = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    ReadButton = new wxButton(this, wxID_ANY, U(READ_BUTTON));
    ReadButton->Disable();
    DeleteButton = new wxButton(this, wxID_ANY, U(DELETE_BUTTON));
    DeleteButton->Disable();
    RegisterNoteFileHandler();
    Preview = new wxRichTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxRE_MULTILINE | wxRE_READONLY);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(SearchBox, 0, wxEXPAND | wxALL, 5);
    left->Add(List, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ReadButton, 0, wxALL, 5);
    buttons->Add(DeleteButton, 0, wxALL, 5);
    left->Add(buttons, 0, wxALIGN_CENTER);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 1, wxEXPAND);
    row->Add(Preview, 1, wxEXPAND | wxALL, 5);
    SetSizer(row);
    Centre();
    KeepOnScreen(this);

    SearchBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(S(SearchBox->GetValue())); });
    List->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { Select(e.GetSelection()); });
    List->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Read(); });
    ReadButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Read(); });
    ReadButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(List->GetSelection() != wxNOT_FOUND); });
    DeleteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });
    DeleteButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(List->GetSelection() != wxNOT_FOUND); });
    // From the keyboard: Enter reads the selected note, Delete deletes it.
    List->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_DELETE || e.GetKeyCode() == WXK_NUMPAD_DELETE) return DeleteSelected();
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) return Read();
        e.Skip();
    });
    Filter("");
    SearchBox->SetFocus();
    FocusWhenShown(this, SearchBox);
}

std::vector<annotations::NoteRow> NoteManagerDialog::Rows() const {
    try {
        return annotations::NoteStore(user_.noteDb).GetNotes(code_, S(SearchBox->GetValue()));
    } catch (...) {
        ReportCurrentException();
        return {};
    }
}

void NoteManagerDialog::Filter(const std::string& text) {
    if (S(SearchBox->GetValue()) != text) SearchBox->ChangeValue(U(text));
    Fill(List, annotations::NoteListItems(Rows(), !code_));
    ReadButton->Disable();
    Preview->Clear();
}

void NoteManagerDialog::Select(int position) {
    if (List->GetSelection() != position) List->SetSelection(position);
    ReadButton->Enable(position != wxNOT_FOUND);
    DeleteButton->Enable(position != wxNOT_FOUND);
    Preview->Clear();
    auto rows = Rows();
    if (position < 0 || position >= int(rows.size())) return;
    // A missing or unreadable file leaves the preview empty.
    if (!LoadNoteFile(*Preview, rows[std::size_t(position)].filename)) Preview->Clear();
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

void NoteManagerDialog::DeleteSelected() {
    int position = List->GetSelection();
    auto rows = Rows();
    if (position < 0 || position >= int(rows.size())) return;
    if (!Confirm(this, AnswerConfirm, DELETE_PAGE_NOTE_QUESTION)) return;
    const auto& row = rows[std::size_t(position)];
    try {
        annotations::DeleteNote(user_.notesDir, user_.noteDb, row.volume, row.page, row.code);
    } catch (const std::exception& e) {
        ReportCurrentException();
        wxMessageBox(U(std::string(DELETE_NOTE_FAILED) + e.what()), U(ERROR_TITLE), wxOK | wxICON_ERROR, this);
    }
    Filter(S(SearchBox->GetValue()));
    int count = int(List->GetCount());
    if (count > 0) Select(std::min(position, count - 1));
}

// --- mark manager --------------------------------------------------------------------------------

MarkManagerDialog::MarkManagerDialog(wxWindow* parent, const std::string& code, pv::read::Model& model,
                                     const UserDataPaths& user)
    : wxDialog(parent, wxID_ANY, U(MARKS_TITLE), wxDefaultPosition, Fitted(600, 500),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(model),
      user_(user),
      code_(code) {
    SetBackgroundColour(*wxWHITE);
    CloseOnEscape(this);
    SearchBox = new wxSearchCtrl(this, wxID_ANY);
    UseTahoma(SearchBox);
    List = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    ReadButton = new wxButton(this, wxID_ANY, U(READ_BUTTON));
    ReadButton->Disable();
    DeleteButton = new wxButton(this, wxID_ANY, U(DELETE_BUTTON));
    DeleteButton->Disable();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(SearchBox, 0, wxEXPAND | wxALL, 5);
    sizer->Add(List, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ReadButton, 0, wxALL, 5);
    buttons->Add(DeleteButton, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER);
    SetSizer(sizer);
    Centre();
    KeepOnScreen(this);

    LoadLines();
    SearchBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(S(SearchBox->GetValue())); });
    List->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        ReadButton->Enable(List->GetSelection() != wxNOT_FOUND);
        DeleteButton->Enable(List->GetSelection() != wxNOT_FOUND);
    });
    List->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Read(); });
    ReadButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Read(); });
    DeleteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });
    List->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_DELETE || e.GetKeyCode() == WXK_NUMPAD_DELETE) return DeleteSelected();
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) return Read();
        e.Skip();
    });
    Filter("");
    SearchBox->SetFocus();
    FocusWhenShown(this, SearchBox);
}

void MarkManagerDialog::LoadLines() {
    try {
        if (model_.Code() != code_) model_.SetCode(code_);
        lines_ = annotations::MarkManagerLines(user_.marksDir, code_,
                                               [this](int volume, int page) { return model_.GetPage(volume, page); });
    } catch (...) {
        ReportCurrentException();
    }
}

void MarkManagerDialog::DeleteSelected() {
    int position = List->GetSelection();
    if (position < 0 || position >= int(shown_.size())) return;
    if (!Confirm(this, AnswerConfirm, DELETE_MARK_QUESTION)) return;
    try {
        annotations::DeleteMark(user_.marksDir, code_, shown_[std::size_t(position)]);
    } catch (const std::exception& e) {
        ReportCurrentException();
        wxMessageBox(U(std::string(DELETE_FAILED) + e.what()), U(ERROR_TITLE), wxOK | wxICON_ERROR, this);
    }
    LoadLines();
    Filter(S(SearchBox->GetValue()));
    int count = int(List->GetCount());
    if (count > 0) {
        List->SetSelection(std::min(position, count - 1));
        ReadButton->Enable();
        DeleteButton->Enable();
    }
}

void MarkManagerDialog::Filter(const std::string& text) {
    if (S(SearchBox->GetValue()) != text) SearchBox->ChangeValue(U(text));
    shown_ = annotations::FilterMarkLines(lines_, text);
    std::vector<std::string> lines;
    for (const auto& l : shown_) lines.push_back(l.line);
    Fill(List, lines);
    ReadButton->Disable();
    DeleteButton->Disable();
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

NoteDialog::NoteDialog(wxWindow* parent, const std::string& text, int state)
    : wxDialog(parent, wxID_ANY, U(NOTE_TITLE)) {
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
    auto* cancel = new wxButton(this, wxID_CANCEL, U(CANCEL_BUTTON));
    auto* save = new wxButton(this, wxID_OK, U(SAVE_BUTTON));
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

std::string NoteDialog::GetNote() const { return S(Text->GetValue()); }

int NoteDialog::GetState() const {
    for (int i = 0; i < 3; ++i)
        if (States[i]->GetValue()) return i;
    return 0;
}

}  // namespace pv::ui

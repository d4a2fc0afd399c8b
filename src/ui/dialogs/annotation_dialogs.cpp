/*
 * Lets the user browse saved notes and marks, filter them by typed text, open or delete one, and
 * edit the note and state attached to a result. In both list dialogs a list position doubles as an
 * index into the rows behind it, so list and rows must be refilled from the same filter. Notes are
 * queried from the store again for every action, while marks are loaded once, kept in memory and
 * reloaded only after a deletion. Reading stores the chosen page in `result` before the dialog
 * ends with wxID_OK, and the caller picks it up there.
 */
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

namespace pv::ui::dialogs {

namespace {

#ifdef __WXOSX__
void UseTahoma(wxWindow* window) {
    window->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
}
#else
// Only macOS gets the larger font; elsewhere the empty version lets callers stay free of #ifdef.
void UseTahoma(wxWindow*) {}
#endif

// The size asked for, or less on a small screen.
wxSize Fitted(int width, int height) {
    // Width and height are capped separately: 700 x 500 under a limit of 640 x 600 gives 640 x
    // 500, so proportions may change.
    wxSize limit = pv::ui::MaxDialogSize();
    return wxSize(std::min(width, limit.x), std::min(height, limit.y));
}

// A set `answer` replaces the message box entirely, so no window opens and nothing waits for the
// user. Otherwise only Yes counts as consent.
bool Confirm(wxWindow* parent, const std::function<bool()>& answer, const std::string& message) {
    if (answer) return answer();
    return wxMessageBox(U(message), U(CONFIRM_DELETE_TITLE), wxYES_NO | wxICON_EXCLAMATION | wxCENTRE, parent) == wxYES;
}

// Replacing the items also drops the selection, and wx sends no wxEVT_LISTBOX for it, so callers
// must bring buttons and preview up to date themselves.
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
    searchBox = new wxSearchCtrl(this, wxID_ANY);
    UseTahoma(searchBox);
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    readButton = new wxButton(this, wxID_ANY, U(READ_BUTTON));
    readButton->Disable();
    deleteButton = new wxButton(this, wxID_ANY, U(DELETE_BUTTON));
    deleteButton->Disable();
    RegisterNoteFileHandler();
    preview = new wxRichTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxRE_MULTILINE | wxRE_READONLY);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(searchBox, 0, wxEXPAND | wxALL, 5);
    left->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(readButton, 0, wxALL, 5);
    buttons->Add(deleteButton, 0, wxALL, 5);
    left->Add(buttons, 0, wxALIGN_CENTER);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 1, wxEXPAND);
    row->Add(preview, 1, wxEXPAND | wxALL, 5);
    SetSizer(row);
    Centre();
    KeepOnScreen(this);

    searchBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(S(searchBox->GetValue())); });
    list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { Select(e.GetSelection()); });
    list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Read(); });
    readButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Read(); });
    // Update events recompute the state from the selection, which also covers changes that send no
    // list event. `Filter` disables just the read button and relies on the handler below for the
    // delete button.
    readButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(list->GetSelection() != wxNOT_FOUND); });
    deleteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });
    deleteButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(list->GetSelection() != wxNOT_FOUND); });
    // From the keyboard: Enter reads the selected note, Delete deletes it.
    list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        // Returning without Skip() keeps a handled key from the list; other keys are skipped so
        // that arrow keys and the like still move the selection.
        if (e.GetKeyCode() == WXK_DELETE || e.GetKeyCode() == WXK_NUMPAD_DELETE) return DeleteSelected();
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) return Read();
        e.Skip();
    });
    // The first fill, with an empty filter. It touches the list, the read button and the preview,
    // so it must follow their creation.
    Filter("");
    searchBox->SetFocus();
    FocusWhenShown(this, searchBox);
}

// Runs the query anew with the text now in the search box. A failure is reported and yields an
// empty list, which callers treat like a position out of range.
std::vector<annotations::NoteRow> NoteManagerDialog::Rows() const {
    try {
        return annotations::NoteStore(user_.noteDb).GetNotes(code_, S(searchBox->GetValue()));
    } catch (...) {
        ReportCurrentException();
        return {};
    }
}

void NoteManagerDialog::Filter(const std::string& text) {
    // `Rows` reads the search box and not `text`, so the box must hold the text first. ChangeValue
    // sends no wxEVT_TEXT, which would call this method again; when the user typed the text, the
    // two are equal and the box is left alone.
    if (S(searchBox->GetValue()) != text) searchBox->ChangeValue(U(text));
    Fill(list, annotations::NoteListItems(Rows(), !code_));
    readButton->Disable();
    preview->Clear();
}

// Serves both a click and the reselection after a deletion. SetSelection sends no event, so
// buttons and preview are updated here and not left to the list's handler.
void NoteManagerDialog::Select(int position) {
    if (list->GetSelection() != position) list->SetSelection(position);
    readButton->Enable(position != wxNOT_FOUND);
    deleteButton->Enable(position != wxNOT_FOUND);
    preview->Clear();
    auto rows = Rows();
    // Covers wxNOT_FOUND (-1) as well as a fresh query that returned fewer rows than the list
    // shows.
    if (position < 0 || position >= int(rows.size())) return;
    // A missing or unreadable file leaves the preview empty.
    if (!LoadNoteFile(*preview, rows[std::size_t(position)].filename)) preview->Clear();
}

void NoteManagerDialog::Read() {
    int position = list->GetSelection();
    auto rows = Rows();
    if (position < 0 || position >= int(rows.size())) return;
    const auto& row = rows[std::size_t(position)];
    result = ChosenPage{row.volume, row.page, row.code};
    // EndModal is valid only while ShowModal runs; shown otherwise, the dialog just records the
    // return code and stays open.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

void NoteManagerDialog::DeleteSelected() {
    int position = list->GetSelection();
    auto rows = Rows();
    if (position < 0 || position >= int(rows.size())) return;
    if (!Confirm(this, answerConfirm, DELETE_PAGE_NOTE_QUESTION)) return;
    const auto& row = rows[std::size_t(position)];
    try {
        annotations::DeleteNote(user_.notesDir, user_.noteDb, row.volume, row.page, row.code);
    } catch (const std::exception& e) {
        ReportCurrentException();
        wxMessageBox(U(std::string(DELETE_NOTE_FAILED) + e.what()), U(ERROR_TITLE), wxOK | wxICON_ERROR, this);
    }
    // Refills after a failed deletion too, so the list again matches what the store holds.
    Filter(S(searchBox->GetValue()));
    int count = int(list->GetCount());
    // Keeps the place in the list: deleting position 1 of 5 selects the note that moved up to 1,
    // deleting position 4 selects the new last one, 3.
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
    searchBox = new wxSearchCtrl(this, wxID_ANY);
    UseTahoma(searchBox);
    list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    readButton = new wxButton(this, wxID_ANY, U(READ_BUTTON));
    readButton->Disable();
    deleteButton = new wxButton(this, wxID_ANY, U(DELETE_BUTTON));
    deleteButton->Disable();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(searchBox, 0, wxEXPAND | wxALL, 5);
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(readButton, 0, wxALL, 5);
    buttons->Add(deleteButton, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER);
    SetSizer(sizer);
    Centre();
    KeepOnScreen(this);

    // Must come before `Filter`, which picks from the loaded lines and does not read the marks
    // itself.
    LoadLines();
    searchBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Filter(S(searchBox->GetValue())); });
    list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        readButton->Enable(list->GetSelection() != wxNOT_FOUND);
        deleteButton->Enable(list->GetSelection() != wxNOT_FOUND);
    });
    list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Read(); });
    readButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Read(); });
    deleteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });
    list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_DELETE || e.GetKeyCode() == WXK_NUMPAD_DELETE) return DeleteSelected();
        if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) return Read();
        e.Skip();
    });
    Filter("");
    searchBox->SetFocus();
    FocusWhenShown(this, searchBox);
}

void MarkManagerDialog::LoadLines() {
    try {
        // GetPage takes only volume and page, so the model has to be on this dialog's code before
        // the callback asks for pages. If loading throws, `lines_` keeps its earlier content.
        if (model_.Code() != code_) model_.SetCode(code_);
        lines_ = annotations::MarkManagerLines(user_.marksDir, code_,
                                               [this](int volume, int page) { return model_.GetPage(volume, page); });
    } catch (...) {
        ReportCurrentException();
    }
}

void MarkManagerDialog::DeleteSelected() {
    int position = list->GetSelection();
    if (position < 0 || position >= int(shown_.size())) return;
    if (!Confirm(this, answerConfirm, DELETE_MARK_QUESTION)) return;
    try {
        // The position counts within the filtered lines: with 10 lines loaded and 3 matching,
        // position 2 means `shown_[2]`, not `lines_[2]`.
        annotations::DeleteMark(user_.marksDir, code_, shown_[std::size_t(position)]);
    } catch (const std::exception& e) {
        ReportCurrentException();
        wxMessageBox(U(std::string(DELETE_FAILED) + e.what()), U(ERROR_TITLE), wxOK | wxICON_ERROR, this);
    }
    LoadLines();
    Filter(S(searchBox->GetValue()));
    int count = int(list->GetCount());
    if (count > 0) {
        list->SetSelection(std::min(position, count - 1));
        // `Filter` has just disabled both buttons and SetSelection sends no event, so they are
        // enabled by hand for the reselected line.
        readButton->Enable();
        deleteButton->Enable();
    }
}

void MarkManagerDialog::Filter(const std::string& text) {
    if (S(searchBox->GetValue()) != text) searchBox->ChangeValue(U(text));
    // `shown_` and the list are replaced together, in the same order; `Read` and `DeleteSelected`
    // depend on that.
    shown_ = annotations::FilterMarkLines(lines_, text);
    std::vector<std::string> lines;
    for (const auto& l : shown_) lines.push_back(l.line);
    Fill(list, lines);
    readButton->Disable();
    deleteButton->Disable();
}

void MarkManagerDialog::Read() {
    int position = list->GetSelection();
    if (position < 0 || position >= int(shown_.size())) return;
    // The code comes from the dialog, since its marks are all loaded for one code; in the notes
    // dialog it comes from the row.
    result = ChosenPage{shown_[std::size_t(position)].volume, shown_[std::size_t(position)].page, code_};
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

// --- result note ---------------------------------------------------------------------------------

NoteDialog::NoteDialog(wxWindow* parent, const std::string& note, int state)
    : wxDialog(parent, wxID_ANY, U(NOTE_TITLE)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* stateRow = new wxBoxSizer(wxHORIZONTAL);
    // The index is the state number that `GetState` returns, so reordering the labels changes the
    // meaning of stored states. U+FE0E asks for the plain text form of the check mark instead of
    // an emoji.
    const char* labels[3] = {"", "✕", "✔\uFE0E"};
    for (int i = 0; i < 3; ++i) {
        // wxRB_GROUP on the first button alone puts all three in one group, where choosing one
        // clears the others.
        states[i] =
            new wxRadioButton(this, wxID_ANY, U(labels[i]), wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        stateRow->Add(states[i], 0, wxALL, 5);
    }
    // A state outside 0 to 2, such as -1 or 5, selects the blank button.
    states[(state >= 0 && state <= 2) ? state : 0]->SetValue(true);
    sizer->Add(stateRow, 0, wxALL, 5);
    text = new wxTextCtrl(this, wxID_ANY, U(note), wxDefaultPosition, wxSize(200, 100), wxTE_MULTILINE);
    UseTahoma(text);
    sizer->Add(text, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The standard ids let wxDialog close itself with wxID_CANCEL or wxID_OK, so neither button
    // needs a handler; the caller takes the values from `GetNote` and `GetState`.
    auto* cancel = new wxButton(this, wxID_CANCEL, U(CANCEL_BUTTON));
    auto* save = new wxButton(this, wxID_OK, U(SAVE_BUTTON));
#ifdef __WXOSX__
    // The confirming button's side follows the platform: Save stands left of Cancel on macOS and
    // right of it elsewhere.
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

std::string NoteDialog::GetNote() const { return S(text->GetValue()); }

int NoteDialog::GetState() const {
    for (int i = 0; i < 3; ++i)
        if (states[i]->GetValue()) return i;
    // Reached only if no button is set; it gives the same blank state as the constructor's
    // fallback.
    return 0;
}

}  // namespace pv::ui::dialogs

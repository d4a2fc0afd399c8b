// The dialogs of notes and marks: the notes dialog (list, filter, preview), the mark manager
// (the marked passages of an edition) and the result-note dialog of the search window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/userdata/user_data_paths.h"
#include "ui/dialogs/chosen_page.h"

namespace pv::read {
class Model;
}

namespace pv::ui::dialogs {

class NoteManagerDialog : public wxDialog {
public:
    // Lists the notes of one edition, or of all when no code is given.
    NoteManagerDialog(wxWindow* parent, const std::optional<std::string>& code, const UserDataPaths& user);

    std::optional<ChosenPage> result;
    wxSearchCtrl* searchBox;
    wxListBox* list;
    wxButton* readButton;
    wxButton* deleteButton;
    wxRichTextCtrl* preview;
    // Tests answer the confirmation of a deletion through this.
    std::function<bool()> answerConfirm;

    // The same steps as the controls' events.
    void Filter(const std::string& text);
    void Select(int position);
    void Read();
    // Deletes the selected note (its file and row), after asking.
    void DeleteSelected();

private:
    std::vector<annotations::NoteRow> Rows() const;

    std::optional<std::string> code_;
    const UserDataPaths user_;
};

class MarkManagerDialog : public wxDialog {
public:
    MarkManagerDialog(wxWindow* parent, const std::string& code, pv::read::Model& model, const UserDataPaths& user);

    std::optional<ChosenPage> result;
    wxSearchCtrl* searchBox;
    wxListBox* list;
    wxButton* readButton;
    wxButton* deleteButton;
    std::function<bool()> answerConfirm;

    void Filter(const std::string& text);
    void Read();
    // Takes the selected mark off its page, after asking.
    void DeleteSelected();
    const std::vector<annotations::MarkLine>& Shown() const { return shown_; }

private:
    pv::read::Model& model_;
    const UserDataPaths user_;
    void LoadLines();
    std::string code_;
    std::vector<annotations::MarkLine> lines_, shown_;
};

// A remark on a search result with its state: 0 none, 1 a cross, 2 a tick.
class NoteDialog : public wxDialog {
public:
    NoteDialog(wxWindow* parent, const std::string& text, int state);
    std::string GetNote() const;
    int GetState() const;

    wxRadioButton* states[3];
    wxTextCtrl* text;
};

}  // namespace pv::ui::dialogs

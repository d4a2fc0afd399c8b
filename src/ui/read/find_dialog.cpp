/*
 * Collects a search text and a direction and hands them to the find_ callback, which does the
 * actual searching. The button, Enter and F3 all lead to FindNext, while the close button, Escape
 * and the window's close box all lead to Dismiss. Dismiss hides the dialog without destroying it,
 * so its controls keep their contents until Open decides what to replace.
 */
#include "ui/read/find_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/catalogue/constants.h"
#include "ui/read/read_texts.h"
#include "ui/texts.h"
#include "ui/widgets/keyboard.h"

namespace pv::ui::read {

namespace {}  // namespace

FindDialog::FindDialog(wxWindow* parent, std::function<void(const std::string&, int)> find,
                       std::function<void()> closed)
    : wxDialog(parent, wxID_ANY, U(FIND_IN_PAGE_TITLE)), find_(std::move(find)), closed_(std::move(closed)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, U(FIND_WHAT_LABEL)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    textBox = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(220, -1), wxTE_PROCESS_ENTER);
    row->Add(textBox, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 10);
    wxString directions[] = {U(DIRECTION_UP), U(DIRECTION_DOWN)};
    directionBox = new wxRadioBox(this, wxID_ANY, U(DIRECTION_LABEL), wxDefaultPosition, wxDefaultSize, 2, directions,
                                  2, wxRA_SPECIFY_COLS);
    // Index 0 is up and 1 is down; Open and Direction depend on this order of the array.
    directionBox->SetSelection(1);
    sizer->Add(directionBox, 0, wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    findButton = new wxButton(this, wxID_ANY, U(FIND_NEXT));
    closeButton = new wxButton(this, wxID_CANCEL, U(CLOSE_BUTTON));
    buttons->Add(findButton, 0, wxALL, 5);
    buttons->Add(closeButton, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizerAndFit(sizer);
    findButton->SetDefault();
    // Escape acts as a click on the wxID_CANCEL button and so reaches Dismiss through that
    // button's handler.
    SetEscapeId(wxID_CANCEL);

    textBox->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { FindNext(); });
    findButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FindNext(); });
    closeButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Dismiss(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Dismiss(); });
    // F3 here finds the next occurrence too.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // The hook sees keys before the focused control does, so F3 works from inside the text box
        // too.
        if (event.GetKeyCode() == WXK_F3) {
            if (event.ShiftDown()) directionBox->SetSelection(0);
            FindNext();
            return;
        }
        event.Skip();
    });
}

void FindDialog::Open(const std::string& text, int direction) {
    // Text the user has typed into an open dialog is kept. ChangeValue, unlike SetValue, sends no
    // text event.
    if (!textBox->IsModified() || !IsShown()) textBox->ChangeValue(U(text));
    directionBox->SetSelection(direction == UP ? 0 : 1);
    if (!IsShown()) {
        // Only a hidden dialog is centred; an open one stays where the user moved it.
        CentreOnParent();
        KeepOnScreen(this);
        Show();
    }
    Raise();
    textBox->SetFocus();
    textBox->SelectAll();
}

std::string FindDialog::Text() const { return S(textBox->GetValue()); }
int FindDialog::Direction() const { return directionBox->GetSelection() == 0 ? UP : DOWN; }

void FindDialog::FindNext() {
    if (textBox->GetValue().IsEmpty()) return;
    if (find_) find_(Text(), Direction());
}

void FindDialog::Dismiss() {
    Hide();
    if (closed_) closed_();
}

}  // namespace pv::ui::read

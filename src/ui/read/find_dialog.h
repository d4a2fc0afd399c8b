// Find in page: a small modeless dialog over a reading panel. Enter or "ค้นหาถัดไป" finds the next
// occurrence and the dialog stays open, so that the next Enter (or F3 in the page) goes on.
#pragma once

#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace pv::ui::read {

class FindDialog : public wxDialog {
public:
    // `find` gets the text and the direction (UP or DOWN); `closed` runs when the dialog hides.
    FindDialog(wxWindow* parent, std::function<void(const std::string&, int)> find, std::function<void()> closed);
    // Shows the dialog with a text and direction, the text selected for typing over.
    void Open(const std::string& text, int direction);
    void FindNext();
    std::string Text() const;
    int Direction() const;

    wxTextCtrl* textBox = nullptr;
    wxRadioBox* directionBox = nullptr;
    wxButton* findButton = nullptr;
    wxButton* closeButton = nullptr;

private:
    void Dismiss();
    std::function<void(const std::string&, int)> find_;
    std::function<void()> closed_;
};

}  // namespace pv::ui::read

// The note editor under each read panel: a rich-text editor with its toolbar, and the editor
// commands and note-file loading and saving that the read presenter runs on it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>

namespace pv::ui::read {

class Presenter;

// The indent step in tenths of a millimetre.
inline constexpr int NOTE_INDENT_STEP = 100;
// Changes the left indent of the selection, or of the caret's paragraph, by `delta`; an indent
// below one step is not reduced.
void IndentNote(wxRichTextCtrl& editor, int delta);
// The font dialog for the selection (nothing without one).
void ApplyFontToNote(wxRichTextCtrl& editor);
// The colour dialog: the selection's colour, or that of the text typed next.
void ApplyColourToNote(wxRichTextCtrl& editor);

class NotePanel : public wxPanel {
public:
    NotePanel(wxWindow* parent, const std::optional<std::string>& code, int index, bool smallScreen = false);

    wxRichTextCtrl* noteTextCtrl = nullptr;
    wxBitmapButton *saveButton, *boldButton, *italicButton, *underlineButton, *alignLeftButton, *centreButton,
        *alignRightButton, *indentLessButton, *indentMoreButton, *fontButton, *colourButton, *newlineButton;
    // The toolbar buttons, left to right.
    std::vector<wxWindow*> Buttons() const;
    // The text size of a note, and the lines the editor shows on a small screen and on others.
    static constexpr int NOTE_POINT_SIZE = 12;
    static constexpr int SMALL_SCREEN_LINES = 2, LINES = 5;

private:
    Presenter* Delegate() const;

    std::optional<std::string> code_;
    int index_ = 1;
};

}  // namespace pv::ui::read

/*
 * Builds the note editor with its toolbar and carries out the formatting commands on the text. The
 * formatting buttons work on the editor directly, whereas saving goes through the parent panel to
 * the presenter, which knows the page. The indent, font and colour commands read the style at the
 * caret as their starting value and then apply just the attribute they change, so the other
 * formatting in the range survives.
 */
#include "ui/read/note_panel.h"

#include <wx/colordlg.h>
#include <wx/fontdlg.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "core/catalogue/i18n.h"
#include "core/utils/file_io.h"
#include "ui/read/panels.h"
#include "ui/read/presenter.h"
#include "ui/texts.h"
#include "ui/widgets/images.h"
#include "ui/widgets/note_files.h"

namespace pv::ui::read {

namespace {

// The selection, or the caret's character, which stands for its paragraph.
wxRichTextRange RangeOrCaret(wxRichTextCtrl& editor) {
    if (editor.HasSelection()) return editor.GetSelectionRange();
    long at = editor.GetInsertionPoint();
    // Ranges passed to the control end one past the last character, so a caret at 7 gives (7, 8),
    // a single character.
    return wxRichTextRange(at, at + 1);
}
}  // namespace

void IndentNote(wxRichTextCtrl& editor, int delta) {
    wxRichTextAttr attr;
    attr.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
    if (!editor.GetStyle(editor.GetInsertionPoint(), attr)) return;
    int current = attr.GetLeftIndent();
    // With a step of 100, an indent of 100 goes down to 0 but one of 50 stays at 50, so the result
    // cannot be negative for the deltas the buttons pass.
    if (delta < 0 && current < NOTE_INDENT_STEP) return;
    // The sub-indent is handed back because the second argument defaults to 0, which would flatten
    // a hanging indent.
    attr.SetLeftIndent(current + delta, attr.GetLeftSubIndent());
    // GetStyle has filled attr with the caret's whole style. Narrowing the flags again keeps its
    // font and alignment from spreading over the selection.
    attr.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
    editor.SetStyle(RangeOrCaret(editor), attr);
}

void ApplyFontToNote(wxRichTextCtrl& editor) {
    if (!editor.HasSelection()) return;
    wxRichTextAttr attr;
    attr.SetFlags(wxTEXT_ATTR_FONT);
    editor.GetStyle(editor.GetInsertionPoint(), attr);
    // Where the caret's style has no font, the dialog starts from the editor's own.
    wxFont font = attr.HasFont() ? attr.GetFont() : editor.GetFont();
    wxFontData data;
    data.SetInitialFont(font);
    // Colour has its own button, so the effects part of the font dialog is turned off.
    data.EnableEffects(false);
    wxFontDialog dialog(&editor, data);
    if (dialog.ShowModal() != wxID_OK) return;
    font = dialog.GetFontData().GetChosenFont();
    if (!font.IsOk()) return;
    // A fresh attribute holds the font alone, so colours inside the selection stay.
    wxRichTextAttr chosen;
    chosen.SetFont(font);
    editor.SetStyle(editor.GetSelectionRange(), chosen);
}

void ApplyColourToNote(wxRichTextCtrl& editor) {
    wxRichTextAttr attr;
    attr.SetFlags(wxTEXT_ATTR_TEXT_COLOUR);
    editor.GetStyle(editor.GetInsertionPoint(), attr);
    wxColourData data;
    if (attr.HasTextColour()) data.SetColour(attr.GetTextColour());
    wxColourDialog dialog(&editor, &data);
    if (dialog.ShowModal() != wxID_OK) return;
    wxColour colour = dialog.GetColourData().GetColour();
    if (!colour.IsOk()) return;
    if (editor.HasSelection()) {
        wxRichTextAttr chosen;
        chosen.SetTextColour(colour);
        editor.SetStyle(editor.GetSelectionRange(), chosen);
    } else {
        editor.BeginTextColour(colour);
    }
}

NotePanel::NotePanel(wxWindow* parent, const std::optional<std::string>& code, int index, bool smallScreen)
    : wxPanel(parent), code_(code), index_(index) {
    SetBackgroundColour(*wxWHITE);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, U(Tr("Notes")));
    // The editor and buttons are children of the static box, as wxWidgets advises for controls
    // inside a wxStaticBoxSizer.
    wxWindow* inBox = box->GetStaticBox();
    noteTextCtrl = new wxRichTextCtrl(inBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxRE_MULTILINE);
    // Readable text, and a few lines of it: the page keeps most of the panel.
    wxFont font = noteTextCtrl->GetFont();
    font.SetPointSize(NOTE_POINT_SIZE);
    noteTextCtrl->SetFont(font);
    wxRichTextAttr basic;
    basic.SetFont(font);
    // Text without a font of its own falls back to the basic style.
    noteTextCtrl->SetBasicStyle(basic);
    int lines = smallScreen ? SMALL_SCREEN_LINES : LINES;
    // The height is measured after the font is set. With characters 18 pixels high, 5 lines give
    // 98 pixels and 2 lines give 44; -1 leaves the width to the sizer.
    noteTextCtrl->SetMinSize(wxSize(-1, lines * noteTextCtrl->GetCharHeight() + 8));
    box->Add(noteTextCtrl, 0, wxEXPAND | wxALL, 2);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Each call also appends to the row, so the order of the calls is the order on screen.
    auto button = [&](const char* image, const char* tip) {
        auto* b = ResourceImageButton(inBox, image, 16, Tr(tip));
        row->Add(b, 0, wxALIGN_CENTER_VERTICAL);
        return b;
    };
    saveButton = button("rt_save.png", "Save");
    row->AddSpacer(10);
    boldButton = button("rt_bold.png", "Bold");
    italicButton = button("rt_italic.png", "Itatic");
    underlineButton = button("rt_underline.png", "Underline");
    row->AddSpacer(10);
    alignLeftButton = button("rt_alignleft.png", "Align Left");
    centreButton = button("rt_centre.png", "Center");
    alignRightButton = button("rt_alignright.png", "Align Right");
    row->AddSpacer(10);
    indentLessButton = button("rt_indentless.png", "Indent Less");
    indentMoreButton = button("rt_indentmore.png", "Indent More");
    row->AddSpacer(10);
    fontButton = button("rt_font.png", "Font");
    colourButton = button("rt_colour.png", "Font Color");
    row->AddSpacer(10);
    newlineButton = button("rt_enter.png", "Newline");
    box->Add(row, 0, wxALL, 2);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);

    // The handlers can hold the bare editor pointer because the editor and the buttons share one
    // parent and are destroyed with it.
    wxRichTextCtrl* e = noteTextCtrl;
    auto on = [](wxWindow* control, auto handler) {
        control->Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); });
    };
    on(saveButton, [this] {
        if (auto* d = Delegate()) d->Notes().SaveNoteText(code_, index_);
    });
    // wxWidgets sends this event repeatedly while idle, so the button follows the editor's
    // modified flag without being told of edits.
    saveButton->Bind(wxEVT_UPDATE_UI, [e](wxUpdateUIEvent& event) { event.Enable(e->IsModified()); });
    on(boldButton, [e] { e->ApplyBoldToSelection(); });
    on(italicButton, [e] { e->ApplyItalicToSelection(); });
    on(underlineButton, [e] { e->ApplyUnderlineToSelection(); });
    on(alignLeftButton, [e] { e->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_LEFT); });
    on(centreButton, [e] { e->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_CENTRE); });
    on(alignRightButton, [e] { e->ApplyAlignmentToSelection(wxTEXT_ALIGNMENT_RIGHT); });
    on(indentLessButton, [e] { IndentNote(*e, -NOTE_INDENT_STEP); });
    on(indentMoreButton, [e] { IndentNote(*e, NOTE_INDENT_STEP); });
    on(fontButton, [e] { ApplyFontToNote(*e); });
    on(colourButton, [e] { ApplyColourToNote(*e); });
    on(newlineButton, [e] {
        e->Newline();
        // The click may have moved the focus to the button; giving it back lets the user type on.
        e->SetFocus();
    });
}

std::vector<wxWindow*> NotePanel::Buttons() const {
    // A button added to the toolbar has to be added here as well, at the same place in the order.
    return {saveButton,       boldButton,       italicButton,     underlineButton, alignLeftButton, centreButton,
            alignRightButton, indentLessButton, indentMoreButton, fontButton,      colourButton,    newlineButton};
}

Presenter* NotePanel::Delegate() const {
    // The presenter is looked up at click time. The direct parent must be a ReadPanel; under any
    // other window this gives null and the save button does nothing.
    auto* panel = dynamic_cast<ReadPanel*>(GetParent());
    return panel ? panel->delegate : nullptr;
}

}  // namespace pv::ui::read

// A small font chooser: a face list without bold and italic faces, a size from 1 to 200 and a
// preview in Thai. It stands in for the system font dialog on macOS and serves the dictionary
// window everywhere.
#pragma once

#include <wx/dialog.h>
#include <wx/fontdata.h>
#include <wx/listbox.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace pv::ui {

// The dialog's result, in the form of the system font dialog's data.
class FontData {
public:
    explicit FontData(wxFont font = wxFont()) : font_(std::move(font)) {}
    wxFont GetChosenFont() const { return font_; }

private:
    wxFont font_;
};

class SimpleFontDialog : public wxDialog {
public:
    // `data` holds the initial font.
    SimpleFontDialog(wxWindow* parent, const wxFontData& data);

    FontData GetFontData() const;

    // Whether the size field takes a key: digits and Backspace only, never a first "0", never a
    // size above 200.
    static bool AcceptsSizeKey(const wxString& text, int key);
    // The faces listed: without "Bold" or "Italic" in their names, sorted by character code.
    static wxArrayString ListedFaces(const wxArrayString& faces);

    wxListBox* Faces() const { return faces_; }
    wxSpinButton* Spin() const { return spin_; }
    wxTextCtrl* SizeField() const { return size_; }
    wxStaticText* Preview() const { return preview_; }

private:
    void UpdatePreview();
    int Size() const;

    wxListBox* faces_;
    wxSpinButton* spin_;
    wxTextCtrl* size_;
    wxStaticText* preview_;
    int initialSize_;
};

}  // namespace pv::ui

// Small helpers shared by the search window's classes (view_*.cpp): texts, images, fonts.
#pragma once

#include <string>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/userdata/theme_palette.h"
#include "ui/texts.h"
#include "ui/widgets/focus_mark.h"

namespace pv::ui::search::detail {

inline wxBitmap Image(const char* file, int size = 0) {
    wxImage image;
    if (!image.LoadFile(U((Cat().resourcesDir / file).string()))) return wxBitmap(size ? size : 16, size ? size : 16);
    if (size) image = image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

// With translate on, the tip is a message id looked up in the catalogue; pass false for text to be
// shown as it stands. The parent window owns the button.
inline wxBitmapButton* ImageButton(wxWindow* parent, const char* file, int size, const char* tip = nullptr,
                                   bool translate = true) {
    auto* button = new wxBitmapButton(parent, wxID_ANY, Image(file, size), wxDefaultPosition, wxDefaultSize,
                                      wxBU_EXACTFIT | wxBORDER_NONE);
    MarkFocus(button);
    if (tip) button->SetToolTip(translate ? T(tip) : U(tip));
    return button;
}

// The result view's standard faces and sizes from one font.
inline void SetResultFonts(wxHtmlWindow* html, const wxFont& font) {
    if (!font.IsOk()) return;
    html->SetStandardFonts(font.GetPointSize(), font.GetFaceName());
}

// A box's label grey while it is disabled (a theme's colours would hide the toolkit's own grey)
// and the toolkit's label colour while it is enabled. Given as a colour: the toolkit draws the tick
// in the label's colour, and an unset colour (wxNullColour) after the grey left no tick at all.
// The theme's text colour when the box can be ticked, its muted colour when not: the desktop's own
// colours would be dark on a dark theme's ground.
inline void SetBoxLabelColour(wxCheckBox* box, bool enabled, const ThemeColours& theme) {
    box->SetForegroundColour(wxColour(U(enabled ? theme.foreground : theme.muted)));
    box->Refresh();
}

}  // namespace pv::ui::search::detail

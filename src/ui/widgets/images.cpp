/*
 * Loads pictures from the resources folder and turns them into bitmaps and borderless buttons.
 * Both button makers get their picture from ResourceImage, one directly and one recoloured through
 * SolidImage, so an unreadable file ends in a blank picture rather than a failure. Both then pass
 * the button to MarkFocus before returning it, and the parent window owns it from its creation.
 */
#include "ui/widgets/images.h"

#include <wx/image.h>
#include <wx/tooltip.h>

#include "core/catalogue/catalogue.h"
#include "ui/widgets/focus_mark.h"

namespace pv::ui {

wxBitmap ResourceImage(const char* file, int size) {
    wxImage image;
    wxString path = wxString::FromUTF8((Cat().RESOURCES_DIR / file).string());
    // With no size asked for, the blank is 16 x 16, so the button still has an area to press.
    if (!wxFileExists(path) || !image.LoadFile(path)) return wxBitmap(size ? size : 16, size ? size : 16);
    if (size) image = image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

wxBitmap SolidImage(const char* file, int size, const wxColour& colour) {
    wxImage image = ResourceImage(file, size).ConvertToImage();
    if (!image.HasAlpha()) image.InitAlpha();
    unsigned char* rgb = image.GetData();
    const int pixels = image.GetWidth() * image.GetHeight();
    // Pixel i starts at byte 3 * i, so pixel 2 fills bytes 6 to 8. Alpha is stored apart and stays
    // as loaded; an image with neither alpha nor mask becomes a filled rectangle.
    for (int i = 0; i < pixels; ++i) {
        rgb[3 * i] = colour.Red();
        rgb[3 * i + 1] = colour.Green();
        rgb[3 * i + 2] = colour.Blue();
    }
    return wxBitmap(image);
}

wxColour PageTurnColour() { return wxColour(26, 95, 180); }

wxBitmapButton* PageTurnButton(wxWindow* parent, const char* file, const std::string& tip) {
    auto* button = new wxBitmapButton(parent, wxID_ANY, SolidImage(file, 32, PageTurnColour()), wxDefaultPosition,
                                      wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
    // Disabled, the arrow is light grey: enabled and disabled differ at a glance.
    button->SetBitmapDisabled(SolidImage(file, 32, wxColour(200, 200, 200)));
    MarkFocus(button);
    if (!tip.empty()) button->SetToolTip(wxString::FromUTF8(tip));
    return button;
}

wxBitmapButton* ResourceImageButton(wxWindow* parent, const char* file, int size, const std::string& tip) {
    auto* button = new wxBitmapButton(parent, wxID_ANY, ResourceImage(file, size), wxDefaultPosition, wxDefaultSize,
                                      wxBU_EXACTFIT | wxBORDER_NONE);
    MarkFocus(button);
    if (tip.empty()) return button;
    const wxString text = wxString::FromUTF8(tip);
    button->SetToolTip(text);
    // A tooltip would stay over the dialog or menu its button opens: it goes when the button is
    // pressed and comes back once the pointer has left the button.
    button->Bind(wxEVT_LEFT_DOWN, [button](wxMouseEvent& e) {
        // Skipped so that the button itself still handles the press.
        e.Skip();
        button->UnsetToolTip();
    });
    button->Bind(wxEVT_LEAVE_WINDOW, [button, text](wxMouseEvent& e) {
        e.Skip();
        // Only a press removes the tooltip, so a pointer that merely passes over changes nothing
        // here.
        if (!button->GetToolTip()) button->SetToolTip(text);
    });
    return button;
}

}  // namespace pv::ui

/*
 * Loads button images and recolours them pixel by pixel, and builds the flat image buttons that
 * show them. SolidImage keeps an image's opacity and replaces its colour, while Inked derives the
 * opacity from darkness, for glyphs drawn dark on light. A glyph button carries its first image as
 * client data, so InkGlyphs can switch between inked and original as the ground changes.
 */
#include "ui/widgets/images.h"

#include "core/userdata/theme_palette.h"

#include <algorithm>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/tooltip.h>

#include "core/catalogue/catalogue.h"
#include "ui/texts.h"
#include "ui/widgets/focus_mark.h"

namespace pv::ui {

wxBitmap ResourceImage(const char* file, int size) {
    wxImage image;
    wxString path = U((Cat().resourcesDir / file).string());
    // A missing or unreadable file gives a blank bitmap of the wanted size, so callers still have
    // a valid one to show. Size 0 means the file's own size, or 16 by 16 for the blank.
    if (!wxFileExists(path) || !image.LoadFile(path)) return wxBitmap(size ? size : 16, size ? size : 16);
    if (size) image = image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

wxBitmap SolidImage(const char* file, int size, const wxColour& colour) {
    wxImage image = ResourceImage(file, size).ConvertToImage();
    // The shape survives only in the alpha channel, as every pixel gets the same colour below; an
    // image with neither alpha nor mask becomes a plain rectangle.
    if (!image.HasAlpha()) image.InitAlpha();
    unsigned char* rgb = image.GetData();
    const int pixels = image.GetWidth() * image.GetHeight();
    for (int i = 0; i < pixels; ++i) {
        rgb[3 * i] = colour.Red();
        rgb[3 * i + 1] = colour.Green();
        rgb[3 * i + 2] = colour.Blue();
    }
    return wxBitmap(image);
}

namespace {
// Dark pixels become `ink`, as opaque as they were dark; light ones clear.
wxBitmap Inked(const wxBitmap& glyphs, const wxColour& ink) {
    wxImage image = glyphs.ConvertToImage();
    if (!image.IsOk()) return glyphs;
    if (!image.HasAlpha()) image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int i = 0, n = image.GetWidth() * image.GetHeight(); i < n; ++i) {
        // The weights add up to 1000, so light stays within 0 to 255. An opaque white pixel gets
        // alpha 0, a black one keeps 255, and a grey of 128 gets 255 * 127 / 255 = 127. This must
        // be read before the ink overwrites the pixel.
        const int light = (299 * rgb[3 * i] + 587 * rgb[3 * i + 1] + 114 * rgb[3 * i + 2]) / 1000;
        alpha[i] = static_cast<unsigned char>(alpha[i] * (255 - light) / 255);
        rgb[3 * i] = ink.Red();
        rgb[3 * i + 1] = ink.Green();
        rgb[3 * i + 2] = ink.Blue();
    }
    return wxBitmap(image);
}
}  // namespace

bool IsDarkGround(const wxColour& ground) {
    return RelativeLuminance({ground.Red(), ground.Green(), ground.Blue()}) < 0.2;
}

wxBitmap LetterImage(const std::string& letter, int height, const wxColour& colour) {
    const wxString text = U(letter);
    wxFont font(wxFontInfo(wxSize(0, height)).Family(wxFONTFAMILY_SWISS));
    wxBitmap measure(1, 1);
    wxMemoryDC probe(measure);
    probe.SetFont(font);
    const wxSize extent = probe.GetTextExtent(text);
    probe.SelectObject(wxNullBitmap);
    // At least two thirds of the height, so narrow letters give images of equal width: at height
    // 24 a text 10 wide gets 16 and starts at x = 3, while one 20 wide gets 22.
    const int width = std::max(height * 2 / 3, extent.x + 2);
    // Black on white, then the darkness of each pixel becomes the opacity of the colour.
    wxBitmap canvas(width, height, 24);
    {
        // The inner block ends the drawing context, which releases the canvas before Inked reads
        // it.
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(text, (width - extent.x) / 2, (height - extent.y) / 2);
    }
    return Inked(canvas, colour);
}

namespace {
// The image a glyph button was made with, kept for going back to a light ground.
class GlyphImage : public wxClientData {
public:
    explicit GlyphImage(const wxBitmap& image) : image(image) {}
    wxBitmap image;
};

}  // namespace

// The button owns the client object and deletes it. Call this while the button still shows its
// original image, since that is what gets kept.
void MarkGlyphButton(wxBitmapButton* button) { button->SetClientObject(new GlyphImage(button->GetBitmapLabel())); }

bool IsGlyphButton(wxWindow* window) {
    auto* button = dynamic_cast<wxBitmapButton*>(window);
    // Client data of another kind fails the cast, so only buttons marked by MarkGlyphButton count.
    return button && dynamic_cast<GlyphImage*>(button->GetClientObject()) != nullptr;
}

void InkGlyphs(wxBitmapButton* button, const wxColour& ink, const wxColour& ground) {
    auto* original = dynamic_cast<GlyphImage*>(button->GetClientObject());
    if (!original) return;
    // Inking starts from the kept image each time. Inking an already inked one would lose it:
    // white ink reads as light 255 and would turn fully transparent.
    button->SetBitmapLabel(IsDarkGround(ground) ? Inked(original->image, ink) : original->image);
    button->Refresh();
}

wxColour PageTurnColour() { return wxColour(26, 95, 180); }

// The button is not marked as a glyph button, so painting a theme leaves its arrow colour alone.
wxBitmapButton* PageTurnButton(wxWindow* parent, const char* file, const std::string& tip) {
    auto* button = new wxBitmapButton(parent, wxID_ANY, SolidImage(file, 32, PageTurnColour()), wxDefaultPosition,
                                      wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
    // Disabled, the arrow is light grey: enabled and disabled differ at a glance.
    button->SetBitmapDisabled(SolidImage(file, 32, wxColour(200, 200, 200)));
    MarkFocus(button);
    if (!tip.empty()) button->SetToolTip(U(tip));
    return button;
}

wxBitmapButton* ResourceImageButton(wxWindow* parent, const char* file, int size, const std::string& tip) {
    auto* button = new wxBitmapButton(parent, wxID_ANY, ResourceImage(file, size), wxDefaultPosition, wxDefaultSize,
                                      wxBU_EXACTFIT | wxBORDER_NONE);
    MarkFocus(button);
    if (tip.empty()) return button;
    const wxString text = U(tip);
    button->SetToolTip(text);
    // A tooltip would stay over the dialog or menu its button opens: it goes when the button is
    // pressed and comes back once the pointer has left the button.
    button->Bind(wxEVT_LEFT_DOWN, [button](wxMouseEvent& e) {
        // Skipping lets the press go on to the focus mark's handler and to the button itself,
        // which would otherwise not click.
        e.Skip();
        button->UnsetToolTip();
    });
    button->Bind(wxEVT_LEAVE_WINDOW, [button, text](wxMouseEvent& e) {
        e.Skip();
        // The pointer also leaves without a press, and then the tooltip is still in place and is
        // not set again.
        if (!button->GetToolTip()) button->SetToolTip(text);
    });
    return button;
}

}  // namespace pv::ui

// Images of the resources folder as bitmaps and image buttons.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/bmpbuttn.h>

namespace pv::ui {

// The image file of the resources folder, scaled to size x size when size is given; a blank
// bitmap when the file cannot be read.
wxBitmap ResourceImage(const char* file, int size = 0);
// The image's shape in one colour (its transparency kept): the page-turn arrows of the icon set
// are drawn in light grey, which reads as a disabled button.
wxBitmap SolidImage(const char* file, int size, const wxColour& colour);
// The colour of the page-turn arrows.
wxColour PageTurnColour();
// A borderless page-turn button (LEFT_IMAGE, RIGHT_IMAGE) in that colour, 32 pixels.
wxBitmapButton* PageTurnButton(wxWindow* parent, const char* file, const std::string& tip = {});

// A letter (UTF-8) drawn in `colour` on a transparent ground, `height` pixels high and as wide
// as the letter needs: a button showing it is as small as the image buttons beside it, where a
// text button would need the height of the toolkit's text buttons.
wxBitmap LetterImage(const std::string& letter, int height, const wxColour& colour);

// A button whose image is dark glyphs (letters, lines) on a light or clear ground: over a dark
// ground (a dark theme; ApplyTheme calls InkGlyphs) they are drawn in the theme's text colour
// instead, where the light ground of the image would stand as a white patch.
void MarkGlyphButton(wxBitmapButton* button);
bool IsGlyphButton(wxWindow* window);
// The marked button's glyphs in `ink` when `ground` is dark, its own image when it is light.
void InkGlyphs(wxBitmapButton* button, const wxColour& ink, const wxColour& ground);

// Whether light ink is what reads on a ground (a dark theme's).
bool IsDarkGround(const wxColour& ground);

// A borderless button showing the image, with a tooltip (UTF-8) when one is given.
wxBitmapButton* ResourceImageButton(wxWindow* parent, const char* file, int size = 0, const std::string& tip = {});

}  // namespace pv::ui

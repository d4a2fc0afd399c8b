// Images of the resources folder as bitmaps and image buttons.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/bmpbuttn.h>

namespace pv::ui {

// The image file of the resources folder, scaled to size x size when size is given; a blank
// bitmap when the file cannot be read.
wxBitmap ResourceImage(const char* file, int size = 0);
// A borderless button showing the image, with a tooltip (UTF-8) when one is given.
wxBitmapButton* ResourceImageButton(wxWindow* parent, const char* file, int size = 0, const std::string& tip = {});

}  // namespace pv::ui

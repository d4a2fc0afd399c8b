#include "widgets/images.h"

#include <wx/image.h>

#include "catalogue/catalogue.h"

namespace pv::ui {

wxBitmap ResourceImage(const char* file, int size) {
    wxImage image;
    wxString path = wxString::FromUTF8((Cat().RESOURCES_DIR / file).string());
    if (!wxFileExists(path) || !image.LoadFile(path)) return wxBitmap(size ? size : 16, size ? size : 16);
    if (size) image = image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

wxBitmapButton* ResourceImageButton(wxWindow* parent, const char* file, int size, const std::string& tip) {
    auto* button = new wxBitmapButton(parent, wxID_ANY, ResourceImage(file, size), wxDefaultPosition, wxDefaultSize,
                                      wxBU_EXACTFIT | wxBORDER_NONE);
    if (!tip.empty()) button->SetToolTip(wxString::FromUTF8(tip));
    return button;
}

}  // namespace pv::ui

#include "ui/widgets/standard_clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "core/utils/thai_text.h"

namespace pv::ui {

bool CopyAsStandardText(const wxString& text) {
    if (!wxTheClipboard->Open()) return false;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(ToStandardLetters(text.utf8_string()))));
    wxTheClipboard->Close();
    return true;
}

}  // namespace pv::ui

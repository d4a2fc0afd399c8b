/*
 * Converts a string to standard letters and gives it to the wxWidgets clipboard, which takes
 * ownership of the new data object.
 */
#include "ui/widgets/standard_clipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "core/utils/thai_text.h"
#include "ui/texts.h"

namespace pv::ui {

bool CopyAsStandardText(const wxString& text) {
    if (!wxTheClipboard->Open()) return false;
    wxTheClipboard->SetData(new wxTextDataObject(U(ToStandardLetters(S(text)))));
    wxTheClipboard->Close();
    return true;
}

}  // namespace pv::ui

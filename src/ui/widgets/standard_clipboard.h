// Copying text out of the program: always in standard Unicode letters. The pages are shown with
// the Pali letter forms of our own font (private-use code points), which other programs and
// phones show as boxes.
#pragma once

#include <wx/string.h>

namespace pv::ui {

// Puts `text`, its Pali letter forms turned into the standard letters, on the clipboard as plain
// text. False when the clipboard cannot be opened.
bool CopyAsStandardText(const wxString& text);

}  // namespace pv::ui

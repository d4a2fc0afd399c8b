// The key rule of the small number fields (font size, page numbers): digits and Backspace only,
// never a first "0", never a number above the field's maximum.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

namespace pv::ui {

inline bool AcceptsNumberKey(const wxString& text, int key, long maximum) {
    if (key == WXK_BACK) return true;
    if (key < '0' || key > '9') return false;
    if (text.empty() && key == '0') return false;
    long value = 0;
    return (text + wxString(wxUniChar(key))).ToLong(&value) && value <= maximum;
}

}  // namespace pv::ui

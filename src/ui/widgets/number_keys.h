// The key rule of the small number fields (font size, page numbers): digits and Backspace only,
// never a first "0", never a number above the field's maximum.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

namespace pv::ui {

// The key goes where the caret is and replaces the selected characters [from, to) (both at the end
// when not given): typing over a selected number starts a new one.
inline bool AcceptsNumberKey(const wxString& text, int key, long maximum, long from = -1, long to = -1) {
    if (key == WXK_BACK) return true;
    if (key < '0' || key > '9') return false;
    const long size = long(text.length());
    if (from < 0 || from > size) from = size;
    if (to < from || to > size) to = from;
    wxString typed = text.Left(std::size_t(from)) + wxString(wxUniChar(key)) + text.Mid(std::size_t(to));
    if (typed[0] == '0') return false;
    long value = 0;
    return typed.ToLong(&value) && value <= maximum;
}

}  // namespace pv::ui

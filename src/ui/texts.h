// How a window shows its texts. Message ids go through the message catalogue (T); Thai texts
// written in the code are UTF-8 and are shown as they stand (U); what a person typed comes back
// as UTF-8 (S). Every window uses these three and nothing else for its texts.
#pragma once

#include <string>

#include <wx/string.h>

#include "core/catalogue/i18n.h"

namespace pv::ui {

inline wxString U(const std::string& text) { return wxString::FromUTF8(text); }
inline wxString U(const char* text) { return wxString::FromUTF8(text); }
inline wxString T(const char* messageId) { return U(Tr(messageId)); }
inline std::string S(const wxString& text) { return text.utf8_string(); }

}  // namespace pv::ui

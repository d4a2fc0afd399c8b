// Thai text helpers: Pali letter forms and Thai digits.
// Pure functions on UTF-8 text, safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pv {

// Whether this build shows the standard letters instead of the Pali forms (the macOS port).
constexpr bool UsesStandardPaliLetters() {
#if defined(__APPLE__)
    return true;
#else
    return false;
#endif
}

// ฐ ญ ํ to their Pali forms (U+F700, U+F70F, U+F711) when forced or not on macOS.
std::string ConvertToPaliSearch(std::string_view text, bool force = false);
// The Pali forms back to ฐ ญ ํ when forced or on macOS.
std::string ConvertToThaiSearch(std::string_view text, bool force = false);
// Text that leaves the program (the clipboard, saved and printed pages): standard Unicode only.
// The Pali forms are private-use code points that only our own font draws; other programs and
// phones show boxes for them, and line breaking takes them for breaks inside a word.
inline std::string ToStandardLetters(std::string_view text) { return ConvertToThaiSearch(text, true); }

std::string ThaiToArabic(std::string_view text);
std::string ThaiToArabic(long long number);
std::string ArabicToThai(std::string_view text);
std::string ArabicToThai(long long number);

}  // namespace pv

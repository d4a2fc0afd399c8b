// Romanisation and Thai script of Pali: Velthuis to Unicode Roman, and Roman to Thai script.
#pragma once

#include <string>
#include <string_view>

#include "core/utils/pali_script.h"
#include "core/utils/utf8.h"

namespace pv::data {

// Velthuis (aa ii uu .m .n .t .d .l ~n "n) to Unicode Roman, UTF-8 in and out.
std::string VelthuisToRoman(std::string_view velthuis);

// Unicode Roman Pali to Thai script: the converter the program reads Thai-script Pali back with.
using pv::RomanToThai;

using pv::CodePoints;
using pv::ToU32;
using pv::ToUtf8;

}  // namespace pv::data

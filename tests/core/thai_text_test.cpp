/*
 * Checks the conversion between two spellings of Pali letters and between Thai and Arabic digits,
 * the joining and splitting of panel keys, and the lookup of short edition names. Most conversions
 * are checked in both directions, so that one undoes the other. The Pali spelling also depends on
 * the platform unless the caller forces it.
 */
#include <gtest/gtest.h>

#include "core/catalogue/editions.h"
#include "core/read/panel_keys.h"
#include "core/utils/thai_text.h"

namespace pv {
namespace {

TEST(ThaiText, PaliLetterForms) {
    const std::string dhammam = "ธมฺมํ";
    // Just the final sign differs: U+0E4D becomes the private-use character U+F711, and the
    // letters before it stay.
    const std::string pali = "ธมฺม\uF711";
    EXPECT_EQ(ConvertToPaliSearch(dhammam, true), pali);
    EXPECT_EQ(ConvertToThaiSearch(pali, true), dhammam);
    // ฐ becomes U+F700 and both ญ become U+F70F, so repeated letters are replaced too, not the
    // first alone.
    EXPECT_EQ(ConvertToPaliSearch("ฐาน ปญฺญา", true), "\uF700าน ป\uF70Fฺ\uF70Fา");
    // Unforced: the Pali forms everywhere but on macOS.
    EXPECT_EQ(ConvertToPaliSearch(dhammam), UsesStandardPaliLetters() ? dhammam : pali);
    EXPECT_EQ(ConvertToThaiSearch(pali), UsesStandardPaliLetters() ? dhammam : pali);
    // Text without the letters is unchanged on every platform.
    for (bool force : {false, true}) {
        EXPECT_EQ(ConvertToThaiSearch("พุทฺโธ abc", force), "พุทฺโธ abc");
        EXPECT_EQ(ConvertToPaliSearch("", force), "");
    }
}

TEST(ThaiText, Digits) {
    EXPECT_EQ(ArabicToThai(120), "๑๒๐");
    EXPECT_EQ(ArabicToThai("1 - 3"), "๑ - ๓");
    EXPECT_EQ(ArabicToThai(-7), "-๗");
    EXPECT_EQ(ThaiToArabic("เล่มที่ ๑๒"), "เล่มที่ 12");
    EXPECT_EQ(ThaiToArabic("๐๙"), "09");
    EXPECT_EQ(ThaiToArabic(45), "45");
    // Other Thai letters sharing the lead bytes stay as they are (ๆ is U+0E46, ๚ U+0E5A).
    EXPECT_EQ(ThaiToArabic("ๆ๚๙"), "ๆ๚9");
    EXPECT_EQ(ThaiToArabic(ArabicToThai("0123456789")), "0123456789");
}

TEST(ThaiText, PanelKeys) {
    EXPECT_EQ(read::MakeKey("pali", 2), "pali:2");
    auto [code, index] = read::SplitKey(std::string("pali:2"));
    EXPECT_EQ(code, "pali");
    EXPECT_EQ(index, 2);
    // No key at all is valid input and gives no code with index 0; a key without a colon or with a
    // non-numeric index throws.
    auto [none, zero] = read::SplitKey(std::nullopt);
    EXPECT_FALSE(none);
    EXPECT_EQ(zero, 0);
    EXPECT_THROW(read::SplitKey(std::string("pali")), std::invalid_argument);
    EXPECT_THROW(read::SplitKey(std::string("pali:x")), std::invalid_argument);
}

TEST(ThaiText, ShortNames) {
    EXPECT_EQ(ShortNameOf("romanct"), "roman");
    EXPECT_EQ(ShortNameOf("thai"), "ฉบับหลวง");
    EXPECT_EQ(ShortNameOf("thaimc2"), "มหาจุฬา (ไทย ๒)");
    EXPECT_THROW(ShortNameOf("thaict"), std::invalid_argument);
}

}  // namespace
}  // namespace pv

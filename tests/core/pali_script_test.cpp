#include <gtest/gtest.h>

#include "core/utils/pali_script.h"

namespace pv {
namespace {

// Words whose two spellings are easy to get wrong: each converts to the other both ways.
TEST(PaliScript, HardCasesBothWays) {
    struct Case {
        const char* roman;
        const char* thai;
    };
    const Case cases[] = {
        {"dhammaṃ", "ธมฺมํ"},         // niggahita at the end
        {"saṃsāra", "สํสาร"},        // niggahita inside
        {"saddhiṃ", "สทฺธิํ"},         // niggahita after a vowel sign
        {"saṅgha", "สงฺฆ"},          // ṅ before g
        {"saṅkhāra", "สงฺขาร"},      // ṅ before k
        {"buddho", "พุทฺโธ"},         // conjunct, o written before its consonant
        {"brahmā", "พฺรหฺมา"},        // two conjuncts in a word
        {"seyyathidaṃ", "เสยฺยถิทํ"},  // e before a conjunct
        {"atthi", "อตฺถิ"},           // a at word start
        {"āgacchati", "อาคจฺฉติ"},    // ā at word start
        {"iti", "อิติ"},              // i at word start
        {"eva", "เอว"},             // e at word start
        {"okāsa", "โอกาส"},         // o at word start
        {"ṭhāna", "ฐาน"},           // ṭh
        {"paññā", "ปญฺญา"},          // ñ doubled
        {"mūḷha", "มูฬฺห"},           // ḷ before h is not an aspirate
        {"taṇhā", "ตณฺหา"},          // ṇ before h
        {"vadati 12", "วทติ ๑๒"},    // digits
        {"“samaṇo”ti", "“สมโณ”ติ"},  // quotes pass through
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RomanToThai(c.roman), c.thai) << c.roman;
        EXPECT_EQ(ThaiToRoman(c.thai), c.roman) << c.thai;
    }
}

TEST(PaliScript, OtherSpellingsReadTheSame) {
    struct Case {
        const char* from;
        const char* roman;
    };
    const Case thai[] = {
        {"ธมฺม\uF711", "dhammaṃ"},     // the Pali glyph of the nikhahit
        {"ป\uF70Fฺ\uF70Fา", "paññā"},  // and of ญ
        {"\uF700าน", "ṭhāna"},        // and of ฐ
        {"กึ", "kiṃ"},                 // ึ written for iṃ
        {"ภควา ฯ", "bhagavā ฯ"},      // Thai punctuation passes through
    };
    for (const auto& c : thai) EXPECT_EQ(ThaiToRoman(c.from), c.roman) << c.from;
    EXPECT_EQ(RomanToThai("Dhammaṁ"), "ธมฺมํ");  // capitals and ṁ
    EXPECT_EQ(RomanToThai("ĀNANDA"), "อานนฺท");
}

TEST(PaliScript, ThaiScriptIsRecognised) {
    EXPECT_TRUE(HasThaiScript("วทติ"));
    EXPECT_TRUE(HasThaiScript("x\uF711"));
    EXPECT_FALSE(HasThaiScript("vadati ṃ “ti”"));
    EXPECT_FALSE(HasThaiScript(""));
}

}  // namespace
}  // namespace pv

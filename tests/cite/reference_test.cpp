// References typed in every scheme, taken apart without any data.
#include <gtest/gtest.h>

#include "core/cite/book_abbreviations.h"
#include "core/cite/reference.h"

namespace pv::cite {

// GoogleTest prints a Reference through this operator when a comparison fails. It has to stand in
// pv::cite itself, because argument-dependent lookup does not search the unnamed namespace below.
// The text member is not part of the output.
std::ostream& operator<<(std::ostream& out, const Reference& r) {
    return out << SchemeCode(r.scheme) << " id " << r.id << " book " << r.book << " " << r.volume << "/" << r.page
               << " item " << r.item << " para " << r.paragraph;
}

namespace {

// The arguments run volume, page, item, while the slash form is typed volume/item/page. So
// "12/108/78" is expected as 12, 78, 108. The text member keeps its default.
Reference Expect(Scheme scheme, std::string id, std::string book, int volume, int page, int item = 0,
                 int paragraph = 0) {
    Reference r;
    r.scheme = scheme;
    r.id = std::move(id);
    r.book = std::move(book);
    r.volume = volume;
    r.page = page;
    r.item = item;
    r.paragraph = paragraph;
    return r;
}

TEST(Reference, EverySchemeIsTakenApart) {
    using S = Scheme;
    // Spelling variants share one result: "M i 56", "MN i 56", "M.I.56" and "M 1 56" are all book
    // M, volume 1, page 56. A number that was not typed stays 0, so "12/108" has item 108 and page
    // 0, but a 0 can also be typed, as the volume in "vri k2 0.27".
    const std::pair<const char*, Reference> cases[] = {
        {"mn10", Expect(S::SuttaCentral, "mn10", "", 0, 0)},
        {"MN 10", Expect(S::SuttaCentral, "mn10", "", 0, 0)},
        {"dn22", Expect(S::SuttaCentral, "dn22", "", 0, 0)},
        {"sn56.11", Expect(S::SuttaCentral, "sn56.11", "", 0, 0)},
        {"an4.163", Expect(S::SuttaCentral, "an4.163", "", 0, 0)},
        {"dhp1", Expect(S::SuttaCentral, "dhp1", "", 0, 0)},
        {"mn10:12.1", Expect(S::SuttaCentral, "mn10:12.1", "", 0, 0)},
        {" pli-tv-bu-vb-pj1:1.2 ", Expect(S::SuttaCentral, "pli-tv-bu-vb-pj1:1.2", "", 0, 0)},
        {"M i 56", Expect(S::Pts, "", "M", 1, 56)},
        {"MN i 56", Expect(S::Pts, "", "M", 1, 56)},
        {"M.I.56", Expect(S::Pts, "", "M", 1, 56)},
        {"M 1 56", Expect(S::Pts, "", "M", 1, 56)},
        {"D ii 290", Expect(S::Pts, "", "D", 2, 290)},
        {"S v 420", Expect(S::Pts, "", "S", 5, 420)},
        {"A iv 163", Expect(S::Pts, "", "A", 4, 163)},
        {"Vin iii 10", Expect(S::Pts, "", "Vin", 3, 10)},
        {"Sn 79", Expect(S::Pts, "", "Sn", 0, 79)},  // the Suttanipāta, not the Saṃyutta
        {"PTS Dhp 16", Expect(S::Pts, "", "Dhp", 0, 16)},
        {"Paṭis ii 5", Expect(S::Pts, "", "Paṭis", 2, 5)},
        {"ม.มู. ๑๒/๑๐๘/๗๘", Expect(S::SiamRath, "", "ม.มู.", 12, 78, 108)},
        {"ม.มู. (บาลี) ๑๒/๑๐๘/๗๘", Expect(S::SiamRath, "", "ม.มู.", 12, 78, 108)},
        {"12/108/78", Expect(S::SiamRath, "", "", 12, 78, 108)},
        {"12/108", Expect(S::SiamRath, "", "", 12, 0, 108)},
        {"เล่ม 12 หน้า 78", Expect(S::SiamRath, "", "", 12, 78)},
        {"เล่ม ๑๒ ข้อ ๑๐๘", Expect(S::SiamRath, "", "", 12, 0, 108)},
        {"VRI m1 1.71", Expect(S::Vri, "", "m1", 1, 71)},
        {"Mya m1 1.70", Expect(S::Myanmar, "", "m1", 1, 70)},
        {"VRI m1 para 12", Expect(S::Vri, "", "m1", 0, 0, 0, 12)},
        {"vri k2 0.27", Expect(S::Vri, "", "k2", 0, 27)},
    };
    for (const auto& [typed, expected] : cases) {
        auto parsed = ParseReference(typed);
        // This must be an ASSERT: front() below is undefined on an empty vector.
        ASSERT_FALSE(parsed.readings.empty()) << typed << ": " << parsed.error;
        Reference first = parsed.readings.front();
        // A parsed reading carries a text that Expect does not fill in, so it is cleared on a copy
        // before the members are compared.
        first.text.clear();
        EXPECT_EQ(first, expected) << typed;
        EXPECT_TRUE(LooksLikeReference(typed)) << typed;
    }
}

TEST(Reference, AmbiguousFormsOfferEveryReading) {
    // SuttaCentral's verse first, then the PTS page of the one-volume book.
    auto parsed = ParseReference("Dhp 16");
    // The size is asserted first because the next two lines index both readings.
    ASSERT_EQ(parsed.readings.size(), 2u);
    EXPECT_EQ(parsed.readings[0].scheme, Scheme::SuttaCentral);
    EXPECT_EQ(parsed.readings[1].scheme, Scheme::Pts);
}

TEST(Reference, WhatIsNotUnderstoodIsNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"dhamma", "dhamma"},         // a word
        {"M 56", "give the volume"},  // a book of three volumes
        {"M xq 56", "xq"},            // no such volume numeral
        {"VRI q9 1.2", "q9"},         // no such CST book
        {"VRI m1", "VRI m1"},         // no page
        {"ก.ข. ๑๒/๑/๑", "ก.ข."},      // no such Thai abbreviation
        {"เล่ม 12", "หน้า"},            // the volume alone
        {"", "nothing"},
    };
    for (const auto& [typed, part] : cases) {
        auto parsed = ParseReference(typed);
        EXPECT_TRUE(parsed.readings.empty()) << typed;
        // Just a fragment of the message is looked for, so the wording around the named part may
        // change without breaking the test.
        EXPECT_NE(parsed.error.find(part), std::string::npos) << typed << ": " << parsed.error;
        EXPECT_FALSE(LooksLikeReference(typed)) << typed;
    }
    // These words go to LooksLikeReference alone. A book without a number ("mn") and a number
    // without a book ("12") are both too little to count as a reference.
    for (const char* word : {"ธมฺม", "mn", "12", "anatta 3x", "sutta 5"}) EXPECT_FALSE(LooksLikeReference(word)) << word;
}

TEST(BookAbbreviations, ThaiAbbreviationsBothWays) {
    EXPECT_EQ(ThaiAbbreviation(12, "m1"), "ม.มู.");
    EXPECT_EQ(ThaiAbbreviation(25, "k2"), "ขุ.ธ.");
    EXPECT_EQ(ThaiAbbreviation(25, "k5"), "ขุ.สุ.");
    EXPECT_EQ(ThaiAbbreviation(25, ""), "ขุ.ขุ.");  // the volume's first book when none is known
    EXPECT_EQ(ThaiAbbreviation(2, "v1"), "วิ.มหา.");
    EXPECT_EQ(ThaiAbbreviation(46, ""), "");
    // Abbreviations match with their dots or marks left out: "มมู" finds volume 12 like "ม.มู.",
    // and "อง.จตุกก." finds 21. One abbreviation may cover several volumes, as "ขุ.ชา." does 27
    // and 28, and an unknown one gives an empty list.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"ม.มู.", {12}},     {"มมู", {12}},        {"องฺ.จตุกฺก.", {21}},
        {"อง.จตุกก.", {21}}, {"ขุ.ชา.", {27, 28}}, {"อภิ.ป.", {40, 41, 42, 43, 44, 45}},
        {"ก.ข.", {}},
    };
    for (const auto& [typed, volumes] : cases) EXPECT_EQ(VolumesOfThaiAbbreviation(typed), volumes) << typed;
}

TEST(BookAbbreviations, PtsBooksAndNumerals) {
    // STREQ compares the characters, where EXPECT_EQ on two C strings would compare addresses.
    // FindPtsBook returns a null pointer for no match, so the lines that dereference it rely on a
    // hit.
    EXPECT_STREQ(FindPtsBook("SN")->abbreviation, "S");
    // Case decides between two books here: "SN" is S but "Sn" is Sn. Folding the case of all input
    // would merge them, although "vin" still finds Vin.
    EXPECT_STREQ(FindPtsBook("Sn")->abbreviation, "Sn");
    EXPECT_STREQ(FindPtsBook("vin")->abbreviation, "Vin");
    EXPECT_EQ(FindPtsBook("sN"), nullptr);  // neither book is written so
    EXPECT_EQ(FindPtsBook("Q"), nullptr);
    EXPECT_STREQ(PtsBookOfCst("a7")->abbreviation, "A");
    EXPECT_EQ(PtsBookOfCst("k14"), nullptr);  // the Jātaka's files carry no PTS anchors
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(FromRoman(Roman(n)), n);
    EXPECT_EQ(FromRoman("IV"), 4);
    // A numeral that is not written in the regular way gives 0, so 0 means "no numeral" to the
    // caller.
    EXPECT_EQ(FromRoman("iiii"), 0);
    // The two lists pin the limits: k21 is a book and k22 is not, and a number with a leading
    // zero, as in "m01", is refused.
    for (const char* book : {"v1", "d3", "m3", "s5", "a11", "k21", "y14"}) EXPECT_TRUE(IsCstBook(book)) << book;
    for (const char* book : {"v7", "m0", "m01", "x1", "m", "k22"}) EXPECT_FALSE(IsCstBook(book)) << book;
}

}  // namespace
}  // namespace pv::cite

/*
 * Tests the data builder from source text to finished folder: transliteration, dictionary
 * extraction, the parsing of corpus books into tokens and a pivot, and the check of a written data
 * folder. The corpus tests parse short sources held in memory, while the dictionary and demo set
 * tests write into temporary folders and read the results back. The damage tests share one
 * pattern: write a whole demo set, spoil parts of it, run CheckDataFolder once and search its
 * messages for a phrase about the fault. The spoiling is done in inner scopes, so a database is
 * closed again before the next step opens or reads a file.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "check.h"
#include "core/catalogue/table_file.h"
#include "corpus.h"
#include "demo_set.h"
#include "dictionaries.h"
#include "editions.h"
#include "script.h"
#include "test_support.h"

namespace pv::data {
namespace {

using test::TempDir;

// RomanToThai is fed the expected roman text, not the output of VelthuisToRoman, so a fault in the
// first conversion does not show up again as a fault in the second.
TEST(Script, VelthuisAndThai) {
    struct Case {
        const char* velthuis;
        const char* roman;
        const char* thai;
    };
    // The Thai column covers the places where letter order differs. The vowels e and o are written
    // before their consonant, so "buddho" gives พุทฺโธ with โ between the two consonants, and a
    // vowel that begins a word gets the carrier อ, as in อิติ. Digits change in Thai alone: 12
    // stays 12 in roman and becomes ๑๒.
    const Case cases[] = {
        {"dhamma.m", "dhammaṃ", "ธมฺมํ"},
        {"buddho", "buddho", "พุทฺโธ"},
        {".thaana", "ṭhāna", "ฐาน"},
        {"pa~n~naa", "paññā", "ปญฺญา"},
        {"sa\"ngha", "saṅgha", "สงฺฆ"},
        {"eva.m iti", "evaṃ iti", "เอวํ อิติ"},
        {"paaraajikapaa.li", "pārājikapāḷi", "ปาราชิกปาฬิ"},
        {"saddhi.m 12", "saddhiṃ 12", "สทฺธิํ ๑๒"},
        {"“sama.no”", "“samaṇo”", "“สมโณ”"},  // other UTF-8 passes through
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VelthuisToRoman(c.velthuis), c.roman) << c.velthuis;
        EXPECT_EQ(RomanToThai(c.roman), c.thai) << c.roman;
    }
}

TEST(DictionaryData, HeadWordsFromTheDictionaryEntries) {
    TempDir corpus, out;
    std::filesystem::create_directories(corpus / "ped");
    // The markup inside sdata is escaped, so it has to be unescaped before the bold head word can
    // be found. The two entries cover what must be cleaned from a head: capitals, ŋ for ṃ, a
    // superscript number and a trailing " -- ".
    test::WriteText(corpus / "ped" / "ped-0.xml",
                    "<d><sdata>&lt;p&gt;&lt;b&gt;Saŋyutta &lt;sup&gt;1&lt;/sup&gt;&lt;/b&gt; connected</sdata>\n"
                    "<sdata>&lt;b&gt;Ñāṇa -- &lt;/b&gt; knowledge &lt;i&gt;insight&lt;/i&gt;</sdata></d>\n");
    EXPECT_EQ(WriteDictionaries(corpus.Path(), out.Path()), 2);
    SQLite::Database english((out / "pali-english.sqlite").string());
    SQLite::Statement rows(english, "SELECT head, translation FROM english ORDER BY _id");
    std::vector<std::pair<std::string, std::string>> found;
    while (rows.executeStep()) found.emplace_back(rows.getColumn(0).getString(), rows.getColumn(1).getString());
    // Rows come back in _id order, which must be the order of the entries in the source. The tags
    // around "insight" are gone while its text stays in the translation.
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{{"saṃyutta", "connected"},
                                                                       {"ñāṇa", "knowledge insight"}}));
    SQLite::Database pali((out / "p2t_dict.sqlite").string());
    SQLite::Statement heads(pali, "SELECT headword, roman FROM p2t ORDER BY _id");
    // ASSERT, because reading a column without a current row would throw instead of giving a plain
    // failure.
    ASSERT_TRUE(heads.executeStep());
    // The Thai head word has the private-use character U+F711 for ṃ, where RomanToThai gives the
    // ordinary ํ in the Script test. The two spellings do not compare equal.
    EXPECT_EQ(heads.getColumn(0).getString(), "ส\uF711ยุตฺต");
    EXPECT_EQ(heads.getColumn(1).getString(), "saṃyutta");
}

TEST(Corpus, ReadsAnchorsItemsVariantsAndSpeech) {
    // A small source in the markup of the corpus (our own words), read as book v1m.
    const std::string source =
        "<body>\n<ha><han> paaraajikapaa.li</han>\n"
        "<p>[03] 1^b^.^eb^ tena ^a^T1.0001^ea^ samayena {sama.na (sii0)} buddho</p>\n"
        "<p>[03] 2^b^.^eb^ atha ``dhamma.m desemi'' ^a^T2.0009^ea^ iti</p>\n"
        "<p>[03] 3-4^b^.^eb^ ^a^T1.0002^ea^ ^a^P1.0002^ea^ eka.m samaya.m</p>\n"
        "<p>[03] 1^b^.^eb^ puna ^a^T1.0003^ea^ aparo</p>\n";
    int id = 1;
    Book book = ReadBook("v1m", source, id);
    // The name is taken from the han heading and converted, paaraajikapaa.li becoming
    // pārājikapāḷi.
    EXPECT_EQ(book.name, "pārājikapāḷi");
    std::vector<std::pair<int, int>> breaks;
    std::vector<std::vector<int>> items;
    std::vector<std::string> variants, speech;
    for (const auto& t : book.tokens) {
        if (t.kind == Token::PageBreak) breaks.emplace_back(t.volume, t.page);
        // Paragraph tokens without numbers are skipped. The range 3-4 must come back as one
        // paragraph with two items, {3, 4}.
        if (t.kind == Token::Paragraph && !t.items.empty()) items.push_back(t.items);
        if (t.kind == Token::Variant) variants.push_back(t.text);
        if (t.kind == Token::Text && t.speech) speech.push_back(t.text);
    }
    // The stray anchor of another volume inside volume 1's run is dropped; P anchors are not pages.
    EXPECT_EQ(breaks, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}}));
    EXPECT_EQ(items, (std::vector<std::vector<int>>{{1}, {2}, {3, 4}, {1}}));
    // The reading in braces becomes a token of its own, and the 0 in "sii0" turns into the point
    // of an abbreviation, "sī.".
    EXPECT_EQ(variants, std::vector<std::string>{"samaṇa (sī.)"});
    ASSERT_EQ(speech.size(), 1u);
    // The double backquotes and apostrophes mark speech. Only the words are compared, which leaves
    // the exact edges of the token open.
    EXPECT_NE(speech[0].find("dhammaṃ desemi"), std::string::npos);

    Corpus corpus;
    corpus.books.push_back(book);
    // The pivot is assembled from the books already in the corpus, so the book has to be pushed
    // first.
    AssemblePivot(corpus);
    ASSERT_EQ(corpus.pivot.size(), 1u);
    // The numbering restarts at the last paragraph: a second sub-volume.
    std::vector<int> subs;
    for (const auto& [pid, pos] : corpus.pivotOfParagraph) subs.push_back(pos.sub);
    // There is one entry for a numbered paragraph, not one for an item: 3-4 counts once, giving
    // three entries in the first run and one in the second.
    EXPECT_EQ(subs, (std::vector<int>{1, 1, 1, 2}));
}

TEST(Corpus, AMisprintedPageInsideARunIsDropped) {
    // 2, 9, 3: the 9 is a misprint; kept, it would make pages 3 and 4 go backwards and vanish.
    const std::string source =
        "<p>[03] 1^b^.^eb^ ^a^T1.0001^ea^ eka.m ^a^T1.0002^ea^ dve ^a^T1.0009^ea^ tii.ni ^a^T1.0003^ea^ cattaari "
        "^a^T1.0004^ea^ pa~nca</p>\n";
    int id = 1;
    Book book = ReadBook("v1m", source, id);
    // The five anchors stand inside a single numbered paragraph, so this also shows that a page
    // can break in the middle of one.
    std::vector<int> pages;
    for (const auto& t : book.tokens)
        if (t.kind == Token::PageBreak) pages.push_back(t.page);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Corpus, PairsOfPointsAreFullStops) {
    // ".." is a full stop in the sources; runs of three or more are ellipses; a pair opening a
    // paragraph (the homage line) goes.
    const std::string source =
        "<body>\n<p>[06].. namo tassa bhagavato sammaasambuddhassa.. </p>\n"
        "<p>[03] 1^b^.^eb^ ^a^T1.0001^ea^ eva.m me suta.m.. ekam samaya.m...pe0... iti.... </p>\n"
        "<p>[03] 2^b^.^eb^ ``sa.mgha.m gacchaamii''ti.. a.t.thakatha</p>\n";
    int id = 1;
    Book book = ReadBook("v1m", source, id);
    std::string text;
    // The bar after each token's text marks its end, so a searched phrase matches only when it
    // lies whole within one token.
    for (const auto& t : book.tokens)
        if (t.kind == Token::Text) text += t.text + "|";
    EXPECT_NE(text.find("namo tassa bhagavato sammāsambuddhassa. "), std::string::npos) << text;
    // Two searches for the opening pair: it must be gone altogether, neither left as ".." nor
    // shortened to a single full stop.
    EXPECT_EQ(text.find(".. namo"), std::string::npos) << text;
    EXPECT_EQ(text.find(". namo"), std::string::npos) << text;
    // The 0 of "pe0..." becomes a point and makes a run of four, which must stay as it is. In
    // "suta.m.." the first point belongs to the letter ṃ and only the last two make the full stop.
    EXPECT_NE(text.find("evaṃ me sutaṃ. ekam samayaṃ...pe.... iti...."), std::string::npos) << text;
    EXPECT_NE(text.find("ti. aṭṭhakatha"), std::string::npos) << text;
}

TEST(DemoSet, PassesTheCheckAndIsDeterministic) {
    TempDir a, b;
    WriteDemoSet(a.Path());
    WriteDemoSet(b.Path());
    EXPECT_EQ(CheckDataFolder(a.Path()), std::vector<std::string>{});
    // The files are compared byte for byte, so a clock time or a random value written into one of
    // them would fail here.
    for (const auto& entry : std::filesystem::directory_iterator(a.Path()))
        EXPECT_EQ(test::ReadText(entry.path()), test::ReadText(b / entry.path().filename().string()))
            << entry.path().filename();
}

TEST(DemoSet, DamageIsReported) {
    TempDir dir;
    WriteDemoSet(dir.Path());
    {
        // SQLiteCpp opens a database read-only unless asked otherwise, hence the flag.
        SQLite::Database db((dir / "thaims.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE main");
    }
    {
        // A volume beyond the edition's 11 (the edition table).
        SQLite::Database db((dir / "thaivn.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO main (volume, page, content, buddhawaj, display) VALUES (12, 1, 'x', '', '')");
        // Searched text that is not well-formed UTF-8 (an overlong form of ธ), and a blob.
        db.exec("UPDATE main SET content = CAST(X'F080B898' AS TEXT) WHERE volume = 1 AND page = 2");
        // The byte 41 is a valid letter, but SQLite keeps a blob a blob even in a text column. The
        // fault is therefore the storage type, whereas the CAST above gives real text whose bytes
        // are wrong.
        db.exec("UPDATE main SET buddhawaj = X'41' WHERE volume = 1 AND page = 3");
    }
    {
        auto file = TableFile::Read(dir / "mc_map.pvt");
        // Only the key is at fault: it packs volume 1 with a page number the demo set does not
        // have.
        file.ints["page"].Put(PackKey(1, 9999), {1, 1});
        file.Write(dir / "mc_map.pvt");
    }
    {
        // thaimm volume 1 as if it held only pivot sub-volume 2 of its pivot volume.
        auto file = TableFile::Read(dir / "book_item.pvt");
        // The keys change, so the table is copied entry by entry into a new one instead of being
        // edited in place.
        IntKeyTable moved;
        const auto& table = file.ints.at("thaimm");
        for (std::size_t i = 0; i < table.Size(); ++i) {
            auto key = table.KeyAt(i);
            // The parts of the key are volume, sub-volume and a third that is kept. A key of
            // volume 1 gets sub-volume 2, and other volumes pass through unchanged.
            if (KeyPart(key, 0) == 1) key = PackKey(1, 2, KeyPart(key, 2));
            auto values = table.ValuesAt(i);
            moved.Put(key, std::vector<std::int32_t>(values.begin(), values.end()));
        }
        // Finish comes after the last Put and before the table is moved into the file.
        moved.Finish();
        file.ints["thaimm"] = std::move(moved);
        file.Write(dir / "book_item.pvt");
    }
    auto problems = CheckDataFolder(dir.Path());
    // Messages are searched for a phrase, so their order and any further problems found do not
    // matter.
    auto mentions = [&](const std::string& text) {
        for (const auto& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("thaims.sqlite: no table main")) << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("mc_map: entry for missing page v1-p9999")) << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("book_item thaimm: volume 1 has its single sub-volume numbered 2"))
        << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("thaivn: volume 12 beyond the edition's 11 volumes")) << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("thaivn volume 1 page 2: content is not well-formed UTF-8"))
        << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("thaivn volume 1 page 3: buddhawaj is not text")) << testing::PrintToString(problems);
}

TEST(DemoSet, DamagedDatabasePagesAndEmptyTablesAreReported) {
    TempDir dir;
    WriteDemoSet(dir.Path());
    {
        // Overwrite every page after the first two of pali.sqlite: the header still reads, the
        // table layout too, but the b-tree pages are garbage.
        auto path = dir / "pali.sqlite";
        std::string bytes = test::ReadText(path);
        // The page size from the file header (1 stands for 65536).
        std::size_t pageSize = std::size_t(std::uint8_t(bytes.at(16))) << 8 | std::uint8_t(bytes.at(17));
        if (pageSize == 1) pageSize = 65536;
        // Makes sure there is more than one whole page after the first two to overwrite.
        ASSERT_GT(bytes.size(), 3 * pageSize);
        for (std::size_t i = 2 * pageSize; i < bytes.size(); ++i) bytes[i] = char(0x5A);
        test::WriteText(path, bytes);
    }
    test::WriteText(dir / "roman_names.txt", "");
    {
        SQLite::Database db((dir / "thaict.sqlite").string(), SQLite::OPEN_READWRITE);
        // The text holds both an ellipsis and a closing pair of points; the message expected below
        // is about the pair.
        db.exec("UPDATE main SET content = 'นโม ตสฺส...ปe... สมฺพุทฺธสฺส..' WHERE volume = 1 AND page = 1");
    }
    {
        SQLite::Database db((dir / "thaivn.sqlite").string(), SQLite::OPEN_READWRITE);
        // The table stays and only its rows go, a different fault from the dropped table of the
        // test above.
        db.exec("DELETE FROM main");
    }
    auto problems = CheckDataFolder(dir.Path());
    auto mentions = [&](const std::string& text) {
        for (const auto& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("pali.sqlite: damaged")) << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("roman_names.txt: empty")) << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("thaivn.sqlite: table main is empty")) << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("thaict volume 1 page 1: a full stop written \"..\"")) << testing::PrintToString(problems);
}

// The word indexes of loose searches: one cut short and one made before its database changed
// are each named by the check; a search still gives its results from the pages themselves.
TEST(DataBuilder, CheckNamesDamagedAndStaleLooseIndexes) {
    TempDir dir;
    WriteDemoSet(dir.Path());
    EXPECT_TRUE(std::filesystem::exists(dir / "pali.loose"));
    EXPECT_TRUE(std::filesystem::exists(dir / "romanct.loose"));
    EXPECT_FALSE(std::filesystem::exists(dir / "thai.loose"));  // Thai-language text is matched as typed
    const std::string index = test::ReadText(dir / "pali.loose");
    // Half of the file is kept, so the index is present and begins as before but its tables are
    // cut off.
    test::WriteText(dir / "pali.loose", index.substr(0, index.size() / 2));
    {
        SQLite::Database db((dir / "romanct.sqlite").string(), SQLite::OPEN_READWRITE);
        // The database changes after its index was made while the index file itself is untouched,
        // which is what makes it stale.
        db.exec("UPDATE main SET content = content || ' saṅkamati' WHERE rowid = 1");
    }
    auto problems = CheckDataFolder(dir.Path());
    auto mentions = [&](const std::string& text) {
        for (const auto& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("pali.loose: has damaged tables")) << testing::PrintToString(problems);
    EXPECT_TRUE(mentions("romanct.loose: missing, or made from another state of romanct.sqlite"))
        << testing::PrintToString(problems);
    // An index that nobody touched must not be named, or the two messages above would prove
    // little.
    EXPECT_FALSE(mentions("palimc.loose")) << testing::PrintToString(problems);
}

}  // namespace
}  // namespace pv::data

// Notes and marks without any window: note files and their rows, list lines, mark files and the
// marks the manager lists.
#include <gtest/gtest.h>

#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/catalogue/constants.h"
#include "core/catalogue/editions.h"
#include "core/utils/thai_text.h"
#include "test_support.h"

namespace pv {
namespace {

using annotations::MarkStep;
using annotations::MarkSteps;
using annotations::NoteRow;

// The volume is padded to two digits and the page to four, and longer numbers are not cut: 3 and
// 12 give 03-0012, while 123 and 12345 give 123-12345.
TEST(NoteFiles, PathsAndPlainText) {
    EXPECT_EQ(annotations::NoteFilePath("n", "thai", 3, 12), std::filesystem::path("n/thai/03-0012.xml"));
    EXPECT_EQ(annotations::NoteFilePath("n", "thai", 123, 12345), std::filesystem::path("n/thai/123-12345.xml"));
    // Paragraphs end in a line break; empty text elements count as empty; the control's quotes
    // around a text with an outer space are not part of it.
    const char* xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">"
        "<paragraphlayout><paragraph><text>ธมฺม</text><text> one</text></paragraph><paragraph><text/></paragraph>"
        "<paragraph><text>\" spaced \"</text></paragraph></paragraphlayout></richtext>";
    // The two text elements of the first paragraph join to "ธมฺม one", the empty paragraph adds
    // just its line break, and the third loses its quotes but keeps both spaces.
    EXPECT_EQ(annotations::NotePlainText(xml), "ธมฺม one\n\n spaced \n");
    EXPECT_EQ(annotations::NotePlainText(XML_NOTE_TEMPLATE), "");
    // Broken XML throws instead of reading as an empty note. A caller can then tell the two apart
    // and leave the file alone, as AppendRefusesWhatItCannotPlace expects.
    EXPECT_THROW(annotations::NotePlainText("<richtext><paragraphlayout>"), std::runtime_error);
}

// ParseNoteFilePath is the reverse of NoteFilePath: the folder gives the edition code, and the
// file name gives the volume and page.
TEST(NoteFiles, PlaceOfANoteFile) {
    auto place = annotations::ParseNoteFilePath(annotations::NoteFilePath("n", "thaimc2", 123, 45));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->code, "thaimc2");
    EXPECT_EQ(place->volume, 123);
    EXPECT_EQ(place->page, 45);
    // Each path breaks one rule: a volume of one digit, a page of three, another ending, a capital
    // in the code, a letter among the digits, and no edition folder at all.
    for (const char* bad : {"n/thai/3-0012.xml", "n/thai/03-012.xml", "n/thai/03-0012.json", "n/Thai/03-0012.xml",
                            "n/thai/0a-0012.xml", "03-0012.xml"})
        EXPECT_FALSE(annotations::ParseNoteFilePath(bad)) << bad;
}

// The code becomes a folder name in the paths of notes, so dots, slashes, spaces and capitals are
// refused. Lower-case letters and digits pass, as in "thaimc2".
TEST(NoteFiles, SafeCodes) {
    for (const char* code : {"thai", "thaimc2", "romanct"}) EXPECT_TRUE(annotations::IsSafeCode(code)) << code;
    for (const char* code : {"", "..", "../x", "a/b", "Thai", "a b"})
        EXPECT_FALSE(annotations::IsSafeCode(code)) << code;
}

class NoteStoreTest : public testing::Test {
protected:
    // Members are initialised in the order they are declared, so dir_ has to stay first: db_ and
    // notes_ are built from it, and store_ from db_. They are destroyed in reverse, so the store
    // goes before the folder.
    test::TempDir dir_;
    std::filesystem::path db_ = dir_ / "note.sqlite";
    std::filesystem::path notes_ = dir_ / "notes";
    annotations::NoteStore store_{db_};

    // The result ends in a line break for each paragraph of the file. That is why the texts
    // expected from it end in "\n" while the row of the same note need not.
    std::string FileText(int volume, int page, const std::string& code = "thai") {
        return annotations::NotePlainText(test::ReadText(annotations::NoteFilePath(notes_, code, volume, page)));
    }
};

// A row is identified by volume, page and edition together. The second save for 1/5 in "thai"
// replaces the first, while 1/5 in "pali" is a row of its own.
TEST_F(NoteStoreTest, SavedTextKeepsOneRowPerPageAndEmptyTextRemovesIt) {
    store_.SaveText(1, 5, "thai", "f1", "first");
    store_.SaveText(1, 5, "thai", "f1", "second");
    store_.SaveText(1, 5, "pali", "f2", "other edition");
    auto rows = store_.GetNotes("thai");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "second");
    // No edition (nullopt) asks for the notes of all editions.
    EXPECT_EQ(store_.GetNotes(std::nullopt).size(), 2u);
    store_.SaveText(1, 5, "thai", "f1", "");
    EXPECT_TRUE(store_.GetNotes("thai").empty());
    EXPECT_EQ(store_.GetNotes(std::nullopt).size(), 1u);
}

// The notes are saved as 2/1, 1/9, 1/3 on purpose, so that the sorted result 1/3, 1/9, 2/1 cannot
// come from the order of insertion.
TEST_F(NoteStoreTest, FilterAndOrder) {
    store_.SaveText(2, 1, "thai", "f", "b 50% off");
    store_.SaveText(1, 9, "thai", "f", "a 50_");
    store_.SaveText(1, 3, "thai", "f", "c nothing");
    auto volumePages = [](const std::vector<NoteRow>& rows) {
        std::vector<std::pair<int, int>> out;
        for (const auto& r : rows) out.emplace_back(r.volume, r.page);
        return out;
    };
    EXPECT_EQ(volumePages(store_.GetNotes("thai")), (std::vector<std::pair<int, int>>{{1, 3}, {1, 9}, {2, 1}}));
    // The filter is plain text: % and _ match only themselves.
    EXPECT_EQ(volumePages(store_.GetNotes("thai", "50%")), (std::vector<std::pair<int, int>>{{2, 1}}));
    // As an SQL LIKE wildcard, the underscore would stand for one character of any kind, and "50_"
    // would then also find the row "b 50% off".
    EXPECT_EQ(volumePages(store_.GetNotes("thai", "50_")), (std::vector<std::pair<int, int>>{{1, 9}}));
}

// A second note on the next page of the same edition is the control: a deletion that went by
// volume or edition alone would take it too.
TEST_F(NoteStoreTest, DeletingANoteRemovesItsFileAndRowOnly) {
    ASSERT_TRUE(annotations::WriteXmlNoteFile(notes_, db_, 1, 21, "thai", "หน้า ๒๑"));
    ASSERT_TRUE(annotations::WriteXmlNoteFile(notes_, db_, 1, 22, "thai", "หน้า ๒๒"));
    annotations::DeleteNote(notes_, db_, 1, 21, "thai");
    EXPECT_FALSE(std::filesystem::exists(annotations::NoteFilePath(notes_, "thai", 1, 21)));
    EXPECT_FALSE(store_.Find(1, 21, "thai"));
    EXPECT_TRUE(std::filesystem::exists(annotations::NoteFilePath(notes_, "thai", 1, 22)));
    EXPECT_TRUE(store_.Find(1, 22, "thai"));
    // A code that could leave the notes folder touches nothing.
    annotations::DeleteNote(notes_, db_, 1, 22, "../thai");
    EXPECT_TRUE(store_.Find(1, 22, "thai"));
}

TEST(NoteList, Lines) {
    std::string thirty = "abcdefghijklmnopqrstuvwxyz1234", twentyFour = "ธมฺมธมฺมธมฺมธมฺมธมฺมธมฺม";
    // The text is 24 characters in 72 bytes. This makes sure that the limit of 25 below is tested
    // in characters, since a limit in bytes would cut this text.
    ASSERT_EQ(twentyFour.size(), 24u * 3);
    // The second and third numbers of a row are its volume and page, and the first is not shown in
    // the list: {1, 3, 12, ...} becomes volume ๓, page ๑๒. The texts are 30, 24 and 25 characters
    // long, on both sides of the limit and exactly at it.
    std::vector<NoteRow> rows = {{1, 3, 12, "thai", "", thirty},
                                 {2, 10, 5, "pali", "", twentyFour},
                                 {3, 1, 1, "thai", "", "abcdefghijklmnopqrstuvwxy"}};
    // With false, the lines carry no edition name. The dots appear from 25 characters on, so the
    // text of exactly 25 has them and the one of 24 does not.
    auto one = annotations::NoteListItems(rows, false);
    ASSERT_EQ(one.size(), 3u);
    // The numbers take two columns and become Thai digits, with the text after the first 25 characters cut.
    EXPECT_EQ(one[0], " เล่มที่  ๓ หน้าที่ ๑๒ : abcdefghijklmnopqrstuvwxy...");
    EXPECT_EQ(one[1], " เล่มที่ ๑๐ หน้าที่  ๕ : " + twentyFour);
    EXPECT_EQ(one[2], " เล่มที่  ๑ หน้าที่  ๑ : abcdefghijklmnopqrstuvwxy...");
    // With true, the short name of the edition comes first, which a list of several editions needs
    // to tell equal places apart.
    auto all = annotations::NoteListItems(rows, true);
    EXPECT_EQ(all[0], ShortNameOf("thai") + " เล่มที่  ๓ หน้าที่ ๑๒ : abcdefghijklmnopqrstuvwxy...");
    // rfind with position 0 can match at the start alone, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(all[1].rfind(ShortNameOf("pali") + " เล่มที่", 0), 0u);
    // A row of an unknown edition still lists.
    EXPECT_EQ(annotations::NoteListItems({{4, 1, 1, "zz", "", "x"}}, true)[0], "zz เล่มที่  ๑ หน้าที่  ๑ : x");
}

// The append writes to two places, the XML file and the row in the database, and the two texts may
// differ in their white space.
TEST_F(NoteStoreTest, AppendMakesTheFileFromTheTemplateAndTheRow) {
    ASSERT_TRUE(annotations::WriteXmlNoteFile(notes_, db_, 3, 12, "thai", "first line\n\nthird"));
    // An empty line is a paragraph with one space.
    EXPECT_EQ(FileText(3, 12), "first line\n \nthird\n");
    std::string xml = test::ReadText(annotations::NoteFilePath(notes_, "thai", 3, 12));
    EXPECT_NE(xml.find("fontface=\"Lucida Grande\""), std::string::npos);
    auto row = store_.Find(3, 12, "thai");
    ASSERT_TRUE(row);
    // The row keeps the text as it was given, with a truly empty second line, while the file has a
    // space there.
    EXPECT_EQ(row->text, "first line\n\nthird");
    EXPECT_EQ(row->filename, annotations::NoteFilePath(notes_, "thai", 3, 12).string());

    // A second text is appended after what the file held.
    ASSERT_TRUE(annotations::WriteXmlNoteFile(notes_, db_, 3, 12, "thai", "more"));
    EXPECT_EQ(FileText(3, 12), "first line\n \nthird\nmore\n");
    // The row is now built from the file: its plain text "first line\n \nthird\n", then a line
    // break, then "more". That explains both the space in the second line and the double break
    // before "more".
    EXPECT_EQ(store_.Find(3, 12, "thai")->text, "first line\n \nthird\n\nmore");
    EXPECT_EQ(store_.GetNotes("thai").size(), 1u);
}

TEST_F(NoteStoreTest, AppendOfTextTheNoteHoldsChangesNothing) {
    ASSERT_TRUE(annotations::WriteXmlNoteFile(notes_, db_, 1, 2, "pali", "the longer line"));
    // The row is given a text that differs from the file, so that a rewrite of the row by the next
    // append would show.
    store_.SaveText(1, 2, "pali", "x", "edited row");
    std::string before = test::ReadText(annotations::NoteFilePath(notes_, "pali", 1, 2));
    // Inside a longer line, with white space around it: no duplicate, and the row stays.
    EXPECT_FALSE(annotations::WriteXmlNoteFile(notes_, db_, 1, 2, "pali", "  longer \n"));
    EXPECT_EQ(test::ReadText(annotations::NoteFilePath(notes_, "pali", 1, 2)), before);
    EXPECT_EQ(store_.Find(1, 2, "pali")->text, "edited row");

    // Without a row, the file's plain text becomes the row.
    store_.SaveText(1, 2, "pali", "x", "");
    // The return value is about the file: it is false because nothing was appended, even though a
    // row is created by this call.
    EXPECT_FALSE(annotations::WriteXmlNoteFile(notes_, db_, 1, 2, "pali", "longer"));
    ASSERT_TRUE(store_.Find(1, 2, "pali"));
    // The final line break is there because the row is taken from the plain text of the file, not
    // from the text handed in.
    EXPECT_EQ(store_.Find(1, 2, "pali")->text, "the longer line\n");
}

TEST_F(NoteStoreTest, AppendRefusesWhatItCannotPlace) {
    // Each case has a single argument that cannot be used: volume 0, page 0, no text, no code, or
    // a code that is a path.
    struct Case {
        int volume, page;
        std::string code, text;
    } cases[] = {{0, 1, "thai", "x"}, {1, 0, "thai", "x"}, {1, 1, "thai", ""}, {1, 1, "", "x"}, {1, 1, "../x", "x"}};
    for (const auto& c : cases)
        EXPECT_FALSE(annotations::WriteXmlNoteFile(notes_, db_, c.volume, c.page, c.code, c.text));
    // These are the places where a code of "../x" could have ended up: as x inside the notes
    // folder, or one step up beside it.
    EXPECT_FALSE(std::filesystem::exists(notes_ / "x"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
    EXPECT_TRUE(store_.GetNotes(std::nullopt).empty());

    // A note file that cannot be read is kept as it is.
    auto file = annotations::NoteFilePath(notes_, "thai", 4, 4);
    std::filesystem::create_directories(file.parent_path());
    test::WriteText(file, "<richtext><paragraphlayout><paragraph>");
    EXPECT_THROW(annotations::WriteXmlNoteFile(notes_, db_, 4, 4, "thai", "x"), std::runtime_error);
    // The comparison is byte for byte: the error has to come before the file is opened for
    // writing, or the user's damaged but perhaps recoverable note would be lost.
    EXPECT_EQ(test::ReadText(file), "<richtext><paragraphlayout><paragraph>");
}

// Four threads share one database and one notes folder, but each writes to a page of its own. So
// the order of the three notes on a page is fixed, whatever the order between pages. No text is
// contained in another, so the check for text already held skips none.
TEST_F(NoteStoreTest, AppendsFromSeveralThreadsAllArrive) {
    std::vector<std::thread> workers;
    for (int page = 1; page <= 4; ++page)
        workers.emplace_back([this, page] {
            for (int i = 0; i < 3; ++i)
                annotations::WriteXmlNoteFile(notes_, db_, 1, page, "thai", "note " + std::to_string(i));
        });
    // The threads use the fixture through this, so they must be joined before the results are read
    // and before the fixture is destroyed.
    for (auto& w : workers) w.join();
    auto rows = store_.GetNotes("thai");
    // Twelve appends make four rows, one for each page.
    ASSERT_EQ(rows.size(), 4u);
    for (int page = 1; page <= 4; ++page) EXPECT_EQ(FileText(1, page), "note 0\nnote 1\nnote 2\n");
}

TEST(MarkFiles, StepsReadAndWritten) {
    // The key is the edition code joined to the same padded numbers that name the file.
    EXPECT_EQ(annotations::MarkKey("thai", 3, 12), "thai-03-0012");
    EXPECT_EQ(annotations::MarkFilePath("m", "pali", 3, 12), std::filesystem::path("m/pali/03-0012.json"));
    // A step without a colour becomes yellow. Entries that are no step, here ["bad"] and 7, are
    // dropped one by one without losing the steps beside them.
    auto steps = annotations::ParseMarkSteps(R"([[true,1,4,"#99CCFF"],[false,2,3,"yellow"],[true,5,9],["bad"],7])");
    EXPECT_EQ(steps, (MarkSteps{{true, 1, 4, "#99CCFF"}, {false, 2, 3, "yellow"}, {true, 5, 9, "yellow"}}));
    EXPECT_EQ(annotations::ParseMarkSteps(annotations::MarkStepsJson(steps)), steps);
    // Unlike a broken note, unreadable mark steps do not throw. They read as an empty list.
    for (const char* bad : {"", "{}", "[[true,1", "\"text\""})
        EXPECT_TRUE(annotations::ParseMarkSteps(bad).empty()) << bad;

    test::TempDir dir;
    auto file = annotations::MarkFilePath(dir.Path(), "thai", 1, 1);
    annotations::SaveMarkSteps(file, steps);
    EXPECT_EQ(annotations::LoadMarkSteps(file), steps);
    // Saving an empty list removes the file, and loading a file that is not there gives an empty
    // list, so the two agree.
    annotations::SaveMarkSteps(file, {});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(annotations::LoadMarkSteps(file).empty());
}

// Steps are replayed in the order they were made, and an unmark step acts just on the marks before
// it. The end of a range is exclusive: an unmark of 3 to 8 does not touch a mark of 1 to 3.
TEST(MarkManager, UnmarkStepsTrimTheMarksBeforeThem) {
    struct Case {
        const char* name;
        MarkSteps steps;
        MarkSteps surviving;
    } cases[] = {
        {"covered", {{true, 5, 10}, {false, 0, 20}}, {}},
        {"tail cut", {{true, 5, 10}, {false, 7, 20}}, {{true, 5, 7}}},
        {"head cut", {{true, 5, 10}, {false, 0, 7}}, {{true, 7, 10}}},
        {"inside stays whole", {{true, 5, 30}, {false, 10, 20}}, {{true, 5, 30}}},
        {"unmark before the mark", {{false, 5, 10}, {true, 5, 10}}, {{true, 5, 10}}},
        {"apart", {{true, 1, 3}, {false, 3, 8}}, {{true, 1, 3}}},
        {"latest first, later marks untouched",
         {{true, 0, 4, "#FF9999"}, {false, 2, 9}, {true, 6, 8}},
         {{true, 6, 8}, {true, 0, 2, "#FF9999"}}},
    };
    // In the last case the unmark 2 to 9 cuts the first mark from 0 to 4 down to 0 to 2, keeping
    // its colour. The mark 6 to 8 comes later and stays whole, and it is listed first because the
    // newest leads.
    for (const auto& c : cases) EXPECT_EQ(annotations::SurvivingMarks(c.steps), c.surviving) << c.name;
}

TEST(MarkManager, LinesOfAnEdition) {
    // Mark files are found by a strict name of two digits, a hyphen, four digits and ".json". A
    // half-written ".json.tmp" or a volume of three digits is therefore not taken as a page.
    EXPECT_EQ(annotations::ParseMarkFileName("03-0012.json"), std::make_pair(3, 12));
    for (const char* name : {"103-0012.json", "03-012.json", "03-0012.xml", "a3-0012.json", "03-0012.json.tmp"})
        EXPECT_FALSE(annotations::ParseMarkFileName(name)) << name;

    test::TempDir dir;
    EXPECT_TRUE(annotations::MarkManagerLines(dir.Path(), "thai", [](int, int) { return ""; }).empty());
    // Listing an edition creates its folder, even when there is nothing to list.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "thai"));
    // The unmark step 1 to 2 lies inside the first mark and so leaves it whole, and the last mark
    // reaches far beyond the page's text.
    annotations::SaveMarkSteps(annotations::MarkFilePath(dir.Path(), "thai", 2, 15),
                               {{true, 0, 3}, {false, 1, 2}, {true, 5, 99}});
    // This holds a valid mark under a name of three volume digits, so it must not add a line. The
    // next file has a good name but unreadable content, and must not add one either.
    annotations::SaveMarkSteps(dir / "thai" / "102-0001.json", {{true, 0, 3}});
    test::WriteText(dir / "thai" / "02-0016.json", "not json");
    // The list asks this function for the text of each marked page. Any other volume or page, or
    // the two in the wrong order, would show up as "wrong page" in a line.
    auto lines = annotations::MarkManagerLines(dir.Path(), "thai", [](int volume, int page) {
        return volume == 2 && page == 15 ? std::string("ธมฺม abc") : std::string("wrong page");
    });
    ASSERT_EQ(lines.size(), 2u);
    // Past the end of the text, a range stops at the end.
    EXPECT_EQ(lines[0].line, "เล่มที่ ๒ หน้าที่ ๑๕ : abc");
    // The text has eight characters, with the vowel sign counted as one. Characters 0 to 3 are
    // "ธมฺ", and 5 to 99 is cut at 8, which leaves "abc". The newer mark comes first.
    EXPECT_EQ(lines[1].line, "เล่มที่ ๒ หน้าที่ ๑๕ : ธมฺ");
    EXPECT_EQ(lines[1].volume, 2);
    EXPECT_EQ(lines[1].page, 15);
    // The filter is trimmed and then searched in the finished line. The numbers there are Thai
    // digits, so "๑๕" finds both lines and "15" none, and a blank filter lets everything through.
    EXPECT_EQ(annotations::FilterMarkLines(lines, "  abc ").size(), 1u);
    EXPECT_EQ(annotations::FilterMarkLines(lines, "๑๕").size(), 2u);
    EXPECT_TRUE(annotations::FilterMarkLines(lines, "15").empty());
    EXPECT_EQ(annotations::FilterMarkLines(lines, " ").size(), 2u);

    // Deleting a listed mark leaves the others; deleting the last one removes the page's file.
    annotations::DeleteMark(dir.Path(), "thai", lines[1]);
    // The list is read again from disk, because a deletion changes the file and not the lines
    // already returned.
    auto left = annotations::MarkManagerLines(dir.Path(), "thai", [](int, int) { return std::string("ธมฺม abc"); });
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].line, "เล่มที่ ๒ หน้าที่ ๑๕ : abc");
    annotations::DeleteMark(dir.Path(), "thai", left[0]);
    // The file is gone although the page was saved with an unmark step too: without a mark left,
    // there is nothing worth keeping.
    EXPECT_FALSE(std::filesystem::exists(annotations::MarkFilePath(dir.Path(), "thai", 2, 15)));
}

}  // namespace
}  // namespace pv

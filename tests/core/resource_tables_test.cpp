#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

#include "core/catalogue/resource_tables.h"
#include "test_support.h"

namespace pv {
namespace {

using test::TempDir;

ResourceTables SampleTables() {
    ResourceTables t;
    t.bookNames["pali_1"] = "วินยปิฏเก มหาวิภงฺคสฺส";
    t.bookItems["pali"].Put(PackKey(1, 0, 1), {1, 2});
    t.bookItems["pali"].Put(PackKey(1, 0, 2), {2});
    t.bookItems["thaimm_orig"].Put(PackKey(3, 1, 10), {44});
    t.volumeTable["thaimm"].Put(PackKey(1, 0, 5), {2});
    t.mapMcToSiam.pageToPivot.Put(PackKey(1, 7), {12, 0});
    t.mapMcToSiam.pivotToPage.Put(PackKey(1, 0, 12), {7});
    t.mapMsToSiam.pageToPivot.Put(PackKey(2, 3), {4, 1});
    t.scriptItems.Put(PackKey(1, 5, 0), {9});
    t.fiveBooksToc[3] = {{3, 819}, {{4, {3, 819}}, {5, {3, 1400}}}};
    t.thaiScriptToc.items.push_back({"วินยปิฏก", {1, 1}, {{"ปาราชิก", {1, 1}, {}}}});
    t.romanScriptTitles[1] = {"Vinayapiṭake", "Pārājikapāḷi"};
    t.thaiScriptTitles[61] = {"อภิธมฺมปิฏเก", "ปฏฺฐานํ"};
    t.romanBookNames = {"Pārājikapāḷi", "Pācittiyapāḷi"};
    t.romanMappingTable.Put(PackKey(1, 4), {1, 3, 0, 1, 4, 0});
    t.romanReverseMappingTable.Put(PackKey(1, 3, 0), {1, 4});
    return t;
}

TEST(ResourceTables, SaveThenLoadKeepsEveryTable) {
    TempDir dir;
    SampleTables().Save(dir.Path());
    auto t = ResourceTables::Load(dir.Path());
    EXPECT_EQ(t.BookName("pali", 1), "วินยปิฏเก มหาวิภงฺคสฺส");
    EXPECT_EQ(t.BookName("pali", 2), "");
    auto pages = t.ItemPages("pali", 1, 0, 1);
    EXPECT_EQ(std::vector<int>(pages.begin(), pages.end()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(t.ItemPages("pali", 1, 0, 3).empty());
    EXPECT_EQ(t.ItemPages("thaimm_orig", 3, 1, 10).size(), 1u);
    EXPECT_EQ(t.volumeTable.at("thaimm").First(PackKey(1, 0, 5)), 2);
    EXPECT_EQ(t.mapMcToSiam.PivotOfPage(1, 7), std::make_pair(12, 0));
    EXPECT_EQ(t.mapMcToSiam.PageOfPivot(1, 0, 12), 7);
    EXPECT_FALSE(t.mapMsToSiam.PageOfPivot(1, 0, 12));
    EXPECT_EQ(t.scriptItems.First(PackKey(1, 5, 0)), 9);
    EXPECT_EQ(t.fiveBooksToc.at(3).start, (VolumePage{3, 819}));
    EXPECT_EQ(t.fiveBooksToc.at(3).sections.at(5), (VolumePage{3, 1400}));
    ASSERT_EQ(t.thaiScriptToc.items.size(), 1u);
    EXPECT_EQ(t.thaiScriptToc.items[0].items[0].name, "ปาราชิก");
    EXPECT_EQ(t.romanScriptTitles.at(1)[1], "Pārājikapāḷi");
    EXPECT_EQ(t.thaiScriptTitles.at(61)[0], "อภิธมฺมปิฏเก");
    EXPECT_EQ(t.romanBookNames, (std::vector<std::string>{"Pārājikapāḷi", "Pācittiyapāḷi"}));
    EXPECT_EQ(t.romanMappingTable.Find(PackKey(1, 4)).size(), 6u);
    auto back = t.romanReverseMappingTable.Find(PackKey(1, 3, 0));
    EXPECT_EQ(std::vector<int>(back.begin(), back.end()), (std::vector<int>{1, 4}));
}

// Compares byte for byte, so content that depended on the time or on an unstable iteration order
// would show up as a difference.
TEST(ResourceTables, SavingIsDeterministic) {
    TempDir a, b;
    SampleTables().Save(a.Path());
    SampleTables().Save(b.Path());
    for (const auto& entry : std::filesystem::directory_iterator(a.Path()))
        EXPECT_EQ(test::ReadText(entry.path()), test::ReadText(b / entry.path().filename())) << entry.path();
}

TEST(ResourceTables, DamagedFilesAreReportedByName) {
    struct Case {
        const char* file;
        std::string content;  // empty: delete the file
    };
    const Case cases[] = {
        {"book_item.pvt", ""},
        {"book_item.pvt", "PVTB"},                                // truncated header
        {"mc_map.pvt", "XXXX\1\0\0\0\0\0\0\0"},                   // wrong magic
        {"ct_items.json", "{\"1\": {\"2\": "},                    // broken JSON
        {"bt_toc.json", "{\"1\": 5}"},                            // wrong shape
        {"map_cst_r.json", "{\"a\": {\"1\": {\"0\": [1, 2]}}}"},  // key not a number
        // Deep nesting is an error like any other damage, not a stack overflow.
        {"ct_items.json", std::string(1000000, '[')},
        {"map_cst.json", "{\"1\": " + std::string(1000000, '[')},
        {"map_cst_r.json", std::string(200000, '{') + "\"1\": 1"},
        {"bt_toc.json", "{\"1\": " + std::string(1000000, '[') + std::string(1000000, ']') + "}"},
        {"toc_th.json", std::string(1000000, '[') + std::string(1000000, ']')},
    };
    // A new folder with a full valid set is saved for each case and then one file is damaged, so
    // the name in the error can only be right if it is that file.
    for (const auto& c : cases) {
        TempDir dir;
        SampleTables().Save(dir.Path());
        if (c.content.empty())
            std::filesystem::remove(dir / c.file);
        else
            test::WriteText(dir / c.file, c.content);
        // Only ResourceError is caught: an error of another type from a parser would leave the
        // block and fail the test.
        try {
            ResourceTables::Load(dir.Path());
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
        }
    }
}

// Opened on first use: the same tables as a whole load, each read when asked for; a damaged file
// is reported by name by the table that needs it (every time it is asked for), not by the others.
TEST(ResourceTables, TablesOpenedOnFirstUseAreReadWhenAskedFor) {
    TempDir dir;
    SampleTables().Save(dir.Path());
    test::WriteText(dir / "map_cst.json", "{\"1\": {\"2\": ");
    auto t = ResourceTables::OpenOnFirstUse(dir.Path());
    EXPECT_EQ(t.BookName("pali", 1), "วินยปิฏเก มหาวิภงฺคสฺส");
    auto pages = t.ItemPages("pali", 1, 0, 1);
    EXPECT_EQ(std::vector<int>(pages.begin(), pages.end()), (std::vector<int>{1, 2}));
    EXPECT_EQ(t.VolumeTable().at("thaimm").First(PackKey(1, 0, 5)), 2);
    EXPECT_EQ(t.MapMcToSiam().PivotOfPage(1, 7), std::make_pair(12, 0));
    EXPECT_FALSE(t.MapMsToSiam().PageOfPivot(1, 0, 12));
    EXPECT_EQ(t.ScriptItems().First(PackKey(1, 5, 0)), 9);
    EXPECT_EQ(t.FiveBooksToc().at(3).sections.at(5), (VolumePage{3, 1400}));
    EXPECT_EQ(t.ThaiScriptToc().items.at(0).items.at(0).name, "ปาราชิก");
    EXPECT_EQ(t.RomanScriptTitles().at(1)[1], "Pārājikapāḷi");
    EXPECT_EQ(t.ThaiScriptTitles().at(61)[0], "อภิธมฺมปิฏเก");
    EXPECT_EQ(t.RomanBookNames(), (std::vector<std::string>{"Pārājikapāḷi", "Pācittiyapāḷi"}));
    EXPECT_EQ(t.RomanReverseMappingTable().Find(PackKey(1, 3, 0)).size(), 2u);
    for (int ask = 0; ask < 2; ++ask) {
        try {
            t.RomanMappingTable();
            ADD_FAILURE() << "no error for map_cst.json";
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find("map_cst.json"), std::string::npos) << e.what();
        }
    }
    // Reading them all (what the window does once it is shown) names the damaged file too.
    try {
        t.ReadAll();
        ADD_FAILURE() << "no error for map_cst.json";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("map_cst.json"), std::string::npos) << e.what();
    }
    // Read once: a later change of a file read already changes nothing.
    std::filesystem::remove(dir / "book_name.pvt");
    EXPECT_EQ(t.BookName("pali", 1), "วินยปิฏเก มหาวิภงฺคสฺส");
}

// The window's worker reads every table while the window asks for some: each is read once, and
// both see it whole.
TEST(ResourceTables, AllTablesReadOnAWorkerWhileTheWindowAsks) {
    TempDir dir;
    SampleTables().Save(dir.Path());
    auto t = ResourceTables::OpenOnFirstUse(dir.Path());
    std::thread worker([&t] { t.ReadAll(); });
    EXPECT_EQ(t.RomanBookNames(), (std::vector<std::string>{"Pārājikapāḷi", "Pācittiyapāḷi"}));
    EXPECT_EQ(t.BookName("pali", 1), "วินยปิฏเก มหาวิภงฺคสฺส");
    worker.join();
    EXPECT_EQ(t.ScriptItems().First(PackKey(1, 5, 0)), 9);
    EXPECT_EQ(t.BookNames().size(), SampleTables().bookNames.size());
}

// The file of items damaged in one edition's section only: its keys out of order. The bytes are
// those TableFile::Write lays out: name, kind, key count, then the keys.
void UnsortSection(const std::filesystem::path& file, const std::string& name) {
    std::string bytes = test::ReadText(file);
    std::string header = std::string(1, char(name.size())) + std::string(3, '\0') + name + '\1';
    auto at = bytes.find(header);
    ASSERT_NE(at, std::string::npos) << name;
    std::size_t keys = at + header.size() + 4;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + at + header.size(), 4);
    ASSERT_GE(count, 2u) << name;
    std::swap_ranges(bytes.begin() + std::ptrdiff_t(keys), bytes.begin() + std::ptrdiff_t(keys + 8),
                     bytes.begin() + std::ptrdiff_t(keys + 8));
    test::WriteText(file, bytes);
}

template <typename F>
void ExpectResourceError(F&& f, const std::vector<std::string>& named) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const ResourceError& e) {
        for (const auto& part : named) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
}

// Opened on first use, one edition's items are read from its own section of the file: the
// answers are those of the whole table, an edition damaged elsewhere in the file does not stop
// them, and a table handed out stays the one the whole table holds once it is read.
TEST(ResourceTables, ItemsOfOneEditionAreReadFromItsSectionAlone) {
    TempDir dir;
    auto sample = SampleTables();
    sample.bookItems["thaimm_orig"].Put(PackKey(3, 1, 11), {45});
    sample.bookItems["thai"].Put(PackKey(2, 0, 7), {30, 31});
    sample.Save(dir.Path());
    auto whole = ResourceTables::Load(dir.Path());

    auto t = ResourceTables::OpenOnFirstUse(dir.Path());
    const IntKeyTable* thai = t.ItemTable("thai");
    ASSERT_NE(thai, nullptr);
    struct Case {
        const char* key;
        int volume, sub, item;
    };
    const Case cases[] = {
        {"thai", 2, 0, 7},         {"pali", 1, 0, 1},         {"pali", 1, 0, 2},   {"pali", 1, 0, 3},
        {"thaimm_orig", 3, 1, 10}, {"thaimm_orig", 3, 1, 11}, {"thaims", 1, 0, 1}, {"pali", -1, 0, 1},
    };
    for (const auto& c : cases) {
        auto lazy = t.ItemPages(c.key, c.volume, c.sub, c.item);
        auto read = whole.ItemPages(c.key, c.volume, c.sub, c.item);
        EXPECT_EQ(std::vector<int>(lazy.begin(), lazy.end()), std::vector<int>(read.begin(), read.end()))
            << c.key << " " << c.volume << "/" << c.sub << "/" << c.item;
    }
    EXPECT_EQ(t.ItemTable("thaims"), nullptr);
    EXPECT_EQ(t.BookItems().size(), whole.BookItems().size());
    EXPECT_EQ(&t.BookItems().at("thai"), thai);
    EXPECT_EQ(t.ItemTable("thai"), thai);

    UnsortSection(dir / "book_item.pvt", "thaimm_orig");
    auto damaged = ResourceTables::OpenOnFirstUse(dir.Path());
    auto pages = damaged.ItemPages("pali", 1, 0, 1);
    EXPECT_EQ(std::vector<int>(pages.begin(), pages.end()), (std::vector<int>{1, 2}));
    for (int ask = 0; ask < 2; ++ask)
        ExpectResourceError([&] { damaged.ItemPages("thaimm_orig", 3, 1, 10); }, {"book_item.pvt", "thaimm_orig"});
    ExpectResourceError([&] { damaged.BookItems(); }, {"book_item.pvt", "thaimm_orig"});
    ExpectResourceError([&] { ResourceTables::Load(dir.Path()); }, {"book_item.pvt", "thaimm_orig"});
    // What was read stays usable.
    EXPECT_EQ(damaged.ItemPages("pali", 1, 0, 2).size(), 1u);
}

// One edition's items asked for while the window's worker reads the whole table: each key is
// read once and both see the same tables.
TEST(ResourceTables, ItemsAskedForWhileAWorkerReadsThemAll) {
    TempDir dir;
    SampleTables().Save(dir.Path());
    for (int round = 0; round < 20; ++round) {
        auto t = ResourceTables::OpenOnFirstUse(dir.Path());
        std::thread worker([&t] { t.ReadAll(); });
        const IntKeyTable* pali = t.ItemTable("pali");
        EXPECT_EQ(t.ItemPages("thaimm_orig", 3, 1, 10).size(), 1u);
        EXPECT_EQ(t.ItemPages("pali", 1, 0, 1).size(), 2u);
        worker.join();
        EXPECT_EQ(&t.BookItems().at("pali"), pali);
        EXPECT_EQ(t.BookItems().size(), 2u);
    }
}

// A file's sections are found by their headers alone, past sections of either kind; each reads
// as the whole file does, and damage is named.
TEST(TableFileIndex, FindsEverySectionAsTheWholeFileReadsIt) {
    TempDir dir;
    TableFile file;
    file.texts["names"] = {{"pali_1", "วินย"}, {"thai_2", ""}};
    file.ints["a"].Put(PackKey(1, 2, 3), {4, 5});
    file.ints["b"].Put(PackKey(9), {});
    file.ints["b"].Put(PackKey(7), {1});
    file.ints["zz"].Put(PackKey(2, 0, 1), {6});
    file.Write(dir / "t.pvt");
    auto whole = TableFile::Read(dir / "t.pvt");
    auto index = TableFileIndex::Read(dir / "t.pvt");
    EXPECT_EQ(index.IntSections(), (std::vector<std::string>{"a", "b", "zz"}));
    for (const auto& name : index.IntSections()) {
        auto section = index.ReadInts(name);
        ASSERT_TRUE(section) << name;
        const auto& expected = whole.ints.at(name);
        ASSERT_EQ(section->Size(), expected.Size()) << name;
        for (std::size_t i = 0; i < expected.Size(); ++i) {
            EXPECT_EQ(section->KeyAt(i), expected.KeyAt(i)) << name;
            auto got = section->ValuesAt(i), want = expected.ValuesAt(i);
            EXPECT_EQ(std::vector<int>(got.begin(), got.end()), std::vector<int>(want.begin(), want.end())) << name;
        }
    }
    EXPECT_FALSE(index.ReadInts("names"));  // a text section
    EXPECT_FALSE(index.ReadInts("c"));

    std::string bytes = test::ReadText(dir / "t.pvt");
    struct Case {
        const char* what;
        std::string content;
    };
    const Case damaged[] = {
        // Inside the keys of the first section, stepped over.
        {"cut in a section's keys", bytes.substr(0, bytes.find(std::string("\1\0\0\0a\1", 6)) + 6 + 4 + 3)},
        {"cut in a text", bytes.substr(0, bytes.find("วินย"))},
        {"not a table file", "XXXX" + bytes.substr(4)},
        {"no sections at all", "PVTB"},
    };
    for (const auto& c : damaged) {
        test::WriteText(dir / "bad.pvt", c.content);
        ExpectResourceError([&] { TableFileIndex::Read(dir / "bad.pvt"); }, {"bad.pvt"});
    }
    ExpectResourceError([&] { TableFileIndex::Read(dir / "missing.pvt"); }, {"missing.pvt"});
}

// Keys go in as 5, 1, 3 and are read in rising order after Finish. Range gives positions from the
// first key up to, but not including, the second: (2, 0, 0) to (3, 0, 0) covers items 1, 3 and 5
// and leaves out (1, 0, 9).
TEST(IntKeyTable, RangesFollowKeyOrder) {
    IntKeyTable t;
    for (int item : {5, 1, 3}) t.Put(PackKey(2, 0, item), {item * 10});
    t.Put(PackKey(1, 0, 9), {1});
    t.Finish();
    auto [b, e] = t.Range(PackKey(2, 0, 0), PackKey(3, 0, 0));
    ASSERT_EQ(e - b, 3u);
    EXPECT_EQ(KeyPart(t.KeyAt(b), 2), 1u);
    // The end position is one past the last match, hence e - 1 for item 5; b + 1 is item 3, whose
    // value is 30.
    EXPECT_EQ(KeyPart(t.KeyAt(e - 1), 2), 5u);
    EXPECT_EQ(t.ValuesAt(b + 1)[0], 30);
}

}  // namespace
}  // namespace pv

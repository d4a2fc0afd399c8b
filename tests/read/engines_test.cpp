// Edition rules of the page engines and the read model, over the demo data set (written once
// for this test program) and small fixtures.
#include <gtest/gtest.h>

#include "core/catalogue/catalogue.h"
#include "core/read/edition_engines.h"
#include "core/read/model.h"
#include "core/utils/thai_text.h"
#include "db_writer.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv {
namespace {

using namespace pv::read;

using read::Model;

// Runs the page engines through Model against the demo data, checking page text, item numbers,
// titles, volume and page conversions, error handling and the page cache. The fixture installs the
// demo catalogue before each test. Tests that need other data switch the catalogue first and build
// their Model afterwards: some edit a copy of the resources folder and call UseCatalogue on it,
// others change the loaded tables through EditTables. Conversions are mostly checked as trips from
// an edition to the shared pivot position (volume, item, sub-volume) and on to a page.
class Engines : public testing::Test {
protected:
    void SetUp() override { test::UseCatalogue(test::DemoRoot(), true); }

    // Installs the catalogue after `edit` has changed its tables.
    template <typename Edit>
    void EditTables(Edit edit) {
        CatalogueOptions options;
        options.baseDir = test::DemoRoot();
        // Loads a second catalogue instead of changing the installed one. Each caller below calls
        // Finish() on the tables it fills before the catalogue is handed over.
        auto cat = Catalogue::Load(options);
        edit(cat->tables);
        SetCatalogue(std::move(cat));
    }
};

TEST_F(Engines, ModelCodesAndMissingPages) {
    Model model("thai");
    // The part from the colon on is dropped, so "pali:2" selects the same edition as "pali".
    model.SetCode("pali:2");
    EXPECT_EQ(model.Code(), "pali");
    try {
        model.SetCode("nosuch");
        // Reached only if SetCode did not throw; FAIL() records the failure and returns from the
        // test.
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("nosuch"), std::string::npos);
    }
    EXPECT_EQ(model.Code(), "pali");  // the failed write left the model as it was
    int last = model.GetTotalPages(1);
    ASSERT_GT(last, 0);
    // One page past the end gives empty values from every getter, not an exception; the last line
    // of the test shows that the page just before it does have text.
    EXPECT_EQ(model.GetPage(1, last + 1), "");
    EXPECT_TRUE(model.GetItems(1, last + 1).empty());
    EXPECT_EQ(model.GetSection(1, last + 1), 0);
    EXPECT_EQ(model.GetFormatter(1, last + 1), "");
    EXPECT_NE(model.GetPage(1, last), "");
}

TEST_F(Engines, SummaryPageWithOneAndSeveralSubVolumes) {
    Model model("pali");
    std::string one = model.GetPage(1, 0);
    // The page count is taken from the model, so the expected text follows the demo data; only the
    // wording and the Thai digits are fixed here.
    std::string head = "\nพระไตรปิฎกเล่มที่ ๑ มี\n\tตั้งแต่หน้าที่ ๑ - " + ArabicToThai(model.GetTotalPages(1));
    EXPECT_TRUE(one.starts_with(head)) << one;
    EXPECT_NE(one.find("\n\tตั้งแต่ข้อที่ ๑ - ๔๐"), std::string::npos) << one;
    // Demo volume 10 restarts its numbering at its 31st paragraph: two sub-volumes.
    std::string two = model.GetPage(10, 0);
    EXPECT_NE(two.find("แบ่งเป็น ๒ เล่มย่อย มีข้อดังนี้"), std::string::npos) << two;
    // Ranges are written item.sub-volume in Thai digits: the first part runs from 1.1 to 30.1, the
    // second from 1.2 to 30.2.
    EXPECT_NE(two.find("\n\t\t ๑) ๑.๑ - ๓๐.๑"), std::string::npos) << two;
    EXPECT_NE(two.find("\n\t\t ๒) ๑.๒ - ๓๐.๒"), std::string::npos) << two;
    EXPECT_EQ(model.GetPage(3, 0), "");  // a volume the database does not hold
}

TEST_F(Engines, FormatterAddsHeaderAndFooterTokens) {
    // A thaimc row: header of 3 characters, content of 12, footer of 3: page text of 20.
    test::TempDir dir;
    std::filesystem::copy(test::DemoRoot() / "resources", dir / "resources");
    // The copied database is removed so that the writer builds a new one holding just the two rows
    // below; the other editions stay as in the demo set.
    std::filesystem::remove(dir / "resources" / "thaimc.sqlite");
    {
        data::DbWriter db(dir / "resources", LayoutOf("thaimc"));
        db.Row({1LL, 1LL, 1LL, std::string("1"), std::string("ก\nข"), std::string("abc"), std::string("eh1|5|10"),
                std::string("0123456789ab  \n")});
        db.Row({2LL, 1LL, 2LL, std::string(""), std::string("ก\nข"), std::string("abc"), std::string(""),
                std::string("0123456789ab")});
        db.Finish();
    }
    test::UseCatalogue(dir.Path(), true);
    Model model("thaimc");
    // The content loses its trailing blanks and newline, then a blank line and the footer follow:
    // 3 + 12 + 2 + 3 = 20 characters.
    EXPECT_EQ(model.GetPage(1, 1), "ก\nข0123456789ab\n\nabc");
    // The stored token comes first and unchanged. Offsets count characters, not UTF-8 bytes: the
    // header covers 0 to 3, and the footer starts at 3 + 12 + 2 = 17. Its token ends at 21, one
    // more than the text length.
    EXPECT_EQ(model.GetFormatter(1, 1), "eh1|5|10 h1|0|3 s3|17|21");
    // With no stored formatter the joining space remains, so the string begins with a blank.
    EXPECT_EQ(model.GetFormatter(1, 2), " h1|0|3 s3|17|21");
}

TEST_F(Engines, PaliLetterFormsInPageText) {
    Model model("pali");
    std::string text = model.GetPage(1, 1);
    EXPECT_EQ(text.find("\u0E10"), std::string::npos);  // no standard tho than left
    // Page text already has the Pali letter forms, so converting it once more must change nothing.
    EXPECT_EQ(text, ConvertToPaliSearch(text, true));
    EXPECT_EQ(model.ConvertSpecialCharacters("ฐาน"), "\uF700าน");
    model.SetCode("thai");
    EXPECT_EQ(model.ConvertSpecialCharacters("ฐาน"), "ฐาน");
    EXPECT_TRUE(Model("palinew").HasPdf());
    EXPECT_FALSE(Model("thaimc").HasPdf());
}

TEST_F(Engines, TitlesSubtitlesAndBookLists) {
    struct Case {
        const char* code;
        std::optional<int> volume;
        std::string title;
    };
    // Without a volume the title is that of the whole edition. With one, thai and thaidv add the
    // number in Thai digits (12 becomes ๑๒), thaibt and romanct give the name of the book, and
    // thaivn shows no number.
    const Case cases[] = {
        {"thai", 1, "พระไตรปิฎก ฉบับหลวง (ภาษาไทย) เล่มที่ ๑"},
        {"palinew", std::nullopt, "พระไตรปิฎก ฉบับสยามรัฐ พ.ศ.๒๔๗๐ (ภาษาบาลี )"},
        {"thaidv", 12, "พุทธวจนปิฎก เล่มที่ ๑๒"},
        {"thaivn", 3, "อริยวินัย"},
        {"thaibt", 2, "อริยสัจจากพระโอษฐ์ ๑"},
        {"thaibt", std::nullopt, "ชุดห้าเล่มจากพระโอษฐ์"},
        {"romanct", std::nullopt, "Tipitaka (Roman Script)"},
        {"romanct", 1, "Vinayapiṭake"},
        {"thaict", std::nullopt, "Tipitaka (Thai Script)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Model(c.code).GetTitle(c.volume), c.title) << c.code;

    auto list = Model("pali").GetBookListItems();
    ASSERT_EQ(list.size(), 45u);
    // Numbers are padded to two characters, so one-digit entries start with a blank and the tenth
    // does not. The Roman edition below pads in the same way but uses Arabic digits.
    EXPECT_TRUE(list[0].starts_with(" ๑. ")) << list[0];
    EXPECT_TRUE(list[9].starts_with("๑๐. ")) << list[9];
    EXPECT_EQ(Model("thaimm").GetBookListItems().size(), 91u);
    EXPECT_TRUE(Model("romanct").GetBookListItems()[0].starts_with(" 1. pārājikapāḷi"));
    // Base subtitle: three words, a blank, the rest.
    Model palimc("palimc");
    EXPECT_EQ(palimc.GetTitles(1).second, Model("pali").GetTitles(1).second);
    EXPECT_TRUE(Model("thaipb").GetCompareChoices().empty());
    EXPECT_EQ(Model("thai").GetCompareChoices(), Cat().visibleCompareChoices);
}

TEST_F(Engines, FiveBooksSectionsAndPages) {
    Model model("thaibt");
    EXPECT_EQ(model.GetTotalPages(3), 1572);
    EXPECT_EQ(model.GetFirstPageNumber(3), 819);
    EXPECT_EQ(model.GetFirstPageNumber(1), 1);
    // The section is the number after the dot in the page's label, so "1.1" gives 1 and "2.0"
    // gives 0.
    EXPECT_EQ(model.GetSection(1, 1), 1);  // label "ภาค 1.1"
    EXPECT_EQ(model.GetSection(2, 1), 0);  // label "ภาค 2.0"
    // Here page 0 reads as page 1, unlike the pali edition, where page 0 is a summary.
    EXPECT_EQ(model.GetPage(1, 0), model.GetPage(1, 1));
    EXPECT_EQ(model.GetTitles(1, 1).second, FIVE_BOOKS_SECTIONS.at(1)[1]);
    EXPECT_EQ(model.GetTitles(1).second, "");
}

TEST_F(Engines, VolumeShiftsOfThaidvAndThaivn) {
    Model dv("thaidv");
    EXPECT_EQ(dv.ConvertToPivot(1, 1, dv.GetItems(1, 1).front()).volume, 9);
    // The shift depends on the volume: 3 goes to pivot 11, but 27 goes to pivot 2. The two
    // ConvertVolume calls below go the other way and must return 27 and 3.
    EXPECT_EQ(dv.GetComparingVolume(3, 10), 11);
    EXPECT_EQ(dv.GetComparingVolume(27, 1), 2);
    EXPECT_EQ(dv.ConvertVolume(2, 5, 1), 27);
    EXPECT_EQ(dv.ConvertVolume(11, 5, 1), 3);

    Model vn("thaivn");
    EXPECT_EQ(vn.GetComparingVolume(1, 1), 9);
    EXPECT_EQ(vn.GetComparingVolume(5, 1), 4);
    EXPECT_FALSE(vn.GetItems(2, 1).empty());  // bracketed Thai numbers
    EXPECT_TRUE(vn.GetItems(10, 1).empty());
    EXPECT_EQ(vn.ConvertToPivot(1, 1, 3), (PivotPosition{9, 3, 1}));
}

TEST_F(Engines, MahaMakutVolumeTableFallsBackToItemOne) {
    // Pivot volume 1, sub-volume 1, item 7: remove its entry so only item 1 remains.
    EditTables([](ResourceTables& t) {
        // The table is rebuilt by copying every entry but one, in the old order, and then replaces
        // the loaded one.
        IntKeyTable edited;
        const auto& old = t.volumeTable.at("thaimm");
        // The key packs volume, sub-volume, item, while ConvertVolume and ConvertFromPivot take
        // volume, item, sub-volume. Mixing up the two orders would remove a different entry.
        for (std::size_t i = 0; i < old.Size(); ++i)
            if (old.KeyAt(i) != PackKey(1, 1, 7)) edited.Put(old.KeyAt(i), old.ValuesAt(i));
        edited.Finish();
        t.volumeTable["thaimm"] = edited;
    });
    Model mm("thaimm");
    int volumeOfItem1 = mm.ConvertVolume(1, 1, 1);
    // Without this check the comparison below would also hold if both lookups returned 0.
    ASSERT_GT(volumeOfItem1, 0);
    EXPECT_EQ(mm.ConvertVolume(1, 7, 1), volumeOfItem1);
    auto at = mm.ConvertFromPivot(1, 7, 1);
    EXPECT_EQ(at.volume, volumeOfItem1);
    // Only the volume falls back to item 1; the page is still looked up for item 7.
    EXPECT_EQ(at.page, mm.ConvertItemToPage(volumeOfItem1, 7, 1));
    EXPECT_EQ(mm.ConvertVolume(44, 1, 1), 0);  // no entry at all: no position
}

TEST_F(Engines, PageMapsWithCheckedItems) {
    EditTables([](ResourceTables& t) {
        // pivotToPage goes from volume, sub-volume and item to a page; pageToPivot goes from
        // volume and page to an item and its sub-volume.
        PageMap map;
        map.pivotToPage.Put(PackKey(1, 1, 50), {3});
        map.pivotToPage.Put(PackKey(1, 1, 55), {7});
        map.pivotToPage.Put(PackKey(1, 1, 60), {9});
        map.pageToPivot.Put(PackKey(1, 7), {55, 1});
        map.pivotToPage.Finish();
        map.pageToPivot.Finish();
        t.mapMcToSiam = map;
    });
    Model mc("thaimc");
    // Item 57 has no entry, so the closest one before it, item 55, gives page 7. Item 49 comes
    // before the first entry, 50, and so has no page.
    EXPECT_EQ(mc.ConvertItemToPage(1, 57, 1, true), 7);
    EXPECT_EQ(mc.ConvertItemToPage(1, 49, 1, true), 0);
    EXPECT_EQ(mc.ConvertToPivot(1, 7, 99), (PivotPosition{1, 55, 1}));  // the item argument is ignored
    EXPECT_EQ(mc.ConvertToPivot(1, 8, 1), PivotPosition{});             // no entry: no position
    EXPECT_FALSE(mc.CanSelectComparingItem());
    EXPECT_TRUE(Model("pali").CanSelectComparingItem());
}

TEST_F(Engines, RomanPageWithAnEmptyMappingListHasNoPosition) {
    EditTables([](ResourceTables& t) {
        // The key is present but its list is empty, which is a different case from a missing key.
        // It must give the empty position, while page 2 of the same volume still converts.
        t.romanMappingTable.Put(PackKey(1, 1), std::vector<std::int32_t>{});
        t.romanMappingTable.Finish();
    });
    Model rm("romanct");
    EXPECT_EQ(rm.ConvertToPivot(1, 1, 1), PivotPosition{});
    EXPECT_NE(rm.ConvertToPivot(1, 2, 1).volume, 0);
}

TEST_F(Engines, ComparisonsOfTheDemoSetLandOnTheItem) {
    // Every comparison target, a few pages each: to the pivot and back into pali.
    for (const char* code :
         {"thai", "palinew", "thaidv", "thaimm", "thaimc", "thaimc2", "thaims", "palimc", "romanct"}) {
        Model model(code);
        // Demo volumes: pivot 9 is thaidv 1, the first part of pivot 2 is thaimm 3, and the
        // first Digha book is romanct 6.
        std::string c = code;
        int volume = c == "thaidv" ? 1 : c == "thaimm" ? 3 : c == "romanct" ? 6 : 9;
        int checked = 0;
        for (int page = 1; page <= model.GetTotalPages(volume) && checked < 5; ++page) {
            auto items = model.GetItems(volume, page);
            if (items.empty()) continue;
            // The last item on the page is the one followed. The check below looks for the pivot's
            // item, not this one, because thaimc converts by page and ignores the item it is
            // given.
            auto pivot = model.ConvertToPivot(volume, page, items.back());
            ASSERT_NE(pivot.volume, 0) << code << " " << volume << "/" << page;
            Model pali("pali");
            auto at = pali.ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
            auto onPage = pali.GetItems(at.volume, at.page);
            EXPECT_NE(std::find(onPage.begin(), onPage.end(), pivot.item), onPage.end())
                << code << " " << volume << "/" << page << " -> " << at.volume << "/" << at.page;
            ++checked;
        }
        // Fails an edition whose pages held no items, which would otherwise pass with nothing
        // compared.
        EXPECT_GT(checked, 0) << code;
    }
}

TEST_F(Engines, ScriptEditionsNumberFromTheirOwnTable) {
    Model rm("romanct");
    auto subs = rm.CurrentEngine().GetSubItemsInVolume(7);  // demo d2m restarts its numbering
    EXPECT_EQ(subs, (std::vector<int>{1, 2}));
    auto items = rm.CurrentEngine().GetItemsInVolume(7, 2);
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
    // An item taken from the volume's own list must lead to a page that lists it; an item the
    // volume lacks, such as 999, gives page 0.
    int page = rm.ConvertItemToPage(7, items.front(), 2);
    auto onPage = rm.GetItems(7, page);
    EXPECT_NE(std::find(onPage.begin(), onPage.end(), items.front()), onPage.end());
    EXPECT_EQ(rm.ConvertItemToPage(7, 999, 1), 0);
    Model th("thaict");
    EXPECT_EQ(th.ConvertItemToPage(7, items.front(), 2), page);  // the two share the table
    EXPECT_EQ(th.GetTotalPages(7), rm.GetTotalPages(7));
}

TEST_F(Engines, WritingTheCodeAgainReadsAPatchedCopy) {
    Model model("pali");
    std::string shipped = model.GetPage(1, 1);
    std::filesystem::create_directories(test::UserPaths().userDbDir);
    // A database in the user folder is read in place of the one in resources, but only once an
    // engine opens it.
    std::filesystem::copy_file(Cat().resourcesDir / "pali.sqlite", test::UserPaths().userDbDir / "pali.sqlite",
                               std::filesystem::copy_options::overwrite_existing);
    {
        SQLite::Database db((test::UserPaths().userDbDir / "pali.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE main SET content = 'patched' WHERE volume = 1 AND page = 1");
    }
    EXPECT_EQ(model.GetPage(1, 1), shipped);  // the open engine keeps its file
    // Setting the code it already has must still open the database again; skipping the call as a
    // no-op would keep the old text.
    model.SetCode("pali");
    EXPECT_EQ(model.GetPage(1, 1), "patched");
    // Removes the patched copy so that it does not outlast this test. The checks above are
    // EXPECTs, which do not return early, so a mismatch still reaches this line.
    std::filesystem::remove_all(test::UserPaths().userDbDir);
}

TEST_F(Engines, VinayaItemsAreThaiNumbersInBrackets) {
    test::TempDir dir;
    std::filesystem::copy(test::DemoRoot() / "resources", dir / "resources");
    {
        SQLite::Database db((dir / "resources" / "thaivn.sqlite").string(), SQLite::OPEN_READWRITE);
        // Only closed brackets holding nothing but Thai digits count: letters, Arabic digits, a
        // blank inside and a missing bracket are all passed over. That leaves 12 and 3, in text
        // order and not sorted.
        db.exec("UPDATE main SET content = '«[ฐาน]» [๑๒] ข้อ [๓] [12] [๔ ] [๕' WHERE volume = 1 AND page = 1");
        db.exec("UPDATE main SET content = 'ข้อ [๙๙๙๙๙๙๙๙๙๙๙๙]' WHERE volume = 1 AND page = 2");
    }
    test::UseCatalogue(dir.Path(), true);
    Model model("thaivn");
    EXPECT_EQ(model.GetItems(1, 1), (std::vector<int>{12, 3}));
    // The number does not fit an int, so reading the items throws instead of returning a wrapped
    // value.
    EXPECT_THROW(model.GetItems(1, 2), EngineError);  // a number no item can have
}

TEST_F(Engines, BadDatabasesGiveClearErrors) {
    test::TempDir dir;
    std::filesystem::copy(test::DemoRoot() / "resources", dir / "resources");
    // A missing file fails as soon as the Model is built, and the message must name it. A file
    // without its table, as made below, opens and fails at the first read.
    std::filesystem::remove(dir / "resources" / "thai.sqlite");
    {
        SQLite::Database db((dir / "resources" / "pali.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE main");
    }
    test::UseCatalogue(dir.Path(), true);
    try {
        Model model("thai");
        FAIL() << "expected an error";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("thai.sqlite"), std::string::npos) << e.what();
    }
    Model pali("pali");  // the file opens; reading a page fails clearly
    EXPECT_THROW(pali.GetPage(1, 1), EngineError);
    EXPECT_THROW(pali.GetTotalPages(1), EngineError);
}

// Paging through every volume of every edition, forward and back, with a cache of a few pages: the
// cache stays within its bound and every page reads as it does with nothing pushed out.
TEST_F(Engines, PageCacheStaysWithinItsBoundAndPagesReadTheSame) {
    const std::size_t limit = 16000;
    for (int position = 0; position < int(Cat().visibleCompareOrder.size()); ++position) {
        std::string code = Cat().CodeOfComparePosition(position);
        // Both models read the same edition, but only the first gets the small limit; the second
        // supplies the expected values.
        Model bounded(code), reference(code);
        bounded.CurrentEngine().SetPageCacheLimit(limit);
        Engine& engine = bounded.CurrentEngine();
        int volumes = engine.GetSectionBoundary(2), pagesRead = 0;
        std::size_t most = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int volume = 1; volume <= volumes; ++volume) {
                int last = bounded.GetTotalPages(volume);
                for (int step = 1; step <= last; ++step) {
                    // The second pass takes each volume's pages from last to first: with 10 pages,
                    // step 1 reads page 10 and step 10 reads page 1. Volumes go upwards in both
                    // passes.
                    int page = pass == 0 ? step : last + 1 - step;
                    ASSERT_EQ(bounded.GetPage(volume, page), reference.GetPage(volume, page))
                        << code << " " << volume << "/" << page;
                    ASSERT_EQ(bounded.GetItems(volume, page), reference.GetItems(volume, page));
                    ASSERT_EQ(bounded.GetFormatter(volume, page), reference.GetFormatter(volume, page));
                    ASSERT_EQ(bounded.GetSection(volume, page), reference.GetSection(volume, page));
                    // Sampled after every page, so a brief overrun in the middle of the run is
                    // caught too.
                    most = std::max(most, engine.CachedPageBytes());
                    ++pagesRead;
                }
            }
        }
        EXPECT_LE(most, limit) << code;
        // A cache that kept nothing would also stay within the limit, so some pages must remain.
        EXPECT_GT(engine.CachedPages(), 0u) << code;
        // The demo set is larger than the cache: pages were pushed out and read again.
        if (pagesRead > 20) {
            EXPECT_LT(engine.CachedPages(), std::size_t(pagesRead / 2)) << code;
        }
    }
}

// A page longer than the whole cache is still kept while it is the newest.
TEST_F(Engines, PageLongerThanTheCacheIsStillRead) {
    Model bounded("pali"), reference("pali");
    bounded.CurrentEngine().SetPageCacheLimit(1);
    EXPECT_EQ(bounded.GetPage(1, 1), reference.GetPage(1, 1));
    EXPECT_EQ(bounded.GetPage(1, 2), reference.GetPage(1, 2));
    // Page 2 has pushed out page 1 but stays itself, although it is over the one-byte limit.
    EXPECT_EQ(bounded.CurrentEngine().CachedPages(), 1u);
}

}  // namespace
}  // namespace pv

/*
 * Tests a data folder's databases and resource tables, each by itself and against one another, and
 * returns what is wrong as lines of text. The databases are read first, and the volumes and pages
 * found in them become the reference that the tables' entries are then looked up in. A failed
 * check adds a line and the run goes on, except that tables which cannot be loaded end it, since
 * the remaining checks work from them. An empty result means that no check found a problem.
 */
#include "check.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include <SQLiteCpp/SQLiteCpp.h>

#include "contents.h"
#include "core/catalogue/constants.h"
#include "core/catalogue/database_layouts.h"
#include "core/catalogue/editions.h"
#include "core/catalogue/resource_tables.h"
#include "core/search/loose_index.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"

namespace pv::data {

namespace fs = std::filesystem;

namespace {

// Pages of each volume of an edition database: volume -> set of pages.
using PageSets = std::map<int, std::set<int>>;

// Meant for one Run per object: pages_ and problems_ only grow, so a second Run would report its
// findings again on top of the first.
class Checker {
public:
    explicit Checker(const fs::path& dir) : dir_(dir) {}

    // The order matters: CheckDatabase fills pages_, which CheckContents and the table checks rely
    // on, and tables_ must be loaded before the checks that follow it.
    std::vector<std::string> Run() {
        for (const auto& layout : DatabaseLayouts()) CheckDatabase(layout);
        for (auto& problem : CheckContents(dir_, pages_)) Problem(std::move(problem));
        try {
            tables_ = ResourceTables::Load(dir_);
        } catch (const std::exception& e) {
            Problem(std::string("resource tables: ") + e.what());
            // The problems found in the databases and contents so far are still returned. Going on
            // with unloaded tables would add a false "empty" line for table after table.
            return problems_;
        }
        CheckTablesNotEmpty();
        CheckItemTables();
        CheckPageMap("mc_map", tables_.mapMcToSiam, "thaimc");
        CheckPageMap("ms_map", tables_.mapMsToSiam, "thaims");
        CheckVolumeTable();
        CheckScripts();
        CheckLooseIndexes();
        CheckReferences();
        return problems_;
    }

private:
    // Keeps the first 200 problems and drops later ones without a sign, so a list of exactly 200
    // may stand for more.
    void Problem(std::string text) {
        if (problems_.size() < 200) problems_.push_back(std::move(text));
    }

    // Goes from coarse to fine and returns at the first fault that would make the later queries
    // fail or mislead. A database that stops early leaves no entry in pages_, so the table checks
    // treat its pages as absent.
    void CheckDatabase(const DatabaseLayout& layout) {
        fs::path path = dir_ / layout.file;
        // An edition of its own source is there only when the set was built with that source.
        if (const Edition* edition = FindEdition(layout.code); edition && edition->FromOwnSource() && !fs::exists(path))
            return;
        if (!fs::exists(path)) {
            Problem(std::string(layout.file) + ": missing");
            return;
        }
        try {
            // Read-only opening also means that the check cannot create or alter a database.
            SQLite::Database db(path.string(), SQLite::OPEN_READONLY);
            // Damage inside the file (overwritten pages, broken indexes) that the layout does not show.
            SQLite::Statement integrity(db, "PRAGMA quick_check");
            // A sound file answers with the single row "ok". Otherwise the rows describe the
            // damage, and the first of them goes into the report.
            if (integrity.executeStep() && integrity.getColumn(0).getString() != "ok") {
                Problem(std::string(layout.file) + ": damaged: " + integrity.getColumn(0).getString());
                return;
            }
            SQLite::Statement info(db, std::string("PRAGMA table_info(") + layout.table + ")");
            std::vector<std::string> columns;
            std::map<std::string, std::string> types;
            // In table_info, column 1 is a column's name and column 2 its declared type. An
            // unknown table gives no rows rather than an error, which is why an empty list below
            // means that the table does not exist.
            while (info.executeStep()) {
                columns.push_back(info.getColumn(1).getString());
                types[columns.back()] = info.getColumn(2).getString();
            }
            if (columns.empty()) {
                Problem(std::string(layout.file) + ": no table " + layout.table);
                return;
            }
            // The lists are compared in order, so the right columns in another order are reported
            // too.
            if (columns != layout.columns) {
                std::string have;
                for (const auto& c : columns) have += " " + c;
                Problem(std::string(layout.file) + ": columns of " + layout.table + " are" + have);
                return;
            }
            if (db.execAndGet(std::string("SELECT count(*) FROM ") + layout.table).getInt64() == 0) {
                Problem(std::string(layout.file) + ": table " + layout.table + " is empty");
                return;
            }
            // A layout without a volume column has no pages to record. The queries below, and
            // those in CheckFullStops and CheckSearchedText, build their SQL from volumeColumn, so
            // they must stay behind this return.
            if (!layout.volumeColumn) return;
            for (const char* c : {layout.volumeColumn, "page"})
                if (types[c] != "INTEGER") Problem(std::string(layout.file) + ": column " + c + " is not INTEGER");
            std::string code = layout.code;
            // Creates the edition's entry, which is what CheckItemTables later takes as proof that
            // the edition has a database.
            auto& sets = pages_[code];
            // The pages go into a set, so a page number repeated within a volume counts once.
            SQLite::Statement rows(db, std::string("SELECT ") + layout.volumeColumn + ", page FROM " + layout.table);
            while (rows.executeStep()) sets[rows.getColumn(0).getInt()].insert(rows.getColumn(1).getInt());
            CheckFullStops(db, layout);
            CheckSearchedText(db, layout);
            // The edition table says how many volumes the search offers: none may lie beyond.
            if (const Edition* edition = FindEdition(code);
                edition && edition->volumes > 0 && !sets.empty() && sets.rbegin()->first > edition->volumes)
                Problem(code + ": volume " + std::to_string(sets.rbegin()->first) + " beyond the edition's " +
                        std::to_string(edition->volumes) + " volumes");
            // Each volume must hold an unbroken run of pages. Outside thaibt the last page is
            // expected to equal the number of pages: {1, 2, 4} has three pages but ends at 4, and
            // {2, 3} does not begin at 1, so both are reported.
            for (const auto& [volume, pages] : sets) {
                // In thaibt the pages do not start again at 1 in volume 3, so that volume has its
                // own first page.
                int first = code == "thaibt" && volume == 3 ? 819 : 1;
                // For thaibt the last page comes from a fixed table, and the page count below then
                // reveals gaps. A volume unknown to that table makes at() throw, which the handler
                // below turns into a problem line.
                int last = code == "thaibt" ? FIVE_BOOKS_PAGES.at(volume) : int(pages.size());
                if (*pages.begin() != first || *pages.rbegin() != last || int(pages.size()) != last - first + 1)
                    Problem(code + " volume " + std::to_string(volume) + ": pages run from " +
                            std::to_string(*pages.begin()) + " to " + std::to_string(*pages.rbegin()) + " in " +
                            std::to_string(pages.size()) + " rows");
            }
        } catch (const std::exception& e) {
            Problem(std::string(layout.file) + ": " + e.what());
        }
    }

    // The word index of each Pali edition's loose searches: there, readable and made from the
    // database as it is (a search would fold every page instead, slowly).
    void CheckLooseIndexes() {
        for (const auto& edition : Editions()) {
            const fs::path database = dir_ / edition.layout.file;
            // An absent database is left to CheckDatabase, which knows whether it may be absent.
            if (!edition.paliText || !fs::exists(database)) continue;
            const std::string name = search::LooseIndexPath(database).filename().string();
            try {
                // A false result and an exception are different findings: the first gets the
                // message below, the second brings its own text.
                if (!search::LooseIndex::Open(database))
                    Problem(name + ": missing, or made from another state of " + edition.layout.file);
            } catch (const std::exception& e) {
                Problem(e.what());  // names the file and what is wrong with it
            }
        }
    }

    // A table file that loads but holds nothing (a zero-byte file, an empty object) is damage too.
    void CheckTablesNotEmpty() {
        // Pairs each file's name with whether its loaded table is empty. The Roman book names
        // count as empty when every name is blank, because the list can have entries that say
        // nothing.
        const std::pair<const char*, bool> tables[] = {
            {BOOK_NAME_FILE, tables_.bookNames.empty()},
            {BOOK_ITEM_FILE, tables_.bookItems.empty()},
            {MAPS_FILE, tables_.volumeTable.empty()},
            {MC_MAP_FILE, tables_.mapMcToSiam.pageToPivot.Size() == 0},
            {MS_MAP_FILE, tables_.mapMsToSiam.pageToPivot.Size() == 0},
            {CT_ITEMS_FILE, tables_.scriptItems.Size() == 0},
            {BT_TOC_FILE, tables_.fiveBooksToc.empty()},
            {TOC_TH_FILE, tables_.thaiScriptToc.items.empty()},
            {TITLES_RM_FILE, tables_.romanScriptTitles.empty()},
            {TITLES_TH_FILE, tables_.thaiScriptTitles.empty()},
            {ROMAN_NAMES_FILE, std::none_of(tables_.romanBookNames.begin(), tables_.romanBookNames.end(),
                                            [](const std::string& name) { return !name.empty(); })},
            {MAP_CST_FILE, tables_.romanMappingTable.Size() == 0},
            {MAP_CST_R_FILE, tables_.romanReverseMappingTable.Size() == 0},
        };
        for (const auto& [file, empty] : tables)
            if (empty) Problem(std::string(file) + ": empty");
    }

    // A full stop written as a pair of points (the sources' way) must not reach a page; longer
    // runs are ellipses and stay.
    static bool HasPointPair(const std::string& text) {
        // Looks at whole runs of points. In "a..b" the run starts at 1 and ends at 3, so its
        // length is 2 and the answer is true; in "a...b" the length is 3 and the search goes on.
        for (auto at = text.find(".."); at != std::string::npos; at = text.find("..", at + 1)) {
            std::size_t end = at;
            while (end < text.size() && text[end] == '.') ++end;
            if (end - at == 2 && (at == 0 || text[at - 1] != '.')) return true;
            // Stands on the run's last point, so the next find starts just after the run.
            // Otherwise the second and third points of "..." would be taken for a pair.
            at = end - 1;
        }
        return false;
    }

    void CheckFullStops(SQLite::Database& db, const DatabaseLayout& layout) {
        // A layout that has no content column would make the query below fail.
        if (layout.Position("content") < 0) return;
        SQLite::Statement rows(db,
                               std::string("SELECT ") + layout.volumeColumn + ", page, content FROM " + layout.table);
        // Counts the pages with a pair; only the first three per database are reported, so that
        // one systematic fault does not use up the problem list.
        int found = 0;
        while (rows.executeStep())
            if (HasPointPair(rows.getColumn(2).getString()) && found++ < 3)
                Problem(std::string(layout.code) + " volume " + std::to_string(rows.getColumn(0).getInt()) + " page " +
                        std::to_string(rows.getColumn(1).getInt()) + ": a full stop written \"..\"");
    }

    // The searches find a text by its bytes, which gives LIKE's answer in well-formed UTF-8 text:
    // every searched column must be text of that kind.
    void CheckSearchedText(SQLite::Database& db, const DatabaseLayout& layout) {
        // The two columns are checked separately, each with its own limit of three reported rows.
        // A column that the layout lacks is skipped.
        for (const char* column : {"content", "buddhawaj"}) {
            if (layout.Position(column) < 0) continue;
            SQLite::Statement rows(db, std::string("SELECT ") + layout.volumeColumn + ", page, " + column +
                                           ", typeof(" + column + ") FROM " + layout.table);
            int found = 0;
            while (rows.executeStep()) {
                // SQLite stores a type with each value, whatever the column declares, so typeof is
                // asked row by row.
                std::string type = rows.getColumn(3).getString();
                // A null holds no bytes to search and is accepted.
                if (type == "null") continue;
                // The view takes its length from getBytes, so a zero byte inside the text does not
                // cut the test short.
                SQLite::Column text = rows.getColumn(2);
                if (type == "text" && IsValidUtf8(std::string_view(text.getText(), std::size_t(text.getBytes()))))
                    continue;
                if (found++ < 3)
                    Problem(std::string(layout.code) + " volume " + std::to_string(rows.getColumn(0).getInt()) +
                            " page " + std::to_string(rows.getColumn(1).getInt()) + ": " + column +
                            (type == "text" ? " is not well-formed UTF-8" : " is not text"));
            }
        }
    }

    // Uses find rather than [], so an unknown edition or volume answers false without adding an
    // empty entry to pages_.
    bool HasPage(const std::string& code, int volume, int page) const {
        auto e = pages_.find(code);
        if (e == pages_.end()) return false;
        auto v = e->second.find(volume);
        return v != e->second.end() && v->second.count(page);
    }

    // Keys of an item table pack volume, sub-volume and item as parts 0, 1 and 2; the values are
    // the pages where the item stands.
    void CheckItemTables() {
        for (const auto& [key, table] : tables_.bookItems) {
            bool orig = key.ends_with("_orig");
            // Drops the five characters of "_orig", so that "thaimm_orig" is checked against the
            // pages of thaimm.
            std::string code = orig ? key.substr(0, key.size() - 5) : key;
            // count does not insert, whereas the pages_[code] lookups further down would. An
            // edition whose database was rejected earlier ends up here as well, and its table is
            // then skipped.
            if (!pages_.count(code)) {
                Problem("book_item: edition key " + key + " has no database");
                continue;
            }
            // Limits the missing-page lines to five per table; the sub-volume and no-items checks
            // below are not limited by it.
            int reported = 0;
            for (std::size_t i = 0; i < table.Size(); ++i) {
                int volume = int(KeyPart(table.KeyAt(i), 0));
                for (int page : table.ValuesAt(i)) {
                    bool ok = false;
                    if (orig) {  // pivot volume: the page is in one of the thaimm volumes
                        // The key's volume follows the pivot numbering and cannot be looked up
                        // among this edition's own volumes, so a page number found in any of them
                        // is accepted.
                        for (const auto& [v, pages] : pages_[code]) ok = ok || pages.count(page);
                    } else {
                        ok = HasPage(code, volume, page);
                    }
                    if (!ok && reported++ < 5)
                        Problem("book_item " + key + ": item " + std::to_string(KeyPart(table.KeyAt(i), 2)) +
                                " of volume " + std::to_string(volume) + " on missing page " + std::to_string(page));
                }
            }
            // A volume with a single sub-volume has it numbered 1 (the summary page lists the
            // items of sub-volume 1 then); "_orig" tables keep the pivot numbering.
            if (!orig) {
                // Gathers the sub-volume numbers used in each volume. A volume with {1} or {1, 2}
                // passes, while one with only {2} is reported.
                std::map<int, std::set<int>> subs;
                for (std::size_t i = 0; i < table.Size(); ++i)
                    subs[int(KeyPart(table.KeyAt(i), 0))].insert(int(KeyPart(table.KeyAt(i), 1)));
                for (const auto& [volume, numbers] : subs)
                    if (numbers.size() == 1 && *numbers.begin() != 1)
                        Problem("book_item " + key + ": volume " + std::to_string(volume) +
                                " has its single sub-volume numbered " + std::to_string(*numbers.begin()));
            }
            // Editions with a summary page need every volume in their item table.
            if (!orig && code != "thaibt")
                for (const auto& [volume, pages] : pages_[code]) {
                    // Packed keys sort by volume first, so the range from this volume's key to the
                    // next one's covers its items; equal ends mean there are none.
                    auto [b, e] = table.Range(PackKey(volume), PackKey(volume + 1));
                    if (b == e) Problem("book_item " + key + ": volume " + std::to_string(volume) + " has no items");
                }
        }
        // The editions named in book_name: searched, not named after another edition, and
        // neither the five books nor the Roman script (named by tables of their own) nor those
        // built from a source of their own (their databases name their volumes).
        for (const auto& edition : Editions()) {
            if (!edition.Searched() || edition.bookNamesOf || edition.romanScript || edition.FromOwnSource() ||
                edition.bookList == BookListForm::FiveBooksTree)
                continue;
            const std::string code = edition.Code();
            // For an edition without a database, [] adds an empty entry and the loop does nothing.
            // That no longer disturbs the count test above, whose loop has finished.
            for (const auto& [volume, pages] : pages_[code])
                if (tables_.BookName(code, volume).empty())
                    Problem("book_name: no name for " + code + " volume " + std::to_string(volume));
        }
    }

    // Checks a page map in both directions against the pages of the edition given by code: first
    // the pages it maps from, then the pages it maps items to.
    void CheckPageMap(const char* name, const PageMap& map, const std::string& code) {
        for (std::size_t i = 0; i < map.pageToPivot.Size(); ++i) {
            // Here the key itself is the edition's page: part 0 is the volume and part 1 the page.
            auto key = map.pageToPivot.KeyAt(i);
            int volume = int(KeyPart(key, 0)), page = int(KeyPart(key, 1));
            if (!HasPage(code, volume, page))
                Problem(std::string(name) + ": entry for missing page v" + std::to_string(volume) + "-p" +
                        std::to_string(page));
        }
        // Here the page is the value and the key names the item, with the volume again in part 0.
        // Only the first value is read, so an entry must have at least one.
        for (std::size_t i = 0; i < map.pivotToPage.Size(); ++i) {
            auto key = map.pivotToPage.KeyAt(i);
            int volume = int(KeyPart(key, 0)), page = map.pivotToPage.ValuesAt(i)[0];
            if (!HasPage(code, volume, page))
                Problem(std::string(name) + ": item v" + std::to_string(volume) + "-" +
                        std::to_string(KeyPart(key, 1)) + "-i" + std::to_string(KeyPart(key, 2)) +
                        " maps to missing page " + std::to_string(page));
        }
    }

    void CheckVolumeTable() {
        auto it = tables_.volumeTable.find("thaimm");
        if (it == tables_.volumeTable.end()) {
            // Without a volume table there is a problem only if thaimm has pages that would need
            // it.
            if (!pages_["thaimm"].empty()) Problem("maps: no thaimm volume table");
            return;
        }
        // The first value of each entry is a thaimm volume, which must be among those read from
        // the database.
        for (std::size_t i = 0; i < it->second.Size(); ++i) {
            int volume = it->second.ValuesAt(i)[0];
            if (!pages_["thaimm"].count(volume))
                Problem("maps: thaimm volume " + std::to_string(volume) + " does not exist");
        }
    }

    // Takes the item before the sub-volume, as the triples of map_cst have them, while ItemPages
    // wants the sub-volume first. Swapping either order would look up the wrong items without an
    // error.
    bool PivotHasItem(int volume, int item, int sub) const {
        return !tables_.ItemPages("pali", volume, sub, item).empty();
    }

    // Checks the tables shared by romanct and thaict, then the Roman mapping in both directions,
    // then the titles.
    void CheckScripts() {
        for (std::size_t i = 0; i < tables_.scriptItems.Size(); ++i) {
            auto key = tables_.scriptItems.KeyAt(i);
            int volume = int(KeyPart(key, 0)), page = tables_.scriptItems.ValuesAt(i)[0];
            // One entry serves both scripts, so its page must exist in the two databases alike.
            if (!HasPage("romanct", volume, page) || !HasPage("thaict", volume, page))
                Problem("ct_items: volume " + std::to_string(volume) + " page " + std::to_string(page) + " missing");
        }
        for (std::size_t i = 0; i < tables_.romanMappingTable.Size(); ++i) {
            auto key = tables_.romanMappingTable.KeyAt(i);
            int volume = int(KeyPart(key, 0)), page = int(KeyPart(key, 1));
            if (!HasPage("romanct", volume, page))
                Problem("map_cst: entry for missing page " + std::to_string(volume) + "/" + std::to_string(page));
            // The values are a flat list of triples: volume, item, sub-volume. Six values give the
            // pivot items at 0 and 3; the bound p + 2 keeps an incomplete last group from being
            // read past the end.
            auto flat = tables_.romanMappingTable.ValuesAt(i);
            for (std::size_t p = 0; p + 2 < flat.size(); p += 3)
                if (!PivotHasItem(flat[p], flat[p + 1], flat[p + 2]))
                    Problem("map_cst: pivot item " + std::to_string(flat[p]) + "/" + std::to_string(flat[p + 1]) + "/" +
                            std::to_string(flat[p + 2]) + " does not exist");
        }
        for (std::size_t i = 0; i < tables_.romanReverseMappingTable.Size(); ++i) {
            auto at = tables_.romanReverseMappingTable.ValuesAt(i);
            // The value must be exactly a volume and a page. The size is tested first because
            // at[0] and at[1] are read right after it.
            if (at.size() != 2 || !HasPage("romanct", at[0], at[1]))
                Problem("map_cst_r: entry points at a missing page");
        }
        // The number of Roman book names sets the range of volumes, and only those with pages in
        // romanct need a title.
        for (int volume = 1; volume <= int(tables_.romanBookNames.size()); ++volume)
            if (pages_["romanct"].count(volume) && !tables_.romanScriptTitles.count(volume))
                Problem("titles_rm: no title for volume " + std::to_string(volume));
    }

    // Looks up the references printed in the thaipb text, which give volume, page and item, in the
    // item table of the pivot edition.
    void CheckReferences() {
        fs::path path = dir_ / DatabaseOfCode("thaipb");
        // CheckDatabase has already dealt with the file's absence.
        if (!fs::exists(path)) return;
        try {
            SQLite::Database db(path.string(), SQLite::OPEN_READONLY);
            SQLite::Statement rows(db, "SELECT volume, page, content FROM main");
            // A Thai digit is three bytes in UTF-8 and this regex works on single bytes, so a
            // [๐-๙] class would not match whole digits; hence the alternatives. In "(๔/๑๒/๓-๕)"
            // the groups give volume 4, page 12 and item 3. The end of an item range is matched
            // but not looked up.
            static const std::regex REFERENCE(
                "\\(((?:๐|๑|๒|๓|๔|๕|๖|๗|๘|๙)+)/((?:๐|๑|๒|๓|๔|๕|๖|๗|๘|๙)+)/((?:๐|๑|๒|๓|๔|๕|๖|๗|๘|๙)+)(?:-((?:๐|๑|๒|๓|๔|๕|๖|๗|๘|๙)+))?\\)");
            int bad = 0;
            while (rows.executeStep()) {
                std::string content = rows.getColumn(2).getString();
                // The matches point into content, which therefore has to be a named string that
                // outlives the loop.
                for (std::sregex_iterator m(content.begin(), content.end(), REFERENCE), end; m != end; ++m) {
                    // stoi throws on a number too large for int. The handler below then reports it
                    // once and the remaining pages are not read.
                    int volume = std::stoi(ThaiToArabic((*m)[1].str()));
                    int page = std::stoi(ThaiToArabic((*m)[2].str()));
                    int item = std::stoi(ThaiToArabic((*m)[3].str()));
                    bool found = false;
                    // A reference does not name its sub-volume, so 1 to 20 are tried until one has
                    // the item on the stated page.
                    for (int sub = 1; sub <= 20 && !found; ++sub)
                        for (int p : tables_.ItemPages("pali", volume, sub, item)) found = found || p == page;
                    // Only the first five unresolved references are reported, over the whole
                    // database.
                    if (!found && bad++ < 5)
                        Problem("thaipb volume " + std::to_string(rows.getColumn(0).getInt()) + " page " +
                                std::to_string(rows.getColumn(1).getInt()) + ": reference " + (*m)[0].str() +
                                " does not resolve");
                }
            }
        } catch (const std::exception& e) {
            Problem(std::string("thaipb references: ") + e.what());
        }
    }

    fs::path dir_;
    // Default-constructed until Run has loaded it; CheckDatabase and CheckContents run before that
    // and must not depend on it.
    ResourceTables tables_;
    // Edition code to volume to pages, as read from the databases. Lookups with [] may add empty
    // entries, so an entry alone proves a database only until CheckItemTables has gone through its
    // tables.
    std::map<std::string, PageSets> pages_;
    std::vector<std::string> problems_;
};

}  // namespace

// Each call builds its own Checker, so calls share no findings.
std::vector<std::string> CheckDataFolder(const fs::path& dir) { return Checker(dir).Run(); }

}  // namespace pv::data

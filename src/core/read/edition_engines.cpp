/*
 * Supplies each edition's own rules on top of the shared Engine: which row a page is, which
 * columns hold its parts, how its titles read, and how its volumes and items turn into those of
 * the pivot edition and back. PrepareStatement and Positions describe a row, GetContent assembles
 * its text, and the conversion methods look numbers up in the catalogue's tables. Derived editions
 * override just the steps where they differ. Constructors take the database path from the
 * catalogue, so it must be ready before MakeEngine, at the end, picks a class by edition code.
 */
#include "core/read/edition_engines.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/catalogue/i18n.h"
#include "core/read/commentary_links.h"
#include "core/utils/strings.h"
#include "core/utils/thai_text.h"

namespace pv::read {

namespace {
// Columns are later read by index through Positions, so with SELECT * the column order of each
// edition's main table is part of the contract. Volume is bound first, then page.
constexpr const char* PAGE_SQL = "SELECT * FROM main WHERE volume = ? AND page = ?";
// COUNT(_id) skips rows whose _id is null, so the result is the number of identified pages in the
// volume, and 0 for a volume without rows.
constexpr const char* COUNT_ID_SQL = "SELECT COUNT(_id) FROM main WHERE volume=?";

// Runs inside constructor initialisers, before the Engine base exists, which is why it is a free
// function that takes the code as an argument.
std::string PathOf(const char* code) { return Cat().DatabasePath(DatabaseOfCode(code)).string(); }

std::string RightTrim(const std::string& s) { return TrimRight(s); }

std::string WithVolume(const std::string& title, int volume) { return title + " เล่มที่ " + ArabicToThai(volume); }

// Gives an empty string for a missing volume or one the table does not list. The part is not
// range-checked: callers here pass 0 for the title and 1 for the subtitle.
template <typename Map>
std::string TitlePart(const Map& titles, std::optional<int> volume, int part) {
    if (!volume) return {};
    auto it = titles.find(*volume);
    return it == titles.end() ? std::string() : it->second[std::size_t(part)];
}
}  // namespace

// thai ---------------------------------------------------------------------------------------

ThaiRoyalEngine::ThaiRoyalEngine() : Engine(CODE, PathOf(CODE)) {}

// Volume and page are bound as padded text, so the widths must match the way these databases store
// them; compare thaidv, which binds plain integers.
PageStatement ThaiRoyalEngine::PrepareStatement(int volume, int page) const {
    return {PAGE_SQL, Pad2(volume), Pad4(page)};
}

// Tests whether a volume is present, not its value: volume 0 still gets the volume suffix.
std::string ThaiRoyalEngine::Titled(const std::string& title, std::optional<int> volume) const {
    return volume ? WithVolume(title, *volume) : title;
}

std::string ThaiRoyalEngine::GetTitle(std::optional<int> volume) const {
    return Titled("พระไตรปิฎก ฉบับหลวง (ภาษาไทย)", volume);
}

// pali, palinew ----------------------------------------------------------------------------

PaliSiamEngine::PaliSiamEngine() : ThaiRoyalEngine(CODE, PathOf(CODE)) {}

// Converts the text in place after the base has fetched it; a missing page stays nullopt.
// ConvertSpecialCharacters applies the same conversion with the same flag, and the two must stay
// alike so that text passed through it compares equal to page text.
std::optional<std::string> PaliSiamEngine::GetPage(int volume, int page) {
    auto text = Engine::GetPage(volume, page);
    if (text) *text = ConvertToPaliSearch(*text, true);
    return text;
}

std::string PaliSiamEngine::GetTitle(std::optional<int> volume) const {
    return Titled("พระไตรปิฎก ฉบับสยามรัฐ พ.ศ.๒๕๓๘ (ภาษาบาลี)", volume);
}

std::string PaliSiamEngine::ConvertSpecialCharacters(const std::string& text) const {
    return ConvertToPaliSearch(text, true);
}

PaliSiamNewEngine::PaliSiamNewEngine() : PaliSiamEngine(CODE, PathOf(CODE)) {}

// The four leading values are the zero-based columns of volume, page, items and content; the named
// fields add the columns that this edition has beyond them.
Engine::RowPositions PaliSiamNewEngine::Positions() const {
    RowPositions p{1, 2, 3, 4};
    p.display = 5;
    p.footer = 7;
    return p;
}

// The two line breaks are added even when the footer is empty, so a found page ends in them.
// Trimming first keeps the gap the same whatever white space the stored content ends with.
std::optional<std::string> PaliSiamNewEngine::GetContent(const PageRecord& record) const {
    if (!record.found) return std::nullopt;
    return RightTrim(record.content) + "\n\n" + record.footer;
}

std::string PaliSiamNewEngine::GetTitle(std::optional<int> volume) const {
    return Titled("พระไตรปิฎก ฉบับสยามรัฐ พ.ศ.๒๔๗๐ (ภาษาบาลี )", volume);
}

// thaidv -----------------------------------------------------------------------------------

ThaiDorvanEngine::ThaiDorvanEngine() : Engine(CODE, PathOf(CODE)) {}

// This database is queried with integers, without the padding used for thai.
PageStatement ThaiDorvanEngine::PrepareStatement(int volume, int page) const { return {PAGE_SQL, volume, page}; }

Engine::RowPositions ThaiDorvanEngine::Positions() const {
    RowPositions p{1, 2, 3, 4};
    p.buddhawaj = 5;
    p.display = 6;
    return p;
}

std::string ThaiDorvanEngine::GetTitle(std::optional<int> volume) const {
    if (!volume) return Tr("Buddhawajana Pitaka");
    return "พุทธวจนปิฎก เล่มที่ " + ArabicToThai(*volume);
}

// The edition puts the pivot's first eight volumes last. Own volumes 1 to 25 are pivot volumes 9
// to 33, and 26 to 33 are 1 to 8: volume 1 gives 9, volume 26 gives 1.
int ThaiDorvanEngine::GetComparingVolume(int volume, int) { return volume <= 25 ? volume + 8 : volume - 25; }

// Inverse of GetComparingVolume, from pivot to own volume: 8 gives 33, 9 gives 1. Change both
// together, or a round trip lands in another volume.
int ThaiDorvanEngine::ConvertVolume(int volume, int, int) { return volume <= 8 ? volume + 25 : volume - 8; }

// thaimm -----------------------------------------------------------------------------------

ThaiMahaMakutEngine::ThaiMahaMakutEngine() : ThaiRoyalEngine(CODE, PathOf(CODE)) {}

// Column 0 is the edition's own volume; column 1 is kept as text in volumeOrig, from which
// GetComparingVolume reads the pivot volume.
Engine::RowPositions ThaiMahaMakutEngine::Positions() const {
    RowPositions p{0, 2, 3, 4};
    p.volumeOrig = 1;
    return p;
}

std::string ThaiMahaMakutEngine::GetTitle(std::optional<int> volume) const {
    return Titled("พระไตรปิฎก ฉบับมหามกุฏฯ (ภาษาไทย)", volume);
}

// The pivot volume depends on the page, so the row itself is asked. The first number in the field
// is taken: "12 13" gives 12. An empty or non-numeric field gives 0.
int ThaiMahaMakutEngine::GetComparingVolume(int volume, int page) {
    std::istringstream words(Query(volume, page).volumeOrig);
    int pivot = 0;
    words >> pivot;
    return pivot;
}

// Looks the item up in a separate list, named by the code plus "_orig", whose volumes are the
// pivot's; hence the volume is converted first while the page stays the edition's own.
SubItem ThaiMahaMakutEngine::GetSubItem(int volume, int page, int item) {
    return FindSubItem(std::string(CODE) + "_orig", GetComparingVolume(volume, page), page, item);
}

// Turns a pivot position into the edition's own volume. Negative input is refused before any key
// is packed.
int ThaiMahaMakutEngine::ConvertVolume(int volume, int item, int sub) {
    auto table = Cat().tables.VolumeTable().find(CODE);
    if (table == Cat().tables.VolumeTable().end() || volume < 0 || item < 0 || sub < 0) return 0;
    // The key order here is volume, sub, item. For volume 5, sub 2, item 40 the exact key is tried
    // first, then item 1 of the same sub-volume, and 0 reports that neither is listed.
    if (auto v = table->second.First(PackKey(volume, sub, item))) return *v;
    if (auto v = table->second.First(PackKey(volume, sub, 1))) return *v;
    return 0;
}

int ThaiMahaMakutEngine::ConvertItemToPage(int volume, int item, int sub, bool checked) {
    auto subs = GetSubItemsInVolume(volume);
    // With one sub-volume in the list, the caller's sub is replaced by it: a call with sub 3 on a
    // volume that lists just 1 looks up 1. With none or several, the caller's sub stands.
    if (subs.size() == 1) sub = subs.front();
    return ThaiRoyalEngine::ConvertItemToPage(volume, item, sub, checked);
}

// thaimc, thaimc2, thaims, palimc -----------------------------------------------------------

ThaiMahaChulaEngine::ThaiMahaChulaEngine() : Engine(CODE, PathOf(CODE)) {}

// One query serves the whole family; the flag picks text or integer arguments to suit the database
// of the class that set it.
PageStatement ThaiMahaChulaEngine::PrepareStatement(int volume, int page) const {
    if (textArguments_) return {PAGE_SQL, Pad2(volume), Pad4(page)};
    return {PAGE_SQL, volume, page};
}

// The content is in the last of these columns, 7, with header, footer and display before it. The
// derived editions have other layouts and override this.
Engine::RowPositions ThaiMahaChulaEngine::Positions() const {
    RowPositions p{1, 2, 3, 7};
    p.header = 4;
    p.footer = 5;
    p.display = 6;
    return p;
}

Engine::RowPositions ThaiMahaChulaEngine::FooterLayout() {
    RowPositions p{1, 2, 3, 4};
    p.display = 5;
    p.footer = 7;
    return p;
}

// The header (thaimc only; empty elsewhere), the content without trailing white space, two line
// breaks, then the footer.
std::optional<std::string> ThaiMahaChulaEngine::GetContent(const PageRecord& record) const {
    if (!record.found) return std::nullopt;
    return record.header + RightTrim(record.content) + "\n\n" + record.footer;
}

std::string ThaiMahaChulaEngine::GetTitle(std::optional<int> volume) const {
    std::string title = "พระไตรปิฎก ฉบับมหาจุฬาฯ (ภาษาไทย ๑)";
    return volume ? WithVolume(title, *volume) : title;
}

// Maps this edition's pages to pivot items. The lookups below go through this virtual call, so a
// derived edition with other pagination replaces the map alone.
const PageMap& ThaiMahaChulaEngine::Map() const { return Cat().tables.MapMcToSiam(); }

// The item is ignored: the page alone determines the pivot item and sub-volume. Negative input or
// a page absent from the map gives a default SubItem.
SubItem ThaiMahaChulaEngine::GetSubItem(int volume, int page, int) {
    if (volume < 0 || page < 0) return {};
    auto pivot = Map().PivotOfPage(volume, page);
    if (!pivot) return {};
    return {pivot->first, pivot->second};
}

// A checked call settles for the nearest page the map offers; an unchecked one asks for the first
// page of the item in the list kept under this edition's code. Negative input gives 0.
int ThaiMahaChulaEngine::ConvertItemToPage(int volume, int item, int sub, bool checked) {
    if (volume < 0 || item < 0 || sub < 0) return 0;
    if (checked) return NearestItemPage(Map(), volume, sub, item);
    return FirstItemPage(Code(), volume, sub, item);
}

ThaiMahaChula2Engine::ThaiMahaChula2Engine() : ThaiMahaChulaEngine(CODE, PathOf(CODE)) { textArguments_ = false; }

Engine::RowPositions ThaiMahaChula2Engine::Positions() const { return FooterLayout(); }

std::string ThaiMahaChula2Engine::GetTitle(std::optional<int> volume) const {
    std::string title = "พระไตรปิฎก ฉบับมหาจุฬาฯ (ภาษาไทย ๒)";
    return volume ? WithVolume(title, *volume) : title;
}

ThaiSupremeEngine::ThaiSupremeEngine() : ThaiMahaChulaEngine(CODE, PathOf(CODE)) { textArguments_ = false; }

Engine::RowPositions ThaiSupremeEngine::Positions() const { return FooterLayout(); }

std::string ThaiSupremeEngine::GetTitle(std::optional<int> volume) const {
    std::string title = "พระไตรปิฎก ฉบับเฉลิมพระเกียรติ ๒๕๔๙ (ภาษาไทย)";
    return volume ? WithVolume(title, *volume) : title;
}

// The inherited GetSubItem and checked ConvertItemToPage use this map instead of the thaimc one.
const PageMap& ThaiSupremeEngine::Map() const { return Cat().tables.MapMsToSiam(); }

PaliMahaChulaEngine::PaliMahaChulaEngine() : ThaiMahaChulaEngine(CODE, PathOf(CODE)) { textArguments_ = false; }

Engine::RowPositions PaliMahaChulaEngine::Positions() const {
    RowPositions p{1, 2, 3, 4};
    p.footer = 5;
    p.display = 6;
    return p;
}

int PaliMahaChulaEngine::GetTotalPages(int volume) { return Count(COUNT_ID_SQL, volume); }

std::string PaliMahaChulaEngine::GetTitle(std::optional<int> volume) const {
    std::string title = "พระไตรปิฎก ฉบับมหาจุฬาฯ (ภาษาบาลี)";
    return volume ? WithVolume(title, *volume) : title;
}

// Reaches the pivot by way of thaimc: the page's own item and sub-volume, then the first thaimc
// page with that item, then that page's pivot position. The inherited map is keyed by thaimc
// pages, so this edition's page number cannot be looked up in it directly.
SubItem PaliMahaChulaEngine::GetSubItem(int volume, int page, int item) {
    SubItem own = FindSubItem(Code(), volume, page, item);
    int mcPage = FirstItemPage(ThaiMahaChulaEngine::CODE, volume, own.sub, own.item);
    // Page 0 means thaimc has no page for the item, so the chain ends with a default SubItem.
    if (mcPage == 0) return {};
    auto pivot = Map().PivotOfPage(volume, mcPage);
    if (!pivot) return {};
    return {pivot->first, pivot->second};
}

std::string PaliMahaChulaEngine::ConvertSpecialCharacters(const std::string& text) const {
    return ConvertToPaliSearch(text, true);
}

// thaipb, thaivn -----------------------------------------------------------------------------

ThaiPocketBookEngine::ThaiPocketBookEngine() : Engine(CODE, PathOf(CODE)) {}

PageStatement ThaiPocketBookEngine::PrepareStatement(int volume, int page) const { return {PAGE_SQL, volume, page}; }

// The -1 stands where the other layouts name the items column; the content follows directly at
// column 3.
Engine::RowPositions ThaiPocketBookEngine::Positions() const {
    RowPositions p{1, 2, -1, 3};
    p.buddhawaj = 4;
    p.display = 5;
    return p;
}

int ThaiPocketBookEngine::GetTotalPages(int volume) { return Count(COUNT_ID_SQL, volume); }

std::string ThaiPocketBookEngine::GetTitle(std::optional<int> volume) const {
    std::string title = Tr("Thai Pocket Book");
    return volume ? WithVolume(title, *volume) : title;
}

// Volume 0 stands for the edition as a whole and gets its title instead of a book name.
std::string ThaiPocketBookEngine::GetSubtitle(int volume, std::optional<int>) const {
    if (volume == 0) return Tr("Thai Pocket Book");
    return GetBookName(volume);
}

ThaiVinayaEngine::ThaiVinayaEngine() : ThaiPocketBookEngine(CODE, PathOf(CODE)) {}

std::string ThaiVinayaEngine::GetTitle(std::optional<int>) const { return "อริยวินัย"; }

// Drops the book name up to and including its first blank: "A B C" gives "B C". A name without a
// blank gives an empty subtitle.
std::string ThaiVinayaEngine::GetSubtitle(int volume, std::optional<int>) const {
    std::string name = GetBookName(volume);
    auto blank = name.find(' ');
    return blank == std::string::npos ? std::string() : name.substr(blank + 1);
}

std::vector<std::string> ThaiVinayaEngine::GetCompareChoices() const { return Cat().visibleCompareChoices; }

// Item numbers are gathered from the page text itself, in the order they appear and with repeats
// kept. Volumes above 9 and pages without a row have none.
std::vector<int> ThaiVinayaEngine::GetItems(int volume, int page) {
    std::vector<int> items;
    if (volume > 9) return items;
    SQLite::Statement& cursor = Cursor("SELECT content FROM main WHERE volume=? AND page=?");
    cursor.bind(1, volume);
    cursor.bind(2, page);
    if (!cursor.executeStep()) return items;
    std::string content = cursor.getColumn(0).getString();
    // Item numbers stand in brackets in Thai digits, "[๑๒]". Digits are matched as characters
    // (U+0E50 to U+0E59, three bytes each): other Thai letters in brackets are no item.
    for (std::size_t open = content.find('['); open != std::string::npos; open = content.find('[', open + 1)) {
        // Scanning starts after the bracket. The outer loop resumes one byte past that same
        // bracket, so an unfinished candidate such as "[๑[๒]" still yields the 2.
        std::size_t at = open + 1;
        long long number = 0;
        int digits = 0;
        // The size test comes first so that all three bytes of a digit exist before they are read;
        // text that ends inside a number just stops the loop.
        while (at + 2 < content.size() && content[at] == '\xE0' && content[at + 1] == '\xB9' &&
               static_cast<unsigned char>(content[at + 2]) >= 0x90 &&
               static_cast<unsigned char>(content[at + 2]) <= 0x99) {
            // Shifts the earlier digits one decimal place: for "[๑๒]" the value goes from 1 to 12.
            number = number * 10 + (static_cast<unsigned char>(content[at + 2]) - 0x90);
            // A tenth digit throws. Nine digits reach at most 999,999,999, which fits an int, so
            // the cast below cannot overflow.
            if (++digits > 9)
                throw EngineError("thaivn volume " + std::to_string(volume) + " page " + std::to_string(page) +
                                  ": item number too long");
            at += 3;
        }
        // At least one digit and a closing bracket directly after the last one are required: "[]"
        // and a number followed by other text are passed over.
        if (digits > 0 && at < content.size() && content[at] == ']') items.push_back(int(number));
    }
    return items;
}

// The edition's first volume is the pivot's ninth, and the following ones are shifted down by one:
// 2 gives 1, 9 gives 8.
int ThaiVinayaEngine::GetComparingVolume(int volume, int) { return volume == 1 ? 9 : volume - 1; }

// thaibt -----------------------------------------------------------------------------------

ThaiFiveBooksEngine::ThaiFiveBooksEngine() : Engine(CODE, PathOf(CODE)) {}

// Pages come from a table named speech, keyed by book; the volume number is bound as the book.
PageStatement ThaiFiveBooksEngine::PrepareStatement(int volume, int page) const {
    return {"SELECT * FROM speech WHERE book=? AND page=?", volume, page};
}

// Fills the record by fixed column numbers because the section has to be parsed out of the label
// in column 2, which a plain column position cannot express.
PageRecord ThaiFiveBooksEngine::ProcessResult(SQLite::Statement& row) const {
    PageRecord r;
    r.found = true;
    r.volume = row.getColumn(0).getInt();
    r.page = row.getColumn(1).getInt();
    r.content = row.getColumn(3).getString();
    // Section: the label's second word split at full stops, second part.
    std::istringstream words(row.getColumn(2).getString());
    std::string first, second;
    words >> first >> second;
    // A second word of "4.12" gives section 12. With "4.1.7" the split is at the first stop and
    // stoi ends at the next, giving 1.
    auto dot = second.find('.');
    r.section = 0;
    // Without a stop, or with no number after it, the section stays 0: stoi throws before anything
    // is assigned, and the exception is swallowed so that the page still loads.
    if (dot != std::string::npos) {
        try {
            r.section = std::stoi(second.substr(dot + 1));
        } catch (const std::exception&) {}
    }
    return r;
}

// Page counts come from a fixed table, not from the database; an unlisted volume has 0 pages.
int ThaiFiveBooksEngine::GetTotalPages(int volume) {
    auto it = FIVE_BOOKS_PAGES.find(volume);
    return it == FIVE_BOOKS_PAGES.end() ? 0 : it->second;
}

// Page 0 is read as page 1; other page numbers go to the query unchanged.
std::optional<std::string> ThaiFiveBooksEngine::GetPage(int volume, int page) {
    return GetContent(Query(volume, page == 0 ? 1 : page));
}

// Volumes 1 to 5 index the names from 0, so the range is checked before the subtraction; anything
// outside gives an empty title.
std::string ThaiFiveBooksEngine::GetTitle(std::optional<int> volume) const {
    if (!volume) return "ชุดห้าเล่มจากพระโอษฐ์";
    if (*volume < 1 || *volume > 5) return {};
    return FIVE_BOOKS_NAMES[std::size_t(*volume - 1)];
}

// The section is a zero-based index into the volume's list. Since it can come from parsed text,
// both ends are checked, and an unknown volume or section gives an empty subtitle.
std::string ThaiFiveBooksEngine::GetSubtitle(int volume, std::optional<int> section) const {
    if (!section) return {};
    auto it = FIVE_BOOKS_SECTIONS.find(volume);
    if (it == FIVE_BOOKS_SECTIONS.end() || *section < 0 || *section >= int(it->second.size())) return {};
    return it->second[std::size_t(*section)];
}

// romanct, thaict ----------------------------------------------------------------------------

PageStatement ScriptEngine::PrepareStatement(int volume, int page) const {
    return {"SELECT * FROM main WHERE volume=? AND page=?", volume, page};
}

int ScriptEngine::GetTotalPages(int volume) { return Count(COUNT_ID_SQL, volume); }

// Keys are packed as volume, item, sub, so the half-open range from this volume's key to the next
// one's covers the whole volume. The set removes the repeats that arise because many items share a
// sub-volume, and returns them in ascending order.
std::vector<int> ScriptEngine::GetSubItemsInVolume(int volume) const {
    const auto& table = Cat().tables.ScriptItems();
    std::set<int> subs;
    if (volume < 0) return {};
    auto [b, e] = table.Range(PackKey(volume), PackKey(volume + 1));
    for (auto i = b; i < e; ++i) subs.insert(int(KeyPart(table.KeyAt(i), 2)));
    return {subs.begin(), subs.end()};
}

// Walks the same range as GetSubItemsInVolume and keeps the items whose key carries the wanted
// sub; an unknown sub gives an empty list.
std::vector<int> ScriptEngine::GetItemsInVolume(int volume, int sub) const {
    const auto& table = Cat().tables.ScriptItems();
    std::vector<int> items;
    if (volume < 0) return items;
    auto [b, e] = table.Range(PackKey(volume), PackKey(volume + 1));
    for (auto i = b; i < e; ++i)
        if (int(KeyPart(table.KeyAt(i), 2)) == sub) items.push_back(int(KeyPart(table.KeyAt(i), 1)));
    return items;  // keys are sorted by item within a volume
}

// The key order is volume, item, sub, unlike the volume table of thaimm, where sub precedes item.
// There is no nearest match: the checked flag is ignored and an unlisted item gives 0.
int ScriptEngine::ConvertItemToPage(int volume, int item, int sub, bool) {
    if (volume < 0 || item < 0 || sub < 0) return 0;
    return Cat().tables.ScriptItems().First(PackKey(volume, item, sub)).value_or(0);
}

RomanScriptEngine::RomanScriptEngine() : ScriptEngine(CODE, PathOf(CODE)) {}

std::string RomanScriptEngine::GetTitle(std::optional<int> volume) const {
    if (!volume) return "Tipitaka (Roman Script)";
    return TitlePart(Cat().tables.RomanScriptTitles(), volume, 0);
}

std::string RomanScriptEngine::GetSubtitle(int volume, std::optional<int>) const {
    return TitlePart(Cat().tables.RomanScriptTitles(), volume, 1);
}

// Names are stored from index 0 for volume 1; a volume outside the list gives an empty name.
std::string RomanScriptEngine::GetBookName(int volume) const {
    const auto& names = Cat().tables.RomanBookNames();
    if (volume < 1 || volume > int(names.size())) return {};
    return names[std::size_t(volume - 1)];
}

// Pads to two places with a blank so that list numbers line up: 7 becomes " 7", 12 stays "12".
std::string RomanScriptEngine::BookListNumber(int volume) const {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", volume);
    return number;
}

// The table stores a page's positions as a flat run of triples: volume, item, sub. With
// 3,10,1,3,11,1 and item 11 the second triple is returned; with item 99 the first. Fewer than
// three values give a default position.
PivotPosition RomanScriptEngine::ConvertToPivot(int volume, int page, int item) {
    if (volume < 0 || page < 0) return {};
    auto positions = Cat().tables.RomanMappingTable().Find(PackKey(volume, page));
    if (positions.size() < 3) return {};
    // The item's own position when the page has it, else the page's first.
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3)
        if (positions[i + 1] == item) return {positions[i], positions[i + 1], positions[i + 2]};
    return {positions[0], positions[1], positions[2]};
}

// The reverse table is keyed by the pivot's volume, item and sub and holds a volume and page pair.
// An unlisted position gives a default result, with no search for a neighbour.
VolumeAndPage RomanScriptEngine::ConvertFromPivot(int volume, int item, int sub) {
    if (volume < 0 || item < 0 || sub < 0) return {};
    auto at = Cat().tables.RomanReverseMappingTable().Find(PackKey(volume, item, sub));
    if (at.size() < 2) return {};
    return {at[0], at[1]};
}

ThaiScriptEngine::ThaiScriptEngine() : ScriptEngine(CODE, PathOf(CODE)) {}

std::string ThaiScriptEngine::GetTitle(std::optional<int> volume) const {
    if (!volume) return "Tipitaka (Thai Script)";
    return TitlePart(Cat().tables.ThaiScriptTitles(), volume, 0);
}

std::string ThaiScriptEngine::GetSubtitle(int volume, std::optional<int>) const {
    return TitlePart(Cat().tables.ThaiScriptTitles(), volume, 1);
}

// -------------------------------------------------------------------------------------------

namespace {
// The engine of `code` among `Engines`, each naming its edition by its CODE; null when none does.
template <typename... Engines>
std::unique_ptr<Engine> MakeEngineOf(const std::string& code) {
    // The fold below compares each CODE by content and stops at the first match, since the comma
    // expression yields true after the assignment. So just the matching class is constructed, and
    // no other edition's database is opened.
    std::unique_ptr<Engine> engine;
    (void)((code == Engines::CODE && (engine = std::make_unique<Engines>(), true)) || ...);
    return engine;
}
}  // namespace

std::unique_ptr<Engine> MakeEngine(const std::string& code) {
    // A new edition class must be added to this list. Otherwise its code falls through to the
    // edition table and, without a commentary level or translation there, ends in the exception.
    auto engine =
        MakeEngineOf<ThaiRoyalEngine, PaliSiamEngine, PaliSiamNewEngine, ThaiDorvanEngine, ThaiMahaMakutEngine,
                     ThaiMahaChulaEngine, ThaiMahaChula2Engine, ThaiSupremeEngine, PaliMahaChulaEngine,
                     ThaiPocketBookEngine, ThaiVinayaEngine, ThaiFiveBooksEngine, RomanScriptEngine, ThaiScriptEngine>(
            code);
    // The commentaries share one engine, the translations another, their rows of the edition table
    // telling them apart.
    if (const Edition* edition = FindEdition(code); !engine && edition && edition->commentaryLevel)
        engine = std::make_unique<CommentaryEngine>(code);
    else if (!engine && edition && edition->translationOf)
        engine = std::make_unique<TranslationEngine>(code);
    // Also reached by a code that has a row in the edition table but neither an engine class, a
    // commentary level nor a translated root.
    if (!engine) throw std::invalid_argument("unknown edition code: " + code);
    return engine;
}

}  // namespace pv::read

/*
 * Serves commentary, sub-commentary and translation editions from their databases and links their
 * paragraphs to those of a root text. The link is a pivot position: a root page's items are
 * converted to pivots, and each pivot is looked up in the commentary's paragraph table to find the
 * page that explains it. Statements obtained from Cursor are bound, read and then reset, ready for
 * the next call. Two further functions place an offset in a paragraph, or a paragraph in a page,
 * from a separate database of item starts that they open for each call.
 */
#include "core/read/commentary_links.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/utils/thai_text.h"

namespace pv::read {

namespace {

constexpr const char* COMMENTARY_TITLE = "อรรถกถา";
constexpr const char* SUB_COMMENTARY_TITLE = "ฎีกา";

std::string PathOf(const std::string& code) { return Cat().DatabasePath(DatabaseOfCode(code)).string(); }

// PlaceOf and ParagraphsOnPage read these columns by index into ParagraphPlace, so their order
// must match its fields. The space at the end separates the WHERE that callers append.
constexpr const char* PLACE_COLUMNS = "SELECT volume, page, item, start, end FROM paragraph ";

// Takes a cursor already bound and reads its first row at most. The reset matters: SQLite refuses
// new bindings on a statement that has been stepped and not reset.
std::optional<ParagraphPlace> PlaceOf(SQLite::Statement& cursor) {
    std::optional<ParagraphPlace> place;
    if (cursor.executeStep())
        place = ParagraphPlace{cursor.getColumn(0).getInt(), cursor.getColumn(1).getInt(), cursor.getColumn(2).getInt(),
                               cursor.getColumn(3).getInt(), cursor.getColumn(4).getInt()};
    cursor.reset();
    return place;
}

}  // namespace

// The base engine is constructed first, so Cursor can be used in the body. Volume names are
// required: if they cannot be read, construction fails with an EngineError. This holds for
// translations too, which build on this constructor.
CommentaryEngine::CommentaryEngine(const std::string& code) : Engine(code, PathOf(code)) {
    const Edition& edition = EditionOf(code);
    level_ = edition.commentaryLevel;
    roman_ = edition.romanScript;
    try {
        SQLite::Statement& names = Cursor("SELECT volume, name FROM volume_name ORDER BY volume");
        while (names.executeStep()) {
            auto volume = std::size_t(names.getColumn(0).getInt());
            if (volume < 1) continue;
            // Volume n is kept at index n - 1. A gap in the numbering leaves an empty name:
            // volumes 1 and 3 give three entries, the second one empty.
            if (names_.size() < volume) names_.resize(volume);
            names_[volume - 1] = names.getColumn(1).getString();
        }
        names.reset();
    } catch (const std::exception& e) {
        throw EngineError("ฐานข้อมูล " + PathOf(code) + " ไม่มีชื่อเล่ม: " + e.what());
    }
}

PageStatement CommentaryEngine::PrepareStatement(int volume, int page) const {
    return {"SELECT * FROM main WHERE volume=? AND page=?", volume, page};
}

int CommentaryEngine::GetTotalPages(int volume) { return Count("SELECT COUNT(_id) FROM main WHERE volume=?", volume); }

std::string CommentaryEngine::GetTitle(std::optional<int> volume) const {
    // Level 2 alone gives the sub-commentary title; any other level gives the commentary title.
    std::string title = level_ == 2 ? SUB_COMMENTARY_TITLE : COMMENTARY_TITLE;
    if (!volume) return title;
    std::string name = GetBookName(*volume);
    // A volume without a name is titled by its number, in Thai digits unless the edition is in
    // roman script.
    return name.empty() ? title + " " + (roman_ ? std::to_string(*volume) : ArabicToThai(*volume)) : title + " " + name;
}

std::string CommentaryEngine::GetSubtitle(int volume, std::optional<int>) const { return GetBookName(volume); }

std::string CommentaryEngine::GetBookName(int volume) const {
    // Volumes run from 1 to the size of names_; with three names, 0 and 4 both give an empty
    // string, which the titles treat as unnamed.
    if (volume < 1 || volume > int(names_.size())) return {};
    return names_[std::size_t(volume - 1)];
}

// Entry i stands for volume i + 1. Unnamed volumes keep their place, as a number and a space, so a
// list position can still be turned into a volume.
std::vector<std::string> CommentaryEngine::GetBookListItems() const {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < names_.size(); ++i)
        items.push_back((roman_ ? std::to_string(i + 1) : ArabicToThai(int(i + 1))) + " " + names_[i]);
    return items;
}

// The last two arguments are ignored. An item can have rows on several pages: the highest `begins`
// wins, then the lowest page, so rows at page 4 with 0 and page 5 with 1 give page 5. The result
// is 0 when the volume has no such item.
int CommentaryEngine::ConvertItemToPage(int volume, int item, int, bool) {
    auto& cursor = Cursor("SELECT page FROM paragraph WHERE volume=? AND item=? ORDER BY begins DESC, page LIMIT 1");
    cursor.bind(1, volume);
    cursor.bind(2, item);
    int page = cursor.executeStep() ? cursor.getColumn(0).getInt() : 0;
    cursor.reset();
    return page;
}

// Rows with no pivot volume are passed over, so a linked row of the same item is still found
// behind them. Without one, a default PivotPosition is returned.
PivotPosition CommentaryEngine::ConvertToPivot(int volume, int page, int item) {
    auto& cursor = Cursor(
        "SELECT pivot_volume, pivot_item, pivot_sub FROM paragraph WHERE volume=? AND page=? AND item=? AND "
        "pivot_volume > 0 ORDER BY begins DESC LIMIT 1");
    cursor.bind(1, volume);
    cursor.bind(2, page);
    cursor.bind(3, item);
    PivotPosition pivot;
    if (cursor.executeStep())
        pivot = {cursor.getColumn(0).getInt(), cursor.getColumn(1).getInt(), cursor.getColumn(2).getInt()};
    cursor.reset();
    return pivot;
}

VolumeAndPage CommentaryEngine::ConvertFromPivot(int volume, int item, int sub) {
    // Drops the item and offsets of the place found, so it follows the same fallback to an earlier
    // item as PlaceOfPivot.
    auto place = PlaceOfPivot({volume, item, sub});
    if (!place) return {};
    return {place->volume, place->page};
}

// Looks for the pivot item itself, then for the nearest earlier item in the same pivot volume and
// sub. With items 5 and 9 linked, 7 leads to the paragraph of 5, 9 to its own, and 3 to nothing.
// The search does not cross into another volume or sub.
std::optional<ParagraphPlace> CommentaryEngine::PlaceOfPivot(const PivotPosition& pivot) {
    if (pivot.volume <= 0) return std::nullopt;
    // Several paragraphs may share a pivot: `exact` ranks first, then `begins`, and volume and
    // page settle what is left in favour of the earliest.
    auto& same = Cursor(std::string(PLACE_COLUMNS) +
                        "WHERE pivot_volume=? AND pivot_sub=? AND pivot_item=? ORDER BY exact DESC, begins DESC, "
                        "volume, page LIMIT 1");
    same.bind(1, pivot.volume);
    same.bind(2, pivot.sub);
    same.bind(3, pivot.item);
    if (auto place = PlaceOf(same)) return place;
    auto& before = Cursor(std::string(PLACE_COLUMNS) +
                          "WHERE pivot_volume=? AND pivot_sub=? AND pivot_item<? ORDER BY pivot_item DESC, exact DESC, "
                          "begins DESC, volume, page LIMIT 1");
    before.bind(1, pivot.volume);
    before.bind(2, pivot.sub);
    before.bind(3, pivot.item);
    return PlaceOf(before);
}

std::vector<ParagraphPlace> CommentaryEngine::ParagraphsOnPage(int volume, int page) {
    // Paragraphs come in the order of their start on the page, and by item number where two start
    // together.
    auto& cursor = Cursor(std::string(PLACE_COLUMNS) + "WHERE volume=? AND page=? ORDER BY start, item");
    cursor.bind(1, volume);
    cursor.bind(2, page);
    std::vector<ParagraphPlace> places;
    while (cursor.executeStep())
        places.push_back({cursor.getColumn(0).getInt(), cursor.getColumn(1).getInt(), cursor.getColumn(2).getInt(),
                          cursor.getColumn(3).getInt(), cursor.getColumn(4).getInt()});
    cursor.reset();
    return places;
}

TranslationEngine::TranslationEngine(const std::string& code) : CommentaryEngine(code) {
    // Only a display name is at stake here, so a failed query is tolerated. Errors from the base
    // constructor are outside this try and still reach the caller.
    try {
        SQLite::Statement& facts = Cursor("SELECT value FROM edition_facts WHERE key = 'name_th'");
        if (facts.executeStep()) name_ = facts.getColumn(0).getString();
        facts.reset();
    } catch (const std::exception&) {
        // A database without its facts: titled by its code.
    }
    // Also covers a missing name_th row and an empty value.
    if (name_.empty()) name_ = code;
}

std::string TranslationEngine::GetTitle(std::optional<int> volume) const {
    if (!volume) return name_;
    std::string book = GetBookName(*volume);
    // Unlike the commentary title, an unnamed volume adds no number: the edition's name stands
    // alone.
    return book.empty() ? name_ : name_ + " " + book;
}

std::vector<TranslationEngine::Segment> TranslationEngine::SegmentsOnPage(int volume, int page) {
    auto& cursor = Cursor("SELECT id, pali, text, start, end FROM segment WHERE volume=? AND page=? ORDER BY start");
    cursor.bind(1, volume);
    cursor.bind(2, page);
    std::vector<Segment> segments;
    while (cursor.executeStep())
        segments.push_back({cursor.getColumn(0).getString(), cursor.getColumn(1).getString(),
                            cursor.getColumn(2).getString(), cursor.getColumn(3).getInt(),
                            cursor.getColumn(4).getInt()});
    cursor.reset();
    return segments;
}

bool TranslationEngine::HasSegments(int volume, int page) {
    // Stops at the first row and loads no text, which makes it cheaper than asking SegmentsOnPage
    // for a list and testing whether it is empty.
    auto& cursor = Cursor("SELECT 1 FROM segment WHERE volume=? AND page=? LIMIT 1");
    cursor.bind(1, volume);
    cursor.bind(2, page);
    bool has = cursor.executeStep();
    cursor.reset();
    return has;
}

// Finds the last paragraph that starts at or before the offset. With item 4 starting at 0 and item
// 5 at 120, offset 119 gives 4 and offset 120 gives 5.
std::optional<int> ItemAtOffset(Model& root, int volume, int page, int offset) {
    auto items = root.GetItems(volume, page);
    // The root's own items decide first: a page without them gives no answer, whatever the list of
    // starts holds. Otherwise the first item is the fallback for a missing list or an offset
    // before the first start.
    if (items.empty()) return std::nullopt;
    std::filesystem::path file = Cat().DatabasePath(ITEM_STARTS_FILE);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return items.front();
    try {
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT item FROM start WHERE edition=? AND volume=? AND page=? AND offset<=? ORDER "
                                "BY offset DESC, item DESC LIMIT 1");
        query.bind(1, root.Code());
        query.bind(2, volume);
        query.bind(3, page);
        // A negative offset counts as the start of the page.
        query.bind(4, std::max(offset, 0));
        if (query.executeStep()) return query.getColumn(0).getInt();
    } catch (const std::exception&) {
        // A list that cannot be read: the page's first paragraph, as without one.
    }
    return items.front();
}

// Walks the page's starts in order, opens the span at the first row of the item and closes it one
// before the next later start. With starts 0, 120 and 300 and a length of 500, the second item
// gets 120 to 299 and the last 300 to 500. An item not in the list gives nothing.
std::optional<std::pair<int, int>> ItemSpan(Model& root, int volume, int page, int item, int length) {
    std::filesystem::path file = Cat().DatabasePath(ITEM_STARTS_FILE);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    try {
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        SQLite::Statement query(
            db, "SELECT item, offset FROM start WHERE edition=? AND volume=? AND page=? ORDER BY offset");
        query.bind(1, root.Code());
        query.bind(2, volume);
        query.bind(3, page);
        std::optional<std::pair<int, int>> span;
        while (query.executeStep()) {
            int at = query.getColumn(1).getInt();
            // Only a strictly later start closes the span, so two items that both start at 120 get
            // the same span, not an empty one for the first.
            if (span && at > span->first) {
                span->second = at - 1;
                return span;
            }
            if (!span && query.getColumn(0).getInt() == item) span = std::make_pair(at, length);
        }
        return span;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<ExplainingPage> ExplainingPages(Model& root, int volume, int page, CommentaryEngine& commentary) {
    // Keyed by volume and page, so the resulting list comes out in reading order, with one entry a
    // page, whatever order the root's items lead there.
    std::map<std::pair<int, int>, ExplainingPage> pages;
    for (int item : root.GetItems(volume, page)) {
        auto place = commentary.PlaceOfPivot(root.ConvertToPivot(volume, page, item));
        if (!place) continue;
        auto& out = pages[{place->volume, place->page}];
        out.code = commentary.Code();
        out.volume = place->volume;
        out.page = place->page;
        // Several root items can lead to one paragraph, as when 6 and 7 both fall back to the
        // paragraph for 5; it is listed once, where it was first met.
        if (std::find(out.paragraphs.begin(), out.paragraphs.end(), place->item) == out.paragraphs.end())
            out.paragraphs.push_back(place->item);
    }
    std::vector<ExplainingPage> list;
    for (auto& [key, out] : pages) list.push_back(std::move(out));
    return list;
}

}  // namespace pv::read

/*
 * Serves page text and item lookups for one edition, taking pages from a read-only SQLite database
 * and items and names from the catalogue's tables. A page read goes from the subclass's
 * PrepareStatement through a reused statement and ProcessResult into a cache ordered by last use;
 * the content, formatter, item and section readers all start from that cached record. Item lookups
 * walk sorted keys packed from volume, sub-volume and item. Pivot conversion combines those
 * lookups with virtual hooks that let an edition renumber its volumes.
 */
#include "core/read/engine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include <sqlite3.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"

namespace pv::read {

namespace {
// A layout marks a column it lacks with -1, so that position, like one past the last column, gives
// an empty string instead of an SQLite error.
std::string Text(SQLite::Statement& row, int position) {
    if (position < 0 || position >= row.getColumnCount()) return {};
    return row.getColumn(position).getString();
}

// Binds with the variant's own type, because SQLite can tell the number 5 from the text "05"; the
// caller's choice must suit how the column is stored.
void Bind(SQLite::Statement& s, int index, const SqlValue& value) {
    if (auto* n = std::get_if<int>(&value))
        s.bind(index, *n);
    else
        s.bind(index, std::get<std::string>(value));
}
}  // namespace

Engine::Engine(std::string code, const std::string& databasePath) : code_(std::move(code)), path_(databasePath) {
    std::error_code ec;
    // Tested before opening so that a missing path or a directory gets its own message. The
    // error_code form makes a failed test count as false rather than throw a filesystem exception.
    if (!std::filesystem::is_regular_file(path_, ec)) throw EngineError("ไม่พบฐานข้อมูล " + path_);
    try {
        db_ = std::make_unique<SQLite::Database>(path_, SQLite::OPEN_READONLY);
    } catch (const std::exception& e) {
        throw EngineError("เปิดฐานข้อมูล " + path_ + " ไม่ได้: " + e.what());
    }
}

// Autocommit is off while a transaction is open, so a second call does nothing instead of failing
// on a nested BEGIN. Calls are not counted: the first EndReads closes the transaction.
void Engine::BeginReads() {
    try {
        if (db_->getHandle() && sqlite3_get_autocommit(db_->getHandle())) db_->exec("BEGIN");
    } catch (const std::exception&) {}
}

void Engine::EndReads() {
    try {
        if (db_->getHandle() && !sqlite3_get_autocommit(db_->getHandle())) db_->exec("COMMIT");
    } catch (const std::exception&) {}
}

// Pads to at least four digits: 12 gives "0012", while 12345 keeps its five.
std::string Engine::Pad4(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

// Prepares each SQL text once and returns the same statement afterwards, reset and unbound. A
// caller must therefore finish with one result before asking for the same text again.
SQLite::Statement& Engine::Cursor(const std::string& sql) {
    auto& cursor = cursors_[sql];
    try {
        if (!cursor) cursor = std::make_unique<SQLite::Statement>(*db_, sql);
        cursor->reset();
        cursor->clearBindings();
    } catch (const std::exception& e) {
        // The map slot exists before preparation can fail; erasing it makes the next call prepare
        // the statement afresh.
        cursors_.erase(sql);
        throw EngineError("ฐานข้อมูล " + path_ + " เสียหายหรือไม่มีตารางที่ต้องใช้: " + e.what());
    }
    return *cursor;
}

namespace {
// What a record takes in the cache: its texts and the fixed part.
std::size_t RecordBytes(const PageRecord& r) {
    // Adding and evicting both measure with this sum, so it must give the same number for a record
    // at both times or cachedBytes_ drifts. A new text field in PageRecord has to be added here
    // too.
    return sizeof(PageRecord) + r.items.size() + r.content.size() + r.display.size() + r.header.size() +
           r.footer.size() + r.buddhawaj.size() + r.volumeOrig.size();
}
}  // namespace

// Evicts nothing by itself; a lower limit takes effect at the next Query that misses the cache.
void Engine::SetPageCacheLimit(std::size_t bytes) { cacheLimit_ = bytes; }

// A failed read throws before the cache is touched, so it is tried again next time. A page without
// a row is cached like any other, with found left false.
const PageRecord& Engine::Query(int volume, int page) {
    auto key = std::make_pair(volume, page);
    if (auto it = cache_.find(key); it != cache_.end()) {
        // Moves the node to the recent end without invalidating the iterator stored in the cached
        // record.
        readOrder_.splice(readOrder_.end(), readOrder_, it->second.place);
        return it->second.record;
    }
    PageStatement statement = PrepareStatement(volume, page);
    SQLite::Statement& cursor = Cursor(statement.sql);
    PageRecord record;
    try {
        Bind(cursor, 1, statement.volume);
        Bind(cursor, 2, statement.page);
        if (cursor.executeStep()) record = ProcessResult(cursor);
    } catch (const EngineError&) {
        throw;
    } catch (const std::exception& e) {
        throw EngineError("อ่านฐานข้อมูล " + path_ + " ไม่ได้: " + e.what());
    }
    // The oldest records leave first, until the new one fits.
    const std::size_t bytes = RecordBytes(record);
    // For example, with a limit of 2048 KB, records of 1200 and 700 KB cached and a new one of
    // 400, the total of 2300 is too much, so the older 1200 leaves and 1100 remains. The test for
    // an empty order lets in a record larger than the whole limit.
    while (!readOrder_.empty() && cachedBytes_ + bytes > cacheLimit_) {
        auto oldest = cache_.find(readOrder_.front());
        cachedBytes_ -= RecordBytes(oldest->second.record);
        cache_.erase(oldest);
        readOrder_.pop_front();
    }
    auto place = readOrder_.insert(readOrder_.end(), key);
    cachedBytes_ += bytes;
    // The move empties the local record, which is why its size was taken beforehand.
    return cache_.emplace(key, CachedPage{std::move(record), place}).first->second.record;
}

// Volume and page are read without the check in Text, so every layout must have both columns.
// Section stays unset here, and GetSection then reports 0.
PageRecord Engine::ProcessResult(SQLite::Statement& row) const {
    RowPositions p = Positions();
    PageRecord r;
    r.found = true;
    r.volume = row.getColumn(p.volume).getInt();
    r.page = row.getColumn(p.page).getInt();
    r.items = Text(row, p.items);
    r.content = Text(row, p.content);
    r.display = Text(row, p.display);
    r.header = Text(row, p.header);
    r.footer = Text(row, p.footer);
    r.buddhawaj = Text(row, p.buddhawaj);
    r.volumeOrig = Text(row, p.volumeOrig);
    return r;
}

int Engine::Count(const std::string& sql, const SqlValue& volume) {
    SQLite::Statement& cursor = Cursor(sql);
    try {
        Bind(cursor, 1, volume);
        return cursor.executeStep() ? cursor.getColumn(0).getInt() : 0;
    } catch (const std::exception& e) {
        throw EngineError("อ่านฐานข้อมูล " + path_ + " ไม่ได้: " + e.what());
    }
}

int Engine::GetTotalPages(int volume) { return Count("SELECT COUNT(page) FROM main WHERE volume=?", Pad2(volume)); }

const IntKeyTable* Engine::ItemTable(const std::string& key) const { return Cat().tables.ItemTable(key); }

std::vector<int> Engine::GetSubItemsInVolume(int volume) const {
    std::vector<int> subs;
    const IntKeyTable* table = ItemTable(BookCode());
    if (!table || volume < 0) return subs;
    auto [b, e] = table->Range(PackKey(volume), PackKey(volume + 1));
    // Sorted keys put equal sub-volumes side by side, so comparing with the last one kept is
    // enough to drop repeats: 1, 1, 2, 2 gives 1, 2.
    for (auto i = b; i < e; ++i) {
        int sub = int(KeyPart(table->KeyAt(i), 1));
        if (subs.empty() || subs.back() != sub) subs.push_back(sub);
    }
    return subs;
}

std::vector<int> Engine::GetItemsInVolume(int volume, int sub) const {
    std::vector<int> items;
    const IntKeyTable* table = ItemTable(BookCode());
    if (!table || volume < 0 || sub < 0) return items;
    auto [b, e] = table->Range(PackKey(volume, sub), PackKey(volume, sub + 1));
    for (auto i = b; i < e; ++i) items.push_back(int(KeyPart(table->KeyAt(i), 2)));
    return items;
}

// Builds the summary that GetPage returns for page 0, or an empty string when the volume has no
// pages. With several sub-volumes each range is written as item.sub, so items 1 to 45 of
// sub-volume 2 read "1.2 - 45.2" before the digits become Thai.
std::string Engine::GetFirstPage(int volume) {
    int last = GetTotalPages(volume);
    if (last == 0) return {};
    std::ostringstream out;
    out << "\nพระไตรปิฎกเล่มที่ " << volume << " มี\n\tตั้งแต่หน้าที่ 1 - " << last;
    auto subs = GetSubItemsInVolume(volume);
    if (subs.size() == 1) {
        auto items = GetItemsInVolume(volume, 1);
        if (!items.empty()) out << "\n\tตั้งแต่ข้อที่ " << items.front() << " - " << items.back();
    } else if (subs.size() > 1) {
        out << "\n\tแบ่งเป็น " << subs.size() << " เล่มย่อย มีข้อดังนี้";
        for (int sub : subs) {
            auto items = GetItemsInVolume(volume, sub);
            std::sort(items.begin(), items.end());
            if (items.empty()) continue;
            out << "\n\t\t " << sub << ") " << items.front() << "." << sub << " - " << items.back() << "." << sub;
        }
    }
    return ArabicToThai(out.str());
}

// No value means the page does not exist, which differs from a page whose text is empty.
std::optional<std::string> Engine::GetContent(const PageRecord& record) const {
    if (!record.found) return std::nullopt;
    return record.content;
}

std::string Engine::GetFormatter(int volume, int page) {
    const PageRecord& record = Query(volume, page);
    if (!record.found) return {};
    // Goes through the virtual GetContent so that the offsets below fit the text an edition really
    // returns.
    std::string text = GetContent(record).value_or("");
    std::string formatter = record.display;
    if (!record.header.empty()) formatter += " h1|0|" + std::to_string(CodePoints(record.header));
    if (!record.footer.empty()) {
        std::size_t length = CodePoints(text);
        // Offsets count code points, not bytes, and the footer is taken to be the end of the text.
        // With 500 code points and a footer of 40 the span is "s3|460|501".
        formatter += " s3|" + std::to_string(length - CodePoints(record.footer)) + "|" + std::to_string(length + 1);
    }
    return formatter;
}

std::vector<int> Engine::GetItems(int volume, int page) {
    std::vector<int> items;
    std::istringstream words(Query(volume, page).items);
    std::string word;
    while (words >> word) {
        // Words that do not start with a number, or overflow an int, are skipped; std::stoi stops
        // at the first other character, so "12a" counts as 12.
        try {
            items.push_back(std::stoi(word));
        } catch (const std::exception&) {}
    }
    return items;
}

int Engine::GetSection(int volume, int page) { return Query(volume, page).section.value_or(0); }

std::optional<std::string> Engine::GetPage(int volume, int page) {
    if (page == 0) return GetFirstPage(volume);
    return GetContent(Query(volume, page));
}

std::string Engine::GetBookName(int volume) const { return Cat().tables.BookName(NamesCode(), volume); }

std::string Engine::GetSubtitle(int volume, std::optional<int>) const {
    std::istringstream in(GetBookName(volume));
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    std::string head, rest;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string& part = i < 3 ? head : rest;
        part += (part.empty() ? "" : " ") + words[i];
    }
    return head + " " + rest;
}

int Engine::GetSectionBoundary(int position) const {
    // Positions outside 0 to 2 take the nearest boundary. Boundary 2 is also the last volume that
    // GetBookListItems lists.
    return EditionOf(code_).sections[std::size_t(std::clamp(position, 0, 2))];
}

std::string Engine::BookListNumber(int volume) const {
    char number[16];
    std::snprintf(number, sizeof number, "%2d", volume);
    return ArabicToThai(number);
}

std::vector<std::string> Engine::GetBookListItems() const {
    std::vector<std::string> list;
    for (int volume = 1; volume <= GetSectionBoundary(2); ++volume)
        list.push_back(BookListNumber(volume) + ". " + GetBookName(volume));
    return list;
}

std::vector<std::string> Engine::GetCompareChoices() const { return Cat().visibleCompareChoices; }

int Engine::FirstItemPage(const std::string& key, int volume, int sub, int item) const {
    auto pages = Cat().tables.ItemPages(key, volume, sub, item);
    return pages.empty() ? 0 : pages.front();
}

SubItem Engine::FindSubItem(const std::string& key, int volume, int page, int item) const {
    const IntKeyTable* table = ItemTable(key);
    if (table && volume >= 0 && item >= 0) {
        // Keys are sorted by volume, sub-volume and item: each sub-volume of the volume is one
        // run of keys, visited in order by jumping from run to run.
        auto [i, e] = table->Range(PackKey(volume), PackKey(volume + 1));
        while (i < e) {
            int sub = int(KeyPart(table->KeyAt(i), 1));
            auto pages = table->Find(PackKey(volume, sub, item));
            if (std::find(pages.begin(), pages.end(), page) != pages.end()) return {item, sub};
            // The sub-volume after this one need not exist: the range then starts at the next key
            // present, and the loop ends when the volume has no more.
            i = table->Range(PackKey(volume, sub + 1), PackKey(volume + 1)).first;
        }
    }
    return {item, 1};
}

SubItem Engine::GetSubItem(int volume, int page, int item) { return FindSubItem(BookCode(), volume, page, item); }

int Engine::ConvertItemToPage(int volume, int item, int sub, bool) {
    return FirstItemPage(BookCode(), volume, sub, item);
}

// If only items 1 and 10 have pages, asking for 12 tries 12, 11 and then 10, and returns the page
// of 10. An item below 1 gives 0.
int Engine::NearestItemPage(const PageMap& map, int volume, int sub, int item) {
    for (int i = item; i >= 1; --i)
        if (auto page = map.PageOfPivot(volume, sub, i)) return *page;
    return 0;
}

PivotPosition Engine::ConvertToPivot(int volume, int page, int item) {
    SubItem at = GetSubItem(volume, page, item);
    if (at.sub == 0) return {};
    return {GetComparingVolume(volume, page), at.item, at.sub};
}

// The volume is converted first because the item lookup needs this edition's own number. A found
// volume can still come with page 0, when the item has no page there.
VolumeAndPage Engine::ConvertFromPivot(int volume, int item, int sub) {
    int v = ConvertVolume(volume, item, sub);
    if (v == 0) return {};
    return {v, ConvertItemToPage(v, item, sub, true)};
}

}  // namespace pv::read

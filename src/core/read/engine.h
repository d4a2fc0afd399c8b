// A page engine reads one edition database: page records, items, sections, formatting, titles,
// book lists, and the mapping of a page's position to and from the pivot numbering. `Engine` gives
// the general behaviour; each edition's subclass (edition_engines.h) overrides what differs.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/resource_tables.h"
#include "core/utils/strings.h"

namespace pv::read {

// A database that is missing, unreadable or lacks its table.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PageRecord {
    bool found = false;
    int volume = 0, page = 0;
    std::string items, content, display, header, footer, buddhawaj, volumeOrig;
    std::optional<int> section;
};

// A position in the pivot numbering; volume 0 means there is none.
struct PivotPosition {
    int volume = 0, item = 0, sub = 0;
    bool operator==(const PivotPosition&) const = default;
};

struct VolumeAndPage {
    int volume = 0, page = 0;
    bool operator==(const VolumeAndPage&) const = default;
};

// Item and sub-volume of a page; sub 0 means the page has no position.
struct SubItem {
    int item = 0, sub = 0;
    bool operator==(const SubItem&) const = default;
};

using SqlValue = std::variant<int, std::string>;

struct PageStatement {
    std::string sql;
    SqlValue volume, page;
};

class Engine {
public:
    // Opens `databasePath`; throws EngineError when the file is missing or cannot be opened.
    Engine(std::string code, const std::string& databasePath);
    virtual ~Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const std::string& Code() const { return code_; }
    virtual bool HasPdf() const { return false; }
    virtual std::string BookCode() const { return code_; }

    virtual PageStatement PrepareStatement(int volume, int page) const = 0;
    // The record of a page, from the page cache; an empty record when there is no row. Throws
    // EngineError when the database lacks its table or is damaged. The reference holds until the
    // next Query: a later page may push this one out of the cache.
    const PageRecord& Query(int volume, int page);

    // The page cache keeps the records read most recently, up to this many bytes of text (the
    // newest record always, however long); reading through every volume stays within it.
    static constexpr std::size_t PAGE_CACHE_BYTES = 2 << 20;
    void SetPageCacheLimit(std::size_t bytes);
    std::size_t CachedPageBytes() const { return cachedBytes_; }
    std::size_t CachedPages() const { return cache_.size(); }

    virtual int GetTotalPages(int volume);
    virtual int GetFirstPageNumber(int /*volume*/) const { return 0; }
    virtual std::vector<int> GetSubItemsInVolume(int volume) const;
    virtual std::vector<int> GetItemsInVolume(int volume, int sub) const;
    std::string GetFirstPage(int volume);
    virtual std::optional<std::string> GetContent(const PageRecord& record) const;
    std::string GetFormatter(int volume, int page);
    virtual std::vector<int> GetItems(int volume, int page);
    int GetSection(int volume, int page);
    virtual std::optional<std::string> GetPage(int volume, int page);
    virtual std::string GetTitle(std::optional<int> volume) const = 0;
    virtual std::string GetSubtitle(int volume, std::optional<int> section) const;
    virtual std::string GetBookName(int volume) const;
    virtual int GetSectionBoundary(int position) const;
    virtual std::vector<std::string> GetBookListItems() const;
    virtual std::vector<std::string> GetCompareChoices() const;
    virtual SubItem GetSubItem(int volume, int page, int item);
    virtual std::string ConvertSpecialCharacters(const std::string& text) const { return text; }
    virtual int ConvertItemToPage(int volume, int item, int sub, bool checked);
    virtual int ConvertVolume(int volume, int /*item*/, int /*sub*/) { return volume; }
    virtual int GetComparingVolume(int volume, int /*page*/) { return volume; }
    virtual PivotPosition ConvertToPivot(int volume, int page, int item);
    virtual VolumeAndPage ConvertFromPivot(int volume, int item, int sub);
    virtual bool CanSelectComparingItem() const { return true; }

    // Many reads in a row (a comparison's matching): one read transaction from BeginReads to
    // EndReads, so that the database's lock is taken once rather than for every read. Neither
    // throws; without the transaction the reads are the same, only slower.
    void BeginReads();
    void EndReads();

protected:
    // Positions of the record keys in a row; -1 where the layout has none.
    struct RowPositions {
        int volume = 0, page = 1, items = 2, content = 3;
        int display = -1, header = -1, footer = -1, buddhawaj = -1, volumeOrig = -1;
    };
    virtual RowPositions Positions() const { return {}; }
    virtual PageRecord ProcessResult(SQLite::Statement& row) const;

    // The number of a book-list entry: the volume in Thai digits, right-aligned in two places.
    virtual std::string BookListNumber(int volume) const;
    // The key of the edition's volumes in BOOK_NAMES (its item key unless it borrows names).
    virtual std::string NamesCode() const { return BookCode(); }
    const IntKeyTable* ItemTable(const std::string& key) const;
    // The first page of an item in an item table, 0 when any key is missing.
    int FirstItemPage(const std::string& key, int volume, int sub, int item) const;
    // The first sub-volume of a volume whose item holds the page: (item, sub), else (item, 1).
    SubItem FindSubItem(const std::string& key, int volume, int page, int item) const;
    // The page of item i in the map, for i from the item down to 1; 0 when none.
    static int NearestItemPage(const PageMap& map, int volume, int sub, int item);
    // Runs a one-value query, returning its first column as a number (0 without a row).
    int Count(const std::string& sql, const SqlValue& volume);
    SQLite::Statement& Cursor(const std::string& sql);

    static std::string Pad4(int n);

private:
    std::string code_;
    std::string path_;
    std::unique_ptr<SQLite::Database> db_;
    std::map<std::string, std::unique_ptr<SQLite::Statement>> cursors_;
    // Least recently read first; each cached record points at its place in the order.
    using PageKey = std::pair<int, int>;
    struct CachedPage {
        PageRecord record;
        std::list<PageKey>::iterator place;
    };
    std::map<PageKey, CachedPage> cache_;
    std::list<PageKey> readOrder_;
    std::size_t cachedBytes_ = 0;
    std::size_t cacheLimit_ = PAGE_CACHE_BYTES;
};

}  // namespace pv::read

// Bookmarks: one tree per edition in fav.sqlite, a table named by the edition code with the
// columns note, volume, page, parent_id. A row with volume 0 is a folder; parent_id 0 is the top
// level. Every operation opens its own short connection and commits at once.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

namespace pv {

struct UserDataPaths;

// The quoted table name of an edition; throws std::invalid_argument for a text that is not an
// edition code, so no other text ever reaches the SQL.
std::string QuoteBookmarkTable(const std::string& code);
// CREATE TABLE IF NOT EXISTS of an edition's bookmark table.
std::string BookmarkTableSql(const std::string& code);

// "เล่มที่ %d หน้าที่ %d : %s" in Thai digits.
std::string BookmarkLabel(int volume, int page, const std::string& remark);

struct BookmarkRow {
    long long id = 0;
    std::string note;
    int volume = 0, page = 0;
    long long parentId = 0;
    bool IsFolder() const { return volume == 0; }
    // The folder's name, or the bookmark's label.
    std::string Label() const { return IsFolder() ? note : BookmarkLabel(volume, page, note); }
};

// One entry of a bookmark menu or tree: a folder with its entries, or a bookmark.
struct BookmarkNode {
    BookmarkRow row;
    std::vector<BookmarkNode> children;
};

class BookmarkStore {
public:
    BookmarkStore(std::filesystem::path database, std::string code);
    const std::string& Code() const { return code_; }

    // The rows of a folder: in stored order, or by volume then page (folders first).
    std::vector<BookmarkRow> Children(long long folderId, bool byPosition = false) const;
    // The tree below a folder. A row is visited once even if the table's parents loop.
    std::vector<BookmarkNode> Tree(long long folderId = 0, bool byPosition = false, bool foldersOnly = false) const;
    std::optional<BookmarkRow> Find(long long id) const;
    // Every folder in stored order with its path of names joined by ">" from the top down; a
    // folder whose parent row is missing starts its path.
    std::vector<std::pair<long long, std::string>> FolderPaths() const;

    long long Save(const std::string& remark, int volume, int page, long long folderId) const;
    long long AddFolder(const std::string& name, long long parentId) const { return Save(name, 0, 0, parentId); }
    void SetNote(long long id, const std::string& note) const;
    void Move(long long id, long long folderId) const;
    // Deletes the row and every row below it.
    void Delete(long long id) const;

private:
    std::filesystem::path database_;
    std::string code_;
    std::string table_;
};

// The edition's store in the user's bookmark database.
BookmarkStore BookmarksOf(const UserDataPaths& paths, const std::string& code);

// Merges the bookmark tables of `source` (a fav.sqlite, possibly from an archive) into the file
// `destination`, folder by folder: only tables named by an edition code, made with our own
// statement; a row whose twin (same text, volume, page and folder) is there is not added again,
// and a folder that is there takes the rows of its twin. One transaction; `poll` is called now
// and then and may throw to stop, adding nothing. Returns rows added.
int MergeBookmarkDatabase(SQLite::Database& source, const std::filesystem::path& destination,
                          const std::function<void()>& poll = {});

}  // namespace pv

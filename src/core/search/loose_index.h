// The folded words of a Pali edition's pages, each with the pages it stands on, so that a loose
// search finds its pages among some hundred thousand words instead of folding every page (in the
// Thai-script editions, converting every page to Roman first). The data builder writes one file
// beside each Pali edition's database; a search uses it only when it was made from the database
// as it is now (a patched or replaced database is searched page by page, as without the file).
//
// A page holds a folded query exactly when one of its words (word_forms.h PageWords) does, for a
// query without a blank or punctuation in it: the fold of a letter depends on the letter after it
// alone, and the letters of a word are followed by a blank or punctuation, never by another
// word's. The builder checks this for every page; a page where it does not hold is listed in the
// file and tested by its text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/search/loose_match.h"

namespace pv::search {

// The index of a database file: "pali.sqlite" gives "pali.loose" beside it.
std::filesystem::path LooseIndexPath(const std::filesystem::path& database);

// What tells one state of a database file from another: the change counter, page count, schema
// cookie and user version of its header (a patch changes the user version, any write the
// counter). Empty when the file cannot be read.
std::string DatabaseStamp(const std::filesystem::path& database);

// Collects the pages of one table and writes its index.
class LooseIndexWriter {
public:
    void Add(std::uint32_t rowid, std::string_view text);
    // Writes the index, stamped with the database state it describes; throws std::runtime_error
    // naming the file when it cannot be written.
    void Write(const std::filesystem::path& file, const std::string& stamp) const;
    std::size_t Words() const { return entries_.size(); }
    // Pages whose fold is not the fold of their words (tested by their text at search time).
    std::size_t IrregularPages() const { return irregular_.size(); }

private:
    struct Entry {
        std::string folded;
        std::uint32_t count = 0;          // the words on the pages that fold to it
        std::vector<std::uint32_t> rows;  // ascending
    };
    // Looked up by the page's own bytes, without a string made for every word of every page.
    struct Hash {
        using is_transparent = void;  // NOLINT(readability-identifier-naming): the standard library's name
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using Map = std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>>;
    Map surfaces_;  // a word as written -> its entry
    Map folded_;    // a folded word -> its entry
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> irregular_;
};

struct LooseIndexSummary {
    std::size_t pages = 0, words = 0, irregular = 0;
    std::uintmax_t bytes = 0;
};

// Reads every page of `table` in `database` and writes LooseIndexPath(database); throws on a
// database or file error.
LooseIndexSummary WriteLooseIndex(const std::filesystem::path& database, const std::string& table);

class LooseIndex {
public:
    // The index beside `database`; null when there is none or it was made from another state of
    // the database. Throws std::runtime_error naming the file when it is damaged.
    static std::unique_ptr<LooseIndex> Open(const std::filesystem::path& database);

    // The rows (ascending) whose page holds the query loosely, the irregular pages left out;
    // none when the index cannot say: a query with a blank or punctuation inside, or one that is
    // nothing but a nasal.
    std::optional<std::vector<std::uint32_t>> Rows(const LooseQuery& query) const;
    // The pages to test by their text (see above); none in the shipped data.
    const std::vector<std::uint32_t>& IrregularRows() const { return irregular_; }
    std::size_t Words() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }

private:
    LooseIndex() = default;

    std::filesystem::path file_;
    std::vector<std::uint32_t> irregular_;
    std::string folded_;                   // "\n" then each folded word followed by "\n"
    std::vector<std::uint32_t> offsets_;   // where each word starts in folded_, then its end
    std::vector<std::uint32_t> postings_;  // where each word's rows start in the row list, then its end
    std::uint64_t rowsAt_ = 0;             // the row list's place in the file
    std::uint32_t rowsBytes_ = 0;
};

}  // namespace pv::search

// The contents of an edition: the headings of the source texts (book, divisions, vaggas, suttas,
// chapters) with the page of the edition where each begins, read from the data set's contents
// database. The headings are kept once, in Roman script; each edition keeps where they fall in
// its own volumes and pages.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pv {

// The contents database in the data folder.
inline constexpr const char* CONTENTS_FILE = "contents.db";

// Its two tables: the headings once, and per edition and volume the places of its headings.
inline constexpr const char* CONTENTS_SCHEMA =
    "CREATE TABLE headings (id INTEGER PRIMARY KEY, level INTEGER NOT NULL, title TEXT NOT NULL);"
    "CREATE TABLE places (edition TEXT NOT NULL, volume INTEGER NOT NULL, places TEXT NOT NULL,"
    " PRIMARY KEY (edition, volume)) WITHOUT ROWID;";

// A volume's places, (heading id, page) in reading order, as the places column holds them: the
// first pair as it is, each next one as its differences from the one before (mostly "1 0" or
// "1 1"), all numbers separated by blanks.
std::string EncodePlaces(const std::vector<std::pair<int, int>>& places);
// The places of a column; throws ResourceError on anything that is not pairs of whole numbers.
std::vector<std::pair<int, int>> DecodePlaces(const std::string& text);

struct ContentsEntry {
    int level = 0;      // 1 the book, 2 to 6 the divisions from the outermost in
    std::string title;  // in the edition's script
    int volume = 0, page = 0;
    bool numbered = false;  // its title opens with its number ("10. ..."): a sutta, a chapter
};

class Contents {
public:
    Contents() = default;
    // The entries of one edition, in order of volume and then reading order.
    explicit Contents(std::vector<ContentsEntry> entries);

    // The contents of `edition` in the contents database `database`, titles in Thai script unless
    // `romanScript`. Empty when the file is missing (a data set made without contents) or has no
    // places for the edition; throws ResourceError naming the file when it is damaged.
    static Contents Read(const std::filesystem::path& database, const std::string& edition, bool romanScript);
    // The same for one volume of the edition only: its places and the headings they name, the
    // rest of the file left unread. Empty as Read is; throws as Read does.
    static Contents ReadVolume(const std::filesystem::path& database, const std::string& edition, int volume,
                               bool romanScript);

    bool Empty() const { return entries_.empty(); }
    const std::vector<ContentsEntry>& Entries() const { return entries_; }
    // The outermost entries of a volume, and the entries directly under an entry (indices into
    // Entries()); empty when there are none.
    const std::vector<std::size_t>& TopOf(int volume) const;
    const std::vector<std::size_t>& ChildrenOf(std::size_t index) const;
    // The sutta or chapter that a page of a volume reads in: of the headings in force on the
    // page (the last one begun by the page, and those it stands under), the innermost numbered
    // one, else the innermost; nullptr before the volume's first heading.
    const ContentsEntry* UnitAt(int volume, int page) const;

private:
    std::vector<ContentsEntry> entries_;
    std::vector<std::ptrdiff_t> parents_;  // -1 for an outermost entry
    std::vector<std::vector<std::size_t>> children_;
    std::map<int, std::vector<std::size_t>> tops_;
    std::map<int, std::pair<std::size_t, std::size_t>> volumes_;  // volume -> [first, end) of entries_
};

// The contents of an edition of this run's data set, read once and then shared; safe on any
// thread. Empty for an unknown edition or a data set without contents.
std::shared_ptr<const Contents> EditionContents(const std::string& code);

// The title of the sutta or chapter that a page of an edition of this run's data set reads in
// (Contents::UnitAt), in the edition's script; nullopt where UnitAt has none, for an unknown
// edition or a data set without contents. A result page names the suttas of a few dozen pages:
// this reads only their volumes (once each) and converts only the titles asked for, where
// EditionContents reads and converts the whole edition. Safe on any thread.
std::optional<std::string> EditionUnitTitle(const std::string& code, int volume, int page);

}  // namespace pv

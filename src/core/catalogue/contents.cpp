/*
 * Turns the compact places rows and the shared headings table of the contents database into a tree
 * of entries for each volume, and finds the heading a page belongs to. ReadSelected opens the file
 * and decodes the rows, ReadEntries joins them to their headings, and the Contents constructor
 * derives parents, children and volume ranges from the order and levels of the entries. Damage
 * found while reading travels as ResourceError; EditionContents and EditionUnitTitle, which cache
 * what they read, log it and go on with empty contents.
 */
#include "core/catalogue/contents.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/table_file.h"
#include "core/utils/pali_script.h"

namespace pv {

namespace fs = std::filesystem;

// For example (5, 1), (6, 1), (7, 3) becomes "5 1 1 0 1 2". Starting from 0, 0 lets the first pair
// go through the same subtraction as the rest.
std::string EncodePlaces(const std::vector<std::pair<int, int>>& places) {
    std::string out;
    int lastId = 0, lastPage = 0;
    for (const auto& [id, page] : places) {
        if (!out.empty()) out += ' ';
        out += std::to_string(id - lastId) + ' ' + std::to_string(page - lastPage);
        lastId = id;
        lastPage = page;
    }
    return out;
}

std::vector<std::pair<int, int>> DecodePlaces(const std::string& text) {
    std::vector<int> numbers;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        if (*at == ' ') {
            ++at;
            continue;
        }
        int n = 0;
        auto [next, error] = std::from_chars(at, end, n);
        // A number has to end at a blank or at the end of the text; otherwise "5-3" would pass as
        // 5 and then -3. A number too large for int is refused here too. Negative differences are
        // accepted.
        if (error != std::errc() || (next < end && *next != ' '))
            throw ResourceError("not a list of numbers: \"" + text.substr(std::size_t(at - text.data()), 20) + "\"");
        numbers.push_back(n);
        at = next;
    }
    if (numbers.size() % 2) throw ResourceError("a heading without its page");
    std::vector<std::pair<int, int>> places;
    int id = 0, page = 0;
    for (std::size_t i = 0; i < numbers.size(); i += 2) {
        id += numbers[i];
        page += numbers[i + 1];
        places.emplace_back(id, page);
    }
    return places;
}

namespace {

// Titles open with the number of their sutta or chapter in Arabic digits (Roman titles).
bool OpensWithNumber(const std::string& title) {
    std::size_t digits = 0;
    while (digits < title.size() && title[digits] >= '0' && title[digits] <= '9') ++digits;
    // "10. Name" and "3-4. Name" count as numbered; "10 Name" and a bare "10" do not.
    return digits > 0 && digits < title.size() && (title[digits] == '.' || title[digits] == '-');
}

// Gives TopOf and ChildrenOf something lasting to return by reference when there are no entries.
const std::vector<std::size_t> NONE;

}  // namespace

// Each entry goes under the nearest earlier one of a smaller level in its volume, found with a
// stack: levels 1, 2, 3, 3, 2 get the parents -1, 0, 1, 1, 0. Entries of one volume must stand
// together, since a volume met again later would restart its range.
Contents::Contents(std::vector<ContentsEntry> entries) : entries_(std::move(entries)) {
    parents_.assign(entries_.size(), -1);
    children_.resize(entries_.size());
    std::vector<std::size_t> open;  // the entries in force, outermost first
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        if (i == 0 || entries_[i - 1].volume != e.volume) {
            // Headings do not carry over into the next volume, so its first entry has no parent
            // whatever its level.
            open.clear();
            volumes_[e.volume] = {i, i};
        }
        volumes_[e.volume].second = i + 1;
        while (!open.empty() && entries_[open.back()].level >= e.level) open.pop_back();
        if (open.empty()) {
            tops_[e.volume].push_back(i);
        } else {
            parents_[i] = std::ptrdiff_t(open.back());
            children_[open.back()].push_back(i);
        }
        open.push_back(i);
    }
}

namespace {

// The entries of the volumes' places, in their order, with the headings they name.
std::vector<ContentsEntry> ReadEntries(SQLite::Database& db, const std::string& edition,
                                       const std::vector<std::pair<int, std::vector<std::pair<int, int>>>>& volumes,
                                       bool romanScript) {
    std::vector<ContentsEntry> entries;
    if (volumes.empty()) return entries;
    // The builder numbers the headings in reading order, so the ids a volume names lie close
    // together: one range read serves them.
    int first = 0, last = -1;
    for (const auto& [volume, list] : volumes)
        for (const auto& [id, page] : list) {
            // A last below first marks that no id has been seen. If the volumes list no places at
            // all, the range stays 0 to -1 and the query selects nothing.
            if (last < first) first = last = id;
            first = std::min(first, id);
            last = std::max(last, id);
        }
    std::unordered_map<int, std::pair<int, std::string>> headings;
    SQLite::Statement read(db, "SELECT id, level, title FROM headings WHERE id BETWEEN ? AND ?");
    read.bind(1, first);
    read.bind(2, last);
    while (read.executeStep())
        headings[read.getColumn(0).getInt()] = {read.getColumn(1).getInt(), read.getColumn(2).getString()};
    for (const auto& [volume, list] : volumes)
        for (const auto& [id, page] : list) {
            auto heading = headings.find(id);
            if (heading == headings.end())
                throw ResourceError("volume " + std::to_string(volume) + " of " + edition + " names heading " +
                                    std::to_string(id) + ", which is not there");
            const auto& [level, title] = heading->second;
            // The number is looked for in the Roman title, before any conversion, so the flag does
            // not depend on the script.
            entries.push_back({level, romanScript ? title : RomanToThai(title), volume, page, OpensWithNumber(title)});
        }
    return entries;
}

// The entries of an edition's volumes that `query` (bound to the edition, and then to further
// values by `bind`) selects as (volume, places) rows.
template <typename Bind>
Contents ReadSelected(const fs::path& database, const std::string& edition, bool romanScript, const char* query,
                      Bind bind) {
    std::error_code ec;
    if (!fs::is_regular_file(database, ec)) return {};
    std::vector<ContentsEntry> entries;
    try {
        SQLite::Database db(database.string(), SQLite::OPEN_READONLY);
        std::vector<std::pair<int, std::vector<std::pair<int, int>>>> volumes;
        SQLite::Statement places(db, query);
        places.bind(1, edition);
        bind(places);
        while (places.executeStep())
            volumes.emplace_back(places.getColumn(0).getInt(), DecodePlaces(places.getColumn(1).getString()));
        entries = ReadEntries(db, edition, volumes, romanScript);
    } catch (const ResourceError& e) {
        throw ResourceError(database.string() + ": " + e.what());
    } catch (const std::exception& e) {
        throw ResourceError(database.string() + ": " + e.what());
    }
    return Contents(std::move(entries));
}

}  // namespace

Contents Contents::Read(const fs::path& database, const std::string& edition, bool romanScript) {
    // ORDER BY volume keeps each volume's entries together, as the constructor needs.
    return ReadSelected(database, edition, romanScript,
                        "SELECT volume, places FROM places WHERE edition = ? ORDER BY volume", [](auto&) {});
}

Contents Contents::ReadVolume(const fs::path& database, const std::string& edition, int volume, bool romanScript) {
    // Edition and volume form the primary key, so at most one row comes back and no order is
    // needed.
    return ReadSelected(database, edition, romanScript,
                        "SELECT volume, places FROM places WHERE edition = ? AND volume = ?",
                        [volume](SQLite::Statement& places) { places.bind(2, volume); });
}

const std::vector<std::size_t>& Contents::TopOf(int volume) const {
    auto it = tops_.find(volume);
    return it == tops_.end() ? NONE : it->second;
}

const std::vector<std::size_t>& Contents::ChildrenOf(std::size_t index) const {
    return index < children_.size() ? children_[index] : NONE;
}

// Finds the last heading begun by the page by binary search, then climbs its parents to a numbered
// one. With a book on page 1, "1. A" under it on page 3 and an unnumbered heading under that on
// page 5, page 6 gives "1. A", page 2 the book and page 0 nullptr. Pages must not decrease within
// a volume. The pointer is into entries_ and lives no longer than this object.
const ContentsEntry* Contents::UnitAt(int volume, int page) const {
    auto range = volumes_.find(volume);
    if (range == volumes_.end()) return nullptr;
    auto first = entries_.begin() + std::ptrdiff_t(range->second.first);
    auto end = entries_.begin() + std::ptrdiff_t(range->second.second);
    auto after = std::upper_bound(first, end, page, [](int p, const ContentsEntry& e) { return p < e.page; });
    if (after == first) return nullptr;
    std::ptrdiff_t last = std::distance(entries_.begin(), after) - 1;
    for (std::ptrdiff_t at = last; at >= 0; at = parents_[std::size_t(at)])
        if (entries_[std::size_t(at)].numbered) return &entries_[std::size_t(at)];
    return &entries_[std::size_t(last)];
}

std::shared_ptr<const Contents> EditionContents(const std::string& code) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<const Contents>> read;
    if (!HasCatalogue()) return std::make_shared<const Contents>();
    fs::path database = Cat().resourcesDir / CONTENTS_FILE;
    std::lock_guard lock(mutex);
    // A null pointer here means not read yet. Since a damaged file leaves empty contents stored,
    // it is reported once and not tried again. The lock is held during the read, so a second
    // caller waits instead of reading the file too.
    auto& contents = read[{database.string(), code}];
    if (!contents) {
        const Edition* edition = FindEdition(code);
        try {
            contents = std::make_shared<const Contents>(edition ? Contents::Read(database, code, edition->romanScript)
                                                                : Contents());
        } catch (const ResourceError& e) {
            // The reading window goes on with its plain list of volumes.
            std::cerr << "contents of " << code << " not read: " << e.what() << "\n";
            contents = std::make_shared<const Contents>();
        }
    }
    return contents;
}

std::optional<std::string> EditionUnitTitle(const std::string& code, int volume, int page) {
    static std::mutex mutex;
    // Per file, edition and volume, the volume's entries with their titles in Roman script.
    static std::map<std::tuple<std::string, std::string, int>, std::shared_ptr<const Contents>> read;
    if (!HasCatalogue()) return std::nullopt;
    const Edition* edition = FindEdition(code);
    if (!edition) return std::nullopt;
    fs::path database = Cat().resourcesDir / CONTENTS_FILE;
    std::shared_ptr<const Contents> contents;
    {
        std::lock_guard lock(mutex);
        auto& held = read[{database.string(), code, volume}];
        if (!held) {
            try {
                held = std::make_shared<const Contents>(Contents::ReadVolume(database, code, volume, true));
            } catch (const ResourceError& e) {
                // The result goes on with its volume and page only.
                std::cerr << "contents of " << code << " not read: " << e.what() << "\n";
                held = std::make_shared<const Contents>();
            }
        }
        // The copied pointer keeps the contents alive for the search and conversion, which run
        // outside the lock.
        contents = held;
    }
    const ContentsEntry* unit = contents->UnitAt(volume, page);
    if (!unit) return std::nullopt;
    return edition->romanScript ? unit->title : RomanToThai(unit->title);
}

}  // namespace pv

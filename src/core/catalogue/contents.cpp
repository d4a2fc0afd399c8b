#include "core/catalogue/contents.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <mutex>
#include <unordered_map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/table_file.h"
#include "core/utils/pali_script.h"

namespace pv {

namespace fs = std::filesystem;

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
    return digits > 0 && digits < title.size() && (title[digits] == '.' || title[digits] == '-');
}

const std::vector<std::size_t> NONE;

}  // namespace

Contents::Contents(std::vector<ContentsEntry> entries) : entries_(std::move(entries)) {
    parents_.assign(entries_.size(), -1);
    children_.resize(entries_.size());
    std::vector<std::size_t> open;  // the entries in force, outermost first
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto& e = entries_[i];
        if (i == 0 || entries_[i - 1].volume != e.volume) {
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

Contents Contents::Read(const fs::path& database, const std::string& edition, bool romanScript) {
    std::error_code ec;
    if (!fs::is_regular_file(database, ec)) return {};
    std::vector<ContentsEntry> entries;
    try {
        SQLite::Database db(database.string(), SQLite::OPEN_READONLY);
        std::vector<std::pair<int, std::vector<std::pair<int, int>>>> volumes;
        SQLite::Statement places(db, "SELECT volume, places FROM places WHERE edition = ? ORDER BY volume");
        places.bind(1, edition);
        while (places.executeStep())
            volumes.emplace_back(places.getColumn(0).getInt(), DecodePlaces(places.getColumn(1).getString()));
        if (volumes.empty()) return {};
        std::unordered_map<int, std::pair<int, std::string>> headings;
        SQLite::Statement read(db, "SELECT id, level, title FROM headings");
        while (read.executeStep())
            headings[read.getColumn(0).getInt()] = {read.getColumn(1).getInt(), read.getColumn(2).getString()};
        for (const auto& [volume, list] : volumes)
            for (const auto& [id, page] : list) {
                auto heading = headings.find(id);
                if (heading == headings.end())
                    throw ResourceError("volume " + std::to_string(volume) + " of " + edition + " names heading " +
                                        std::to_string(id) + ", which is not there");
                const auto& [level, title] = heading->second;
                entries.push_back(
                    {level, romanScript ? title : RomanToThai(title), volume, page, OpensWithNumber(title)});
            }
    } catch (const ResourceError& e) {
        throw ResourceError(database.string() + ": " + e.what());
    } catch (const std::exception& e) {
        throw ResourceError(database.string() + ": " + e.what());
    }
    return Contents(std::move(entries));
}

const std::vector<std::size_t>& Contents::TopOf(int volume) const {
    auto it = tops_.find(volume);
    return it == tops_.end() ? NONE : it->second;
}

const std::vector<std::size_t>& Contents::ChildrenOf(std::size_t index) const {
    return index < children_.size() ? children_[index] : NONE;
}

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

}  // namespace pv

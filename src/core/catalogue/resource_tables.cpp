#include "core/catalogue/resource_tables.h"

#include <atomic>
#include <cctype>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/catalogue/constants.h"
#include "core/catalogue/number_tree.h"
#include "core/utils/file_io.h"
#include "core/utils/json_depth.h"

namespace pv {

using nlohmann::json;

std::optional<std::pair<int, int>> PageMap::PivotOfPage(int volume, int page) const {
    auto v = pageToPivot.Find(PackKey(volume, page));
    if (v.size() < 2) return std::nullopt;
    return std::make_pair(int(v[0]), int(v[1]));
}

std::optional<int> PageMap::PageOfPivot(int volume, int subVolume, int item) const {
    return pivotToPage.First(PackKey(volume, subVolume, item));
}

std::string ResourceTables::BookName(const std::string& code, int volume) const {
    const auto& names = BookNames();
    auto it = names.find(code + "_" + std::to_string(volume));
    return it == names.end() ? std::string() : it->second;
}

std::span<const std::int32_t> ResourceTables::ItemPages(const std::string& key, int volume, int subVolume,
                                                        int item) const {
    const auto& items = BookItems();
    auto it = items.find(key);
    if (it == items.end() || volume < 0 || subVolume < 0 || item < 0) return {};
    return it->second.Find(PackKey(volume, subVolume, item));
}

namespace {

std::string ReadText(const std::filesystem::path& path) {
    try {
        return ReadWholeFile(path);
    } catch (const std::exception& e) {
        throw ResourceError(e.what());
    }
}

json ReadJson(const std::filesystem::path& path) {
    std::string text = ReadText(path);
    try {
        return ParseJsonBounded(text);
    } catch (const std::exception& e) {
        throw ResourceError(path.string() + ": " + e.what());
    }
}

int Num(const json& v) {
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number()) return int(v.get<double>());
    if (v.is_string()) return std::stoi(v.get<std::string>());
    throw ResourceError("not a number: " + v.dump());
}

PageMap ReadPageMap(const std::filesystem::path& path) {
    TableFile file = TableFile::Read(path);
    auto page = file.ints.find("page"), item = file.ints.find("item");
    if (page == file.ints.end() || item == file.ints.end())
        throw ResourceError(path.string() + ": missing page or item section");
    return PageMap{std::move(page->second), std::move(item->second)};
}

TocNode ReadToc(const json& node) {
    TocNode out;
    if (node.contains("name")) out.name = node.at("name").get<std::string>();
    if (node.contains("info")) out.info = {Num(node.at("info").at(0)), Num(node.at("info").at(1))};
    if (node.contains("items"))
        for (const auto& child : node.at("items")) out.items.push_back(ReadToc(child));
    return out;
}

std::map<int, std::array<std::string, 2>> ReadTitles(const json& j) {
    std::map<int, std::array<std::string, 2>> out;
    for (auto& [k, v] : j.items()) out[std::stoi(k)] = {v.at(0).get<std::string>(), v.at(1).get<std::string>()};
    return out;
}

// Runs one table's reader, turning any format error into a ResourceError naming the file.
template <typename F>
void LoadOne(const std::filesystem::path& path, F&& read) {
    try {
        read(path);
    } catch (const ResourceError&) {
        throw;
    } catch (const std::exception& e) {
        throw ResourceError(path.string() + ": " + e.what());
    }
}

}  // namespace

void ResourceTables::LoadPart(Part part, const std::filesystem::path& dir) {
    ResourceTables& t = *this;
    switch (part) {
    case Part::BookNames:
        LoadOne(dir / BOOK_NAME_FILE, [&](const auto& p) {
            auto file = TableFile::Read(p);
            auto names = file.texts.find("names");
            if (names == file.texts.end()) throw ResourceError(p.string() + ": missing names section");
            t.BOOK_NAMES.reserve(names->second.size());
            for (auto& [k, v] : names->second) t.BOOK_NAMES.emplace(k, v);
        });
        return;
    case Part::BookItems:
        LoadOne(dir / BOOK_ITEM_FILE, [&](const auto& p) {
            for (auto& [k, v] : TableFile::Read(p).ints) t.BOOK_ITEMS.emplace(k, std::move(v));
        });
        return;
    case Part::VolumeTable:
        LoadOne(dir / MAPS_FILE, [&](const auto& p) {
            for (auto& [k, v] : TableFile::Read(p).ints) t.VOLUME_TABLE.emplace(k, std::move(v));
        });
        return;
    case Part::McMap:
        LoadOne(dir / MC_MAP_FILE, [&](const auto& p) { t.MAP_MC_TO_SIAM = ReadPageMap(p); });
        return;
    case Part::MsMap:
        LoadOne(dir / MS_MAP_FILE, [&](const auto& p) { t.MAP_MS_TO_SIAM = ReadPageMap(p); });
        return;
    case Part::ScriptItems:
        LoadOne(dir / CT_ITEMS_FILE, [&](const auto& p) {
            ReadNumberTree(ReadText(p), [&](const std::vector<int>& keys, const std::vector<int>& values) {
                if (keys.size() != 3 || values.size() != 1) throw ResourceError("not volume/item/sub-volume -> page");
                t.SCRIPT_ITEMS.Put(PackKey(keys[0], keys[1], keys[2]), {values[0]});
            });
            t.SCRIPT_ITEMS.Finish();
        });
        return;
    case Part::FiveBooksToc:
        LoadOne(dir / BT_TOC_FILE, [&](const auto& p) {
            const json doc = ReadJson(p);
            for (auto& [book, v] : doc.items()) {
                FiveBookToc toc;
                toc.start = {Num(v.at(0).at(0)), Num(v.at(0).at(1))};
                for (auto& [section, start] : v.at(1).items())
                    toc.sections[std::stoi(section)] = {Num(start.at(0)), Num(start.at(1))};
                t.FIVE_BOOKS_TOC[std::stoi(book)] = std::move(toc);
            }
        });
        return;
    case Part::ThaiScriptToc:
        LoadOne(dir / TOC_TH_FILE, [&](const auto& p) { t.THAI_SCRIPT_TOC = ReadToc(ReadJson(p)); });
        return;
    case Part::RomanTitles:
        LoadOne(dir / TITLES_RM_FILE, [&](const auto& p) { t.ROMAN_SCRIPT_TITLES = ReadTitles(ReadJson(p)); });
        return;
    case Part::ThaiTitles:
        LoadOne(dir / TITLES_TH_FILE, [&](const auto& p) { t.THAI_SCRIPT_TITLES = ReadTitles(ReadJson(p)); });
        return;
    case Part::RomanNames:
        LoadOne(dir / ROMAN_NAMES_FILE, [&](const auto& p) {
            std::string text;
            try {
                text = ReadWholeFile(p);
            } catch (const std::exception& e) {
                throw ResourceError(e.what());
            }
            std::size_t start = 0;
            while (start < text.size()) {
                auto end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                std::string line = text.substr(start, end - start);
                while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
                t.ROMAN_BOOK_NAMES.push_back(std::move(line));
                start = end + 1;
            }
        });
        return;
    case Part::RomanMapping:
        LoadOne(dir / MAP_CST_FILE, [&](const auto& p) {
            ReadNumberTree(ReadText(p), [&](const std::vector<int>& keys, const std::vector<int>& values) {
                if (keys.size() != 2 || values.size() % 3 != 0) throw ResourceError("not volume/page -> positions");
                t.ROMAN_MAPPING_TABLE.Put(PackKey(keys[0], keys[1]), values);
            });
            t.ROMAN_MAPPING_TABLE.Finish();
        });
        return;
    case Part::RomanReverseMapping:
        LoadOne(dir / MAP_CST_R_FILE, [&](const auto& p) {
            ReadNumberTree(ReadText(p), [&](const std::vector<int>& keys, const std::vector<int>& values) {
                if (keys.size() != 3 || values.size() != 2) throw ResourceError("not pivot position -> volume, page");
                t.ROMAN_REVERSE_MAPPING_TABLE.Put(PackKey(keys[0], keys[1], keys[2]), values);
            });
            t.ROMAN_REVERSE_MAPPING_TABLE.Finish();
        });
        return;
    case Part::Count:
        return;
    }
}

ResourceTables ResourceTables::Load(const std::filesystem::path& dir) {
    ResourceTables t;
    for (int part = 0; part < int(Part::Count); ++part) t.LoadPart(Part(part), dir);
    return t;
}

struct ResourceTables::OnFirstUse {
    std::filesystem::path dir;
    // A flag and a lock per table rather than std::call_once: a read that throws must leave the
    // table unread for the next ask, and call_once's retry after an exception hangs where
    // pthread_once does not unwind (the thread sanitizer's, among others).
    std::array<std::atomic<bool>, std::size_t(Part::Count)> read{};
    std::array<std::mutex, std::size_t(Part::Count)> locks;
};

ResourceTables ResourceTables::OpenOnFirstUse(const std::filesystem::path& dir) {
    ResourceTables t;
    t.onFirstUse_ = std::make_shared<OnFirstUse>();
    t.onFirstUse_->dir = dir;
    return t;
}

void ResourceTables::Need(Part part) const {
    if (!onFirstUse_) return;
    auto& read = onFirstUse_->read[std::size_t(part)];
    if (read.load(std::memory_order_acquire)) return;
    std::lock_guard lock(onFirstUse_->locks[std::size_t(part)]);
    if (read.load(std::memory_order_relaxed)) return;
    // A failed read leaves its flag unset: the next ask reads (and reports) again.
    const_cast<ResourceTables*>(this)->LoadPart(part, onFirstUse_->dir);
    read.store(true, std::memory_order_release);
}

void ResourceTables::ReadAll() const {
    for (int part = 0; part < int(Part::Count); ++part) Need(Part(part));
}

const std::unordered_map<std::string, std::string>& ResourceTables::BookNames() const {
    Need(Part::BookNames);
    return BOOK_NAMES;
}
const std::unordered_map<std::string, IntKeyTable>& ResourceTables::BookItems() const {
    Need(Part::BookItems);
    return BOOK_ITEMS;
}
const std::unordered_map<std::string, IntKeyTable>& ResourceTables::VolumeTable() const {
    Need(Part::VolumeTable);
    return VOLUME_TABLE;
}
const PageMap& ResourceTables::MapMcToSiam() const {
    Need(Part::McMap);
    return MAP_MC_TO_SIAM;
}
const PageMap& ResourceTables::MapMsToSiam() const {
    Need(Part::MsMap);
    return MAP_MS_TO_SIAM;
}
const IntKeyTable& ResourceTables::ScriptItems() const {
    Need(Part::ScriptItems);
    return SCRIPT_ITEMS;
}
const std::map<int, FiveBookToc>& ResourceTables::FiveBooksToc() const {
    Need(Part::FiveBooksToc);
    return FIVE_BOOKS_TOC;
}
const TocNode& ResourceTables::ThaiScriptToc() const {
    Need(Part::ThaiScriptToc);
    return THAI_SCRIPT_TOC;
}
const std::map<int, std::array<std::string, 2>>& ResourceTables::RomanScriptTitles() const {
    Need(Part::RomanTitles);
    return ROMAN_SCRIPT_TITLES;
}
const std::map<int, std::array<std::string, 2>>& ResourceTables::ThaiScriptTitles() const {
    Need(Part::ThaiTitles);
    return THAI_SCRIPT_TITLES;
}
const std::vector<std::string>& ResourceTables::RomanBookNames() const {
    Need(Part::RomanNames);
    return ROMAN_BOOK_NAMES;
}
const IntKeyTable& ResourceTables::RomanMappingTable() const {
    Need(Part::RomanMapping);
    return ROMAN_MAPPING_TABLE;
}
const IntKeyTable& ResourceTables::RomanReverseMappingTable() const {
    Need(Part::RomanReverseMapping);
    return ROMAN_REVERSE_MAPPING_TABLE;
}

}  // namespace pv

namespace pv {

namespace {
void WriteJson(const std::filesystem::path& path, const json& j) { WriteFileAtomically(path, j.dump() + "\n"); }

json TocToJson(const TocNode& node, bool root) {
    json j = json::object();
    if (!root) {
        j["name"] = node.name;
        j["info"] = {node.info[0], node.info[1]};
    }
    json items = json::array();
    for (const auto& child : node.items) items.push_back(TocToJson(child, false));
    j["items"] = items;
    return j;
}

json TitlesToJson(const std::map<int, std::array<std::string, 2>>& titles) {
    json j = json::object();
    for (const auto& [volume, pair] : titles) j[std::to_string(volume)] = {pair[0], pair[1]};
    return j;
}

void WritePageMap(PageMap map, const std::filesystem::path& path) {
    TableFile file;
    file.ints["page"] = std::move(map.pageToPivot);
    file.ints["item"] = std::move(map.pivotToPage);
    file.Write(path);
}
}  // namespace

void ResourceTables::Save(const std::filesystem::path& dir) {
    {
        TableFile file;
        auto& names = file.texts["names"];
        for (const auto& [k, v] : BOOK_NAMES) names[k] = v;
        file.Write(dir / BOOK_NAME_FILE);
    }
    {
        TableFile file;
        for (auto& [k, v] : BOOK_ITEMS) file.ints[k] = v;
        file.Write(dir / BOOK_ITEM_FILE);
    }
    {
        TableFile file;
        for (auto& [k, v] : VOLUME_TABLE) file.ints[k] = v;
        file.Write(dir / MAPS_FILE);
    }
    WritePageMap(MAP_MC_TO_SIAM, dir / MC_MAP_FILE);
    WritePageMap(MAP_MS_TO_SIAM, dir / MS_MAP_FILE);

    SCRIPT_ITEMS.Finish();
    json items = json::object();
    for (std::size_t i = 0; i < SCRIPT_ITEMS.Size(); ++i) {
        auto key = SCRIPT_ITEMS.KeyAt(i);
        items[std::to_string(KeyPart(key, 0))][std::to_string(KeyPart(key, 1))][std::to_string(KeyPart(key, 2))] =
            SCRIPT_ITEMS.ValuesAt(i)[0];
    }
    WriteJson(dir / CT_ITEMS_FILE, items);

    json toc = json::object();
    for (const auto& [book, entry] : FIVE_BOOKS_TOC) {
        json sections = json::object();
        for (const auto& [section, start] : entry.sections) sections[std::to_string(section)] = {start[0], start[1]};
        toc[std::to_string(book)] = {json{entry.start[0], entry.start[1]}, sections};
    }
    WriteJson(dir / BT_TOC_FILE, toc);
    WriteJson(dir / TOC_TH_FILE, TocToJson(THAI_SCRIPT_TOC, true));
    WriteJson(dir / TITLES_RM_FILE, TitlesToJson(ROMAN_SCRIPT_TITLES));
    WriteJson(dir / TITLES_TH_FILE, TitlesToJson(THAI_SCRIPT_TITLES));

    std::string names;
    for (const auto& name : ROMAN_BOOK_NAMES) names += name + "\n";
    WriteFileAtomically(dir / ROMAN_NAMES_FILE, names);

    ROMAN_MAPPING_TABLE.Finish();
    json map = json::object();
    for (std::size_t i = 0; i < ROMAN_MAPPING_TABLE.Size(); ++i) {
        auto key = ROMAN_MAPPING_TABLE.KeyAt(i);
        auto flat = ROMAN_MAPPING_TABLE.ValuesAt(i);
        json positions = json::array();
        for (std::size_t p = 0; p + 2 < flat.size(); p += 3) positions.push_back({flat[p], flat[p + 1], flat[p + 2]});
        map[std::to_string(KeyPart(key, 0))][std::to_string(KeyPart(key, 1))] = positions;
    }
    WriteJson(dir / MAP_CST_FILE, map);

    ROMAN_REVERSE_MAPPING_TABLE.Finish();
    json reverse = json::object();
    for (std::size_t i = 0; i < ROMAN_REVERSE_MAPPING_TABLE.Size(); ++i) {
        auto key = ROMAN_REVERSE_MAPPING_TABLE.KeyAt(i);
        auto at = ROMAN_REVERSE_MAPPING_TABLE.ValuesAt(i);
        reverse[std::to_string(KeyPart(key, 0))][std::to_string(KeyPart(key, 1))][std::to_string(KeyPart(key, 2))] = {
            at[0], at[1]};
    }
    WriteJson(dir / MAP_CST_R_FILE, reverse);
}

}  // namespace pv

/*
 * Reads the resource files into the members of ResourceTables, answers lookups on them and writes
 * them back. LoadPart holds the reader of each file. Load runs it for all parts at once, while
 * tables from OpenOnFirstUse run it through Need, which the accessors call before they return a
 * member. ItemTable is the exception: it can read one section of the item file before the whole
 * file is read. The writers in Save mirror the formats LoadPart accepts, so a change to one side
 * needs the same change to the other.
 */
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

// The stored values are [item, sub-volume], returned in that order. An unknown page, or an entry
// with fewer than two values, gives nullopt.
std::optional<std::pair<int, int>> PageMap::PivotOfPage(int volume, int page) const {
    auto v = pageToPivot.Find(PackKey(volume, page));
    if (v.size() < 2) return std::nullopt;
    return std::make_pair(int(v[0]), int(v[1]));
}

std::optional<int> PageMap::PageOfPivot(int volume, int subVolume, int item) const {
    return pivotToPage.First(PackKey(volume, subVolume, item));
}

// The lookup key joins the two with an underscore: code "ab" and volume 3 look for "ab_3". It goes
// through BookNames, so it may read the file first and throw ResourceError.
std::string ResourceTables::BookName(const std::string& code, int volume) const {
    const auto& names = BookNames();
    auto it = names.find(code + "_" + std::to_string(volume));
    return it == names.end() ? std::string() : it->second;
}

std::span<const std::int32_t> ResourceTables::ItemPages(const std::string& key, int volume, int subVolume,
                                                        int item) const {
    const IntKeyTable* table = ItemTable(key);
    // Negative numbers get an empty span here and never reach PackKey. The table is looked up
    // before this test, so the file may be read even for them.
    if (!table || volume < 0 || subVolume < 0 || item < 0) return {};
    return table->Find(PackKey(volume, subVolume, item));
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

// Accepts 12, 12.7 (cut to 12) and the string "12". A string that does not start with a number
// makes stoi throw, which LoadOne turns into a ResourceError.
int Num(const json& v) {
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_number()) return int(v.get<double>());
    if (v.is_string()) return std::stoi(v.get<std::string>());
    throw ResourceError("not a number: " + v.dump());
}

// Both sections must be there, as the map is looked up in both directions. They are moved out of
// the local file object, not copied.
PageMap ReadPageMap(const std::filesystem::path& path) {
    TableFile file = TableFile::Read(path);
    auto page = file.ints.find("page"), item = file.ints.find("item");
    if (page == file.ints.end() || item == file.ints.end())
        throw ResourceError(path.string() + ": missing page or item section");
    return PageMap{std::move(page->second), std::move(item->second)};
}

// Each member is optional: the root that TocToJson writes has neither name nor info, and a node
// without items becomes a leaf.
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
    // JSON keys are text, but the map is ordered by number, so volume 2 comes before volume 10.
    // Each value needs a second title too: at(1) throws when it is absent.
    for (auto& [k, v] : j.items()) out[std::stoi(k)] = {v.at(0).get<std::string>(), v.at(1).get<std::string>()};
    return out;
}

// Runs one table's reader, turning any format error into a ResourceError naming the file.
template <typename F>
void LoadOne(const std::filesystem::path& path, F&& read) {
    // A ResourceError passes through as it is. Other exceptions, such as those of stoi or of the
    // JSON library's at(), get the path put in front.
    try {
        read(path);
    } catch (const ResourceError&) {
        throw;
    } catch (const std::exception& e) {
        throw ResourceError(path.string() + ": " + e.what());
    }
}

}  // namespace

// Fills the member of one part and keeps no record of having done so. For tables opened on first
// use, Need provides the lock around it and sets the flag after it.
void ResourceTables::LoadPart(Part part, const std::filesystem::path& dir) {
    ResourceTables& t = *this;
    switch (part) {
    case Part::BookNames:
        LoadOne(dir / BOOK_NAME_FILE, [&](const auto& p) {
            auto file = TableFile::Read(p);
            auto names = file.texts.find("names");
            if (names == file.texts.end()) throw ResourceError(p.string() + ": missing names section");
            t.bookNames.reserve(names->second.size());
            for (auto& [k, v] : names->second) t.bookNames.emplace(k, v);
        });
        return;
    case Part::BookItems:
        LoadOne(dir / BOOK_ITEM_FILE, [&](const auto& p) {
            // Keys read one by one already (ItemTable) stay as they are: they may be in use.
            for (auto& [k, v] : TableFile::Read(p).ints) t.bookItems.emplace(k, std::move(v));
        });
        return;
    case Part::VolumeTable:
        LoadOne(dir / MAPS_FILE, [&](const auto& p) {
            for (auto& [k, v] : TableFile::Read(p).ints) t.volumeTable.emplace(k, std::move(v));
        });
        return;
    case Part::McMap:
        LoadOne(dir / MC_MAP_FILE, [&](const auto& p) { t.mapMcToSiam = ReadPageMap(p); });
        return;
    case Part::MsMap:
        LoadOne(dir / MS_MAP_FILE, [&](const auto& p) { t.mapMsToSiam = ReadPageMap(p); });
        return;
    case Part::ScriptItems:
        LoadOne(dir / CT_ITEMS_FILE, [&](const auto& p) {
            ReadNumberTree(ReadText(p), [&](const std::vector<int>& keys, const std::vector<int>& values) {
                // The shape is checked at each leaf: {"1":{"5":{"0":12}}} arrives as keys 1, 5, 0
                // and the single value 12, and a path of another length rejects the file.
                if (keys.size() != 3 || values.size() != 1) throw ResourceError("not volume/item/sub-volume -> page");
                t.scriptItems.Put(PackKey(keys[0], keys[1], keys[2]), {values[0]});
            });
            t.scriptItems.Finish();
        });
        return;
    case Part::FiveBooksToc:
        LoadOne(dir / BT_TOC_FILE, [&](const auto& p) {
            const json doc = ReadJson(p);
            for (auto& [book, v] : doc.items()) {
                FiveBookToc toc;
                // A book's value is a pair: its start [volume, page], then an object from section
                // number to that section's start.
                toc.start = {Num(v.at(0).at(0)), Num(v.at(0).at(1))};
                for (auto& [section, start] : v.at(1).items())
                    toc.sections[std::stoi(section)] = {Num(start.at(0)), Num(start.at(1))};
                t.fiveBooksToc[std::stoi(book)] = std::move(toc);
            }
        });
        return;
    case Part::ThaiScriptToc:
        LoadOne(dir / TOC_TH_FILE, [&](const auto& p) { t.thaiScriptToc = ReadToc(ReadJson(p)); });
        return;
    case Part::RomanTitles:
        LoadOne(dir / TITLES_RM_FILE, [&](const auto& p) { t.romanScriptTitles = ReadTitles(ReadJson(p)); });
        return;
    case Part::ThaiTitles:
        LoadOne(dir / TITLES_TH_FILE, [&](const auto& p) { t.thaiScriptTitles = ReadTitles(ReadJson(p)); });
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
            // Blank lines are kept as empty names, since the index of a line stands for its
            // volume. A final newline adds no extra name: "a\nb\n" gives two. Trailing white space
            // goes, including the '\r' of Windows line ends.
            while (start < text.size()) {
                auto end = text.find('\n', start);
                if (end == std::string::npos) end = text.size();
                std::string line = text.substr(start, end - start);
                while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
                t.romanBookNames.push_back(std::move(line));
                start = end + 1;
            }
        });
        return;
    case Part::RomanMapping:
        LoadOne(dir / MAP_CST_FILE, [&](const auto& p) {
            ReadNumberTree(ReadText(p), [&](const std::vector<int>& keys, const std::vector<int>& values) {
                // Positions come flattened, three numbers each: [[1,5,0],[1,6,0]] arrives as six
                // values. An empty array passes the test as a page without positions.
                if (keys.size() != 2 || values.size() % 3 != 0) throw ResourceError("not volume/page -> positions");
                t.romanMappingTable.Put(PackKey(keys[0], keys[1]), values);
            });
            t.romanMappingTable.Finish();
        });
        return;
    case Part::RomanReverseMapping:
        LoadOne(dir / MAP_CST_R_FILE, [&](const auto& p) {
            ReadNumberTree(ReadText(p), [&](const std::vector<int>& keys, const std::vector<int>& values) {
                if (keys.size() != 3 || values.size() != 2) throw ResourceError("not pivot position -> volume, page");
                t.romanReverseMappingTable.Put(PackKey(keys[0], keys[1], keys[2]), values);
            });
            t.romanReverseMappingTable.Finish();
        });
        return;
    // Not a table: it gives the loops their end and the arrays of OnFirstUse their size.
    case Part::Count:
        return;
    }
}

// onFirstUse_ stays null here, which tells Need and ItemTable that the members are complete. The
// first file that fails ends the load with its exception.
ResourceTables ResourceTables::Load(const std::filesystem::path& dir) {
    ResourceTables t;
    for (int part = 0; part < int(Part::Count); ++part) t.LoadPart(Part(part), dir);
    return t;
}

// Flags and locks share the index of their Part, so threads that ask for different tables do not
// wait for each other.
struct ResourceTables::OnFirstUse {
    std::filesystem::path dir;
    // A flag and a lock per table rather than std::call_once: a read that throws must leave the
    // table unread for the next ask, and call_once's retry after an exception hangs where
    // pthread_once does not unwind (the thread sanitizer's, among others).
    std::array<std::atomic<bool>, std::size_t(Part::Count)> read{};
    std::array<std::mutex, std::size_t(Part::Count)> locks;
    // The table of items read key by key until it is read whole, under the lock of its part:
    // where the file's sections lie (read once, when the first key is asked for).
    std::optional<TableFileIndex> itemSections;
};

// Opens no file: a missing folder shows only when an accessor first needs a table from it.
ResourceTables ResourceTables::OpenOnFirstUse(const std::filesystem::path& dir) {
    ResourceTables t;
    t.onFirstUse_ = std::make_shared<OnFirstUse>();
    t.onFirstUse_->dir = dir;
    return t;
}

void ResourceTables::Need(Part part) const {
    if (!onFirstUse_) return;
    auto& read = onFirstUse_->read[std::size_t(part)];
    // Pairs with the release store below: a thread that sees true here also sees the filled table,
    // and takes no lock.
    if (read.load(std::memory_order_acquire)) return;
    std::lock_guard lock(onFirstUse_->locks[std::size_t(part)]);
    // Another thread may have read the table while this one waited for the lock. Without this
    // second look it would be read twice, and romanBookNames would hold each name twice.
    if (read.load(std::memory_order_relaxed)) return;
    // A failed read leaves its flag unset: the next ask reads (and reports) again.
    const_cast<ResourceTables*>(this)->LoadPart(part, onFirstUse_->dir);
    read.store(true, std::memory_order_release);
}

// Tables already read are skipped, and the first failure leaves the later ones unread. Accessors
// may be called from other threads meanwhile, as Need locks each part.
void ResourceTables::ReadAll() const {
    for (int part = 0; part < int(Part::Count); ++part) Need(Part(part));
}

const std::unordered_map<std::string, std::string>& ResourceTables::BookNames() const {
    Need(Part::BookNames);
    return bookNames;
}
// Once the whole file is read here, ItemTable answers without its lock.
const std::unordered_map<std::string, IntKeyTable>& ResourceTables::BookItems() const {
    Need(Part::BookItems);
    return bookItems;
}
// Looks first in memory, then reads the section of this key alone and keeps it in bookItems. The
// pointer leads into that map, so it is good only as long as these tables exist.
const IntKeyTable* ResourceTables::ItemTable(const std::string& key) const {
    auto find = [&]() -> const IntKeyTable* {
        auto it = bookItems.find(key);
        return it == bookItems.end() ? nullptr : &it->second;
    };
    // Read whole (or loaded whole): nothing is added any more, so no lock is needed.
    if (!onFirstUse_ || onFirstUse_->read[std::size_t(Part::BookItems)].load(std::memory_order_acquire)) return find();
    // The same lock Need takes for BookItems, so reading one key and reading the whole file cannot
    // change the map at the same time.
    std::lock_guard lock(onFirstUse_->locks[std::size_t(Part::BookItems)]);
    if (const IntKeyTable* table = find()) return table;
    // The whole file was read while this thread waited, so a key not found now has no section.
    if (onFirstUse_->read[std::size_t(Part::BookItems)].load(std::memory_order_relaxed)) return nullptr;
    // Elements of an unordered map stay where they are when others are added: a table handed out
    // earlier stays valid while later keys are read.
    LoadOne(onFirstUse_->dir / BOOK_ITEM_FILE, [&](const auto& p) {
        // The index is kept for later keys. A key without a section adds nothing to the map, so
        // the next ask for it searches the index again and returns null again.
        if (!onFirstUse_->itemSections) onFirstUse_->itemSections = TableFileIndex::Read(p);
        if (auto table = onFirstUse_->itemSections->ReadInts(key))
            const_cast<ResourceTables*>(this)->bookItems.emplace(key, std::move(*table));
    });
    return find();
}
const std::unordered_map<std::string, IntKeyTable>& ResourceTables::VolumeTable() const {
    Need(Part::VolumeTable);
    return volumeTable;
}
const PageMap& ResourceTables::MapMcToSiam() const {
    Need(Part::McMap);
    return mapMcToSiam;
}
const PageMap& ResourceTables::MapMsToSiam() const {
    Need(Part::MsMap);
    return mapMsToSiam;
}
const IntKeyTable& ResourceTables::ScriptItems() const {
    Need(Part::ScriptItems);
    return scriptItems;
}
const std::map<int, FiveBookToc>& ResourceTables::FiveBooksToc() const {
    Need(Part::FiveBooksToc);
    return fiveBooksToc;
}
const TocNode& ResourceTables::ThaiScriptToc() const {
    Need(Part::ThaiScriptToc);
    return thaiScriptToc;
}
const std::map<int, std::array<std::string, 2>>& ResourceTables::RomanScriptTitles() const {
    Need(Part::RomanTitles);
    return romanScriptTitles;
}
const std::map<int, std::array<std::string, 2>>& ResourceTables::ThaiScriptTitles() const {
    Need(Part::ThaiTitles);
    return thaiScriptTitles;
}
const std::vector<std::string>& ResourceTables::RomanBookNames() const {
    Need(Part::RomanNames);
    return romanBookNames;
}
const IntKeyTable& ResourceTables::RomanMappingTable() const {
    Need(Part::RomanMapping);
    return romanMappingTable;
}
const IntKeyTable& ResourceTables::RomanReverseMappingTable() const {
    Need(Part::RomanReverseMapping);
    return romanReverseMappingTable;
}

}  // namespace pv

namespace pv {

namespace {
void WriteJson(const std::filesystem::path& path, const json& j) { WriteFileAtomically(path, j.dump() + "\n"); }

// The root is written with its items alone. Other nodes carry name and info too, and a node
// without children gets an empty items array.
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
    // The JSON object sorts its keys as text, so "10" stands before "2". ReadTitles does not
    // depend on that order.
    for (const auto& [volume, pair] : titles) j[std::to_string(volume)] = {pair[0], pair[1]};
    return j;
}

// Takes the map by value so that its tables can be moved into the file while the caller's stay
// whole.
void WritePageMap(PageMap map, const std::filesystem::path& path) {
    TableFile file;
    file.ints["page"] = std::move(map.pageToPivot);
    file.ints["item"] = std::move(map.pivotToPage);
    file.Write(path);
}
}  // namespace

// Writes the members as they stand and reads nothing first, so tables opened on first use need
// ReadAll before this. It is not const because Finish is called on three of the tables.
void ResourceTables::Save(const std::filesystem::path& dir) {
    {
        TableFile file;
        // Creates the section even when there are no names, since LoadPart refuses a file without
        // it.
        auto& names = file.texts["names"];
        for (const auto& [k, v] : bookNames) names[k] = v;
        file.Write(dir / BOOK_NAME_FILE);
    }
    {
        TableFile file;
        for (auto& [k, v] : bookItems) file.ints[k] = v;
        file.Write(dir / BOOK_ITEM_FILE);
    }
    {
        TableFile file;
        for (auto& [k, v] : volumeTable) file.ints[k] = v;
        file.Write(dir / MAPS_FILE);
    }
    WritePageMap(mapMcToSiam, dir / MC_MAP_FILE);
    WritePageMap(mapMsToSiam, dir / MS_MAP_FILE);

    scriptItems.Finish();
    json items = json::object();
    for (std::size_t i = 0; i < scriptItems.Size(); ++i) {
        auto key = scriptItems.KeyAt(i);
        // KeyPart gives the numbers back in the order they were packed, so the nesting is volume,
        // item, sub-volume. The page is written as a bare number, which the reader hands over as a
        // leaf of one value.
        items[std::to_string(KeyPart(key, 0))][std::to_string(KeyPart(key, 1))][std::to_string(KeyPart(key, 2))] =
            scriptItems.ValuesAt(i)[0];
    }
    WriteJson(dir / CT_ITEMS_FILE, items);

    json toc = json::object();
    for (const auto& [book, entry] : fiveBooksToc) {
        json sections = json::object();
        for (const auto& [section, start] : entry.sections) sections[std::to_string(section)] = {start[0], start[1]};
        // These braces make an array of two, the start and the sections. The library would build
        // an object from them only if each element were itself a pair beginning with a string.
        toc[std::to_string(book)] = {json{entry.start[0], entry.start[1]}, sections};
    }
    WriteJson(dir / BT_TOC_FILE, toc);
    WriteJson(dir / TOC_TH_FILE, TocToJson(thaiScriptToc, true));
    WriteJson(dir / TITLES_RM_FILE, TitlesToJson(romanScriptTitles));
    WriteJson(dir / TITLES_TH_FILE, TitlesToJson(thaiScriptTitles));

    std::string names;
    // An empty name still gets its newline, so the names after it keep their volume when the file
    // is read.
    for (const auto& name : romanBookNames) names += name + "\n";
    WriteFileAtomically(dir / ROMAN_NAMES_FILE, names);

    romanMappingTable.Finish();
    json map = json::object();
    for (std::size_t i = 0; i < romanMappingTable.Size(); ++i) {
        auto key = romanMappingTable.KeyAt(i);
        auto flat = romanMappingTable.ValuesAt(i);
        // Made an array from the start, so a page without positions is written as [] and not as
        // null, which the reader would reject.
        json positions = json::array();
        // Six values give triples at 0 and 3. The bound p + 2 keeps the last read inside the span.
        for (std::size_t p = 0; p + 2 < flat.size(); p += 3) positions.push_back({flat[p], flat[p + 1], flat[p + 2]});
        map[std::to_string(KeyPart(key, 0))][std::to_string(KeyPart(key, 1))] = positions;
    }
    WriteJson(dir / MAP_CST_FILE, map);

    romanReverseMappingTable.Finish();
    json reverse = json::object();
    for (std::size_t i = 0; i < romanReverseMappingTable.Size(); ++i) {
        auto key = romanReverseMappingTable.KeyAt(i);
        auto at = romanReverseMappingTable.ValuesAt(i);
        // The three key parts nest as pivot volume, item, sub-volume, and the value is a pair, the
        // exact shape LoadPart demands for this file.
        reverse[std::to_string(KeyPart(key, 0))][std::to_string(KeyPart(key, 1))][std::to_string(KeyPart(key, 2))] = {
            at[0], at[1]};
    }
    WriteJson(dir / MAP_CST_R_FILE, reverse);
}

}  // namespace pv

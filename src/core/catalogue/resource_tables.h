// The resource tables read from resourcesDir, all at start or each when first asked for, and
// kept for the whole run.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/catalogue/table_file.h"

namespace pv {

// A page map of an edition with its own pagination (thaimc, thaims): both key forms.
struct PageMap {
    IntKeyTable pageToPivot;  // "v%d-p%d" (volume, page) -> [pivot item, sub-volume]
    IntKeyTable pivotToPage;  // "v%d-%d-i%d" (pivot volume, sub-volume, item) -> [page]

    // Pivot (item, sub-volume) of a page of the mapped edition.
    std::optional<std::pair<int, int>> PivotOfPage(int volume, int page) const;
    // Page of the mapped edition where a pivot item stands.
    std::optional<int> PageOfPivot(int volume, int subVolume, int item) const;
};

// A start position [volume, page].
using VolumePage = std::array<int, 2>;

struct FiveBookToc {
    VolumePage start{};
    std::map<int, VolumePage> sections;
};

struct TocNode {
    std::string name;
    VolumePage info{};
    std::vector<TocNode> items;
};

struct ResourceTables {
    // book_name: "%s_%s" of edition code and volume -> book name.
    std::unordered_map<std::string, std::string> bookNames;
    // book_item: edition key -> (volume, sub-volume, item) -> pages, first where it begins.
    std::unordered_map<std::string, IntKeyTable> bookItems;
    // maps: edition key -> (pivot volume, sub-volume, item) -> [edition volume].
    std::unordered_map<std::string, IntKeyTable> volumeTable;
    PageMap mapMcToSiam;
    PageMap mapMsToSiam;
    // ct_items.json: (volume, item, sub-volume) -> [page].
    IntKeyTable scriptItems;
    std::map<int, FiveBookToc> fiveBooksToc;
    TocNode thaiScriptToc;
    std::map<int, std::array<std::string, 2>> romanScriptTitles;
    std::map<int, std::array<std::string, 2>> thaiScriptTitles;
    std::vector<std::string> romanBookNames;  // index 0 is volume 1
    // map_cst.json: (volume, page) -> pivot positions, flattened triples [volume, item, sub].
    IntKeyTable romanMappingTable;
    // map_cst_r.json: (pivot volume, item, sub-volume) -> [volume, page].
    IntKeyTable romanReverseMappingTable;

    // Reads every table; throws ResourceError naming the file that is missing or damaged.
    static ResourceTables Load(const std::filesystem::path& resourcesDir);
    // Reads each table the first time it is asked for through the accessors below (once, from
    // whichever thread asks first): a command that needs one table does not wait for the rest.
    // A missing or damaged file throws ResourceError from the accessor, on every ask.
    static ResourceTables OpenOnFirstUse(const std::filesystem::path& resourcesDir);
    // Reads every table not read yet when they were opened on first use (a window reads them on a
    // worker once it is shown); throws ResourceError as the accessors do.
    void ReadAll() const;
    // Writes every table in the form Load reads (the data builder); deterministic.
    void Save(const std::filesystem::path& resourcesDir);

    // The tables above, read first when they were opened on first use.
    const std::unordered_map<std::string, std::string>& BookNames() const;
    const std::unordered_map<std::string, IntKeyTable>& BookItems() const;
    const std::unordered_map<std::string, IntKeyTable>& VolumeTable() const;
    const PageMap& MapMcToSiam() const;
    const PageMap& MapMsToSiam() const;
    const IntKeyTable& ScriptItems() const;
    const std::map<int, FiveBookToc>& FiveBooksToc() const;
    const TocNode& ThaiScriptToc() const;
    const std::map<int, std::array<std::string, 2>>& RomanScriptTitles() const;
    const std::map<int, std::array<std::string, 2>>& ThaiScriptTitles() const;
    const std::vector<std::string>& RomanBookNames() const;
    const IntKeyTable& RomanMappingTable() const;
    const IntKeyTable& RomanReverseMappingTable() const;

    // The book name of an edition's volume, or empty.
    std::string BookName(const std::string& code, int volume) const;
    // The table of items of one edition key, or null when it has none. Opened on first use, this
    // reads that key's section of the file alone until the whole table is asked for: a command
    // about one edition does not read every edition's items.
    const IntKeyTable* ItemTable(const std::string& key) const;
    // Pages of an item, empty when the edition key or item is unknown.
    std::span<const std::int32_t> ItemPages(const std::string& key, int volume, int subVolume, int item) const;

    // The tables, one per file, in the order Load reads them.
    enum class Part {
        BookNames,
        BookItems,
        VolumeTable,
        McMap,
        MsMap,
        ScriptItems,
        FiveBooksToc,
        ThaiScriptToc,
        RomanTitles,
        ThaiTitles,
        RomanNames,
        RomanMapping,
        RomanReverseMapping,
        Count
    };

private:
    struct OnFirstUse;
    // Reads one table's file into its member.
    void LoadPart(Part part, const std::filesystem::path& dir);
    // Reads the table when it was opened on first use and is not read yet.
    void Need(Part part) const;
    // Set by OpenOnFirstUse only; shared so that the tables stay movable.
    std::shared_ptr<OnFirstUse> onFirstUse_;
};

}  // namespace pv

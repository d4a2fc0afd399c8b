// The engine of each edition: page text, titles, counts and comparison rules. Each names its
// edition by CODE (a row of the edition table, catalogue/editions.h) and is listed in MakeEngine.
#pragma once

#include <memory>

#include "core/read/engine.h"

namespace pv::read {

// The thai edition, and the base of pali, palinew and thaimm, which share its text-bound page
// query and its title pattern.
class ThaiRoyalEngine : public Engine {
public:
    static constexpr const char* CODE = "thai";
    ThaiRoyalEngine();
    PageStatement PrepareStatement(int volume, int page) const override;
    std::string GetTitle(std::optional<int> volume) const override;

protected:
    // Lets a derived edition pass its own code and path. Each derived class declares its own CODE,
    // which hides this one, so CODE in its constructor names its own database.
    ThaiRoyalEngine(std::string code, const std::string& path) : Engine(std::move(code), path) {}
    // "<title> เล่มที่ <volume in Thai digits>", or the title alone.
    std::string Titled(const std::string& title, std::optional<int> volume) const;
};

// Page text passes through a Pali conversion on its way out of GetPage, so callers never receive
// the stored spelling from that method. PaliSiamNewEngine inherits this step.
class PaliSiamEngine : public ThaiRoyalEngine {
public:
    static constexpr const char* CODE = "pali";
    PaliSiamEngine();
    // Holds for palinew too, which does not override it.
    bool HasPdf() const override { return true; }
    std::optional<std::string> GetPage(int volume, int page) override;
    std::string GetTitle(std::optional<int> volume) const override;
    std::string ConvertSpecialCharacters(const std::string& text) const override;

protected:
    PaliSiamEngine(std::string code, const std::string& path) : ThaiRoyalEngine(std::move(code), path) {}
    // Stated again although the values are plain, so that this layout does not depend on what the
    // classes above declare.
    RowPositions Positions() const override { return {1, 2, 3, 4}; }
};

// Differs from pali in its columns and in appending the footer to the content; conversion and page
// query are inherited.
class PaliSiamNewEngine : public PaliSiamEngine {
public:
    static constexpr const char* CODE = "palinew";
    PaliSiamNewEngine();
    // Books are looked up under the code of pali, while CODE still selects this edition's own
    // database.
    std::string BookCode() const override { return "pali"; }
    std::optional<std::string> GetContent(const PageRecord& record) const override;
    std::string GetTitle(std::optional<int> volume) const override;

protected:
    RowPositions Positions() const override;
};

// Holds the pivot's volumes in another order, so comparison needs arithmetic on the volume number
// alone; the page, item and sub arguments of the two conversions are unused.
class ThaiDorvanEngine : public Engine {
public:
    static constexpr const char* CODE = "thaidv";
    ThaiDorvanEngine();
    PageStatement PrepareStatement(int volume, int page) const override;
    std::string GetTitle(std::optional<int> volume) const override;
    int GetComparingVolume(int volume, int page) override;
    int ConvertVolume(int volume, int item, int sub) override;

protected:
    RowPositions Positions() const override;
};

// Divides the text into volumes of its own. Going to the pivot, the volume is read from the page's
// row; coming back, it is found in the catalogue's volume table by item and sub-volume.
class ThaiMahaMakutEngine : public ThaiRoyalEngine {
public:
    static constexpr const char* CODE = "thaimm";
    ThaiMahaMakutEngine();
    std::string GetTitle(std::optional<int> volume) const override;
    // Needs a real page: the answer is stored per row, so the volume alone does not determine it.
    int GetComparingVolume(int volume, int page) override;
    SubItem GetSubItem(int volume, int page, int item) override;
    int ConvertVolume(int volume, int item, int sub) override;
    // A volume with a single sub-volume numbers it 1, whichever pivot sub-volume it holds.
    int ConvertItemToPage(int volume, int item, int sub, bool checked) override;

protected:
    RowPositions Positions() const override;
};

// thaimc, and the base of thaimc2: own pagination mapped to the pivot by a page map.
class ThaiMahaChulaEngine : public Engine {
public:
    static constexpr const char* CODE = "thaimc";
    ThaiMahaChulaEngine();
    PageStatement PrepareStatement(int volume, int page) const override;
    std::optional<std::string> GetContent(const PageRecord& record) const override;
    std::string GetTitle(std::optional<int> volume) const override;
    SubItem GetSubItem(int volume, int page, int item) override;
    int ConvertItemToPage(int volume, int item, int sub, bool checked) override;
    bool CanSelectComparingItem() const override { return false; }

protected:
    ThaiMahaChulaEngine(std::string code, const std::string& path) : Engine(std::move(code), path) {}
    RowPositions Positions() const override;
    // Override this when an edition's pages differ from those of thaimc; GetSubItem and the
    // checked ConvertItemToPage then follow without change.
    virtual const PageMap& Map() const;
    // Content at 4, display at 5, footer at 7 (thaimc2, thaims).
    static RowPositions FooterLayout();
    // Read by PrepareStatement on each query. A derived class over a database with integer columns
    // sets it to false in its constructor body, once the base that owns it has been built; left
    // alone, arguments are bound as padded text.
    bool textArguments_ = true;
};

// Shares the page map and conversions of thaimc; its columns, titles and integer arguments are its
// own.
class ThaiMahaChula2Engine : public ThaiMahaChulaEngine {
public:
    static constexpr const char* CODE = "thaimc2";
    ThaiMahaChula2Engine();
    // Makes book lookups use the thaimc entry, while Code() keeps giving this edition's code to
    // the item lists.
    std::string BookCode() const override { return "thaimc"; }
    std::string GetTitle(std::optional<int> volume) const override;

protected:
    RowPositions Positions() const override;
};

// Inherits the conversions of thaimc but feeds them its own page map; its columns follow the
// layout shared with thaimc2.
class ThaiSupremeEngine : public ThaiMahaChulaEngine {
public:
    static constexpr const char* CODE = "thaims";
    ThaiSupremeEngine();
    std::string GetTitle(std::optional<int> volume) const override;

protected:
    RowPositions Positions() const override;
    const PageMap& Map() const override;
};

// A Pali edition whose items are tied to the pivot through the thaimc edition rather than
// directly, so its comparisons depend on the thaimc item lists as well as its own.
class PaliMahaChulaEngine : public ThaiMahaChulaEngine {
public:
    static constexpr const char* CODE = "palimc";
    PaliMahaChulaEngine();
    int GetTotalPages(int volume) override;
    std::string GetTitle(std::optional<int> volume) const override;
    SubItem GetSubItem(int volume, int page, int item) override;
    std::string ConvertSpecialCharacters(const std::string& text) const override;

protected:
    // Names are taken from the pali edition, not from thaimc, whose class this one extends.
    std::string NamesCode() const override { return "pali"; }
    RowPositions Positions() const override;
};

// Stands apart from the pivot: it offers no editions to compare with and passes item numbers
// through unconverted. ThaiVinayaEngine builds on its columns and queries and turns comparison on
// again.
class ThaiPocketBookEngine : public Engine {
public:
    static constexpr const char* CODE = "thaipb";
    ThaiPocketBookEngine();
    PageStatement PrepareStatement(int volume, int page) const override;
    int GetTotalPages(int volume) override;
    int GetFirstPageNumber(int) const override { return 1; }
    std::string GetTitle(std::optional<int> volume) const override;
    std::string GetSubtitle(int volume, std::optional<int> section) const override;
    std::vector<std::string> GetCompareChoices() const override { return {}; }
    // The item keeps its number and is placed in sub-volume 1, whatever the volume and page.
    SubItem GetSubItem(int, int, int item) override { return {item, 1}; }
    bool CanSelectComparingItem() const override { return false; }

protected:
    ThaiPocketBookEngine(std::string code, const std::string& path) : Engine(std::move(code), path) {}
    RowPositions Positions() const override;
};

// Reuses the pocket book storage but can be compared: its items are read from bracketed numbers in
// the page text, and its volumes map to the pivot's by a fixed shift.
class ThaiVinayaEngine : public ThaiPocketBookEngine {
public:
    static constexpr const char* CODE = "thaivn";
    ThaiVinayaEngine();
    std::string GetTitle(std::optional<int> volume) const override;
    std::string GetSubtitle(int volume, std::optional<int> section) const override;
    // Brings back the catalogue's visible choices, which the base class replaces with an empty
    // list.
    std::vector<std::string> GetCompareChoices() const override;
    std::vector<int> GetItems(int volume, int page) override;
    int GetComparingVolume(int volume, int page) override;
    bool CanSelectComparingItem() const override { return true; }
};

// Reads a table of a different shape from the other editions, so it replaces both the query and
// the row reading; titles, sections and page counts come from fixed tables.
class ThaiFiveBooksEngine : public Engine {
public:
    static constexpr const char* CODE = "thaibt";
    ThaiFiveBooksEngine();
    PageStatement PrepareStatement(int volume, int page) const override;
    int GetTotalPages(int volume) override;
    // Volume 3 starts its numbering at 819 and the others at 1, so a page number in it is not a
    // position counted from the start of the volume.
    int GetFirstPageNumber(int volume) const override { return volume == 3 ? 819 : 1; }
    std::optional<std::string> GetPage(int volume, int page) override;
    std::string GetTitle(std::optional<int> volume) const override;
    std::string GetSubtitle(int volume, std::optional<int> section) const override;
    std::vector<std::string> GetCompareChoices() const override { return {}; }
    SubItem GetSubItem(int, int, int item) override { return {item, 1}; }

protected:
    // Takes the place of reading by column positions, so this class declares no Positions of its
    // own.
    PageRecord ProcessResult(SQLite::Statement& row) const override;
};

// The two script editions: numbering from SCRIPT_ITEMS.
class ScriptEngine : public Engine {
public:
    PageStatement PrepareStatement(int volume, int page) const override;
    int GetTotalPages(int volume) override;
    std::vector<int> GetSubItemsInVolume(int volume) const override;
    std::vector<int> GetItemsInVolume(int volume, int sub) const override;
    int ConvertItemToPage(int volume, int item, int sub, bool checked) override;
    bool CanSelectComparingItem() const override { return false; }

protected:
    // The class has no CODE of its own; the derived editions pass theirs along with the path.
    ScriptEngine(std::string code, const std::string& path) : Engine(std::move(code), path) {}
    RowPositions Positions() const override { return {1, 2, 3, 4}; }
};

// Adds to the shared script numbering a pair of tables, one per direction, that link its pages to
// pivot positions. The two directions are separate lookups, so a change to one table has to be
// matched in the other.
class RomanScriptEngine : public ScriptEngine {
public:
    static constexpr const char* CODE = "romanct";
    RomanScriptEngine();
    std::string GetTitle(std::optional<int> volume) const override;
    std::string GetSubtitle(int volume, std::optional<int> section) const override;
    std::string GetBookName(int volume) const override;
    PivotPosition ConvertToPivot(int volume, int page, int item) override;
    VolumeAndPage ConvertFromPivot(int volume, int item, int sub) override;

protected:
    std::string BookListNumber(int volume) const override;  // Arabic digits
};

// Takes its paging and numbering from ScriptEngine and its titles from its own table; unlike
// romanct it overrides neither pivot conversion and offers no editions to compare with.
class ThaiScriptEngine : public ScriptEngine {
public:
    static constexpr const char* CODE = "thaict";
    ThaiScriptEngine();
    std::string GetTitle(std::optional<int> volume) const override;
    std::string GetSubtitle(int volume, std::optional<int> section) const override;
    std::vector<std::string> GetCompareChoices() const override { return {}; }
};

// The engine of an edition code; throws std::invalid_argument naming a code without an engine,
// and EngineError when the database cannot be opened.
std::unique_ptr<Engine> MakeEngine(const std::string& code);

}  // namespace pv::read

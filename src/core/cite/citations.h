// Going to a reference of any scheme, and citing a page in every scheme it has: the one engine of
// the reading window's jump fields, the search box's "go to" and pothivan-cli goto and cite.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cite/citation_tables.h"
#include "core/cite/reference.h"

namespace pv::read {
class Model;
}

namespace pv::cite {

// Where a reference leads: a page of an edition, and the item it names (0 none).
struct Location {
    Scheme scheme = Scheme::SiamRath;
    std::string edition;
    int volume = 0, page = 0, item = 0;
    bool operator==(const Location&) const = default;
};

// A reference looked up: the place, or what is wrong with it (naming the part not understood or
// out of range).
// The kinds of wrong references, for a window that words them in its own language; the part
// named is the one as typed ("iv", "mn999").
// ItemNotOnPage: a Siam Rath reference whose item is not on its page (a slip, or the page of
// another printing); `item` and `itemPage` say where the item is.
enum class ReferenceProblem {
    None,
    UnknownForm,
    UnknownBook,
    VolumeOutOfRange,
    PageOutOfRange,
    ItemNotOnPage,
    NoSuchText,
    Other
};
struct Resolution {
    std::optional<Location> location;
    std::string error;
    ReferenceProblem problem = ReferenceProblem::None;
    std::string part;
    int item = 0, itemPage = 0;
};

struct Citation {
    Scheme scheme = Scheme::SiamRath;
    std::string text;  // "ม.มู. (บาลี) ๑๒/๘๔/๗๘", "M i 56", "mn10:12.1", "VRI m1 1.71", "Mya m1 1.70"
};

class Citations {
public:
    // Over the catalogue's data folder (the catalogue must be installed); without citation tables
    // (the demo set), or with damaged ones, only the Siam Rath form is understood.
    explicit Citations(const std::filesystem::path& resourcesDir);
    ~Citations();

    // Goes to what was typed in edition `edition`: the page there, or in the pivot when that
    // edition does not hold the passage.
    Resolution GoTo(std::string_view typed, const std::string& edition);
    // The citations of a page of an edition, one per scheme that has the page (in SCHEMES order).
    // Throws std::invalid_argument naming an unknown edition, volume or page.
    std::vector<Citation> Cite(const std::string& edition, int volume, int page);
    // The citation of that page in one scheme, nullopt when the scheme does not reach it.
    std::optional<Citation> CiteAs(Scheme scheme, const std::string& edition, int volume, int page);

    const CitationTables* Tables() const { return tables_.get(); }

private:
    // The pivot page of a reading, or the error.
    struct PivotPlace {
        PivotPage at;
        int item = 0;
    };
    std::optional<PivotPlace> ToPivot(const Reference& r, Resolution& error);
    std::optional<PivotPlace> SiamRathToPivot(const Reference& r, Resolution& error);
    std::optional<PivotPlace> AnchorToPivot(char edition, const std::vector<std::string>& books,
                                            const std::string& name, int volume, int page, Resolution& error);
    Location InEdition(Scheme scheme, const PivotPlace& place, const std::string& edition);
    // The pivot page of a page of an edition and the item to cite it by: in the pivot, the first
    // item that begins on the page; elsewhere the item the page begins with, on the pivot page
    // where that item begins (nullopt when the page has no place in the pivot).
    std::optional<PivotPlace> PivotOf(const std::string& edition, int volume, int page);
    read::Model& Pivot();

    std::unique_ptr<CitationTables> tables_;
    std::string tablesProblem_;  // why the tables could not be read
    std::unique_ptr<read::Model> pivot_, other_;
};

}  // namespace pv::cite

// The link between a root text and its commentaries, paragraph by paragraph, and its translations,
// segment by segment: the page engines of the editions built from sources of their own (a
// commentary's paragraphs know their place in the pivot; a translation's pages are the pivot's),
// the paragraph of a root page under the caret, and the commentary pages that explain a root page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/read/engine.h"
#include "core/read/model.h"

namespace pv::read {

// Where the root editions' numbered paragraphs begin on their pages (written by the data builder).
inline constexpr const char* ITEM_STARTS_FILE = "item_starts.sqlite";

// A numbered paragraph on a commentary page: its number, its characters in the page's text.
struct ParagraphPlace {
    int volume = 0, page = 0, item = 0;
    int start = 0, end = 0;
    bool operator==(const ParagraphPlace&) const = default;
};

// A commentary or sub-commentary edition (an edition table row with a commentary level): one
// volume per book, its volumes named in its database, its paragraphs mapped to the pivot.
class CommentaryEngine : public Engine {
public:
    explicit CommentaryEngine(const std::string& code);
    PageStatement PrepareStatement(int volume, int page) const override;
    int GetTotalPages(int volume) override;
    std::string GetTitle(std::optional<int> volume) const override;
    std::string GetSubtitle(int volume, std::optional<int> section) const override;
    std::string GetBookName(int volume) const override;
    std::vector<std::string> GetBookListItems() const override;
    std::vector<std::string> GetCompareChoices() const override { return {}; }
    SubItem GetSubItem(int, int, int item) override { return {item, 1}; }
    int ConvertItemToPage(int volume, int item, int sub, bool checked) override;
    PivotPosition ConvertToPivot(int volume, int page, int item) override;
    VolumeAndPage ConvertFromPivot(int volume, int item, int sub) override;
    bool CanSelectComparingItem() const override { return false; }

    // The paragraph that explains a pivot position: the one of the same number, else the nearest
    // preceding one of its sub-volume; none when the commentary reaches nothing there.
    std::optional<ParagraphPlace> PlaceOfPivot(const PivotPosition& pivot);
    // The numbered paragraphs of a page, in order (one that runs on from the page before first).
    std::vector<ParagraphPlace> ParagraphsOnPage(int volume, int page);

protected:
    RowPositions Positions() const override { return {1, 2, 3, 4}; }

private:
    std::vector<std::string> names_;  // index 0 is volume 1
    int level_ = 1;
    bool roman_ = false;
};

// A translation edition (a row of the edition table that translates a root edition): its page of
// a volume and number holds the segments that begin on the root's page of that volume and number.
class TranslationEngine : public CommentaryEngine {
public:
    explicit TranslationEngine(const std::string& code);
    // "คำแปลภาษาอังกฤษ (SuttaCentral)", then the volume's name.
    std::string GetTitle(std::optional<int> volume) const override;

    struct Segment {
        std::string id, pali, text;  // text: empty where the source has no translation
        int start = 0, end = 0;      // its characters in the page's text
    };
    std::vector<Segment> SegmentsOnPage(int volume, int page);
    bool HasSegments(int volume, int page);

private:
    std::string name_;
};

// The numbered item of a root page whose paragraph holds the character `offset` (the last one
// beginning at or before it); the page's first item when the data set does not say where its
// paragraphs begin; none on a page without items.
std::optional<int> ItemAtOffset(Model& root, int volume, int page, int offset);

// The characters of a root page that an item's paragraph takes: from where it begins (0 when it
// runs on from the page before) to where the next one begins, else to `length`; none when the
// data set does not say where the page's paragraphs begin or the item is not on the page.
std::optional<std::pair<int, int>> ItemSpan(Model& root, int volume, int page, int item, int length);

// A commentary page and the numbers of its paragraphs that explain a root page.
struct ExplainingPage {
    std::string code;
    int volume = 0, page = 0;
    std::vector<int> paragraphs;
};
// The commentary pages explaining the items of a root page, in the commentary's order.
std::vector<ExplainingPage> ExplainingPages(Model& root, int volume, int page, CommentaryEngine& commentary);

}  // namespace pv::read

// The options a search ran with besides its keywords: the Buddha's-words restriction and the
// chosen volumes. They are part of a search's history key, so that the same keywords searched
// with other options keep a row, a count and marks of their own.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pv::search {

struct SearchOptions {
    bool buddhawaj = false;
    // Volume indices (from 0) of a custom choice, ascending; empty for all volumes.
    std::vector<int> volumes;
    // Loose matching of Pali (loose_match.h), for an edition whose text is Pali.
    bool loose = false;
    bool operator==(const SearchOptions&) const = default;
    bool IsDefault() const { return !buddhawaj && !loose && volumes.empty(); }
};

// " [พุทธวจน; ไม่เคร่งครัด; เล่ม ๑-๕,๘]": the options as the end of a history key (volumes counted from 1,
// runs joined by "-", Thai digits); empty for a search with default options.
std::string OptionsSuffix(const SearchOptions& options);

// A history key split into its keywords and options. A key whose end does not read as options
// (an older row, or keywords that happen to end in brackets) is all keywords.
struct HistoryKeyParts {
    std::string keywords;
    SearchOptions options;
};
HistoryKeyParts SplitHistoryKey(const std::string& key);

}  // namespace pv::search

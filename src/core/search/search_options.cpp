/*
 * Turns search options into a bracketed suffix for a history key, and splits such a key back into
 * its keywords and options. Both directions depend on the same labels, the same order (buddhawaj,
 * loose, volumes) and the same "; " separator, so a change to one needs the same change to the
 * other. Volumes are 0-based in the options but written 1-based, in Thai digits. A key whose
 * ending does not parse completely is kept whole as keywords, with default options.
 */
#include "core/search/search_options.h"

#include <algorithm>
#include <cctype>

#include "core/utils/thai_text.h"

namespace pv::search {

namespace {
const std::string BUDDHAWAJ_LABEL = "พุทธวจน";
const std::string VOLUMES_LABEL = "เล่ม ";
const std::string LOOSE_LABEL = "ไม่เคร่งครัด";

// "1-5,8" of the 1-based volumes.
std::string VolumeRuns(std::vector<int> volumes) {
    std::sort(volumes.begin(), volumes.end());
    // Duplicates must go: a repeated volume would end a run early, since each run grows only by
    // steps of one. {0,1,2,3,4,7} gives "1-5,8".
    volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
    std::string out;
    for (std::size_t i = 0; i < volumes.size();) {
        std::size_t j = i;
        while (j + 1 < volumes.size() && volumes[j + 1] == volumes[j] + 1) ++j;
        if (!out.empty()) out += ",";
        out += std::to_string(volumes[i] + 1);
        if (j > i) out += "-" + std::to_string(volumes[j] + 1);
        i = j + 1;
    }
    return out;
}

std::optional<int> Number(const std::string& text) {
    // Six digits at most keeps std::stoi within int, so it cannot throw.
    if (text.empty() || text.size() > 6) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(text);
}

// The volume indices of "1-5,8"; none when the text is not such a list.
std::optional<std::vector<int>> ParseRuns(const std::string& text) {
    std::vector<int> volumes;
    std::size_t start = 0;
    // `<=` lets a trailing comma yield one last empty run, which Number rejects; empty text fails
    // the same way.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string run = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::size_t dash = run.find('-');
        auto first = Number(run.substr(0, dash));
        // A single number is a run of one. In "1-2-3" the part after the first dash is "2-3",
        // which Number refuses.
        auto last = dash == std::string::npos ? first : Number(run.substr(dash + 1));
        // The width limit bounds how many entries one run can add.
        if (!first || !last || *first < 1 || *last < *first || *last - *first > 10000) return std::nullopt;
        for (int v = *first; v <= *last; ++v) volumes.push_back(v - 1);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::sort(volumes.begin(), volumes.end());
    volumes.erase(std::unique(volumes.begin(), volumes.end()), volumes.end());
    return volumes;
}
}  // namespace

std::string OptionsSuffix(const SearchOptions& options) {
    if (options.IsDefault()) return {};
    std::string inside;
    if (options.buddhawaj) inside = BUDDHAWAJ_LABEL;
    if (options.loose) inside += (inside.empty() ? "" : "; ") + LOOSE_LABEL;
    if (!options.volumes.empty()) {
        if (!inside.empty()) inside += "; ";
        inside += VOLUMES_LABEL + ArabicToThai(VolumeRuns(options.volumes));
    }
    return " [" + inside + "]";
}

HistoryKeyParts SplitHistoryKey(const std::string& key) {
    HistoryKeyParts whole{key, {}};
    if (key.empty() || key.back() != ']') return whole;
    // The last " [" is taken, so earlier brackets stay in the keywords; at position 0 there would
    // be no keywords left.
    auto open = key.rfind(" [");
    if (open == std::string::npos || open == 0) return whole;
    std::string inside = key.substr(open + 2, key.size() - open - 3);
    SearchOptions options;
    std::size_t at = 0;
    if (inside.compare(0, BUDDHAWAJ_LABEL.size(), BUDDHAWAJ_LABEL) == 0) {
        options.buddhawaj = true;
        at = BUDDHAWAJ_LABEL.size();
        if (at < inside.size()) {
            // A lone leftover character also fails this test, so `at` never passes the end of
            // `inside`, where compare would throw.
            if (inside.compare(at, 2, "; ") != 0) return whole;
            at += 2;
        }
    }
    if (inside.compare(at, LOOSE_LABEL.size(), LOOSE_LABEL) == 0) {
        options.loose = true;
        at += LOOSE_LABEL.size();
        if (at < inside.size()) {
            if (inside.compare(at, 2, "; ") != 0) return whole;
            at += 2;
        }
    }
    if (at < inside.size()) {
        if (inside.compare(at, VOLUMES_LABEL.size(), VOLUMES_LABEL) != 0) return whole;
        auto volumes = ParseRuns(ThaiToArabic(inside.substr(at + VOLUMES_LABEL.size())));
        if (!volumes || volumes->empty()) return whole;
        options.volumes = std::move(*volumes);
    }
    if (options.IsDefault()) return whole;
    return {key.substr(0, open), options};
}

}  // namespace pv::search

/*
 * Keeps a short search history in memory and moves it to and from a text file. Append changes only
 * the list, so a caller must call Save to keep the change. Loaded() turns true once a file has
 * been read or a text appended, and a later Load of an absent file does not turn it back.
 */
#include "core/userdata/latest_searches.h"

#include <algorithm>

#include "core/utils/file_io.h"
#include "core/utils/strings.h"

namespace pv {

bool IsValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces, or -1 for an invalid
        // lead. For E0 B8 81, E0 gives 2, both followers match 10xxxxxx, and i advances by 3.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + std::size_t(n) >= s.size()) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80) return false;
        i += std::size_t(n) + 1;
    }
    return true;
}

void LatestSearches::Load(const std::filesystem::path& file) {
    items_.clear();
    auto text = ReadFileIfExists(file);
    if (!text) return;
    loaded_ = true;
    if (!IsValidUtf8(*text)) {
        WriteFileAtomically(file, "");
        return;
    }
    std::size_t start = 0;
    while (start < text->size()) {
        auto end = text->find('\n', start);
        // A last line without a newline ends at the end of the text; start then passes the size
        // and the loop stops.
        if (end == std::string::npos) end = text->size();
        std::string line = Trim(text->substr(start, end - start));
        if (!line.empty()) {
            items_.push_back(line);
            if (items_.size() > MAX_SEARCH_HISTORY) items_.erase(items_.begin());
        }
        start = end + 1;
    }
}

void LatestSearches::Save(const std::filesystem::path& file) const {
    std::filesystem::create_directories(file.parent_path());
    std::string text;
    for (const auto& item : items_) text += item + "\n";
    WriteFileAtomically(file, text);
}

void LatestSearches::Append(const std::string& raw) {
    std::string text = Trim(raw);
    if (text.empty()) return;
    loaded_ = true;
    if (std::find(items_.begin(), items_.end(), text) == items_.end()) items_.push_back(text);
    while (items_.size() > MAX_SEARCH_HISTORY) items_.erase(items_.begin());
}

}  // namespace pv

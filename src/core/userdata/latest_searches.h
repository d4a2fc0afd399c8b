// The latest searches of the search box: oldest first, at most 20, kept in a UTF-8 file with one
// search per line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pv {

inline constexpr std::size_t MAX_SEARCH_HISTORY = 20;

class LatestSearches {
public:
    // Reads the file: lines trimmed, empty ones skipped, the oldest dropped beyond 20. A file
    // that is not valid UTF-8 is emptied.
    void Load(const std::filesystem::path& file);
    // Writes the list (creating the configuration folder when missing).
    void Save(const std::filesystem::path& file) const;
    // A new, non-empty text goes to the end; a known one keeps its place.
    void Append(const std::string& text);
    const std::vector<std::string>& Items() const { return items_; }
    bool Loaded() const { return loaded_; }

private:
    std::vector<std::string> items_;
    bool loaded_ = false;
};

bool IsValidUtf8(const std::string& text);

}  // namespace pv

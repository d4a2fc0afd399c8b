// What a restart brings back: the edition chosen in the search window and the reading tabs that
// were open, each at its page. One small settings file of the configuration folder, rewritten
// whole when the main window closes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pv {

struct OpenReadingTab {
    std::string code;
    int volume = 0, page = 0;
    bool operator==(const OpenReadingTab&) const = default;
};

struct Session {
    std::string edition;               // empty: none stored
    std::vector<OpenReadingTab> tabs;  // in tab order
    bool operator==(const Session&) const = default;
};

// The file of the configuration folder.
std::filesystem::path SessionFile(const std::filesystem::path& configFolder);
// Throws std::runtime_error when the file cannot be written (the old one then stays whole).
void SaveSession(const std::filesystem::path& file, const Session& session);
// A missing, unreadable or damaged file gives an empty session; entries whose code is not an
// edition's, or whose place is not positive, are left out; at most MAX_RESTORED_TABS tabs.
Session LoadSession(const std::filesystem::path& file);
inline constexpr std::size_t MAX_RESTORED_TABS = 20;

}  // namespace pv

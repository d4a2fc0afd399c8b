/*
 * Writes the session as a JSON object and reads it back with every value checked. Loading is
 * tolerant by entry: a bad tab is skipped and the others are kept, while an exception discards
 * everything read so far.
 */
#include "core/userdata/session_store.h"

#include <nlohmann/json.hpp>

#include "core/catalogue/editions.h"
#include "core/utils/file_io.h"
#include "core/utils/json_depth.h"

namespace pv {

std::filesystem::path SessionFile(const std::filesystem::path& configFolder) { return configFolder / "session.json"; }

void SaveSession(const std::filesystem::path& file, const Session& session) {
    nlohmann::json tabs = nlohmann::json::array();
    for (const auto& tab : session.tabs)
        tabs.push_back({{"code", tab.code}, {"volume", tab.volume}, {"page", tab.page}});
    nlohmann::json j = {{"edition", session.edition}, {"tabs", tabs}};
    std::error_code ec;
    // An error here is not reported on its own; if the folder is really missing, the write that
    // follows fails.
    std::filesystem::create_directories(file.parent_path(), ec);
    WriteFileAtomically(file, j.dump(1));
}

Session LoadSession(const std::filesystem::path& file) {
    Session session;
    try {
        auto text = ReadFileIfExists(file);
        if (!text) return session;
        auto j = ParseJsonBounded(*text);
        if (!j.is_object()) return session;
        // An unknown edition code leaves the field empty, and the tabs are still read.
        if (auto e = j.find("edition"); e != j.end() && e->is_string() && FindEdition(e->get<std::string>()))
            session.edition = e->get<std::string>();
        auto tabs = j.find("tabs");
        if (tabs == j.end() || !tabs->is_array()) return session;
        for (const auto& t : *tabs) {
            // Counts accepted tabs, so skipped entries do not use up the limit.
            if (session.tabs.size() >= MAX_RESTORED_TABS) break;
            if (!t.is_object() || !t.contains("code") || !t["code"].is_string() || !t.contains("volume") ||
                !t["volume"].is_number_integer() || !t.contains("page") || !t["page"].is_number_integer())
                continue;
            OpenReadingTab tab{t["code"].get<std::string>(), 0, 0};
            // The numbers are read as long long and checked before narrowing to int, so an
            // oversized value is rejected rather than cut down. Volume must be 1 to 100000 and
            // page 0 to 1000000.
            long long volume = t["volume"].get<long long>(), page = t["page"].get<long long>();
            if (!FindEdition(tab.code) || volume < 1 || volume > 100000 || page < 0 || page > 1000000) continue;
            tab.volume = int(volume);
            tab.page = int(page);
            session.tabs.push_back(tab);
        }
    } catch (const std::exception&) {
        return {};
    }
    return session;
}

}  // namespace pv

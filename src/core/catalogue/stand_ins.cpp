/*
 * Saves a set of edition codes as a small JSON object and loads it back, treating a missing or
 * malformed list as an empty set.
 */
#include "core/catalogue/stand_ins.h"

#include <nlohmann/json.hpp>

#include "core/utils/file_io.h"

namespace pv {

void WriteStandIns(const std::filesystem::path& dir, const std::set<std::string>& codes) {
    WriteFileAtomically(dir / STAND_INS_FILE, nlohmann::json{{"stand_ins", codes}}.dump() + "\n");
}

std::set<std::string> ReadStandIns(const std::filesystem::path& dir) {
    std::set<std::string> codes;
    try {
        auto text = ReadFileIfExists(dir / STAND_INS_FILE);
        if (!text) return codes;
        // With exceptions turned off, malformed text parses to a discarded value, which is no
        // object, so the next check returns the empty set.
        auto doc = nlohmann::json::parse(*text, nullptr, false);
        if (!doc.is_object() || !doc.contains("stand_ins") || !doc["stand_ins"].is_array()) return codes;
        for (const auto& code : doc["stand_ins"])
            if (code.is_string()) codes.insert(code.get<std::string>());
    } catch (const std::exception&) {
        // A list that cannot be read marks nothing: the texts are shown as they are.
    }
    return codes;
}

}  // namespace pv

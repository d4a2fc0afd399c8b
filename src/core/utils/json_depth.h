// JSON reading with a bound on nesting: a damaged or hostile file of deeply nested arrays must
// give an error, not exhaust the stack while the document is built or freed.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace pv {

// Deeper than any table or settings file we write.
inline constexpr int MAX_JSON_DEPTH = 64;

// Parses `text`; throws nlohmann::json::exception on syntax errors and std::runtime_error when
// arrays and objects nest deeper than MAX_JSON_DEPTH. `Json` may be nlohmann::ordered_json, for
// readers that keep the members' order.
template <class Json = nlohmann::json>
Json ParseJsonBounded(const std::string& text) {
    return Json::parse(text, [](int depth, typename Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= MAX_JSON_DEPTH)
            throw std::runtime_error("JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
        return true;
    });
}

}  // namespace pv

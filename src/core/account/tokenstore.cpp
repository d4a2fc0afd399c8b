/*
 * Keeps one small JSON object in a file and reads that file anew for each lookup, so nothing is
 * cached between calls. The setters load the object, change their own members and write the whole
 * of it back, which keeps members they do not know. Content that does not parse as an object
 * counts as absent, so the next setter starts from an empty one.
 */
#include "core/account/tokenstore.h"

#include "core/utils/file_io.h"
#include "core/utils/json_depth.h"

namespace pv::account {

TokenStore::TokenStore(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<Json> TokenStore::Get() const {
    auto text = ReadFileIfExists(path_);
    if (!text) return std::nullopt;
    try {
        Json value = ParseJsonBounded<Json>(*text);
        if (!value.is_object()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TokenStore::Set(const std::string& token, const std::string& username) {
    Json object = Get().value_or(Json::object());
    object["token"] = token;
    object["username"] = username;
    Write(object);
}

void TokenStore::SetLastUpload(const std::string& timestamp) {
    Json object = Get().value_or(Json::object());
    object["last_upload"] = timestamp;
    Write(object);
}

void TokenStore::Clear() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

bool TokenStore::IsLoggedIn() const { return !Member("token").empty(); }

std::string TokenStore::Member(const std::string& key) const {
    auto object = Get();
    if (!object) return {};
    auto it = object->find(key);
    if (it == object->end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::string TokenStore::Serialize(const Json& object) {
    std::string line = "{";
    bool first = true;
    for (const auto& [key, value] : object.items()) {
        if (!first) line += ", ";
        first = false;
        line += Json(key).dump(-1, ' ', true) + ": " + value.dump(-1, ' ', true);
    }
    return line + "}";
}

void TokenStore::Write(const Json& object) {
    // A bare file name has no parent folder to create.
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path());
    WritePrivateFileAtomically(path_, Serialize(object));
}

}  // namespace pv::account

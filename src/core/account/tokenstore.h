// The sign-in token between runs: a small JSON object in the file account.cfg of the
// configuration folder (members `token`, `username`, `last_upload`). Only its owner may read the
// file. No locks: the account dialog makes one call at a time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pv::account {

// JSON whose members keep the order in which they were read or added.
using Json = nlohmann::ordered_json;

class TokenStore {
public:
    explicit TokenStore(std::filesystem::path path);

    // The stored object; absent when the file is missing, unreadable, not JSON or not an object.
    std::optional<Json> Get() const;
    // Sets `token` and `username`, keeping the other members.
    void Set(const std::string& token, const std::string& username);
    // Sets `last_upload` (local time, ISO 8601 to the second), keeping the other members.
    void SetLastUpload(const std::string& timestamp);
    // Deletes the file when it exists.
    void Clear();
    bool IsLoggedIn() const;

    // The stored member as text, empty when missing.
    std::string Member(const std::string& key) const;
    const std::filesystem::path& Path() const { return path_; }

    // The file's one-line form: `{"key": "value", "key2": "value2"}`.
    static std::string Serialize(const Json& object);

private:
    void Write(const Json& object);
    std::filesystem::path path_;
};

}  // namespace pv::account

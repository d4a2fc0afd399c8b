#include "updates/patcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include <sqlite3.h>
#include <toml++/toml.h>

#include "catalogue/catalogue.h"
#include "utils/utf8.h"

namespace pv::updates {

const std::array<KeyConst, 16> KEY_TO_CONST = {{
    {"thai", "THAI_ROYAL_DB", THAI_ROYAL_DB},
    {"thaibt", "THAI_FIVE_BOOKS_DB", THAI_FIVE_BOOKS_DB},
    {"thaimc", "THAI_MAHACHULA_DB", THAI_MAHACHULA_DB},
    {"thaimm", "THAI_MAHAMAKUT_DB", THAI_MAHAMAKUT_DB},
    {"thaict", "THAI_SCRIPT_DB", THAI_SCRIPT_DB},
    {"romanct", "ROMAN_SCRIPT_DB", ROMAN_SCRIPT_DB},
    {"thaidv", "THAI_DORVAN_DB", THAI_DORVAN_DB},
    {"thaipb", "THAI_POCKET_BOOK_DB", THAI_POCKET_BOOK_DB},
    {"palimc", "PALI_MAHACHULA_DB", PALI_MAHACHULA_DB},
    {"thaims", "THAI_SUPREME_DB", THAI_SUPREME_DB},
    {"thaivn", "THAI_VINAYA_DB", THAI_VINAYA_DB},
    {"pali", "PALI_SIAM_DB", PALI_SIAM_DB},
    {"palinew", "PALI_SIAM_NEW_DB", PALI_SIAM_NEW_DB},
    {"p2t_dict", "PALI_DICT_DB", PALI_DICT_DB},
    {"thaidict", "THAI_DICT_DB", THAI_DICT_DB},
    {"pali-english", "ENGLISH_DICT_DB", ENGLISH_DICT_DB},
}};

const std::vector<std::string> STATIC_IGNORE = {THAI_MAHACHULA2_CODE};

std::vector<std::string> DEFAULT_IGNORE(const Catalogue& catalogue) {
    std::vector<std::string> ignore = STATIC_IGNORE;
    ignore.insert(ignore.end(), catalogue.DISABLED_CODES.begin(), catalogue.DISABLED_CODES.end());
    return ignore;
}

PatchPlace PatchPlace::Of(const Catalogue& catalogue) {
    return {catalogue.RESOURCES_DIR, catalogue.USER_DB_DIR, DEFAULT_IGNORE(catalogue)};
}

namespace {

using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

// A reading window or a search may be reading the copy: wait for its read to end rather than
// failing the step with "database is locked".
constexpr int BUSY_TIMEOUT_MS = 15000;

Db Open(const fs::path& path, int flags) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.string() + ": " +
                                 (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
    return db;
}

// Patch scripts come from the network. They may change the copy they run on and nothing else:
// no other database files (ATTACH, VACUUM INTO), no extensions, no direct schema writes.
int DenyOtherFiles(void*, int action, const char* arg1, const char*, const char*, const char*) {
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
    if (action == SQLITE_PRAGMA && arg1) {
        std::string pragma = arg1;
        std::transform(pragma.begin(), pragma.end(), pragma.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        static const char* const refused[] = {"writable_schema", "trusted_schema",       "journal_mode",
                                              "locking_mode",    "temp_store_directory", "data_store_directory"};
        for (const char* name : refused)
            if (pragma == name) return SQLITE_DENY;
    }
    return SQLITE_OK;
}

void Restrict(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(db, DenyOtherFiles, nullptr);
}

std::string Download(const Downloader& downloader, const std::string& url) {
    if (downloader) return downloader(url);
    return http_get(url);
}

}  // namespace

PatchIndex parse_index(const std::string& raw) {
    if (!IsValidUtf8(raw)) throw std::runtime_error("the patch index is not UTF-8");
    toml::table doc;
    try {
        doc = toml::parse(raw);
    } catch (const toml::parse_error& e) {
        throw std::runtime_error(std::string("the patch index is not TOML: ") + std::string(e.description()));
    }
    PatchIndex index;
    for (const auto& [key, node] : doc) {
        const toml::table* table = node.as_table();
        if (!table) continue;
        const toml::node* version = table->get("version");
        if (!version) continue;
        auto number = version->value_exact<int64_t>();
        if (!number || *number < 0 || *number > 1'000'000)
            throw std::runtime_error("the patch index has a version that is not a whole number for " +
                                     std::string(key.str()));
        IndexEntry entry;
        entry.version = int(*number);
        if (const toml::table* from = table->get_as<toml::table>("from")) {
            for (const auto& [fromKey, url] : *from) {
                std::string text(fromKey.str());
                if (text.empty() || text.size() > 9 ||
                    !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    continue;
                auto address = url.value<std::string>();
                if (!address) continue;
                entry.from[std::stoi(text)] = *address;
            }
        }
        index[std::string(key.str())] = std::move(entry);
    }
    return index;
}

std::vector<PendingPatch> compute_pending(const PatchIndex& index, const std::map<std::string, int>& local,
                                          const std::vector<std::string>& ignore) {
    std::vector<PendingPatch> pending;
    for (const auto& [key, entry] : index) {  // std::map: ascending text order
        if (std::find(ignore.begin(), ignore.end(), key) != ignore.end()) continue;
        auto found = local.find(key);
        if (found == local.end()) continue;
        int current = found->second == 0 ? 1 : found->second;
        if (current >= entry.version) continue;
        PendingPatch patch{key, {}};
        bool complete = true;
        for (int v = current; v < entry.version; ++v) {
            auto url = entry.from.find(v);
            if (url == entry.from.end()) {
                complete = false;
                break;
            }
            patch.chain.push_back({v, v + 1, url->second});
        }
        if (complete) pending.push_back(std::move(patch));
    }
    return pending;
}

int get_local_version(const fs::path& db_path) {
    Db db = Open(db_path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot read the version of " + db_path.string() + ": " + sqlite3_errmsg(db.get()));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW)
        throw std::runtime_error("cannot read the version of " + db_path.string() + ": " + sqlite3_errmsg(db.get()));
    return sqlite3_column_int(raw, 0);
}

fs::path ensure_user_copy(const fs::path& shipped_path, const fs::path& user_dir) {
    fs::path copy = user_dir / shipped_path.filename();
    if (fs::exists(copy)) return copy;
    fs::create_directories(user_dir);
    // Copied under a temporary name and renamed: the copy becomes the active database the moment
    // it exists, so a half-written one must never carry its name.
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path partial =
        user_dir / (copy.filename().string() + ".part-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    try {
        fs::copy_file(shipped_path, partial, fs::copy_options::overwrite_existing);
        fs::last_write_time(partial, fs::last_write_time(shipped_path));
        fs::rename(partial, copy);
    } catch (...) {
        std::error_code ec;
        fs::remove(partial, ec);
        throw;
    }
    return copy;
}

fs::path apply_chain(const fs::path& shipped_path, const fs::path& user_dir, const std::vector<PatchStep>& chain,
                     const Downloader& downloader) {
    fs::path copy = ensure_user_copy(shipped_path, user_dir);
    const std::string base = copy.filename().string();
    for (const PatchStep& step : chain) {
        std::string script;
        try {
            script = Download(downloader, step.url);
        } catch (const std::exception& e) {
            throw PatchError("download failed for " + step.url + ": " + e.what());
        }
        if (!IsValidUtf8(script)) throw PatchError("download failed for " + step.url + ": the script is not UTF-8");
        {
            Db db = Open(copy, SQLITE_OPEN_READWRITE);
            Restrict(db.get());
            char* error = nullptr;
            if (sqlite3_exec(db.get(), script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
                std::string message = error ? error : sqlite3_errmsg(db.get());
                sqlite3_free(error);
                db.reset();  // closing discards the step's uncommitted changes
                char head[64];
                std::snprintf(head, sizeof head, " (v%d->v%d) failed on ", step.from, step.to);
                throw PatchError("patch " + step.url + head + base + ": " + message);
            }
        }
        int found = get_local_version(copy);
        if (found != step.to)
            throw PatchError("patch " + step.url + " did not advance user_version (still " + std::to_string(found) +
                             ", expected " + std::to_string(step.to) + ")");
    }
    return copy;
}

std::vector<PendingEntry> check_for_updates(const std::string& index_url, const Downloader& downloader,
                                            const PatchPlace& place) {
    std::string raw;
    try {
        raw = Download(downloader, index_url);
    } catch (const std::exception&) {
        return {};  // the network is down or the index is gone: nothing to say
    }
    PatchIndex index = parse_index(raw);
    std::map<std::string, int> local;
    std::map<std::string, fs::path> shipped;
    for (const KeyConst& row : KEY_TO_CONST) {
        fs::path file = place.resourcesDir / row.file;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        fs::path copy = place.userDbDir / row.file;
        fs::path active = fs::is_regular_file(copy, ec) ? copy : file;
        local[row.key] = get_local_version(active);
        shipped[row.key] = file;
    }
    std::vector<PendingEntry> entries;
    for (auto& patch : compute_pending(index, local, place.ignore)) {
        std::string key = patch.db;
        entries.push_back({key, std::move(patch), shipped.at(key)});
    }
    return entries;
}

std::vector<PendingEntry> check_for_updates(const std::string& index_url, const Downloader& downloader) {
    return check_for_updates(index_url, downloader, PatchPlace::Of(Cat()));
}

std::map<std::string, std::string> apply_pending(const std::vector<PendingEntry>& pending, const Downloader& downloader,
                                                 const fs::path& user_db_dir) {
    std::map<std::string, std::string> results;
    for (const PendingEntry& entry : pending) {
        try {
            apply_chain(entry.shipped, user_db_dir, entry.patch.chain, downloader);
            results[entry.key] = "ok";
        } catch (const std::exception& e) {
            results[entry.key] = e.what();
        } catch (...) {
            results[entry.key] = "unknown error";
        }
    }
    return results;
}

std::map<std::string, std::string> apply_pending(const std::vector<PendingEntry>& pending,
                                                 const Downloader& downloader) {
    return apply_pending(pending, downloader, Cat().USER_DB_DIR);
}

}  // namespace pv::updates

/*
 * Finds out which databases have patches waiting and applies them to per-user copies, leaving the
 * shipped files as they are. A check downloads and parses the index, reads each installed
 * database's user_version and builds a chain of single-version steps. An apply takes a folder
 * lock, then for each step downloads a script, runs it on a temporary copy under SQLite
 * restrictions and a time budget, verifies the new version and renames the copy into place. Every
 * finished step therefore leaves a complete database, from which a later check can go on.
 */
#include "core/updates/patcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <sqlite3.h>
#include <toml++/toml.h>

#include "core/catalogue/catalogue.h"
#include "core/utils/file_io.h"
#include "core/utils/utf8.h"
#include "core/utils/web_address.h"

namespace pv::updates {

namespace {
// The patched editions in their patch order, then the dictionaries.
std::vector<KeyConst> PatchedDatabases() {
    std::vector<const Edition*> patched;
    for (const auto& edition : Editions())
        if (edition.Patched()) patched.push_back(&edition);
    std::sort(patched.begin(), patched.end(),
              [](const Edition* a, const Edition* b) { return a->patchIndex < b->patchIndex; });
    std::vector<KeyConst> rows;
    for (const Edition* edition : patched) rows.push_back({edition->Code(), edition->layout.file});
    // The keys must equal the table names in the patch index, because ComputePending matches the
    // two as text.
    rows.push_back({"p2t_dict", PALI_DICT_DB});
    rows.push_back({"thaidict", THAI_DICT_DB});
    rows.push_back({"pali-english", ENGLISH_DICT_DB});
    return rows;
}

std::vector<std::string> NeverPatched() {
    std::vector<std::string> codes;
    for (const auto& edition : Editions())
        if (!edition.Patched()) codes.emplace_back(edition.Code());
    return codes;
}
}  // namespace

// Filled during static initialisation, so Editions() has to work at that early stage; the same
// goes for STATIC_IGNORE below.
const std::vector<KeyConst> KEY_TO_CONST = PatchedDatabases();

const std::vector<std::string> STATIC_IGNORE = NeverPatched();

std::vector<std::string> DefaultIgnore(const Catalogue& catalogue) {
    // A code that stands in both lists does no harm, since the result is only searched for a
    // match.
    std::vector<std::string> ignore = STATIC_IGNORE;
    ignore.insert(ignore.end(), catalogue.disabledCodes.begin(), catalogue.disabledCodes.end());
    return ignore;
}

PatchPlace PatchPlace::Of(const Catalogue& catalogue, const fs::path& userDbDir) {
    return {catalogue.resourcesDir, userDbDir, DefaultIgnore(catalogue)};
}

namespace {

using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using Clock = std::chrono::steady_clock;

// Reading the active copy's version may meet a reading window or a search on it: wait for its
// read to end rather than failing with "database is locked".
constexpr int BUSY_TIMEOUT_MS = 15000;

// Marks the temporary files of a step: partial copies, their journals and downloaded scripts.
constexpr const char* PART_MARK = ".part-";

Db Open(const fs::path& path, int flags) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // The handle gets its owner before the result is tested, because sqlite3_open_v2 usually
    // returns one even when it fails, and it must still be closed. It is null only when memory ran
    // out, hence the sqlite3_errstr fallback in the message.
    Db db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.string() + ": " +
                                 (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
    return db;
}

// Only `name` is lowered, so `expected` must be given in lower case: "Journal_Mode" matches
// "journal_mode".
bool SameName(const char* name, const char* expected) {
    if (!name) return false;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower == expected;
}

// Patch scripts come from the network. They may change the copy they run on and nothing else:
// no other database files (ATTACH, VACUUM INTO), no extensions, no direct schema writes, and
// nothing that reaches native code (fts3_tokenizer hands out and takes function pointers, and a
// virtual table created afterwards would call them).
int DenyOtherFiles(void*, int action, const char* arg1, const char* arg2, const char*, const char*) {
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) return SQLITE_DENY;
    if (action == SQLITE_CREATE_VTABLE) return SQLITE_DENY;
    if (action == SQLITE_FUNCTION && (SameName(arg2, "fts3_tokenizer") || SameName(arg2, "load_extension")))
        return SQLITE_DENY;
    if (action == SQLITE_PRAGMA && arg1) {
        static const char* const REFUSED[] = {"writable_schema", "trusted_schema",       "journal_mode",
                                              "locking_mode",    "temp_store_directory", "data_store_directory"};
        for (const char* name : REFUSED)
            if (SameName(arg1, name)) return SQLITE_DENY;
    }
    return SQLITE_OK;
}

void Restrict(sqlite3* db) {
    // Must run before the script is executed, because the authorizer is consulted while statements
    // are compiled. The settings overlap with DenyOtherFiles, so ATTACH, for example, is refused
    // by the authorizer and also by the limit of 0.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(db, DenyOtherFiles, nullptr);
}

// The budget of one script's run: it ends at the deadline or when the program closes.
struct RunBudget {
    // The two flags keep the cause of an interruption, which SQLite itself reports only as an
    // interrupt.
    Clock::time_point deadline;
    bool overran = false;
    bool stopped = false;
};

int CheckBudget(void* user) {
    auto* budget = static_cast<RunBudget*>(user);
    // Shares the flag of the HTTP code, so one call of StopTransfers ends downloads and running
    // scripts alike.
    if (TransfersStopped()) budget->stopped = true;
    if (Clock::now() > budget->deadline) budget->overran = true;
    return budget->stopped || budget->overran ? 1 : 0;  // non-zero interrupts the script
}

std::string Seconds(std::chrono::milliseconds ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(ms.count()) / 1000.0);
    return text;
}

// A fresh name for a temporary file beside `file`, carrying PART_MARK.
fs::path PartName(const fs::path& file, const std::string& ending = {}) {
    // The counter keeps names apart when two are made within one clock tick: "x.db" may become
    // "x.db.part-123-0" and then "x.db.part-123-1". Staying in the same folder lets the later
    // rename replace the target without copying data between file systems.
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return file.parent_path() /
           (file.filename().string() + PART_MARK + std::to_string(stamp) + "-" + std::to_string(counter++) + ending);
}

// Removes a temporary database and the journal files SQLite may have left beside it.
void RemoveDatabaseFiles(const fs::path& file) {
    std::error_code ec;
    // The empty ending stands for the database itself. Errors are ignored, as most of these files
    // need not exist.
    for (const char* ending : {"", "-journal", "-wal", "-shm"}) fs::remove(fs::path(file.string() + ending), ec);
}

void SyncFile(const fs::path& path) {
#ifndef _WIN32
    // A read-only descriptor is enough for fsync and also works for a folder, so ApplyStep uses
    // this for the database and for its parent folder.
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)path;
#endif
}

// Only one apply at a time works in a folder of per-user copies, and the leftovers of an
// interrupted one are cleaned only while none runs. The lock is on the folder itself, so it
// leaves no file behind and ends with the process however it ends.
class FolderLock {
public:
    explicit FolderLock(const fs::path& dir) {
#ifndef _WIN32
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // LOCK_NB makes a second taker fail at once instead of waiting. flock belongs to the
        // opened descriptor, so two locks on one folder exclude each other even within the same
        // process. O_CLOEXEC above keeps a started program from inheriting the descriptor and,
        // with it, the lock.
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) held_ = true;
#else
        (void)dir;
        held_ = true;
#endif
    }
    ~FolderLock() {
#ifndef _WIN32
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
#endif
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// The default downloader of scripts: streamed to a file beside the copies, then read whole.
std::string DownloadScript(const std::string& url, const fs::path& dir, const HttpLimits& limits) {
    if (!IsHttpsOrLocalHttp(url)) throw HttpError("refused address (https, or http on this machine only)");
    fs::path file = PartName(dir / "script", ".sql");
    // Set up before the download, since HttpDownload may throw and leave part of a body in the
    // file.
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ec;
            fs::remove(path, ec);
        }
    } remove{file};
    HttpDownload(url, file, limits);
    auto bytes = ReadFileIfExists(file);
    if (!bytes) throw HttpError("the downloaded script has gone: " + file.string());
    return std::move(*bytes);
}

// A database whose user_version was never set reads as 0 and counts as version 1, the same rule as
// in ComputePending. Without it the first step, 1 to 2, would be refused.
int Effective(int version) { return version == 0 ? 1 : version; }

// One step on a temporary copy of `source`, which then replaces `copy`. Nothing changes unless
// every check passes.
void ApplyStep(const fs::path& source, const fs::path& copy, const PatchStep& step, const std::string& script,
               const PatchLimits& limits) {
    const std::string base = copy.filename().string();
    char head[64];
    std::snprintf(head, sizeof head, " (v%d->v%d) failed on ", step.from, step.to);
    const std::string failedOn = "patch " + step.url + head + base + ": ";
    // Read again here because the list of pending steps may be older than the file: if the copy
    // has since reached version 3, a step from 2 to 3 is refused rather than run twice.
    int before = GetLocalVersion(source);
    if (Effective(before) != step.from)
        throw PatchError(failedOn + "the database is at version " + std::to_string(before) + ", not " +
                         std::to_string(step.from));
    fs::path temp = PartName(copy);
    struct Discard {
        fs::path path;
        bool keep = false;
        // Runs on every exit by exception below and removes the partial copy with its journals.
        // keep is set only after the rename, when the temporary name no longer exists.
        ~Discard() {
            if (!keep) RemoveDatabaseFiles(path);
        }
    } discard{temp};
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing);
    fs::last_write_time(temp, fs::last_write_time(source));
    {
        // The inner scope closes this connection before the version is read back and the file is
        // renamed, so that no open handle or unfinished transaction remains on it.
        Db db = Open(temp, SQLITE_OPEN_READWRITE);
        Restrict(db.get());
        RunBudget budget{Clock::now() + limits.scriptRun};
        // SQLite calls CheckBudget about every 1000 virtual machine instructions, so a script is
        // stopped shortly after its deadline, not exactly at it.
        sqlite3_progress_handler(db.get(), 1000, CheckBudget, &budget);
        char* error = nullptr;
        if (sqlite3_exec(db.get(), script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(db.get());
            sqlite3_free(error);
            // An interrupted script gives only SQLite's general message, so the flags supply the
            // real cause; when both are set, the closing of the program wins.
            if (budget.overran) message = "the script ran longer than " + Seconds(limits.scriptRun) + " s";
            if (budget.stopped) message = "stopped: the program is closing";
            throw PatchError(failedOn + message);
        }
        // A script that left its transaction open has not finished its step.
        if (!sqlite3_get_autocommit(db.get())) throw PatchError(failedOn + "the script left its transaction open");
    }
    // Read through a new connection, so it is the version stored in the file. For a step from 2 to
    // 3, 3 passes, 2 is reported as not advanced and any other number as a wrong version.
    int found = GetLocalVersion(temp);
    if (found != step.to) {
        if (found == before)
            throw PatchError("patch " + step.url + " did not advance user_version (still " + std::to_string(found) +
                             ", expected " + std::to_string(step.to) + ")");
        throw PatchError("patch " + step.url + " set user_version to " + std::to_string(found) + ", expected " +
                         std::to_string(step.to));
    }
    // The order matters: the contents are flushed before the rename, so that after a power cut the
    // final name does not lead to a half-written database, and the folder is flushed after it to
    // make the rename itself last. Until the rename, an existing copy keeps its old contents.
    SyncFile(temp);
    fs::rename(temp, copy);
    discard.keep = true;
    SyncFile(copy.parent_path());
}

std::string Download(const Downloader& downloader, const std::string& url, const HttpLimits& limits) {
    // A downloader that was passed in takes over completely; the address test and the limits below
    // belong to the built-in one.
    if (downloader) return downloader(url);
    if (!IsHttpsOrLocalHttp(url)) throw HttpError("refused address (https, or http on this machine only): " + url);
    return HttpGet(url, limits);
}

}  // namespace

PatchIndex ParseIndex(const std::string& raw) {
    // This and the other errors of ParseIndex are plain runtime errors, not IndexUnavailable, so
    // CheckForUpdates does not swallow them.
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
        // value_exact accepts only a TOML integer, so 3.0 and "3" are refused. Such a version
        // rejects the whole index, while a table without any version is merely skipped. The upper
        // bound keeps the conversion to int and the step loop in ComputePending within range.
        if (!number || *number < 0 || *number > 1'000'000)
            throw std::runtime_error("the patch index has a version that is not a whole number for " +
                                     std::string(key.str()));
        IndexEntry entry;
        entry.version = int(*number);
        if (const toml::table* from = table->get_as<toml::table>("from")) {
            for (const auto& [fromKey, url] : *from) {
                std::string text(fromKey.str());
                // At most nine digits means at most 999999999, which fits an int, so std::stoi
                // below cannot overflow. Other keys are skipped and do not reject the index.
                if (text.empty() || text.size() > 9 ||
                    !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    continue;
                auto address = url.value<std::string>();
                // An entry that is not a string leaves a gap, which ComputePending then treats as
                // a missing step.
                if (!address) continue;
                entry.from[std::stoi(text)] = *address;
            }
        }
        index[std::string(key.str())] = std::move(entry);
    }
    return index;
}

std::vector<PendingPatch> ComputePending(const PatchIndex& index, const std::map<std::string, int>& local,
                                         const std::vector<std::string>& ignore) {
    std::vector<PendingPatch> pending;
    for (const auto& [key, entry] : index) {  // std::map: ascending text order
        if (std::find(ignore.begin(), ignore.end(), key) != ignore.end()) continue;
        auto found = local.find(key);
        // No local version means that the database is not installed or that its key is unknown
        // here.
        if (found == local.end()) continue;
        int current = found->second == 0 ? 1 : found->second;
        if (current >= entry.version) continue;
        PendingPatch patch{key, {}};
        bool complete = true;
        // With a local version of 0, an index version of 3 and scripts for 1 and 2, current is 1
        // and the chain becomes 1 to 2, 2 to 3. If the script for 2 is missing, the whole patch is
        // dropped, so an update is not offered when its end cannot be reached.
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

int GetLocalVersion(const fs::path& dbPath) {
    // Opened read-only and without the create flag, so a missing file is an error and is not made
    // as an empty database.
    Db db = Open(dbPath, SQLITE_OPEN_READONLY);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot read the version of " + dbPath.string() + ": " + sqlite3_errmsg(db.get()));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, sqlite3_finalize);
    if (sqlite3_step(raw) != SQLITE_ROW)
        throw std::runtime_error("cannot read the version of " + dbPath.string() + ": " + sqlite3_errmsg(db.get()));
    return sqlite3_column_int(raw, 0);
}

fs::path EnsureUserCopy(const fs::path& shippedPath, const fs::path& userDir) {
    fs::path copy = userDir / shippedPath.filename();
    // An existing copy is returned as it is, whatever its version, so patches already applied to
    // it are kept.
    if (fs::exists(copy)) return copy;
    fs::create_directories(userDir);
    // Copied under a temporary name and renamed: the copy becomes the active database the moment
    // it exists, so a half-written one must never carry its name.
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Carries the same mark as PART_MARK, so CleanPatchLeftovers also finds a partial copy left by
    // a crash.
    fs::path partial =
        userDir / (copy.filename().string() + ".part-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    try {
        fs::copy_file(shippedPath, partial, fs::copy_options::overwrite_existing);
        fs::last_write_time(partial, fs::last_write_time(shippedPath));
        fs::rename(partial, copy);
    } catch (...) {
        std::error_code ec;
        fs::remove(partial, ec);
        throw;
    }
    return copy;
}

fs::path ApplyChain(const fs::path& shippedPath, const fs::path& userDir, const std::vector<PatchStep>& chain,
                    const Downloader& downloader, const PatchLimits& limits) {
    fs::path copy = userDir / shippedPath.filename();
    std::error_code ec;
    if (!fs::is_regular_file(shippedPath, ec))
        throw PatchError("the shipped database is missing: " + shippedPath.string());
    // A chain that fails before any copy exists leaves no empty folder of copies behind.
    struct RemoveIfEmpty {
        fs::path dir;
        bool made = false;
        // Declared before the lock and so destroyed after it: the folder is unlocked by the time
        // it is removed. A folder that existed before the call is left alone even when empty.
        ~RemoveIfEmpty() {
            std::error_code ignored;
            if (made && fs::is_empty(dir, ignored)) fs::remove(dir, ignored);
        }
    } madeHere{userDir, !fs::exists(userDir, ec)};
    fs::create_directories(userDir);
    // Patching there would rewrite the shipped file itself.
    if (fs::equivalent(userDir, shippedPath.parent_path(), ec))
        throw PatchError("the folder of the per-user copies is the folder of the shipped databases: " +
                         userDir.string());
    FolderLock lock(userDir);
    if (!lock.Held()) throw PatchError("another update of the databases is running in " + userDir.string());
    for (const PatchStep& step : chain) {
        std::string script;
        try {
            script = downloader ? downloader(step.url) : DownloadScript(step.url, userDir, limits.script);
        } catch (const std::exception& e) {
            throw PatchError("download failed for " + step.url + ": " + e.what());
        }
        if (!IsValidUtf8(script)) throw PatchError("download failed for " + step.url + ": the script is not UTF-8");
        // With no copy yet, a chain 1 to 2, 2 to 3 reads the shipped file first and the new copy
        // second. If the second step fails, the copy stays at version 2 and the next check offers
        // only the step from 2 to 3.
        fs::path source = fs::is_regular_file(copy, ec) ? copy : shippedPath;
        ApplyStep(source, copy, step, script, limits);
    }
    return copy;
}

std::vector<PendingEntry> CheckPending(const std::string& indexUrl, const Downloader& downloader,
                                       const PatchPlace& place, const PatchLimits& limits) {
    std::string raw;
    try {
        raw = Download(downloader, indexUrl, limits.index);
    } catch (const std::exception& e) {
        // A type of its own separates an index that could not be fetched from one that arrived but
        // is invalid; CheckForUpdates keeps quiet only about the first.
        throw IndexUnavailable(std::string("cannot download the patch index ") + indexUrl + ": " + e.what());
    }
    PatchIndex index = ParseIndex(raw);
    std::map<std::string, int> local;
    std::map<std::string, fs::path> shipped;
    for (const KeyConst& row : KEY_TO_CONST) {
        fs::path file = place.resourcesDir / row.file;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        fs::path copy = place.userDbDir / row.file;
        // The per-user copy takes the place of the shipped file, so its version decides. A copy
        // whose shipped file is missing was already skipped above, because ApplyChain needs that
        // file.
        fs::path active = fs::is_regular_file(copy, ec) ? copy : file;
        local[row.key] = GetLocalVersion(active);
        shipped[row.key] = file;
    }
    std::vector<PendingEntry> entries;
    // One refused script address rejects the whole check, including the patches of other
    // databases. The test applies only when the index itself came from a web address.
    for (auto& patch : ComputePending(index, local, place.ignore)) {
        // An index fetched over https names scripts fetched over https.
        for (const auto& step : patch.chain)
            if (IsWebAddress(indexUrl) && !MayServeScript(indexUrl, step.url))
                throw std::runtime_error("the patch index names a script at a refused address (not https): " +
                                         step.url);
        // Copied before the patch is moved away, since shipped.at still needs the key. The lookup
        // finds it: ComputePending returns only keys of local, and shipped is filled with the same
        // ones.
        std::string key = patch.db;
        entries.push_back({key, std::move(patch), shipped.at(key)});
    }
    return entries;
}

std::vector<PendingEntry> CheckForUpdates(const std::string& indexUrl, const Downloader& downloader,
                                          const PatchPlace& place) {
    try {
        return CheckPending(indexUrl, downloader, place);
    } catch (const IndexUnavailable&) {
        return {};  // the network is down or the index is gone: nothing to say
    }
}

std::vector<PendingEntry> CheckForUpdates(const std::string& indexUrl, const fs::path& userDbDir,
                                          const Downloader& downloader) {
    return CheckForUpdates(indexUrl, downloader, PatchPlace::Of(Cat(), userDbDir));
}

std::map<std::string, std::string> ApplyPending(const std::vector<PendingEntry>& pending, const Downloader& downloader,
                                                const fs::path& userDbDir, const PatchLimits& limits) {
    std::map<std::string, std::string> results;
    for (const PendingEntry& entry : pending) {
        // Each database has its own try, so one failure becomes that key's message and the others
        // are still attempted.
        try {
            ApplyChain(entry.shipped, userDbDir, entry.patch.chain, downloader, limits);
            results[entry.key] = "ok";
        } catch (const std::exception& e) {
            results[entry.key] = e.what();
        } catch (...) {
            results[entry.key] = "unknown error";
        }
    }
    return results;
}

int CleanPatchLeftovers(const fs::path& userDbDir) {
    std::error_code ec;
    if (!fs::is_directory(userDbDir, ec)) return 0;
    // Held until the function returns, so no apply can start and create partial files while the
    // folder is being swept.
    FolderLock lock(userDbDir);
    if (!lock.Held()) return 0;  // an apply is running: its files are not leftovers
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(userDbDir, ec)) {
        std::error_code fileError;
        // Searched anywhere in the name, because journals add an ending after the mark, as in
        // "x.db.part-123-0-journal".
        if (entry.path().filename().string().find(PART_MARK) == std::string::npos) continue;
        if (!entry.is_regular_file(fileError)) continue;
        if (fs::remove(entry.path(), fileError)) ++removed;
    }
    return removed;
}

}  // namespace pv::updates

// The database patcher: brings the shipped edition and dictionary databases up to date with
// chains of SQL scripts applied to per-user copies (UserDataPaths::userDbDir), never to the shipped files.
// A check lists what is pending; an apply patches it. No user interface, no threads: callers run
// both off the user-interface thread.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/updates/http.h"

namespace pv {
class Catalogue;
}

namespace pv::updates {

namespace fs = std::filesystem;

// A failed patch step; the message says which step and why.
class PatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The patch index could not be downloaded (no network, an error status, a time-out); the message
// says why.
class IndexUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a check and an apply may take: each script's run on its database, and the downloads of
// the default downloader (the index held in memory, scripts streamed to a file).
struct PatchLimits {
    std::chrono::milliseconds scriptRun{std::chrono::minutes(5)};
    HttpLimits index{};
    HttpLimits script = ScriptLimits();
};

// One database of the patch index: its target version and the script URL of each from-version.
struct IndexEntry {
    int version = 0;
    std::map<int, std::string> from;
};
using PatchIndex = std::map<std::string, IndexEntry>;

struct PatchStep {
    int from = 0;
    int to = 0;
    std::string url;
    bool operator==(const PatchStep&) const = default;
};

struct PendingPatch {
    std::string db;
    std::vector<PatchStep> chain;
};

// What the check returns for one database.
struct PendingEntry {
    std::string key;
    PendingPatch patch;
    fs::path shipped;
};

struct KeyConst {
    const char* key;
    const char* file;  // the shipped file in resourcesDir
};

// Patch-index keys and shipped files, in the order the check walks them: the editions that take
// corrections (edition table order), then the dictionaries.
extern const std::vector<KeyConst> KEY_TO_CONST;

// Never patched, whatever the index says: the editions that take no corrections.
extern const std::vector<std::string> STATIC_IGNORE;
// STATIC_IGNORE followed by the edition codes the build switches off.
std::vector<std::string> DefaultIgnore(const Catalogue& catalogue);

// Where a check and an apply work: the shipped files, the per-user copies and the ignore list.
struct PatchPlace {
    fs::path resourcesDir;
    fs::path userDbDir;
    std::vector<std::string> ignore;
    static PatchPlace Of(const Catalogue& catalogue, const std::filesystem::path& userDbDir);
};

// Decodes UTF-8 and parses the TOML index. Throws std::runtime_error when the bytes are not
// UTF-8 or not TOML, or a `version` is not a whole number. Entries without `version` and
// `from` keys that are not whole numbers are skipped.
PatchIndex ParseIndex(const std::string& rawBytes);

// The pending patches of the databases in `local` (key -> user_version), in ascending key
// order. Version 0 counts as 1; no downgrades; a gap in the chain drops the key.
std::vector<PendingPatch> ComputePending(const PatchIndex& index, const std::map<std::string, int>& local,
                                         const std::vector<std::string>& ignore);

// The file's user_version. Throws when the file cannot be opened or read.
int GetLocalVersion(const fs::path& dbPath);

// The per-user copy of the shipped file in `userDir`, made (bytes and modification time) when
// missing. The copy appears whole or not at all.
fs::path EnsureUserCopy(const fs::path& shippedPath, const fs::path& userDir);

// Applies the steps in order. Each step runs on a temporary copy of the active database (the
// per-user copy, else the shipped file), which must be at the step's from-version before and at
// its to-version after; only then does it replace the per-user copy. The first failing step
// throws PatchError and leaves the per-user copy (or its absence) as the last good step left it.
// Returns the copy's path.
fs::path ApplyChain(const fs::path& shippedPath, const fs::path& userDir, const std::vector<PatchStep>& chain,
                    const Downloader& downloader = {}, const PatchLimits& limits = {});

// The pending databases of this installation. Throws IndexUnavailable when the index cannot be
// downloaded, std::runtime_error when it is malformed, names a script at an address it may not
// (plain http from an https index), or a local version cannot be read.
std::vector<PendingEntry> CheckPending(const std::string& indexUrl, const Downloader& downloader,
                                       const PatchPlace& place, const PatchLimits& limits = {});

// CheckPending, with an index that cannot be downloaded counting as nothing pending.
std::vector<PendingEntry> CheckForUpdates(const std::string& indexUrl, const Downloader& downloader,
                                          const PatchPlace& place);
// The same for the loaded catalogue's files and the user's corrected copies in userDbDir.
std::vector<PendingEntry> CheckForUpdates(const std::string& indexUrl, const fs::path& userDbDir,
                                          const Downloader& downloader = {});

// Applies every entry's chain; key -> "ok" or that database's error message.
std::map<std::string, std::string> ApplyPending(const std::vector<PendingEntry>& pending, const Downloader& downloader,
                                                const fs::path& userDbDir, const PatchLimits& limits = {});

// Removes what an interrupted apply left in the folder of the per-user copies (partial copies
// and downloads, "*.part-*"), unless an apply is running there now. Returns the files removed.
int CleanPatchLeftovers(const fs::path& userDbDir);

}  // namespace pv::updates

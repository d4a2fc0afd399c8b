// A consistent copy of an SQLite database through SQLite's backup API, checked before anyone
// relies on it: the export archives such copies, and the import stages the user's databases
// this way before merging into them.
#pragma once

#include <filesystem>
#include <string>

namespace pv::db {

struct DatabaseCopy {
    enum class Failure { None, NotCopied, Damaged };
    Failure failure = Failure::None;
    // SQLite's message for a copy that failed, or the integrity check's first finding.
    std::string detail;
    explicit operator bool() const { return failure == Failure::None; }
};

enum class SourceAccess {
    // Read-write when the file allows it, so that a journal left by a crash is rolled back
    // rather than copied around; read-only otherwise.
    RollBackJournal,
    // Read-only: for a source whose write lock another connection of ours holds.
    ReadOnly,
};

// Copies `source` into `copy` (created when missing) and runs a quick integrity check on the
// copy. Never throws; a failed copy may leave a partial `copy` for the caller to remove.
DatabaseCopy CopyDatabase(const std::filesystem::path& source, const std::filesystem::path& copy, SourceAccess access,
                          int busyTimeoutMs);

}  // namespace pv::db

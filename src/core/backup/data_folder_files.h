// What a data folder holds, as backup archives see it: the names the program keeps as files,
// what an export leaves out, and where a member at the top of an older archive belongs.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pv::backup {

// The account token (and its temporary files, which start with the same name).
inline constexpr const char* ACCOUNT_FILE = "account.cfg";
// The marker of an older installation's data that was moved into this folder.
inline constexpr const char* IMPORTED_MARK_NAME = "imported_old_user_data";
// The databases an import merges row by row instead of replacing.
extern const std::set<std::string> MERGED_DATABASES;
// The folders that an archive's files are unpacked into; "databases" holds patched edition
// databases, which are not taken.
extern const std::set<std::string> UNPACKED_FOLDERS;

// The rollback journal and write-ahead files of a database: they belong to the database beside
// them; one restored from elsewhere would be replayed into it.
bool IsDatabaseCompanion(const std::string& name);
bool IsAccountFile(const std::string& name);
// The addresses of the services (and their temporary files): changed only by the user's own
// hand, never by a backup, so never exported nor imported.
bool IsServicesFile(const std::string& name);
// A member at `parts` (a file) would sit where the program keeps a folder: an edition's folder of
// notes or of marks.
bool TakesAFolderPlace(const std::vector<std::string>& parts);
// Names the program keeps as files: a member whose path has one of them as a folder would block
// that file for good.
bool NamesAFile(const std::string& name);
// Whether an export takes a file of this name (at the top of the folder, or below it).
bool ExportsFile(const std::string& name, bool topLevel);

// Where a file at the top of an older archive belongs: ".fav" into favs, ".log" into favs as
// ".cfg", settings (".cfg", "skip_version") into config; the marker of the old data's
// move stays at the top. None for what is never unpacked (databases, their journals, the location
// file, the account token, the service addresses) and for files no export of ours writes there.
std::optional<std::filesystem::path> TopLevelTarget(const std::string& name);

}  // namespace pv::backup

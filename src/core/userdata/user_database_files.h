// The file names of the user's own databases in the user data folder: search and comparison
// history, notes, bookmarks. Backups, imports and the folder's paths all name them from here.
#pragma once

namespace pv {

inline constexpr const char* HISTORY_DB_FILE = "data.sqlite";
inline constexpr const char* NOTE_DB_FILE = "note.sqlite";
inline constexpr const char* FAV_DB_FILE = "fav.sqlite";

}  // namespace pv

// Backups of the phone apps: the remarks of bookmarks become text of the desktop page notes, the
// highlights of the iOS app become steps of the desktop mark files.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/backup/backup_archive.h"

namespace pv::backup {

// Colours of highlight numbers 1 to 15 when the backup's own palette has none.
extern const std::array<const char*, 15> DEFAULT_IOS_HIGHLIGHT_PALETTE;

// The mark colour of an iOS highlight: "yellow" outside 1 to 15, else the non-empty entry
// "highlight<n>" of the palette's first object, else the default palette's entry.
std::string ResolveIOSHighlightColor(int number, const nlohmann::json& palette);

// Adds the mark step (true, start, end, colour) to the page's mark file unless a step of the
// file already covers exactly start to end. True when added. A mark file that is not a JSON
// array is left as it is (std::runtime_error), so no steps are lost.
bool AppendPCMark(const std::filesystem::path& marksDir, const std::string& code, int volume, int page, int start,
                  int end, const std::string& colour);

// Whether an edition is enabled in this build; empty: the catalogue's answer (all when none).
using EditionFilter = std::function<bool(const std::string& code)>;

// Imports one iOS backup object given as JSON text into the data directory, all of it or
// nothing. False (nothing imported) for a backup older than version 2. Throws
// BackupError(NotABackup) for text that is not UTF-8 JSON of an object.
bool ProcessIOSData(const std::string& text, const std::filesystem::path& dataDir, ImportSummary& summary,
                    const EditionFilter& enabled = {});

// ImportIOSData with a given edition filter (tests).
void ImportIOSData(const std::filesystem::path& file, const std::filesystem::path& dataDir, ImportSummary& summary,
                   const EditionFilter& enabled);
void ImportIOSData(const std::filesystem::path& file, const std::filesystem::path& dataDir, ImportSummary& summary,
                   const EditionFilter& enabled, const TransferProgress& progress);

}  // namespace pv::backup

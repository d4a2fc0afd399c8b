// Merging the user's own databases of an archive into the data folder's: the search history,
// the search-and-compare history and the bookmarks, each through its store.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "core/backup/backup_archive.h"
#include "core/search/history.h"

namespace pv::backup {

// data.sqlite with the tables this program writes into; a new file gets the current layout
// version, so that the start's upgrades leave it alone.
void PrepareDataDb(const std::filesystem::path& dataDb);

// Each merges in one transaction and stops with BackupError(Cancelled) when asked, adding nothing.
int MergeHistory(const std::vector<search::HistoryRow>& rows, const std::filesystem::path& dataDb,
                 const TransferProgress& progress);
// (entries added, read cells added)
std::pair<int, int> MergeCompareHistory(const std::filesystem::path& source, const std::filesystem::path& dataDb,
                                        const TransferProgress& progress);
int MergeFavorites(const std::filesystem::path& source, const std::filesystem::path& favDb,
                   const TransferProgress& progress);

// Whether a failure is the data folder's refusing a write (a full disk or quota, a read-only or
// failing file): a failure of the whole import, never one item left out.
bool IsWriteFailure(const std::exception& error);

}  // namespace pv::backup

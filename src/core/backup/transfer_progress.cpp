/*
 * Lets a transfer poll for a cancel request, which arrives as an exception, and report a clamped
 * percentage; an unset flag or callback is skipped.
 */
#include <algorithm>

#include "core/backup/backup_archive.h"

namespace pv::backup {

void TransferProgress::CheckCancel() const {
    if (cancel && cancel->load(std::memory_order_relaxed)) throw BackupError(BackupError::Kind::Cancelled, "cancelled");
}

void TransferProgress::Report(int percent) const {
    if (report) report(std::clamp(percent, 0, 100));
}

}  // namespace pv::backup

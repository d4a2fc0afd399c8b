/*
 * Carries cancelling, progress and failure between a transfer and its caller. CheckCancel turns a
 * set flag into a thrown BackupError(Cancelled), and FromCurrentException turns whatever ended the
 * work back into a plain result.
 */
#include <algorithm>

#include "core/backup/backup_archive.h"
#include "core/errors/uncaught.h"

namespace pv::backup {

void TransferProgress::CheckCancel() const {
    if (cancel && cancel->load(std::memory_order_relaxed)) throw BackupError(BackupError::Kind::Cancelled, "cancelled");
}

void TransferProgress::Report(int percent) const {
    if (report) report(std::clamp(percent, 0, 100));
}

// Call only inside a catch block: the bare `throw` ends the program when no exception is being
// handled.
TransferFailure TransferFailure::FromCurrentException() {
    try {
        throw;
    } catch (const BackupError& e) {
        // Cancelling is no failure: it is not reported and carries no message.
        if (e.GetKind() == BackupError::Kind::Cancelled) return {TransferFailure::Kind::Cancelled, {}};
        ReportCurrentException();
        return {TransferFailure::Kind::Failed, e.GetKind() == BackupError::Kind::NotABackup
                                                   ? std::string("ไฟล์นี้ไม่ใช่ไฟล์สำรองข้อมูล หรือไฟล์เสียหาย\n") + e.what()
                                                   : std::string(e.what())};
    } catch (const std::exception& e) {
        ReportCurrentException();
        return {TransferFailure::Kind::Failed, e.what()};
    } catch (...) {
        ReportCurrentException();
        return {TransferFailure::Kind::Failed, "unknown failure"};
    }
}

}  // namespace pv::backup

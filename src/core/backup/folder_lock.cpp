#include "core/backup/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <new>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "core/backup/backup_archive.h"

namespace pv::backup {

namespace {
// An advisory lock on the folder itself: it goes with the process, so a killed import leaves no
// lock behind.
int LockFolder(const std::filesystem::path& dataDir) {
#if defined(_WIN32)
    (void)dataDir;
    return 0;
#else
    int fd = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#endif
}
}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& dataDir, std::nothrow_t) : fd_(LockFolder(dataDir)) {}

DataFolderLock::DataFolderLock(const std::filesystem::path& dataDir) : fd_(LockFolder(dataDir)) {
    if (fd_ < 0)
        throw BackupError(BackupError::Kind::Other,
                          "another import or export is working on " + dataDir.string() + "; try again when it ends");
}

DataFolderLock::~DataFolderLock() {
#if !defined(_WIN32)
    if (fd_ >= 0) ::close(fd_);
#endif
}

}  // namespace pv::backup

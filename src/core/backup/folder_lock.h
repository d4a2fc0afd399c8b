// The lock of a user data folder held by an import or an export, so that two of them (the window
// and pothivan-cli, say) never work on one folder at once, and so that the clean-up at the start
// leaves the staging folder of a running import alone.
#pragma once

#include <filesystem>

namespace pv::backup {

class DataFolderLock {
public:
    // Waits for nobody: throws BackupError(Other) when another import or export holds the folder.
    explicit DataFolderLock(const std::filesystem::path& dataDir);
    // Tries once; Held() tells whether it got the lock.
    DataFolderLock(const std::filesystem::path& dataDir, std::nothrow_t);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace pv::backup

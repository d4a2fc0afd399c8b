// Backup files in a folder of the machine: uploads are received in incoming/, flushed to disk
// and renamed into files/ at Commit. Names are random; the record of a backup names its file.
#pragma once

#include <filesystem>

#include "server/file_store.h"

namespace pv::server {

class FolderFileStore : public FileStore {
public:
    // Creates the folders; removes what a stopped or killed run left in incoming/.
    explicit FolderFileStore(std::filesystem::path root);

    std::unique_ptr<IncomingFile> Begin(const std::string& suffix) override;
    std::unique_ptr<StoredFile> Open(const std::string& key) override;
    void Remove(const std::string& key) override;
    std::vector<std::string> Keys() override;

    // True for the names this store makes (no separators, no dots but the suffix's).
    static bool IsKey(const std::string& key);

private:
    std::filesystem::path root_;
};

}  // namespace pv::server

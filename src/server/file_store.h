// Where the bytes of stored backups live. A small interface so that a larger service can keep
// them in an object store; FolderFileStore is the one of a single machine. An upload is received
// into a file of its own and becomes a stored file only at Commit, which is durable when it
// returns: a cut or refused upload leaves nothing behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pv::server {

class IncomingFile {
public:
    virtual ~IncomingFile() = default;  // abandons the file unless committed
    virtual void Write(const char* data, std::size_t size) = 0;
    virtual std::uint64_t Size() const = 0;
    // A local file with the received bytes, for checking them before they are kept.
    virtual std::filesystem::path LocalPath() = 0;
    // Keeps the bytes; returns the storage key. Durable on return.
    virtual std::string Commit() = 0;
};

class StoredFile {
public:
    virtual ~StoredFile() = default;
    virtual std::uint64_t Size() const = 0;
    // Up to `size` bytes from `offset`; fewer only at the end.
    virtual std::size_t Read(std::uint64_t offset, char* data, std::size_t size) = 0;
};

class FileStore {
public:
    virtual ~FileStore() = default;
    // `suffix` ends the stored name (".pvz", ".json", ".js").
    virtual std::unique_ptr<IncomingFile> Begin(const std::string& suffix) = 0;
    // Throws std::runtime_error when the file is missing.
    virtual std::unique_ptr<StoredFile> Open(const std::string& key) = 0;
    virtual void Remove(const std::string& key) = 0;
    virtual std::vector<std::string> Keys() = 0;
};

}  // namespace pv::server

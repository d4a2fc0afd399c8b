/*
 * Keeps backups as plain files under one root folder, using POSIX calls where flushing and
 * exclusive creation matter. Begin draws a key and creates a file of that name in incoming/; Write
 * fills it, and Commit moves it to files/ under the same key, which Open, Remove and Keys then
 * work with. A key from a caller must pass IsKey before it becomes part of a path, so it cannot
 * point outside files/. There is no index: the folder's content is the list of stored files.
 */
#include "server/folder_file_store.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/secrets.h"

namespace pv::server {

namespace fs = std::filesystem;

namespace {

std::runtime_error SystemError(const std::string& what, const fs::path& path) {
    return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// A rename changes the folder, not the file, so the new name survives a power cut only after the
// folder itself is flushed.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw SystemError("cannot open", folder);
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) throw SystemError("cannot flush", folder);
}

class FolderIncoming : public IncomingFile {
public:
    FolderIncoming(fs::path incoming, fs::path files, std::string key)
        : path_(incoming / key), files_(std::move(files)), key_(std::move(key)) {
        // O_EXCL makes creation fail if the name exists, so two uploads can never write to one
        // file.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) throw SystemError("cannot create", path_);
    }
    ~FolderIncoming() override {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(path_.c_str());
    }
    // write may take only part of the data: of 100 bytes it may accept 60, and the next round
    // sends the other 40.
    void Write(const char* data, std::size_t size) override {
        while (size > 0) {
            ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw SystemError("cannot write", path_);
            data += n;
            size -= std::size_t(n);
            size_ += std::uint64_t(n);
        }
    }
    std::uint64_t Size() const override { return size_; }
    // Good only until Commit, which moves the file away from this path.
    fs::path LocalPath() override { return path_; }
    std::string Commit() override {
        // The content is flushed before the rename; otherwise a crash could leave a final name on
        // incomplete data.
        if (::fsync(fd_) != 0) throw SystemError("cannot flush", path_);
        ::close(fd_);
        // Keeps the destructor from closing this number again, which may by then belong to another
        // file.
        fd_ = -1;
        fs::path target = files_ / key_;
        if (::rename(path_.c_str(), target.c_str()) != 0) throw SystemError("cannot store", target);
        committed_ = true;
        SyncFolder(files_);
        return key_;
    }

private:
    // path_ must stay declared first: members are built in this order, and it reads key before
    // key_ takes it by move.
    fs::path path_, files_;
    std::string key_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool committed_ = false;
};

class FolderStored : public StoredFile {
public:
    explicit FolderStored(const fs::path& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) throw SystemError("cannot open", path);
        struct stat st {};
        // Folders, pipes and devices are refused. The descriptor is closed by hand because no
        // destructor runs when a constructor throws.
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            throw std::runtime_error("not a stored file: " + path.string());
        }
        size_ = std::uint64_t(st.st_size);
    }
    ~FolderStored() override { ::close(fd_); }
    std::uint64_t Size() const override { return size_; }
    std::size_t Read(std::uint64_t offset, char* data, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            // pread takes its own offset and leaves the file position alone, so reads do not
            // depend on each other.
            ssize_t n = ::pread(fd_, data + done, size - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw std::runtime_error(std::string("cannot read a stored file: ") + std::strerror(errno));
            if (n == 0) break;
            done += std::size_t(n);
        }
        return done;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace

FolderFileStore::FolderFileStore(fs::path root) : root_(std::move(root)) {
    fs::create_directories(root_ / "files");
    fs::create_directories(root_ / "incoming");
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::replace);
    // Because this empties incoming/, a second store on the same root would delete the uploads of
    // the first.
    for (const auto& entry : fs::directory_iterator(root_ / "incoming")) fs::remove_all(entry.path());
}

bool FolderFileStore::IsKey(const std::string& key) {
    // The first dot must stand at index 32, so the key is long enough for the loop below, and a
    // second dot fails the suffix comparison.
    auto dot = key.find('.');
    if (dot != 32) return false;
    for (std::size_t i = 0; i < 32; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(key[i])) || std::isupper(static_cast<unsigned char>(key[i])))
            return false;
    std::string suffix = key.substr(dot);
    return suffix == ".pvz" || suffix == ".json" || suffix == ".js";
}

std::unique_ptr<IncomingFile> FolderFileStore::Begin(const std::string& suffix) {
    std::string key = RandomHex(16) + suffix;
    // The random part fits already, so this check really tests the suffix.
    if (!IsKey(key)) throw std::invalid_argument("unknown backup suffix " + suffix);
    return std::make_unique<FolderIncoming>(root_ / "incoming", root_ / "files", key);
}

std::unique_ptr<StoredFile> FolderFileStore::Open(const std::string& key) {
    if (!IsKey(key)) throw std::runtime_error("not a storage key: " + key);
    return std::make_unique<FolderStored>(root_ / "files" / key);
}

void FolderFileStore::Remove(const std::string& key) {
    if (!IsKey(key)) return;
    // With an error code, remove does not throw, and a file already gone counts as removed.
    std::error_code ignored;
    fs::remove(root_ / "files" / key, ignored);
}

std::vector<std::string> FolderFileStore::Keys() {
    std::vector<std::string> keys;
    for (const auto& entry : fs::directory_iterator(root_ / "files"))
        if (IsKey(entry.path().filename().string())) keys.push_back(entry.path().filename().string());
    return keys;
}

}  // namespace pv::server

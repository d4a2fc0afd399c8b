// Zip archives through libzip: a reader that lists members with names made safe for unpacking
// and refuses archives that would unpack to far more than they hold, and a writer of stored
// (uncompressed) members.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pv::backup {

// Limits of what one archive may unpack to: `total` bytes at most, and no more than `ratio`
// times what the unpacked members take in the archive (plus `slack`, so that small archives of
// text still pass); each member, likewise, no more than `ratio` times its own stored size plus
// `slack`. Members that are never unpacked (padding stored beside a bomb) count for nothing.
struct UnpackLimits {
    std::uint64_t total = 4ull << 30;
    std::uint64_t ratio = 100;
    std::uint64_t slack = 64ull << 20;
    std::uint64_t members = 100000;
};

// The relative path a member name unpacks to: backslashes count as separators; a drive, leading
// separators, "." and ".." steps are dropped. None when nothing is left.
std::optional<std::filesystem::path> SafeMemberPath(const std::string& name);

struct ZipMember {
    std::uint64_t index = 0;
    std::string name;                           // as stored
    std::optional<std::filesystem::path> path;  // SafeMemberPath(name)
    std::uint64_t size = 0;                     // declared unpacked size
    std::uint64_t compressedSize = 0;           // as stored in the archive
    bool directory = false;                     // a name ending in "/"
    bool symlink = false;                       // a Unix symbolic link entry
};

class ZipReader {
public:
    // Opens the archive; throws BackupError(NotABackup) when the file is not a zip archive and
    // BackupError(Other) when it cannot be read.
    explicit ZipReader(const std::filesystem::path& archive);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::vector<ZipMember>& Members() const { return members_; }
    // Throws BackupError(Other) when the members would unpack to more than the limits allow;
    // call before writing anything.
    void CheckLimits(const UnpackLimits& limits = {}) const;
    // The same for the members that will be unpacked.
    void CheckLimits(const std::vector<const ZipMember*>& members, const UnpackLimits& limits = {}) const;
    // The member's content, read whole; throws BackupError(NotABackup) for a damaged member or
    // one that unpacks to more than it declares.
    std::string Read(const ZipMember& member) const;
    // Writes the member's content to `file` (created or replaced), the same checks as Read.
    void Extract(const ZipMember& member, const std::filesystem::path& file) const;

private:
    struct Handle;
    std::unique_ptr<Handle> zip_;
    std::filesystem::path path_;
    std::uint64_t archiveSize_ = 0;
    std::vector<ZipMember> members_;
};

class ZipWriter {
public:
    // Starts a new archive at `output`; the file is replaced only when Close succeeds.
    explicit ZipWriter(const std::filesystem::path& output);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds `file` as a stored member named `name`; its content is read at Close.
    void AddFile(const std::string& name, const std::filesystem::path& file);
    void AddBytes(const std::string& name, std::string content);
    // Writes the archive; throws BackupError(Other).
    void Close();

private:
    struct Handle;
    std::unique_ptr<Handle> zip_;
    std::filesystem::path path_;
    std::vector<std::unique_ptr<std::string>> buffers_;
};

}  // namespace pv::backup

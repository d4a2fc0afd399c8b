/*
 * Wraps libzip handles for reading and writing archives. The reader lists every member once, in
 * its constructor; CheckLimits then judges the declared sizes, and Read and Extract share
 * ReadMember, which holds each member to the size it declared. The writer only registers sources,
 * and libzip reads them when Close runs. Both destructors discard a handle that is still open, so
 * an unfinished archive is not written.
 */
#include "core/backup/zip_archive.h"

#include <fstream>
#include <system_error>

#include <sys/stat.h>
#include <zip.h>

#include "core/backup/backup_archive.h"

namespace pv::backup {

namespace fs = std::filesystem;
using Kind = BackupError::Kind;

namespace {
std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string before zip_error_fini, which may free the text.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool IsDrive(const std::string& part) {
    return part.size() == 2 && part[1] == ':' &&
           ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'));
}

// Reads a member through `sink` in pieces; throws when it is damaged or larger than declared.
template <typename Sink>
void ReadMember(zip_t* zip, const ZipMember& member, const fs::path& archive, Sink&& sink) {
    zip_file_t* file = zip_fopen_index(zip, member.index, 0);
    if (!file)
        throw BackupError(Kind::NotABackup,
                          "cannot read " + member.name + " in " + archive.string() + ": " + zip_strerror(zip));
    std::uint64_t total = 0;
    char buffer[64 * 1024];
    for (;;) {
        // Read until 0 is returned: libzip compares the checksum at the member's end and reports a
        // mismatch as a negative count.
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // The text belongs to the file handle, so it is copied before the close.
            std::string why = zip_file_strerror(file);
            zip_fclose(file);
            throw BackupError(Kind::NotABackup,
                              "damaged member " + member.name + " in " + archive.string() + ": " + why);
        }
        if (n == 0) break;
        total += std::uint64_t(n);
        // Tested before the piece is passed on, so the sink never gets more than the declared
        // size, on which CheckLimits based its decision.
        if (total > member.size) {
            zip_fclose(file);
            throw BackupError(Kind::NotABackup,
                              "member " + member.name + " in " + archive.string() + " is larger than it declares");
        }
        sink(buffer, std::size_t(n));
    }
    zip_fclose(file);
}
}  // namespace

std::optional<fs::path> SafeMemberPath(const std::string& name) {
    fs::path out;
    std::string part;
    bool first = true;
    // Ends one step of the path. "C:\docs\..\a.txt" becomes docs/a.txt: the drive and ".." are
    // dropped, and ".." does not remove "docs".
    auto flush = [&] {
        bool drive = first && IsDrive(part);
        // Empty parts do not count as the first, so the drive in "/C:/x" is still recognised and
        // the result is "x".
        if (!part.empty()) first = false;
        if (!part.empty() && part != "." && part != ".." && !drive) out /= part;
        part.clear();
    };
    for (char c : name) {
        if (c == '/' || c == '\\')
            flush();
        else if (c != '\0')
            part += c;
    }
    // The last part has no separator after it.
    flush();
    if (out.empty()) return std::nullopt;
    return out;
}

struct ZipReader::Handle {
    zip_t* zip = nullptr;
};

ZipReader::ZipReader(const fs::path& archive) : zip_(std::make_unique<Handle>()), path_(archive) {
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec))
        throw BackupError(Kind::Other, "cannot open " + archive.string() + ": not a readable file");
    archiveSize_ = fs::file_size(archive, ec);
    if (ec) throw BackupError(Kind::Other, "cannot open " + archive.string() + ": " + ec.message());
    if (archiveSize_ == 0) throw BackupError(Kind::NotABackup, archive.string() + " is empty, not a zip archive");
    int error = 0;
    zip_->zip = zip_open(archive.string().c_str(), ZIP_RDONLY, &error);
    if (!zip_->zip) {
        // These codes speak of the file's content, so it is no usable archive; any other code,
        // such as a failed open, counts as a reading problem.
        Kind kind = error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS || error == ZIP_ER_COMPNOTSUPP ||
                            error == ZIP_ER_ENCRNOTSUPP || error == ZIP_ER_CRC
                        ? Kind::NotABackup
                        : Kind::Other;
        throw BackupError(kind, "cannot open " + archive.string() + " as a zip archive: " + ErrorText(error));
    }
    zip_int64_t count = zip_get_num_entries(zip_->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Name and size must be known, because the path, the limits and the check in ReadMember
        // depend on them.
        if (zip_stat_index(zip_->zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE))
            throw BackupError(Kind::NotABackup, "damaged entry in " + archive.string());
        ZipMember member;
        member.index = zip_uint64_t(i);
        member.name = stat.name;
        member.size = stat.size;
        // With no stored size given, the member counts as uncompressed.
        member.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : stat.size;
        member.directory = !member.name.empty() && (member.name.back() == '/' || member.name.back() == '\\');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // Entries made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF,
        // octal 120777, whose type bits 120000 mean a symbolic link.
        if (zip_file_get_external_attributes(zip_->zip, member.index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            member.symlink = true;
        member.path = SafeMemberPath(member.name);
        members_.push_back(std::move(member));
    }
}

ZipReader::~ZipReader() {
    if (zip_->zip) zip_discard(zip_->zip);
}

void ZipReader::CheckLimits(const UnpackLimits& limits) const {
    std::vector<const ZipMember*> all;
    for (const auto& m : members_) all.push_back(&m);
    CheckLimits(all, limits);
}

void ZipReader::CheckLimits(const std::vector<const ZipMember*>& members, const UnpackLimits& limits) const {
    if (members.size() > limits.members)
        throw BackupError(Kind::Other, path_.string() + " holds " + std::to_string(members.size()) +
                                           " members, more than a backup can hold");
    // What `stored` bytes may unpack to, without overflow.
    auto boundOf = [&limits](std::uint64_t stored) {
        // Dividing first keeps `stored * ratio` from overflowing. With the default limits, 1 MiB
        // stored may become 164 MiB, and from about 40.3 MiB on the bound is the 4 GiB total.
        // Needs a ratio above zero and a slack no larger than the total.
        if (stored > (limits.total - limits.slack) / limits.ratio) return limits.total;
        return std::min(limits.total, stored * limits.ratio + limits.slack);
    };
    std::uint64_t total = 0, stored = 0;
    for (const auto* m : members) {
        // Checked for each member, so one that expands hugely is not hidden by the sum of the
        // others.
        if (m->size > boundOf(m->compressedSize))
            throw BackupError(Kind::Other, path_.string() + ": its member " + m->name + " would unpack to more than " +
                                               std::to_string(boundOf(m->compressedSize)) + " bytes (" +
                                               std::to_string(m->size) + " from " + std::to_string(m->compressedSize) +
                                               " stored); it is not imported");
        // The size is tested alone first, so the sum cannot wrap round. One more than the total is
        // then above any bound, and the check after the loop throws.
        if (m->size > limits.total || total + m->size > limits.total) {
            total = limits.total + 1;
            break;
        }
        total += m->size;
        // No member can take more room than the archive file, whatever it declares. The sum is
        // capped again below: a thousand members of 1 MiB each in a 1 MiB file count as 1 MiB.
        stored += std::min(m->compressedSize, archiveSize_);
    }
    const std::uint64_t bound = boundOf(std::min(stored, archiveSize_));
    if (total > bound)
        throw BackupError(Kind::Other, path_.string() + " would unpack to more than " + std::to_string(bound) +
                                           " bytes; it is not imported");
}

std::string ZipReader::Read(const ZipMember& member) const {
    std::string content;
    // The declared size is unproven here, so at most 64 MiB is reserved ahead; longer content
    // still grows as it is read.
    content.reserve(std::size_t(std::min<std::uint64_t>(member.size, 64ull << 20)));
    ReadMember(zip_->zip, member, path_, [&](const char* data, std::size_t n) { content.append(data, n); });
    return content;
}

void ZipReader::Extract(const ZipMember& member, const fs::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw BackupError(Kind::Other, "cannot write " + file.string());
    ReadMember(zip_->zip, member, path_, [&](const char* data, std::size_t n) {
        out.write(data, std::streamsize(n));
        if (!out) throw BackupError(Kind::Other, "cannot write " + file.string());
    });
    // Closing writes out the last buffered bytes, so a full disk may show only after it.
    out.close();
    if (!out) throw BackupError(Kind::Other, "cannot write " + file.string());
}

struct ZipWriter::Handle {
    zip_t* zip = nullptr;
};

ZipWriter::ZipWriter(const fs::path& output) : zip_(std::make_unique<Handle>()), path_(output) {
    int error = 0;
    // Starts empty even when the output exists, whose members are ignored.
    zip_->zip = zip_open(output.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip_->zip) throw BackupError(Kind::Other, "cannot create " + output.string() + ": " + ErrorText(error));
}

ZipWriter::~ZipWriter() {
    if (zip_->zip) zip_discard(zip_->zip);
}

namespace {
// Hands the source over to the archive. Once zip_file_add succeeds libzip owns it; when it fails
// the source is still ours and is freed here.
void AddSource(zip_t* zip, const std::string& name, zip_source_t* source, const fs::path& output) {
    if (!source)
        throw BackupError(Kind::Other, "cannot add " + name + " to " + output.string() + ": " + zip_strerror(zip));
    // A second member with the same name replaces the first.
    zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw BackupError(Kind::Other, "cannot add " + name + " to " + output.string() + ": " + zip_strerror(zip));
    }
    if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
        throw BackupError(Kind::Other, "cannot store " + name + " in " + output.string() + ": " + zip_strerror(zip));
}
}  // namespace

void ZipWriter::AddFile(const std::string& name, const fs::path& file) {
    // Takes the file from offset 0 to its end; it must stay in place until Close.
    AddSource(zip_->zip, name, zip_source_file(zip_->zip, file.string().c_str(), 0, -1), path_);
}

void ZipWriter::AddBytes(const std::string& name, std::string content) {
    // libzip keeps only a pointer to the bytes, so they must live until Close. Each string has its
    // own allocation, because a short one held directly in the vector would move when the vector
    // grows.
    buffers_.push_back(std::make_unique<std::string>(std::move(content)));
    const std::string& data = *buffers_.back();
    AddSource(zip_->zip, name, zip_source_buffer(zip_->zip, data.data(), data.size(), 0), path_);
}

void ZipWriter::Close() {
    if (zip_close(zip_->zip) != 0) {
        std::string why = zip_strerror(zip_->zip);
        throw BackupError(Kind::Other, "cannot write " + path_.string() + ": " + why);
    }
    // A successful zip_close has freed the handle, so the destructor must not discard it. After a
    // failure the handle is still open and is left to the destructor.
    zip_->zip = nullptr;
}

}  // namespace pv::backup

/*
 * Moves backups between the account service and local importers or builders, with a temporary file
 * as the hand-over point in both directions. A restore downloads the bytes, writes them to that
 * file and passes its path to the import function found in the platform table; an upload lets the
 * builder fill the file and then sends it. The newest-backup restore lists and sorts the rows,
 * then goes through the same restore path. Failures leave as exceptions, and the temporary file's
 * destructor cleans up on those paths too.
 */
#include "core/account/cloud_backups.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "core/backup/backup_archive.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace pv::account {

namespace {
// The longest format used here yields 19 characors for a four-digit year, well within the buffer;
// strftime returns 0 for a result that does not fit, which would give an empty string.
std::string FormatLocal(std::time_t when, const char* format) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}
}  // namespace

PlatformTable MakePlatformTable(std::function<void(const std::filesystem::path&)> importPC,
                                std::function<void(const std::filesystem::path&)> importIOS,
                                std::function<void(const std::filesystem::path&)> importAndroid) {
    return {
        {"pc", {".pvz", std::move(importPC), "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ PC (ต้องเป็นไฟล์ .pvz)"}},
        {"ios", {".json", std::move(importIOS), "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ iOS"}},
        {"android", {".js", std::move(importAndroid), "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ Android"}},
    };
}

std::string UploadName(std::time_t when, const std::string& username) {
    // The time part has no colons: 09:30:05 becomes 093005.
    return "backup-" + FormatLocal(when, "%Y-%m-%d-%H%M%S") + "-" + (username.empty() ? "user" : username) + ".pvz";
}

std::string LocalIsoTime(std::time_t when) { return FormatLocal(when, "%Y-%m-%dT%H:%M:%S"); }

TemporaryFile::TemporaryFile(const std::string& suffix) {
    std::filesystem::path dir = std::filesystem::temp_directory_path();
#ifdef _WIN32
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        auto candidate = dir / ("pothivan-" + std::to_string(std::rand()) + suffix);
        if (!std::filesystem::exists(candidate)) {
            std::ofstream(candidate, std::ios::binary);
            path_ = candidate;
        }
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary file");
#else
    std::string pattern = (dir / "pothivan-XXXXXX").string() + suffix;
    // mkstemps needs the suffix length to find the XXXXXX before it, 4 for ".pvz". It creates the
    // file and writes the chosen name back into pattern, so path_ must be taken from pattern after
    // the call.
    int fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0) throw std::runtime_error(std::string("cannot create a temporary file: ") + std::strerror(errno));
    ::close(fd);
    path_ = pattern;
#endif
}

TemporaryFile::~TemporaryFile() {
    std::error_code ec;
    // The error_code overload does not throw on a failed removal, which matters because this
    // destructor may run while another exception unwinds.
    std::filesystem::remove(path_, ec);
}

void DownloadAndImport(AccountClient& client, const PlatformTable& platforms, long long pk,
                       const std::string& platform) {
    // Looked up before the download, so an unsupported platform costs no request.
    auto entry = platforms.find(platform);
    if (entry == platforms.end()) throw AccountError(415, "แพลตฟอร์มไม่รองรับ: " + platform);
    std::string bytes = client.Download(pk);
    TemporaryFile file(entry->second.suffix);
    {
        std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffered bytes, so a write that fails only at this point still shows
        // in the stream state tested next. The importer opens the file by path and needs it
        // complete.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + file.Path().string());
    }
    try {
        entry->second.import(file.Path());
    } catch (const backup::BackupError& e) {
        // Only this kind becomes a 422 with the platform's text; the bare throw below passes other
        // backup errors on with their type intact.
        if (e.GetKind() == backup::BackupError::Kind::NotABackup)
            throw AccountError(422, entry->second.notABackupMessage);
        throw;
    }
}

std::string BuildAndUpload(AccountClient& client, const BackupBuilder& build, const std::string& username) {
    // The title carries the time before the build starts, while the returned time is read after
    // the upload, so the two can differ.
    std::string title = UploadName(std::time(nullptr), username);
    TemporaryFile file(".pvz");
    build(file.Path());
    client.Upload(file.Path(), title);
    return LocalIsoTime(std::time(nullptr));
}

void SortNewestFirst(std::vector<BackupRow>& rows) {
    // Text order matches time order only while the rows share one timestamp layout with the
    // largest unit first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const BackupRow& a, const BackupRow& b) { return a.createdAt > b.createdAt; });
}

void DownloadLatest(AccountClient& client, const PlatformTable& platforms) {
    auto rows = client.ListBackups("pc");
    if (rows.empty()) throw AccountError(404, "ไม่พบข้อมูลสำรองของ PC บนเซิร์ฟเวอร์");
    // The service's order is not relied on. With equal newest times, the row listed first is
    // restored.
    SortNewestFirst(rows);
    DownloadAndImport(client, platforms, rows.front().pk, "pc");
}

}  // namespace pv::account

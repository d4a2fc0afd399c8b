/*
 * Reads files whole and replaces or appends to them, reporting failures as exceptions that name
 * the path. The two replacing writers share one sequence: fill a temporary file in the target's
 * folder, flush it, close it, then rename it over the target. They differ in how the temporary
 * file is named and protected. On POSIX systems errno carries the reason to Fail, so cleanup calls
 * in between must not disturb it.
 */
#include "core/utils/file_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pv {

namespace {
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}
}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open", path);
    std::string data;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // tellg gives -1 when the stream cannot be positioned; this must be caught before the cast to
    // an unsigned size.
    if (size < 0) Fail("cannot read", path);
    data.resize(std::size_t(size));
    in.seekg(0);
    in.read(data.data(), size);
    // A read shorter than size sets the fail state, so a file that shrank meanwhile gives an
    // error, not padded data.
    if (!in) Fail("cannot read", path);
    return data;
}

std::optional<std::string> ReadFileIfExists(const std::filesystem::path& path) {
    // Directories and other non-regular files also give nothing. The catch below covers a file
    // that vanishes after this test.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    try {
        return ReadWholeFile(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
    auto temp = path;
    // Appends to the whole name, so "theme.cfg" becomes "theme.cfg.tmp" in the same folder, which
    // keeps the rename within one file system.
    temp += ".tmp";
#ifdef _WIN32
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) Fail("cannot write", temp);
        out.write(content.data(), std::streamsize(content.size()));
        out.close();
        // Buffered data may fail only on closing, so the stream is checked again afterwards.
        if (!out) Fail("cannot write", temp);
    }
#else
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot write", temp);
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            Fail("cannot write", temp);
        }
        // write may take fewer bytes than asked: 4 of 10 leaves 6 to write from p + 4.
        p += n;
        left -= std::size_t(n);
    }
    // The descriptor is closed whether or not fsync succeeds.
    int synced = ::fsync(fd);
    int syncError = errno;
    int closed = ::close(fd);
    if (synced != 0 || closed != 0) {
        int saved = synced != 0 ? syncError : errno;
        ::unlink(temp.c_str());
        errno = saved;
        Fail("cannot write", temp);
    }
#endif
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("cannot replace " + path.string());
    }
}

void WritePrivateFileAtomically(const std::filesystem::path& path, std::string_view content) {
#ifdef _WIN32
    WriteFileAtomically(path, content);
#else
    // mkstemp opens a new file with O_CREAT | O_EXCL and mode 0600.
    std::string pattern = path.string() + ".XXXXXX";
    // mkstemp replaces the X characters in place, so temp can only be built from pattern after
    // this call.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) Fail("cannot write", path);
    std::filesystem::path temp(pattern);
    // Takes the error by value because close and unlink may overwrite errno.
    auto failWith = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        errno = error;
        Fail("cannot write", temp);
    };
    if (::fchmod(fd, 0600) != 0) failWith(errno);  // whatever the umask made of it
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            failWith(errno);
        }
        p += n;
        left -= std::size_t(n);
    }
    if (::fsync(fd) != 0) failWith(errno);
    // failWith is not used here, since it would close the descriptor a second time.
    if (::close(fd) != 0) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        Fail("cannot write", temp);
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("cannot replace " + path.string());
    }
#endif
}

void AppendToFile(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) Fail("cannot open", path);
    out.write(content.data(), std::streamsize(content.size()));
    // Forces buffered bytes out so that the check below sees a write failure.
    out.flush();
    if (!out) Fail("cannot write", path);
}

}  // namespace pv

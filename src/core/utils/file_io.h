// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

// The whole file as bytes; throws std::runtime_error naming the file when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<std::string> ReadFileIfExists(const std::filesystem::path& path);

// Replaces the file's content: writes a temporary file beside it, flushes it to disk and renames
// it over the old one, so a crash mid-write leaves either the old or the new content, never a
// truncated file. Throws std::runtime_error on failure (the old file is then untouched).
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

// The same for a file that only its owner may read: the temporary file is created afresh (a
// unique name, never an existing file) with owner-only permissions before the first byte is
// written, so the content is never readable by others, not even for a moment. On Windows the
// file gets the folder's permissions.
void WritePrivateFileAtomically(const std::filesystem::path& path, std::string_view content);

// Appends to a file, creating it when missing. Throws std::runtime_error on failure.
void AppendToFile(const std::filesystem::path& path, std::string_view content);

}  // namespace pv

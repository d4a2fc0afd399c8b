// Binary container of the serialized resource tables (book_name, book_item, maps, mc_map,
// ms_map). The layout is made for loading: each section is a sorted array of packed integer keys
// with a pool of values, read with a few bulk reads and searched by bisection; nothing is parsed
// or hashed at load time. Every section's header gives its sizes, so a reader that wants one
// section steps over the others without reading them (TableFileIndex).
//
// File: "PVTB", u32 version, u32 section count, then per section: u32 name length, name,
// u8 kind. Kind 1 (integer keys): u32 n, u64 keys[n], u32 offsets[n+1], u32 m, i32 values[m].
// Kind 2 (text map): u32 n, then n pairs of (u32 length, bytes) for key and value, keys sorted.
// Integers are little-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pv {

// Thrown when a resource file cannot be read or is damaged.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Up to three whole numbers below 2^21 packed into one sortable key.
constexpr std::uint64_t PackKey(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
    return (std::uint64_t(a) << 42) | (std::uint64_t(b) << 21) | std::uint64_t(c);
}
constexpr std::uint32_t KeyPart(std::uint64_t key, int part) {
    return std::uint32_t((key >> (42 - 21 * part)) & 0x1FFFFF);
}

// Sorted integer keys, each with a list of integer values.
class IntKeyTable {
public:
    std::span<const std::int32_t> Find(std::uint64_t key) const;
    bool Contains(std::uint64_t key) const { return !Find(key).empty(); }
    // The first value of a key, if any.
    std::optional<std::int32_t> First(std::uint64_t key) const;
    std::size_t Size() const { return keys_.size(); }
    std::uint64_t KeyAt(std::size_t i) const { return keys_[i]; }
    std::span<const std::int32_t> ValuesAt(std::size_t i) const;
    // Index range [begin, end) of keys in [lo, hi).
    std::pair<std::size_t, std::size_t> Range(std::uint64_t lo, std::uint64_t hi) const;

    // Building (the data tools): any order, duplicates replace.
    void Put(std::uint64_t key, std::span<const std::int32_t> values);
    void Put(std::uint64_t key, std::initializer_list<std::int32_t> values) {
        Put(key, std::span<const std::int32_t>(values.begin(), values.size()));
    }
    void Put(std::uint64_t key, const std::vector<std::int32_t>& values) {
        Put(key, std::span<const std::int32_t>(values));
    }
    void Finish();  // sorts what Put collected

private:
    friend class TableFile;
    friend struct IntKeyTableArrays;  // the file reader's way into the arrays
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> offsets_{0};
    std::vector<std::int32_t> values_;
    // Entries collected by Put, flat, in the order given.
    std::vector<std::uint64_t> pendingKeys_;
    std::vector<std::uint32_t> pendingOffsets_{0};
    std::vector<std::int32_t> pendingValues_;
};

using TextMap = std::map<std::string, std::string>;

// A whole file: named sections of either kind.
class TableFile {
public:
    std::map<std::string, IntKeyTable> ints;
    std::map<std::string, TextMap> texts;

    static TableFile Read(const std::filesystem::path& path);
    // Writes deterministically (sections and keys sorted), through a temporary file.
    void Write(const std::filesystem::path& path);
};

// Where each section of a table file lies, found by reading the section headers only: a short
// command that needs one edition's section of the table of items (several megabytes for all
// editions) reads that section alone.
class TableFileIndex {
public:
    // Reads the headers; throws ResourceError when the file is missing, not a table file, or
    // shorter than its headers say.
    static TableFileIndex Read(const std::filesystem::path& path);

    // The names of the integer-key sections, sorted.
    std::vector<std::string> IntSections() const;
    // Reads one integer-key section as TableFile::Read does; nullopt when the file has no such
    // section. Throws ResourceError naming the file and section when it is damaged.
    std::optional<IntKeyTable> ReadInts(const std::string& name) const;

private:
    struct Place {
        std::uint8_t kind = 0;
        std::uint64_t offset = 0;  // of the section's body, just after its kind
    };
    std::filesystem::path path_;
    std::map<std::string, Place> sections_;
};

}  // namespace pv

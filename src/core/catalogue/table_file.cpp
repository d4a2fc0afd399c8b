/*
 * Reads and writes binary files of named sections, each either a sorted integer-key table or a map
 * of texts. TableFile loads or writes a whole file, while TableFileIndex notes where each
 * section's body starts and later loads one integer section through the same body reader. Both
 * read through Reader, which checks each request against the bytes left. An IntKeyTable collects
 * entries with Put, and lookups see them only after Finish has merged them into the sorted arrays;
 * TableFile::Write calls Finish itself.
 */
#include "core/catalogue/table_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/utils/file_io.h"

namespace pv {

// Values are copied as they lie in memory: that is the little-endian layout the format defines
// only on a little-endian machine, so building elsewhere is refused rather than writing files
// in another byte order.
static_assert(std::endian::native == std::endian::little, "table files are little-endian");

namespace {
constexpr char MAGIC[4] = {'P', 'V', 'T', 'B'};
constexpr std::uint32_t FORMAT_VERSION = 1;
constexpr std::uint8_t KIND_INTS = 1;
constexpr std::uint8_t KIND_TEXTS = 2;

// Reads from the file straight into the tables' arrays (no copy of the whole file first: the
// table of items is several megabytes, and touching its pages twice is most of a short command's
// start), failing with the file's name when it runs short.
class Reader {
public:
    explicit Reader(const std::filesystem::path& path) : path_(path) {
        file_ = std::fopen(path.string().c_str(), "rb");
        if (!file_) throw ResourceError(path.string() + ": cannot be read");
        // The size measured here bounds every later read. If it cannot be found it stays 0, so the
        // first read of any bytes fails as truncated.
        if (std::fseek(file_, 0, SEEK_END) == 0) {
            long size = std::ftell(file_);
            size_ = left_ = size > 0 ? std::size_t(size) : 0;
        }
        std::rewind(file_);
    }
    ~Reader() { std::fclose(file_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void Bytes(void* out, std::size_t n) {
        // Checking first keeps left_ from wrapping below zero when n is taken off it.
        if (n > left_) Fail("truncated");
        if (n == 0) return;
        if (std::fread(out, 1, n, file_) != n) Fail("truncated");
        left_ -= n;
    }
    template <typename T>
    T Value() {
        T v;
        Bytes(&v, sizeof v);
        return v;
    }
    std::string Text() {
        auto n = Value<std::uint32_t>();
        // A damaged length is caught before the string is allocated, so it cannot ask for more
        // than the rest of the file.
        if (n > left_) Fail("truncated");
        std::string s(n, '\0');
        Bytes(s.data(), n);
        return s;
    }
    template <typename T>
    void Array(std::vector<T>& out, std::size_t n) {
        // Dividing avoids the overflow that n * sizeof(T) could have: with 20 bytes left, at most
        // 2 eight-byte keys pass.
        if (n > left_ / sizeof(T)) Fail("truncated");
        out.resize(n);
        Bytes(out.data(), n * sizeof(T));
    }
    // Steps over n bytes without reading them.
    void Skip(std::size_t n) {
        if (n > left_) Fail("truncated");
        if (n == 0) return;
        if (std::fseek(file_, long(n), SEEK_CUR) != 0) Fail("truncated");
        left_ -= n;
    }
    void SeekTo(std::size_t offset) {
        if (offset > size_ || std::fseek(file_, long(offset), SEEK_SET) != 0) Fail("truncated");
        left_ = size_ - offset;
    }
    std::size_t Offset() const { return size_ - left_; }
    [[noreturn]] void Fail(const std::string& why) const { throw ResourceError(path_.string() + ": " + why); }

private:
    // Only a reference: the caller's path must outlive the Reader.
    const std::filesystem::path& path_;
    std::FILE* file_ = nullptr;
    std::size_t size_ = 0, left_ = 0;
};

// The header every table file starts with; returns its section count.
std::uint32_t ReadHeader(Reader& in) {
    char magic[4];
    in.Bytes(magic, 4);
    if (std::memcmp(magic, MAGIC, 4) != 0) in.Fail("not a table file");
    if (in.Value<std::uint32_t>() != FORMAT_VERSION) in.Fail("unknown table file version");
    return in.Value<std::uint32_t>();
}

// Writes as many bytes as the argument's type has, so callers cast sizes to std::uint32_t: a bare
// 64-bit size_t would take eight bytes and shift all that follows.
template <typename T>
void Put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void PutText(std::string& out, const std::string& s) {
    Put(out, std::uint32_t(s.size()));
    out += s;
}
}  // namespace

// An absent key and a key stored with no values both give an empty span, so Contains is false for
// both.
std::span<const std::int32_t> IntKeyTable::Find(std::uint64_t key) const {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
    if (it == keys_.end() || *it != key) return {};
    return ValuesAt(std::size_t(it - keys_.begin()));
}

std::optional<std::int32_t> IntKeyTable::First(std::uint64_t key) const {
    auto values = Find(key);
    if (values.empty()) return std::nullopt;
    return values.front();
}

std::span<const std::int32_t> IntKeyTable::ValuesAt(std::size_t i) const {
    // offsets_ has one entry more than keys_, so i + 1 is valid for the last key. With offsets {0,
    // 2, 5}, index 1 owns values 2 to 4.
    return {values_.data() + offsets_[i], offsets_[i + 1] - offsets_[i]};
}

std::pair<std::size_t, std::size_t> IntKeyTable::Range(std::uint64_t lo, std::uint64_t hi) const {
    auto b = std::lower_bound(keys_.begin(), keys_.end(), lo);
    // Searching on from b gives an empty range, not a reversed one, when hi is below lo.
    auto e = std::lower_bound(b, keys_.end(), hi);
    return {std::size_t(b - keys_.begin()), std::size_t(e - keys_.begin())};
}

void IntKeyTable::Put(std::uint64_t key, std::span<const std::int32_t> values) {
    pendingKeys_.push_back(key);
    pendingValues_.insert(pendingValues_.end(), values.begin(), values.end());
    pendingOffsets_.push_back(std::uint32_t(pendingValues_.size()));
}

void IntKeyTable::Finish() {
    if (pendingKeys_.empty()) return;
    // Entries already finished come first, so a later Put of the same key replaces them.
    std::vector<std::uint64_t> keys = std::move(keys_);
    std::vector<std::uint32_t> offsets = std::move(offsets_);
    std::vector<std::int32_t> values = std::move(values_);
    std::uint32_t base = std::uint32_t(values.size());
    keys.insert(keys.end(), pendingKeys_.begin(), pendingKeys_.end());
    // The leading 0 of the pending offsets is skipped because the finished offsets already end at
    // base. With finished offsets {0, 2} and pending {0, 1}, the joined list is {0, 2, 3}.
    for (std::size_t i = 1; i < pendingOffsets_.size(); ++i) offsets.push_back(base + pendingOffsets_[i]);
    values.insert(values.end(), pendingValues_.begin(), pendingValues_.end());
    pendingKeys_.clear();
    pendingOffsets_.assign(1, 0);
    pendingValues_.clear();

    // Sorts positions rather than entries, so that each key's values can still be found through
    // the joined offsets. The sort must be stable: among equal keys the order of putting decides
    // which one stays.
    std::vector<std::uint32_t> order(keys.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    keys_.clear();
    offsets_.assign(1, 0);
    values_.clear();
    keys_.reserve(keys.size());
    values_.reserve(values.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        // Of equal keys keep the last one put.
        if (k + 1 < order.size() && keys[order[k + 1]] == keys[order[k]]) continue;
        // For key 5 finished with {1, 2} and put again with {9}, position 0 is skipped and
        // position 1 copies values 2 up to 3, leaving just {9}.
        std::uint32_t i = order[k];
        keys_.push_back(keys[i]);
        values_.insert(values_.end(), values.begin() + offsets[i], values.begin() + offsets[i + 1]);
        offsets_.push_back(std::uint32_t(values_.size()));
    }
}

// The reader fills a table's arrays in place.
struct IntKeyTableArrays {
    static auto& Keys(IntKeyTable& t) { return t.keys_; }
    static auto& Offsets(IntKeyTable& t) { return t.offsets_; }
    static auto& Values(IntKeyTable& t) { return t.values_; }
};

namespace {
// The body of an integer-key section, its kind read already.
void ReadIntsBody(Reader& in, IntKeyTable& table, const std::string& name) {
    auto& keys = IntKeyTableArrays::Keys(table);
    auto& offsets = IntKeyTableArrays::Offsets(table);
    auto& values = IntKeyTableArrays::Values(table);
    auto n = in.Value<std::uint32_t>();
    in.Array(keys, n);
    // Widened before adding 1, so the largest 32-bit n does not wrap to 0. There is always at
    // least one offset, which front() and back() below need.
    in.Array(offsets, std::size_t(n) + 1);
    auto m = in.Value<std::uint32_t>();
    in.Array(values, m);
    // ValuesAt and the binary searches do no checks of their own: offsets that start at 0, never
    // fall and end at m keep every span inside values.
    if (offsets.front() != 0 || offsets.back() != m || !std::is_sorted(offsets.begin(), offsets.end()) ||
        !std::is_sorted(keys.begin(), keys.end()))
        in.Fail("damaged section " + name);
}

// Steps over a section's body, checking only that the file holds it.
void SkipBody(Reader& in, std::uint8_t kind, const std::string& name) {
    if (kind == KIND_INTS) {
        auto n = in.Value<std::uint32_t>();
        // Keys and offsets are skipped in one step, but the value count behind them has to be read
        // to know how far the values go.
        in.Skip(std::size_t(n) * sizeof(std::uint64_t) + (std::size_t(n) + 1) * sizeof(std::uint32_t));
        auto m = in.Value<std::uint32_t>();
        in.Skip(std::size_t(m) * sizeof(std::int32_t));
    } else if (kind == KIND_TEXTS) {
        auto n = in.Value<std::uint32_t>();
        // Each pair is two length-prefixed texts; counting in 64 bits keeps 2 * n from
        // overflowing.
        for (std::uint64_t i = 0; i < 2 * std::uint64_t(n); ++i) in.Skip(in.Value<std::uint32_t>());
    } else {
        in.Fail("unknown section kind in " + name);
    }
}
}  // namespace

TableFile TableFile::Read(const std::filesystem::path& path) {
    Reader in(path);
    TableFile file;
    auto sections = ReadHeader(in);
    for (std::uint32_t s = 0; s < sections; ++s) {
        std::string name = in.Text();
        auto kind = in.Value<std::uint8_t>();
        if (kind == KIND_INTS) {
            ReadIntsBody(in, file.ints[name], name);
        } else if (kind == KIND_TEXTS) {
            TextMap& t = file.texts[name];
            auto n = in.Value<std::uint32_t>();
            for (std::uint32_t i = 0; i < n; ++i) {
                std::string key = in.Text();
                // Write stores the keys sorted, so the end is the right hint and the insertion is
                // cheap. An unsorted key still lands in its place, and a repeated one keeps the
                // first value.
                t.emplace_hint(t.end(), std::move(key), in.Text());
            }
        } else {
            in.Fail("unknown section kind in " + name);
        }
    }
    return file;
}

TableFileIndex TableFileIndex::Read(const std::filesystem::path& path) {
    Reader in(path);
    TableFileIndex index;
    index.path_ = path;
    auto sections = ReadHeader(in);
    for (std::uint32_t s = 0; s < sections; ++s) {
        std::string name = in.Text();
        auto kind = in.Value<std::uint8_t>();
        // Noted before SkipBody moves on: ReadInts seeks back to this place and starts with the
        // body's key count.
        index.sections_[name] = {kind, in.Offset()};
        SkipBody(in, kind, name);
    }
    return index;
}

std::vector<std::string> TableFileIndex::IntSections() const {
    std::vector<std::string> names;
    for (const auto& [name, place] : sections_)
        if (place.kind == KIND_INTS) names.push_back(name);
    return names;
}

std::optional<IntKeyTable> TableFileIndex::ReadInts(const std::string& name) const {
    auto it = sections_.find(name);
    if (it == sections_.end() || it->second.kind != KIND_INTS) return std::nullopt;
    Reader in(path_);
    in.SeekTo(std::size_t(it->second.offset));
    IntKeyTable t;
    ReadIntsBody(in, t, name);
    return t;
}

void TableFile::Write(const std::filesystem::path& path) {
    std::string out(MAGIC, 4);
    Put(out, FORMAT_VERSION);
    Put(out, std::uint32_t(ints.size() + texts.size()));
    for (auto& [name, t] : ints) {
        // Pending entries would otherwise be left out of the file; this is why Write is not const.
        t.Finish();
        PutText(out, name);
        Put(out, KIND_INTS);
        Put(out, std::uint32_t(t.keys_.size()));
        out.append(reinterpret_cast<const char*>(t.keys_.data()), t.keys_.size() * 8);
        out.append(reinterpret_cast<const char*>(t.offsets_.data()), t.offsets_.size() * 4);
        Put(out, std::uint32_t(t.values_.size()));
        out.append(reinterpret_cast<const char*>(t.values_.data()), t.values_.size() * 4);
    }
    for (const auto& [name, t] : texts) {
        PutText(out, name);
        Put(out, KIND_TEXTS);
        Put(out, std::uint32_t(t.size()));
        for (const auto& [k, v] : t) {
            PutText(out, k);
            PutText(out, v);
        }
    }
    WriteFileAtomically(path, out);
}

}  // namespace pv

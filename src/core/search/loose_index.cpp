/*
 * Builds and reads a file that leads from folded words to the rows holding them. WriteLooseIndex
 * feeds a table's pages in rowid order to LooseIndexWriter::Add, then calls Write, which sorts the
 * words and lays out the tables. LooseIndex::Open reads the tables back in the same sequence, so a
 * change of layout has to be made on both sides. Open keeps the words and their tables in memory
 * but leaves the row lists on disk, where Rows fetches them for each query. A stamp taken from the
 * database header ties the file to the state it was built from.
 */
#include "core/search/loose_index.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/search/word_forms.h"

namespace pv::search {

namespace fs = std::filesystem;

namespace {
// The file: this mark, then little-endian 32-bit numbers: the stamp's length and bytes; the
// counts of words, irregular pages, folded bytes and row bytes; the irregular rows; the folded
// words; each word's start in them (and the end); each word's start in the rows (and the end);
// each word's count; then the rows of every word, ascending, as the differences between them in
// seven-bit groups (the first from 0).
constexpr std::string_view MAGIC{"PVLOOSE\x01", 8};

void Put(std::string& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// The low seven bits go first, and a set high bit says that more follow: 300 becomes AC 02. Small
// differences between rows thus take one byte.
void PutVarint(std::string& out, std::uint32_t n) {
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

std::uint32_t Get(const char* at) {
    std::uint32_t n = 0;
    // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and spoil the
    // higher bits.
    for (int i = 0; i < 4; ++i) n |= std::uint32_t(static_cast<unsigned char>(at[i])) << (8 * i);
    return n;
}

// Reads the file with each length checked against the bytes left, so that a damaged count throws
// before it makes a huge buffer.
class Reader {
public:
    explicit Reader(const fs::path& file) : file_(file), in_(file, std::ios::binary) {
        if (!in_) throw Damaged("cannot be read");
        in_.seekg(0, std::ios::end);
        size_ = std::uint64_t(in_.tellg());
        in_.seekg(0);
    }
    std::runtime_error Damaged(const std::string& why) const {
        return std::runtime_error(file_.string() + ": " + why + " (rebuild the data set)");
    }
    std::uint64_t Size() const { return size_; }
    std::uint64_t At() { return std::uint64_t(in_.tellg()); }
    std::string Bytes(std::uint64_t count) {
        // At() turns a failed tellg (-1) into a huge number; the min then leaves 0 bytes instead
        // of letting the subtraction wrap.
        if (count > size_ - std::min(size_, At())) throw Damaged("is cut short");
        std::string bytes(count, '\0');
        in_.read(bytes.data(), std::streamsize(count));
        if (!in_) throw Damaged("is cut short");
        return bytes;
    }
    std::uint32_t Number() { return Get(Bytes(4).data()); }
    std::vector<std::uint32_t> Numbers(std::uint64_t count) {
        // Dividing the size, not multiplying the count, keeps the test itself from overflowing.
        if (count > size_ / 4) throw Damaged("is cut short");
        const std::string bytes = Bytes(count * 4);
        std::vector<std::uint32_t> numbers(count);
        for (std::size_t i = 0; i < count; ++i) numbers[i] = Get(bytes.data() + 4 * i);
        return numbers;
    }
    void Skip(std::uint64_t count) {
        // Seeking past the end of a file need not fail, so the check is made here.
        if (count > size_ - std::min(size_, At())) throw Damaged("is cut short");
        in_.seekg(std::streamoff(count), std::ios::cur);
    }
    std::string BytesAt(std::uint64_t at, std::uint64_t count) {
        in_.seekg(std::streamoff(at));
        return Bytes(count);
    }

private:
    fs::path file_;
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

// In a sorted list the last number is the largest, so it alone is held against the limit.
bool Ascending(const std::vector<std::uint32_t>& v, std::uint32_t last) {
    return std::is_sorted(v.begin(), v.end()) && (v.empty() || v.back() <= last);
}
}  // namespace

fs::path LooseIndexPath(const fs::path& database) {
    fs::path index = database;
    index.replace_extension(".loose");
    return index;
}

std::string DatabaseStamp(const fs::path& database) {
    std::ifstream in(database, std::ios::binary);
    std::array<char, 100> header{};
    // A file shorter than the 100-byte header gives an empty stamp, which Open takes as no match.
    if (!in.read(header.data(), header.size())) return {};
    // Offsets 24 (change counter), 28 (pages), 40 (schema cookie) and 60 (user version).
    std::string stamp;
    for (int at : {24, 28, 40, 60}) stamp.append(header.data() + at, 4);
    return stamp;
}

// Rebuilds the page from its folded words and the text between them while collecting the rows,
// then compares the result with the fold of the whole page. Rows have to arrive in ascending
// order: the duplicate test looks at the last row alone, and Write stores differences that must
// not be negative.
void LooseIndexWriter::Add(std::uint32_t rowid, std::string_view text) {
    std::string composed;
    composed.reserve(text.size() + text.size() / 4);
    std::size_t done = 0;
    for (auto word : PageWords(text)) {
        const auto begin = std::size_t(word.data() - text.data());
        composed.append(text.substr(done, begin - done));  // the blanks and punctuation between words
        done = begin + word.size();
        std::uint32_t entry;
        // A spelling met before goes straight to its entry without being folded again.
        if (auto known = surfaces_.find(word); known != surfaces_.end()) {
            entry = known->second;
        } else {
            std::string folded = LooseFold(word);
            // Spellings with the same fold share one entry. The entry's number is the size of
            // entries_ before the push, and the map keeps its own copy of the string, so it can be
            // moved afterwards.
            auto [at, added] = folded_.try_emplace(folded, std::uint32_t(entries_.size()));
            if (added) entries_.push_back({std::move(folded), 0, {}});
            entry = at->second;
            surfaces_.emplace(std::string(word), entry);
        }
        Entry& e = entries_[entry];
        composed += e.folded;
        ++e.count;
        // The count grows with each occurrence, but a row is listed once however often the word
        // stands on it.
        if (e.rows.empty() || e.rows.back() != rowid) e.rows.push_back(rowid);
    }
    composed.append(text.substr(done));
    // Differs when folding depended on something across a word's edge, or changed the text between
    // the words.
    if (composed != LooseFold(text)) irregular_.push_back(rowid);
}

void LooseIndexWriter::Write(const fs::path& file, const std::string& stamp) const {
    // The words in folded order: a reader may look them up by halving as well as by scanning.
    std::vector<std::uint32_t> order(entries_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [this](std::uint32_t a, std::uint32_t b) { return entries_[a].folded < entries_[b].folded; });
    // The leading line break gives every word a break on both sides. "eva" and "me" make
    // "\neva\nme\n" with the offsets 1, 5 and 8.
    std::string folded = "\n", rows, offsets, postings, counts;
    for (auto i : order) {
        const Entry& e = entries_[i];
        Put(offsets, std::uint32_t(folded.size()));
        folded += e.folded + "\n";
        Put(postings, std::uint32_t(rows.size()));
        std::uint32_t last = 0;
        for (auto row : e.rows) {
            // Rows 3, 5 and 200 are stored as 3, 2 and 195, in the bytes 03 02 C3 01. Each word
            // starts again from 0, so its list can be read without the ones before it.
            PutVarint(rows, row - last);
            last = row;
        }
        Put(counts, e.count);
    }
    // The closing ends let the last word be measured like the others, from its start to the next
    // one.
    Put(offsets, std::uint32_t(folded.size()));
    Put(postings, std::uint32_t(rows.size()));
    // Offsets cut to 32 bits in the loop above would be wrong beyond this size; the throw comes
    // before anything is written.
    if (folded.size() > UINT32_MAX || rows.size() > UINT32_MAX)
        throw std::runtime_error(file.string() + ": too many words for the index");
    std::string out(MAGIC);
    Put(out, std::uint32_t(stamp.size()));
    out += stamp;
    for (auto n : {std::size_t(entries_.size()), irregular_.size(), folded.size(), rows.size()})
        Put(out, std::uint32_t(n));
    for (auto row : irregular_) Put(out, row);
    out += folded + offsets + postings + counts + rows;
    // Written whole under another name, then renamed: a reader never meets half a file.
    const fs::path partial = file.string() + ".partial";
    {
        std::ofstream f(partial, std::ios::binary | std::ios::trunc);
        f.write(out.data(), std::streamsize(out.size()));
        if (!f) throw std::runtime_error(partial.string() + ": cannot be written");
    }
    fs::rename(partial, file);
}

LooseIndexSummary WriteLooseIndex(const fs::path& database, const std::string& table) {
    LooseIndexWriter writer;
    LooseIndexSummary summary;
    {
        SQLite::Database db(database.string(), SQLite::OPEN_READONLY);
        SQLite::Statement pages(db, "SELECT rowid, content FROM " + table + " ORDER BY rowid");
        while (pages.executeStep()) {
            const auto rowid = pages.getColumn(0).getInt64();
            // The index holds rows as unsigned 32-bit numbers, so a negative or larger rowid would
            // turn into another row.
            if (rowid < 0 || rowid > INT32_MAX) throw std::runtime_error(database.string() + ": row numbers too large");
            const char* text = pages.getColumn(1).getText();
            // The text belongs to the statement and lasts until the next step; Add copies what it
            // keeps.
            writer.Add(std::uint32_t(rowid), std::string_view(text, std::size_t(pages.getColumn(1).getBytes())));
            ++summary.pages;
        }
    }
    const fs::path file = LooseIndexPath(database);
    // The database is closed by the end of the block above before its header is read for the
    // stamp.
    writer.Write(file, DatabaseStamp(database));
    summary.words = writer.Words();
    summary.irregular = writer.IrregularPages();
    summary.bytes = fs::file_size(file);
    return summary;
}

// A file that is absent or stamped for another state gives null, while one that is malformed
// throws. The stamp is compared before the tables are read, so an outdated file costs little.
std::unique_ptr<LooseIndex> LooseIndex::Open(const fs::path& database) {
    const fs::path file = LooseIndexPath(database);
    std::error_code error;
    if (!fs::exists(file, error)) return nullptr;
    Reader in(file);
    // The size is tested first, so that a tiny file is reported as no index and not as one cut
    // short.
    if (in.Size() < MAGIC.size() || in.Bytes(MAGIC.size()) != MAGIC) throw in.Damaged("is not a loose-search index");
    const std::uint32_t stampSize = in.Number();
    if (stampSize > 64) throw in.Damaged("has a damaged header");
    const std::string stamp = in.Bytes(stampSize);
    if (stamp.empty() || stamp != DatabaseStamp(database)) return nullptr;  // made from another state of it
    auto index = std::unique_ptr<LooseIndex>(new LooseIndex);
    index->file_ = file;
    const std::uint32_t words = in.Number(), irregular = in.Number(), foldedBytes = in.Number();
    index->rowsBytes_ = in.Number();
    index->irregular_ = in.Numbers(irregular);
    index->folded_ = in.Bytes(foldedBytes);
    // Widened before adding 1, since the largest 32-bit count would otherwise wrap to 0.
    index->offsets_ = in.Numbers(std::uint64_t(words) + 1);
    index->postings_ = in.Numbers(std::uint64_t(words) + 1);
    in.Skip(std::uint64_t(words) * 4);  // the counts
    index->rowsAt_ = in.At();
    const auto& offsets = index->offsets_;
    // Rows indexes these tables without further checks. Both hold at least one number, so front()
    // and back() are valid, and the row lists must fill the rest of the file exactly.
    if (index->folded_.empty() || index->folded_[0] != '\n' || !Ascending(offsets, foldedBytes) ||
        offsets.back() != foldedBytes || offsets.front() != 1 || !Ascending(index->postings_, index->rowsBytes_) ||
        index->postings_.back() != index->rowsBytes_ || in.Size() - index->rowsAt_ != index->rowsBytes_)
        throw in.Damaged("has damaged tables");
    // Each word needs at least its closing line break, because Rows subtracts 1 from the next
    // start to find a word's end.
    for (std::size_t i = 1; i < offsets.size(); ++i)
        if (offsets[i] <= offsets[i - 1] || index->folded_[offsets[i] - 1] != '\n')
            throw in.Damaged("has damaged words");
    return index;
}

// Scans the joined words for the stem, maps each hit to its word, and merges the rows of those
// words. An empty list means that no indexed word matches; no list at all means that the index
// cannot answer.
std::optional<std::vector<std::uint32_t>> LooseIndex::Rows(const LooseQuery& query) const {
    const std::string& stem = query.stem;
    // A stem with a blank or punctuation in it spans words; one of a word's letters only can be
    // found in the words.
    const auto words = PageWords(stem);
    if (stem.empty() || words.size() != 1 || words.front().size() != stem.size()) return std::nullopt;
    const std::size_t count = Words();
    std::vector<std::uint32_t> picked;
    const std::boyer_moore_horspool_searcher searcher(stem.begin(), stem.end());
    static constexpr std::string_view NASAL_ENDS[] = {"ṃ", "m", "n"};
    for (auto at = folded_.begin();;) {
        at = std::search(at, folded_.end(), searcher);
        if (at == folded_.end()) break;
        const auto offset = std::uint32_t(at - folded_.begin());
        // The word is the last one starting at or before the hit: with the offsets 1, 5 and 8, a
        // hit at 6 lies in word 1. Offset 0 cannot occur, as the stem holds no line break.
        const auto word =
            std::size_t(std::upper_bound(offsets_.begin(), offsets_.end(), offset) - offsets_.begin()) - 1;
        bool found = true;
        if (query.openNasal) {
            const std::size_t after = offset + stem.size(), end = offsets_[word + 1] - 1;
            const std::string_view rest(folded_.data() + after, end - after);
            found = std::any_of(std::begin(NASAL_ENDS), std::end(NASAL_ENDS),
                                [rest](std::string_view n) { return rest.starts_with(n); });
        }
        if (!found) {
            // The same word may hold the stem again further on: with "sa" before a nasal, "sasaṃ"
            // fails at the first "sa" and matches at the second.
            ++at;
            continue;
        }
        picked.push_back(std::uint32_t(word));
        if (word + 1 >= count) break;
        // Going on at the next word picks each word once, however many hits it has.
        at = folded_.begin() + offsets_[word + 1];
    }
    // The rows of the words picked: read one by one when they are few, else all at once.
    std::uint64_t wanted = 0;
    for (auto word : picked) wanted += postings_[word + 1] - postings_[word];
    Reader in(file_);
    std::string all;
    // Above an eighth of the row bytes, one large read replaces a seek for each word: of 8000
    // bytes, 1001 wanted are enough.
    const bool whole = wanted > rowsBytes_ / 8;
    if (whole) all = in.BytesAt(rowsAt_, rowsBytes_);
    // One bit for each row merges the lists: a row found through several words is set once, and
    // the rows come out ascending without a sort.
    std::vector<std::uint64_t> bits;
    for (auto word : picked) {
        const std::uint32_t begin = postings_[word], end = postings_[word + 1];
        const std::string part = whole ? std::string() : in.BytesAt(rowsAt_ + begin, end - begin);
        std::string_view bytes = whole ? std::string_view(all).substr(begin, end - begin) : std::string_view(part);
        std::uint32_t row = 0;
        for (std::size_t i = 0; i < bytes.size();) {
            std::uint32_t delta = 0;
            // Five groups of seven bits cover 32 bits, so the limit of 35 also ends a damaged run
            // of continuation bytes.
            for (int shift = 0; i < bytes.size() && shift < 35; shift += 7) {
                const auto b = static_cast<unsigned char>(bytes[i++]);
                delta |= std::uint32_t(b & 0x7F) << shift;
                if (!(b & 0x80)) break;
            }
            row += delta;
            if (row / 64 >= bits.size()) bits.resize(row / 64 + 1);
            // Row 130 is bit 2 of bits[2].
            bits[row / 64] |= std::uint64_t(1) << (row % 64);
        }
    }
    std::vector<std::uint32_t> rows;
    for (std::size_t w = 0; w < bits.size(); ++w)
        for (std::uint64_t b = bits[w]; b; b &= b - 1)
            rows.push_back(std::uint32_t(w * 64 + unsigned(__builtin_ctzll(b))));
    return rows;
}

}  // namespace pv::search

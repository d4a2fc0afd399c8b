/*
 * Finds the pivot page of a segment, sutta, edition page or paragraph, and what lies at a given
 * pivot page, in a read-only SQLite file. Open checks the file and hands out the object whose
 * methods query it. A text's segments are packed into one string and addressed by their index in
 * the unpacked list; a run row gives the index at which a stretch on one pivot page begins.
 * Segment lookups therefore join a run's index with the list, which comes through a one-text
 * cache. Lookups that find nothing return an empty value or 0, while SQLite errors throw.
 */
#include "citation_tables.h"

#include <stdexcept>

#include <SQLiteCpp/SQLiteCpp.h>

namespace pv::cite {

// sc_figures keeps its implicit rowid, unlike the WITHOUT ROWID tables, because Figures sorts by
// it.
const char* const CITATION_TABLES_SQL =
    "CREATE TABLE sc_texts (id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE, segments TEXT NOT NULL);"
    // A run: the segments of `text` from index `first` up to the next run's first that begin on
    // one pivot page.
    "CREATE TABLE sc_runs (volume INTEGER NOT NULL, page INTEGER NOT NULL, text INTEGER NOT NULL,"
    " first INTEGER NOT NULL, PRIMARY KEY (volume, page, text, first)) WITHOUT ROWID;"
    "CREATE INDEX sc_runs_text ON sc_runs (text, first);"
    "CREATE TABLE sc_suttas (sutta TEXT PRIMARY KEY, text INTEGER NOT NULL, first INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE sc_figures (collection TEXT PRIMARY KEY, words INTEGER, matched INTEGER, paragraphs INTEGER,"
    " reached INTEGER);"
    // into_page: bytes of the pivot page's text before the anchor.
    "CREATE TABLE page_anchors (edition TEXT NOT NULL, book TEXT NOT NULL, volume INTEGER NOT NULL,"
    " page INTEGER NOT NULL, pivot_volume INTEGER NOT NULL, pivot_page INTEGER NOT NULL, into_page INTEGER NOT NULL,"
    " PRIMARY KEY (edition, book, volume, page)) WITHOUT ROWID;"
    "CREATE INDEX page_anchors_pivot ON page_anchors (edition, pivot_volume, pivot_page, into_page);"
    "CREATE TABLE book_paragraphs (book TEXT NOT NULL, item INTEGER NOT NULL, pivot_volume INTEGER NOT NULL,"
    " pivot_page INTEGER NOT NULL, PRIMARY KEY (book, item)) WITHOUT ROWID;"
    // ord: the books' order in the canon, for two that begin on one page.
    "CREATE TABLE pivot_books (pivot_volume INTEGER NOT NULL, first_page INTEGER NOT NULL, ord INTEGER NOT NULL,"
    " book TEXT NOT NULL, PRIMARY KEY (pivot_volume, first_page, ord)) WITHOUT ROWID;";

namespace {
// An anchor this close to the top of a pivot page opens it (the blanks between two anchors).
constexpr int OPENS_PAGE_BYTES = 8;

// "?,?,?" for n values.
std::string Marks(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
    return out;
}
}  // namespace

// Writes one id per line and leaves out the part before the colon where it equals that of the line
// before: mn1:1.1, mn1:1.2, mn2:1.1 become "mn1:1.1", ":1.2", "mn2:1.1". UnpackSegmentIds reverses
// this, so the two must change together.
std::string PackSegmentIds(const std::vector<std::string>& segments) {
    std::string out, prefix;
    for (const auto& s : segments) {
        auto colon = s.find(':');
        std::string own = s.substr(0, colon);
        if (!out.empty()) out += '\n';
        // An id without a colon is written whole, since nothing would be left to mark the
        // shortened line.
        if (!prefix.empty() && own == prefix && colon != std::string::npos)
            out += s.substr(colon);
        else
            out += s;
        prefix = own;
    }
    return out;
}

std::vector<std::string> UnpackSegmentIds(const std::string& packed) {
    std::vector<std::string> out;
    std::string prefix;
    std::size_t start = 0;
    // After the last line start moves one past the size, which ends the loop. Empty input is
    // tested apart, as it would otherwise give one empty id.
    while (start <= packed.size() && !packed.empty()) {
        auto end = packed.find('\n', start);
        if (end == std::string::npos) end = packed.size();
        std::string line = packed.substr(start, end - start);
        // A line that starts with a colon takes the last prefix seen, which stays unchanged for
        // the lines after it.
        if (!line.empty() && line[0] == ':')
            line = prefix + line;
        else
            prefix = line.substr(0, line.find(':'));
        out.push_back(std::move(line));
        start = end + 1;
    }
    return out;
}

std::unique_ptr<CitationTables> CitationTables::Open(const std::filesystem::path& dir) {
    auto path = dir / CITATIONS_FILE;
    // A missing file is an ordinary case and gives nullptr; a file that cannot be used throws with
    // its path.
    if (!std::filesystem::exists(path)) return nullptr;
    try {
        auto db = std::make_unique<SQLite::Database>(path.string(), SQLite::OPEN_READONLY);
        // SQLite may put off reading the file until the first statement. Preparing this one fails
        // here if the file is no database or lacks one of the three tables; empty tables pass.
        db->exec("SELECT 1 FROM sc_texts, sc_runs, sc_suttas LIMIT 1");
        return std::unique_ptr<CitationTables>(new CitationTables(std::move(db)));
    } catch (const std::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

CitationTables::CitationTables(std::unique_ptr<SQLite::Database> db) : db_(std::move(db)) {}
CitationTables::~CitationTables() = default;

const std::vector<std::string>& CitationTables::SegmentsOfText(long long text) const {
    // Keeps the last text only, so the reference returned holds until a call asks for another
    // text. An unknown id gives an empty list, which is cached too.
    if (text != cachedText_) {
        SQLite::Statement q(*db_, "SELECT segments FROM sc_texts WHERE id = ?");
        q.bind(1, static_cast<int64_t>(text));
        cachedSegments_ = q.executeStep() ? UnpackSegmentIds(q.getColumn(0).getString()) : std::vector<std::string>{};
        // Set last: if the query throws, the old id and the old list still belong together.
        cachedText_ = text;
    }
    return cachedSegments_;
}

namespace {
// The page of segment `index` of text `text`: that of the run it falls in.
std::optional<PivotPage> PageOfIndex(SQLite::Database& db, long long text, long index) {
    // A run has no stored end, so the one holding an index is the one with the largest first not
    // above it. With runs at 0, 40 and 95, index 60 falls in the run at 40; an index before the
    // first run has no page.
    SQLite::Statement q(db,
                        "SELECT volume, page FROM sc_runs WHERE text = ? AND first <= ? ORDER BY first DESC LIMIT 1");
    q.bind(1, static_cast<int64_t>(text));
    q.bind(2, static_cast<int64_t>(index));
    if (!q.executeStep()) return std::nullopt;
    return PivotPage{q.getColumn(0).getInt(), q.getColumn(1).getInt()};
}
}  // namespace

std::optional<SuttaPlace> CitationTables::Sutta(const std::string& sutta) const {
    SQLite::Statement q(*db_, "SELECT text, first FROM sc_suttas WHERE sutta = ?");
    q.bind(1, sutta);
    if (!q.executeStep()) return std::nullopt;
    long long text = q.getColumn(0).getInt64();
    long first = q.getColumn(1).getInt();
    const auto& segments = SegmentsOfText(text);
    auto page = PageOfIndex(*db_, text, first);
    // The stored index is checked against the list, so a text that is unknown or shorter than the
    // row says gives nullopt, not a read past the end.
    if (!page || first < 0 || first >= long(segments.size())) return std::nullopt;
    return SuttaPlace{sutta, segments[std::size_t(first)], *page};
}

std::optional<SegmentPlace> CitationTables::Segment(const std::string& segment) const {
    auto colon = segment.find(':');
    if (colon == std::string::npos) return std::nullopt;
    SQLite::Statement q(*db_, "SELECT text FROM sc_suttas WHERE sutta = ?");
    // The part before the colon names the sutta, which leads to the text. The whole text is then
    // searched for the full id, and the position found gives the page.
    q.bind(1, segment.substr(0, colon));
    if (!q.executeStep()) return std::nullopt;
    long long text = q.getColumn(0).getInt64();
    const auto& segments = SegmentsOfText(text);
    for (std::size_t k = 0; k < segments.size(); ++k)
        if (segments[k] == segment) {
            auto page = PageOfIndex(*db_, text, long(k));
            if (!page) return std::nullopt;
            return SegmentPlace{segment, *page};
        }
    return std::nullopt;
}

std::vector<std::string> CitationTables::SegmentsOfPage(PivotPage page) const {
    SQLite::Statement q(*db_, "SELECT text, first FROM sc_runs WHERE volume = ? AND page = ? ORDER BY text, first");
    q.bind(1, page.volume);
    q.bind(2, page.page);
    std::vector<std::pair<long long, long>> runs;
    while (q.executeStep()) runs.emplace_back(q.getColumn(0).getInt64(), q.getColumn(1).getInt());
    std::vector<std::string> out;
    for (auto [text, first] : runs) {
        SQLite::Statement next(*db_, "SELECT min(first) FROM sc_runs WHERE text = ? AND first > ?");
        next.bind(1, static_cast<int64_t>(text));
        next.bind(2, static_cast<int64_t>(first));
        const auto& segments = SegmentsOfText(text);
        // A run ends where the text's next one begins, or at the end of the text. With 100
        // segments and runs at 40 and 95, the first covers 40 to 94 and the second 95 to 99.
        long end = long(segments.size());
        // min() returns a row even when no run follows, with NULL in it, so the NULL has to be
        // tested apart from the step.
        if (next.executeStep() && !next.getColumn(0).isNull()) end = std::min(end, long(next.getColumn(0).getInt()));
        for (long k = first; k < end; ++k) out.push_back(segments[std::size_t(k)]);
    }
    return out;
}

std::optional<SegmentPlace> CitationTables::SegmentAtPage(PivotPage page) const {
    // Takes the first run on the page itself if there is one, by text and index, and otherwise one
    // on the nearest earlier page of the volume: for page 12 with runs on 9 and 11, it is 11.
    SQLite::Statement q(*db_,
                        "SELECT text, first, page FROM sc_runs WHERE volume = ? AND page <= ? "
                        "ORDER BY page = ? DESC, CASE WHEN page = ? THEN 0 ELSE -page END, text, first LIMIT 1");
    q.bind(1, page.volume);
    q.bind(2, page.page);
    q.bind(3, page.page);
    q.bind(4, page.page);
    if (!q.executeStep()) return std::nullopt;
    long long text = q.getColumn(0).getInt64();
    long first = q.getColumn(1).getInt();
    int at = q.getColumn(2).getInt();
    if (at == page.page) {
        const auto& segments = SegmentsOfText(text);
        if (first >= long(segments.size())) return std::nullopt;
        return SegmentPlace{segments[std::size_t(first)], page};
    }
    // The last segment of the last run on the page before.
    SQLite::Statement last(
        *db_,
        "SELECT text, first FROM sc_runs WHERE volume = ? AND page = ? ORDER BY text DESC, first DESC "
        "LIMIT 1");
    // The first query settled the page but gave its first run; the reversed order here picks the
    // last one instead.
    last.bind(1, page.volume);
    last.bind(2, at);
    if (!last.executeStep()) return std::nullopt;
    text = last.getColumn(0).getInt64();
    first = last.getColumn(1).getInt();
    SQLite::Statement next(*db_, "SELECT min(first) FROM sc_runs WHERE text = ? AND first > ?");
    next.bind(1, static_cast<int64_t>(text));
    next.bind(2, static_cast<int64_t>(first));
    const auto& segments = SegmentsOfText(text);
    long end = long(segments.size());
    if (next.executeStep() && !next.getColumn(0).isNull()) end = std::min(end, long(next.getColumn(0).getInt()));
    // end is one past the segment wanted, so it must lie from 1 to the list's size.
    if (end <= 0 || end > long(segments.size())) return std::nullopt;
    return SegmentPlace{segments[std::size_t(end - 1)], {page.volume, at}};
}

std::optional<AnchorPlace> CitationTables::Anchor(char edition, const std::vector<std::string>& books, int volume,
                                                  int page) const {
    if (books.empty()) return std::nullopt;
    // Only question marks are joined into the statement; the book codes are bound as values. If
    // several books have this page, the earliest pivot place wins.
    SQLite::Statement q(*db_,
                        "SELECT book, pivot_volume, pivot_page FROM page_anchors WHERE edition = ? AND volume = ? AND "
                        "page = ? AND book IN (" +
                            Marks(books.size()) + ") ORDER BY pivot_volume, pivot_page LIMIT 1");
    q.bind(1, std::string(1, edition));
    q.bind(2, volume);
    q.bind(3, page);
    // Placeholders count from 1 and the first three are taken, so the books start at 4.
    for (std::size_t i = 0; i < books.size(); ++i) q.bind(int(i) + 4, books[i]);
    if (!q.executeStep()) return std::nullopt;
    return AnchorPlace{
        edition, q.getColumn(0).getString(), volume, page, {q.getColumn(1).getInt(), q.getColumn(2).getInt()}};
}

int CitationTables::LastAnchorPage(char edition, const std::vector<std::string>& books, int volume) const {
    if (books.empty()) return 0;
    SQLite::Statement q(*db_, "SELECT max(page) FROM page_anchors WHERE edition = ? AND volume = ? AND book IN (" +
                                  Marks(books.size()) + ")");
    q.bind(1, std::string(1, edition));
    q.bind(2, volume);
    for (std::size_t i = 0; i < books.size(); ++i) q.bind(int(i) + 3, books[i]);
    // max() over no rows is NULL, which becomes 0, the answer when no anchor matches.
    return q.executeStep() && !q.getColumn(0).isNull() ? q.getColumn(0).getInt() : 0;
}

std::optional<AnchorPlace> CitationTables::AnchorAtPage(char edition, PivotPage page) const {
    // Looks for the last anchor at or before the top of the page. With anchors at bytes 3 and 900
    // of page 50, page 50 gives the one at 3; with only the one at 900, it gives the last anchor
    // on an earlier page of the volume.
    SQLite::Statement q(
        *db_,
        "SELECT book, volume, page, pivot_page FROM page_anchors WHERE edition = ? AND pivot_volume = ? "
        "AND (pivot_page < ? OR (pivot_page = ? AND into_page <= ?)) "
        "ORDER BY pivot_page DESC, into_page DESC LIMIT 1");
    q.bind(1, std::string(1, edition));
    q.bind(2, page.volume);
    q.bind(3, page.page);
    q.bind(4, page.page);
    q.bind(5, OPENS_PAGE_BYTES);
    if (!q.executeStep()) return std::nullopt;
    return AnchorPlace{edition,
                       q.getColumn(0).getString(),
                       q.getColumn(1).getInt(),
                       q.getColumn(2).getInt(),
                       {page.volume, q.getColumn(3).getInt()}};
}

std::optional<PivotPage> CitationTables::Paragraph(const std::string& book, int item) const {
    SQLite::Statement q(*db_, "SELECT pivot_volume, pivot_page FROM book_paragraphs WHERE book = ? AND item = ?");
    q.bind(1, book);
    q.bind(2, item);
    if (!q.executeStep()) return std::nullopt;
    return PivotPage{q.getColumn(0).getInt(), q.getColumn(1).getInt()};
}

int CitationTables::LastParagraph(const std::string& book) const {
    SQLite::Statement q(*db_, "SELECT max(item) FROM book_paragraphs WHERE book = ?");
    q.bind(1, book);
    return q.executeStep() && !q.getColumn(0).isNull() ? q.getColumn(0).getInt() : 0;
}

std::string CitationTables::BookAtPage(PivotPage page) const {
    // Takes the last book to begin on or before the page. If two begin on page 30 with ord 4 and
    // 5, page 30 gives the one with 5. A page before the volume's first book gives an empty
    // string.
    SQLite::Statement q(*db_,
                        "SELECT book FROM pivot_books WHERE pivot_volume = ? AND first_page <= ? "
                        "ORDER BY first_page DESC, ord DESC LIMIT 1");
    q.bind(1, page.volume);
    q.bind(2, page.page);
    return q.executeStep() ? q.getColumn(0).getString() : std::string();
}

std::vector<AlignmentFigures> CitationTables::Figures() const {
    SQLite::Statement q(*db_, "SELECT collection, words, matched, paragraphs, reached FROM sc_figures ORDER BY rowid");
    std::vector<AlignmentFigures> out;
    while (q.executeStep())
        out.push_back({q.getColumn(0).getString(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64(),
                       q.getColumn(3).getInt(), q.getColumn(4).getInt()});
    return out;
}

}  // namespace pv::cite

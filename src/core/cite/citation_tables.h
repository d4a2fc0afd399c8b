// The citation tables of the data set (citations.sqlite): where SuttaCentral's segments and
// suttas stand in the pivot edition, and the alignment's figures per collection. The data builder
// writes them with the statements below; the program reads them through CitationTables.
//
// A text's segment ids are kept in one row (a line each; after the first, a line that starts with
// ':' continues the sutta id of the line before), with the runs of its segments that begin on the
// same pivot page: a tenth of the size of a row per segment.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace pv::cite {

inline constexpr const char* CITATIONS_FILE = "citations.sqlite";

// The tables, created in this order.
extern const char* const CITATION_TABLES_SQL;

// A pivot (Siam Rath) page.
struct PivotPage {
    int volume = 0, page = 0;
    bool operator==(const PivotPage&) const = default;
};

struct SegmentPlace {
    std::string segment;
    PivotPage at;
};

struct SuttaPlace {
    std::string sutta, firstSegment;
    PivotPage at;
};

// A page anchor of a printed edition ('M' Myanmar, 'P' PTS, 'V' VRI) in a CST book ("m1").
struct AnchorPlace {
    char edition = 0;
    std::string book;
    int volume = 0, page = 0;
    PivotPage at;
};

struct AlignmentFigures {
    std::string collection;
    long words = 0, matchedWords = 0;
    int paragraphs = 0, reachedParagraphs = 0;
};

// The segment lines of a text as stored, and back.
std::string PackSegmentIds(const std::vector<std::string>& segments);
std::vector<std::string> UnpackSegmentIds(const std::string& packed);

// Read-only access to citations.sqlite; every look-up is one or two indexed queries.
class CitationTables {
public:
    // The tables of data folder `dir`; nullptr when the folder has none (the demo set). Throws
    // std::runtime_error naming the file when it is there but unreadable.
    static std::unique_ptr<CitationTables> Open(const std::filesystem::path& dir);
    ~CitationTables();

    std::optional<SegmentPlace> Segment(const std::string& segment) const;
    std::optional<SuttaPlace> Sutta(const std::string& sutta) const;
    // The segments that begin on a pivot page, in text order.
    std::vector<std::string> SegmentsOfPage(PivotPage page) const;
    // The segment to cite a pivot page by: the first that begins on it, else the last that begins
    // on an earlier page of the volume.
    std::optional<SegmentPlace> SegmentAtPage(PivotPage page) const;
    std::vector<AlignmentFigures> Figures() const;

    // The anchor of page `page` of volume `volume` of `edition` in one of `books`.
    std::optional<AnchorPlace> Anchor(char edition, const std::vector<std::string>& books, int volume, int page) const;
    // The last page of that volume (0: the books have no such volume).
    int LastAnchorPage(char edition, const std::vector<std::string>& books, int volume) const;
    // The anchor of `edition` in effect at the top of a pivot page: one that opens the page, else
    // the last one before it in the volume.
    std::optional<AnchorPlace> AnchorAtPage(char edition, PivotPage page) const;
    // The pivot page where paragraph `item` of a book begins, and the book's last paragraph.
    std::optional<PivotPage> Paragraph(const std::string& book, int item) const;
    int LastParagraph(const std::string& book) const;
    // The book whose text is at the top of a pivot page ("" when the tables have none for it).
    std::string BookAtPage(PivotPage page) const;

    SQLite::Database& Db() const { return *db_; }

private:
    explicit CitationTables(std::unique_ptr<SQLite::Database> db);
    // The segment ids of text `text` (its row number), cached for the last text read.
    const std::vector<std::string>& SegmentsOfText(long long text) const;

    std::unique_ptr<SQLite::Database> db_;
    mutable long long cachedText_ = -1;
    mutable std::vector<std::string> cachedSegments_;
};

}  // namespace pv::cite

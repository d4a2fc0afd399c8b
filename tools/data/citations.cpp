/*
 * Builds the citation database from an alignment and the anchor tables, and reads it back for the
 * data check. WriteCitations aligns the texts if their folder exists, places the anchors and hands
 * both to WriteCitationTables, which fills a temporary file and renames it once all rows are
 * committed. Text ids and segment indexes are given out while the segments are written, so the
 * suttas, which refer to them, must come after. CheckCitations reads the figures and places
 * through the table reader and words its lines with FiguresLine.
 */
#include "citations.h"

#include <cstdio>
#include <map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/editions.h"
#include "core/cite/citation_tables.h"

namespace pv::data {

namespace fs = std::filesystem;

std::string FiguresLine(const ScCollectionFigures& f) {
    char share[32];
    // With no words the share is 0.0 instead of a division by zero; 975 of 1000 words gives
    // "97.5".
    std::snprintf(share, sizeof share, "%.1f", f.words ? 100.0 * double(f.matchedWords) / double(f.words) : 0.0);
    return "sc " + f.collection + ": " + share + " % of " + std::to_string(f.words) + " words matched, " +
           std::to_string(f.reachedParagraphs) + " of " + std::to_string(f.paragraphs) + " paragraphs reached";
}

void WriteCitationTables(const ScAlignment& alignment, const AnchorTables& anchors, const fs::path& out) {
    fs::path target = out / cite::CITATIONS_FILE, temp = target;
    temp += ".building";
    // A build that broke off may have left this file behind, and OPEN_CREATE would open it with
    // its old content.
    fs::remove(temp);
    {
        // The inner block ends the statements and the connection before the rename, which Windows
        // refuses for a file still open.
        SQLite::Database db(temp.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Without journal and syncs a crash can ruin the file, which costs nothing here as it is
        // still the temporary one. The page size has to be set before the first table exists.
        db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096;");
        db.exec(cite::CITATION_TABLES_SQL);
        SQLite::Transaction transaction(db);
        SQLite::Statement textRow(db, "INSERT INTO sc_texts VALUES (?,?,?)");
        SQLite::Statement run(db, "INSERT OR IGNORE INTO sc_runs VALUES (?,?,?,?)");
        SQLite::Statement sutta(db, "INSERT OR IGNORE INTO sc_suttas VALUES (?,?,?)");
        // Segment index within its text, for the suttas' first segments.
        std::map<std::string, std::pair<long long, long>> indexOf;
        long long textId = 0;
        // One pass per stretch of neighbouring segments with the same text, so a text's segments
        // must lie together: texts a, a, b give id 1 with indexes 0 and 1, then id 2 with index 0.
        for (std::size_t k = 0; k < alignment.segments.size();) {
            std::size_t end = k;
            while (end < alignment.segments.size() && alignment.segments[end].text == alignment.segments[k].text) ++end;
            ++textId;
            std::vector<std::string> ids;
            for (std::size_t s = k; s < end; ++s) {
                const auto& segment = alignment.segments[s];
                // A run starts at the text's first segment and wherever volume or page changes:
                // pages 5, 5, 6 give rows at indexes 0 and 2. Testing s == k first also keeps s -
                // 1 inside the same text.
                if (s == k || segment.volume != alignment.segments[s - 1].volume ||
                    segment.page != alignment.segments[s - 1].page) {
                    run.bind(1, segment.volume);
                    run.bind(2, segment.page);
                    run.bind(3, static_cast<int64_t>(textId));
                    run.bind(4, static_cast<int64_t>(s - k));
                    run.exec();
                    run.reset();
                }
                // An id that occurs twice keeps its first place.
                indexOf.emplace(segment.id, std::pair{textId, long(s - k)});
                ids.push_back(segment.id);
            }
            textRow.bind(1, static_cast<int64_t>(textId));
            textRow.bind(2, alignment.segments[k].text);
            // The ids go in by segment order, so a position in this list is the index that sc_runs
            // and sc_suttas store.
            textRow.bind(3, cite::PackSegmentIds(ids));
            textRow.exec();
            textRow.reset();
            k = end;
        }
        for (const auto& s : alignment.suttas) {
            auto at = indexOf.find(s.segment);
            // A sutta whose first segment was not aligned gets no row.
            if (at == indexOf.end()) continue;
            sutta.bind(1, s.id);
            sutta.bind(2, static_cast<int64_t>(at->second.first));
            sutta.bind(3, static_cast<int64_t>(at->second.second));
            sutta.exec();
            sutta.reset();
        }
        SQLite::Statement figure(db, "INSERT INTO sc_figures VALUES (?,?,?,?,?)");
        for (const auto& f : alignment.figures) {
            figure.bind(1, f.collection);
            figure.bind(2, static_cast<int64_t>(f.words));
            figure.bind(3, static_cast<int64_t>(f.matchedWords));
            figure.bind(4, f.paragraphs);
            figure.bind(5, f.reachedParagraphs);
            figure.exec();
            figure.reset();
        }
        SQLite::Statement anchor(db, "INSERT OR IGNORE INTO page_anchors VALUES (?,?,?,?,?,?,?)");
        for (const auto& a : anchors.anchors) {
            // Made a string because a bare char would be bound as an integer.
            anchor.bind(1, std::string(1, a.edition));
            anchor.bind(2, a.book);
            anchor.bind(3, a.volume);
            anchor.bind(4, a.page);
            anchor.bind(5, a.pivotVolume);
            anchor.bind(6, a.pivotPage);
            anchor.bind(7, static_cast<int64_t>(a.intoPage));
            anchor.exec();
            anchor.reset();
        }
        SQLite::Statement paragraph(db, "INSERT OR IGNORE INTO book_paragraphs VALUES (?,?,?,?)");
        for (const auto& p : anchors.paragraphs) {
            paragraph.bind(1, p.book);
            paragraph.bind(2, p.item);
            paragraph.bind(3, p.pivotVolume);
            paragraph.bind(4, p.pivotPage);
            paragraph.exec();
            paragraph.reset();
        }
        SQLite::Statement book(db, "INSERT OR IGNORE INTO pivot_books VALUES (?,?,?,?)");
        for (std::size_t k = 0; k < anchors.books.size(); ++k) {
            const auto& b = anchors.books[k];
            book.bind(1, b.pivotVolume);
            book.bind(2, b.firstPage);
            // The position in the list is stored too, so the order of the books survives in the
            // table.
            book.bind(3, static_cast<int64_t>(k));
            book.bind(4, b.book);
            book.exec();
            book.reset();
        }
        transaction.commit();
    }
    // Replaces an earlier file in one step; an exception before this point leaves that file as it
    // was.
    fs::rename(temp, target);
}

ScAlignment WriteCitations(const Corpus& corpus, const fs::path& corpusDir, const fs::path& out) {
    fs::path bilara = corpusDir / "sc-bilara";
    ScAlignment alignment;
    // Without the folder the alignment stays empty, and the anchor tables are still written.
    if (fs::is_directory(bilara)) alignment = AlignSuttaCentral(corpus, bilara);
    WriteCitationTables(alignment, PlaceAnchors(corpus), out);
    return alignment;
}

void CheckCitations(const fs::path& dir, std::vector<std::string>& figures, std::vector<std::string>& problems) {
    std::unique_ptr<cite::CitationTables> tables;
    try {
        tables = cite::CitationTables::Open(dir);
    } catch (const std::exception& e) {
        problems.push_back(e.what());
        return;
    }
    if (!tables) return;
    try {
        auto rows = tables->Figures();
        for (const auto& f : rows) {
            // Filled by position, so the values must stay in the order of the struct's fields.
            figures.push_back(FiguresLine({f.collection, f.words, f.matchedWords, f.paragraphs, f.reachedParagraphs}));
            if (f.matchedWords == 0)
                problems.push_back(std::string(cite::CITATIONS_FILE) + ": no word of " + f.collection + " matched");
        }
        SQLite::Statement anchors(tables->Db(), "SELECT edition, count(*) FROM page_anchors GROUP BY edition");
        std::string counts;
        while (anchors.executeStep())
            counts += " " + anchors.getColumn(0).getString() + " " + std::to_string(anchors.getColumn(1).getInt());
        // Counts of 10 for A and 20 for B read "page anchors on pivot pages: A 10 B 20".
        if (!counts.empty()) figures.push_back("page anchors on pivot pages:" + counts);
        // Every sutta leads to a segment of its own text, on a page of the pivot (the first few that
        // do not are named, then how many).
        SQLite::Statement q(tables->Db(), "SELECT sutta FROM sc_suttas ORDER BY text, first");
        const int volumes = PivotEdition().volumes;
        int lost = 0;
        while (q.executeStep()) {
            std::string sutta = q.getColumn(0).getString();
            auto place = tables->Sutta(sutta);
            // The volume is checked at both ends, the page only from below.
            if (place && place->at.volume >= 1 && place->at.volume <= volumes && place->at.page >= 1 &&
                tables->Segment(place->firstSegment))
                continue;
            if (++lost <= 5)
                problems.push_back(std::string(cite::CITATIONS_FILE) + ": sutta " + sutta + " leads to no page");
        }
        // The number is the total, not the rest: with 8 lost, five are named and this line says 8.
        if (lost > 5)
            problems.push_back(std::string(cite::CITATIONS_FILE) + ": " + std::to_string(lost) +
                               " suttas lead to no page");
    } catch (const std::exception& e) {
        // Figures and problems gathered before the failure are kept.
        problems.push_back(std::string(cite::CITATIONS_FILE) + ": " + e.what());
    }
}

}  // namespace pv::data

/*
 * Carries positions given by paragraph and byte offset over to pivot pages. One pass over the
 * pivot records on which pages each paragraph lies; a second pass over the books looks up their
 * paragraphs and anchors by the paragraph ids both share. What the pivot lacks is left out.
 */
#include "page_anchors.h"

#include <map>
#include <set>
#include <unordered_map>

namespace pv::data {

// A name without a final "m", or "m" alone, is returned unchanged.
std::string BookCode(const std::string& file) {
    return file.size() > 1 && file.back() == 'm' ? file.substr(0, file.size() - 1) : file;
}

namespace {

// Inside a paragraph: from `offset` bytes on, the text is on pivot page `page`, `intoPage` bytes
// into it.
struct PageEvent {
    std::size_t offset = 0;
    int page = 0;
    long intoPage = 0;
};

struct ParagraphPages {
    int volume = 0;
    std::vector<PageEvent> events;  // the first at offset 0
};

// A paragraph that starts 300 bytes into page 12 and meets a page break after 80 bytes gets the
// events {0, 12, 300} and {80, 13, 0}.
std::unordered_map<int, ParagraphPages> PagesOfParagraphs(const Corpus& corpus) {
    std::unordered_map<int, ParagraphPages> out;
    for (const auto& [volume, tokens] : corpus.pivot) {
        int page = 1, paragraph = 0;
        long into = 0;
        std::size_t offset = 0;
        for (const auto& t : tokens) {
            if (t.kind == Token::Paragraph) {
                paragraph = t.id;
                offset = 0;
                out[paragraph] = {volume, {{0, page, into}}};
            } else if (t.kind == Token::Text) {
                offset += t.text.size();
                into += long(t.text.size());
            } else if (t.kind == Token::PageBreak) {
                page = t.page;
                into = 0;
                // Before a volume's first paragraph there is none to record the break for; the
                // page still moves on.
                if (paragraph) out[paragraph].events.push_back({offset, page, 0});
            }
        }
    }
    return out;
}

}  // namespace

AnchorTables PlaceAnchors(const Corpus& corpus) {
    auto pages = PagesOfParagraphs(corpus);
    AnchorTables out;
    std::set<std::pair<int, int>> bookStarts;
    for (const auto& book : corpus.books) {
        std::string code = BookCode(book.file);
        int firstParagraph = 0;
        std::set<int> items;
        std::map<int, int> startsOfVolumes;  // pivot volume -> first page of this book in it
        for (const auto& t : book.tokens) {
            if (t.kind != Token::Paragraph) continue;
            auto it = pages.find(t.id);
            if (it == pages.end()) continue;
            if (!firstParagraph) firstParagraph = t.id;
            const auto& start = it->second.events.front();
            // emplace keeps the first page met in each volume. Headings count here, but not for
            // the numbered paragraphs below.
            startsOfVolumes.emplace(it->second.volume, start.page);
            if (t.heading) continue;
            for (int item : t.items)
                if (items.insert(item).second) out.paragraphs.push_back({code, item, it->second.volume, start.page});
        }
        for (const auto& [volume, page] : startsOfVolumes) out.books.push_back({volume, page, code});
        for (const auto& a : book.anchors) {
            // An anchor with no paragraph is placed at the start of the book's first paragraph
            // found in the pivot.
            auto it = pages.find(a.paragraph ? a.paragraph : firstParagraph);
            if (it == pages.end()) continue;
            std::size_t offset = a.paragraph ? a.offset : 0;
            const PageEvent* in = &it->second.events.front();
            // Offsets ascend, so the last match holds. With the events {0, 12, 300} and {80, 13,
            // 0}, offset 100 falls 20 bytes into page 13, and offset 80 opens that page.
            for (const auto& e : it->second.events)
                if (e.offset <= offset) in = &e;
            out.anchors.push_back({a.edition, code, a.volume, a.page, it->second.volume, in->page,
                                   in->intoPage + long(offset - in->offset)});
        }
    }
    return out;
}

}  // namespace pv::data

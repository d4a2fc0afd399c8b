/*
 * Splits token streams into pages, either at their own breaks or by size, and turns one page of
 * tokens into text with markers, footer and item list. Cutting measures bytes, while rendering
 * measures characters. PageRenderer and SubVolumeCounter both keep state between calls, so pages
 * and paragraphs must reach them in reading order.
 */
#include "pages.h"

#include <algorithm>

#include "script.h"

namespace pv::data {

std::vector<std::pair<int, Tokens>> PagesAtBreaks(const Tokens& tokens) {
    std::vector<std::pair<int, Tokens>> pages;
    Tokens before;
    for (const auto& t : tokens) {
        if (t.kind == Token::PageBreak) {
            pages.emplace_back(t.page, Tokens{});
            // Tokens ahead of the first break join the page it opens. Later tokens go straight to
            // the last page, so this happens once at most; a stream without breaks yields no
            // pages.
            if (!before.empty()) {
                pages.back().second = std::move(before);
                before.clear();
            }
            continue;
        }
        (pages.empty() ? before : pages.back().second).push_back(t);
    }
    return pages;
}

std::vector<Tokens> Paginate(const Tokens& tokens, std::size_t target) {
    // An empty stream still gives one empty page.
    std::vector<Tokens> pages(1);
    std::size_t size = 0;
    for (const auto& t : tokens) {
        if (t.kind == Token::PageBreak) continue;
        if (t.kind == Token::Paragraph && size >= target) {
            pages.emplace_back();
            size = 0;
        }
        // With target 1000, 300 bytes on the page and a run of 2500, room is 700. A blank at 704
        // gives a piece of 705 bytes, and the remaining 1795 fit under 2000 and open the next
        // page.
        if (t.kind == Token::Text && size + t.text.size() > 2 * target && t.text.size() > target) {
            // A long run: cut it at blanks into page-sized pieces.
            std::string rest = t.text;
            while (size + rest.size() > 2 * target) {
                std::size_t room = target > size ? target - size : target / 2;
                auto cut = rest.find(' ', std::min(room, rest.size() - 1));
                // Without a further blank the rest stays whole, however long.
                if (cut == std::string::npos) break;
                Token piece = t;
                // The blank stays with the piece, so the pieces joined give the run back
                // unchanged.
                piece.text = rest.substr(0, cut + 1);
                pages.back().push_back(piece);
                rest = rest.substr(cut + 1);
                pages.emplace_back();
                size = 0;
            }
            Token piece = t;
            piece.text = rest;
            pages.back().push_back(piece);
            size += rest.size();
            continue;
        }
        pages.back().push_back(t);
        size += t.text.size();
    }
    if (pages.back().empty() && pages.size() > 1) pages.pop_back();
    return pages;
}

std::string PageOut::ItemsText() const {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : " ") + std::to_string(i.item);
    return out;
}

int SubVolumeCounter::operator()(const Token& paragraph) {
    int first = paragraph.items.front();
    // 250 followed by 1 starts a new sub-volume; 1, 2, 3 in a row do not, since last_ has not yet
    // passed 3. The paragraph must have items.
    if (first <= 3 && last_ > 3) ++sub_;
    last_ = paragraph.items.back();
    return sub_;
}

PageRenderer::PageRenderer(RenderOptions options, std::function<int(const Token&)> subOf)
    : options_(options), subOf_(std::move(subOf)) {}

PageOut PageRenderer::Render(const Tokens& page) {
    PageOut out;
    std::size_t length = 0;  // characters of content
    // Keeps length in step with content; adding to content directly would shift every later
    // marker.
    auto append = [&](const std::string& s) {
        out.content += s;
        length += CodePoints(s);
    };
    auto token = [&](const char* tag, std::size_t from, std::size_t to) {
        if (to <= from) return;
        if (!out.display.empty()) out.display += ' ';
        out.display += std::string(tag) + "|" + std::to_string(from + options_.offset) + "|" +
                       std::to_string(to + options_.offset);
    };
    auto script = [&](const std::string& roman) { return options_.thai ? RomanToThai(roman) : roman; };
    auto digits = [&](long n) {
        std::string s = std::to_string(n);
        return options_.thai ? RomanToThai(s) : s;
    };
    for (auto c : current_) {
        // Only the copy is reset: a carried item has no start on this page.
        c.offset = 0;
        out.items.push_back(c);
    }
    bool heading = false;
    int notes = 0;
    for (const auto& t : page) {
        switch (t.kind) {
        case Token::Paragraph:
            if (!out.content.empty()) append("\n");
            heading = t.heading;
            if (!t.items.empty()) {
                int sub = subOf_(t);
                // Unnumbered paragraphs leave current_ alone, so their text still counts under the
                // last numbered one.
                current_.clear();
                for (int item : t.items) {
                    // Taken after the line break and before the bracket, without options_.offset.
                    ItemRef ref{item, sub, t.id, length};
                    current_.push_back(ref);
                    // Equality ignores offset, so a carried item that is numbered again keeps its
                    // entry at 0.
                    if (std::find(out.items.begin(), out.items.end(), ref) == out.items.end()) out.items.push_back(ref);
                }
                if (options_.bracketItems) append("[" + digits(t.items.front()) + "] ");
            }
            break;
        case Token::Text: {
            std::string text = script(t.text);
            std::size_t from = length;
            append(text);
            if (heading && options_.headingTokens) token("h1", from, length);
            if (t.speech) {
                if (options_.speechTokens) token("eh1", from, length);
                // Collected even when speechTokens is off.
                out.buddhawaj += (out.buddhawaj.empty() ? "" : " ") + text;
            }
            break;
        }
        case Token::Variant:
            if (options_.footnotes) {
                // Numbers restart on each page, and the mark counts towards later positions.
                std::string mark = "(" + digits(++notes) + ")";
                std::size_t from = length;
                append(mark);
                token("fn", from, length);
                out.footer += (out.footer.empty() ? "" : "\n") + digits(notes) + " " + script(t.text);
            }
            break;
        case Token::PageBreak:
            break;
        }
    }
    return out;
}

}  // namespace pv::data

// Cutting token streams into pages and writing a page's text, formatter tokens, footer, words
// of the Buddha and items.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "corpus.h"

namespace pv::data {

// Pages at the stream's own page breaks (the pivot pagination): (page number, tokens).
std::vector<std::pair<int, Tokens>> PagesAtBreaks(const Tokens& tokens);
// Pages of about `target` bytes, cut at paragraphs (long paragraphs at a blank), numbered from 1.
std::vector<Tokens> Paginate(const Tokens& tokens, std::size_t target);

struct RenderOptions {
    bool thai = true;            // Thai script, else Roman
    bool footnotes = false;      // variant readings as numbered notes in the footer
    bool speechTokens = false;   // eh1 over direct speech
    bool headingTokens = false;  // h1 over headings
    bool bracketItems = false;   // "[๑๒] " before each numbered paragraph (Thai digits)
    std::size_t offset = 0;      // characters before the content in the page text (a header)
};

struct ItemRef {
    int item = 0, sub = 1;
    int paragraph = 0;       // identity of the paragraph that numbers it
    std::size_t offset = 0;  // characters of the page before its paragraph (0: it runs on from the page before)
    bool operator==(const ItemRef& o) const { return item == o.item && sub == o.sub; }
};

struct PageOut {
    std::string content, display, footer, buddhawaj;
    std::vector<ItemRef> items;     // on this page, in order, continuing item first
    std::string ItemsText() const;  // "12 13" in Arabic digits
};

// Renders pages one after another, carrying the current item across page boundaries.
class PageRenderer {
public:
    // subOf(paragraph id, first item) gives the sub-volume of a numbered paragraph.
    PageRenderer(RenderOptions options, std::function<int(const Token&)> subOf);
    PageOut Render(const Tokens& page);

private:
    RenderOptions options_;
    std::function<int(const Token&)> subOf_;
    std::vector<ItemRef> current_;
};

// Sub-volume numbering for streams without a pivot (the Roman-script books): a new sub-volume
// where the numbering restarts.
class SubVolumeCounter {
public:
    int operator()(const Token& paragraph);

private:
    int sub_ = 1, last_ = 0;
};

}  // namespace pv::data

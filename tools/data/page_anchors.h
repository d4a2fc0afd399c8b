// The page anchors of the other printed editions (Myanmar, PTS, VRI) and the numbered paragraphs
// of each book, placed on the pivot's pages.
#pragma once

#include <string>
#include <vector>

#include "corpus.h"

namespace pv::data {

struct PlacedAnchor {
    char edition = 0;          // 'M', 'P', 'V'
    std::string book;          // CST book code: "m1" for m1m.xml
    int volume = 0, page = 0;  // as the anchor writes them
    int pivotVolume = 0, pivotPage = 0;
    long intoPage = 0;  // bytes of the pivot page's text before it (0: it opens the page)
};

struct PlacedParagraph {
    std::string book;
    int item = 0;  // the paragraph number (the first time the book uses it)
    int pivotVolume = 0, pivotPage = 0;
};

// Where a book's text begins in a pivot volume (a volume may hold several books).
struct PivotBookStart {
    int pivotVolume = 0, firstPage = 0;
    std::string book;
};

struct AnchorTables {
    std::vector<PlacedAnchor> anchors;
    std::vector<PlacedParagraph> paragraphs;
    std::vector<PivotBookStart> books;
};

// Places every anchor and numbered paragraph of the corpus's books that the pivot holds (books
// without Thai anchors, k19m to k21m, are not in it).
AnchorTables PlaceAnchors(const Corpus& corpus);

// "m1" for "m1m".
std::string BookCode(const std::string& file);

}  // namespace pv::data

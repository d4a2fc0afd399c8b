// The commentaries (aṭṭhakathā) and sub-commentaries (ṭīkā) of the corpus' cst-commentary folder,
// converted into edition folders: one volume per book, pages cut at the Myanmar page anchors,
// each numbered paragraph mapped to the root paragraph of the same book and number.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"
#include "edition_format.h"

namespace pv::data {

inline constexpr const char* COMMENTARY_SOURCE = "cst-commentary";

// UTF-8 text of a source file: UTF-8 as it is, UTF-16LE (with its byte order mark) converted;
// CRLF line ends become LF. Throws EditionFormatError naming the file when it is neither.
std::string SourceText(const std::filesystem::path& file, const std::string& bytes);

// A book's numbered paragraphs in order: its numbers and where each stands in the pivot.
struct NumberedParagraph {
    std::vector<int> items;
    std::vector<PivotRef> pivot;  // one per item; empty for a commentary paragraph
};

// Maps a commentary book's paragraphs onto its root books' (in order): the numbering runs are
// matched in order, a run of the commentary's own (its opening numbering) meeting none; a
// number the root lacks is attached to the nearest preceding root paragraph of its run.
// Returns, per commentary paragraph, the pivot position of each item (empty: none) and whether
// they are the root's own numbers.
struct ParagraphLink {
    std::vector<PivotRef> targets;
    bool exact = false;
};
std::vector<ParagraphLink> LinkParagraphs(const std::vector<NumberedParagraph>& commentary,
                                          const std::vector<NumberedParagraph>& root);

// The root books ("m1m", ...) a commentary book ("m1a", "y6t", ...) explains.
std::vector<std::string> RootBooksOf(const std::string& file);

struct CommentaryShare {
    std::string book;   // the commentary book file, "m1a"
    int rootItems = 0;  // numbered items of its root books in the pivot
    int reached = 0;    // of them, those a commentary paragraph of the same number explains
};

struct CommentaryConversion {
    std::vector<EditionFolder> editions;  // attha, attharoman, tika, tikaroman (those with books)
    std::vector<CommentaryShare> shares;
};

// Reads the commentary folder and converts it; books missing from the folder are left out.
CommentaryConversion ConvertCommentaries(const std::filesystem::path& sourceDir, const Corpus& corpus);

}  // namespace pv::data

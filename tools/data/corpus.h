// The source canon as the builders use it: books (one per source file) as token streams, and the
// pivot edition (the 45 Siam Rath volumes) assembled from them at the Thai page anchors.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pv::data {

struct Token {
    enum Kind { Paragraph, Text, Variant, PageBreak } kind = Text;
    std::string text;        // Text, Variant: Unicode Roman
    bool speech = false;     // Text: direct speech of the source
    bool heading = false;    // Paragraph: a heading
    std::vector<int> items;  // Paragraph: paragraph numbers that begin here
    int id = 0;              // Paragraph: identity across the corpus
    int volume = 0;          // PageBreak: Siam volume (0: not a pivot page)
    int page = 0;            // PageBreak: page number
    // Paragraph heading: its rank, 0 the collection, 1 the book, 2 to 6 the divisions h0 to h4.
    int level = 0;
};

using Tokens = std::vector<Token>;

// A page anchor of another printed edition (M Myanmar, P PTS, V VRI): where in the text it stands,
// as the paragraph it is in and the bytes of that paragraph's text before it.
struct EditionAnchor {
    char edition = 0;
    int volume = 0, page = 0;  // as the anchor writes them (the volume within the book or group)
    int paragraph = 0;         // Token::id, 0 before the book's first paragraph
    std::size_t offset = 0;    // bytes of Text tokens of that paragraph before the anchor
};

struct Book {
    std::string file;                    // "v1m", ...
    std::string name;                    // book name, Unicode Roman
    int basket = 0;                      // 0 Vinaya, 1 Sutta, 2 Abhidhamma
    Tokens tokens;                       // page breaks: Thai anchors routed to Siam volumes
    std::vector<EditionAnchor> anchors;  // the M, P and V anchors, in text order
};

// Pivot position of a paragraph: volume, item and sub-volume.
struct PivotPosition {
    int volume = 0, item = 0, sub = 0;
};

struct Corpus {
    std::vector<Book> books;                        // in the order of the Roman-script edition
    std::map<int, Tokens> pivot;                    // Siam volume -> tokens with its page breaks
    std::map<int, std::string> pivotNames;          // Siam volume -> Roman names of its books
    std::map<int, PivotPosition> pivotOfParagraph;  // paragraph id -> position of its first item
    bool demo = false;
};

int BasketOfPivotVolume(int volume);                   // 0, 1, 2 by the boundaries 8 and 33
const std::array<std::string, 3>& BasketRomanNames();  // "Vinayapiṭake", ...

// How a source file writes its text: the root texts in Velthuis with Thai (T) page anchors, the
// commentaries in Unicode Roman with Myanmar (M) anchors, long ranges and paragraphs without a
// style code.
struct SourceForm {
    bool velthuis = true;
    char pageEdition = 'T';  // the anchors taken as page breaks
    int longestRange = 50;   // items of a range paragraph beyond this are not numbered
};

// Parses one source file's text as book `file` (v1m, ...); with Thai anchors (the root texts)
// they are routed to Siam volumes, other anchors keep their own volume. Paragraph identities
// continue from nextId.
Book ReadBook(const std::string& file, const std::string& text, int& nextId, const SourceForm& form = {});
// Reads the Velthuis source files of a corpus folder (its cst-velthuis subfolder).
Corpus ReadCorpus(const std::filesystem::path& corpusDir);
// Routes the books' pages to the pivot volumes, numbers sub-volumes and records positions.
void AssemblePivot(Corpus& corpus);

}  // namespace pv::data

// SuttaCentral's segmented Pali (bilara root/pli/ms) aligned word by word to the pivot edition:
// for every segment id its pivot page, for every sutta id its first segment, and how much of each
// collection the alignment matched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "corpus.h"

namespace pv::data {

struct ScSegment {
    std::string id;            // "mn10:12.1"
    std::string text;          // the text (file) it belongs to: "mn10", "an1.1-10"
    int volume = 0, page = 0;  // pivot (Siam Rath) volume and page where it begins
    int paragraph = 0;         // identity of the pivot paragraph (Token::id) it begins in
    bool matched = false;      // false: placed by its neighbours, none of its own words matched
};

struct ScSutta {
    std::string id;       // "mn10", "an1.5" (a range file's suttas each get a row)
    std::string segment;  // its first segment
    int volume = 0, page = 0;
};

struct ScCollectionFigures {
    std::string collection;  // "dn", "mn", "sn", "an", "kn", "vinaya", "abhidhamma"
    long words = 0, matchedWords = 0;
    int paragraphs = 0, reachedParagraphs = 0;  // numbered paragraphs of our books it covers
};

struct ScAlignment {
    std::vector<ScSegment> segments;  // collection by collection, each text in its file order
    std::vector<ScSutta> suttas;
    std::vector<ScCollectionFigures> figures;
};

// Aligns the root texts of `bilaraDir` (the sc-bilara folder) to the corpus's pivot volumes.
// Texts that are not in the pivot (Milindapañha, Nettippakaraṇa, Peṭakopadesa) are left out.
// Throws std::runtime_error when the folder has no root/pli/ms.
ScAlignment AlignSuttaCentral(const Corpus& corpus, const std::filesystem::path& bilaraDir);

// Splits one bilara JSON file ({"id": "text", ...}) into its pairs in file order; throws
// std::runtime_error naming the place where the text is not such an object.
std::vector<std::pair<std::string, std::string>> ReadBilaraObject(const std::string& json);

// A segment's words as the alignment compares them: lower case, ṁ as ṃ, punctuation dropped.
std::vector<std::string> AlignmentWords(const std::string& text);

}  // namespace pv::data

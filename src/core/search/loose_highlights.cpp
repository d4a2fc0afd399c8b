/*
 * Folds the search terms and each distinct page word in the same way and keeps the page words in
 * which a folded term is found. The terms are gathered first, split at "|" and then at blanks, so
 * that each page word is folded once and tried against all of them.
 */
#include "core/search/loose_highlights.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "core/search/loose_match.h"
#include "core/search/query.h"
#include "core/search/word_forms.h"

namespace pv::search {

std::vector<std::string> LooselyMatchedWords(const std::string& keywords, std::string_view pageText) {
    std::vector<LooseQuery> queries;
    for (const auto& term : SplitTerms(CleanKeywords(keywords))) {
        if (term.starts_with('~')) continue;  // an exclusion: the page does not hold it
        std::istringstream alternatives(term);
        for (std::string part; std::getline(alternatives, part, '|');) {
            std::istringstream words(part);
            for (std::string word; words >> word;) {
                if (IsWordTerm(word)) continue;  // its forms are marked as in any search
                // A lone nasal such as "ṃ" folds to an empty stem, which would mark any word with
                // a nasal in it.
                if (LooseQuery query = FoldQuery(word); !query.stem.empty()) queries.push_back(std::move(query));
            }
        }
    }
    std::vector<std::string> matched;
    if (queries.empty()) return matched;
    // A repeated spelling is dropped before it is folded; the views point into pageText.
    std::set<std::string_view> seen;
    for (auto word : PageWords(pageText)) {
        if (!seen.insert(word).second) continue;
        const std::string folded = LooseFold(word);
        if (std::any_of(queries.begin(), queries.end(),
                        [&folded](const LooseQuery& q) { return LooseFind(q, folded); }))
            matched.emplace_back(word);
    }
    return matched;
}

}  // namespace pv::search

// What a loose search marks on a page: the page's own words that it matched, as the page writes
// them (sankamati marks saṅkamati, or สงฺกมติ), for the excerpts of its results and the
// highlights of a page read from them; the typed spelling itself is seldom on the page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pv::search {

// The words of the page text (word_forms.h PageWords) that hold one of the keywords' terms
// loosely (loose_match.h), each once, in page order. Exclusions, "v:" and "@" terms mark nothing
// here; a term of several words ("evaṃ+me") marks the words holding each of them.
std::vector<std::string> LooselyMatchedWords(const std::string& keywords, std::string_view pageText);

}  // namespace pv::search

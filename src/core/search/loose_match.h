// Loose matching: Pali compared without regard to diacritics and nasal spellings, so that
// saṅkamati, saṃkamati, sankamati and samkamati are one word while dhamma keeps its mm. Text and
// query are folded the same way; Pali in Thai script is first read as Roman by the one converter.
// Pure functions, safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace pv::search {

// The folded form of a Pali text in either script: small letters; ā ī ū as a i u; ṭ ḍ ḷ as t d l;
// ṃ ṁ ŋ as ṃ; ṅ ñ ṇ n m before a consonant that is not one of them as ṃ; m at the end of a word
// as ṃ; the remaining ṅ ñ ṇ as n. Characters that are not Pali letters pass through.
std::string LooseFold(std::string_view text);

// A query folded for a loose search. A query that ends in ṃ (after folding), m or n matches any
// of ṃ, m and n there: `stem` is the query without that last letter and `openNasal` is set.
struct LooseQuery {
    std::string stem;
    bool openNasal = false;
};
LooseQuery FoldQuery(std::string_view query);

// Whether the folded text holds the folded query (a fixed text, no wildcards).
bool LooseFind(const LooseQuery& query, std::string_view foldedText);

}  // namespace pv::search

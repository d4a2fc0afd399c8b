// The words of an edition with their counts, for the words offered as a query is typed: the
// edition's own words that begin with what is typed, most frequent first, in the edition's script
// whichever script is typed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pv::search {

struct WordCount {
    std::string word;
    int count = 0;
    bool operator==(const WordCount&) const = default;
};

class WordList {
public:
    // The words of page texts in one script (Thai, else Roman), split as the search splits them
    // (word_forms.h PageWords) without the punctuation and quote marks around them.
    WordList(const std::vector<std::string>& pageTexts, bool thaiScript);
    // The words of an edition's pages, read from its database; throws on a database error.
    static WordList OfEdition(const std::string& code);

    // At most `limit` words that begin with `typed` (in either script), most frequent first, then
    // in the list's order; none for blank text.
    std::vector<WordCount> Complete(std::string_view typed, std::size_t limit = 10) const;
    std::size_t Size() const { return words_.size(); }

private:
    WordList() = default;
    void Add(std::string_view pageText);
    void Finish();

    bool thaiScript_ = true;
    std::vector<WordCount> words_;  // sorted by word
};

}  // namespace pv::search

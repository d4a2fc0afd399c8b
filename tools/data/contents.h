// The contents of the editions: where each heading of the source texts falls in each edition's
// volumes and pages, noted while the editions are paged, and written as one contents database.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "corpus.h"

namespace pv::data {

class ContentsRecorder {
public:
    // The headings of the corpus that go into the contents: the book and the divisions under it
    // (the collection heading is left out: a volume's own name says it), each with its title.
    explicit ContentsRecorder(const Corpus& corpus);

    // Notes the headings that begin on one page of an edition. Pages come in reading order.
    void Page(const std::string& edition, int volume, int page, const Tokens& tokens);
    // Writes the contents database into `out`.
    void Save(const std::filesystem::path& out) const;

private:
    struct Heading {
        int level = 0;
        std::string title;  // Unicode Roman
    };
    std::vector<Heading> headings_;                // id - 1 -> heading
    std::unordered_map<int, int> headingOfToken_;  // paragraph id -> heading id
    // edition -> volume -> (heading id, page) in reading order
    std::map<std::string, std::map<int, std::vector<std::pair<int, int>>>> places_;
};

// Problems of the contents database in `dir`: missing, unreadable, or a heading on a page that the
// edition does not have (`pages`: edition -> volume -> its pages).
std::vector<std::string> CheckContents(const std::filesystem::path& dir,
                                       const std::map<std::string, std::map<int, std::set<int>>>& pages);

}  // namespace pv::data

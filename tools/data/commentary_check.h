// What a data folder's commentaries reach: per commentary book, the share of its root books'
// numbered items that a commentary paragraph of the same number explains.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pv::data {

struct CommentaryReach {
    std::string code, book;  // the commentary edition and its volume's name
    int volume = 0;
    int rootItems = 0, reached = 0;
};

// Every volume of the commentary editions in `dir` (none when the set has none). The root items
// are the pivot's items of the sub-volumes its paragraphs reach.
std::vector<CommentaryReach> CommentaryReaches(const std::filesystem::path& dir);
// "attharoman 12 Mūlapaṇṇāsa-aṭṭhakathā: 1420 of 1460 root items (97.3 %)"
std::string ReachLine(const CommentaryReach& reach);

}  // namespace pv::data

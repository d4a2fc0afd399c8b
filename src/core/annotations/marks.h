// Text marks: the steps (mark or unmark of a range of a page's text, with a colour), their JSON
// files per edition, volume and page, and the list of surviving marks of the mark manager.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::annotations {

inline constexpr const char* DEFAULT_MARK_COLOUR = "yellow";

struct MarkStep {
    bool mark = true;
    int start = 0, end = 0;
    std::string colour = DEFAULT_MARK_COLOUR;
    bool operator==(const MarkStep&) const = default;
};
using MarkSteps = std::vector<MarkStep>;

// "%s-%02d-%04d".
std::string MarkKey(const std::string& code, int volume, int page);
// MARKS/code/"%02d-%04d.json".
std::filesystem::path MarkFilePath(const std::filesystem::path& marksDir, const std::string& code, int volume,
                                   int page);

// A JSON array of [mark, start, end, colour] steps; three-value steps are yellow. Text that is
// not a JSON array gives no steps; entries of another form are skipped.
MarkSteps ParseMarkSteps(std::string_view json);
std::string MarkStepsJson(const MarkSteps& steps);

// The steps of a mark file; none when it is missing or unreadable.
MarkSteps LoadMarkSteps(const std::filesystem::path& file);
// Writes the steps (through a temporary file and a rename), or removes the file when there are none.
void SaveMarkSteps(const std::filesystem::path& file, const MarkSteps& steps);

// The marks left visible in the list: steps are taken off the end; each unmark trims the marks
// made before it. Latest first.
MarkSteps SurvivingMarks(MarkSteps steps);

// Volume and page of a mark file name of exactly "NN-NNNN.json".
std::optional<std::pair<int, int>> ParseMarkFileName(const std::string& name);

struct MarkLine {
    int volume = 0, page = 0;
    std::string line;
    int start = 0, end = 0;  // the mark's range in the page text
};
// The manager's lines of an edition ("เล่มที่ %d หน้าที่ %d : %s" in Thai digits), file by file
// in the folder's order; `pageText` gives a page's text. The folder is created when missing.
std::vector<MarkLine> MarkManagerLines(const std::filesystem::path& marksDir, const std::string& code,
                                       const std::function<std::string(int volume, int page)>& pageText);
// Takes one listed mark off its page: an unmark step over its range joins the page's file (the
// file goes when no mark survives). Reading windows show it at the page's next opening.
void DeleteMark(const std::filesystem::path& marksDir, const std::string& code, const MarkLine& mark);
// The lines containing the filter with surrounding white space removed (all for an empty filter).
std::vector<MarkLine> FilterMarkLines(const std::vector<MarkLine>& lines, const std::string& filter);

}  // namespace pv::annotations

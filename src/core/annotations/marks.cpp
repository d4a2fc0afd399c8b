/*
 * Stores the mark and unmark steps of a page as JSON and works out which marks are still visible.
 * The steps are a history: a deletion appends an unmark step, and SurvivingMarks goes through the
 * list from its end to find what is left. MarkManagerLines walks the files of one edition and
 * builds lines that carry each mark's range, from which DeleteMark makes its unmark step. A page
 * whose history leaves no mark loses its file.
 */
#include "core/annotations/marks.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/utils/file_io.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"

namespace pv::annotations {

namespace fs = std::filesystem;
using nlohmann::json;

std::string MarkKey(const std::string& code, int volume, int page) {
    char tail[48];
    std::snprintf(tail, sizeof tail, "-%02d-%04d", volume, page);
    return code + tail;
}

fs::path MarkFilePath(const fs::path& marksDir, const std::string& code, int volume, int page) {
    char name[48];
    std::snprintf(name, sizeof name, "%02d-%04d.json", volume, page);
    return marksDir / code / name;
}

MarkSteps ParseMarkSteps(std::string_view text) {
    // With exceptions turned off, broken JSON gives a discarded value, which the array test below
    // refuses.
    json doc = json::parse(text, nullptr, false);
    MarkSteps steps;
    if (!doc.is_array()) return steps;
    for (const auto& entry : doc) {
        if (!entry.is_array() || entry.size() < 3 || !entry[0].is_boolean() || !entry[1].is_number_integer() ||
            !entry[2].is_number_integer())
            continue;
        MarkStep step;
        step.mark = entry[0].get<bool>();
        step.start = entry[1].get<int>();
        step.end = entry[2].get<int>();
        if (entry.size() > 3 && entry[3].is_string()) step.colour = entry[3].get<std::string>();
        steps.push_back(std::move(step));
    }
    return steps;
}

std::string MarkStepsJson(const MarkSteps& steps) {
    // An explicit array makes an empty list dump as [] and not as null.
    json doc = json::array();
    for (const auto& s : steps) doc.push_back(json::array({s.mark, s.start, s.end, s.colour}));
    return doc.dump();
}

MarkSteps LoadMarkSteps(const fs::path& file) {
    auto text = ReadFileIfExists(file);
    return text ? ParseMarkSteps(*text) : MarkSteps{};
}

void SaveMarkSteps(const fs::path& file, const MarkSteps& steps) {
    if (steps.empty()) {
        std::error_code ec;
        // A file that is already gone sets no error, so saving an empty list twice works.
        fs::remove(file, ec);
        if (ec) throw std::runtime_error("cannot remove " + file.string() + ": " + ec.message());
        return;
    }
    fs::create_directories(file.parent_path());
    WriteFileAtomically(file, MarkStepsJson(steps));
}

// Works backwards, so an unmark touches only the marks made before it; later ones have already
// moved to the result. With marks 0..10 and 20..30 followed by an unmark 5..25, the first mark
// ends at 5 and the second starts at 25, giving 25..30 and then 0..5. Earlier unmarks stay in the
// list until their own turn comes.
MarkSteps SurvivingMarks(MarkSteps steps) {
    MarkSteps result;
    while (!steps.empty()) {
        MarkStep last = std::move(steps.back());
        steps.pop_back();
        if (last.mark) {
            result.push_back(std::move(last));
            continue;
        }
        const MarkStep& u = last;
        MarkSteps kept;
        for (auto& x : steps) {
            // A mark wholly inside the unmarked range goes. The two cases below cut an overlap at
            // one end, and a mark that meets none of the three conditions is kept as it is.
            if (x.mark && u.start <= x.start && u.end >= x.end) continue;
            if (x.mark && u.start <= x.start && x.start < u.end && u.end < x.end)
                x.start = u.end;
            else if (x.mark && x.start < u.start && u.start < x.end && u.end >= x.end)
                x.end = u.start;
            kept.push_back(std::move(x));
        }
        steps = std::move(kept);
    }
    return result;
}

std::optional<std::pair<int, int>> ParseMarkFileName(const std::string& name) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The length is tested first because the index and substr after it rely on it: 2 digits, a
    // dash, 4 digits and 5 characters of ending make 12. "03-0045.json" gives volume 3 and page
    // 45.
    if (name.size() != 12 || name.substr(7) != ".json" || name[2] != '-') return std::nullopt;
    for (int i : {0, 1, 3, 4, 5, 6})
        if (!digit(name[std::size_t(i)])) return std::nullopt;
    return std::make_pair(std::stoi(name.substr(0, 2)), std::stoi(name.substr(3, 4)));
}

std::vector<MarkLine> MarkManagerLines(const fs::path& marksDir, const std::string& code,
                                       const std::function<std::string(int, int)>& pageText) {
    std::vector<MarkLine> lines;
    fs::path folder = marksDir / code;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        return lines;
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        auto position = ParseMarkFileName(entry.path().filename().string());
        if (!position || !entry.is_regular_file(ec)) continue;
        auto [volume, page] = *position;
        std::u32string text = ToU32(pageText(volume, page));
        for (const auto& mark : SurvivingMarks(LoadMarkSteps(entry.path()))) {
            int size = int(text.size());
            // Clamping serves only to cut the passage; the line keeps the stored range for
            // DeleteMark. On a text of 30 characters a mark 5..50 shows 5..30, but an unmark of
            // just 5..30 would leave 30..50 behind.
            int start = std::clamp(mark.start, 0, size), end = std::clamp(mark.end, 0, size);
            std::string passage = end > start ? ToUtf8(text.substr(std::size_t(start), std::size_t(end - start))) : "";
            std::string line = "เล่มที่ " + std::to_string(volume) + " หน้าที่ " + std::to_string(page) + " : " + passage;
            lines.push_back({volume, page, ArabicToThai(line), mark.start, mark.end});
        }
    }
    return lines;
}

void DeleteMark(const fs::path& marksDir, const std::string& code, const MarkLine& mark) {
    fs::path file = MarkFilePath(marksDir, code, mark.volume, mark.page);
    MarkSteps steps = LoadMarkSteps(file);
    steps.push_back({false, mark.start, mark.end, DEFAULT_MARK_COLOUR});
    // SurvivingMarks only decides whether the file is still needed; what gets saved is the full
    // history with the new unmark step.
    SaveMarkSteps(file, SurvivingMarks(steps).empty() ? MarkSteps{} : steps);
}

std::vector<MarkLine> FilterMarkLines(const std::vector<MarkLine>& lines, const std::string& filter) {
    auto first = filter.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return lines;
    // The length runs from the first to the last character that is not white space: for "  ab "
    // that is 3 - 2 + 1 = 2. The filter may match any part of the line, its volume and page labels
    // included.
    std::string needle = filter.substr(first, filter.find_last_not_of(" \t\r\n\f\v") - first + 1);
    std::vector<MarkLine> out;
    for (const auto& l : lines)
        if (l.line.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace pv::annotations

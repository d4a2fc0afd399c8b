// One page of a reading panel, assembled in one call: its text and formatting, its titles and
// numbers, the hits of the keywords, the item marks, the user's note file and marks. The window
// only shows what comes back.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/annotations/marks.h"
#include "core/read/model.h"
#include "core/read/page_markup.h"
#include "core/userdata/user_data_paths.h"

namespace pv::read {

struct PageRequest {
    int volume = 0, page = 0;
    // The section whose subtitle the page shows; none for the volume's own.
    std::optional<int> section;
    // Highlighted on the page; none: no highlights.
    std::optional<std::string> keywords;
    int bodyPointSize = 0;       // the panel's text size, which hits inside headings scale
    bool buddhawajOnly = false;  // only hits in the Buddha's words
    // The keywords were searched loosely: the page's words they matched are hits too.
    bool loose = false;
};

struct AssembledPage {
    std::string title, subtitle;
    // The sutta or chapter the page reads in, from the edition's contents; empty without one.
    std::string unit;
    bool standIn = false;           // the edition's text is a stand-in for its translation
    std::optional<int> pageNumber;  // none for a page 0 (a volume's front matter)
    std::vector<int> items;
    int firstPage = 0, totalPages = 0;
    std::string content, formatter;
    std::vector<KeywordHit> hits;
    std::vector<std::pair<int, int>> itemMarks;
    // The page's note file (its folder made) and its stored marks; empty when the edition code
    // cannot name a file.
    std::filesystem::path noteFile;
    annotations::MarkSteps marks;
};

// The page of `model` with the user's annotations of the edition `code` (a compare panel's own
// edition, or the window's). Reads the databases and files: throws what they throw.
AssembledPage AssemblePage(Model& model, const std::string& code, const PageRequest& request,
                           const UserDataPaths& user);

}  // namespace pv::read

// A page to read in a reading window, as the search window and the main window ask for one.
#pragma once

#include <optional>
#include <string>

namespace pv::ui::read {

// A page to read in a reading window of its edition, and how it opens.
struct ReadRequest {
    std::string code{};
    int volume = 0, page = 0, section = 0;
    // Highlights keywords in the page: those given, else the search window's current ones.
    bool highlight = false;
    bool showBookList = false;
    // A new reading window even when one of the edition is open.
    bool newWindow = false;
    std::optional<std::string> keywords{};
};

// The page of the compare panel that ReadAndCompare adds beside the page read.
struct ComparePage {
    std::string code{};
    int volume = 0, page = 0;
    std::optional<std::string> keywords{};
};

}  // namespace pv::ui::read

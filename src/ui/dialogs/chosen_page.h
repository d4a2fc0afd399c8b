// A page chosen in the notes or marks manager, for the reading window to open.
#pragma once

#include <string>

namespace pv::ui::dialogs {

struct ChosenPage {
    int volume = 0, page = 0;
    std::string code;
    bool operator==(const ChosenPage&) const = default;
};

}  // namespace pv::ui::dialogs

// The dictionary windows of a window: opened over it with what is selected there, which they
// then follow as the reader selects other words. The search and reading windows each have one.
#pragma once

#include <functional>
#include <string>

#include "ui/dict/dict_windows.h"

namespace pv::ui::dict {

// The first line of the trimmed text, trimmed: what a selection looks up.
std::string FirstLine(const std::string& text);

class DictPresenter {
public:
    // `selection`: the text a window opened now looks up; none: the window's own input.
    explicit DictPresenter(DictWindowMaker maker, std::function<std::string()> selection = {});

    void OpenPaliDict() { Open(Kind::PaliThai); }
    void OpenThaiDict() { Open(Kind::Thai); }
    void OpenEnglishDict() { Open(Kind::PaliEnglish); }
    // The open windows look up the selected text.
    void Follow(const std::string& selected) { dicts_.SetInput(selected); }
    // Closes and forgets the three dictionary windows.
    void CloseAll() { dicts_.CloseAll(); }
    const DictWindows& Windows() const { return dicts_; }

private:
    void Open(Kind kind);

    DictWindows dicts_;
    std::function<std::string()> selection_;
};

}  // namespace pv::ui::dict

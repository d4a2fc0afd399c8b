// The dictionary windows of one presenter (the search window's or a reading window's): at most one
// window of each dictionary, made on first use through the view and forgotten when it closes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/dict/dictionary.h"

namespace pv::ui::dict {

using pv::dict::Kind;

// What a presenter asks of a dictionary window; the wx DictWindow implements it, tests use a fake.
class DictWindowRole {
public:
    virtual ~DictWindowRole() = default;
    virtual void SetWindowTitle(const std::string& title) = 0;
    // Puts the text into the search box, which looks it up.
    virtual void SetInput(const std::string& text) = 0;
    virtual std::string Input() const = 0;
    // Shows the window and brings it to the front.
    virtual void ShowAndRaise() = 0;
    // Closes and destroys the window.
    virtual void CloseWindow() = 0;
};

// Makes a dictionary window; `gone` is to be called once when the window closes or is destroyed
// (the window may then go at any time). Null when no window can be made.
using DictWindowMaker = std::function<DictWindowRole*(Kind kind, std::function<void()> gone)>;

// The titles: "พจนานุกรม บาลี-ไทย", "พจนานุกรม ภาษาไทย ฉบับราชบัณฑิตยสถาน", "Pali-English Dictionary" with the Thai name
// beside it.
std::string DictTitle(Kind kind);

class DictWindows {
public:
    explicit DictWindows(DictWindowMaker maker);
    // Closes the windows still open.
    ~DictWindows();
    DictWindows(const DictWindows&) = delete;
    DictWindows& operator=(const DictWindows&) = delete;

    // The window of the dictionary, made and titled when there is none, shown and raised; null
    // when none can be made.
    DictWindowRole* Open(Kind kind);
    // Every open window gets the text as its search text.
    void SetInput(const std::string& text);
    // Closes and forgets every window.
    void CloseAll();
    // The open window of the dictionary, or null.
    DictWindowRole* Window(Kind kind) const;

private:
    struct Slots {
        std::array<DictWindowRole*, 3> windows{};
    };
    DictWindowMaker maker_;
    // Shared with the windows' `gone` calls, which may come after this object is gone.
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace pv::ui::dict

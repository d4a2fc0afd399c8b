// The keys typed into a reading panel as commands: typed jumps ("12" then "p" opens page 12,
// with the digits of a Thai keyboard's number row too), and the find step over a page's text.
#pragma once

#include <string>
#include <utility>

namespace pv::read {

// The commands of typed keys.
inline constexpr int CMD_IDLE = 1000;
inline constexpr int CMD_FORWARD = 1001;
inline constexpr int CMD_BACKWARD = 1002;
inline constexpr int CMD_JUMP_TO_PAGE = 1003;
inline constexpr int CMD_JUMP_TO_ITEM = 1004;
inline constexpr int CMD_JUMP_TO_VOLUME = 1005;
inline constexpr int CMD_ZOOM_IN = 1006;
inline constexpr int CMD_ZOOM_OUT = 1007;
inline constexpr int CMD_FIND = 1008;
inline constexpr int CMD_COPY_REFERENCE = 1009;
inline constexpr int CMD_PRINT = 1010;
inline constexpr int CMD_SAVE = 1011;
inline constexpr int CMD_TOGGLE_SCRIPT = 1012;
// Control+K: the commentary of the paragraph under the caret beside it, or from a commentary its
// root paragraph; Control+Shift+K the same with the sub-commentary.
inline constexpr int CMD_COMMENTARY = 1013;
inline constexpr int CMD_SUB_COMMENTARY = 1014;
// Control+E: the translation of the page beside it.
inline constexpr int CMD_TRANSLATION = 1015;

}  // namespace pv::read

namespace pv::read {

// One character key: its code (a Unicode character, a control code such as 16 for Control-P,
// or the toolkit's code of an arrow key) and the modifiers held.
struct KeyPress {
    int code = 0;
    bool control = false;  // Control, or Command on macOS
    bool alt = false;
    bool shift = false;
};

// The toolkit's codes of the arrow keys.
inline constexpr int KEY_LEFT = 314;
inline constexpr int KEY_RIGHT = 316;

class KeyCommandHandler {
public:
    // The command (CMD_*) of a key; digits and full stops are collected for a following jump.
    int Handle(const KeyPress& key);
    // The digits collected when a jump letter ended them.
    const std::string& Result() const { return result_; }

private:
    std::string buffer_, result_;
};

class FindTextHandler {
public:
    // Forgets the content and position; the text and direction stay.
    void Reset();
    const std::u32string& Text() const { return text_; }
    int Direction() const { return direction_; }
    // (offset of the hit or -1, whether an earlier search of this word in this content found it).
    std::pair<int, bool> Handle(const std::u32string& text, const std::u32string& content, int direction);

private:
    std::u32string text_, content_;
    bool hasContent_ = false;
    int direction_ = 1;  // DOWN
    int position_ = 0;
    bool found_ = false;  // this word was found in this content
};

}  // namespace pv::read

/*
 * Turns key presses into command numbers and steps a text search through a page. The key handler
 * maps Thai number-row characters to digits, then tests keys in a fixed order; digits gather in a
 * buffer until a jump letter moves them to the result, and any other key discards them. The find
 * handler remembers the last text, content, direction and position, so repeated calls walk from
 * hit to hit.
 */
#include "core/read/key_commands.h"

#include <map>

#include "core/catalogue/constants.h"

namespace pv::read {

namespace {
// The number row of a Thai keyboard read as digits and the full stop.
const std::map<int, int> KEY_FILTER = {
    {0x0E08, '.'}, {0x0E43, '0'}, {0x0E45, '1'}, {'/', '2'},    {'_', '3'},    {0x0E20, '4'},
    {0x0E16, '5'}, {0x0E38, '6'}, {0x0E36, '7'}, {0x0E04, '8'}, {0x0E15, '9'},
};
constexpr int CONTROL_P = 16, CONTROL_S = 19, CONTROL_F = 6, CONTROL_C = 3, CONTROL_T = 20, CONTROL_K = 11,
              CONTROL_E = 5;
}  // namespace

int KeyCommandHandler::Handle(const KeyPress& key) {
    auto filtered = KEY_FILTER.find(key.code);
    // Mapping comes before every test, so '/' is always taken as 2 and '_' as 3.
    int typed = filtered == KEY_FILTER.end() ? key.code : filtered->second;
    auto clear = [this](int command) {
        buffer_.clear();
        return command;
    };
    // A Control combination can arrive as the letter with the flag set or as a bare control code,
    // and both forms are accepted.
    if ((key.control && (typed == 'k' || typed == 'K')) || typed == CONTROL_K)
        return clear(key.shift || typed == 'K' ? CMD_SUB_COMMENTARY : CMD_COMMENTARY);
    if ((key.control && typed == 'e') || typed == CONTROL_E) return clear(CMD_TRANSLATION);
    if ((key.control && typed == 'p') || typed == CONTROL_P) return clear(CMD_PRINT);
    if ((key.control && typed == 's') || typed == CONTROL_S) return clear(CMD_SAVE);
    if (typed == '+' || typed == '=') return clear(CMD_ZOOM_IN);
    if (typed == '-') return clear(CMD_ZOOM_OUT);
    if ((key.control && typed == 'f') || typed == CONTROL_F) return clear(CMD_FIND);
    if ((key.control && (typed == 't' || typed == 'T')) || typed == CONTROL_T) return clear(CMD_TOGGLE_SCRIPT);
    if (key.control && (key.alt || key.shift) && (typed == 141 || typed == CONTROL_C)) return clear(CMD_COPY_REFERENCE);
    if (typed == KEY_LEFT) return clear(CMD_BACKWARD);
    if (typed == KEY_RIGHT) return clear(CMD_FORWARD);
    if ((typed >= '0' && typed <= '9') || typed == '.') {
        buffer_ += char(typed);
        return CMD_IDLE;
    }
    static const std::map<int, int> JUMPS = {
        {'i', CMD_JUMP_TO_ITEM},    {0x0E23, CMD_JUMP_TO_ITEM}, {'p', CMD_JUMP_TO_PAGE},
        {0x0E22, CMD_JUMP_TO_PAGE}, {'v', CMD_JUMP_TO_VOLUME},  {0x0E2D, CMD_JUMP_TO_VOLUME},
    };
    if (auto jump = JUMPS.find(typed); jump != JUMPS.end()) {
        // Typing 1, 2, p leaves "12" here. The text is not checked, so it may be empty or hold
        // several full stops.
        result_ = buffer_;
        buffer_.clear();
        return jump->second;
    }
    return clear(CMD_IDLE);
}

void FindTextHandler::Reset() {
    content_.clear();
    hasContent_ = false;
    position_ = 0;
    found_ = false;
}

std::pair<int, bool> FindTextHandler::Handle(const std::u32string& text, const std::u32string& content, int direction) {
    // Another page, or another word: the search starts over, and "found before" is of this word.
    if (!hasContent_ || content != content_ || text != text_) {
        content_ = content;
        hasContent_ = true;
        position_ = 0;
        found_ = false;
    } else if (direction != direction_) {
        // position_ is the end of the last hit going down and its start going up, so turning round
        // must cross that hit or it would be found again. After "ab" at 4, position 6 becomes 4
        // for the upward search.
        int step = int(text_.size());
        position_ = direction == DOWN ? position_ + step : std::max(0, position_ - step);
    }
    direction_ = direction;
    text_ = text;
    std::size_t at = std::u32string::npos;
    if (!text.empty()) {
        if (direction == DOWN) {
            if (std::size_t(position_) <= content.size()) at = content.find(text, std::size_t(position_));
        } else if (position_ >= int(text.size())) {
            // rfind takes the last allowed start, so subtracting the length keeps the hit wholly
            // before position_; the test above stops the subtraction from wrapping.
            at = content.rfind(text, std::size_t(position_) - text.size());
        }
    }
    // A miss leaves position_ alone; with found_ true it means no further hit this way.
    if (at == std::u32string::npos) return {-1, found_};
    position_ = direction == DOWN ? int(at + text.size()) : int(at);
    found_ = true;
    return {int(at), true};
}

}  // namespace pv::read

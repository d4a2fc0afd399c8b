// Typed commands of a reading panel and the find step.
#include <gtest/gtest.h>

#include "core/catalogue/constants.h"
#include "core/read/key_commands.h"

namespace pv::read {
namespace {

struct Typed {
    std::vector<KeyPress> keys;
    int command;         // of the last key
    std::string result;  // the collected text, for jumps
};

TEST(KeyCommands, SequencesToCommands) {
    const KeyPress ctrl{0, true, false, false};
    auto with = [](KeyPress k, int code) {
        k.code = code;
        return k;
    };
    auto keys = [](std::u32string text) {
        std::vector<KeyPress> out;
        for (char32_t c : text) out.push_back({int(c), false, false, false});
        return out;
    };
    const Typed cases[] = {
        {keys(U"12p"), CMD_JUMP_TO_PAGE, "12"},
        {keys(U"ๅ/ย"), CMD_JUMP_TO_PAGE, "12"},  // the Thai number row
        {keys(U"15.2i"), CMD_JUMP_TO_ITEM, "15.2"},
        {keys(U"ๅถจ/ร"), CMD_JUMP_TO_ITEM, "15.2"},
        {keys(U"3v"), CMD_JUMP_TO_VOLUME, "3"},
        {keys(U"_อ"), CMD_JUMP_TO_VOLUME, "3"},
        {keys(U"12xp"), CMD_JUMP_TO_PAGE, ""},  // x cleared the digits
        {keys(U"1"), CMD_IDLE, ""},
        {keys(U"+"), CMD_ZOOM_IN, ""},
        {keys(U"="), CMD_ZOOM_IN, ""},
        {keys(U"-"), CMD_ZOOM_OUT, ""},
        {{with(ctrl, 'p')}, CMD_PRINT, ""},
        {{with({}, 16)}, CMD_PRINT, ""},
        {{with(ctrl, 's')}, CMD_SAVE, ""},
        {{with(ctrl, 'f')}, CMD_FIND, ""},
        {{with({}, 6)}, CMD_FIND, ""},
        {keys(U"6"), CMD_IDLE, ""},  // the digit 6 is not Control-F
        {{with(ctrl, 't')}, CMD_TOGGLE_SCRIPT, ""},
        {{with(ctrl, 'T')}, CMD_TOGGLE_SCRIPT, ""},
        {{with({}, 20)}, CMD_TOGGLE_SCRIPT, ""},
        {keys(U"t"), CMD_IDLE, ""},  // a plain t leaves the script as it is
        {{KeyPress{3, true, false, true}}, CMD_COPY_REFERENCE, ""},
        {{KeyPress{3, true, false, false}}, CMD_IDLE, ""},
        {{with({}, KEY_LEFT)}, CMD_BACKWARD, ""},
        {{with({}, KEY_RIGHT)}, CMD_FORWARD, ""},
    };
    for (const auto& c : cases) {
        KeyCommandHandler handler;
        int command = 0;
        for (const auto& key : c.keys) command = handler.Handle(key);
        EXPECT_EQ(command, c.command) << c.keys.size() << " keys ending " << c.keys.back().code;
        if (command >= CMD_JUMP_TO_PAGE && command <= CMD_JUMP_TO_VOLUME) {
            EXPECT_EQ(handler.Result(), c.result);
        }
    }
}

TEST(FindText, PositionRulesInBothDirections) {
    FindTextHandler find;
    const std::u32string page = U"ab word cd word ef";
    EXPECT_EQ(find.Handle(U"word", page, DOWN), std::make_pair(3, true));
    EXPECT_EQ(find.Handle(U"word", page, DOWN), std::make_pair(11, true));
    EXPECT_EQ(find.Handle(U"word", page, DOWN), std::make_pair(-1, true));  // the end
    find.Reset();
    EXPECT_EQ(find.Handle(U"word", page, DOWN).first, 3);  // from the top again

    // Up after a hit at 11 looks for a hit ending at or before 11: the one at 3.
    find.Handle(U"word", page, DOWN);
    EXPECT_EQ(find.Handle(U"word", page, UP).first, 3);
    EXPECT_EQ(find.Handle(U"word", page, UP), std::make_pair(-1, true));

    // Up right after the first hit finds nothing before it.
    FindTextHandler fresh;
    fresh.Handle(U"word", page, DOWN);
    EXPECT_EQ(fresh.Handle(U"word", page, UP), std::make_pair(-1, true));

    FindTextHandler missing;
    EXPECT_EQ(missing.Handle(U"none", page, DOWN), std::make_pair(-1, false));
    EXPECT_EQ(missing.Text(), U"none");
    // A new word starts at the top, and was never found before.
    missing.Handle(U"word", page, DOWN);
    EXPECT_EQ(missing.Handle(U"none", page, DOWN), std::make_pair(-1, false));
    EXPECT_EQ(missing.Handle(U"cd", page, DOWN).first, 8);

    // Another page starts at its top.
    FindTextHandler other;
    other.Handle(U"word", page, DOWN);
    EXPECT_EQ(other.Handle(U"word", U"word", DOWN).first, 0);
}

}  // namespace
}  // namespace pv::read

// The word being typed at the end of a query, and a chosen word taking its place.
#include <gtest/gtest.h>

#include "core/search/typed_word.h"

namespace pv::search {
namespace {

TEST(TypedWord, TheLastWordAfterAnyOperatorAndTheRestKeptWhenAWordIsTaken) {
    struct Case {
        const char* query;
        const char* word;   // nullptr: nothing is being typed
        const char* taken;  // TakeWord(query, "X")
    };
    const Case cases[] = {
        {"dham", "dham", "X"},
        {"sati dham", "dham", "sati X"},
        {"sati  dham", "dham", "sati  X"},
        {"sati+dham", "dham", "sati+X"},
        {"sati|dham", "dham", "sati|X"},
        {"sati ~dham", "dham", "sati ~X"},
        {"@dham", "dham", "@X"},
        {"@\"dham", "dham", "@\"X"},
        {"~@dham", "dham", "~@X"},
        {"สติ ธมฺ", "ธมฺ", "สติ X"},
        {"อนิจฺจา+สงฺ", "สงฺ", "อนิจฺจา+X"},
        {"“ธมฺ", "ธมฺ", "“X"},
        {"‘saṅkh", "saṅkh", "‘X"},
        {"v:1-3 ภิกฺ", "ภิกฺ", "v:1-3 X"},
        // Nothing being typed: the word goes after what is there.
        {"", nullptr, "X"},
        {"dhamma ", nullptr, "dhamma X"},
        {"dhamma+", nullptr, "dhamma+X"},
        {"dhamma|", nullptr, "dhamma|X"},
        {"~", nullptr, "~X"},
        {"@\"", nullptr, "@\"X"},
        {"dhamma”", nullptr, "dhamma”X"},
        // A book range holds no word of the text.
        {"v:1-3", nullptr, "v:1-3X"},
        {"ภิกฺขุ v:1", nullptr, "ภิกฺขุ v:1X"},
    };
    for (const auto& c : cases) {
        auto typed = WordBeingTyped(c.query);
        if (c.word) {
            ASSERT_TRUE(typed.has_value()) << c.query;
            EXPECT_EQ(typed->word, c.word) << c.query;
            EXPECT_EQ(std::string(c.query).substr(typed->begin), c.word) << c.query;
        } else {
            EXPECT_FALSE(typed.has_value()) << c.query << " gave " << typed->word;
        }
        EXPECT_EQ(TakeWord(c.query, "X"), c.taken) << c.query;
    }
}

}  // namespace
}  // namespace pv::search

// Selections of page text: whole letter clusters, and the word under a double click.
#include <gtest/gtest.h>

#include "core/read/text_clusters.h"
#include "core/utils/utf8.h"

namespace pv::read {
namespace {

std::string Cut(const std::u32string& text, std::pair<int, int> range) {
    return ToUtf8(text.substr(std::size_t(range.first), std::size_t(range.second - range.first)));
}

TEST(TextClusters, SelectionsTakeWholeClusters) {
    const std::u32string text = ToU32("อตฺถิ เสยฺโย ธมฺมํ");
    struct Case {
        int start, end;
        const char* selected;
    } cases[] = {
        {0, 4, "อตฺถิ"},  // ends before the vowel above ถ
        {0, 3, "อตฺ"},   // the phinthu is taken when the selection ends before it
        {0, 2, "อตฺ"},
        {4, 5, "ถิ"},       // starts on the vowel: its consonant too
        {7, 11, "เสยฺโย"},  // starts after a leading vowel, ends on one: both clusters whole
        {11, 12, "โย"},
        {13, 17, "ธมฺมํ"},  // ends before the nikhahit
        {17, 13, "ธมฺมํ"},  // backwards
        {0, 0, ""},       // a caret stays a caret
        {-3, 99, "อตฺถิ เสยฺโย ธมฺมํ"},
    };
    for (const auto& c : cases) EXPECT_EQ(Cut(text, ExtendToClusters(text, c.start, c.end)), c.selected) << c.start;
}

TEST(TextClusters, DoubleClickSelectsTheWord) {
    const std::u32string text = ToU32("{๑๒} เอวํ เม สุตํ, ekaṃ samayaṃ\nภควา");
    struct Case {
        int at;
        const char* word;
    } cases[] = {
        {1, "๑๒"},    {6, "เอวํ"},      {5, "เอวํ"},   {9, "เอวํ"},              // just after the word's end
        {13, "สุตํ"},   {16, "สุตํ"},      {17, "สุตํ"},                            // on the comma right after it
        {19, "ekaṃ"}, {30, "samayaṃ"}, {32, "ภควา"}, {99, "ภควา"}, {18, ""},  // the space after the comma
    };
    for (const auto& c : cases) EXPECT_EQ(Cut(text, WordAt(text, c.at)), c.word) << c.at;
}

}  // namespace
}  // namespace pv::read

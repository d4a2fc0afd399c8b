// Going to and citing pages on the demo set, which has no citation tables: the Siam Rath form
// still works, the other schemes say why they cannot.
#include <gtest/gtest.h>

#include "core/cite/citations.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv::cite {
namespace {

// Checks Citations over folders without usable tables: one lacks the file, another holds text in
// its place. Both tests load the demo catalogue first, then build Citations on a temporary folder.
// Siam Rath references must work from text to page and back, while a sutta number only brings an
// error. A reference that cannot be resolved comes back as a result with an error, not as an
// exception.
TEST(DemoCite, TheSiamRathFormWorksWithoutTablesAndDamagedTablesAreNamed) {
    test::UseCatalogue(test::DemoRoot(), true);
    test::TempDir noTables;
    test::TempDir damaged;
    test::WriteText(damaged / CITATIONS_FILE, "not a database");
    for (const auto* dir : {&noTables, &damaged}) {
        Citations citations(dir->Path());
        auto found = citations.GoTo("เล่ม ๑ หน้า ๒", "pali");
        ASSERT_TRUE(found.location) << found.error;
        EXPECT_EQ(*found.location, (Location{Scheme::SiamRath, "pali", 1, 2, 0}));
        auto list = citations.Cite("pali", 1, 2);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].scheme, Scheme::SiamRath);
        auto back = citations.GoTo(list[0].text, "pali");
        ASSERT_TRUE(back.location) << list[0].text << ": " << back.error;
        // Only volume and page are compared: the cited text names an item as well, so the item is
        // above 0 here, where the plain volume and page form gave 0.
        EXPECT_EQ(std::pair(back.location->volume, back.location->page), std::pair(1, 2)) << list[0].text;
        EXPECT_GT(back.location->item, 0) << list[0].text;
        auto other = citations.GoTo("mn10", "pali");
        EXPECT_FALSE(other.location);
        EXPECT_NE(other.error.find(dir == &damaged ? CITATIONS_FILE : "no citation tables"), std::string::npos)
            << other.error;
    }
    Citations citations(noTables.Path());
    // Cite takes its volume, page and edition from code and not from typed text, so bad values
    // throw.
    EXPECT_THROW(citations.Cite("pali", 1, 99999), std::invalid_argument);
    EXPECT_THROW(citations.Cite("nosuch", 1, 1), std::invalid_argument);
}

TEST(DemoCite, WrongReferencesNameTheirKindAndThePartTyped) {
    test::UseCatalogue(test::DemoRoot(), true);
    test::TempDir noTables;
    Citations citations(noTables.Path());
    const struct {
        const char* typed;
        ReferenceProblem problem;
        std::string part;
    } cases[] = {
        {"เล่ม ๙๙ หน้า ๑", ReferenceProblem::VolumeOutOfRange, "99"},
        {"เล่ม ๑ หน้า ๙๙๙๙๙", ReferenceProblem::PageOutOfRange, "99999"},
        {"zz!! 12", ReferenceProblem::UnknownForm, "zz!! 12"},
    };
    for (const auto& c : cases) {
        auto found = citations.GoTo(c.typed, "pali");
        EXPECT_FALSE(found.location) << c.typed;
        EXPECT_EQ(found.problem, c.problem) << c.typed << ": " << found.error;
        // The part comes back in Arabic digits even when typed in Thai ones, so ๙๙ is reported as
        // 99; for an unknown form it is the whole text.
        EXPECT_EQ(found.part, c.part) << c.typed << ": " << found.error;
    }
}

}  // namespace
}  // namespace pv::cite

// Automatic tab names with a free number, the names of copies, and cleaned typed names; a
// wording without a number still finds a free name.
#include "Moorlane/tabs/TabNaming.h"

#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/tabs/TabSets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::tabSetNamed;

// Numbering starts at the tab count plus one, or at the excluded tab's own position, and goes up
// until the name is free. With “Tab 1”, “Tab 3” and “Tab 4” it starts at 4, which is taken, and
// gives “Tab 5”; the unused 2 is not looked for.
TEST(TabNaming, FreshDefaultNames) {
    SimulatedApplication app;
    const TabNaming naming;
    const struct {
        const char *name;
        std::vector<std::string> tabs;
        std::optional<std::size_t> excluding;
        std::string expected;
    } cases[] = {
        {"empty set", {}, std::nullopt, "Tab 1"},
        {"three tabs", {"A", "B", "C"}, std::nullopt, "Tab 4"},
        {"4 is taken", {"Tab 1", "Tab 3", "Tab 4"}, std::nullopt, "Tab 5"},
        {"a trailing space does not block", {"Tab 2 "}, std::nullopt, "Tab 2"},
        {"the excluded tab's own position", {"A", "B", "C"}, 1, "Tab 2"},
        {"another tab carries it", {"A", "B", "Tab 2"}, 1, "Tab 3"},
        {"the excluded tab's own name does not count", {"A", "Tab 2"}, 1, "Tab 2"},
    };
    for (const auto &c : cases) {
        const DockTabSet set = tabSetNamed(c.tabs);
        // The identifiers are random, so the table holds an index that can become an identifier
        // only once the set is built.
        const std::optional<Uuid> excluding =
            c.excluding ? std::optional(set.tabs[*c.excluding].id) : std::nullopt;
        EXPECT_EQ(naming.freshDefaultName(set, excluding), c.expected) << c.name;
    }
}

TEST(TabNaming, AWordingWithoutANumberStillEnds) {
    TabNaming naming;
    // Ignores its number, so a search that only waits for a different name would not end.
    naming.defaultName = [](std::int64_t) { return std::string("Onglet"); };
    EXPECT_EQ(naming.freshDefaultName(tabSetNamed({"A"}), std::nullopt), "Onglet");
    // Every number gives the taken name: the English wording with a free number.
    EXPECT_EQ(naming.freshDefaultName(tabSetNamed({"Onglet", "Tab 3"}), std::nullopt), "Tab 4");
    // One tab exists, so the fallback starts at 2, by the same count plus one.
    EXPECT_EQ(naming.freshDefaultName(tabSetNamed({"Onglet"}), std::nullopt), "Tab 2");
}

TEST(TabNaming, CopiesAndCleanedNames) {
    SimulatedApplication app;
    const TabNaming naming;
    EXPECT_EQ(naming.copyName("Work"), "Work copy");
    // With the five bytes of “ copy” this would be 205, so the name is shortened and the suffix
    // kept whole.
    const std::string long200(200, 'x');
    const std::string copied = naming.copyName(long200);
    EXPECT_LE(copied.size(), 200u);
    EXPECT_TRUE(copied.ends_with(" copy"));
    // A name of two-byte letters is cut between them.
    std::string accents;
    // 150 letters of two bytes are 300 bytes; the limit of 200 leaves 100 whole letters.
    for (int i = 0; i < 150; ++i) {
        accents += "\u00e9";
    }
    const auto cleaned = TabNaming::cleanedName(accents);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->size(), 200u);

    // Nullopt means that nothing is left after cleaning, which covers both blank and empty input.
    // The zero-width space disappears from the middle of a word, not just from its ends.
    const struct {
        const char *typed;
        std::optional<std::string> expected;
    } cases[] = {
        {"  \n\t ", std::nullopt},
        {"  Mail \n", "Mail"},
        {"Ma\u200bil", "Mail"},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TabNaming::cleanedName(c.typed), c.expected) << c.typed;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// What a stack panel's presentation says and how big its content is, and how many columns a
// grid of cells gets.
#include "Moorlane/stackpanel/StackPresentation.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Checks the arithmetic and wording behind a stack panel without opening one. Column counts come
// from the number of cells, the icon size and the width; texts and sizes come from the fields of a
// StackPresentation filled in by hand. Expected sizes are written as sums, so each part of a
// height or width can be matched to what adds it.
TEST(StackMetrics, GridColumns) {
    struct Case {
        std::int64_t count;
        double iconSize, width;
        std::int64_t columns;
    };
    // At width 2000 there is room for 19 cells of 64 + 40, so the count alone decides, from 3
    // columns for no cells up to 8. In the last rows the width decides: two cells of 48 + 40 and
    // 16 for the margins make exactly 192, so 191 has room for one. One column is the least, even
    // at 50.
    const Case cases[] = {
        {0, 64, 2000, 3},
        {1, 64, 2000, 3},
        {8, 64, 2000, 4},
        {30, 64, 2000, 6},
        {31, 64, 2000, 7},
        {41, 64, 2000, 8},
        {1000, 64, 2000, 8},
        // Exactly two cells between the margins, then not even one.
        {30, 48, 192, 2},
        {30, 48, 191, 1},
        {30, 48, 50, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StackMetrics::gridColumns(c.count, c.iconSize, c.width), c.columns)
            << c.count << " cells of " << c.iconSize << " in " << c.width;
    }
}

TEST(StackPresentation, StateTextsAreJoinedFromTheirSentences) {
    SimulatedApplication app;
    struct Case {
        StackContentState state;
        bool sandboxed;
        std::optional<std::string> text;
    };
    // The sandboxed flag changes the wording of notResponding and denied: the hints about system
    // permissions appear only without a sandbox. Entries have no text at all, which is nullopt and
    // not an empty string.
    const Case cases[] = {
        {StackContentState::entries(), false, std::nullopt},
        {StackContentState::loading(), false, "Loading…"},
        {StackContentState::emptyFolder(), false, "No items"},
        {StackContentState::emptyGroup(), false, "This group is empty. Drag apps here."},
        {StackContentState::notResponding(), true, "This folder is not responding."},
        {StackContentState::notResponding(), false,
         "This folder is not responding.\nIf macOS is asking for permission, answer its question "
         "first."},
        {StackContentState::missing(), false,
         "“Inbox” can’t be found. The folder was moved, renamed or deleted, or its disk is not "
         "connected."},
        {StackContentState::denied(), true,
         "Moorlane has no access to this folder any more. Drag the folder from Finder onto the "
         "dock again."},
        {StackContentState::denied(), false,
         "Moorlane may not read this folder.\n\n1. Open System Settings › Privacy & Security › "
         "Files & Folders.\n2. Allow Moorlane access to this folder there.\n3. Click the folder "
         "in the dock again."},
        {StackContentState::unreadable("Input/output error"), false,
         "This folder cannot be read.\n(macOS says: Input/output error)"},
    };
    for (const Case &c : cases) {
        // The name is set for each row but shows up only in the text for the missing folder.
        const StackPresentation p{
            .state = c.state, .sandboxed = c.sandboxed, .missingName = "Inbox"};
        EXPECT_EQ(p.stateText(), c.text) << static_cast<int>(c.state.kind);
    }
    EXPECT_EQ(StackContentState::unreadable("a"), StackContentState::unreadable("a"));
    // The system's message is part of the state, so a new reason for the same failure counts as a
    // change.
    EXPECT_NE(StackContentState::unreadable("a"), StackContentState::unreadable("b"));
}

TEST(StackPresentation, ContentSizes) {
    SimulatedApplication app;
    // Default cells are enough, because the sizes depend on how many there are and not on what
    // they show.
    const std::vector<StackCell> cells(12);
    StackPresentation grid{.state = StackContentState::entries(),
                           .cells = cells,
                           .mode = StackLayoutMode::grid(2, 64)};
    // Six rows of two, of which five show.
    EXPECT_EQ(grid.contentSize(), (Size{(40 + 64) * 2 + 16, 36 + (64 + 44) * 5 + 16}));
    // Truncation adds 30 to the height: 36 becomes 66 while the five visible rows stay.
    grid.truncatedAt = 12;
    EXPECT_EQ(grid.contentSize().height, 66 + (64 + 44) * 5 + 16);

    StackPresentation list{.state = StackContentState::entries(), .cells = cells};
    EXPECT_EQ(list.contentSize(), (Size{340, 36 + 12 * 28 + 8}));
    list.cells.resize(40);
    // A list stops growing at 16 rows: 40 cells give 36 + 448 + 8 = 492, where 12 cells above had
    // their full height.
    EXPECT_EQ(list.contentSize(), (Size{340, 36 + 16 * 28 + 8}));

    const StackPresentation fan{.state = StackContentState::entries(),
                                .cells = cells,
                                .mode = StackLayoutMode::fan({}, {}, false)};
    // A fan gets no content size, even though it has twelve cells.
    EXPECT_EQ(fan.contentSize(), (Size{0, 0}));
    // A short state text keeps the least height.
    const StackPresentation empty{.state = StackContentState::emptyFolder()};
    EXPECT_EQ(empty.contentSize(), (Size{340, 36 + 132}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The pointer's shape on the simulated desktop: a stack with the arrow at its bottom, every call
// logged.
#include "platform/sim/SimulatedCursors.h"

#include "platform/sim/CallLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(SimulatedCursors, PushShowsAShapeUntilPopBringsBackTheOneBefore) {
    CallLog log;
    SimulatedCursors cursors(log);
    EXPECT_EQ(cursors.current(), CursorKind::arrow);
    cursors.push(CursorKind::resizeUpDown);
    cursors.push(CursorKind::resizeLeftRight);
    EXPECT_EQ(cursors.stack(), (std::vector<CursorKind>{CursorKind::arrow, CursorKind::resizeUpDown,
                                                        CursorKind::resizeLeftRight}));
    cursors.pop();
    EXPECT_EQ(cursors.current(), CursorKind::resizeUpDown);
    // set changes the shape shown, not what a pop returns to.
    cursors.set(CursorKind::resizeLeftRight);
    cursors.pop();
    EXPECT_EQ(cursors.current(), CursorKind::arrow);
    // Nothing pushed: a pop keeps the shape at the bottom.
    cursors.pop();
    EXPECT_EQ(cursors.stack(), std::vector<CursorKind>{CursorKind::arrow});
    cursors.set(CursorKind::resizeUpDown);
    EXPECT_EQ(cursors.stack(), std::vector<CursorKind>{CursorKind::resizeUpDown});

    const std::vector<LoggedCall> expected{
        {"cursors", "push", {"resizeUpDown"}},
        {"cursors", "push", {"resizeLeftRight"}},
        {"cursors", "pop"},
        {"cursors", "set", {"resizeLeftRight"}},
        {"cursors", "pop"},
        {"cursors", "pop", {}, "empty"},
        {"cursors", "set", {"resizeUpDown"}},
    };
    EXPECT_EQ(log.calls("cursors"), expected);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim

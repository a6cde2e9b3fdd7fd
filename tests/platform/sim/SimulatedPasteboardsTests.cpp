// The simulated pasteboard and announcements: what was written reads back, what is logged is
// what a test checks word for word.
#include "platform/sim/SimulatedPasteboards.h"

#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedAccessibility.h"

#include <gtest/gtest.h>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(SimulatedPasteboards, WritesReadBackUntilCleared) {
    CallLog log;
    SimulatedPasteboards boards(log);
    Pasteboard &board = boards.general();
    EXPECT_EQ(&boards.general(), &board);
    EXPECT_FALSE(board.string(PasteboardItem::textType));

    PasteboardItem link;
    link.data.emplace("public.url", Bytes{'h'});
    board.write({link, PasteboardItem::text("help@example.com")});
    board.write({PasteboardItem::text("second")});
    // The first item that holds the type.
    EXPECT_EQ(board.string(PasteboardItem::textType), "help@example.com");
    EXPECT_EQ(board.string("public.url"), "h");
    EXPECT_FALSE(board.string("public.png"));

    board.clear();
    EXPECT_FALSE(board.string(PasteboardItem::textType));
    // Bytes that are not UTF-8 read as text made valid.
    board.write({PasteboardItem::text("a\xFF")});
    EXPECT_EQ(board.string(PasteboardItem::textType), "a\uFFFD");

    const auto logged = log.calls("pasteboard");
    ASSERT_EQ(logged.size(), 4U);
    EXPECT_EQ(logged[0].arguments,
              (std::vector<std::string>{"public.url", "public.utf8-plain-text"}));
    EXPECT_EQ(logged[2].name, "clear");
}

TEST(SimulatedAccessibility, AnnouncementsAreKeptAndLogged) {
    CallLog log;
    SimulatedAccessibility accessibility(log);
    accessibility.announce("Docks hidden", AnnouncementPriority::high);
    accessibility.announce("Docks shown", AnnouncementPriority::medium);
    using A = SimulatedAccessibility::Announcement;
    EXPECT_EQ(accessibility.announcements(),
              (std::vector<A>{{"Docks hidden", 90}, {"Docks shown", 50}}));
    EXPECT_EQ(log.calls("accessibility"),
              (std::vector<LoggedCall>{{"accessibility", "announce", {"Docks hidden", "90"}},
                                       {"accessibility", "announce", {"Docks shown", "50"}}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim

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
    SimulatedPasteboards boards(log, 400);
    Pasteboard &board = boards.general();
    // The general board is one object, so a reference to it stays usable across calls.
    EXPECT_EQ(&boards.general(), &board);
    EXPECT_FALSE(board.string(PasteboardItem::textType));

    PasteboardItem link;
    link.data.emplace("public.url", Bytes{'h'});
    board.write({link, PasteboardItem::text("help@example.com")});
    // This write adds to the board: the items of the first write are still found below, and
    // "second" stays behind them.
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

    // Two writes, one clear and the last write make four calls; the reads in between leave no
    // entry.
    const auto logged = log.calls("pasteboard");
    ASSERT_EQ(logged.size(), 4U);
    // A write is logged by the types of its items in order, not by their contents.
    EXPECT_EQ(logged[0].arguments,
              (std::vector<std::string>{"public.url", "public.utf8-plain-text"}));
    EXPECT_EQ(logged[2].name, "clear");
}

TEST(SimulatedPasteboards, CountsChangesAndTellsDataURLsAndWriter) {
    CallLog log;
    SimulatedPasteboard board(log, 400);
    EXPECT_EQ(board.changeCount(), 0);
    EXPECT_FALSE(board.writerPID());

    PasteboardItem titled = PasteboardItem::url(*Url::parse("https://example.com/a"));
    titled.data.emplace(std::string(PasteboardItem::urlNameType), Bytes{'A'});
    PasteboardItem notAURL;
    // A space and a lone percent sign do not parse as a URL, so this item is left out of both
    // lists below although it holds the URL type.
    notAURL.data.emplace(std::string(PasteboardItem::urlType), Bytes{' ', '%'});
    board.write({titled, PasteboardItem::url(Url::fileURL("/tmp/a b")), notAURL,
                 PasteboardItem::text("plain")});
    // Four items in one write count as one change.
    EXPECT_EQ(board.changeCount(), 1);
    EXPECT_EQ(board.writerPID(), 400);
    EXPECT_EQ(board.data(PasteboardItem::urlNameType), Bytes{'A'});
    EXPECT_FALSE(board.data("public.png"));
    EXPECT_EQ(board.string(PasteboardItem::urlNameType), "A");

    const auto texts = [](const std::vector<Url> &urls) {
        std::vector<std::string> out;
        for (const Url &url : urls) {
            out.push_back(url.absoluteString());
        }
        return out;
    };
    // With false both web and file URLs come back in item order; with true the web address drops
    // out and the file URL remains.
    EXPECT_EQ(texts(board.urls(false)),
              (std::vector<std::string>{"https://example.com/a", "file:///tmp/a%20b"}));
    EXPECT_EQ(texts(board.urls(true)), (std::vector<std::string>{"file:///tmp/a%20b"}));

    // Another application's content replaces ours and names its writer.
    board.writeAs(812, {PasteboardItem::text("theirs")});
    EXPECT_EQ(board.writerPID(), 812);
    EXPECT_EQ(board.string(PasteboardItem::textType), "theirs");
    // Only growth is checked here, so the test does not fix how many steps a write by another
    // process takes.
    EXPECT_GT(board.changeCount(), 1);
    const std::int64_t before = board.changeCount();
    // Clearing is a change of its own, adding exactly one to the count, and it leaves the board
    // with no writer.
    board.clear();
    EXPECT_EQ(board.changeCount(), before + 1);
    EXPECT_FALSE(board.writerPID());
    EXPECT_TRUE(board.urls(false).empty());
}

TEST(SimulatedAccessibility, AnnouncementsAreKeptAndLogged) {
    CallLog log;
    SimulatedAccessibility accessibility(log);
    accessibility.announce("Docks hidden", AnnouncementPriority::high);
    accessibility.announce("Docks shown", AnnouncementPriority::medium);
    using A = SimulatedAccessibility::Announcement;
    // The priority is kept as its number: high gives 90 and medium gives 50, and the log holds the
    // same numbers as text.
    EXPECT_EQ(accessibility.announcements(),
              (std::vector<A>{{"Docks hidden", 90}, {"Docks shown", 50}}));
    EXPECT_EQ(log.calls("accessibility"),
              (std::vector<LoggedCall>{{"accessibility", "announce", {"Docks hidden", "90"}},
                                       {"accessibility", "announce", {"Docks shown", "50"}}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim

/*
 * Checks that a record made from a path resolves to that path, follows a reported move, and gives
 * no value when a call is refused or the data is not a usable record. The log and script are
 * shared with the bookmarks, so a test can read back the calls and make chosen ones fail.
 */
#include "platform/sim/SimulatedBookmarks.h"

#include <gtest/gtest.h>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

class SimulatedBookmarksTest : public ::testing::Test {
  protected:
    CallLog log;
    Script script;
    SimulatedBookmarks bookmarks{log, script};
};

TEST_F(SimulatedBookmarksTest, ARecordResolvesToItsPathUntilTheObjectMoves) {
    // By path: nothing needs to be there.
    const auto record = bookmarks.create("/Users/me/report.txt");
    ASSERT_TRUE(record);
    EXPECT_EQ(bookmarks.resolve(*record), (ResolvedBookmark{"/Users/me/report.txt", false}));
    // The record is not made anew: the same bytes now give the new path, with true as the second
    // field. The log keeps naming the record by its first path.
    bookmarks.moved("/Users/me/report.txt", "/Users/me/final.txt");
    EXPECT_EQ(bookmarks.resolve(*record), (ResolvedBookmark{"/Users/me/final.txt", true}));
    EXPECT_EQ(log.calls("bookmarks"),
              (std::vector<LoggedCall>{
                  {"bookmarks", "create", {"/Users/me/report.txt"}},
                  {"bookmarks", "resolve", {"/Users/me/report.txt"}, "/Users/me/report.txt"},
                  {"bookmarks", "resolve", {"/Users/me/report.txt"}, "/Users/me/final.txt"}}));
}

TEST_F(SimulatedBookmarksTest, RefusedCallsAndForeignDataGiveNothing) {
    EXPECT_EQ(bookmarks.create("relative.txt"), std::nullopt);
    EXPECT_EQ(bookmarks.resolve(Bytes{'M', 'L', 'B', 'K', 1, '/'}), std::nullopt);
    EXPECT_EQ(bookmarks.resolve(Bytes{}), std::nullopt);
    const auto record = bookmarks.create("/a");
    script.add({.seam = "bookmarks", .name = "create", .refuse = true});
    // Only the first resolve below is refused; the next one succeeds, so a refusal does not spoil
    // the record.
    script.add({.seam = "bookmarks", .name = "resolve", .nthCall = 1, .refuse = true});
    EXPECT_EQ(bookmarks.create("/b"), std::nullopt);
    EXPECT_EQ(bookmarks.resolve(*record), std::nullopt);
    EXPECT_EQ(bookmarks.resolve(*record), (ResolvedBookmark{"/a", false}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim

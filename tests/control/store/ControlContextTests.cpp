/*
 * Checks which location a ControlContext answers as its settings file, from the root to the given
 * path to the file a read settled on, and the UTC text of a history time stamp.
 */
#include "control/store/ControlContext.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(ControlContextTests, StoreURLPrefersTheEffectiveFileThenThePathThenTheRoot) {
    ControlContext bare(std::nullopt, false, false);
    EXPECT_EQ(bare.storeURL(), Url::fileURL("/"));
    EXPECT_FALSE(bare.read);
    EXPECT_FALSE(bare.writeRefusal);
    EXPECT_EQ(bare.dropped, 0);

    ControlContext named(std::string("/home/a/old.json"), true, true);
    EXPECT_EQ(named.storeURL(), Url::fileURL("/home/a/old.json"));

    // The effective URL differs from the given path only by ".tabs-v4", so the next expectation
    // fails if the path still wins.
    named.read = SettingsRead{
        .location = SettingsLocation{.requestedURL = Url::fileURL("/home/a/old.json"),
                                     .effectiveURL = Url::fileURL("/home/a/old.tabs-v4.json"),
                                     .legacySourceURL = std::nullopt,
                                     .resolvedLegacySourceURL = std::nullopt},
        .outcome = SettingsRead::Outcome::ready()};
    EXPECT_EQ(named.storeURL(), Url::fileURL("/home/a/old.tabs-v4.json"));
}

TEST(HistorySnapshotTests, SavedAtTextIsUTCWithSeparators) {
    HistorySnapshot snapshot;
    // 1797325954 is 20802 days of 86400 seconds plus 33154 seconds, and 33154 is 9 h 12 min 34 s.
    snapshot.savedAt = std::chrono::system_clock::time_point(std::chrono::seconds(1797325954));
    EXPECT_EQ(snapshot.savedAtText(), "2026-12-15T09:12:34Z");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

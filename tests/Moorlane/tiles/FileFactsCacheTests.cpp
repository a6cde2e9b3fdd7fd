// The file facts the tiles use come from a cache filled on a serial queue: a file system that
// does not answer never holds up the main thread, an unknown answer counts as present, and a
// changed answer asks for one rebuild.
#include "Moorlane/tiles/FileFactsCache.h"

#include "Moorlane/tiles/TileBuilder.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/tiles/FakeApp.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::FileOp;

struct Facts {
    platform::sim::VirtualTime time;
    platform::TemporaryFolder folder;
    platform::sim::FaultyFiles files;
    int changes = 0;
    std::shared_ptr<FileFactsCache> cache = FileFactsCache::make(
        files, time.queues().serial("Moorlane.FileFacts"), time.mainLoop(), [this] { ++changes; });

    // One pass of the builder, then the check the manager makes after each rebuild.
    std::vector<Tile> pass(const TileBuilder::Input &input) {
        TileServices services;
        services.files = cache.get();
        std::vector<Tile> tiles = TileBuilder::tiles(input, services);
        cache->askAgain();
        return tiles;
    }
};

TEST(FileFactsCache, AMissingApplicationShowsOnePassLater) {
    Facts facts;
    const Path gone = facts.folder / "Gone.app";
    const TileBuilder::Input input{.layout = DockLayout({DockItem::app(gone.native())})};

    EXPECT_FALSE(facts.pass(input)[0].isMissing);
    facts.time.runUntilIdle();
    EXPECT_EQ(facts.changes, 1);
    EXPECT_TRUE(facts.pass(input)[0].isMissing);
    facts.time.runUntilIdle();
    EXPECT_EQ(facts.changes, 1) << "the same answer asks for no rebuild";

    std::filesystem::create_directories(gone);
    EXPECT_TRUE(facts.pass(input)[0].isMissing);
    facts.time.runUntilIdle();
    EXPECT_EQ(facts.changes, 2);
    EXPECT_FALSE(facts.pass(input)[0].isMissing);
}

TEST(FileFactsCache, AFileSystemThatDoesNotAnswerHoldsUpNothing) {
    Facts facts;
    const auto hung = facts.time.gate("nfs");
    facts.files.holdAlways(FileOp::facts, "*/Hung.app", [hung] { hung->wait(); });
    facts.files.holdAlways(FileOp::resolveLinks, "*/Hung.app", [hung] { hung->wait(); });
    const Path path = facts.folder / "Hung.app";
    // A running application elsewhere: matching resolves its links through the held file system
    // too.
    const TileBuilder::Input input{.layout = DockLayout({DockItem::app(path.native())}),
                                   .running = {tiletest::app(9, "/elsewhere/Hung.app")},
                                   .showRunning = true};

    for (int rebuild = 0; rebuild < 3; ++rebuild) {
        const std::vector<Tile> tiles = facts.pass(input);
        ASSERT_EQ(tiles.size(), 2u);
        EXPECT_FALSE(tiles[0].isMissing);
        facts.time.advance(60);
        EXPECT_TRUE(facts.cache->isAsking());
        EXPECT_EQ(facts.changes, 0);
    }

    hung->open();
    facts.time.runUntilIdle();

    EXPECT_EQ(facts.changes, 1);
    EXPECT_FALSE(facts.cache->isAsking());
    EXPECT_TRUE(facts.pass(input)[0].isMissing);
}

TEST(FileFactsCache, LinksResolvedForMatchingAndBadges) {
    Facts facts;
    const Path real = facts.folder / "Real.app";
    std::filesystem::create_directories(real);
    const Path link = facts.folder.link("Link.app", real.native());
    const TileBuilder::Input input{.layout = DockLayout({DockItem::app(link.native())}),
                                   .running = {tiletest::app(9, real.native())},
                                   .showRunning = true,
                                   .badges = {{real.native(), "4"}}};

    // Before any answer the link is taken as it is: no match, no badge.
    EXPECT_EQ(facts.pass(input).size(), 2u);
    facts.time.runUntilIdle();
    EXPECT_EQ(facts.changes, 1);
    const std::vector<Tile> tiles = facts.pass(input);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_TRUE(tiles[0].runningApp);
    EXPECT_EQ(tiles[0].badge, "4");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The thumbnail loader over scripted thumbnails on virtual time: sizes and keys, icon then
// picture, the cache's limits, unsupported types, the switch to workspace icons, cancelling and
// the provider.
#include "Moorlane/stacks/ThumbnailLoader.h"

#include "platform/graphics/Image.h"
#include "platform/sim/SimulatedThumbnails.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using ImageRef = ThumbnailLoader::ImageRef;

// Scripts what the simulated thumbnail service gives for a path, requests it through a loader,
// moves the virtual clock and then checks what was told, counted and cached. The fixture's ask()
// collects answers in told and errors in failed, so a test that asks twice sees both requests in
// the same two members. Scripted answers arrive only as time advances, while a provider set on the
// loader answers inside the call.
ImageRef picture(double side = 8) {
    return platform::Image::drawn({side, side}, [](platform::Canvas &, platform::Appearance) {});
}

class Thumbnailing : public ::testing::Test {
  protected:
    // The cast is unchecked and relies on SimulatedApplication having put the simulated service in
    // its record; any other implementation there would be undefined behaviour.
    platform::sim::SimulatedThumbnails &thumbnails() {
        return static_cast<platform::sim::SimulatedThumbnails &>(*app.record->thumbnails);
    }
    // One call of the answer function. A false last means that another image may follow, as when
    // the icon comes before the picture.
    struct Told {
        ImageRef image;
        bool last;
    };
    // Requests and keeps what is told.
    ThumbnailLoader::Token ask(const std::string &path, bool preview,
                               std::optional<double> modified = 1000.0) {
        // Side 32 at scale 2 gives 64 pixels in the cache key, so a later lookup has to pass 32, 2
        // and the same modification time to find the image.
        return loader.image(
            Path(path), modified, 32, 2, preview, [this] { ++failed; },
            [this](const ImageRef &image, bool last) {
                told.push_back({image, last});
            });
    }

    // Declared before the loader, so the simulated platform is set up first and torn down after
    // it.
    SimulatedApplication app;
    ThumbnailLoader loader;
    std::vector<Told> told;
    int failed = 0;
};

TEST_F(Thumbnailing, PixelSizesAndCacheKeys) {
    EXPECT_EQ(ThumbnailLoader::pixelSize(32, 2), 64);
    // 32.2 × 2 is 64.4, which rounds up to 65 and not to the nearest 64, so the image is never
    // smaller than asked for.
    EXPECT_EQ(ThumbnailLoader::pixelSize(32.2, 2), 65);
    // The key holds the modification time less 978307200, so 978307201.5 is written as 1.5; the
    // last field is the preview flag.
    EXPECT_EQ(ThumbnailLoader::cacheKey("/a/b.png", 978307200 + 1.5, 64, true),
              "/a/b.png|1.5|64|1");
    EXPECT_EQ(ThumbnailLoader::cacheKey("/a/b.png", std::nullopt, 64, false), "/a/b.png|0|64|0");
    // Times a tenth of a second apart need separate keys, or a file saved twice within one second
    // would show its old image.
    EXPECT_NE(ThumbnailLoader::cacheKey("/a/b.png", 2000.1, 64, false),
              ThumbnailLoader::cacheKey("/a/b.png", 2000.2, 64, false));
    // Neither 2e300 nor NaN fits an integer, and converting such a double is undefined in C++, so
    // the size has to be refused before any conversion.
    EXPECT_THROW(ThumbnailLoader::pixelSize(1e300, 2), std::invalid_argument);
    EXPECT_THROW(ThumbnailLoader::pixelSize(std::nan(""), 2), std::invalid_argument);
}

TEST_F(Thumbnailing, AnIconThenThePictureAndBothCached) {
    const ImageRef icon = picture();
    const ImageRef contents = picture();
    thumbnails().script("/Docs/a.png", {.icon = icon, .thumbnail = contents, .delay = 0.2});
    ask("/Docs/a.png", true);
    app.time.advance(0.1);
    EXPECT_TRUE(told.empty());
    // The clock now stands at 0.3, past the scripted delay of 0.2; at 0.1 nothing had been told.
    app.time.advance(0.2);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].image, icon);
    EXPECT_FALSE(told[0].last);
    EXPECT_EQ(told[1].image, contents);
    EXPECT_TRUE(told[1].last);
    // One preview request fills two entries, the picture under the preview key and the icon under
    // the plain one, so a later plain request can be met from the cache.
    EXPECT_EQ(loader.cachedImage("/Docs/a.png", 1000.0, 32, 2, true), contents);
    EXPECT_EQ(loader.cachedImage("/Docs/a.png", 1000.0, 32, 2, false), icon);
    EXPECT_EQ(loader.cachedImage("/Docs/a.png", 1001.0, 32, 2, true), nullptr);  // changed since
    EXPECT_EQ(loader.cachedImage("/Docs/a.png", 1000.0, 16, 2, false), nullptr); // another size
    // Icon and picture count separately, so one request makes two successes.
    EXPECT_EQ(loader.successes(), 2);

    // Only the icon: a preview lookup gives it.
    thumbnails().script("/Docs/b.png", {.icon = icon, .thumbnailError = EIO});
    ask("/Docs/b.png", true);
    app.time.runUntilIdle();
    EXPECT_EQ(loader.cachedImage("/Docs/b.png", 1000.0, 32, 2, true), icon);
    EXPECT_EQ(failed, 1); // the caller keeps the icon and hears of the failure
}

// A type with no picture is answered with the workspace's icon, and nothing failed.
TEST_F(Thumbnailing, UnsupportedTypesGetTheWorkspaceIconAndCountNoFailure) {
    // Five is more than the three failures that switch a loader over, so counting unsupported
    // types as failures would show in usesWorkspaceIcons below.
    for (int i = 0; i < 5; ++i) {
        ask("/Docs/notes" + std::to_string(i) + ".txt", false);
    }
    app.time.runUntilIdle();
    ASSERT_EQ(told.size(), 5u);
    for (const Told &each : told) {
        ASSERT_TRUE(each.image);
        EXPECT_TRUE(each.last);
        ASSERT_TRUE(each.image->bitmap());
        EXPECT_EQ(each.image->bitmap()->width, 64);
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(loader.failures(), 0);
    EXPECT_FALSE(loader.usesWorkspaceIcons());
}

TEST_F(Thumbnailing, ThreeFailuresWithoutASuccessSwitchToWorkspaceIconsForGood) {
    struct Case {
        bool succeededFirst;
        bool switches;
    };
    for (const Case &row : {Case{false, true}, Case{true, false}}) {
        // The switch cannot be undone, so each row needs its own loader. The simulated service is
        // shared by the rows, which is why generated() is compared as a difference.
        ThumbnailLoader fresh;
        int failures = 0;
        std::vector<Told> heard;
        const auto request = [&](const std::string &path) {
            fresh.image(
                Path(path), std::nullopt, 32, 2, false, [&] { ++failures; },
                [&](const ImageRef &image, bool last) {
                    heard.push_back({image, last});
                });
            app.time.runUntilIdle();
        };
        if (row.succeededFirst) {
            thumbnails().script("/ok.png", {.icon = picture()});
            request("/ok.png");
        }
        for (int i = 0; i < 3; ++i) {
            const std::string path = "/bad" + std::to_string(i);
            thumbnails().script(path, {.iconError = EIO});
            request(path);
        }
        EXPECT_EQ(failures, 3);
        EXPECT_EQ(fresh.usesWorkspaceIcons(), row.switches);
        const int generatedBefore = thumbnails().generated();
        heard.clear();
        // The fourth request tells the two states apart: a switched loader asks the service for
        // nothing and still gives one image, while the other asks, gets the error and counts
        // failure four.
        thumbnails().script("/fourth.png", {.iconError = EIO});
        request("/fourth.png");
        EXPECT_EQ(thumbnails().generated() - generatedBefore, row.switches ? 0 : 1);
        EXPECT_EQ(heard.size(), row.switches ? 1u : 0u);
        EXPECT_EQ(failures, row.switches ? 3 : 4);
    }
}

TEST_F(Thumbnailing, AFinalAnswerWithoutImageOrErrorTellsNothing) {
    // Error 0 with no icon scripts an answer that carries neither, and then neither callback runs.
    thumbnails().script("/quiet.png", {.iconError = 0});
    ask("/quiet.png", false);
    app.time.runUntilIdle();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(failed, 0);
}

TEST_F(Thumbnailing, ACancelledTokenHearsNothingAndStopsTheWork) {
    thumbnails().script("/slow.png", {.icon = picture(), .delay = 1});
    const auto early = ask("/slow.png", false);
    // The clock has not moved since the request, so the service is never reached.
    loader.cancel(early); // before the queue took it
    app.time.runUntilIdle();
    EXPECT_EQ(thumbnails().generated(), 0);

    // The same path is asked for again, which shows that the earlier cancel does not block a new
    // request. At 0.5 of the 1 second delay the work is under way.
    const auto during = ask("/slow.png", false);
    app.time.advance(0.5);
    EXPECT_EQ(thumbnails().generated(), 1);
    loader.cancel(during);
    app.time.advance(2);
    EXPECT_EQ(thumbnails().cancelled(), 1);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(failed, 0);
}

TEST_F(Thumbnailing, AProviderAnswersBeforeTheCallReturns) {
    const ImageRef made = picture();
    std::vector<double> asked;
    // The provider receives the exact size, 64.4 for the second request, although cache keys use
    // the size rounded up. Its second answer is null, which counts as a failure.
    loader.provider = [&](const Path &, double pixels, bool) {
        asked.push_back(pixels);
        return asked.size() == 1 ? made : nullptr;
    };
    ask("/a.png", true);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].image, made);
    EXPECT_TRUE(told[0].last);
    EXPECT_EQ(loader.cachedImage("/a.png", 1000.0, 32, 2, true), made);
    // The answer function is empty here, and calling an empty std::function throws, so a null
    // image must reach only the failure callback.
    loader.image("/b.png", std::nullopt, 32.2, 2, false, [this] { ++failed; }, {});
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(asked, (std::vector<double>{64, 64.4}));
}

// The least recently used image goes first, by count and by pixel bytes.
TEST_F(Thumbnailing, TheCacheKeepsItsLimitsDroppingTheLeastRecentlyUsed) {
    loader.provider = [](const Path &, double, bool) { return picture(); };
    // 1024 × 1024 pixels are 4 MiB: sixteen fill the 64 MiB.
    for (int i = 0; i < 17; ++i) {
        loader.image("/big" + std::to_string(i), std::nullopt, 512, 2, false, {}, {});
        if (i == 15) {
            // The lookup itself renews /big0, which leaves /big1 as the oldest when the
            // seventeenth image needs room.
            EXPECT_TRUE(loader.cachedImage("/big0", std::nullopt, 512, 2, false)); // used again
        }
    }
    // The provider's pictures have a side of only 8, so the cost follows the requested pixel size.
    EXPECT_EQ(loader.cachedCost(), ThumbnailLoader::costLimit);
    EXPECT_TRUE(loader.cachedImage("/big0", std::nullopt, 512, 2, false));
    EXPECT_FALSE(loader.cachedImage("/big1", std::nullopt, 512, 2, false));

    loader.removeAllImages();
    EXPECT_EQ(loader.cachedCount(), 0u);
    // The loop runs once more than the limit. At 8 × 8 pixels an image costs 256 bytes, so the
    // count runs out before the bytes do.
    for (std::size_t i = 0; i <= ThumbnailLoader::countLimit; ++i) {
        loader.image("/small" + std::to_string(i), std::nullopt, 8, 1, false, {}, {});
    }
    EXPECT_EQ(loader.cachedCount(), ThumbnailLoader::countLimit);
    EXPECT_FALSE(loader.cachedImage("/small0", std::nullopt, 8, 1, false));
    EXPECT_TRUE(loader.cachedImage("/small1", std::nullopt, 8, 1, false));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

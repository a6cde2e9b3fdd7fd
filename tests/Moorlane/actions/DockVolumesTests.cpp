// The ejectable volumes: the live source's probes with their time-out over scripted mount
// points, which facts make a volume ejectable, the cache that never waits and collapses
// refreshes, and ejecting several volumes with one message, on virtual time.
#include "Moorlane/actions/CachedDockVolumes.h"
#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/actions/FileManagerDockVolumes.h"
#include "platform/graphics/Image.h"
#include "platform/machine/Volumes.h"
#include "platform/sim/SimulatedVolumes.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::VolumeFacts;
using platform::sim::SimulatedVolumes;

// Casting to a reference throws `std::bad_cast` if the application holds another kind of volumes,
// so a wrong set-up shows at once. The result belongs to `app` and must not outlive it.
SimulatedVolumes &simulatedVolumes(SimulatedApplication &app) {
    return dynamic_cast<SimulatedVolumes &>(*app.record->volumes);
}

DockVolume volume(const std::string &point, const std::string &name) {
    return DockVolume{.mountPoint = point, .name = name};
}

// Each row sets only the facts it is about; the rest keep the defaults of `VolumeFacts`.
TEST(DockVolumeFacts, OnlyLocalNonRootVolumesThatCanLeaveAreEjectable) {
    struct Case {
        const char *name;
        VolumeFacts facts;
        bool ejectable;
    };
    // One sign of being able to leave is enough, and a missing fact is not such a sign: `{}` is
    // refused, while a known `internal = false` is accepted. Being the root or a network volume
    // overrules a removable one.
    const Case cases[] = {
        {"removable", {.removable = true}, true},
        {"ejectable", {.ejectable = true}, true},
        {"known external", {.internal = false}, true},
        {"internal fixed", {.ejectable = false, .removable = false, .internal = true}, false},
        {"nothing known", {}, false},
        {"root", {.removable = true, .rootFileSystem = true}, false},
        {"network", {.removable = true, .local = false}, false},
        {"unknown locality counts as local", {.removable = true, .local = std::nullopt}, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FileManagerDockVolumes::isEjectable(c.facts), c.ejectable) << c.name;
    }
}

TEST(DockVolumeFacts, DescribeNamesByLabelElseLastComponentAndKeepsRawMountPoint) {
    SimulatedApplication app;
    // The byte E9 followed by a space is not valid UTF-8, as can happen with names from older file
    // systems.
    const std::string odd = std::string("/media/caf\xe9 disk");
    // A mount point without facts stands for a volume that could not be read.
    simulatedVolumes(app).setMounts({
        {"/media/usb", VolumeFacts{.removable = true, .localizedName = "Holiday"}},
        {odd, VolumeFacts{.removable = true}},
        {"/data", VolumeFacts{.removable = false, .internal = true}},
        {"/media/unreadable", std::nullopt},
    });
    const auto usb = FileManagerDockVolumes::describe("/media/usb");
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->name, "Holiday");
    const auto raw = FileManagerDockVolumes::describe(odd);
    ASSERT_TRUE(raw);
    // The path keeps its original bytes, because a repaired path would no longer name the mount
    // point.
    EXPECT_EQ(raw->mountPoint.native(), odd);
    // Only the name for display is repaired: the one bad byte becomes U+FFFD, which is EF BF BD in
    // UTF-8.
    EXPECT_EQ(raw->name, "caf\xef\xbf\xbd disk");
    EXPECT_FALSE(FileManagerDockVolumes::describe("/data"));
    EXPECT_FALSE(FileManagerDockVolumes::describe("/media/unreadable"));
}

TEST(DockVolumeFacts, MenuIconIsNothingWhenNoPixelShows) {
    // 4 by 4 pixels of 4 bytes make the 64 zero bytes, so each pixel is fully transparent.
    const auto blank = platform::Image::fromBitmap(platform::Bitmap{
        .width = 4, .height = 4, .rgbaPremultiplied = std::vector<std::uint8_t>(64, 0)});
    // Images with a bitmap now come out transparent at the requested size, and others go to the
    // simulated raster. The replaced rasterizer is kept so that it can be put back.
    const auto previous = platform::Image::setRasterizer(
        [](const platform::Image &image, int pixels, platform::Appearance appearance) {
            return image.bitmap() ? std::optional<platform::Bitmap>(platform::Bitmap{
                                        .width = pixels,
                                        .height = pixels,
                                        .rgbaPremultiplied = std::vector<std::uint8_t>(
                                            static_cast<std::size_t>(pixels * pixels * 4), 0)})
                                  : platform::Image::simulatedRaster(image, pixels, appearance);
        });
    EXPECT_EQ(FileManagerDockVolumes::menuIcon(*blank, 16), nullptr);
    // The drawing function is empty; what makes this image visible is the simulated raster it is
    // sent to.
    const auto drawn =
        platform::Image::drawn({8, 8}, [](platform::Canvas &, platform::Appearance) {});
    const auto icon = FileManagerDockVolumes::menuIcon(*drawn, 16);
    // Put back before the first ASSERT, which would leave the test on failure with the replacement
    // still installed.
    platform::Image::setRasterizer(previous);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size().width, 16);
    ASSERT_NE(icon->bitmap(), nullptr);
    // 16 points are rendered as 32 pixels, two for each point.
    EXPECT_EQ(icon->bitmap()->width, 32);
}

TEST(FileManagerDockVolumesTests, AHungProbeIsLeftOutAfterTheTimeoutAndNotWaitedForAgain) {
    SimulatedApplication app;
    // A probe waiting at this gate stays blocked until the test opens it, however far virtual time
    // moves.
    const auto disk = app.time.gate("slow disk");
    // Atomic because a blocked probe cannot be running in the caller, which goes on without it.
    std::atomic<int> slowProbes = 0;
    // Takes the list of mount points, the probe for one of them, and the time-out in seconds.
    FileManagerDockVolumes source(
        [] {
            return std::vector<Path>{"/media/a", "/media/slow", "/media/b"};
        },
        [&](const Path &point) -> std::optional<DockVolume> {
            if (point == "/media/slow") {
                ++slowProbes;
                disk->wait();
            }
            return volume(point.native(), point.filename().native());
        },
        2.0);
    const double start = app.time.now();
    const std::vector<DockVolume> first = source.ejectableVolumes();
    // Exactly the time-out passes on the virtual clock, and the two quick probes are not lost with
    // the slow one.
    EXPECT_DOUBLE_EQ(app.time.now() - start, 2.0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].name, "a");
    EXPECT_EQ(first[1].name, "b");

    const double again = app.time.now();
    EXPECT_EQ(source.ejectableVolumes().size(), 2u);
    // No time passes, since the mount point with a probe still under way is skipped instead of
    // being given another two seconds.
    EXPECT_DOUBLE_EQ(app.time.now(), again);
    EXPECT_EQ(slowProbes.load(), 1);

    // Once the probe came back, the mount point is probed again.
    disk->open();
    // Opening the gate only releases the probe; it must also finish before its mount point counts
    // as free again.
    app.time.runUntilIdle();
    const std::vector<DockVolume> third = source.ejectableVolumes();
    // The slow volume returns to its place in the middle, so the result follows the order of the
    // mount points.
    ASSERT_EQ(third.size(), 3u);
    EXPECT_EQ(third[1].name, "slow");
    // The late answer of the first probe is not reused; a second one ran and passed the open gate
    // at once.
    EXPECT_EQ(slowProbes.load(), 2);
}

// A source that counts its listings and can be held inside one.
struct CountingSource final : DockVolumeControlling {
    // Null lets listings run through.
    std::shared_ptr<platform::sim::Gate> hold;
    std::atomic<int> listings = 0;
    std::vector<DockVolume> volumes;
    std::vector<std::string> ejected;

    std::vector<DockVolume> ejectableVolumes() override {
        // Counted before the wait, so a listing that is still held is already visible to the test.
        ++listings;
        if (hold) {
            hold->wait();
        }
        return volumes;
    }
    void eject(const DockVolume &volume,
               std::function<void(std::optional<std::string>)> completion) override {
        ejected.push_back(volume.name);
        // Answers inside the call and always reports success.
        completion(std::nullopt);
    }
};

TEST(CachedDockVolumesTests, AnswersAtOnceAndCallsOnChangeOnlyWhenTheListChanges) {
    SimulatedApplication app;
    auto source = std::make_shared<CountingSource>();
    source->volumes = {volume("/media/a", "A")};
    CachedDockVolumes cache(source, 30);
    int changes = 0;
    cache.setOnChange([&] { ++changes; });

    // Nothing has been listed yet, so the answer is empty, but asking has started the first
    // listing in the background.
    EXPECT_TRUE(cache.ejectableVolumes().empty());
    app.time.runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cache.ejectableVolumes(), source->volumes);

    // Fresh: no listing; the same list again: no change.
    EXPECT_EQ(source->listings.load(), 1);
    // An explicit refresh lists again even though the list is well under 30 seconds old.
    cache.refresh();
    app.time.runUntilIdle();
    EXPECT_EQ(source->listings.load(), 2);
    EXPECT_EQ(changes, 1);

    // Older than the maximum age: the old list now, a listing behind it.
    app.time.advance(31);
    source->volumes.push_back(volume("/media/b", "B"));
    // The source already has two volumes; the cache answers with its old one and lets the new
    // listing follow.
    EXPECT_EQ(cache.ejectableVolumes().size(), 1u);
    app.time.runUntilIdle();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(cache.ejectableVolumes().size(), 2u);
}

TEST(CachedDockVolumesTests, RequestsDuringAListingCollapseIntoOneMore) {
    // With two requests a second listing would be due anyway; the third request shows the
    // collapsing.
    for (const int requests : {2, 3}) {
        SimulatedApplication app;
        auto source = std::make_shared<CountingSource>();
        source->hold = app.time.gate("listing");
        CachedDockVolumes cache(source, 30);
        cache.refresh();
        // Returns with the first listing stuck at the gate, so the refreshes below arrive while it
        // is running.
        app.time.runUntilIdle();
        EXPECT_EQ(source->listings.load(), 1);
        // Starts at 1 because the first request was made above.
        for (int i = 1; i < requests; ++i) {
            cache.refresh();
        }
        source->hold->open();
        app.time.runUntilIdle();
        // One running listing and one after it, even for three requests. The second is needed
        // because the running one may have read the volumes before the later requests came.
        EXPECT_EQ(source->listings.load(), 2) << requests;
    }
}

TEST(CachedDockVolumesTests, MountChangesAndEjectionsRefresh) {
    SimulatedApplication app;
    auto source = std::make_shared<CountingSource>();
    CachedDockVolumes cache(source, 30);
    // The notification alone causes the listing: nobody has asked the cache for its volumes yet.
    simulatedVolumes(app).notifyChanged();
    app.time.runUntilIdle();
    EXPECT_EQ(source->listings.load(), 1);

    // The outer optional tells whether the completion ran, the inner one holds the error text,
    // with nothing meaning success.
    std::optional<std::optional<std::string>> answer;
    cache.eject(volume("/media/a", "A"), [&](std::optional<std::string> error) { answer = error; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);
    app.time.runUntilIdle();
    // No mount change was announced this time, so the ejection itself caused the second listing.
    EXPECT_EQ(source->listings.load(), 2);
}

// The action services with only a volume source; the other controllers are never asked.
struct EjectFixture {
    SimulatedApplication app;
    // Lists no volumes of its own, because the tests pass the ones to eject directly. Declared
    // after `app`, so the simulated platform is in place first and goes last.
    DockActionServices services{
        nullptr, nullptr, nullptr,
        std::make_unique<FileManagerDockVolumes>([] { return std::vector<Path>{}; },
                                                 [](const Path &) { return std::nullopt; }, 2.0)};
    platform::sim::SimulatedEjector &ejector = simulatedVolumes(app).ejector();

    // Returns an empty outer optional if no message came at all, and an empty inner one if all
    // volumes went.
    std::optional<std::optional<std::string>> eject(const std::vector<DockVolume> &volumes) {
        std::optional<std::optional<std::string>> message;
        services.eject(volumes, [&](std::optional<std::string> text) { message = text; });
        // The message must come later, never from within `eject`, so callers can rely on that
        // order.
        EXPECT_FALSE(message) << "reported inside the call";
        app.time.runUntilIdle();
        return message;
    }
};

TEST(DockActionServicesEject, ReportsTheVolumesThatDidNotGoInTheOrderGiven) {
    EjectFixture f;
    const DockVolume a = volume("/media/a", "Alpha");
    const DockVolume b = volume("/media/b", "Beta");
    const auto fine = f.eject({a, b});
    ASSERT_TRUE(fine);
    EXPECT_EQ(*fine, std::nullopt);

    // Scripts belong to a mount point and stay for later calls; a volume without one ejects
    // normally.
    f.ejector.script["/media/b"] = {.refusal = "busy"};
    const auto second = f.eject({a, b});
    ASSERT_TRUE(second && *second);
    EXPECT_NE((*second)->find("“Beta” could not be ejected."), std::string::npos) << **second;
    EXPECT_EQ((*second)->find("Alpha"), std::string::npos);

    // The first answers last: the names still come in the order given.
    f.ejector.script["/media/a"] = {.refusal = "busy", .delay = 1};
    std::optional<std::optional<std::string>> both;
    // Called directly, because the clock has to be moved by hand: Beta refuses at once and Alpha a
    // second later.
    f.services.eject({a, b}, [&](std::optional<std::string> text) { both = text; });
    f.app.time.advance(1);
    f.app.time.runUntilIdle();
    ASSERT_TRUE(both && *both);
    EXPECT_NE((*both)->find("“Alpha, Beta” could not be ejected."), std::string::npos) << **both;
    // Three calls with two volumes each: each volume was asked once per call, and a refusal is not
    // tried again.
    EXPECT_EQ(f.ejector.asked().size(), 6u);
}

TEST(DockActionServicesEject, NothingToEjectAndAnEjectThatNeverAnswers) {
    EjectFixture f;
    const auto none = f.eject({});
    // An empty list is reported as an error text, not as a success.
    ASSERT_TRUE(none && *none);
    EXPECT_EQ(**none, "No drive to eject");

    f.ejector.script["/media/hung"] = {.hangs = true};
    std::optional<std::optional<std::string>> message;
    f.services.eject({volume("/media/a", "Alpha"), volume("/media/hung", "Hung")},
                     [&](std::optional<std::string> text) { message = text; });
    // Alpha has long gone, but the single message waits for the last volume until just before the
    // deadline.
    f.app.time.advance(DockActionServices::ejectDeadline - 0.001);
    EXPECT_FALSE(message);
    f.app.time.advance(0.001);
    f.app.time.runUntilIdle();
    ASSERT_TRUE(message && *message);
    // At the deadline the silent volume counts as failed. The opening quote directly before its
    // name shows that Alpha is not blamed with it.
    EXPECT_NE((*message)->find("“Hung” could not be ejected."), std::string::npos);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

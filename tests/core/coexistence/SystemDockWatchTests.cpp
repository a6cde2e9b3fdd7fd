/*
 * Checks SystemDockWatch, which combines a locator with two trackers, one for the display where
 * the Dock slides in and one for arrivals on another display. look takes a set of facts and a
 * time, updates the location and gives both trackers their targets. pointerMoved and expire then
 * change the holds, while scene, pushZones and releaseDeadline are read from the result. A look
 * has to come first, because before it there are no targets and no scene. The tests that look
 * start from slidingFacts, several with altered fields.
 */
#include "core/coexistence/SystemDockWatch.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Watch = SystemDockWatch;
using Facts = Watch::Facts;
using PushZone = Watch::PushZone;
using Places = std::vector<DockPlace>;
using E = DockEdge;

// Two displays side by side; the frames and bounds coincide as the main display is 1080 high
// and both share its top.
const Watch::Screen watchS1{"D1", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}, {}, true};
// The last flag, given as true for D1, is left out here and stays false. SceneCarriesTheFacts sees
// it again as the first flag of each display.
const Watch::Screen watchS2{"D2", {{1920, 0}, {1920, 1080}}, {{1920, 0}, {1920, 1080}}};

// An auto-hiding macOS Dock living on D1 at the bottom, kept clear of, displays with separate
// Spaces: slide-in targets on D1, arrival targets on D2.
Facts slidingFacts() {
    Facts facts;
    facts.screens = {watchS1, watchS2};
    // The window bounds cover all of D1, so their centre {960, 540} puts the Dock's window on that
    // display.
    facts.sighting = {.windowBounds = watchS1.bounds, .orientation = E::bottom, .autohides = true};
    facts.preferredEdge = E::bottom;
    facts.environment = RuntimeEnvironment::unrestricted();
    facts.avoidSystemDock = true;
    facts.separateSpaces = true;
    return facts;
}

TEST(SystemDockWatch, BeforeTheFirstLookThereIsNothing) {
    // The constructor's edge is what rememberedEdge answers until a look brings another one.
    const Watch watch(E::left);
    EXPECT_EQ(watch.scene(), std::nullopt);
    EXPECT_EQ(watch.windowDisplayUUID(), std::nullopt);
    EXPECT_TRUE(watch.pushZones().empty());
    EXPECT_EQ(watch.rememberedEdge(), E::left);
    EXPECT_FALSE(watch.watchesPointer());
    EXPECT_EQ(watch.releaseDeadline(), std::nullopt);
}

TEST(SystemDockWatch, ALookFeedsTheLocatorAndBothTrackers) {
    Watch watch;
    const SystemDockLocator::Location location = watch.look(slidingFacts(), 10);
    EXPECT_EQ(location.slidesInOn, "D1");
    EXPECT_EQ(watch.location(), location);
    EXPECT_EQ(watch.windowDisplayUUID(), "D1");
    EXPECT_EQ(watch.slideIn().targets(),
              (std::vector<SystemDockSlideIn::Target>{{{"D1", E::bottom}, watchS1.frame}}));
    // The exposed stretch is in screen coordinates, 1920 to 3840, and not counted from the corner
    // of D2. The frame of D1 is passed as an other rectangle, so a pointer inside it does not
    // touch the edge of D2.
    EXPECT_EQ(watch.arrival().targets(),
              (std::vector<SystemDockSlideIn::Target>{{{"D2", E::bottom},
                                                       watchS2.frame,
                                                       std::vector<EdgeStretch>{{1920, 3840}},
                                                       {watchS1.frame}}}));
    // Both trackers are of the same type and get their own hold depth, which decides how far from
    // the edge the pointer may go before the release second starts.
    EXPECT_EQ(watch.slideIn().holdDepth(), SystemDockSlideIn::releaseDepth);
    EXPECT_EQ(watch.arrival().holdDepth(), Watch::arrivalHoldDepth);
    EXPECT_TRUE(watch.watchesPointer());
    EXPECT_EQ(watch.watchedPlaces(), (std::set<DockPlace>{{"D1", E::bottom}, {"D2", E::bottom}}));
}

TEST(SystemDockWatch, ArrivalsNeedSeveralScreensSeparateSpacesAndAVisibleDock) {
    // Each row starts from facts that do give an arrival target and changes one field, so the
    // empty list can be traced to that field.
    const struct {
        const char *name;
        void (*change)(Facts &);
    } cases[] = {
        {"one screen", [](Facts &f) { f.screens.pop_back(); }},
        {"not avoiding", [](Facts &f) { f.avoidSystemDock = false; }},
        {"one Space for all", [](Facts &f) { f.separateSpaces = false; }},
        {"hidden by this system", [](Facts &f) { f.sighting.hiddenByMoorlane = true; }},
        {"no screens", [](Facts &f) { f.screens.clear(); }},
    };
    for (const auto &c : cases) {
        Facts facts = slidingFacts();
        c.change(facts);
        Watch watch;
        watch.look(facts, 10);
        EXPECT_TRUE(watch.arrival().targets().empty()) << c.name;
    }
}

TEST(SystemDockWatch, PointerMovesReachBothTrackers) {
    Watch watch;
    watch.look(slidingFacts(), 10);
    EXPECT_TRUE(watch.pointerMoved({2500, 0}, 11)); // arrival takes D2's bottom
    EXPECT_EQ(watch.arrival().places(), (Places{{"D2", E::bottom}}));
    // The trackers hold independently: taking D1 in one does not drop D2 in the other, so both are
    // held from 12 to 13. The deadline is that of the arrival, 12 + 1.
    EXPECT_TRUE(watch.pointerMoved({500, 1}, 12)); // slide-in takes D1's; arrival goes away
    EXPECT_EQ(watch.slideIn().places(), (Places{{"D1", E::bottom}}));
    EXPECT_EQ(watch.releaseDeadline(), 13);

    const auto scene = watch.scene();
    // An ASSERT ends the test here, because the lines below dereference the optional.
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->slidIn, (DockPlace{"D1", E::bottom}));
    EXPECT_EQ(scene->arriving, (Places{{"D2", E::bottom}}));

    EXPECT_FALSE(watch.expire(12.5));
    // Only the arrival has a deadline. The pointer still rests at y 1 of D1, so the slide-in hold
    // has to survive this call.
    EXPECT_TRUE(watch.expire(13));
    EXPECT_TRUE(watch.arrival().places().empty());
    EXPECT_EQ(watch.slideIn().places(), (Places{{"D1", E::bottom}}));

    // The slide-in tracker holds near the edge up to 160 points, then releases.
    EXPECT_FALSE(watch.pointerMoved({500, 161}, 20));
    EXPECT_EQ(watch.releaseDeadline(), 21);
    EXPECT_TRUE(watch.expire(21));
}

TEST(SystemDockWatch, PointerMovesWithoutTargetsChangeNothing) {
    Facts facts = slidingFacts();
    facts.avoidSystemDock = false; // no targets at all
    Watch watch;
    watch.look(facts, 10);
    // Comparing with a copy covers more than the return value: whatever else the comparison looks
    // at has to stay as it was, too.
    const Watch before = watch;
    EXPECT_FALSE(watch.watchesPointer());
    EXPECT_FALSE(watch.pointerMoved({500, 0}, 11));
    EXPECT_EQ(watch, before);
}

TEST(SystemDockWatch, ReleaseDeadlineIsTheEarlierOfTheTwo) {
    Watch watch;
    watch.look(slidingFacts(), 10);
    watch.pointerMoved({500, 0}, 10);   // slide-in holds D1
    watch.pointerMoved({500, 500}, 11); // 500 points up: away since 11
    EXPECT_EQ(watch.releaseDeadline(), 12);
    // Seen from D1 the pointer is still away, so the slide-in keeps its deadline of 12. The
    // arrival's becomes 12.5 + 1 = 13.5 with the next move, and the earlier of the two is
    // reported.
    watch.pointerMoved({2500, 0}, 11.5);   // arrival holds D2, slide-in still away since 11
    watch.pointerMoved({2500, 500}, 12.5); // arrival away since 12.5
    EXPECT_EQ(watch.releaseDeadline(), 12);
    // At 12.9 the deadline of 12 has passed, but expire was not called and a pointer move alone
    // did not release the hold. Coming back within 160 points clears the slide-in's away time,
    // which leaves the 13.5 of the arrival.
    watch.pointerMoved({500, 100}, 12.9); // slide-in near again
    EXPECT_EQ(watch.releaseDeadline(), 13.5);
}

TEST(SystemDockWatch, WantsPointer) {
    Watch watch;
    watch.look(slidingFacts(), 10); // watches D1 bottom and D2 bottom
    const std::set<DockPlace> onWatched{{"D2", E::bottom}};
    const std::set<DockPlace> elsewhere{{"D1", E::left}};
    // The rows fit one rule: with avoid set and hidden not set, the pointer is wanted if a dock
    // sits at a watched place, or if there are several displays and onScreen is set. A dock
    // elsewhere is therefore wanted with 2 displays on screen, but not with 1 display or off
    // screen.
    const struct {
        std::set<DockPlace> docks;
        std::size_t displays;
        bool onScreen, avoid, hidden, wanted;
    } cases[] = {
        {onWatched, 2, true, false, false, false}, {onWatched, 2, true, true, true, false},
        {elsewhere, 2, true, true, false, true},   {onWatched, 1, true, true, false, true},
        {elsewhere, 1, true, true, false, false},  {onWatched, 2, false, true, false, true},
        {elsewhere, 2, false, true, false, false}, {{}, 1, false, true, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(watch.wantsPointer(c.docks, c.displays, c.onScreen, c.avoid, c.hidden), c.wanted)
            << c.displays << c.onScreen << c.avoid << c.hidden;
    }
}

TEST(SystemDockWatch, WindowDisplayHoldsTheWindowsCentre) {
    // The centre decides, not the overlap. A window at x 1900 with width 40 has its centre at
    // 1920, which D2 includes as its left side and D1 excludes as its right. Where two screens
    // contain the centre, the list order decides.
    const struct {
        const char *name;
        std::vector<Watch::Screen> screens;
        Rect window;
        std::optional<std::string> expected;
    } cases[] = {
        {"centred on D2", {watchS1, watchS2}, {{1920, 1000}, {1920, 80}}, "D2"},
        {"centre on the shared line belongs to the right",
         {watchS1, watchS2},
         {{1900, 1000}, {40, 80}},
         "D2"},
        {"centre on no screen", {watchS1, watchS2}, {{5000, 0}, {100, 100}}, std::nullopt},
        {"overlapping screens: the first",
         {watchS2, {"X", watchS2.frame, watchS2.bounds}},
         {{1920, 0}, {1920, 1080}},
         "D2"},
    };
    for (const auto &c : cases) {
        Facts facts = slidingFacts();
        facts.screens = c.screens;
        facts.sighting.windowBounds = c.window;
        Watch watch;
        watch.look(facts, 1);
        EXPECT_EQ(watch.windowDisplayUUID(), c.expected) << c.name;
    }
}

TEST(SystemDockWatch, RememberedEdgePrefersTheLocatorsLastSeenEdge) {
    Facts facts = slidingFacts();
    facts.rememberedEdge = E::right;
    Watch watch;
    watch.look(facts, 1);
    EXPECT_EQ(watch.rememberedEdge(), E::right); // nothing seen yet
    facts.screens[1].reservedEdge = E::left;     // a fixed macOS Dock seen on D2
    // The same watch looks again, and the edge it has now seen beats facts.rememberedEdge, which
    // is still right.
    watch.look(facts, 2);
    EXPECT_EQ(watch.rememberedEdge(), E::left);
    EXPECT_EQ(Watch(E::bottom).rememberedEdge(), E::bottom);
}

TEST(SystemDockWatch, SceneCarriesTheFacts) {
    Facts facts = slidingFacts();
    facts.screens[1].isFullScreen = true;
    // The chosen, remembered and preferred edges all differ, the last being bottom from
    // slidingFacts, so a mix-up of these fields in the scene would show.
    facts.chosenEdge = E::left;
    facts.rememberedEdge = E::right;
    facts.hideRequested = true;
    facts.sighting.hiddenByMoorlane = true;
    Watch watch;
    watch.look(facts, 1);
    const auto scene = watch.scene();
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->location, watch.location());
    EXPECT_EQ(scene->slidIn, std::nullopt);
    EXPECT_TRUE(scene->arriving.empty());
    EXPECT_EQ(scene->windowDisplayUUID, "D1");
    EXPECT_TRUE(scene->hiddenByUs);
    EXPECT_EQ(scene->preferredEdge, E::bottom);
    EXPECT_EQ(scene->chosenEdge, E::left);
    EXPECT_EQ(scene->rememberedEdge, E::right);
    EXPECT_EQ(scene->environment, facts.environment);
    EXPECT_TRUE(scene->hideRequested);
    // Left at its default on purpose of contrast with hideRequested: a request alone does not turn
    // into consent.
    EXPECT_FALSE(scene->hideConsented);
    EXPECT_TRUE(scene->avoidSystemDock);
    EXPECT_TRUE(scene->separateSpaces);
    EXPECT_EQ(scene->displays,
              (std::vector<Coexistence::Display>{{"D1", true, false}, {"D2", false, true}}));
}

TEST(SystemDockWatch, PushZonesAlongTheResolvedEdgeOfEveryScreen) {
    Watch watch;
    watch.look(slidingFacts(), 1);
    // Each zone runs the full length of its edge and is 4 points deep, measured into the display.
    // A zone at the right therefore starts at 1920 - 4 = 1916, as in the second list below.
    EXPECT_EQ(watch.pushZones(),
              (std::vector<PushZone>{{"D1", E::bottom, {{0, 0}, {1920, 4}}},
                                     {"D2", E::bottom, {{1920, 0}, {1920, 4}}}}));

    // No source for the edge: bottom, left and right on every screen.
    Facts unknown = slidingFacts();
    // slidingFacts gives bottom in both of these fields, so resetting just one would leave an edge
    // to go by.
    unknown.preferredEdge.reset();
    unknown.sighting.orientation.reset();
    unknown.screens = {watchS1};
    Watch assumed;
    assumed.look(unknown, 1);
    EXPECT_EQ(assumed.pushZones(), (std::vector<PushZone>{
                                       {"D1", E::bottom, {{0, 0}, {1920, 4}}},
                                       {"D1", E::left, {{0, 0}, {4, 1080}}},
                                       {"D1", E::right, {{1916, 0}, {4, 1080}}},
                                   }));
}

TEST(SystemDockWatch, ScreensSharingAUUIDGiveTheFirstFrame) {
    Facts facts = slidingFacts();
    // The second D1 is smaller, so its frame could be told apart if it were used.
    facts.screens = {watchS1, {"D1", {{0, 0}, {800, 600}}, {{0, 0}, {800, 600}}}};
    Watch watch;
    watch.look(facts, 1);
    // This has to be an ASSERT, as the next line reads element 0.
    ASSERT_EQ(watch.slideIn().targets().size(), 1U);
    EXPECT_EQ(watch.slideIn().targets()[0].frame, watchS1.frame);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

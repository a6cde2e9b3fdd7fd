/*
 * Builds scenes of two displays and checks what Coexistence::resolve makes of them: the macOS
 * Dock's edge, the corrected edges per display, the plan and the places the rebuild blocks. Most
 * tests run a table of cases, each starting from a new avoidingScene or hidingScene and changing
 * the fields under test, so nothing carries over between cases. The later tests call
 * slideInTargets, arrivalTargets and exposedStretches directly, which work out the places where
 * the macOS Dock may still appear. Lists are compared as a whole, so the order of guards and
 * targets is part of what is checked.
 */
#include "core/coexistence/CoexistenceScene.h"

#include "tests/foundation/GeometryPrinting.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using SceneOutcome = Coexistence::Outcome;
using Scene = Coexistence::Scene;
using Why = Coexistence::Reservation::Why;
using Target = SystemDockSlideIn::Target;
using SceneEdges = std::map<std::string, DockEdge>;
using E = DockEdge;

// Two displays side by side, D1 the main one; the macOS Dock kept clear of (avoid mode).
Scene avoidingScene() {
    // The two flags of a display are isMain and isFullScreen. Tests below reach the displays by
    // index, so D1 has to stay at 0 and D2 at 1.
    Scene scene;
    scene.environment = RuntimeEnvironment::unrestricted();
    scene.avoidSystemDock = true;
    scene.displays = {{"D1", true, false}, {"D2", false, false}};
    return scene;
}

// Hidden by this system with the user's consent (replace mode, guards on the home display).
Scene hidingScene() {
    // All three flags are needed for replace mode; with one of them missing the plan goes back to
    // avoiding and has no guards. The environment comes from avoidingScene and permits control of
    // the macOS Dock.
    Scene scene = avoidingScene();
    scene.hideRequested = true;
    scene.hideConsented = true;
    scene.hiddenByUs = true;
    return scene;
}

// Keeps the order of the plan and any repeated display, so a comparison also catches a guard given
// twice.
std::vector<std::string> guardedDisplays(const SceneOutcome &outcome) {
    std::vector<std::string> displays;
    for (const auto &guard : outcome.plan.fullScreenGuards) {
        displays.push_back(guard.displayUUID);
    }
    return displays;
}

// The edge comes from the first usable source in this order: preferred, seen on a display, chosen,
// remembered. Top is never usable, and with no source left the answer is bottom, marked as
// assumed. An edge located on the slide-in display does not count as seen: with D1 at left and D1
// sliding in, a chosen bottom wins.
TEST(CoexistenceScene, EdgeSources) {
    const struct {
        const char *name;
        std::optional<E> preferred;
        SceneEdges located;
        std::optional<std::string> slidesInOn;
        std::optional<E> remembered;
        std::optional<E> chosen;
        E edge;
        // Tells where the edge came from, not which edge it is: bottom is assumed when nothing
        // names it, but not when the user chose it.
        bool assumed;
    } cases[] = {
        {"no source", std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt, E::bottom, true},
        {"all top", E::top, {{"D2", E::top}}, std::nullopt, E::top, E::top, E::bottom, true},
        {"preferred top, seen left on another display",
         E::top,
         {{"D2", E::left}},
         "D1",
         std::nullopt,
         std::nullopt,
         E::left,
         false},
        {"only the slide-in display located: chosen before remembered",
         std::nullopt,
         {{"D1", E::left}},
         "D1",
         E::right,
         E::bottom,
         E::bottom,
         false},
        {"only the slide-in display located: remembered",
         std::nullopt,
         {{"D1", E::left}},
         "D1",
         E::right,
         std::nullopt,
         E::right,
         false},
        {"differing displays: the smallest UUID is seen",
         std::nullopt,
         {{"D3", E::right}, {"D2", E::left}},
         std::nullopt,
         std::nullopt,
         E::bottom,
         E::left,
         false},
        {"the preferred edge first",
         E::right,
         {{"D2", E::left}},
         std::nullopt,
         E::left,
         E::left,
         E::right,
         false},
    };
    for (const auto &c : cases) {
        // With two displays seen at different edges the map's order decides: D2 at left comes
        // before D3 at right, although the case lists D3 first.
        Scene scene = avoidingScene();
        scene.preferredEdge = c.preferred;
        scene.location.edges = c.located;
        scene.location.slidesInOn = c.slidesInOn;
        scene.rememberedEdge = c.remembered;
        scene.chosenEdge = c.chosen;
        const SceneOutcome outcome = Coexistence::resolve(scene);
        EXPECT_EQ(outcome.edge, c.edge) << c.name;
        EXPECT_EQ(outcome.edgeIsAssumed, c.assumed) << c.name;
        EXPECT_EQ(outcome.plan.edgeIsAssumed, c.assumed) << c.name; // avoid mode carries it
    }
}

// A slid-in place counts when it is on the slide-in display; there it replaces the located edge or
// adds the missing one. An arrival fills in a display that has no entry, and the first of several
// wins. One at the resolved edge of a full-screen display is dropped, since the macOS Dock is
// expected there over a full-screen window anyway.
TEST(CoexistenceScene, SlidInAndArrivalsCorrectTheEdges) {
    const struct {
        const char *name;
        SceneEdges located;
        std::optional<std::string> slidesInOn;
        // A place on another display, or with no slide-in display known, leaves the located edges
        // as they were.
        std::optional<DockPlace> slidIn;
        // Order matters here: for D2 at left and then D2 at bottom, the result keeps left.
        std::vector<DockPlace> arriving;
        bool d2FullScreen;
        SceneEdges expected;
    } cases[] = {
        {"slid in on the slide-in display",
         {{"D1", E::bottom}},
         "D1",
         DockPlace{"D1", E::right},
         {},
         false,
         {{"D1", E::right}}},
        {"slid in there without an entry yet",
         {},
         "D1",
         DockPlace{"D1", E::left},
         {},
         false,
         {{"D1", E::left}}},
        {"slid in on another display",
         {{"D1", E::bottom}},
         "D1",
         DockPlace{"D2", E::right},
         {},
         false,
         {{"D1", E::bottom}}},
        {"slid in without a slide-in display",
         {{"D1", E::bottom}},
         std::nullopt,
         DockPlace{"D1", E::right},
         {},
         false,
         {{"D1", E::bottom}}},
        {"two arrivals on one display: the first",
         {},
         "D1",
         std::nullopt,
         {{"D2", E::left}, {"D2", E::bottom}},
         false,
         {{"D2", E::left}}},
        {"an arrival on a located display",
         {{"D2", E::right}},
         std::nullopt,
         std::nullopt,
         {{"D2", E::left}},
         false,
         {{"D2", E::right}}},
        {"an arrival at the resolved edge over a full-screen window",
         {},
         "D1",
         std::nullopt,
         {{"D2", E::bottom}},
         true,
         {}},
        {"the same arrival at another edge",
         {},
         "D1",
         std::nullopt,
         {{"D2", E::left}},
         true,
         {{"D2", E::left}}},
    };
    for (const auto &c : cases) {
        Scene scene = avoidingScene();
        scene.location.edges = c.located;
        scene.location.slidesInOn = c.slidesInOn;
        scene.slidIn = c.slidIn;
        scene.arriving = c.arriving;
        // Fixes the resolved edge where nothing else has been seen. With D2 full screen, an
        // arrival at bottom therefore matches it and is dropped, while one at left is kept.
        scene.chosenEdge = E::bottom;
        // Index 1 is D2, the display the arrivals are on.
        scene.displays[1].isFullScreen = c.d2FullScreen;
        const SceneOutcome outcome = Coexistence::resolve(scene);
        EXPECT_EQ(outcome.edges, c.expected) << c.name;
        // Each corrected edge gives one reservation. D2 being full screen adds none of its own,
        // because Spaces are shared in this scene and the home display is D1, the one the macOS
        // Dock slides in on.
        EXPECT_EQ(outcome.plan.reservations.size(), c.expected.size()) << c.name;
    }
}

// The slide-in display is home even when the window and the located edge are on D1. Without it the
// window's display counts, provided it has a located edge; otherwise the plan falls back to where
// the macOS Dock shows, then to the main display. Spaces are shared here, so a single guard
// appears and names the home display.
TEST(CoexistenceScene, HomeDisplayComesFromTheSlideInDisplayOrALocatedWindow) {
    const struct {
        const char *name;
        SceneEdges located;
        std::optional<std::string> slidesInOn;
        std::optional<std::string> windowDisplay;
        std::vector<std::string> guarded;
    } cases[] = {
        {"the slide-in display", {{"D1", E::left}}, "D2", "D1", {"D2"}},
        {"the window's display with an edge",
         {{"D1", E::left}, {"D2", E::left}},
         std::nullopt,
         "D2",
         {"D2"}},
        {"the window's display without an edge: the plan falls back",
         {{"D1", E::left}},
         std::nullopt,
         "D2",
         {"D1"}},
        {"nothing: the main display", {}, std::nullopt, std::nullopt, {"D1"}},
    };
    for (const auto &c : cases) {
        Scene scene = hidingScene();
        scene.location.edges = c.located;
        scene.location.slidesInOn = c.slidesInOn;
        scene.windowDisplayUUID = c.windowDisplay;
        scene.chosenEdge = E::left;
        const SceneOutcome outcome = Coexistence::resolve(scene);
        // Guards exist in replace mode alone, so this check tells a wrong home display from a
        // scene that never got to hiding.
        EXPECT_EQ(outcome.plan.reason, Coexistence::Reason::hidingSystemDock) << c.name;
        EXPECT_EQ(guardedDisplays(outcome), c.guarded) << c.name;
    }
}

// Follows the plan's reservations into the rebuild: each becomes one blocked place with a reason.
// A visible edge and a full-screen edge on the same display are two places, as with D1 at left and
// at bottom in the first case.
TEST(CoexistenceScene, TheRebuildBlocksOnePlacePerReservation) {
    const struct {
        const char *name;
        // Each scene is built by a lambda called on the spot, so the case holds a finished value.
        Scene scene;
        std::map<DockPlace, HiddenReason> blocked;
    } cases[] = {
        {"avoiding: visible, and the full-screen home at the macOS Dock's edge",
         [] {
             Scene scene = avoidingScene();
             scene.location.edges = {{"D1", E::left}};
             scene.preferredEdge = E::bottom;
             scene.displays[0].isFullScreen = true;
             return scene;
         }(),
         {{{"D1", E::left}, HiddenReason::systemDockVisible},
          {{"D1", E::bottom}, HiddenReason::systemDockFullScreen}}},
        {"hiding: full-screen displays reserve nothing, they get guards",
         [] {
             Scene scene = hidingScene();
             scene.location.edges = {{"D2", E::right}};
             scene.separateSpaces = true;
             scene.displays[0].isFullScreen = true;
             return scene;
         }(),
         {{{"D2", E::right}, HiddenReason::systemDockVisible}}},
        {"not avoiding: nothing",
         [] {
             Scene scene = avoidingScene();
             scene.avoidSystemDock = false;
             scene.location.edges = {{"D1", E::left}};
             return scene;
         }(),
         {}},
    };
    for (const auto &c : cases) {
        const SceneOutcome outcome = Coexistence::resolve(c.scene);
        EXPECT_EQ(outcome.rebuild.blocked(), c.blocked) << c.name;
        // The blocked places are a map, so two reservations for one place would merge. Equal sizes
        // show that none was merged or left out.
        EXPECT_EQ(outcome.rebuild.blocked().size(), outcome.plan.reservations.size()) << c.name;
        // A plan alone makes no display wait and sets no guard depth; the rebuild starts with both
        // empty.
        EXPECT_TRUE(outcome.rebuild.waitingDisplays().empty()) << c.name;
        EXPECT_TRUE(outcome.rebuild.edgeGuardDepth().empty()) << c.name;
    }
    // Takes the hiding case by its position in the table, so a case added before it would change
    // what is checked here.
    const SceneOutcome hiding = Coexistence::resolve(cases[1].scene);
    // With separate Spaces both displays are guarded, in display order, so the first guard is D1's
    // and its cause is the full-screen window there.
    EXPECT_EQ(hiding.plan.fullScreenGuards.size(), 2U);
    EXPECT_EQ(hiding.plan.fullScreenGuards[0].why, Why::fullScreen);
}

// One usable edge gives one target on the slide-in display, taken from preferred, then chosen,
// then remembered. Top is skipped: chosen top with remembered left gives left. With no usable edge
// the macOS Dock could come in anywhere, so bottom, left and right are all returned.
TEST(CoexistenceScene, SlideInTargets) {
    const Rect frame{{0, 0}, {1920, 1080}};
    const std::map<std::string, Rect> frames{{"D1", frame}};
    SystemDockLocator::Location slidingOnD1;
    slidingOnD1.slidesInOn = "D1";
    // Builds the expected targets in the order given, which the comparison takes into account. The
    // members after the frame keep their defaults, so a slide-in target must not carry stretches
    // or frames of other displays.
    const auto targetsAt = [&](std::vector<E> edges) {
        std::vector<Target> targets;
        for (E edge : edges) {
            targets.push_back({{"D1", edge}, frame});
        }
        return targets;
    };
    const struct {
        const char *name;
        SystemDockLocator::Location location;
        std::map<std::string, Rect> frames;
        // This is also the order in which slideInTargets takes them. All three have the same type,
        // so swapping two compiles; the case with remembered left and chosen bottom would then
        // fail.
        std::optional<E> preferred, remembered, chosen;
        bool avoid;
        std::vector<Target> expected;
    } cases[] = {
        {"no usable edge: all three", slidingOnD1, frames, E::top, std::nullopt, std::nullopt, true,
         targetsAt({E::bottom, E::left, E::right})},
        {"preferred", slidingOnD1, frames, E::right, E::left, E::bottom, true,
         targetsAt({E::right})},
        {"chosen before remembered", slidingOnD1, frames, std::nullopt, E::left, E::bottom, true,
         targetsAt({E::bottom})},
        {"remembered", slidingOnD1, frames, std::nullopt, E::left, E::top, true,
         targetsAt({E::left})},
        {"not avoiding", slidingOnD1, frames, E::right, std::nullopt, std::nullopt, false, {}},
        {"no slide-in display", {}, frames, E::right, std::nullopt, std::nullopt, true, {}},
        {"no frame for it",
         slidingOnD1,
         {{"D2", frame}},
         E::right,
         std::nullopt,
         std::nullopt,
         true,
         {}},
        {"no frames", slidingOnD1, {}, E::right, std::nullopt, std::nullopt, true, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Coexistence::slideInTargets(c.location, c.frames, c.preferred, c.remembered,
                                              c.chosen, c.avoid),
                  c.expected)
            << c.name;
    }
}

// D1 | D2 side by side, D3 below D1 in the global space (so its frame lies below D1's too).
const SystemDockScreen sceneS1{"D1", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}, {}, true};
// Each screen has its frame first, with y growing upwards, and then its bounds, with y growing
// downwards from the top of the main display.
const SystemDockScreen sceneS2{"D2", {{1920, 0}, {1920, 1080}}, {{1920, 0}, {1920, 1080}}};
// For D3 the two differ: bounds from 1080 to 2160 lie below D1, which in the frame's space is 1080
// - 2160 = -1080 up to 0.
const SystemDockScreen sceneS3{"D3", {{0, -1080}, {1920, 1080}}, {{0, 1080}, {1920, 1080}}};

// A display is known when the macOS Dock slides in there, has its window there or has a located
// edge there. Each other display gets targets at the edges the macOS Dock may use, limited to the
// stretches that no neighbour covers. A target also carries the frames of the other displays.
TEST(CoexistenceScene, ArrivalTargetsOnUnknownDisplays) {
    const std::vector<SystemDockScreen> screens{sceneS1, sceneS2, sceneS3};
    SystemDockLocator::Location onD1;
    onD1.slidesInOn = "D1";
    // D2 is missing left because D1 adjoins it there. D3 keeps left and right, since no display
    // stands beside it. With no edge known from any source, all the exposed ones are watched.
    const std::vector<Target> everyEdgeOfD2AndD3{
        {{"D2", E::bottom},
         sceneS2.frame,
         std::vector<EdgeStretch>{{1920, 3840}},
         {sceneS1.frame, sceneS3.frame}},
        {{"D2", E::right},
         sceneS2.frame,
         std::vector<EdgeStretch>{{0, 1080}},
         {sceneS1.frame, sceneS3.frame}},
        {{"D3", E::bottom},
         sceneS3.frame,
         std::vector<EdgeStretch>{{0, 1920}},
         {sceneS1.frame, sceneS2.frame}},
        {{"D3", E::left},
         sceneS3.frame,
         std::vector<EdgeStretch>{{-1080, 0}},
         {sceneS1.frame, sceneS2.frame}},
        {{"D3", E::right},
         sceneS3.frame,
         std::vector<EdgeStretch>{{-1080, 0}},
         {sceneS1.frame, sceneS2.frame}},
    };
    // After the screens come the window's display and the preferred, remembered and chosen edges,
    // then the flags for avoiding, separate Spaces and hidden by this system.
    EXPECT_EQ(Coexistence::arrivalTargets(onD1, screens, std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, true, true, false),
              everyEdgeOfD2AndD3);

    // The seen edge comes before the chosen one; D2 is known through the window, D3 through
    // the locator's edges.
    SystemDockLocator::Location seen;
    seen.edges = {{"D3", E::left}};
    // That leaves D1 as the one unknown display, and it is watched at left alone, though right was
    // remembered and bottom chosen.
    EXPECT_EQ(Coexistence::arrivalTargets(seen, screens, std::string("D2"), std::nullopt, E::right,
                                          E::bottom, true, true, false),
              (std::vector<Target>{{{"D1", E::left},
                                    sceneS1.frame,
                                    std::vector<EdgeStretch>{{0, 1080}},
                                    {sceneS2.frame, sceneS3.frame}}}));
    SystemDockLocator::Location seenOnly;
    seenOnly.edges = {{"D2", E::right}};
    // Both D1 and D3 are unknown here. D2 covers the whole of D1's right edge, so D1 drops out
    // instead of being given another edge.
    EXPECT_EQ(Coexistence::arrivalTargets(seenOnly, screens, std::nullopt, std::nullopt, E::left,
                                          E::bottom, true, true, false),
              (std::vector<Target>{{{"D3", E::right},
                                    sceneS3.frame,
                                    std::vector<EdgeStretch>{{-1080, 0}},
                                    {sceneS1.frame, sceneS2.frame}}})); // D1 has no exposed right

    // A display that meets none of them cuts no edge and hides the pointer from none; it is
    // known here, so it has no target of its own.
    std::vector<SystemDockScreen> withFar = screens;
    withFar.push_back({"D4", {{100000, 0}, {1920, 1080}}, {{100000, 0}, {1920, 1080}}});
    EXPECT_EQ(Coexistence::arrivalTargets(onD1, withFar, std::string("D4"), std::nullopt,
                                          std::nullopt, std::nullopt, true, true, false),
              everyEdgeOfD2AndD3);

    // Each case changes one condition. The shared preferred edge, bottom, is exposed on D2, so
    // with three screens and the usual flags there would be a target; the empty answer comes from
    // the condition named.
    const struct {
        const char *name;
        std::vector<SystemDockScreen> screens;
        bool avoid, separate, hidden;
    } none[] = {
        {"one screen", {sceneS2}, true, true, false},
        {"not avoiding", screens, false, true, false},
        {"one Space for all displays", screens, true, false, false},
        {"hidden by this system", screens, true, true, true},
    };
    for (const auto &c : none) {
        EXPECT_EQ(Coexistence::arrivalTargets({}, c.screens, std::nullopt, E::bottom, std::nullopt,
                                              std::nullopt, c.avoid, c.separate, c.hidden),
                  std::vector<Target>{})
            << c.name;
    }
}

// Neighbours are matched in the bounds, but the stretches are given in the frame, where y runs the
// other way.
TEST(CoexistenceScene, ExposedStretchesOfSideEdgesAreMeasuredInTheFrame) {
    // Displays to the left cover 0 to 100 and 300 to 1080 of the screen's left edge.
    const SystemDockScreen screen{"D", {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}};
    const std::vector<SystemDockScreen> others{
        {"L1", {{-1920, 980}, {1920, 100}}, {{-1920, 0}, {1920, 100}}},
        {"L2", {{-1920, 0}, {1920, 780}}, {{-1920, 300}, {1920, 780}}}};
    // The gap from 100 to 300 in the bounds becomes 1080 - 300 = 780 up to 1080 - 100 = 980 in the
    // frame.
    EXPECT_EQ(Coexistence::exposedStretches(screen, others, E::left),
              (std::vector<EdgeStretch>{{780, 980}}));
    // The neighbours touch the left edge alone, so the bottom stays exposed over its full width.
    EXPECT_EQ(Coexistence::exposedStretches(screen, others, E::bottom),
              (std::vector<EdgeStretch>{{0, 1920}}));
    // A screen whose bounds start lower down and whose frame ends elsewhere.
    const SystemDockScreen lower{"D", {{0, -500}, {1920, 1080}}, {{0, 1580}, {1920, 1080}}};
    // With no neighbours the whole edge is exposed: from the frame's -500 to -500 + 1080 = 580.
    // The start of the bounds, 1580, must not show in the result.
    EXPECT_EQ(Coexistence::exposedStretches(lower, {}, E::right),
              (std::vector<EdgeStretch>{{-500, 580}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

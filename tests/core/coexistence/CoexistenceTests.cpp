/*
 * Checks the rules by which the dock and the macOS Dock share the displays. Tests start from the
 * input made by hiding(), in which a hide is in force, and switch off or replace what they study;
 * Coexistence::plan then turns the input into a mode with its reason, reservations and full-screen
 * guards. The first test fixes what the sample environments answer, because the tables after it
 * rest on those answers. Later tests cover the choice of the edge, the dock that gives way to the
 * macOS Dock, the process check, the update notice and the coded names.
 */
#include "core/coexistence/Coexistence.h"

#include "foundation/Coding.h"
#include "core/settings/DockSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Mode = Coexistence::Mode;
using Reason = Coexistence::Reason;
using Why = Coexistence::Reservation::Why;
using Reservation = Coexistence::Reservation;
using Display = Coexistence::Display;
using E = DockEdge;

// ---- Environments for each answer of usable(systemDockControl) ----

RuntimeEnvironment controllable() { return RuntimeEnvironment::unrestricted(); }

// Evidence of a sandbox without any helper operations makes control unavailable, with the sandbox
// as the cause.
RuntimeEnvironment sandboxed() {
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    return RuntimeEnvironment(facts);
}

RuntimeEnvironment refused() {
    RuntimeFacts facts; // the macOS Dock's preferences cannot be read
    return RuntimeEnvironment(facts);
}

// The preferences are marked readable so that the stripped build is the cause of the refusal; left
// at its default, that fact gives systemRefused, as in refused().
RuntimeEnvironment stripped() {
    RuntimeFacts facts;
    facts.systemDockPreferencesReadable = true;
    facts.stripped = true;
    return RuntimeEnvironment(facts);
}

// Sandboxed, the helper offers the macOS Dock's operations, with or without Accessibility.
RuntimeEnvironment throughHelper(bool helperHasAccessibility) {
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    // These operations make control available despite the sandbox, as long as the helper has its
    // permission.
    facts.helperOperations = {HelperOperation::systemDockRead, HelperOperation::systemDockHide,
                              HelperOperation::systemDockRestore,
                              HelperOperation::systemDockEdgeClamp};
    // The missing permission gives needsPermission, not unavailable: the user can still grant it.
    if (!helperHasAccessibility) {
        facts.helperMissingPermissions = {HelperPermission::accessibility};
    }
    return RuntimeEnvironment(facts);
}

// Guards the premises of the mode table. If an environment began to answer differently, this test
// names it, where the table would show no more than a wrong mode.
TEST(Coexistence, EnvironmentsGiveTheAnswersTheTestsRelyOn) {
    const auto control = Capability::systemDockControl;
    EXPECT_EQ(controllable().usable(control), Availability::available());
    EXPECT_EQ(sandboxed().usable(control), Availability::unavailable(Unavailability::sandbox));
    EXPECT_EQ(refused().usable(control), Availability::unavailable(Unavailability::systemRefused));
    EXPECT_EQ(stripped().usable(control), Availability::unavailable(Unavailability::strippedBuild));
    EXPECT_EQ(throughHelper(true).usable(control), Availability::available());
    EXPECT_EQ(throughHelper(false).usable(control),
              Availability::needsPermission(Permission::accessibility));
}

// Hiding asked for, agreed to and done; one main display on which the macOS Dock shows.
Coexistence::Input hiding(RuntimeEnvironment environment = controllable()) {
    // Meets every condition for replace mode, so a test that clears a single flag sees the effect
    // of that flag. Separate Spaces and the visible edges are not set here; tests that need them
    // add them.
    return Coexistence::Input{.environment = std::move(environment),
                              .hideRequested = true,
                              .hideConsented = true,
                              .avoidSystemDock = true,
                              .systemDock = {.edge = E::bottom, .hiddenByUs = true},
                              .displays = {{.uuid = "D1", .isMain = true}}};
}

// The invariants every plan keeps, whatever its input.
void expectPromisesKept(const Coexistence::Input &input, const Coexistence::Plan &plan) {
    // Collected first because a plan may name connected displays only, even when the input
    // mentions others, such as a visible edge on D9.
    std::set<std::string> connected;
    for (const Display &display : input.displays) {
        connected.insert(display.uuid);
    }
    std::set<std::pair<std::string, E>> places;
    for (const Reservation &r : plan.reservations) {
        EXPECT_NE(r.edge, E::top);
        EXPECT_TRUE(connected.contains(r.displayUUID)) << r.displayUUID;
        // insert reports false for a place already in the set, so two reservations for the same
        // edge of one display fail here, even if their causes differ.
        EXPECT_TRUE(places.insert({r.displayUUID, r.edge}).second) << "duplicate " << r.displayUUID;
    }
    // Guards are not added to the places: a guard may share its place with a reservation, as
    // happens when replace mode yields in full screen.
    for (const Reservation &g : plan.fullScreenGuards) {
        EXPECT_NE(g.edge, E::top);
        EXPECT_TRUE(connected.contains(g.displayUUID)) << g.displayUUID;
    }
}

// ---- Mode and reason ----

TEST(Coexistence, ModeFollowsTheFirstCauseThatApplies) {
    const Coexistence::Pinned holdingD1{.displayUUID = "D1", .holding = true};
    // A hide in force comes first. Next comes holding the macOS Dock on a connected display, which
    // gives replace mode even in a sandbox or without permission. Otherwise the mode is avoid, and
    // the reason names what stands in the way: the environment, no request, no consent or a hide
    // not yet done.
    const struct {
        const char *name;
        RuntimeEnvironment environment;
        bool requested, consented, hiddenByUs;
        // Empty when nothing is pinned. A pin counts only while it is holding and its display is
        // connected; D9 is not, so that case falls back to avoid.
        std::optional<Coexistence::Pinned> pinned;
        Mode mode;
        // The sandbox has its own reason, while a missing permission, a system refusal and a
        // stripped build share cannotControl.
        Reason reason;
    } cases[] = {
        {"permission",
         throughHelper(false),
         true,
         true,
         true,
         {},
         Mode::avoid,
         Reason::cannotControl},
        {"sandbox", sandboxed(), true, true, true, {}, Mode::avoid, Reason::sandbox},
        {"refused", refused(), true, true, true, {}, Mode::avoid, Reason::cannotControl},
        {"stripped", stripped(), true, true, true, {}, Mode::avoid, Reason::cannotControl},
        {"not requested",
         controllable(),
         false,
         true,
         true,
         {},
         Mode::avoid,
         Reason::userKeepsSystemDock},
        {"not consented",
         controllable(),
         true,
         false,
         true,
         {},
         Mode::avoid,
         Reason::awaitingConsent},
        {"not hidden",
         controllable(),
         true,
         true,
         false,
         {},
         Mode::avoid,
         Reason::systemDockNotHidden},
        {"hiding", controllable(), true, true, true, {}, Mode::replace, Reason::hidingSystemDock},
        {"hiding through the helper",
         throughHelper(true),
         true,
         true,
         true,
         {},
         Mode::replace,
         Reason::hidingSystemDock},
        // A hide in force is never undone by holding the macOS Dock on a display.
        {"hiding and holding", controllable(), true, true, true, holdingD1, Mode::replace,
         Reason::hidingSystemDock},
        {"holding, not requested", controllable(), false, false, false, holdingD1, Mode::replace,
         Reason::keepingSystemDockOnDisplay},
        {"holding, sandbox", sandboxed(), true, true, true, holdingD1, Mode::replace,
         Reason::keepingSystemDockOnDisplay},
        {"holding, permission", throughHelper(false), true, true, true, holdingD1, Mode::replace,
         Reason::keepingSystemDockOnDisplay},
        {"pinned, not holding", controllable(), false, false, false,
         Coexistence::Pinned{.displayUUID = "D1", .holding = false}, Mode::avoid,
         Reason::userKeepsSystemDock},
        {"holding a display not connected", controllable(), false, false, false,
         Coexistence::Pinned{.displayUUID = "D9", .holding = true}, Mode::avoid,
         Reason::userKeepsSystemDock},
    };
    for (const auto &c : cases) {
        Coexistence::Input input = hiding(c.environment);
        input.hideRequested = c.requested;
        input.hideConsented = c.consented;
        // Hidden alone is not enough: the cases without request or consent leave this flag true
        // and still expect avoid.
        input.systemDock.hiddenByUs = c.hiddenByUs;
        input.pinned = c.pinned;
        // mode() and plan() are both asked, so the two cannot drift apart in their answer.
        EXPECT_EQ(Coexistence::mode(input), std::make_pair(c.mode, c.reason)) << c.name;
        const auto plan = Coexistence::plan(input);
        EXPECT_EQ(plan.mode, c.mode) << c.name;
        EXPECT_EQ(plan.reason, c.reason) << c.name;
    }
}

// ---- The decision table ----

TEST(Coexistence, WithoutAvoidingNothingIsReservedAndTheAssumptionFollowsTheMode) {
    const struct {
        const char *name;
        Coexistence::Input input;
        bool edgeIsAssumed;
    } cases[] = {
        {"avoid",
         [] {
             // Withdrawing the request is enough to leave replace mode, since nothing is pinned.
             auto input = hiding();
             input.hideRequested = false;
             return input;
         }(),
         true},
        {"keeping",
         [] {
             // D2 is not among the displays of hiding(); the loop below connects it before
             // planning, and without that the pin would not count.
             auto input = hiding(sandboxed());
             input.pinned = Coexistence::Pinned{"D2", true};
             return input;
         }(),
         true},
        {"hiding", hiding(), false},
    };
    // Taken by value, because the loop goes on to edit the input of the case.
    for (auto c : cases) {
        // The settings that follow would each call for reservations or guards: separate Spaces,
        // visible edges and full-screen displays. The empty lists are therefore the work of this
        // one flag, in all three modes.
        c.input.avoidSystemDock = false;
        c.input.separateSpaces = true;
        c.input.systemDock.edgeIsAssumed = true;
        c.input.systemDock.visibleEdges = {{"D1", E::bottom}, {"D2", E::left}};
        c.input.displays = {{"D1", true, true}, {"D2", false, true}};
        const auto plan = Coexistence::plan(c.input);
        EXPECT_TRUE(plan.reservations.empty()) << c.name;
        EXPECT_TRUE(plan.fullScreenGuards.empty()) << c.name;
        EXPECT_TRUE(plan.overlapAccepted) << c.name;
        // Avoiding and keeping pass the assumption on, as the edge still matters to them. Hiding
        // drops it.
        EXPECT_EQ(plan.edgeIsAssumed, c.edgeIsAssumed) << c.name;

        // With a known edge no mode may report an assumption.
        c.input.systemDock.edgeIsAssumed = false;
        EXPECT_FALSE(Coexistence::plan(c.input).edgeIsAssumed) << c.name;
    }
}

// Visible edges come first, in display order, and then the macOS Dock's own edge on full-screen
// displays. With shared Spaces that is the home display alone; with separate Spaces it is each
// full-screen display. A place already reserved is not added again, so D1 visible at bottom and
// full screen gives one entry, with visible as its cause.
TEST(Coexistence, AvoidReservesVisibleEdgesThenFullScreenHome) {
    const struct {
        const char *name;
        // A map sorts its keys, so A comes before B here, while the expected order follows the
        // displays: B, then A.
        std::map<std::string, E> visible;
        std::vector<Display> displays;
        bool separateSpaces;
        std::vector<Reservation> expected;
    } cases[] = {
        {"visible edge equals the macOS Dock's edge: one reservation",
         {{"D1", E::bottom}},
         {{"D1", true, true}},
         false,
         {{"D1", E::bottom, Why::visible}}},
        {"visible edge differs: visible first",
         {{"D1", E::left}},
         {{"D1", true, true}},
         false,
         {{"D1", E::left, Why::visible}, {"D1", E::bottom, Why::fullScreen}}},
        {"two full-screen displays, shared Spaces: only home",
         {},
         {{"D1", false, true}, {"D2", true, true}},
         false,
         {{"D2", E::bottom, Why::fullScreen}}},
        {"two full-screen displays, separate Spaces: both in display order",
         {},
         {{"D1", false, true}, {"D2", true, true}},
         true,
         {{"D1", E::bottom, Why::fullScreen}, {"D2", E::bottom, Why::fullScreen}}},
        {"top and unknown displays reserve nothing",
         {{"D1", E::top}, {"D9", E::right}},
         {{"D1", true, false}},
         false,
         {}},
        {"visible on two displays in display order, not map order",
         {{"A", E::right}, {"B", E::left}},
         {{"B", true, false}, {"A", false, false}},
         false,
         {{"B", E::left, Why::visible}, {"A", E::right, Why::visible}}},
        {"no displays", {{"D1", E::bottom}}, {}, true, {}},
    };
    for (const auto &c : cases) {
        auto input = hiding();
        // Leaves replace mode. The edge stays bottom from hiding(), which is where the full-screen
        // reservations go.
        input.hideRequested = false;
        input.systemDock.edgeIsAssumed = true;
        input.systemDock.visibleEdges = c.visible;
        input.displays = c.displays;
        input.separateSpaces = c.separateSpaces;
        const auto plan = Coexistence::plan(input);
        EXPECT_EQ(plan.mode, Mode::avoid) << c.name;
        EXPECT_EQ(plan.reservations, c.expected) << c.name;
        // Stays false even for the cases that reserve nothing: an overlap is accepted because
        // avoiding is off, not because the list is empty.
        EXPECT_FALSE(plan.overlapAccepted) << c.name;
        EXPECT_TRUE(plan.edgeIsAssumed) << c.name;
        EXPECT_TRUE(plan.fullScreenGuards.empty()) << c.name;
        // Run for each case, including those with a top edge, an unknown display or no displays at
        // all.
        expectPromisesKept(input, plan);
    }
}

// The order is the named home display, then a connected display where the macOS Dock shows, then
// the first main display, then the first in the list. A name that is not connected is passed over,
// as with home Z or the visible edge on Z.
TEST(Coexistence, TheHomeDisplayFallsBackInItsOrder) {
    // Every display is full screen, so the one reserved names the home display.
    const struct {
        const char *name;
        std::optional<std::string> home;
        std::map<std::string, E> visible;
        std::vector<Display> displays;
        // In the third case both B and C are marked as main, and B wins by standing earlier in the
        // list.
        std::string expected;
    } cases[] = {
        {"its own",
         "C",
         {{"B", E::top}},
         {{"A", true, true}, {"B", false, true}, {"C", false, true}},
         "C"},
        // A top entry still says where the macOS Dock shows, though it reserves nothing.
        {"own not connected: where it shows",
         "Z",
         {{"B", E::top}},
         {{"A", true, true}, {"B", false, true}, {"C", false, true}},
         "B"},
        {"the main display",
         {},
         {{"Z", E::left}},
         {{"A", false, true}, {"B", true, true}, {"C", true, true}},
         "B"},
        {"the first display", {}, {}, {{"A", false, true}, {"B", false, true}}, "A"},
    };
    for (const auto &c : cases) {
        auto input = hiding();
        // Without consent the plan avoids, and Spaces are shared, so one full-screen reservation
        // is made although every display is full screen.
        input.hideConsented = false;
        input.systemDock.edge = E::right;
        input.systemDock.homeDisplayUUID = c.home;
        input.systemDock.visibleEdges = c.visible;
        input.displays = c.displays;
        const auto plan = Coexistence::plan(input);
        // Has to stop the test when it fails, since the next line reads the first element.
        ASSERT_EQ(plan.reservations.size(), 1u) << c.name;
        EXPECT_EQ(plan.reservations[0], (Reservation{c.expected, E::right, Why::fullScreen}))
            << c.name;
    }
}

TEST(Coexistence, KeepingReservesTheHeldDisplayThenVisibleButNoFullScreen) {
    // Sandboxed and holding on D2, the plan takes the keeping branch. D2 is reserved first as the
    // held display, although D1 comes earlier in the list.
    auto input = hiding(sandboxed());
    input.pinned = Coexistence::Pinned{"D2", true};
    input.separateSpaces = true;
    input.systemDock.edge = E::left;
    input.systemDock.edgeIsAssumed = true;
    input.systemDock.visibleEdges = {{"D1", E::bottom}, {"D2", E::left}};
    // Both displays are full screen with separate Spaces, which in avoid mode would also reserve
    // D1 at left. Here no such entry appears, because the macOS Dock is held on D2.
    input.displays = {{"D1", true, true}, {"D2", false, true}};
    auto plan = Coexistence::plan(input);
    EXPECT_EQ(plan.reason, Reason::keepingSystemDockOnDisplay);
    // D2 at left is both held and visible. It is listed once, and the cause found first, home,
    // stays.
    EXPECT_EQ(plan.reservations, (std::vector<Reservation>{{"D2", E::left, Why::home},
                                                           {"D1", E::bottom, Why::visible}}));
    EXPECT_FALSE(plan.overlapAccepted);
    EXPECT_TRUE(plan.edgeIsAssumed);
    EXPECT_TRUE(plan.fullScreenGuards.empty());
    expectPromisesKept(input, plan);

    // On the top edge the held display reserves nothing.
    input.systemDock.edge = E::top;
    plan = Coexistence::plan(input);
    // With the held place gone, D2 at left returns as a visible edge, and both entries now follow
    // display order.
    EXPECT_EQ(plan.reservations, (std::vector<Reservation>{{"D1", E::bottom, Why::visible},
                                                           {"D2", E::left, Why::visible}}));
}

TEST(Coexistence, HidingGuardsHomeOrEveryDisplayAndYieldsOnlyByPolicy) {
    // Hiding still reserves an edge where the macOS Dock shows, such as D2 at right, and adds
    // guards at its own edge. With separate Spaces every display is guarded; the cause tells the
    // full-screen one, D2, from the others.
    auto input = hiding();
    input.separateSpaces = true;
    input.systemDock.edgeIsAssumed = true;
    input.systemDock.visibleEdges = {{"D2", E::right}};
    input.displays = {{"D1", true, false}, {"D2", false, true}, {"D3", false, false}};

    auto plan = Coexistence::plan(input);
    EXPECT_EQ(plan.mode, Mode::replace);
    EXPECT_EQ(plan.reservations, (std::vector<Reservation>{{"D2", E::right, Why::visible}}));
    EXPECT_EQ(plan.fullScreenGuards, (std::vector<Reservation>{{"D1", E::bottom, Why::home},
                                                               {"D2", E::bottom, Why::fullScreen},
                                                               {"D3", E::bottom, Why::home}}));
    EXPECT_FALSE(plan.overlapAccepted);
    // The input says the edge is assumed, but a plan that hides does not pass this on.
    EXPECT_FALSE(plan.edgeIsAssumed);
    expectPromisesKept(input, plan);

    // The policy adds a reservation at bottom on the full-screen display D2, so the dock yields
    // there, after the visible edge. D1 and D3 are not full screen and gain nothing.
    input.policy.replaceYieldsInFullScreen = true;
    plan = Coexistence::plan(input);
    EXPECT_EQ(plan.reservations, (std::vector<Reservation>{{"D2", E::right, Why::visible},
                                                           {"D2", E::bottom, Why::fullScreen}}));

    // Shared Spaces: only the home display (where it shows) is guarded.
    input.separateSpaces = false;
    plan = Coexistence::plan(input);
    // No home display is named, so D2 is home through its visible edge at right, although D1 is
    // the main display.
    EXPECT_EQ(plan.fullScreenGuards,
              (std::vector<Reservation>{{"D2", E::bottom, Why::fullScreen}}));

    // The policy is still on from above, yet neither a guard nor a full-screen reservation
    // appears, because nothing is placed on a top edge.
    input.separateSpaces = true;
    input.systemDock.edge = E::top;
    plan = Coexistence::plan(input);
    EXPECT_TRUE(plan.fullScreenGuards.empty());
    EXPECT_EQ(plan.reservations, (std::vector<Reservation>{{"D2", E::right, Why::visible}}));
}

// D1 is reserved at left and guarded at bottom, so the lookup has a guard it could wrongly return.
TEST(Coexistence, AReservationIsFoundOnlyAmongReservations) {
    auto input = hiding();
    input.systemDock.visibleEdges = {{"D1", E::left}};
    input.displays = {{"D1", true, true}};
    const auto plan = Coexistence::plan(input);
    // Without a guard in the plan, the null answer for bottom below would prove nothing.
    ASSERT_FALSE(plan.fullScreenGuards.empty());
    const Reservation *left = plan.reservation("D1", E::left);
    // Stops before the pointer is read on the next line.
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->why, Why::visible);
    EXPECT_EQ(plan.reservation("D1", E::bottom), nullptr); // a guard only
    EXPECT_EQ(plan.reservation("D2", E::left), nullptr);
}

// ---- Edge, kept dock, process, notice ----

TEST(Coexistence, SystemDockEdgeTakesTheFirstUsableCandidate) {
    using O = std::optional<E>;
    const struct {
        // The arguments come in this order, but the order of choice differs: preference, seen,
        // chosen, lastSeen. In the second case top is skipped and nothing is seen, so the chosen
        // left beats the last seen right.
        O preference, seen, lastSeen, chosen;
        // The flag is true when no candidate could be used and bottom was taken instead, as with
        // no values or with top in all four.
        Coexistence::EdgeChoice expected;
    } cases[] = {
        {{}, {}, {}, {}, {E::bottom, true}},
        {E::top, {}, E::right, E::left, {E::left, false}},
        {E::right, E::left, E::bottom, E::bottom, {E::right, false}},
        {E::top, E::left, E::right, E::bottom, {E::left, false}},
        {{}, {}, E::right, {}, {E::right, false}},
        {E::top, E::top, E::top, E::top, {E::bottom, true}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Coexistence::systemDockEdge(c.preference, c.seen, c.lastSeen, c.chosen),
                  c.expected);
    }
}

// A dock matches when it is enabled and stands on one of the given places.
TEST(Coexistence, KeepSystemDockNamesTheFirstEnabledDockOnItsPlace) {
    DockSettings settings;
    const Uuid disabled = Uuid::random();
    const Uuid otherEdge = Uuid::random();
    const Uuid wanted = Uuid::random();
    const Uuid later = Uuid::random();
    // Stands on D1 at bottom before the wanted dock, so the search would stop here if it ignored
    // the enabled flag.
    settings.docks.emplace_back(
        DockConfig::Init{.id = disabled, .displayUUID = "D1", .edge = E::bottom, .enabled = false});
    settings.docks.emplace_back(
        DockConfig::Init{.id = otherEdge, .displayUUID = "D1", .edge = E::left});
    // Leaves edge and enabled at their defaults; the expectations below need those to be bottom
    // and true.
    settings.docks.emplace_back(DockConfig::Init{.id = wanted, .displayUUID = "D1"});
    settings.docks.emplace_back(
        DockConfig::Init{.id = later, .displayUUID = "D2", .edge = E::right});
    const DockSettings before = settings;

    // Both wanted and later match. The one that comes first in the settings is named, though its
    // place is written second here.
    EXPECT_EQ(Coexistence::keepSystemDock(settings, {{"D2", E::right}, {"D1", E::bottom}}), wanted);
    EXPECT_EQ(Coexistence::keepSystemDock(settings, {{"D2", E::right}}), later);
    // The display alone is not enough: D2 has a dock, but at right.
    EXPECT_EQ(Coexistence::keepSystemDock(settings, {{"D2", E::bottom}}), std::nullopt);
    EXPECT_EQ(Coexistence::keepSystemDock(settings, {}), std::nullopt);
    // keepSystemDock names a dock and leaves the settings as they were.
    EXPECT_EQ(settings, before);
}

TEST(Coexistence, RecheckKnowsOnlyTheMacOSDock) {
    // A process without an identifier is not the macOS Dock.
    EXPECT_FALSE(SystemDockRecheck::isSystemDockProcess(std::nullopt));
    EXPECT_TRUE(SystemDockRecheck::isSystemDockProcess("com.apple.dock"));
    // The match is exact: a different case, a trailing space or a longer name is another process.
    for (const char *other : {"", "com.apple.Dock", "com.apple.dock ", "com.apple.dockextra"}) {
        EXPECT_FALSE(SystemDockRecheck::isSystemDockProcess(other)) << other;
    }
    // Four steps, each twice the one before, 7.5 in total. The number of steps is part of the
    // expected type, so adding one stops this line from compiling.
    EXPECT_EQ(SystemDockRecheck::backoff, (std::array<double, 4>{0.5, 1, 2, 4}));
}

// Shows the notice when the current version is newer than the last, the user is onboarded, access
// is not granted and the app is not sandboxed. Versions are compared number by number, so 1.9 is
// older than 1.10 and build 45 older than build 100. A missing or empty last version counts as
// older, but an empty current version shows nothing.
TEST(Coexistence, AccessibilityNoticeShowsOnlyAfterAnUpdate) {
    const struct {
        std::optional<std::string> last;
        const char *current;
        // The last three cases with 1.9 and 1.10 each turn one flag, while the first case shows
        // that the same versions otherwise bring up the notice.
        bool onboarded, granted, sandboxed, expected;
    } cases[] = {
        {"1.9", "1.10", true, false, false, true},
        {"1.10", "1.9", true, false, false, false},
        {"1.10", "1.10", true, false, false, false},
        {"2.0", "2.0.1", true, false, false, true},
        {"1.2 (45)", "1.2 (100)", true, false, false, true},
        {"1.02", "1.2", true, false, false, false}, // equal by value
        {"", "1.0", true, false, false, true},
        {{}, "1.0", true, false, false, true},
        {{}, "", true, false, false, false},
        {"1.9", "1.10", false, false, false, false},
        {"1.9", "1.10", true, true, false, false},
        {"1.9", "1.10", true, false, true, false},
        {"1.99999999999999999999999", "1.100000000000000000000000", true, false, false, true},
    };
    for (const auto &c : cases) {
        // The last case has numbers with more digits than a 64-bit integer can hold, so they must
        // be compared without being converted to one.
        EXPECT_EQ(AccessibilityUpdateNotice::shouldShow(c.last, c.current, c.onboarded, c.granted,
                                                        c.sandboxed),
                  c.expected)
            << c.last.value_or("<none>") << " -> " << c.current;
    }
}

// These strings are the coded form, so renaming one changes what is written and what can be read
// back.
TEST(Coexistence, NamesAreCodedAsTheirRawStrings) {
    std::vector<std::string> reasons;
    // Goes through allReasons, so the comparison below also fixes its order and notices a reason
    // added or removed.
    for (Reason reason : Coexistence::allReasons) {
        reasons.emplace_back(rawValue(reason));
    }
    EXPECT_EQ(reasons, (std::vector<std::string>{
                           "hidingSystemDock", "keepingSystemDockOnDisplay", "userKeepsSystemDock",
                           "awaitingConsent", "systemDockNotHidden", "sandbox", "cannotControl"}));
    EXPECT_EQ(rawValue(Mode::replace), "replace");
    EXPECT_EQ(rawValue(Why::fullScreen), "fullScreen");

    // Encoding is checked on the json value itself: the name must come out as a plain string, not
    // inside an object.
    Encoder encoder;
    encoder.encodeValue(Reason::awaitingConsent);
    EXPECT_EQ(encoder.take(), nlohmann::json("awaitingConsent"));
    EXPECT_EQ(decodeValue<Why>(nlohmann::json("visible")), Why::visible);
    EXPECT_EQ(decodeValue<Mode>(nlohmann::json("avoid")), Mode::avoid);
    // Reading is case-sensitive, and an unknown name throws instead of falling back to some
    // default.
    EXPECT_THROW(decodeValue<Why>(nlohmann::json("Visible")), DecodingError);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Pins down what CoexistenceReport answers about the macOS Dock: the edge it occupies and how that
 * is known, the edges kept free for it, the docks blocked as a result, and the exact JSON and
 * warning texts. Tests built on Desk change its fake environment and settings first and then make
 * a resolver and a report from that state. A resolver describes the settings and displays
 * together, so the tests make a new one after changing either. The last two tests run the same
 * report on a SystemEnvironment over a simulated machine, which covers the path from platform
 * readings to report.
 */
#include "control/engine/CoexistenceReport.h"

#include "control/store/ApplicationLookup.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SystemDockWindow.h"
#include "control/store/SystemEnvironment.h"
#include "core/settings/DockSettings.h"
#include "tests/control/engine/ReferenceTestSupport.h"
#include "tests/control/store/FakeControlEnvironment.h"
#include "tests/control/store/SimulatedMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::screen;
using E = DockEdge;
using Why = Coexistence::Reservation::Why;
using Source = CoexistenceReport::EdgeSource;

// Both forms of a display's name appear in the expected texts: JSON and the combined warnings use
// the alias ("studio"), while the warnings about a single dock use the name ("Studio").
const std::string studio = "A0000000-0000-4000-8000-000000000001";    // main, alias "studio"
const std::string side = "A0000000-0000-4000-8000-000000000002";      // alias "side", listed first
const std::string unplugged = "A0000000-0000-4000-8000-000000000003"; // "Old", remembered only

// A full warning is this start, then the blocked docks as alias/edge separated by commas, then a
// full stop and one of the two remedies below, for example this start + "studio/bottom. " +
// remedyHide.
const std::string blockedWarningStart =
    "The macOS Dock is at the same edge of the same display and avoidSystemDock is on, so "
    "Moorlane does not show: ";
const std::string remedyHide = "Set avoidSystemDock to false, move the dock to another edge, or "
                               "hide the macOS Dock (option hideSystemDock, only after the user "
                               "agreed).";
// Takes the place of remedyHide once facts.systemDockControlRefused is set: offering
// hideSystemDock makes no sense when control was refused, so the user is pointed to the automatic
// hiding of macOS instead.
const std::string remedyAutomatic = "Set avoidSystemDock to false, move the dock to another edge, "
                                    "or let the macOS Dock hide automatically.";

// Two connected displays and a remembered one; the macOS Dock seen at the bottom of the main
// display, its own preference unreadable; the process may control the macOS Dock; nothing is
// docked until a test says so.
struct Desk {
    FakeControlEnvironment environment;
    DockSettings settings;

    Desk() {
        // The position in this list is used throughout: displays_[0] is studio and displays_[1] is
        // side. The directory order is a different one, with side first, and the edge test depends
        // on that difference.
        environment.displays_ = {screen(studio, "Studio", true), screen(side, "Side")};
        // The one place where the macOS Dock is seen by default. This makes studio/bottom the
        // reserved edge in every test that does not change it.
        environment.displays_[0].systemDockEdge = E::bottom;
        environment.facts.systemDockPreferencesReadable = true;
        environment.running = true;
        // The third entry has no counterpart in displays_, which is what makes it a remembered
        // display: it can be named, but it counts as not connected.
        settings.knownDisplays = {{studio, "Studio"}, {side, "Side"}, {unplugged, "Old"}};
        settings.hideSystemDock = false;
        settings.avoidSystemDock = true;
    }

    // Adds a dock and returns it for adjustment. The tests use the reference within the same
    // statement, before another call can grow the list, and later address docks by index in the
    // order they were added.
    DockConfig &dock(const std::string &display, E edge) {
        settings.docks.emplace_back(
            DockConfig::Init{.id = Uuid::random(), .displayUUID = display, .edge = edge});
        return settings.docks.back();
    }
    // Clears the connected displays alone. The known displays stay in the settings, so names can
    // still be found while connection becomes unknown.
    void noDisplays() { environment.displays_.clear(); }

    // Builds the directory and the resolver anew from the current environment and settings, so a
    // test calls it again after each change that the next answer should reflect.
    ReferenceResolver resolver() {
        return ReferenceResolver(settings, DisplayDirectory(environment, settings, CallStyle::tool),
                                 environment.home);
    }
    CoexistenceReport report() { return CoexistenceReport(environment); }
    // The plan gets the settings twice, directly and through the resolver; both come from the same
    // Desk and therefore agree.
    Coexistence::Plan plan() {
        const ReferenceResolver r = resolver();
        return report().coexistencePlan(settings, r);
    }
    std::string json() { return report().systemDockJSON(resolver()).serialized(); }
};

// The order of precedence is the macOS preference, then an edge seen on a display, then the user's
// choice, then bottom as an assumption. Top is skipped both as a preference and as a choice, so a
// preference of top with a choice of left gives left.
TEST(CoexistenceReport, EdgeComesFromThePreferenceThenSeenThenTheChoice) {
    using O = std::optional<E>;
    const struct {
        const char *name;
        O preference, studioSeen, sideSeen;
        std::optional<std::string> dockDisplay;
        O choice;
        // Holds the edge, whether it is merely assumed, and its source. The flag is true just in
        // the rows whose source is Source::assumed.
        CoexistenceReport::SystemDockEdge expected;
    } cases[] = {
        {"nothing known", {}, {}, {}, {}, {}, {E::bottom, true, Source::assumed}},
        {"the choice when top is the preference",
         E::top,
         {},
         {},
         {},
         E::left,
         {E::left, false, Source::systemDockEdgeChoice}},
        {"a top choice counts for nothing",
         {},
         {},
         {},
         {},
         E::top,
         {E::bottom, true, Source::assumed}},
        {"the preference wins",
         E::left,
         E::right,
         {},
         {},
         E::right,
         {E::left, false, Source::macosSetting}},
        {"seen before the choice",
         E::top,
         E::right,
         {},
         {},
         E::left,
         {E::right, false, Source::seen}},
        {"first connected display in directory order",
         {},
         E::right,
         E::left,
         {},
         {},
         {E::left, false, Source::seen}},
        {"the macOS Dock's own display first",
         {},
         E::right,
         E::left,
         studio,
         {},
         {E::right, false, Source::seen}},
        {"own display without a seen edge falls back",
         {},
         {},
         E::left,
         studio,
         {},
         {E::left, false, Source::seen}},
    };
    for (const auto &c : cases) {
        Desk desk;
        desk.environment.orientation = c.preference;
        // Assigned even when the case has no value, because Desk starts with bottom seen on
        // studio; left in place, that edge would win over the choice and over the assumption.
        desk.environment.displays_[0].systemDockEdge = c.studioSeen;
        desk.environment.displays_[1].systemDockEdge = c.sideSeen;
        // Decides whose seen edge is asked first. With studio at right and side at left, no own
        // display gives left, since side leads the directory, while studio as own display gives
        // right.
        desk.environment.dockDisplay = c.dockDisplay;
        desk.settings.systemDockEdgeChoice = c.choice;
        const ReferenceResolver resolver = desk.resolver();
        EXPECT_EQ(desk.report().systemDockEdge(desk.settings, resolver), c.expected) << c.name;
    }
}

// Each of the first five rows spoils a single condition and leaves the others fit for hiding, so a
// row shows which reason belongs to which condition. The rows do not settle which reason wins when
// two conditions fail together.
TEST(CoexistenceReport, PlanModeFollowsSettingsAndWhatTheEnvironmentTells) {
    using Mode = Coexistence::Mode;
    using Reason = Coexistence::Reason;
    const struct {
        const char *name;
        bool controllable, sandboxed, hide;
        // Three states: hidden by the app, not hidden by it, or unknown. Replace mode needs a
        // definite true.
        std::optional<bool> hiddenByUs;
        Mode mode;
        Reason reason;
    } cases[] = {
        {"cannot control", false, false, true, true, Mode::avoid, Reason::cannotControl},
        {"sandbox", true, true, true, true, Mode::avoid, Reason::sandbox},
        {"hiding off", true, false, false, true, Mode::avoid, Reason::userKeepsSystemDock},
        // Not knowing whether the app hid it counts as not hidden, hence not agreed to.
        {"hidden unknown", true, false, true, std::nullopt, Mode::avoid, Reason::awaitingConsent},
        {"not hidden", true, false, true, false, Mode::avoid, Reason::awaitingConsent},
        {"hidden", true, false, true, true, Mode::replace, Reason::hidingSystemDock},
    };
    for (const auto &c : cases) {
        Desk desk;
        desk.environment.facts.systemDockPreferencesReadable = c.controllable;
        if (c.sandboxed) {
            // Desk leaves the sandbox evidence at its default, so a row that is not sandboxed
            // needs no assignment here.
            desk.environment.facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        }
        desk.settings.hideSystemDock = c.hide;
        desk.environment.hiddenByUs = c.hiddenByUs;
        // The environment and the settings are complete by now; plan() reads both, so it has to
        // come after the assignments above.
        const Coexistence::Plan plan = desk.plan();
        EXPECT_EQ(plan.mode, c.mode) << c.name;
        EXPECT_EQ(plan.reason, c.reason) << c.name;
        // Wherever the macOS Dock shows stays reserved, in either mode.
        EXPECT_EQ(plan.reservations,
                  (std::vector<Coexistence::Reservation>{{studio, E::bottom, Why::visible}}))
            << c.name;
    }
}

// Replace mode is set up first because the guards are what is examined here. The macOS Dock is
// seen on studio but has side as its own display, which shows that the guard follows the own
// display and takes its edge, bottom, from where the Dock was seen.
TEST(CoexistenceReport, PlanSeesOnlyConnectedDisplaysAndNoFullScreen) {
    Desk desk;
    desk.settings.hideSystemDock = true;
    desk.environment.hiddenByUs = true;
    desk.environment.dockDisplay = side;
    desk.environment.spaces = false;
    const Coexistence::Plan plan = desk.plan();
    // Stops the test if the mode is wrong, since the guards expected below are those of replace
    // mode.
    ASSERT_EQ(plan.mode, Coexistence::Mode::replace);
    // The guard stands on the macOS Dock's own display, which is connected; none on the
    // remembered display, and none as full screen.
    EXPECT_EQ(plan.fullScreenGuards,
              (std::vector<Coexistence::Reservation>{{side, E::bottom, Why::home}}));

    desk.environment.spaces = true;
    // With separate Spaces there is a guard for each of the two connected displays. The settings
    // know three, so a count of 3 would mean that the remembered display had slipped in.
    EXPECT_EQ(desk.plan().fullScreenGuards.size(), 2u);
}

// A home reservation rests on two facts, the own display and the edge. It is dropped when neither
// is known; one known fact is enough to keep it. The visible and full-screen reservations stay in
// all four cases.
TEST(CoexistenceReport, HomeReservationsAreDroppedOnlyWhenTheyWouldBeAGuess) {
    Coexistence::Plan held;
    held.reservations = {{studio, E::bottom, Why::home},
                         {side, E::left, Why::visible},
                         {studio, E::right, Why::fullScreen}};
    // The same place and reason as the home reservation above, but in the guard list, which shows
    // that dropping touches the reservations alone.
    held.fullScreenGuards = {{studio, E::bottom, Why::home}};
    const struct {
        bool displayKnown, edgeSeen;
        std::size_t kept;
    } cases[] = {{false, false, 2}, {true, false, 3}, {false, true, 3}, {true, true, 3}};
    for (const auto &c : cases) {
        // Works on a copy, because dropGuessedHome changes the plan it is given and the next case
        // needs all three reservations again.
        Coexistence::Plan plan = held;
        CoexistenceReport::dropGuessedHome(plan, c.displayKnown, c.edgeSeen);
        EXPECT_EQ(plan.reservations.size(), c.kept) << c.displayKnown << c.edgeSeen;
        // The count alone would not tell which entry went. Looking up studio/bottom shows that it
        // is the home reservation that is missing when 2 are kept.
        EXPECT_EQ(plan.reservation(studio, E::bottom) != nullptr, c.kept == 3);
        EXPECT_EQ(plan.fullScreenGuards, held.fullScreenGuards);
    }
}

// Three conditions must meet for a dock to be blocked: it is enabled and attached to an edge, the
// edge is reserved on its display, and that display is connected. Docks 0 to 2 sit at the reserved
// edge of studio and each misses the first condition in a different way.
TEST(CoexistenceReport, OnlyADockAtAReservedEdgeOfAConnectedDisplayIsBlocked) {
    Desk desk;
    // Gives side a reserved edge too, so that blocking is judged per display: left is free on
    // studio (dock 4) and taken on side (dock 5).
    desk.environment.displays_[1].systemDockEdge = E::left;
    desk.dock(studio, E::bottom).enabled = false;                           // 0: switched off
    desk.dock(studio, E::bottom).floating = DockFloat(0.5, 0.5);            // 1: floating
    desk.dock(studio, E::bottom).zone = DockZone(Rect{{0, 0}, {0.5, 0.5}}); // 2: in a zone
    desk.dock(studio, E::bottom);                                           // 3: blocked
    desk.dock(studio, E::left);                                             // 4: free edge
    desk.dock(side, E::left);                                               // 5: blocked
    desk.dock(unplugged, E::bottom);                                        // 6: not connected
    // Matched by index with the docks above; adding or moving a dock means changing this list as
    // well.
    const std::vector<bool> expected = {false, false, false, true, false, true, false};

    const ReferenceResolver resolver = desk.resolver();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(desk.report().blockedBySystemDock(desk.settings.docks[i], resolver), expected[i])
            << i;
    }

    desk.settings.avoidSystemDock = false;
    // The resolver is made again after avoidSystemDock changed, so that it carries the new value.
    // With the option off, docks 3 and 5 are free as well.
    const ReferenceResolver overlapping = desk.resolver();
    for (const DockConfig &dock : desk.settings.docks) {
        EXPECT_FALSE(desk.report().blockedBySystemDock(dock, overlapping));
    }
}

// A home reservation has two wordings: "is at" where the resolver's displays show the macOS Dock
// at that very edge, otherwise "is kept at". A visible reservation says "is at" without that
// comparison, as side/right shows, where Desk has nothing seen.
TEST(CoexistenceReport, ReservationTextsSayWhyThePlaceIsKept) {
    Desk desk;
    const ReferenceResolver resolver = desk.resolver();
    const std::string at =
        "the macOS Dock is at this edge of this display and avoidSystemDock is on";
    const struct {
        Coexistence::Reservation reservation;
        std::string expected;
    } cases[] = {
        {{studio, E::bottom, Why::home}, at}, // seen there
        {{studio, E::left, Why::home},
         "the macOS Dock is kept at this edge of this display and avoidSystemDock is on"},
        {{side, E::bottom, Why::home},
         "the macOS Dock is kept at this edge of this display and avoidSystemDock is on"},
        {{side, E::right, Why::visible}, at},
        {{side, E::bottom, Why::fullScreen},
         "an app is in full screen on this display and the macOS Dock slides in at this edge"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CoexistenceReport::reservationText(c.reservation, resolver), c.expected);
    }
}

// The whole serialized text is compared, so a renamed, added or moved key fails here along with a
// changed value.
TEST(CoexistenceReport, SystemDockReportKeepsItsKeysInOrder) {
    Desk desk;
    desk.environment.dockDisplay = studio;
    // False is a successful reading with the answer no, so the key separate_spaces appears with
    // false. The second desk has no reading, and there the key is absent.
    desk.environment.spacesReading = false;
    desk.settings.hideSystemDock = true;
    desk.environment.hiddenByUs = true;
    EXPECT_EQ(
        desk.json(),
        "{\"visible\":true,\"display\":\"studio\",\"edge\":\"bottom\","
        "\"home_display\":\"studio\",\"home_edge\":\"bottom\",\"edge_source\":\"seen\","
        "\"separate_spaces\":false,\"mode\":\"replace\",\"mode_reason\":\"hidingSystemDock\","
        "\"mode_text\":\"Moorlane hides the macOS Dock while it runs; its own docks may use "
        "every edge.\",\"reserved\":[{\"display\":\"studio\",\"edge\":\"bottom\","
        "\"why\":\"visible\"}],\"full_screen\":\"not evaluated\",\"computed_by\":\"control\"}");

    // No display visible: visibility unknown, the edge assumed, no reading of Spaces.
    Desk blind;
    // With no display to look at, visible becomes null instead of false, and the keys display and
    // edge disappear.
    blind.noDisplays();
    // The alias "old" in home_display is found through the remembered displays, although nothing
    // is connected.
    blind.environment.dockDisplay = unplugged; // known only from the settings
    EXPECT_EQ(blind.json(),
              "{\"visible\":null,\"home_display\":\"old\",\"home_edge\":\"bottom\","
              "\"edge_source\":\"assumed\",\"mode\":\"avoid\","
              "\"mode_reason\":\"userKeepsSystemDock\",\"mode_text\":\"The macOS Dock keeps its "
              "place (hideSystemDock is off); Moorlane shows no dock where the macOS Dock is or "
              "slides in.\",\"edge_is_assumed\":true,\"reserved\":[],"
              "\"full_screen\":\"not evaluated\",\"computed_by\":\"control\"}");
}

TEST(CoexistenceReport, SystemDockReportLeavesOutKeysWhoseConditionFails) {
    // The plain auto return type makes this a copy of the keys, which matters because the report
    // they come from is a temporary that ends with the statement.
    const auto keysOf = [](Desk &desk) {
        return desk.report().systemDockJSON(desk.resolver()).objectValue()->keys();
    };
    using Keys = std::vector<std::string>;
    const Keys tail = {"mode", "mode_reason", "mode_text"};

    Desk hidden; // not seen anywhere, its display unknown, overlapping allowed
    // Displays are still connected, so visible is a definite false here and not null.
    hidden.environment.displays_[0].systemDockEdge.reset();
    // An id that neither the displays nor the settings know, so there is no alias to print and
    // home_display is left out.
    hidden.environment.dockDisplay = "A0000000-0000-4000-8000-00000000FFFF";
    hidden.environment.spacesReading = true;
    // Adds the key overlap_accepted, which sits between the mode keys and reserved.
    hidden.settings.avoidSystemDock = false;
    // Gives the edge a real source, so edge_is_assumed stays out of the key list.
    hidden.environment.orientation = E::right;
    Keys expected = {"visible", "home_edge", "edge_source", "separate_spaces"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    expected.insert(expected.end(), {"overlap_accepted", "reserved", "full_screen", "computed_by"});
    EXPECT_EQ(keysOf(hidden), expected);
    const JSONValue report = hidden.report().systemDockJSON(hidden.resolver());
    EXPECT_EQ(report["visible"]->serialized(), "false");
    EXPECT_EQ(report["edge_source"]->serialized(), "\"macos_setting\"");

    // Spaces are reported only by an unsandboxed, complete build that could read them.
    const auto reportsSpaces = [](void (*change)(RuntimeFacts &)) {
        Desk desk;
        desk.environment.spacesReading = true;
        change(desk.environment.facts);
        return desk.report()
            .systemDockJSON(desk.resolver())
            .objectValue()
            ->contains("separate_spaces");
    };
    EXPECT_TRUE(reportsSpaces([](RuntimeFacts &) {}));
    EXPECT_FALSE(reportsSpaces([](RuntimeFacts &facts) {
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    }));
    EXPECT_FALSE(reportsSpaces([](RuntimeFacts &facts) {
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    }));
    EXPECT_FALSE(reportsSpaces([](RuntimeFacts &facts) { facts.stripped = true; }));
}

// The order is the dock's own switch, then its place (display or reserved edge), then the app. All
// reasons that apply are listed, so a switched-off dock on an absent display still names both.
TEST(CoexistenceReport, HiddenReasonsComeInTheirOrder) {
    Desk desk;
    desk.environment.running = false;
    desk.dock(unplugged, E::bottom).enabled = false;
    desk.dock(studio, E::bottom);
    // Not blocked, because the macOS Dock is seen at the bottom of studio and not of side. With
    // the app state unknown, nothing is left to report for this dock.
    desk.dock(side, E::bottom);
    const ReferenceResolver resolver = desk.resolver();
    // Kept across the changes below: its answers follow the environment's new state, which shows
    // that the report asks at each call.
    const CoexistenceReport report = desk.report();
    EXPECT_EQ(
        report.hiddenReasons(desk.settings.docks[0], resolver),
        (std::vector<std::string>{"the dock is switched off (enabled is false)",
                                  "its display is not connected", "Moorlane is not running"}));
    EXPECT_EQ(report.hiddenReasons(desk.settings.docks[1], resolver),
              (std::vector<std::string>{
                  "the macOS Dock is at this edge of this display and avoidSystemDock is on",
                  "Moorlane is not running"}));

    desk.environment.running = std::nullopt; // cannot tell: no reason
    EXPECT_TRUE(report.hiddenReasons(desk.settings.docks[2], desk.resolver()).empty());

    // Without any display visible, connection is not a reason.
    desk.noDisplays();
    EXPECT_EQ(report.hiddenReasons(desk.settings.docks[0], desk.resolver()),
              (std::vector<std::string>{"the dock is switched off (enabled is false)"}));
}

// The order is displays, app, macOS Dock. The first block makes all three apply at once; the
// second has no visible display and looks at the two wordings for that.
TEST(CoexistenceReport, SituationWarningsCoverDisplaysTheAppAndTheMacOSDock) {
    const std::string asleep = "The displays are asleep or the Mac is locked. The configuration "
                               "can be read and changed as usual.";
    const std::string notRunning =
        "Moorlane is not running; no dock is shown until the app starts.";
    {
        Desk desk;
        // One sleeping display is not enough for the warning; both must be asleep, as they are
        // from the next assignment on.
        desk.environment.displays_[0].isAsleep = true;
        EXPECT_TRUE(desk.report().situationWarnings(desk.resolver()).empty()); // one awake
        desk.environment.displays_[1].isAsleep = true;
        desk.environment.running = false;
        desk.dock(studio, E::bottom);
        const auto warnings = desk.report().situationWarnings(desk.resolver());
        ASSERT_EQ(warnings.size(), 3u);
        EXPECT_EQ(warnings[0], asleep);
        EXPECT_EQ(warnings[1], notRunning);
        EXPECT_EQ(warnings[2], blockedWarningStart + "studio/bottom. " + remedyHide);
    }
    {
        Desk desk;
        desk.noDisplays();
        // Without this the three known displays would choose the longer wording, which is checked
        // after one of them is put back.
        desk.settings.knownDisplays.clear();
        EXPECT_EQ(desk.report().situationWarnings(desk.resolver()),
                  (std::vector<std::string>{
                      "No display is visible to this process (no desktop session, or no display "
                      "attached), and no display is known from the settings file."}));
        desk.settings.knownDisplays = {{studio, "Studio"}};
        EXPECT_EQ(desk.report().situationWarnings(desk.resolver()),
                  (std::vector<std::string>{
                      "No display is visible to this process (no desktop session, or no display "
                      "attached). The displays are listed from the settings file; whether they "
                      "are connected is unknown, and \"main\" cannot be resolved."}));
    }
}

// Blocked docks share one warning, named in the order they were added, and the free dock between
// them is passed over. A refusal of control changes the remedy but not the list; with
// avoidSystemDock off there is no warning at all.
TEST(CoexistenceReport, OneWarningNamesEveryBlockedDockWithTheRemedyThatApplies) {
    Desk desk;
    desk.environment.displays_[1].systemDockEdge = E::left;
    desk.dock(side, E::left);
    desk.dock(studio, E::left); // free
    desk.dock(studio, E::bottom);
    EXPECT_EQ(desk.report().systemDockWarnings(desk.resolver()),
              (std::vector<std::string>{blockedWarningStart + "side/left, studio/bottom. " +
                                        remedyHide}));

    desk.environment.facts.systemDockControlRefused = true;
    EXPECT_EQ(desk.report().systemDockWarnings(desk.resolver()),
              (std::vector<std::string>{blockedWarningStart + "side/left, studio/bottom. " +
                                        remedyAutomatic}));

    desk.settings.avoidSystemDock = false;
    EXPECT_TRUE(desk.report().systemDockWarnings(desk.resolver()).empty());
}

// For one dock there are three outcomes besides silence: blocked at its edge, on a display known
// to be absent, or on a display whose connection cannot be judged because no display is visible.
TEST(CoexistenceReport, VisibilityWarningsForOneDock) {
    const std::string blocked =
        "The macOS Dock is at the bottom edge of Studio and the option avoidSystemDock is on: "
        "Moorlane shows no own dock at an edge where the macOS Dock is currently visible. Set "
        "avoidSystemDock to false, use another edge, or hide the macOS Dock to see this dock "
        "there.";
    Desk desk;
    desk.dock(studio, E::bottom);
    desk.dock(studio, E::right);
    desk.dock(unplugged, E::bottom);
    const CoexistenceReport report = desk.report();
    // Captures desk by reference and makes a resolver per call, so the calls after the displays
    // are removed see the new state.
    const auto warningsOf = [&](std::size_t i) {
        return report.visibilityWarnings(desk.settings.docks[i], desk.resolver());
    };
    EXPECT_EQ(warningsOf(0), std::vector<std::string>{blocked});
    EXPECT_TRUE(warningsOf(1).empty());
    EXPECT_EQ(warningsOf(2),
              std::vector<std::string>{
                  "Old is not connected right now; the dock appears when the display is "
                  "connected."});

    desk.noDisplays();
    // Both the remembered entry and the dock must go, since either one would let the directory put
    // a name to the display.
    desk.settings.knownDisplays.erase(unplugged);
    desk.settings.docks.erase(desk.settings.docks.begin() + 2); // nobody names Old any more
    const std::string unknown = "No display is visible to this process, so it is unknown whether ";
    const std::string appears =
        " is connected; the dock appears when the display is connected and Moorlane runs.";
    // The same dock was blocked above. With no display visible there is no edge at which the macOS
    // Dock is seen, so the text is about the unknown connection instead.
    EXPECT_EQ(warningsOf(0), std::vector<std::string>{unknown + "Studio" + appears});
    // The directory knows every display a dock names, so "this display" is for a dock of
    // another settings value.
    DockConfig stranger(DockConfig::Init{.id = Uuid::random(), .displayUUID = unplugged});
    EXPECT_EQ(report.visibilityWarnings(stranger, desk.resolver()),
              std::vector<std::string>{unknown + "this display" + appears});
}

// The same reports over the live environment of this machine, the simulated desktop.
class CoexistenceOnTheDesktop : public ::testing::Test {
  protected:
    // The members depend on each other in declaration order: the finder, probe and lookup are made
    // from the machine's platform, and the environment takes all of them. Moving one would hand
    // the environment an object that is not yet constructed.
    SimulatedMachine machine;
    SystemDockWindow finder{machine.platform()};
    EnvironmentProbe probe{EnvironmentProbe::Services::over(machine.platform())};
    ApplicationLookup lookup{*machine.platform().files, *machine.platform().paths,
                             *machine.platform().clock};
    SystemEnvironment environment{machine.platform(), finder, probe, lookup,
                                  [](const std::vector<std::string> &) { return false; }};
    DockSettings settings;

    ReferenceResolver resolver() {
        return ReferenceResolver(settings, DisplayDirectory(environment, settings, CallStyle::tool),
                                 "/home/tester");
    }
};

// avoidSystemDock is left at its default, and the dock being blocked shows that this default is
// on.
TEST_F(CoexistenceOnTheDesktop, TheStandardWorldBlocksTheLeftOfTheMainDisplay) {
    settings.hideSystemDock = false;
    const auto displays = environment.displays();
    ASSERT_EQ(displays.size(), 1u);
    // Uses the id the environment reports rather than a fixed one, so the dock is sure to name the
    // connected display.
    settings.docks.emplace_back(DockConfig::Init{
        .id = Uuid::random(), .displayUUID = displays[0].uuid, .edge = DockEdge::left});
    const ReferenceResolver r = resolver();
    const CoexistenceReport report(environment);
    const JSONValue json = report.systemDockJSON(r);
    EXPECT_EQ(json["visible"]->serialized(), "true");
    EXPECT_EQ(json["edge"]->serialized(), "\"left\"");
    EXPECT_EQ(json["home_display"]->serialized(), json["display"]->serialized());
    // The preference can be read on the simulated desktop and agrees with the edge seen there; as
    // it comes first in precedence, it is named as the source.
    EXPECT_EQ(json["edge_source"]->serialized(), "\"macos_setting\"");
    EXPECT_TRUE(report.blockedBySystemDock(settings.docks[0], r));
    EXPECT_EQ(report.systemDockWarnings(r).size(), 1u);
}

TEST_F(CoexistenceOnTheDesktop, ADesktopWithoutDisplaysIsReportedAsUnknown) {
    // Changes the machine after the environment was constructed from it, so the result depends on
    // the environment reading the displays when asked.
    machine.describe(R"({"displays": []})");
    const ReferenceResolver r = resolver();
    const CoexistenceReport report(environment);
    EXPECT_TRUE(report.systemDockJSON(r)["visible"]->isNull());
    const auto warnings = report.situationWarnings(r);
    // The first warning is read by index, so an empty list has to end the test here. Further
    // warnings are left open, because the simulated app state may add some.
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0], "No display is visible to this process (no desktop session, or no "
                           "display attached), and no display is known from the settings file.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

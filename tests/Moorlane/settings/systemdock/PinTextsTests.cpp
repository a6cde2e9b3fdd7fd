// The macOS Dock section's sentences over reports: display names with and without stored names,
// edges (top read as bottom), where the macOS Dock is by presence, edge source and home, the
// kept-free lines, and the texts naming the looked-up macOS setting.
#include "Moorlane/settings/systemdock/PinTexts.h"

#include "Moorlane/manager/DockManager.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Presence = SystemDockReport::Presence;
using Source = SystemDockReport::EdgeSource;

// The home display “U-1” stands first and is not the main one; “U-2” is. Keeping these apart lets
// a test see whether a name came from the home, the main display or the first in the list.
SystemDockReport twoDisplays() {
    SystemDockReport report;
    report.displays = {{"U-1", "Studio", false}, {"U-2", "Built-in", true}};
    report.homeDisplayUUID = "U-1";
    return report;
}

// The texts are looked up: a bare platform stands in, with no text tables.
struct PinTextsTest : ::testing::Test {
    // Must be declared before the scoped installation, which refers to it: members are destroyed
    // in reverse, so the platform is uninstalled before it goes away.
    platform::Platform bare;
    platform::ScopedPlatform installed{bare};
};

TEST_F(PinTextsTest, NamesComeFromTheReportThenStoredNamesThenTheUuid) {
    const SystemDockReport report = twoDisplays();
    SystemDockReport unmarked = report;
    // With no display marked as main, the fallback for a missing UUID has to be the first display.
    unmarked.displays[1].isMain = false;
    // Each entry tests one rule: “U-9” is known from storage alone, “U-8” has an empty stored
    // name, and “U-1” has a stored name that disagrees with the report.
    const TextMap known{{"U-9", "Old"}, {"U-8", ""}, {"U-1", "Stale"}};
    // Traced through: “U-1” is connected, so “Studio” wins over the stored “Stale”. “U-8” has an
    // empty stored name, which counts as none, so the UUID itself is shown, as for the unknown
    // “U-7”. Without a UUID the main display answers, “Built-in”, or the first one, “Studio”, when
    // none is marked.
    const struct {
        std::optional<std::string> uuid;
        const SystemDockReport *report;
        std::string name;
    } cases[] = {
        {"U-1", &report, "Studio"},
        {"U-9", &report, "Old"},
        {"U-8", &report, "U-8"},
        {"U-7", &report, "U-7"},
        {std::nullopt, &report, "Built-in"},
        {std::nullopt, &unmarked, "Studio"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PinTexts::name(c.uuid, *c.report, known), c.name) << c.uuid.value_or("none");
    }
    // No UUID and no displays leaves nothing to fall back on, and the result is an empty name
    // rather than a placeholder.
    EXPECT_EQ(PinTexts::name(std::nullopt, SystemDockReport{}, known), "");
    // The sentence uses the same fallback as a name without a UUID: “Studio” comes first in a
    // report that marks no main display.
    EXPECT_EQ(PinTexts::mainDisplayOnly(unmarked),
              "“Displays have separate Spaces” is off, so macOS shows its Dock only on the main "
              "display (“Studio”).");
    EXPECT_EQ(PinTexts::mainDisplayOnly(SystemDockReport{}),
              "“Displays have separate Spaces” is off, so macOS shows its Dock only on the main "
              "display (“”).");
}

TEST_F(PinTextsTest, EdgesReadTopAsBottom) {
    // The macOS Dock cannot stand at the top, so top yields the bottom's wording in both texts and
    // no sentence ever speaks of a top edge.
    const struct {
        DockEdge edge;
        std::string at;
        std::string title;
    } cases[] = {
        {DockEdge::bottom, "at the bottom edge", "Bottom edge of “Studio”"},
        {DockEdge::top, "at the bottom edge", "Bottom edge of “Studio”"},
        {DockEdge::left, "at the left edge", "Left edge of “Studio”"},
        {DockEdge::right, "at the right edge", "Right edge of “Studio”"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PinTexts::atEdge(c.edge), c.at);
        EXPECT_EQ(PinTexts::edgeTitle(c.edge, "Studio"), c.title);
    }
}

TEST_F(PinTextsTest, TheLocationFollowsPresenceEdgeSourceAndTheHomeDisplay) {
    // The one answer for a home that is missing or not connected and for an unknown presence. A
    // macOS Dock hidden by Moorlane is the exception, because that much is known without a home.
    const std::string unseen = "Moorlane cannot see right now where the macOS Dock is. It makes "
                               "room as soon as the macOS Dock shows up at an edge.";
    // The edge source decides whether the report's edge is used. In the second row the edge is
    // left but merely assumed, so the sentence says bottom; in the third the user chose left, so
    // left is named. The located and hidden rows mention no edge at all. Hidden with the
    // unconnected home “U-9” keeps its first sentence and drops the one about where the Dock
    // lives.
    const struct {
        Presence presence;
        Source source;
        DockEdge edge;
        std::optional<std::string> home;
        std::string text;
    } cases[] = {
        {Presence::visible, Source::seen, DockEdge::top, "U-1",
         "The macOS Dock is on “Studio” right now, at the bottom edge."},
        {Presence::slidesIn, Source::assumed, DockEdge::left, "U-1",
         "The macOS Dock lives on “Studio” and hides itself. Moorlane cannot tell at which edge "
         "it slides in and assumes the bottom edge."},
        {Presence::slidesIn, Source::chosen, DockEdge::left, "U-1",
         "The macOS Dock lives on “Studio” and hides itself: there it slides in at the left "
         "edge."},
        {Presence::located, Source::setting, DockEdge::right, "U-2",
         "The macOS Dock lives on “Built-in”; it is not showing right now."},
        {Presence::hiddenByMoorlane, Source::seen, DockEdge::bottom, "U-1",
         "The macOS Dock is hidden by Moorlane right now. It lives on “Studio”."},
        {Presence::hiddenByMoorlane, Source::seen, DockEdge::bottom, "U-9",
         "The macOS Dock is hidden by Moorlane right now."},
        // A home display that is not connected is not looked up among stored names.
        {Presence::visible, Source::seen, DockEdge::bottom, "U-9", unseen},
        {Presence::slidesIn, Source::chosen, DockEdge::bottom, std::nullopt, unseen},
        {Presence::located, Source::seen, DockEdge::bottom, std::nullopt, unseen},
        {Presence::unknown, Source::seen, DockEdge::bottom, "U-1", unseen},
    };
    for (const auto &c : cases) {
        // Each row starts from a fresh report, so nothing carries over; the home is overwritten
        // too, even with nullopt.
        SystemDockReport report = twoDisplays();
        report.presence = c.presence;
        report.edgeSource = c.source;
        report.edge = c.edge;
        report.homeDisplayUUID = c.home;
        EXPECT_EQ(PinTexts::location(report), c.text);
    }
}

TEST_F(PinTextsTest, KeptFreeLinesExplainTheReasonAndNothingReservedChecksAvoidingFirst) {
    // The final true means that a dock of the user is waiting for this edge, which adds the
    // sentence about it staying away. The reason's text has no full stop of its own, since the
    // added part begins with one.
    const SystemDockReport::Reserved waiting{"U-1", DockEdge::left, HiddenReason::systemDockKept,
                                             true};
    EXPECT_EQ(PinTexts::reservedDetail(waiting),
              DockManager::text(HiddenReason::systemDockKept) +
                  ". Your dock at this edge stays away for as long.");
    // The full-screen reason has its own explanation instead of the plain reason text, and with
    // false there is no sentence about a waiting dock.
    const SystemDockReport::Reserved free{"U-1", DockEdge::bottom,
                                          HiddenReason::systemDockFullScreen, false};
    EXPECT_EQ(PinTexts::reservedDetail(free),
              "In full screen macOS brings in its own Dock at this edge. Moorlane keeps this edge "
              "free.");

    // The first two rows differ in presence and share a text: once stepping aside is off, it no
    // longer matters where the macOS Dock is. Presence counts in the last two rows, where a hidden
    // Dock gives the reason and a visible one the plain “Nothing right now.”
    const struct {
        bool avoid;
        Presence presence;
        std::string text;
    } cases[] = {
        {false, Presence::hiddenByMoorlane,
         "Nothing: “Step aside where the macOS Dock is visible” is off."},
        {false, Presence::visible, "Nothing: “Step aside where the macOS Dock is visible” is off."},
        {true, Presence::hiddenByMoorlane,
         "Nothing: the macOS Dock is hidden, so your docks can use every edge."},
        {true, Presence::visible, "Nothing right now."},
    };
    for (const auto &c : cases) {
        SystemDockReport report = twoDisplays();
        report.avoidSystemDock = c.avoid;
        report.presence = c.presence;
        EXPECT_EQ(PinTexts::nothingReserved(report), c.text);
    }
}

TEST_F(PinTextsTest, GuidanceNamesTheLookedUpSetting) {
    // The setting's name inside the sentence comes from a lookup. The bare platform has no tables,
    // so the English name is what appears here and in the steps below.
    EXPECT_EQ(PinTexts::keepOnMainDisplay(),
              "Moorlane does not hold the macOS Dock on one display. macOS itself can: with "
              "“Displays have separate Spaces” off, the Dock appears only on the main display.");
    const std::vector<std::string> steps = PinTexts::keepOnMainDisplaySteps();
    // The lines below index into the list, so a wrong length has to end the test first.
    ASSERT_EQ(steps.size(), 3U);
    EXPECT_EQ(steps[0], "Click the button below. System Settings opens “Desktop & Dock”.");
    EXPECT_EQ(steps[1],
              "Scroll down to “Mission Control” and turn off “Displays have separate Spaces”.");
    // Searching backwards from position 0 can match at the very start or not at all, so this is a
    // test for a prefix; the rest of the sentence is left open.
    EXPECT_EQ(steps[2].rfind("If macOS asks you to log out", 0), 0U);
    EXPECT_EQ(PinTexts::turnSeparateSpacesOn(),
              "To let the macOS Dock come to every display again, turn “Displays have separate "
              "Spaces” on in System Settings › Desktop & Dock, under “Mission Control”.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

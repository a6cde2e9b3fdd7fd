// The macOS Dock report made from its facts: presence and home, the edge's source, the reserved
// places in order, and finding displays in it.
#include "Moorlane/systemdock/SystemDockReport.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Presence = SystemDockReport::Presence;
using Source = SystemDockReport::EdgeSource;
using Inputs = SystemDockReport::Inputs;

// The main display is second in the list on purpose. A result that follows list order gives "A"
// and one that follows the main flag gives "B", so the two cannot be mistaken for each other.
Inputs twoDisplays() {
    Inputs inputs;
    inputs.displays = {{"A", "Left Display", false}, {"B", "Main Display", true}};
    return inputs;
}

TEST(SystemDockReport, PresenceAndHomeFollowTheFirstRuleThatApplies) {
    using Edges = std::map<std::string, DockEdge>;
    // Several rows satisfy more than one rule at once, which is how the table fixes their order.
    // In the first row the window is on "A", the Dock slides in on "B" and is seen on "B", yet the
    // hidden flag decides the presence and the window's display stays the home.
    const struct {
        const char *name;
        std::optional<std::string> window;
        std::optional<std::string> slidesIn;
        // The edges sit in a map keyed by display, so the order written in a row is lost. The row
        // listing "B" before "A" still expects "A", because the report goes through
        // inputs.displays.
        Edges edges;
        bool hidden;
        Presence presence;
        std::optional<std::string> home;
    } cases[] = {
        {"hidden by us, whatever is seen",
         "A",
         "B",
         {{"B", DockEdge::bottom}},
         true,
         Presence::hiddenByMoorlane,
         "A"},
        {"hidden by us, no window",
         std::nullopt,
         std::nullopt,
         {},
         true,
         Presence::hiddenByMoorlane,
         std::nullopt},
        {"seen where its window is",
         "B",
         std::nullopt,
         {{"A", DockEdge::left}, {"B", DockEdge::bottom}},
         false,
         Presence::visible,
         "B"},
        {"sliding in, its edge left out of what is seen",
         std::nullopt,
         "B",
         {{"B", DockEdge::bottom}},
         false,
         Presence::slidesIn,
         "B"},
        {"seen first in the displays' order",
         std::nullopt,
         std::nullopt,
         {{"B", DockEdge::bottom}, {"A", DockEdge::left}},
         false,
         Presence::visible,
         "A"},
        {"its window without being seen there",
         "A",
         std::nullopt,
         {{"Z", DockEdge::bottom}},
         false,
         Presence::located,
         "A"},
        {"unknown displays count for nothing",
         "Z",
         "Y",
         {{"Y", DockEdge::bottom}},
         false,
         Presence::unknown,
         std::nullopt},
        {"an unknown slide-in display still hides its edge",
         std::nullopt,
         "Y",
         {},
         false,
         Presence::unknown,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Inputs inputs = twoDisplays();
        inputs.windowDisplayUUID = c.window;
        inputs.slidesInOn = c.slidesIn;
        inputs.systemDockEdges = c.edges;
        inputs.hiddenByMoorlane = c.hidden;
        const SystemDockReport report = SystemDockReport::make(inputs);
        EXPECT_EQ(report.presence, c.presence);
        EXPECT_EQ(report.homeDisplayUUID, c.home);
        // The display list is passed through unchanged, also in the rows that name displays
        // missing from it, such as "Z" or "Y".
        EXPECT_EQ(report.displays, inputs.displays);
    }
}

// The sources are tried in turn: preference, seen edge, the user's choice, the remembered edge,
// and last an assumption. The first row fills in the first four together and the preference wins.
// A top edge counts as missing, so a top choice with a remembered right edge gives the remembered
// source.
TEST(SystemDockReport, TheEdgeSourceAndChoiceNeverTakeTheTop) {
    const struct {
        const char *name;
        std::optional<DockEdge> preferred;
        bool seen;
        std::optional<DockEdge> choice;
        std::optional<DockEdge> remembered;
        Source source;
        // This differs from the choice column in one row: a choice of top is reported as no
        // choice. The other choices are reported even when a stronger source wins, as with right
        // in the first row.
        std::optional<DockEdge> reportedChoice;
    } cases[] = {
        {"its own preference first", DockEdge::left, true, DockEdge::right, DockEdge::left,
         Source::setting, DockEdge::right},
        {"then seen", std::nullopt, true, DockEdge::right, std::nullopt, Source::seen,
         DockEdge::right},
        {"then chosen", std::nullopt, false, DockEdge::left, DockEdge::right, Source::chosen,
         DockEdge::left},
        {"a top choice is none", std::nullopt, false, DockEdge::top, DockEdge::right,
         Source::remembered, std::nullopt},
        {"a remembered top is nothing", std::nullopt, false, std::nullopt, DockEdge::top,
         Source::assumed, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Inputs inputs = twoDisplays();
        inputs.preferredEdge = c.preferred;
        // Being seen is expressed as an edge on a known display. The edge itself, bottom, does not
        // show in the results, since the row checks which source is named.
        if (c.seen) {
            inputs.systemDockEdges = {{"A", DockEdge::bottom}};
        }
        inputs.settings.systemDockEdgeChoice = c.choice;
        inputs.rememberedEdge = c.remembered;
        // The edge in the report is copied from this input and not worked out again from the
        // source. In the second row the Dock is seen at the bottom, and the report still says
        // left.
        inputs.edge = DockEdge::left;
        const SystemDockReport report = SystemDockReport::make(inputs);
        EXPECT_EQ(report.edgeSource, c.source);
        EXPECT_EQ(report.edgeChoice, c.reportedChoice);
        EXPECT_EQ(report.edge, DockEdge::left);
    }
}

TEST(SystemDockReport, ReservedPlacesComeInDisplayAndEdgeOrderWithTheSettingsAround) {
    Inputs inputs = twoDisplays();
    RebuildPlan plan;
    // The places are blocked in the order B/right, A/left, A/bottom, so the sorted result
    // A/bottom, A/left, B/right cannot come from insertion order.
    plan.block({"B", DockEdge::right}, HiddenReason::systemDockKept);
    plan.block({"A", DockEdge::left}, HiddenReason::systemDockFullScreen);
    plan.block({"A", DockEdge::bottom}, HiddenReason::systemDockVisible);
    // Not the macOS Dock's: left out.
    plan.block({"A", DockEdge::top}, HiddenReason::systemDockVisible);
    // This place is left out because of its reason, while A/top above is left out because of its
    // edge, although its reason is one of the macOS Dock's.
    plan.block({"B", DockEdge::bottom}, HiddenReason::waitingForPreset);
    inputs.rebuildPlan = plan;
    DockSettings &settings = inputs.settings;
    const auto dock = [](const std::string &display, DockEdge edge, bool enabled) {
        return DockConfig(DockConfig::Init{
            .id = Uuid::random(), .displayUUID = display, .edge = edge, .enabled = enabled});
    };
    // These docks decide the last field of a reserved place: whether an enabled dock wants the
    // same display and edge. A/bottom has one and gives true, the dock at B/right is disabled and
    // gives false, and A/right matches no reserved place and adds nothing.
    settings.docks = {dock("A", DockEdge::bottom, true), dock("B", DockEdge::right, false),
                      dock("A", DockEdge::right, true)};
    settings.avoidSystemDock = false;
    settings.pinSystemDock = true;
    settings.pinSystemDockDisplayUUID = "B";
    inputs.separateSpaces = false;
    inputs.environment.facts.systemDockPreferencesReadable = false;

    const SystemDockReport report = SystemDockReport::make(inputs);
    using Reserved = SystemDockReport::Reserved;
    // Comparing the whole vector checks the order, the reasons and that the two places left out
    // are really absent.
    EXPECT_EQ(report.reserved, (std::vector<Reserved>{
                                   {"A", DockEdge::bottom, HiddenReason::systemDockVisible, true},
                                   {"A", DockEdge::left, HiddenReason::systemDockFullScreen, false},
                                   {"B", DockEdge::right, HiddenReason::systemDockKept, false},
                               }));
    // The identity joins display and edge, so two edges reserved on one display still have
    // different identities.
    EXPECT_EQ(report.reserved.front().identity(), "A/bottom");
    EXPECT_FALSE(report.canReadEdge);
    EXPECT_FALSE(report.separateSpaces);
    EXPECT_FALSE(report.avoidSystemDock);
    EXPECT_TRUE(report.pinRequested);
    EXPECT_EQ(report.pinDisplayUUID, "B");
}

TEST(SystemDockReport, DisplaysAreFoundByUUIDAndTheMainOneFallsBackToTheFirst) {
    SystemDockReport report;
    // A report without displays has no main one, so callers must expect a null pointer even though
    // there is a fallback to the first display.
    EXPECT_EQ(report.mainDisplay(), nullptr);
    report.displays = {{"A", "One", false}, {"B", "Two", false}};
    ASSERT_NE(report.mainDisplay(), nullptr);
    EXPECT_EQ(report.mainDisplay()->uuid, "A");
    // The flag is set on the second display, so the answer has to move away from the fallback.
    // With "A" marked instead, flag and fallback would agree and prove nothing.
    report.displays[1].isMain = true;
    EXPECT_EQ(report.mainDisplay()->uuid, "B");
    // No UUID and an unknown UUID both give null. Unlike mainDisplay(), this lookup has no
    // fallback.
    EXPECT_EQ(report.display(std::nullopt), nullptr);
    EXPECT_EQ(report.display("Z"), nullptr);
    ASSERT_NE(report.display("B"), nullptr);
    EXPECT_EQ(report.display("B")->name, "Two");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

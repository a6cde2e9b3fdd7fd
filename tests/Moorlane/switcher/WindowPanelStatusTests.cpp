// What the switcher panel says about its snapshot: the empty states, the status line's parts,
// the empty table's texts and the permission guidance with the product's name and the system's
// version.
#include "Moorlane/switcher/WindowPanelStatus.h"
#include "core/windows/PanelCatalogSnapshot.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using State = WindowPanelEmptyState;

// An empty endedAt stands for a snapshot that is still being read. The defaults describe a
// complete one that started at 10, so an endedAt of 11.0 means it took one second.
PanelCatalogSnapshot snapshotOf(std::size_t rows, std::optional<double> endedAt,
                                CatalogSourceStatus status = CatalogSourceStatus::complete,
                                double startedAt = 10, std::int64_t unknown = 0) {
    PanelCatalogSnapshot snapshot;
    for (std::size_t index = 0; index < rows; ++index) {
        // Each row gets fresh random identifiers so that no two rows stand for the same window;
        // the tests here depend only on how many rows there are.
        snapshot.rows.push_back({.window = {.token = WindowActionToken(Uuid::random()),
                                            .process = ProcessInstanceID(Uuid::random())}});
    }
    snapshot.endedAt = endedAt;
    snapshot.status = status;
    snapshot.startedAt = startedAt;
    snapshot.unknownLocationCount = unknown;
    return snapshot;
}

// The checks have an order. The host's permission to open and the availability come first, then
// whether there is a snapshot, then the shown rows, and only an empty table asks how the reading
// went.
TEST(WindowPanelStatus, EmptyStateFollowsTheHostTheSnapshotAndTheShownRows) {
    const Availability available = Availability::available();
    const PanelCatalogSnapshot withRows = snapshotOf(3, 11.0);
    const PanelCatalogSnapshot reading = snapshotOf(0, std::nullopt);
    // A partial reading without rows does not prove that there are no windows, so it is reported
    // as an unavailable list, while a complete one may say that there are none.
    const PanelCatalogSnapshot partialEmpty = snapshotOf(0, 11.0, CatalogSourceStatus::partial);
    const PanelCatalogSnapshot completeEmpty = snapshotOf(0, 11.0);
    // Two refused cases still pass a snapshot with three shown rows, which proves that a refusal
    // outranks rows that could be displayed. "search matches nothing" has three rows in the
    // snapshot and none shown, and that difference separates noMatches from noWindows.
    const struct {
        const char *name;
        bool canOpen;
        Availability availability;
        const PanelCatalogSnapshot *snapshot;
        std::size_t shown;
        State expected;
    } cases[] = {
        {"not allowed", false, available, &withRows, 3, State::listUnavailable},
        {"needs Accessibility", true, Availability::needsPermission(Permission::accessibility),
         nullptr, 0, State::listUnavailable},
        {"refused", true, Availability::unavailable(Unavailability::systemRefused), &withRows, 3,
         State::listUnavailable},
        {"no snapshot", true, available, nullptr, 0, State::noWindows},
        {"rows shown", true, available, &withRows, 2, State::hasRows},
        {"search matches nothing", true, available, &withRows, 0, State::noMatches},
        {"still reading", true, available, &reading, 0, State::reading},
        {"finished partial without rows", true, available, &partialEmpty, 0,
         State::listUnavailable},
        {"finished complete without rows", true, available, &completeEmpty, 0, State::noWindows},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The shown count is passed apart from the snapshot because a filter can hide rows the
        // snapshot still holds.
        EXPECT_EQ(WindowPanelStatus::emptyState(c.canOpen, c.availability, c.snapshot, c.shown),
                  c.expected);
    }
}

// The order is the fixed word, the progress or duration, the window count, the warning about
// unread windows, the unknown locations and last the missing filter display. A part that does not
// apply is left out together with its separator.
TEST(WindowPanelStatus, StatusLineJoinsItsPartsInOrder) {
    SimulatedApplication app;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PanelCatalogSnapshot reading = snapshotOf(0, std::nullopt);
    // The reading took 10.46 - 10 = 0.46 seconds, which is shown with one decimal as 0.5.
    const PanelCatalogSnapshot captured = snapshotOf(12, 10.46);
    const PanelCatalogSnapshot partial = snapshotOf(2, 11.0, CatalogSourceStatus::partial, 10, 3);
    // The duration would be 9 - 10 = -1 seconds, so that part is dropped while the count stays. A
    // stale status brings the same warning as a partial one.
    const PanelCatalogSnapshot endedBeforeStart = snapshotOf(1, 9.0, CatalogSourceStatus::stale);
    // Subtracting a start that is not a number gives no finite duration, so the line goes straight
    // from the fixed word to the count.
    const PanelCatalogSnapshot unknownStart =
        snapshotOf(1, 11.0, CatalogSourceStatus::complete, nan, 1);
    const struct {
        const char *name;
        const PanelCatalogSnapshot *snapshot;
        bool displayMissing;
        const char *expected;
    } cases[] = {
        {"no snapshot", nullptr, false, "Snapshot"},
        {"reading", &reading, false, "Snapshot · Reading windows… · 0 windows"},
        {"captured", &captured, false, "Snapshot · Captured over 0.5 seconds · 12 windows"},
        {"partial with unknown locations", &partial, false,
         "Snapshot · Captured over 1.0 seconds · 2 windows · Some windows could not be read. · 3 "
         "windows have unknown location"},
        {"ended before it started", &endedBeforeStart, false,
         "Snapshot · 1 windows · Some windows could not be read."},
        {"start not finite", &unknownStart, false,
         "Snapshot · 1 windows · 1 windows have unknown location"},
        {"filter display gone", &captured, true,
         "Snapshot · Captured over 0.5 seconds · 12 windows · The filter display is unavailable. "
         "The saved choice is retained."},
        {"filter display gone without a snapshot", nullptr, true,
         "Snapshot · The filter display is unavailable. The saved choice is retained."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a snapshot there is nothing to count, but the missing display is still reported
        // because it concerns the saved filter and not the reading.
        EXPECT_EQ(WindowPanelStatus::line(c.snapshot, c.displayMissing), c.expected);
    }
}

// For hasRows the text is empty, since the table then shows its rows and needs no message.
TEST(WindowPanelStatus, EveryStateButRowsHasItsText) {
    SimulatedApplication app;
    const struct {
        State state;
        const char *expected;
    } cases[] = {
        {State::noWindows, "No windows in this snapshot."},
        {State::noMatches, "No matching windows."},
        {State::listUnavailable, "The window list is unavailable."},
        {State::reading, "Reading windows…"},
        {State::hasRows, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WindowPanelStatus::emptyText(c.state), c.expected);
    }
}

TEST(WindowPanelStatus, GuidanceNumbersTheStepsAndNamesTheProductAndThePermission) {
    SimulatedApplication app;
    // The cast is unchecked, so it relies on the simulated application's record holding a
    // SimulatedAppBundle. The reference gives access to setInfo, which the loop below uses to
    // change the display name.
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    // The expected text is built from two names, each used twice: the permission in the first
    // sentence and as the pane's title, the product in the list entry and in the Applications
    // folder.
    const auto guidance = [](const std::string &permission, const std::string &product) {
        return "Window switcher needs " + permission +
               ". No windows have been read.\n\n1. Click “Open System Settings”. The pane “" +
               permission + "” opens.\n\n2. Find “" + product +
               "” in the list and turn its switch on. If it is not listed, click “+” and choose " +
               product +
               " from the Applications folder.\n\n3. Grant the permission, then open the window "
               "switcher again.";
    };
    // The system version selects the permission's name, 26 and 27 giving different ones. The
    // display name is used only when it begins with "Moorlane": "Moorlane Pro" passes through,
    // whereas "Harbour" is replaced by "Moorlane".
    const struct {
        int version;
        const char *displayName;
        const char *permission;
        const char *product;
    } cases[] = {
        {26, "Moorlane", "Accessibility", "Moorlane"},
        {26, "Moorlane Pro", "Accessibility", "Moorlane Pro"},
        // Not beginning with the product's name: the steps keep it.
        {26, "Harbour", "Accessibility", "Moorlane"},
        {27, "Moorlane", "Device Control and Data Access", "Moorlane"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.displayName) + " " + std::to_string(c.version));
        // The same application serves all four cases, so the version and the display name have to
        // be read anew on each call; an answer kept from the first case would fail the last.
        app.record->systemMajorVersion = c.version;
        bundle.setInfo("CFBundleDisplayName", c.displayName);
        EXPECT_EQ(WindowPanelStatus::permissionName(), c.permission);
        EXPECT_EQ(WindowPanelStatus::guidance(), guidance(c.permission, c.product));
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The texts of an inactive launcher shortcut, with the reason texts of unavailable capabilities
// and of shortcut conflicts from their tables.
#include "Moorlane/settings/pages/LauncherCopy.h"
#include "Moorlane/settings/pages/WindowSwitcherCopy.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Compares user-facing sentences word for word with the tables that produce them. Inactivity
// reasons go through LauncherCopy, while unavailable capabilities and shortcut conflicts are asked
// of AvailabilityRow and WindowSwitcherCopy directly. The cases here wrap a conflict or a
// capability inside an inactivity reason, so they also cover the path from the launcher's text to
// those two tables. Changing a wording means changing it here too.
TEST(LauncherCopyTexts, EveryReasonHasItsText) {
    SimulatedApplication app;
    using Reason = WindowShortcutInactiveReason;
    struct Case {
        Reason reason;
        const char *text;
    };
    // A conflict and a capability carry their own detail, which picks the sentence; the last two
    // reasons are a bare kind and share one sentence.
    const Case cases[] = {
        {Reason::conflictWith(WindowShortcutConflict::voiceOver),
         "Control-Option is reserved for VoiceOver."},
        {Reason::capability(Availability::unavailable(Unavailability::sandbox)),
         "Not available in this edition from the Mac App Store: the App Sandbox does not allow "
         "it."},
        {Reason::capability(Availability::needsPermission(Permission::accessibility)),
         "Global shortcuts are disabled in this test copy."},
        // A process that may register no global shortcut reads as an inactive session.
        {Reason{.kind = Reason::Kind::registrationDisabled},
         "The launcher is unavailable while this session is inactive."},
        {Reason{.kind = Reason::Kind::notRunning},
         "The launcher is unavailable while this session is inactive."},
    };
    for (const Case &c : cases) {
        // EXPECT rather than ASSERT, so one wrong text does not hide the cases after it.
        EXPECT_EQ(LauncherCopy::inactivity(c.reason), c.text);
    }
}

// Asks the two tables directly for reasons and conflicts that the launcher cases above leave out,
// such as a stripped build or a missing modifier.
TEST(LauncherCopyTexts, ReasonAndConflictTablesAreWhole) {
    SimulatedApplication app;
    // An available capability has no reason at all: the result is an empty optional, not an empty
    // string.
    EXPECT_EQ(AvailabilityRow::reasonText(Availability::available()), std::nullopt);
    EXPECT_EQ(AvailabilityRow::reasonText(Availability::unavailable(Unavailability::strippedBuild)),
              "Not available in this edition: it does not contain the code for it.");
    EXPECT_EQ(AvailabilityRow::reasonText(Availability::unavailable(Unavailability::systemRefused)),
              "Not available: macOS refused it to Moorlane.");
    EXPECT_EQ(AvailabilityRow::reasonText(
                  Availability::unavailable(Unavailability::notVerifiedInSandbox)),
              "Not yet available in this edition from the Mac App Store: it has not been verified "
              "there.");
    EXPECT_EQ(WindowSwitcherCopy::conflict(WindowShortcutConflict::missingModifier),
              "Use Command, Control or Option with another key.");
    EXPECT_EQ(WindowSwitcherCopy::conflict(WindowShortcutConflict::modifierKey),
              "Choose a key other than a modifier key.");
    EXPECT_EQ(WindowSwitcherCopy::conflict(WindowShortcutConflict::appSwitcher),
              "Command-Tab is reserved for the macOS app switcher.");
    EXPECT_EQ(WindowSwitcherCopy::conflict(WindowShortcutConflict::existingDockShortcut),
              "This shortcut is reserved for Moorlane.");
    EXPECT_EQ(WindowSwitcherCopy::conflict(WindowShortcutConflict::invalidKey),
              "This stored shortcut is invalid.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

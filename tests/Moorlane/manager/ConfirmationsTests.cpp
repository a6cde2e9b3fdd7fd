// The questions the manager asks before it acts (texts, buttons, which key agrees), removing a
// dock after one, and the keyboard while a menu of the docks tracks.
#include "Moorlane/manager/DockManager.h"
#include "platform/sim/Desktop.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ManagerFixture;
using Confirmation = DockManager::Confirmation;
using platform::Alert;

// Puts the manager's questions to simulated dialogs: a test queues the number of a button, lets
// the manager ask, then compares the logged texts and the effect on settings or callbacks. An
// alert without a queued answer counts as closed, which means no. The menu tests build on the same
// started manager but replace its keyboard hooks with plain members, so they can follow who holds
// the keyboard before, during and after a menu.
class Confirmations : public ManagerFixture {
  protected:
    void SetUp() override {
        // The first dock shows the shared list.
        app.withoutSystemDockPreferences();
        hideSystemDock();
        start();
        reconcile();
        ASSERT_FALSE(manager->settings->docks.empty());
    }
    // What the dialogs showed: message, informative text, button titles.
    std::vector<std::vector<std::string>> shownAlerts() const {
        std::vector<std::vector<std::string>> shown;
        // The dialog log also holds calls that are not alerts, so only the modal runs are picked.
        // In each entry index 0 is the message, 1 the informative text, and the button titles
        // follow.
        for (const auto &call : app.desktop->log().calls("dialogs")) {
            if (call.name == "runModal") {
                shown.push_back(call.arguments);
            }
        }
        return shown;
    }
    // Serves one alert; a test that asks twice and wants two answers has to queue twice.
    void answer(int button) { app.desktop->queueAlert({.answer = {.response = button}}); }
};

TEST_F(Confirmations, EachQuestionHasItsTextsAndOnlyTheHideQuestionAgreesOnReturn) {
    // A copy, so the changes below shape the question without touching the settings. The unknown
    // display makes the text fall back to the identifier, and the dock's own items add the
    // sentence about its list.
    DockConfig dock = manager->settings->docks.front();
    dock.displayUUID = "D-UNKNOWN";
    dock.usesOwnItems = true;
    struct Case {
        Confirmation confirmation;
        platform::AlertStyle style;
        std::vector<std::string> shown;
        // Counted from 0 in the order of the titles: 1 is the second button, and no value means
        // that no button is marked.
        std::optional<std::size_t> destructive;
    };
    const Case cases[] = {
        {Confirmation::removeDock(dock),
         platform::AlertStyle::warning,
         {"Remove this dock?", "The dock disappears from “D-UNKNOWN”. Its own list is deleted.",
          "Cancel", "Remove Dock"},
         1},
        {Confirmation::openExecutable(Path("/home/a/build.sh")),
         platform::AlertStyle::warning,
         {"Open “build.sh”?",
          "This item is a program or a script, not a document: opening it runs it on your Mac. "
          "Open it only if you put it into the dock yourself and know what it does.",
          "Cancel", "Open"},
         std::nullopt},
        {Confirmation::overwritePreset(2, "Desk"),
         platform::AlertStyle::warning,
         {"Replace preset “Desk”?",
          "Slot 2 already holds a preset. It is replaced with the docks and settings on screen; "
          "its name stays. Right afterwards you can take this back with “Undo” in the settings "
          "window.",
          "Cancel", "Replace"},
         std::nullopt},
        {Confirmation::openAll(4),
         platform::AlertStyle::informational,
         {"Open 4 apps?", "", "Cancel", "Open"},
         std::nullopt},
        {Confirmation::tabCommand("Delete tab “Mail”?", "Its items go with it.", "Delete Tab"),
         platform::AlertStyle::warning,
         {"Delete tab “Mail”?", "Its items go with it.", "Cancel", "Delete Tab"},
         1},
        {Confirmation::hideSystemDockFromOutside(),
         platform::AlertStyle::informational,
         {"Use Moorlane instead of the macOS Dock?",
          "Moorlane hides the macOS Dock while the app is running. The macOS Dock restarts "
          "once. When you quit Moorlane, the macOS Dock returns.",
          "Use Moorlane", "Keep macOS Dock"},
         std::nullopt},
        {Confirmation::mirrorIsReadOnly(),
         platform::AlertStyle::informational,
         {"This dock shows your macOS Dock.", "Change it there – or turn it into an own list.",
          "OK", "Make Own List"},
         std::nullopt},
    };
    for (const Case &c : cases) {
        // The one question where Return agrees. Its refusal is the second button, so Escape needs
        // an explicit index 1 there, while the others leave it unset.
        const bool hides = c.confirmation.kind == Confirmation::Kind::hideSystemDockFromOutside;
        const auto made = manager->makeConfirmationAlert(c.confirmation);
        EXPECT_EQ(made.alert.style, c.style) << c.shown[0];
        EXPECT_EQ(made.destructiveButton, c.destructive) << c.shown[0];
        EXPECT_EQ(made.escapeButton, hides ? std::optional<std::size_t>(1) : std::nullopt);

        // Return, the other button, and closing the alert, through the simulated dialogs.
        const std::size_t before = shownAlerts().size();
        // Turns a button index into a dialog response. For removing a dock, Return is index 0,
        // “Cancel”, so the answer is no; 1 - 0 then gives “Remove Dock” and yes. The hide question
        // yields the reverse.
        answer(Alert::firstButton + static_cast<int>(made.returnButton));
        EXPECT_EQ(manager->confirm(c.confirmation), hides) << c.shown[0];
        answer(Alert::firstButton + static_cast<int>(1 - made.returnButton));
        EXPECT_EQ(manager->confirm(c.confirmation), !hides) << c.shown[0];
        // Nothing is queued for this third ask, so the alert is closed, and that is a no even for
        // the question where Return agrees.
        EXPECT_FALSE(manager->confirm(c.confirmation)) << c.shown[0];
        const auto shown = shownAlerts();
        // Three asks for each case, and each one must have shown an alert.
        ASSERT_EQ(shown.size(), before + 3);
        EXPECT_EQ(shown.back(), c.shown);
    }

    // A handler answers every question in place of the alert, the hiding one too.
    std::vector<Confirmation::Kind> asked;
    manager->confirmationHandler = [&](const Confirmation &confirmation) {
        asked.push_back(confirmation.kind);
        return true;
    };
    const std::size_t alerts = shownAlerts().size();
    for (const Case &c : cases) {
        EXPECT_TRUE(manager->confirm(c.confirmation));
    }
    EXPECT_EQ(asked.size(), std::size(cases));
    EXPECT_EQ(shownAlerts().size(), alerts);
}

TEST_F(Confirmations, RemovingADockAsksWithItsDisplaysNameAndRemovesOnlyOnYes) {
    const DockConfig dock = manager->settings->docks.front();
    const std::size_t docks = manager->settings->docks.size();
    // An empty name counts as unknown, so the question shows the display's identifier instead of
    // empty quotation marks.
    ASSERT_TRUE(manager->edit([&](DockSettings &s) { s.knownDisplays[dock.displayUUID] = ""; }));
    // Asked without a queued answer: the alert appears, but the dock stays.
    manager->removeDockAfterConfirmation(dock.id);
    ASSERT_EQ(shownAlerts().size(), 1U);
    EXPECT_NE(shownAlerts()[0][1].find("“" + dock.displayUUID + "”"), std::string::npos);
    EXPECT_EQ(manager->settings->docks.size(), docks);

    ASSERT_TRUE(
        manager->edit([&](DockSettings &s) { s.knownDisplays[dock.displayUUID] = "Desk"; }));
    // The second button, “Remove Dock”; the first is “Cancel”.
    answer(Alert::firstButton + 1);
    manager->removeDockAfterConfirmation(dock.id);
    EXPECT_NE(shownAlerts().back()[1].find("“Desk”"), std::string::npos);
    EXPECT_EQ(manager->settings->docks.size(), docks - 1);
    // The removal is already on disk when the call returns, not merely changed in memory.
    EXPECT_EQ(fileBytes(), manager->lastSavedData());

    // Gone already: no question, no change.
    const DockSettings now = manager->settings.value();
    manager->removeDockAfterConfirmation(dock.id);
    EXPECT_EQ(shownAlerts().size(), 2U);
    EXPECT_EQ(manager->settings.value(), now);
}

TEST_F(Confirmations, AnAskedTabCommandRunsOnlyWhenConfirmed) {
    int ran = 0;
    const ConfirmationRequest request{.id = "delete",
                                      .title = "Delete tab?",
                                      .message = "Its items go with it.",
                                      .confirmTitle = "Delete Tab",
                                      .action = [&] { ++ran; }};
    // Closed without an answer, so the action must not run; the same request confirmed below runs
    // it once.
    manager->ask(request);
    EXPECT_EQ(ran, 0);
    answer(Alert::firstButton + 1);
    manager->ask(request);
    EXPECT_EQ(ran, 1);
}

// The hooks are replaced after the base set-up, on a manager that is already running. They read
// and write the members below, so a test sets the starting state by assigning `active` and `key`,
// and sees any handover in `key`.
class MenuTracking : public Confirmations {
  protected:
    void SetUp() override {
        Confirmations::SetUp();
        panel = app.record->windows->makeWindow({});
        other = app.record->windows->makeWindow({});
        manager->menuKeyboard = {
            .appIsActive = [this] { return active; },
            .keyWindow = [this] { return key; },
            .makeKey = [this](const std::shared_ptr<platform::Window> &w) { key = w; },
            .orderOut = [](const std::shared_ptr<platform::Window> &) {},
        };
    }
    std::size_t holders() { return manager->keyFocus().stack().size(); }

    std::shared_ptr<platform::Window> panel, other, key;
    bool active = false;
};

TEST_F(MenuTracking, AnInactiveApplicationLendsTheMenuTheKeyboardAndGetsItBack) {
    key = other;
    // The keyboard goes from `other` to the panel for the length of the callback and back
    // afterwards. The callback's own result, 7, is passed through to the caller.
    const int result = manager->withTrackingMenu(panel, [&] {
        EXPECT_EQ(manager->menuTrackingDepth(), 1);
        EXPECT_EQ(key, panel);
        EXPECT_EQ(holders(), 1U);
        EXPECT_EQ(manager->keyFocus().stack().front().name, "menu");
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(key, other);
    EXPECT_EQ(holders(), 0U);
    EXPECT_EQ(manager->menuTrackingDepth(), 0);

    // An alert opened from the menu took the keyboard: it keeps it.
    const auto alert = app.record->windows->makeWindow({});
    // The keyboard is given back only if the panel still has it. Restoring `other` here would take
    // it from the alert; the menu's entry in the focus stack goes away all the same.
    manager->withTrackingMenu(panel, [&] { key = alert; });
    EXPECT_EQ(key, alert);
    EXPECT_EQ(holders(), 0U);

    // Active already, or the panel is key already: nothing is lent.
    active = true;
    key = other;
    manager->withTrackingMenu(panel, [&] {
        EXPECT_EQ(key, other);
        EXPECT_EQ(holders(), 0U);
    });
    active = false;
    key = panel;
    manager->withTrackingMenu(panel, [&] { EXPECT_EQ(holders(), 0U); });
    // Without a panel there is nothing to lend the keyboard to, yet the callback still runs.
    manager->withTrackingMenu(nullptr, [&] { EXPECT_EQ(holders(), 0U); });
}

TEST_F(MenuTracking, DeferredSelectionsRunOnceWhenTheOuterMenuClosesAlsoAfterAThrow) {
    const Uuid dock = manager->settings->docks.front().id;
    // The tab already on show is requested, which gives an identifier that certainly exists in
    // this dock.
    const auto shown = manager->settings->shownTab(dock);
    ASSERT_TRUE(shown);
    key = other;
    EXPECT_THROW(manager->withTrackingMenu(
                     panel,
                     [&] {
                         // A menu inside a menu: closing this one must not run the selection,
                         // because the outer one still tracks. Hence the one entry that is still
                         // waiting afterwards.
                         manager->withTrackingMenu(panel, [&] {
                             EXPECT_EQ(manager->requestTabSelection(shown->tabID, dock),
                                       DockManager::TabSelectionRequest::deferred);
                         });
                         EXPECT_EQ(manager->deferredTabSelections().size(), 1U);
                         // Leaves the outer menu by an exception instead of a return, so the
                         // checks below hold only if the clean-up also happens while the stack
                         // unwinds.
                         throw std::runtime_error("menu failed");
                     }),
                 std::runtime_error);
    // After the throw everything is back as before: no selection waiting, depth 0, no holder in
    // the focus stack and the keyboard with `other`. A leftover depth would make later selections
    // wait for a menu that is already gone.
    EXPECT_TRUE(manager->deferredTabSelections().empty());
    EXPECT_EQ(manager->menuTrackingDepth(), 0);
    EXPECT_EQ(holders(), 0U);
    EXPECT_EQ(key, other);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

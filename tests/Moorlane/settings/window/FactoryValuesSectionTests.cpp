// The restore-defaults section of the Appearance, Behaviour and Windows pages over a running
// manager, with its question asked by the settings window's alert: which fields move each page
// off its factory values, what a restore touches and keeps, cancelling, one undo step, and the
// toast only after an accepted change.
#include "Moorlane/settings/controls/FactoryValuesSection.h"

#include "tests/Moorlane/settings/window/SettingsWindowRig.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Each test edits the running manager's settings through its model, then looks at restore sections
// built in hosts of their own, outside the settings window. Sections and window share that one
// model, which is how a press in a section's host brings up a question that is answered in the
// window's host. The window therefore has to be shown before a restore is tried. Work is left to
// settle between steps, so each check sees the outcome of the step before it.
const std::string atFactory = "Everything on this page is at the values Moorlane came with.";
const std::string notAtFactory = "Sets everything on this page back to the values Moorlane came "
                                 "with. Your docks and lists stay as they are.";
// Stands for any recorded shortcut: the factory value of both shortcut fields is none, so setting
// this one is enough to move either of them off it.
const WindowSwitcherShortcut someShortcut{
    40, ShortcutModifiers{ShortcutModifiers::control, ShortcutModifiers::command}};

class FactoryValuesSectionTest : public SettingsWindowRig {
  protected:
    // The caller owns the host, which uses the fixture's main loop and fonts; held in a local of
    // the test body, it is gone before the fixture is torn down.
    std::unique_ptr<ui::Host> section(SettingsPage page) {
        auto host = std::make_unique<ui::Host>(FactoryValuesSection{manager->settingsModel(), page},
                                               app.time.mainLoop(), *app.record->fonts);
        host->tree();
        return host;
    }
    // Whether the section offers the restore: its subtitle and its button agree.
    bool offers(ui::Host &host) {
        // Lets pending updates run first, so the nodes looked up below reflect the latest edit.
        app.time.runUntilIdle();
        const ui::Node *button = host.find(ui::Query::label("Restore Defaults…"));
        EXPECT_NE(button, nullptr);
        // The expectation above does not stop the test, so a missing button must not be
        // dereferenced here; it counts as not offering.
        const bool enabled = button && button->enabled;
        // The expected subtitle is picked from the button's state, so a disagreement between the
        // two fails here although only the button's state is returned.
        EXPECT_NE(host.find(ui::Query::text(enabled ? notAtFactory : atFactory)), nullptr);
        return enabled;
    }
    // One call is one undo step however many fields the change sets, which lets the tests take a
    // whole edit back with a single undo.
    void edit(const std::function<void(DockSettings &)> &change) {
        model().mutate(std::nullopt, change);
        settle();
    }
    // Presses the section's button and answers the window's alert.
    void restore(ui::Host &host, const char *answer) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(host.click(ui::Query::label("Restore Defaults…")));
        settle();
        ASSERT_TRUE(model().confirmation());
        EXPECT_NE(this->host().find(ui::Query::text("Restore the defaults of this page?")),
                  nullptr);
        // The parameter hides the fixture's host(), hence this->: the section holds the button,
        // the window holds the alert. The answer has no ellipsis, unlike the section's button.
        ASSERT_TRUE(this->host().click(ui::Query::text(answer)));
        settle();
    }
};

TEST_F(FactoryValuesSectionTest, EachFieldMovesOnlyItsOwnPageOffItsFactoryValues) {
    show();
    // The fixture's document starts off the factory values; the magnified size is the one the
    // model remembers.
    model().setMagnifiedSize(DockSettings{}.magnifiedSize);
    edit([](DockSettings &s) {
        for (const SettingsPage page :
             {SettingsPage::appearance, SettingsPage::behaviour, SettingsPage::windows}) {
            SettingsModelState::applyFactoryValues(page, s);
        }
    });
    auto appearance = section(SettingsPage::appearance);
    auto behaviour = section(SettingsPage::behaviour);
    auto windows = section(SettingsPage::windows);
    // The baseline for the rows: if a section already offered its restore here, a row could not
    // show that its own field caused it.
    EXPECT_FALSE(offers(*appearance));
    EXPECT_FALSE(offers(*behaviour));
    EXPECT_FALSE(offers(*windows));

    // The page is the one section expected to offer a restore after the change. A null page equals
    // none of the three hosts, so all of them must stay at their factory values.
    const struct {
        const char *field;
        std::function<void(DockSettings &)> change;
        ui::Host *page;
    } rows[] = {
        {"spacing", [](DockSettings &s) { s.spacing = 0.2; }, appearance.get()},
        {"disabledBadgeBundleIDs",
         [](DockSettings &s) { s.disabledBadgeBundleIDs.push_back("com.example.mail"); },
         appearance.get()},
        {"autohide", [](DockSettings &s) { s.autohide = true; }, behaviour.get()},
        {"launcherShortcut", [](DockSettings &s) { s.launcherShortcut = someShortcut; },
         behaviour.get()},
        {"windowPlacement",
         [](DockSettings &s) { s.windowPlacement = WindowPlacementMode::mainDisplay; },
         windows.get()},
        {"windowSwitcherShortcut", [](DockSettings &s) { s.windowSwitcherShortcut = someShortcut; },
         windows.get()},
        // Neither page restores these.
        {"tabStripVisibility",
         [](DockSettings &s) { s.tabStripVisibility = TabStripVisibility::always; }, nullptr},
        {"magicSwitch", [](DockSettings &s) { s.magicSwitch = false; }, nullptr},
    };
    for (const auto &row : rows) {
        edit(row.change);
        for (ui::Host *page : {appearance.get(), behaviour.get(), windows.get()}) {
            // For spacing at 0.2 the appearance section must answer true, and the behaviour and
            // windows sections false.
            EXPECT_EQ(offers(*page), page == row.page) << row.field;
        }
        // Back to the baseline for the next row; otherwise the appearance section would still
        // offer its restore when autohide is tried.
        ASSERT_TRUE(model().undo()) << row.field;
        settle();
    }
}

TEST_F(FactoryValuesSectionTest, ARestoreAsksFirstIsOneStepAndKeepsWhatThePageDoesNotOwn) {
    show();
    auto windows = section(SettingsPage::windows);
    edit([](DockSettings &s) {
        s.windowSwitcherShortcut = someShortcut;
        s.windowPlacement = WindowPlacementMode::specificDisplay;
        s.windowPlacementDisplayUUID = "display-2";
        s.keepWindowsClear = false;
        s.magicSwitch = false;
    });
    // A copy, not a reference, so that it keeps the edited values while the manager's settings
    // change.
    const DockSettings before = *manager->settings;
    const std::size_t steps = model().undoStepCount();

    // Cancelled: nothing changes and no step is recorded.
    restore(*windows, "Cancel");
    EXPECT_FALSE(model().confirmation());
    EXPECT_EQ(*manager->settings, before);
    EXPECT_EQ(model().undoStepCount(), steps);
    EXPECT_FALSE(model().toast());
    EXPECT_TRUE(offers(*windows));

    restore(*windows, "Restore Defaults");
    EXPECT_FALSE(manager->settings->windowSwitcherShortcut);
    EXPECT_EQ(manager->settings->windowPlacement, WindowPlacementMode::system);
    EXPECT_FALSE(manager->settings->windowPlacementDisplayUUID);
    EXPECT_TRUE(manager->settings->keepWindowsClear);
    // Set to false by the same edit as the others, but not the page's to restore, so it keeps that
    // value.
    EXPECT_FALSE(manager->settings->magicSwitch);
    // Several fields went back, yet the history grew by a single step.
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    ASSERT_TRUE(model().toast());
    EXPECT_EQ(model().toast()->text, "Defaults restored");
    EXPECT_FALSE(offers(*windows));

    // One undo brings every field back.
    ASSERT_TRUE(model().undo());
    settle();
    EXPECT_EQ(*manager->settings, before);
    EXPECT_TRUE(offers(*windows));
}

TEST_F(FactoryValuesSectionTest, TheOtherPagesRestoreTheirOwnFieldsAndLeaveTheDocksOwnValues) {
    show();
    // Mixes fields of both pages with two that neither restores: the tab strip's visibility and
    // the dock's own icon size.
    edit([this](DockSettings &s) {
        s.spacing = 0.2;
        s.disabledBadgeBundleIDs = {"com.example.mail"};
        s.launcherShortcut = someShortcut;
        s.autohide = true;
        s.tabStripVisibility = TabStripVisibility::always;
        for (DockConfig &config : s.docks) {
            if (config.id == dock) {
                config.setUsesOwnIconSize(true);
                config.setIconSize(70);
            }
        }
    });
    auto appearance = section(SettingsPage::appearance);
    restore(*appearance, "Restore Defaults");
    EXPECT_EQ(manager->settings->spacing, DockSettings{}.spacing);
    EXPECT_TRUE(manager->settings->disabledBadgeBundleIDs.empty());
    ASSERT_TRUE(manager->settings->dock(dock));
    EXPECT_EQ(manager->settings->dock(dock)->iconSize(), 70);
    // Still set, as it belongs to the behaviour page, whose restore comes next.
    EXPECT_TRUE(manager->settings->launcherShortcut);

    auto behaviour = section(SettingsPage::behaviour);
    restore(*behaviour, "Restore Defaults");
    EXPECT_FALSE(manager->settings->launcherShortcut);
    EXPECT_FALSE(manager->settings->autohide);
    EXPECT_EQ(manager->settings->tabStripVisibility, TabStripVisibility::always);
}

TEST_F(FactoryValuesSectionTest, ARefusedRestoreShowsNoToast) {
    show();
    edit([](DockSettings &s) { s.keepWindowsClear = false; });
    // Read-only comes after the edit, which has to go through for the page to have something to
    // restore.
    manager->enterReadOnly("Read-only for the test.");
    settle();
    auto windows = section(SettingsPage::windows);
    // The question is still asked while read-only; the change is refused only once the answer
    // accepts it.
    restore(*windows, "Restore Defaults");
    EXPECT_FALSE(manager->settings->keepWindowsClear);
    // Another toast may be showing; only the one announcing success is ruled out.
    EXPECT_FALSE(model().toast() && model().toast()->text == "Defaults restored");
    EXPECT_TRUE(offers(*windows));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

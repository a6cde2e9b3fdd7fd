// The macOS Dock page's "Display" section over a running manager's pin feature: when it shows,
// what each report shows (symbols, the edge choice, the one-display note, guidance, the pin
// entry), its two settings writes as undoable steps, the refresh when it comes on screen, on a
// settings change and on a plan change but not on a plain redraw, and nothing without a pin
// feature.
#include "Moorlane/settings/systemdock/PinDisplaySection.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/ManagerBackend.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using Presence = SystemDockReport::Presence;

class PinDisplaySectionTest : public ManagerFixture {
  protected:
    void SetUp() override {
        // Set before start(), so that starting the manager already runs with the silent log.
        manager->seams.log = [](const std::string &) {};
        start();
        pin = manager->pin();
        ASSERT_TRUE(pin);
        // A refresh of the report asks this provider once, so counting its calls counts refreshes.
        // It is installed after start(), which leaves whatever starting itself read out of the
        // count.
        pin->separateSpacesProvider = [this] {
            ++refreshes;
            return separateSpaces;
        };
    }
    // Replaces a host left from before and settles at once, so the refresh on coming on screen is
    // over when this returns. A report given to show() afterwards is not overwritten by it.
    void open() {
        host = std::make_unique<ui::Host>(PinDisplaySection{manager->settingsModel()},
                                          app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    // Two rounds of loop and layout: the first layout can post work, such as a refresh, whose
    // result the second one has to draw. Needs an open host.
    void settle() {
        app.time.runUntilIdle();
        host->layout({640, 1600});
        app.time.runUntilIdle();
        host->layout({640, 1600});
    }
    // Shows the report as the feature's, as a refresh would have published it.
    void show(const SystemDockReport &report) {
        // Goes straight to the published value without calling the provider, so it leaves the
        // count of refreshes alone. The next real refresh may replace the report.
        pin->reports.report.set(report);
        settle();
    }
    bool shows(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    bool section() { return host->find(ui::Query::probe("systemDock.pin")) != nullptr; }

    // Builds displays “U-0”, “U-1” and so on, named “Screen 0”, “Screen 1”; the first is both the
    // main display and the macOS Dock's home. With 0 there are no displays and no home. The other
    // fields keep their defaults, which the tests change one at a time.
    static SystemDockReport report(int displays) {
        SystemDockReport r;
        for (int i = 0; i < displays; ++i) {
            r.displays.push_back({"U-" + std::to_string(i), "Screen " + std::to_string(i), i == 0});
        }
        // The optional is spelled out because a string literal and nullopt have no common type for
        // the conditional operator.
        r.homeDisplayUUID = displays ? std::optional<std::string>("U-0") : std::nullopt;
        r.presence = Presence::visible;
        return r;
    }

    // Declared before the host, so the host with its section is destroyed first and the feature
    // after it.
    std::shared_ptr<PinFeature> pin;
    std::unique_ptr<ui::Host> host;
    int refreshes = 0;
    bool separateSpaces = true;
};

const char *oneDisplay =
    "Only one display is connected, so the macOS Dock cannot go anywhere else.";

TEST_F(PinDisplaySectionTest, WhatEachReportShows) {
    open();
    show(report(1));
    EXPECT_FALSE(section()) << "one display, a readable setting, no pin entry";

    SystemDockReport unreadable = report(1);
    // This one change against the report before brings up the whole section, including the edge
    // choice and the note about a single display.
    unreadable.canReadEdge = false;
    show(unreadable);
    ASSERT_TRUE(section());
    EXPECT_TRUE(shows("The macOS Dock is on “Screen 0” right now, at the bottom edge."));
    EXPECT_TRUE(shows("Kept free for the macOS Dock"));
    EXPECT_TRUE(shows("Nothing right now."));
    EXPECT_NE(host->find(ui::Query::probe("pin.edgeChoice")), nullptr);
    EXPECT_TRUE(shows(oneDisplay));

    SystemDockReport hidden = report(3);
    hidden.presence = Presence::hiddenByMoorlane;
    // The reserved entry carries just the UUID “U-1”; the line expected below proves that it is
    // turned into the display's name “Screen 1”.
    hidden.reserved = {{"U-1", DockEdge::left, HiddenReason::systemDockKept, true}};
    show(hidden);
    // The symbol is drawn as an image and not as text, so its name is searched for in the dump of
    // the tree.
    EXPECT_NE(host->dump().find("eye.slash"), std::string::npos);
    EXPECT_TRUE(shows("Left edge of “Screen 1”"));
    EXPECT_EQ(host->find(ui::Query::label("Choosing the display of the macOS Dock")), nullptr)
        << "no guidance while the macOS Dock is hidden";
    // The edge is readable again in this report, so there is nothing for the user to choose.
    EXPECT_EQ(host->find(ui::Query::probe("pin.edgeChoice")), nullptr);

    SystemDockReport sideways = report(2);
    sideways.edge = DockEdge::left;
    show(sideways);
    // The guidance has to be unfolded first. Otherwise the missing sentence below would prove
    // nothing; the button found after it shows that the guidance really is open.
    ASSERT_TRUE(host->click(ui::Query::label("Choosing the display of the macOS Dock")));
    settle();
    // Pushing down against the bottom edge is advice for a macOS Dock at the bottom, and this one
    // is at the left.
    EXPECT_FALSE(shows("To move the macOS Dock to another display, push the pointer against the "
                       "bottom edge of that display and keep pushing down until the Dock appears. "
                       "Moorlane then makes room there."));
    EXPECT_NE(host->find(ui::Query::probe("pin.openDesktopAndDock")), nullptr);

    SystemDockReport shared = report(2);
    shared.separateSpaces = false;
    show(shared);
    EXPECT_TRUE(shows("“Displays have separate Spaces” is off, so macOS shows its Dock only on the "
                      "main display (“Screen 0”)."));
}

TEST_F(PinDisplaySectionTest, TheEdgeChoiceAndTurningTheEntryOffAreUndoableSteps) {
    // Both entries are set before the section opens and before the steps are counted, so this edit
    // is not part of the differences checked below.
    ASSERT_TRUE(manager->edit([](DockSettings &s) {
        s.pinSystemDock = true;
        s.systemDockEdgeChoice = DockEdge::right;
    }));
    open();
    // No display is connected and none is stored for the entry, which is why the sentence below
    // has nothing between its quotation marks.
    SystemDockReport r = report(0);
    // The edge choice needs an unreadable edge and the “Turn the Entry Off” button needs the pin
    // request, so the report carries both.
    r.canReadEdge = false;
    r.pinRequested = true;
    r.edgeChoice = DockEdge::right;
    show(r);
    EXPECT_TRUE(shows("The settings file contains “pinSystemDock” (keep the macOS Dock on “”). "
                      "This version of Moorlane cannot hold the macOS Dock, so the entry has no "
                      "effect."));
    SettingsModel &model = *manager->settingsModel();
    const std::size_t steps = model.undoStepCount();

    ASSERT_TRUE(host->click(ui::Query::label("Automatic (edge of the macOS Dock)")));
    app.time.runUntilIdle();
    // “Automatic” clears the stored choice instead of storing an edge, and it leaves the pin entry
    // as it was.
    EXPECT_EQ(manager->settings->systemDockEdgeChoice, std::nullopt);
    EXPECT_TRUE(manager->settings->pinSystemDock);
    EXPECT_EQ(model.undoStepCount(), steps + 1);

    // The click changed the settings, and a settings change makes the shown section refresh, which
    // can replace the report made by hand. Showing it again keeps the next button on screen.
    show(r);
    ASSERT_TRUE(host->click(ui::Query::label("Left")));
    app.time.runUntilIdle();
    EXPECT_EQ(manager->settings->systemDockEdgeChoice, DockEdge::left);

    show(r);
    ASSERT_TRUE(host->click(ui::Query::label("Turn the Entry Off")));
    app.time.runUntilIdle();
    EXPECT_FALSE(manager->settings->pinSystemDock);
    EXPECT_EQ(manager->settings->systemDockEdgeChoice, DockEdge::left) << "nothing else touched";
    // Three clicks make three steps in all. Undoing one of them brings back the pin entry, the
    // last thing changed.
    EXPECT_EQ(model.undoStepCount(), steps + 3);
    ASSERT_TRUE(model.undoLastStep());
    EXPECT_TRUE(manager->settings->pinSystemDock);
}

TEST_F(PinDisplaySectionTest, ComingOnScreenRefreshesAndAPlainRedrawDoesNot) {
    app.time.runUntilIdle();
    // Taken once the loop is idle, so work left over from starting is not mistaken for the
    // section's own refresh.
    const int before = refreshes;
    open();
    EXPECT_EQ(refreshes, before + 1);
    host->invalidate();
    settle();
    EXPECT_EQ(refreshes, before + 1);
}

// Each trigger of the shown section refreshes the report once more than the same change does
// with nothing shown (the manager may read the macOS Dock on its own for it).
TEST_F(PinDisplaySectionTest, ASettingsChangeAndAPlanChangeEachRefreshOnceWhileShown) {
    SettingsModel &model = *manager->settingsModel();
    // Counted up on each call, so one change never repeats the size that the change before it set.
    int size = 40;
    // Makes one change and returns how many refreshes it caused. It works with and without a host,
    // so the same steps give both the baseline and the count while the section is shown.
    const auto changeSettings = [&] {
        const int before = refreshes;
        model.mutate(std::nullopt, [&](DockSettings &s) { s.iconSize = ++size; });
        app.time.runUntilIdle();
        // The baselines run before open(), when there is no host and settle() would dereference
        // null.
        if (host) {
            settle();
        }
        return refreshes - before;
    };
    bool overlap = false;
    const auto changePlan = [&] {
        const int before = refreshes;
        // Flipped on each call, so the plan differs from the last one set: true on the first call,
        // false on the second. An equal plan would not count as a change.
        overlap = !overlap;
        manager->coexistence.set(
            Coexistence::Plan{.mode = Coexistence::Mode::avoid,
                              .reason = Coexistence::Reason::userKeepsSystemDock,
                              .overlapAccepted = overlap});
        // Setting the plan on the manager is not enough here: the model has to read it and publish
        // before the section can notice.
        model.refreshEnvironment();
        app.time.runUntilIdle();
        if (host) {
            settle();
        }
        return refreshes - before;
    };
    // Both baselines must be measured before open(), because afterwards the section's own refresh
    // would be part of them.
    const int bySettingsAlone = changeSettings();
    const int byPlanAlone = changePlan();

    open();
    EXPECT_EQ(changeSettings(), bySettingsAlone + 1);
    EXPECT_EQ(changePlan(), byPlanAlone + 1);
    // Repeated after a plan change to show that the two triggers do not add up: a settings change
    // still costs one refresh more, not two.
    EXPECT_EQ(changeSettings(), bySettingsAlone + 1);
    // A publication that changed neither the settings nor the plan asks for nothing.
    const int before = refreshes;
    model.refreshEnvironment();
    settle();
    EXPECT_EQ(refreshes, before);
}

TEST_F(PinDisplaySectionTest, WithoutAPinFeatureTheSectionIsEmpty) {
    // A backend that has no reports still hands out a value, and for that value the section is
    // hidden.
    EXPECT_FALSE(PinDisplaySection::isShown(PinSettingsBackend::noReports().report.value()));
    open();
    show(report(2));
    // The counterpart to the checks at the end: with the feature reachable, this very report does
    // show the section.
    ASSERT_TRUE(section());
    // The model outlives its manager: the backend reaches no pin feature any more.
    const std::shared_ptr<SettingsModel> model = manager->settingsModel();
    host.reset();
    manager->shutdown();
    // The fixture's pin still keeps the old feature object alive, so the section ends up empty
    // because the model no longer reaches the feature, not because the object is gone.
    manager = DockManager::make();
    // Declared after the model, so this host is destroyed before the model its section uses.
    ui::Host orphan(PinDisplaySection{model}, app.time.mainLoop(), *app.record->fonts);
    orphan.layout({640, 1600});
    app.time.runUntilIdle();
    EXPECT_EQ(orphan.find(ui::Query::probe("systemDock.pin")), nullptr);
    EXPECT_EQ(orphan.find(ui::Query::text("Kept free for the macOS Dock")), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

// Test support: a dock manager over the simulated application, with its settings in the test's
// own home folder, started on virtual time, and what the tests read of its settings file.
#pragma once

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "foundation/Bytes.h"
#include "platform/desktop/Screens.h"
#include "platform/files/Files.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopWorld.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace moorlane::testing {

class ManagerFixture : public ::testing::Test {
  protected:
    Path folder() const { return app.temp.path() / "home/.config/Moorlane"; }
    // Puts the simulated pointer at a point of the screen (origin bottom left).
    void movePointer(Point screenPoint) {
        app.desktop->change([&](platform::sim::DesktopWorld &world) {
            world.input.pointer =
                platform::toListSpace(Rect{screenPoint, {0, 0}}, world.firstScreenHeight()).origin;
        });
    }
    // What the application asks for; the file written is the current-schema sibling.
    Path requested() const { return folder() / "settings.json"; }
    Path settingsFile() const { return folder() / "settings.tabs-v4.json"; }

    std::optional<Bytes> fileBytes() const {
        auto bytes = app.record->files->read(settingsFile(), 8 * 1024 * 1024);
        return bytes ? std::optional<Bytes>(*bytes) : std::nullopt;
    }
    void writeFile(std::string_view text) const {
        ASSERT_TRUE(app.record->files->replace(settingsFile(), Bytes(text.begin(), text.end()),
                                               {.mode = 0600}));
    }

    // The macOS Dock as hidden by the application: it leaves every edge to the docks.
    void hideSystemDock() {
        manager->seams.systemDockEdgeProvider = [](const DisplayInfo &) {
            return std::optional<DockEdge>();
        };
        manager->seams.systemDockSightingProvider = [] {
            return SystemDockLocator::Sighting{.hiddenByMoorlane = true};
        };
    }
    void start() {
        manager->start(requested());
        app.time.runUntilIdle();
    }
    // Past the quiet period after start: the displays are reconciled and the panels built.
    void reconcile() { app.time.advance(2.5); }
    // Started and reconciled with the macOS Dock hidden, the first dock showing the shared
    // tabs; that dock's ID.
    Uuid startOnSharedTabs() {
        hideSystemDock();
        start();
        reconcile();
        const Uuid dock = manager->settings->docks.front().id;
        // A first launch that reads the macOS Dock's list has that dock show it.
        if (!manager->shownContent(dock) || manager->settings->isMirroringSystemDock(dock)) {
            EXPECT_TRUE(manager->edit([&](DockSettings &s) {
                s.setContentSource(DockContentSource::shared, dock, std::nullopt, "General");
            }));
        }
        return dock;
    }

    // The tab strip always shown, with shared tabs of these names added after the first.
    void addSharedTabsOnStrip(std::initializer_list<const char *> names) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.tabStripVisibility = TabStripVisibility::always;
            for (const char *name : names) {
                DockTab tab;
                tab.id = Uuid::random();
                tab.name = name;
                s.sharedTabs.tabs.push_back(tab);
            }
        }));
        app.time.runUntilIdle();
    }
    std::vector<std::string> noticeTexts() const {
        std::vector<std::string> texts;
        for (const auto &entry : manager->noticeLog.value()) {
            texts.push_back(entry.text);
        }
        return texts;
    }

    SimulatedApplication app;
    std::shared_ptr<DockManager> manager = DockManager::make();
};

} // namespace moorlane::testing

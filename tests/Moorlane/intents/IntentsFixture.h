// Test support for the Shortcuts actions: a started dock manager over the simulated application
// (one display, "Simulated Display", with the first-run bottom dock), and helpers that shape its
// settings through the manager's own funnel.
#pragma once

#include "Moorlane/intents/DockEntities.h"
#include "Moorlane/manager/DockManager.h"
#include "core/model/DockZone.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <functional>
#include <memory>
#include <string>

namespace moorlane::testing {

class IntentsFixture : public ManagerFixture {
  protected:
    void SetUp() override {
        // The docks here show the shared list.
        app.withoutSystemDockPreferences();
        hideSystemDock();
        start();
        reconcile();
        ASSERT_FALSE(manager->displays->empty());
        ASSERT_EQ(manager->settings->docks.size(), 1u);
    }

    const std::string &display() const { return manager->displays->front().uuid; }
    const DockConfig &dock(std::size_t n) const { return manager->settings->docks.at(n); }
    DockEntity entity(std::size_t n) const { return {dock(n).id, "the entity's name"}; }

    void change(const std::function<void(DockSettings &)> &edit) {
        ASSERT_TRUE(manager->edit(edit));
        app.time.runUntilIdle();
    }
    // An edge dock on a display that is not connected, its name remembered (or not).
    void addDisconnectedDock(const std::string &uuid, std::optional<std::string> name,
                             DockEdge edge) {
        change([&](DockSettings &s) {
            if (name) {
                s.knownDisplays[uuid] = *name;
            }
            s.docks.emplace_back(DockConfig::Init{
                .id = Uuid::random(), .displayUUID = uuid, .edge = edge, .usesOwnItems = false});
        });
    }
    // A free Action Pad on the display holding these tiles; its ID.
    Uuid addActionPad(std::vector<DockItem> tiles) {
        std::optional<Uuid> id;
        change([&](DockSettings &s) {
            id = s.addFreeDock(display(), DockZone(Rect{{0, 0}, {0.3, 0.3}}), true);
            ASSERT_TRUE(id);
            for (DockConfig &config : s.docks) {
                if (config.id == *id) {
                    config.ownTabs.set()->tabs.front().layout.items = std::move(tiles);
                }
            }
        });
        return id.value_or(Uuid());
    }
    static DockItem actionTile(DockActionKind kind, std::optional<std::string> name = {}) {
        return DockItem{.id = Uuid::random(),
                        .kind = DockItemKind::action,
                        .name = std::move(name),
                        .action = DockAction(kind)};
    }
    // Every later write of the settings folder fails.
    void refuseWrites() {
        inner_ = std::move(app.record->files);
        auto made = std::make_unique<platform::sim::FaultyFiles>(*inner_);
        for (const platform::sim::FileOp op :
             {platform::sim::FileOp::replace, platform::sim::FileOp::makeFolder,
              platform::sim::FileOp::moveNoReplace, platform::sim::FileOp::renameNoReplace,
              platform::sim::FileOp::copyNoReplace, platform::sim::FileOp::openForAppending,
              platform::sim::FileOp::writeOpened, platform::sim::FileOp::stage,
              platform::sim::FileOp::publish}) {
            made->failAlways(op, "*", ENOSPC);
        }
        app.record->files = std::move(made);
    }

  private:
    std::unique_ptr<platform::Files> inner_;
};

} // namespace moorlane::testing

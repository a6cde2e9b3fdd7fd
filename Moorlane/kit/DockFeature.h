// The two protocols through which the dock manager hosts its features and every bar reports its
// pointer, click, drag and menu events to them. Every operation has an empty default, so a feature
// implements only what it needs.
//
//     class ShelfFeature final : public DockFeature {
//       public:
//         std::string_view name() const override { return "shelf"; }
//         void start(const std::shared_ptr<DockManager> &manager) override { manager_ = manager; }
//       private:
//         std::weak_ptr<DockManager> manager_;   // never strong: the manager owns the feature
//     };
//
// The manager calls every operation on the main thread, always to all of its features in their
// fixed order, so a later feature sees what an earlier one did in the same pass.
#pragma once

#include "Moorlane/kit/BarInteraction.h"
#include "Moorlane/support/DisplayInfo.h"
#include "Moorlane/tiles/Tile.h"

#include <memory>
#include <string_view>
#include <vector>

namespace moorlane {

class DockManager;
class DockSettings;
class RebuildPlan;

class BarObserver {
  public:
    virtual ~BarObserver() = default;

    virtual void pointerMoved(const BarInteraction &) {}
    virtual void hoverEnded(const Uuid & /*dockID*/) {}
    // True: the observer handled the press and nothing else may act on it.
    virtual bool mouseDown(const BarInteraction &) { return false; }
    // Items for a context menu.
    virtual std::vector<MenuSection> menuSections(const BarInteraction &) { return {}; }
    virtual void dragBegan(const Uuid & /*dockID*/) {}
    virtual void dragEnded(const Uuid & /*dockID*/) {}
    // A bar was given its tiles during a rebuild.
    virtual void barConfigured(const Uuid & /*dockID*/, const std::vector<Tile> & /*tiles*/) {}
    // A rebuild of all panels finished.
    virtual void barsRebuilt() {}
    virtual void barWillClose(const Uuid & /*dockID*/) {}
};

class DockFeature {
  public:
    virtual ~DockFeature() = default;

    // A short fixed identifier; nothing dispatches on it.
    virtual std::string_view name() const = 0;
    // The runtime started: install observers, timers and state. The feature keeps the manager
    // weakly.
    virtual void start(const std::shared_ptr<DockManager> &manager) = 0;
    // Release everything start installed.
    virtual void shutdown() {}
    // Periodic work; `now` is monotonic seconds.
    virtual void tick(double /*now*/) {}
    // The connected displays were reconciled; the current list.
    virtual void displaysChanged(const std::vector<DisplayInfo> & /*displays*/) {}
    // New settings were published.
    virtual void settingsChanged(const DockSettings & /*from*/, const DockSettings & /*to*/) {}
    // The published runtime environment changed.
    virtual void environmentChanged() {}
    // Adds this feature's wishes to the plan of a panel rebuild.
    virtual void contribute(RebuildPlan & /*plan*/, const std::vector<DisplayInfo> & /*displays*/,
                            const DockSettings & /*settings*/) {}
    // The receiver of bar events; read again at each delivery.
    virtual BarObserver *barObserver() { return nullptr; }
};

} // namespace moorlane

#include "Moorlane/manager/ManagerStacksHost.h"

#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/IconCache.h"
#include "Moorlane/support/ItemFactory.h"
#include "control/store/EnvironmentProbe.h"
#include "core/coexistence/SystemDockContents.h"

#include <algorithm>

namespace moorlane {

namespace {

class ManagerStacksHost final : public StacksHost {
  public:
    explicit ManagerStacksHost(std::weak_ptr<DockManager> manager) : manager_(std::move(manager)) {}

    const DockSettings *settings() override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown() ? &manager->settings.value() : nullptr;
    }
    std::unordered_set<ContentContext> visibleTabContexts() override {
        const auto manager = manager_.lock();
        return manager ? manager->visibleTabContexts() : std::unordered_set<ContentContext>{};
    }
    void rebuildPanels() override {
        const auto manager = manager_.lock();
        if (manager && !manager->didShutDown()) {
            manager->rebuildPanels();
        }
    }
    void removeBitmaps(std::string_view keyPrefix) override {
        IconCache::shared().removeBitmaps(keyPrefix);
    }
    ImageRef stackIcon(const std::vector<ImageRef> &top) override {
        return TileIconComposer::stackIcon(top);
    }
    std::optional<Path> resolvedURL(const DockItem &item) override {
        return ItemFactory::resolvedURL(item);
    }
    double largestBackingScale() override {
        const auto manager = manager_.lock();
        double largest = 0;
        if (manager) {
            for (const DisplayInfo &display : manager->displays.value()) {
                largest = std::max(largest, display.screen.backingScale);
            }
        }
        return largest > 0 ? largest : 2;
    }

    bool dropsIntoFoldersAvailable() override {
        const auto manager = manager_.lock();
        return manager && !manager->didShutDown() && manager->settings.value().dropIntoFolders &&
               manager->environment().availability(Capability::dropIntoFolders).isAvailable();
    }
    // The bars do not pass the keys held during a drag yet; the drag source's mask already
    // limits a drag with Option held to copies.
    FileDropPlanner::Modifiers heldModifiers() override { return {}; }
    void setBusy(const Uuid &dockID, const std::string &tileIdentity, bool busy) override {
        const auto manager = manager_.lock();
        const auto controller = manager ? manager->controller(dockID) : nullptr;
        if (!controller) {
            return;
        }
        DockBarView &bar = controller->barView();
        if (busy) {
            bar.busyIdentities.insert(tileIdentity);
        } else {
            bar.busyIdentities.erase(tileIdentity);
        }
        bar.applyLayout();
    }
    std::optional<std::pair<Uuid, Uuid>> shownTab(const Uuid &dockID) override {
        const auto manager = manager_.lock();
        if (!manager) {
            return std::nullopt;
        }
        const auto shown = manager->settings.value().shownTab(dockID);
        return shown ? std::optional(std::pair(shown->setID, shown->tabID)) : std::nullopt;
    }
    void flash(const std::string &text, const std::optional<Uuid> &dockID) override {
        const auto manager = manager_.lock();
        if (!manager) {
            return;
        }
        std::shared_ptr<DockPanelController> controller =
            dockID ? manager->controller(*dockID) : nullptr;
        if (!controller) {
            for (const auto &dock : manager->settings.value().docks) {
                if ((controller = manager->controller(dock.id))) {
                    break;
                }
            }
        }
        if (controller) {
            controller->flash(text);
        }
    }
    void announce(const std::string &text) override {
        if (const auto manager = manager_.lock()) {
            manager->announce(text);
        }
    }
    void report(const std::string &text, const std::optional<Uuid> &dockID, bool sound) override {
        if (const auto manager = manager_.lock()) {
            manager->report(text, dockID, sound);
        }
    }
    bool isProtectedFolder(const Path &folder) override {
        return SystemDockContents::isProtectedFolder(
            folder.native(), EnvironmentProbe::shared().realHomeDirectory());
    }

  private:
    std::weak_ptr<DockManager> manager_;
};

} // namespace

std::shared_ptr<StacksHost> stacksHost(const std::shared_ptr<DockManager> &manager) {
    return std::make_shared<ManagerStacksHost>(manager);
}

} // namespace moorlane

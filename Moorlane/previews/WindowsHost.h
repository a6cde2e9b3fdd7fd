// The dock manager as the window features see it, held weakly by its implementation: once the
// manager is gone it grants no access, gives no settings and does nothing.
#pragma once

#include "Moorlane/support/DisplayInfo.h"
#include "Moorlane/tiles/ActivationContext.h"
#include "core/environment/Availability.h"
#include "core/environment/Capability.h"
#include "core/model/ContentContext.h"
#include "foundation/Uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class Window;
}
class DockPanelController;
class DockSettings;
class PopoverCoordinator;
struct Tile;

class WindowsHost {
  public:
    // True: the click on the application tile was handled.
    using AppActivator =
        std::function<bool(const Tile &, const Uuid &dockID, const ActivationContext &)>;

    virtual ~WindowsHost() = default;

    virtual bool runtimeAccessGranted() const = 0;
    // Changes whenever runtimeAccessGranted() does, so that late answers are recognised.
    virtual std::uint64_t runtimeAccessGeneration() const = 0;
    // nullptr once the manager is gone.
    virtual const DockSettings *settings() const = 0;
    // The manager's environment; unavailable once the manager is gone.
    virtual Availability availability(Capability capability) const = 0;
    virtual Availability usable(Capability capability) const = 0;
    // Opens or activates the tile's application.
    virtual void launch(const Tile &tile, const Uuid &dockID, bool hidingOthers) = 0;
    // A short notice next to the dock, without sound.
    virtual void report(const std::string &text, const std::optional<Uuid> &dockID) = 0;
    // Installs (an empty hook clears) what a click on an application tile asks first.
    virtual void setAppActivator(AppActivator activator) = 0;

    // ---- What the hover previews place their panel by. Without a manager each answers
    // nothing and does nothing.

    // The dock's panel controller; none when the dock is not shown.
    virtual std::shared_ptr<DockPanelController> controller(const Uuid & /*dockID*/) const {
        return nullptr;
    }
    virtual PopoverCoordinator *popovers() const { return nullptr; }
    virtual std::vector<DisplayInfo> displays() const { return {}; }
    // The tab the dock shows now with its selection generation; none when it shows none.
    virtual std::optional<RenderContext> renderContext(const Uuid & /*dockID*/) const {
        return std::nullopt;
    }
    // The dock still shows exactly that content.
    virtual bool stillShows(const RenderContext & /*render*/) const { return false; }
    // Opens the settings window on the named page.
    virtual void showSettingsPage(const std::string & /*page*/) {}
    // Runs the body, which tracks a menu, inside the manager's menu tracking, the window taking
    // the keyboard while the application is not active.
    virtual void trackMenu(const std::shared_ptr<platform::Window> & /*window*/,
                           const std::function<void()> &body) {
        body();
    }
};

} // namespace moorlane

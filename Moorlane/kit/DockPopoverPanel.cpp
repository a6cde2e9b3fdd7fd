#include "Moorlane/kit/DockPopoverPanel.h"

#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/windows/WindowSystem.h"

#include <stdexcept>
#include <utility>

namespace moorlane {

DockPopoverPanel::Services DockPopoverPanel::Services::system() {
    platform::Platform &live = platform::Platform::current();
    return {
        .makeWindow = [](const platform::WindowStyle &style) -> std::shared_ptr<platform::Window> {
            platform::WindowSystem *windows = platform::Platform::current().windows.get();
            return windows ? windows->makeWindow(style) : nullptr;
        },
        .dockWindowLevel = live.windowServer ? live.windowServer->dockWindowLevel() : 0,
    };
}

DockPopoverPanel::DockPopoverPanel(Services services) {
    using Behavior = platform::CollectionBehavior;
    if (services.makeWindow) {
        window_ = services.makeWindow({
            .nonactivatingPanel = true,
            .borderless = true,
            .level = services.dockWindowLevel + levelAboveDocks,
            .collectionBehavior = Behavior::docksBesideFullScreen,
        });
    }
    if (!window_) {
        throw std::logic_error("DockPopoverPanel needs a window system");
    }
    window_->setOpaque(false);
    window_->setClearBackground(true);
    window_->setHasShadow(true);
    window_->setHidesOnDeactivate(false);
    window_->setMovable(false);
    window_->setCanBecomeKey([allows = std::weak_ptr<bool>(allowsKeyFocus_)] {
        const auto flag = allows.lock();
        return flag != nullptr && *flag;
    });
}

DockPopoverPanel::~DockPopoverPanel() {
    if (window_) {
        window_->orderOut();
    }
}

} // namespace moorlane

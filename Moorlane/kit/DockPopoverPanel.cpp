/*
 * Creates the window for tile popovers through replaceable services and hides it when the panel
 * object goes away. Construction either yields a window or throws, which is why window() can
 * dereference without a test.
 */
#include "Moorlane/kit/DockPopoverPanel.h"

#include "Moorlane/kit/SystemWindows.h"
#include "platform/windows/WindowSystem.h"

#include <stdexcept>
#include <utility>

namespace moorlane {

DockPopoverPanel::Services DockPopoverPanel::Services::system() {
    return {
        .makeWindow = systemWindows::make,
        .dockWindowLevel = systemWindows::dockLevel(),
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
    // The rule holds the flag weakly: once the panel is destroyed the lock fails and the answer is
    // no.
    window_->setCanBecomeKey([allows = std::weak_ptr<bool>(allowsKeyFocus_)] {
        const auto flag = allows.lock();
        return flag != nullptr && *flag;
    });
}

DockPopoverPanel::~DockPopoverPanel() {
    if (window_) {
        // Hidden explicitly, because a holder of sharedWindow() can keep the window alive beyond
        // the panel.
        window_->orderOut();
    }
}

} // namespace moorlane

/*
 * Builds the style a dock window is created with, then applies the remaining window traits, ending
 * with a key rule the panel can switch later.
 */
#include "Moorlane/docks/DockPanel.h"

#include <utility>

namespace moorlane {

platform::WindowStyle DockPanel::style(std::int64_t dockWindowLevel) {
    return {
        .nonactivatingPanel = true,
        .borderless = true,
        .level = dockWindowLevel + levelAboveSystemDock,
        .collectionBehavior = platform::CollectionBehavior::docksBesideFullScreen,
    };
}

DockPanel::DockPanel(std::shared_ptr<platform::Window> window) : window_(std::move(window)) {
    if (!window_) {
        return;
    }
    window_->setCollectionBehavior(platform::CollectionBehavior::docksBesideFullScreen);
    window_->setOpaque(false);
    window_->setClearBackground(true);
    window_->setHasShadow(false);
    window_->setHidesOnDeactivate(false);
    window_->setMovable(false);
    window_->setAcceptsMouseMovedEvents(true);
    // The lambda holds its own copy of the shared pointer, so setAllowsKeyFocus changes the answer
    // without installing the rule again.
    window_->setCanBecomeKey([allows = allowsKeyFocus_] { return *allows; });
}

} // namespace moorlane

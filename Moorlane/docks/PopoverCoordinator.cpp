/*
 * Runs one popover at a time through present() and dismiss(). Presenting closes the previous
 * popover, takes key focus if asked, shows the panel and installs the event monitors; dismissing
 * takes all of that back and then tells the popover and the observer. The monitor handlers and
 * barChanged() close through dismiss() as well, so the shared state is cleared in one place.
 */
#include "Moorlane/docks/PopoverCoordinator.h"

#include "Moorlane/kit/DockPopoverPanel.h"
#include "platform/Platform.h"
#include "platform/input/EventMonitors.h"
#include "platform/input/KeyCodes.h"
#include "platform/windows/Window.h"

#include <utility>

namespace moorlane {

PopoverCoordinator::Services PopoverCoordinator::Services::system() {
    return {.monitors = [] { return platform::Platform::current().monitors.get(); }};
}

PopoverCoordinator::PopoverCoordinator(KeyFocusController &keyFocus, Services services)
    : keyFocus_(keyFocus), services_(std::move(services)),
      self_(std::make_shared<PopoverCoordinator *>(this)) {
    // Both hooks are public and may be replaced or emptied; present() and dismiss() test them
    // before calling.
    showPanel = [](DockPopoverPanel &panel, bool takesKeyFocus) {
        panel.window().orderFrontRegardless();
        if (takesKeyFocus) {
            panel.window().makeKey();
        }
    };
    hidePanel = [](DockPopoverPanel &panel) { panel.window().orderOut(); };
}

// Runs while the members are still alive, so hidePanel, didDismiss and onDismiss are still called
// during destruction.
PopoverCoordinator::~PopoverCoordinator() { dismiss(PopoverDismissReason::programmatic); }

void PopoverCoordinator::present(std::shared_ptr<DockPopover> popover, PopoverAnchor anchor,
                                 bool takesKeyFocus) {
    // A null popover leaves the open one untouched.
    if (!popover) {
        return;
    }
    // The parameter holds its own reference, so passing the current popover again survives the
    // clearing of current_ here.
    dismiss(PopoverDismissReason::replaced);
    current_ = popover;
    anchor_ = anchor;
    popover->willPresent(anchor);
    // Must precede showPanel, whose default makes the window key straight after ordering it front.
    popover->panel().setAllowsKeyFocus(takesKeyFocus);
    if (takesKeyFocus) {
        focusToken_ = keyFocus_.push("popover");
    }
    if (showPanel) {
        showPanel(popover->panel(), takesKeyFocus);
    }
    installMonitors();
}

void PopoverCoordinator::dismiss(PopoverDismissReason reason) {
    if (!current_) {
        return;
    }
    removeMonitors();
    // Held until the end of these steps: an observer may drop the last other reference.
    const std::shared_ptr<DockPopover> popover = std::exchange(current_, nullptr);
    // current_ and anchor_ are cleared before the hooks and observers run: a dismiss() called from
    // one of them finds nothing open and returns, so one closing is not reported twice.
    anchor_.reset();
    if (const std::optional<Uuid> token = std::exchange(focusToken_, std::nullopt)) {
        keyFocus_.pop(*token);
    }
    if (hidePanel) {
        hidePanel(popover->panel());
    }
    popover->didDismiss(reason);
    if (onDismiss) {
        onDismiss(reason);
    }
}

void PopoverCoordinator::barChanged(const Uuid &dockID, bool closed) {
    if (!anchor_ || anchor_->dockID != dockID) {
        return;
    }
    // A closed dock takes its popover with it, even one that stays open across rebuilds.
    if (closed) {
        dismiss(PopoverDismissReason::dockClosed);
    } else if (!(current_ && current_->staysOpenAcrossRebuilds())) {
        dismiss(PopoverDismissReason::barChanged);
    }
}

bool PopoverCoordinator::isMonitoring() const { return globalMonitor_ || localMonitor_; }

void PopoverCoordinator::installMonitors() {
    using platform::Event;
    using platform::EventType;
    // Without monitors the popover still opens, but clicks outside and Escape no longer close it;
    // that is left to the explicit calls.
    platform::EventMonitors *monitors = services_.monitors ? services_.monitors() : nullptr;
    if (monitors == nullptr) {
        return;
    }
    const std::weak_ptr<PopoverCoordinator *> weak = self_;
    // Global events belong to other applications, so a click here counts as outside with no window
    // to compare.
    if (auto global =
            monitors->addGlobal(EventType::leftDown | EventType::rightDown, [weak](const Event &) {
                if (const auto self = weak.lock()) {
                    (*self)->dismiss(PopoverDismissReason::clickOutside);
                }
            })) {
        globalMonitor_ = std::make_unique<platform::Monitor>(std::move(*global));
    }
    const auto local = [weak](const Event &event) -> std::optional<Event> {
        const auto self = weak.lock();
        // current_ is dereferenced further down for the window comparison, so an event that
        // arrives with nothing open is passed on first.
        if (!self || !(*self)->current_) {
            return event;
        }
        PopoverCoordinator &coordinator = **self;
        if (event.type == EventType::keyDown) {
            if (event.keyCode == platform::KeyCode::escape) {
                coordinator.dismiss(PopoverDismissReason::escape);
                // An empty result consumes the key; other keys are returned and go on to their
                // window.
                return std::nullopt;
            }
            return event;
        }
        // A click on a dock tile both closes the popover and acts on the tile.
        if (event.window == nullptr || event.window != &coordinator.current_->panel().window()) {
            coordinator.dismiss(PopoverDismissReason::clickOutside);
        }
        return event;
    };
    if (auto installed = monitors->addLocal(
            EventType::leftDown | EventType::rightDown | EventType::keyDown, local)) {
        localMonitor_ = std::make_unique<platform::Monitor>(std::move(*installed));
    }
}

void PopoverCoordinator::removeMonitors() {
    globalMonitor_.reset();
    localMonitor_.reset();
}

} // namespace moorlane

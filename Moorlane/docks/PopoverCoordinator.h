// Shows at most one tile popover at a time and ends it when its dock changes. While a popover is
// open it holds key focus ("popover"), so that the dock's panel may take the keyboard.
//
//     PopoverCoordinator popovers(keyFocus);
//     popovers.present({.dockID = dock, .tileIdentity = tile.identity()});
//     popovers.barChanged(dock, /*closed=*/false);       // a rebuild reconfigured the bar
//     popovers.dismiss(PopoverDismissReason::programmatic);
//
// The popover's contents are drawn by the bar view; this keeps only which one is open and why it
// ended. Main thread only.
#pragma once

#include "Moorlane/kit/KeyFocusController.h"
#include "core/foundation/Uuid.h"

#include <optional>
#include <string>

namespace moorlane {

enum class PopoverDismissReason {
    clickOutside,
    escape,
    barChanged,
    dockClosed,
    replaced,
    programmatic
};

struct PopoverAnchor {
    Uuid dockID{};
    std::string tileIdentity{};
    // The popover survives a rebuild that only reconfigures its bar (a weather popover).
    bool staysOpenAcrossRebuilds = false;

    bool operator==(const PopoverAnchor &) const = default;
};

class PopoverCoordinator {
  public:
    // The controller must outlive the coordinator.
    explicit PopoverCoordinator(KeyFocusController &keyFocus) : keyFocus_(keyFocus) {}
    ~PopoverCoordinator() { dismiss(PopoverDismissReason::programmatic); }
    PopoverCoordinator(const PopoverCoordinator &) = delete;
    PopoverCoordinator &operator=(const PopoverCoordinator &) = delete;

    // Replaces an open popover (dismissed with `replaced`).
    void present(PopoverAnchor anchor) {
        dismiss(PopoverDismissReason::replaced);
        anchor_ = std::move(anchor);
        token_ = keyFocus_.push("popover");
    }
    // Closes the open popover, if any, and releases its key focus.
    void dismiss(PopoverDismissReason reason) {
        if (!anchor_) {
            return;
        }
        anchor_.reset();
        lastDismissal_ = reason;
        if (token_) {
            keyFocus_.pop(*token_);
            token_.reset();
        }
    }
    // A dock's bar was configured (closed false) or closed (true) by a rebuild.
    void barChanged(const Uuid &dockID, bool closed) {
        if (!anchor_ || anchor_->dockID != dockID) {
            return;
        }
        if (closed) {
            dismiss(PopoverDismissReason::dockClosed);
        } else if (!anchor_->staysOpenAcrossRebuilds) {
            dismiss(PopoverDismissReason::barChanged);
        }
    }

    const std::optional<PopoverAnchor> &anchor() const { return anchor_; }
    const std::optional<PopoverDismissReason> &lastDismissal() const { return lastDismissal_; }

  private:
    KeyFocusController &keyFocus_;
    std::optional<PopoverAnchor> anchor_;
    std::optional<Uuid> token_;
    std::optional<PopoverDismissReason> lastDismissal_;
};

} // namespace moorlane

// A keyboard navigation's request to present a stack, folder or group: the presenter shows
// what it built only while the request is current, and stops its work when the request is
// cancelled.
//
//     auto request = std::make_shared<PresentationRequest>([weak] { return stillFocused(weak); });
//     request->onCancel([token] { lister.cancel(token); });   // at once when already cancelled
//     if (request->isCurrent()) menus.popUp(menu, at);
//     request->cancel();                                      // runs the cancellations, once
//
// Main thread.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace moorlane {

class PresentationRequest {
  public:
    explicit PresentationRequest(std::function<bool()> valid) : valid_(std::move(valid)) {}

    // Not cancelled, and the validity check fixed at creation still holds.
    bool isCurrent() const { return !cancelled_ && (!valid_ || valid_()); }
    bool isCancelled() const { return cancelled_; }
    // Runs `action` at once when already cancelled, else when cancelled.
    void onCancel(std::function<void()> action) {
        if (cancelled_) {
            action();
            return;
        }
        cancellations_.push_back(std::move(action));
    }
    // Once: marks the request cancelled and runs the cancellations in the order added.
    void cancel() {
        if (cancelled_) {
            return;
        }
        cancelled_ = true;
        for (const auto &action : std::exchange(cancellations_, {})) {
            action();
        }
    }

  private:
    std::function<bool()> valid_;
    bool cancelled_ = false;
    std::vector<std::function<void()>> cancellations_;
};

} // namespace moorlane

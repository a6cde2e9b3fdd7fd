// The launcher panel as the dock manager reaches it: it holds key focus ("launcher") while it
// shows. The search and the list of what can be opened come with the launcher; until then the
// panel keeps only whether it is open.
//
//     LauncherPanelController launcher(keyFocus);
//     launcher.open();
//     launcher.close(/*launched=*/false);
//
// Main thread only.
#pragma once

#include "Moorlane/kit/KeyFocusController.h"

#include <optional>

namespace moorlane {

class LauncherPanelController {
  public:
    // The controller must outlive the panel.
    explicit LauncherPanelController(KeyFocusController &keyFocus) : keyFocus_(keyFocus) {}
    ~LauncherPanelController() { close(false); }
    LauncherPanelController(const LauncherPanelController &) = delete;
    LauncherPanelController &operator=(const LauncherPanelController &) = delete;

    bool isOpen() const { return token_.has_value(); }
    void open() {
        if (!token_) {
            token_ = keyFocus_.push("launcher");
        }
    }
    // `launched`: something was opened from the panel.
    void close(bool launched) {
        lastCloseLaunched_ = launched;
        if (token_) {
            keyFocus_.pop(*token_);
            token_.reset();
        }
    }
    bool lastCloseLaunched() const { return lastCloseLaunched_; }

  private:
    KeyFocusController &keyFocus_;
    std::optional<Uuid> token_;
    bool lastCloseLaunched_ = false;
};

} // namespace moorlane

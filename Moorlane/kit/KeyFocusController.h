// The one registry of interactions that need the keyboard while the docks are in front: a
// tracked menu, a tile popover, keyboard navigation, edit mode, the launcher and the window
// switcher. Each holds a token while it needs the keyboard; a dock panel may become key only
// while at least one token is held.
//
//     const Uuid token = keyFocus.push("popover");
//     ...
//     keyFocus.pop(token);          // exactly once; a token popped twice changes nothing
//     keyFocus.endAll();            // shutdown, read-only mode, an import
//
// The reason is only a label ("menu", "popover", "edit", "keyboard", "launcher",
// "windowSwitcher"); nothing compares or dispatches on it. Main thread only.
#pragma once

#include "foundation/Uuid.h"

#include <functional>
#include <string>
#include <vector>

namespace moorlane {

class KeyFocusController {
  public:
    struct Holder {
        Uuid id;
        std::string name;

        bool operator==(const Holder &) const = default;
    };

    // Appends a holder with a fresh token; calls onChange, then gives the token.
    Uuid push(std::string reason);
    // Removes the first holder with this token and calls onChange; an unknown token changes
    // nothing and calls nothing.
    void pop(const Uuid &token);
    // Empties a non-empty stack and calls onChange once; an empty stack stays silent.
    void endAll();

    const std::vector<Holder> &stack() const { return stack_; }
    bool isHeld() const { return !stack_.empty(); }

    // Called after every change of the stack, inside the call that changed it.
    std::function<void()> onChange;

  private:
    void changed() const;

    std::vector<Holder> stack_;
};

} // namespace moorlane

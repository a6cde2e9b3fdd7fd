// Test support for the shortcut recorder: a host of one recorder that stores what it is given
// (or refuses it), and how a test reads the recorder's buttons and texts.
#pragma once

#include "Moorlane/settings/windows/WindowShortcutRecorder.h"
#include "platform/input/KeyCodes.h"
#include "platform/ui/Host.h"

#include <optional>
#include <string>
#include <vector>

namespace moorlane::recorderrig {

using platform::KeyCode;
using platform::Modifier;
using platform::ModifierFlags;
using Shortcut = WindowSwitcherShortcut;

inline constexpr std::uint16_t aKey = 0;
inline constexpr std::uint16_t kKey = 40;
inline constexpr std::uint16_t zKey = 6;

inline const ShortcutModifiers controlCommand{ShortcutModifiers::control,
                                              ShortcutModifiers::command};

// A host of one recorder: what it stores, which commits it was asked for and what they answer.
struct RecorderRig {
    std::optional<Shortcut> saved;
    std::optional<Shortcut> reserved;
    bool accepts = true;
    std::vector<std::optional<Shortcut>> commits;

    WindowShortcutRecorder recorder() {
        return WindowShortcutRecorder{saved,
                                      [this](std::optional<Shortcut> shortcut) {
                                          commits.push_back(shortcut);
                                          if (accepts) {
                                              saved = shortcut;
                                          }
                                          return accepts;
                                      },
                                      reserved, "Record launcher shortcut"};
    }
    // Built anew on every update, as a host does; `shown` false leaves it out (a page change).
    ui::Node root(bool *shown = nullptr, bool *sheet = nullptr) {
        return ui::component("host", [this, shown, sheet](ui::Context &ctx) {
            ctx.state<int>("redraws", 0);
            std::vector<ui::Node> children;
            if (!shown || *shown) {
                children.push_back(recorder());
            }
            if (sheet && *sheet) {
                children.push_back(
                    ui::alert("Remove this dock?", "", {{"Cancel", [] {}, ui::AlertRole::cancel}}));
            }
            return ui::vstack({}, std::move(children));
        });
    }
};

inline bool focused(ui::Host &host, const std::string &label) {
    const ui::Node *node = host.find(ui::Query::label(label));
    return node && node->handlers && node->handlers->isFocused && node->handlers->isFocused();
}

inline bool enabled(ui::Host &host, const std::string &label) {
    const ui::Node *node = host.find(ui::Query::label(label));
    return node && node->enabled;
}

inline bool shows(ui::Host &host, const std::string &text) {
    return host.find(ui::Query::text(text)) != nullptr;
}

} // namespace moorlane::recorderrig

#include "helperkit/KeyCommandCore.h"

#include "helperkit/EnabledMenuItem.h"
#include "helperkit/WindowReadBudget.h"
#include "platform/desktop/AXClient.h"
#include "platform/input/EventMonitors.h"

#include <cctype>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

using Found = std::optional<std::pair<platform::AXElement, bool>>;

char characterOf(std::uint16_t key) {
    switch (key) {
    case KeyCommandCore::keyZ:
        return 'Z';
    case KeyCommandCore::keyC:
        return 'C';
    case KeyCommandCore::keyV:
        return 'V';
    default:
        return 0;
    }
}

std::string upper(std::string text) {
    for (char &c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Depth first below `element` (depth 0), at most three levels down: an enabled item with the
// character and modifiers, else the first disabled one seen.
Found searchMenus(platform::AXClient &ax, const platform::AXElement &element, int depth,
                  char character, bool shift) {
    if (depth > 3) {
        return std::nullopt;
    }
    const auto children = axAttribute<std::vector<platform::AXElement>>(ax, element, "AXChildren");
    if (!children || children->empty()) {
        return std::nullopt;
    }
    Found disabled;
    for (const platform::AXElement &child : *children) {
        const auto commandChar = axAttribute<std::string>(ax, child, "AXMenuItemCmdChar");
        if (commandChar && upper(*commandChar) == std::string(1, character)) {
            const std::int64_t modifiers =
                axAttribute<std::int64_t>(ax, child, "AXMenuItemCmdModifiers").value_or(0);
            if (modifiers == (shift ? 1 : 0)) {
                if (axAttribute<bool>(ax, child, "AXEnabled").value_or(false)) {
                    return std::pair(child, true);
                }
                if (!disabled) {
                    disabled = std::pair(child, false);
                }
            }
        }
        const Found below = searchMenus(ax, child, depth + 1, character, shift);
        if (below && below->second) {
            return below;
        }
        if (below && !disabled) {
            disabled = below;
        }
    }
    return disabled;
}

} // namespace

bool KeyCommandCore::pressMenuItem(std::int32_t pid, std::uint16_t key,
                                   platform::ModifierFlags flags, const Services &services) {
    const char character = characterOf(key);
    if (character == 0 || !flags.contains(platform::Modifier::command) || services.ax == nullptr) {
        return false;
    }
    platform::AXClient &ax = *services.ax;
    const auto bar = axAttribute<platform::AXElement>(ax, ax.application(pid), "AXMenuBar");
    if (!bar) {
        return false;
    }
    const bool shift = flags.contains(platform::Modifier::shift);
    const std::function<void()> wait = services.wait ? services.wait : [] {
        std::this_thread::sleep_for(std::chrono::duration<double>(retryPause));
    };
    const auto item = enabledMenuItem<platform::AXElement>(
        menuRetries, wait, [&] { return searchMenus(ax, *bar, 0, character, shift); });
    return item && ax.performAction(*item, "AXPress") == platform::AXError::success;
}

KeyCommandCore::Outcome KeyCommandCore::send(std::uint16_t key, platform::ModifierFlags flags,
                                             std::int32_t pid, const std::function<bool()> &recheck,
                                             const Services &services) {
    if (!services.monitors.canPostKeys()) {
        return Outcome::eventsUnavailable;
    }
    if (recheck && !recheck()) {
        return Outcome::targetRefused;
    }
    if (pressMenuItem(pid, key, flags, services)) {
        return Outcome::sent;
    }
    services.monitors.postKey(pid, key, flags, true);
    services.monitors.postKey(pid, key, flags, false);
    return Outcome::sent;
}

} // namespace moorlane

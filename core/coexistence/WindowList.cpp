/*
 * Reads the window server's untyped list into WindowInfo values, checking the kind of each member
 * before using it. window() builds on bounds(), and both list readers build on window(), so they
 * agree on which entries are readable.
 */
#include "core/coexistence/WindowList.h"

#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <limits>

namespace moorlane {

namespace windowKeys = platform::windowKeys;

std::optional<Rect> WindowList::bounds(const RawValue &entry) {
    const RawValue *bounds = entry.find(windowKeys::bounds);
    if (bounds == nullptr) {
        return std::nullopt;
    }
    const RawValue *x = bounds->find("X");
    const RawValue *y = bounds->find("Y");
    const RawValue *width = bounds->find("Width");
    const RawValue *height = bounds->find("Height");
    if (x == nullptr || y == nullptr || width == nullptr || height == nullptr || !x->number() ||
        !y->number() || !width->number() || !height->number()) {
        return std::nullopt;
    }
    return Rect{{*x->number(), *y->number()}, {*width->number(), *height->number()}};
}

std::optional<WindowInfo> WindowList::window(const RawValue &entry) {
    const RawValue *layer = entry.find(windowKeys::layer);
    const auto layerValue = layer != nullptr ? layer->integer() : std::nullopt;
    const auto rect = bounds(entry);
    if (!layerValue || !rect) {
        return std::nullopt;
    }
    // Alpha and owner start at their defaults, 1 and 0, and are replaced only by readable values,
    // so a bad one does not cost the entry.
    WindowInfo window{.layer = *layerValue, .bounds = *rect};
    if (const RawValue *alpha = entry.find(windowKeys::alpha);
        alpha != nullptr && alpha->number()) {
        window.alpha = *alpha->number();
    }
    const RawValue *owner = entry.find(windowKeys::ownerPID);
    const auto pid = owner != nullptr ? owner->integer() : std::nullopt;
    // Checked before the cast, which would otherwise wrap: 4294967297 would become 1 and credit
    // the window to another process.
    if (pid && *pid >= std::numeric_limits<std::int32_t>::min() &&
        *pid <= std::numeric_limits<std::int32_t>::max()) {
        window.ownerPID = static_cast<std::int32_t>(*pid);
    }
    return window;
}

std::vector<WindowInfo> WindowList::windows(const RawValue &list) {
    std::vector<WindowInfo> windows;
    const RawValue::Array *entries = list.array();
    if (entries == nullptr) {
        return windows;
    }
    windows.reserve(entries->size());
    for (const RawValue &entry : *entries) {
        // Unreadable entries are skipped, so an index in the result need not match one in the
        // list.
        if (auto window = WindowList::window(entry)) {
            windows.push_back(*window);
        }
    }
    return windows;
}

std::optional<bool> WindowList::hasOnScreenWindow(const RawValue &list, std::int32_t pid) {
    const RawValue::Array *entries = list.array();
    if (entries == nullptr) {
        return std::nullopt;
    }
    for (const RawValue &entry : *entries) {
        const RawValue *owner = entry.find(windowKeys::ownerPID);
        const auto ownerPID = owner != nullptr ? owner->integer() : std::nullopt;
        const auto window = WindowList::window(entry);
        // The owner is compared as read from the entry, not through window->ownerPID, where an
        // unreadable owner has become 0 and would match a pid of 0. A size that is not a number
        // fails the >= tests.
        if (ownerPID && *ownerPID == pid && window && window->layer == 0 &&
            window->bounds.size.width >= 100 && window->bounds.size.height >= 100) {
            return true;
        }
    }
    return false;
}

} // namespace moorlane

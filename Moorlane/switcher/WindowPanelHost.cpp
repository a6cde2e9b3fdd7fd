/*
 * Picks the display for the panel and centres a size-limited frame on it. frame() relies on
 * chosen() for the display and copies the numbers out, so its result does not depend on the
 * caller's vector.
 */
#include "Moorlane/switcher/WindowPanelHost.h"

#include <algorithm>

namespace moorlane::WindowPanelPlacement {

const WindowPanelDisplay *chosen(const std::vector<WindowPanelDisplay> &displays, Point pointer,
                                 const std::optional<std::string> &preferred) {
    if (displays.empty()) {
        return nullptr;
    }
    // Answers a pointer into the caller's vector, valid only while that vector is unchanged. If
    // several displays match, the earliest wins.
    const auto first = [&](auto matches) -> const WindowPanelDisplay * {
        const auto found = std::find_if(displays.begin(), displays.end(), matches);
        return found == displays.end() ? nullptr : &*found;
    };
    // A preferred display that is not connected is no failure; the search goes on with the
    // pointer.
    if (preferred) {
        if (const auto *display =
                first([&](const WindowPanelDisplay &each) { return each.uuid == *preferred; })) {
            return display;
        }
    }
    // The pointer can lie in no visible frame, for example over the menu bar, and then the main
    // display is tried.
    if (const auto *display = first(
            [&](const WindowPanelDisplay &each) { return each.visibleFrame.contains(pointer); })) {
        return display;
    }
    if (const auto *display = first([](const WindowPanelDisplay &each) { return each.isMain; })) {
        return display;
    }
    return &displays.front();
}

std::optional<Rect> frame(const std::vector<WindowPanelDisplay> &displays, Point pointer,
                          const std::optional<std::string> &preferred) {
    const WindowPanelDisplay *display = chosen(displays, pointer, preferred);
    if (display == nullptr) {
        return std::nullopt;
    }
    const Rect &visible = display->visibleFrame;
    // A negative extent is no frame either (and NaN fails both tests).
    if (!(visible.size.width > 0 && visible.size.height > 0)) {
        return std::nullopt;
    }
    // A visible frame of 1440 by 900 would allow 1296 by 810, so the limits give 640 by 440; one
    // of 600 by 400 gives 540 by 360.
    const Size size{std::min(visible.size.width * maxShare, maxWidth),
                    std::min(visible.size.height * maxShare, maxHeight)};
    return Rect{{visible.midX() - size.width / 2, visible.midY() - size.height / 2}, size};
}

} // namespace moorlane::WindowPanelPlacement

// Pairs an application's listed windows (read through Accessibility) with the windows the picture
// source can capture, which share no identifier: by title and frame, within a small tolerance,
// and only where the pairing is unambiguous. `plan` turns the pairing into the panel's entries.
//
//     std::vector<PreviewEntryPlan> entries = WindowMatcher::plan(listed, captureWindows);
//     // the listed windows first, in order, each with its picture if one matched; then the
//     // capture windows that are off screen and not already in the panel
//
// A window is never given a picture that could belong to another: two candidates that fit one
// window equally well leave it without a picture.
#pragma once

#include "foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct WindowDescriptor {
    std::string title{};
    // Screen points.
    Rect frame{};
    bool operator==(const WindowDescriptor &) const = default;
};

struct PreviewEntryPlan {
    // Index in the listed windows; none for a capture window that matched no listed window.
    std::optional<std::int64_t> listed{};
    // Index of the capture window that shows it; none when none matched.
    std::optional<std::int64_t> candidate{};
    bool operator==(const PreviewEntryPlan &) const = default;
};

struct CaptureWindow {
    WindowDescriptor window{};
    bool isOnScreen = false;
};

class WindowMatcher {
  public:
    WindowMatcher() = delete;

    // Points by which each of a frame's minimum x and y, width and height may differ.
    static constexpr double tolerance = 2;

    // One entry per listed window: the index of its candidate, or none. No candidate is used
    // twice.
    static std::vector<std::optional<std::int64_t>>
    match(const std::vector<WindowDescriptor> &listed,
          const std::vector<WindowDescriptor> &candidates);

    // `listed` is none when the window list could not be read.
    static std::vector<PreviewEntryPlan>
    plan(const std::optional<std::vector<WindowDescriptor>> &listed,
         const std::vector<CaptureWindow> &candidates);
};

} // namespace moorlane

// Placements announced by the maker's display tool, which places windows itself and announces
// each placement with the distributed notification `notificationName`. Window avoidance must not
// shrink such a window right after the tool put it there: it asks protects() before adjusting.
//
//     ExternalPlacements placements;
//     if (auto placement = ExternalPlacements::parse(text, displayBounds, acceptsPID)) {
//         placements.record(placement->pid, placement->frame, now);
//     }
//     if (placements.protects(pid, windowFrame, now)) { /* leave the window alone */ }
//
// An announcement is one JSON object of at most 4,096 UTF-8 bytes: "schema" 1, "pid" a positive
// signed 32-bit integer, "frame" {"x", "y", "width", "height"} finite with a positive size.
// Frames are in the global display space (origin top left, y down); dates are seconds on the
// caller's clock.
//
// What the caller owes (the notification's sender is not authenticated by the notification
// itself): `acceptsPID` must accept a process only when the announcement comes from the display
// tool's own process, named by its exact bundle identifier and running as the same user, and the
// process the announcement names is a running application. A bundle identifier that merely
// begins with the tool's is not enough, or any process could exempt its windows.
#pragma once

#include "foundation/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace moorlane {

class ExternalPlacements {
  public:
    static constexpr std::string_view notificationName = "com.halvardsen.Lumenfold.windowPlaced";
    // How long an unconfirmed announcement waits for its window, in seconds.
    static constexpr double lifetime = 2;
    // How far each of x, y, width and height may differ for a frame to match, in points.
    static constexpr double tolerance = 2;
    static constexpr std::size_t maximumEntries = 16;
    static constexpr std::size_t maximumTextBytes = 4096;

    struct Entry {
        std::int32_t pid = 0;
        Rect frame{};
        double announced = 0;
        // A window of the process was seen at the frame.
        bool confirmed = false;

        bool operator==(const Entry &) const = default;
    };

    struct Placement {
        std::int32_t pid = 0;
        Rect frame{};

        bool operator==(const Placement &) const = default;
    };

    // The placement an announcement names when it is well formed and the first display it lies
    // on (overlapping it, at most 2 points wider and taller) has its process accepted.
    static std::optional<Placement> parse(std::string_view text, std::span<const Rect> displays,
                                          const std::function<bool(std::int32_t)> &acceptsPID);

    // Replaces any entry of the same process within the tolerance; keeps the newest 16.
    void record(std::int32_t pid, const Rect &frame, double now);
    // Drops unconfirmed entries older than the lifetime, then confirms and reports the first
    // entry that matches.
    bool protects(std::int32_t pid, const Rect &frame, double now);

    // Oldest first.
    const std::vector<Entry> &entries() const { return entries_; }

    bool operator==(const ExternalPlacements &) const = default;

  private:
    std::vector<Entry> entries_;
};

} // namespace moorlane

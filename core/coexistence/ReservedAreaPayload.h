// What other applications are told of the strips the docks keep along the display edges, so that
// they place no window under a dock: a small JSON document posted system-wide as the object of
// `changedName`, and posted again when another process asks with `requestName`.
//
//     const ReservedAreaPayload payload(settings.keepWindowsClear, displays, zones, 4, now);
//     if (!payload.sameContent(lastPosted)) { post(ReservedAreaPayload::changedName,
//                                                  payload.json()); }
//
// Every rectangle is in the global display space named by `coordinateSpace` (origin top left,
// y down). json() is compact with sorted keys at every level and "{}" when a number is not
// finite; decoding is strict: every key required, `displayID` an unsigned 32-bit integer.
#pragma once

#include "core/coexistence/ReservedZone.h"
#include "foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class Encoder;
class Decoder;

struct ReservedAreaPayload {
    static constexpr std::string_view changedName = "com.quillet.moorlane.reservedAreaChanged";
    static constexpr std::string_view requestName = "com.quillet.moorlane.reservedAreaRequest";
    static constexpr std::int64_t currentSchema = 1;
    static constexpr std::string_view coordinateSpace = "global-points-top-left";

    // Origin and size, the origin at the minimum corner.
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        bool operator==(const Rect &) const = default;
        void encode(Encoder &encoder) const;
        static Rect decode(const Decoder &decoder);
    };

    // The depth of the reserved strip along each edge; never negative.
    struct Insets {
        double top = 0;
        double left = 0;
        double bottom = 0;
        double right = 0;

        bool operator==(const Insets &) const = default;
        void encode(Encoder &encoder) const;
        static Insets decode(const Decoder &decoder);
    };

    struct Display {
        std::uint32_t displayID = 0;
        std::string uuid;
        Rect frame;
        Insets insets;

        bool operator==(const Display &) const = default;
        void encode(Encoder &encoder) const;
        static Display decode(const Decoder &decoder);
    };

    // One connected display as the builder takes it.
    struct ConnectedDisplay {
        std::uint32_t id = 0;
        std::string uuid;
        moorlane::Rect bounds{};
    };

    std::int64_t schema = currentSchema;
    std::string coordinates{coordinateSpace};
    // Whether the docks ask other applications to keep windows out of the reserved areas.
    bool enabled = false;
    // Seconds since 1970-01-01 UTC.
    double timestamp = 0;
    // One per connected display in the caller's order; empty when not enabled.
    std::vector<Display> displays;

    ReservedAreaPayload() = default;
    // Each display's insets from the zones whose `display` equals its bounds exactly: the bar's
    // depth from the edge plus `gap`, the deepest per edge.
    ReservedAreaPayload(bool enabled, std::span<const ConnectedDisplay> connected,
                        std::span<const ReservedZone> zones, double gap, double now);

    std::string json() const;
    // Equal but for the timestamp; false against no payload.
    bool sameContent(const std::optional<ReservedAreaPayload> &other) const;

    bool operator==(const ReservedAreaPayload &) const = default;
    void encode(Encoder &encoder) const;
    static ReservedAreaPayload decode(const Decoder &decoder);
};

} // namespace moorlane

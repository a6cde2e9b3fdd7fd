#include "core/coexistence/ReservedAreaPayload.h"

#include "foundation/Coding.h"

#include <algorithm>
#include <exception>

namespace moorlane {

void ReservedAreaPayload::Rect::encode(Encoder &encoder) const {
    encoder.encode("x", x);
    encoder.encode("y", y);
    encoder.encode("width", width);
    encoder.encode("height", height);
}

ReservedAreaPayload::Rect ReservedAreaPayload::Rect::decode(const Decoder &decoder) {
    return Rect{decoder.decode<double>("x"), decoder.decode<double>("y"),
                decoder.decode<double>("width"), decoder.decode<double>("height")};
}

void ReservedAreaPayload::Insets::encode(Encoder &encoder) const {
    encoder.encode("top", top);
    encoder.encode("left", left);
    encoder.encode("bottom", bottom);
    encoder.encode("right", right);
}

ReservedAreaPayload::Insets ReservedAreaPayload::Insets::decode(const Decoder &decoder) {
    return Insets{decoder.decode<double>("top"), decoder.decode<double>("left"),
                  decoder.decode<double>("bottom"), decoder.decode<double>("right")};
}

void ReservedAreaPayload::Display::encode(Encoder &encoder) const {
    encoder.encode("displayID", displayID);
    encoder.encode("uuid", uuid);
    encoder.encode("frame", frame);
    encoder.encode("insets", insets);
}

ReservedAreaPayload::Display ReservedAreaPayload::Display::decode(const Decoder &decoder) {
    return Display{decoder.decode<std::uint32_t>("displayID"), decoder.decode<std::string>("uuid"),
                   decoder.decode<Rect>("frame"), decoder.decode<Insets>("insets")};
}

ReservedAreaPayload::ReservedAreaPayload(bool enabled, std::span<const ConnectedDisplay> connected,
                                         std::span<const ReservedZone> zones, double gap,
                                         double now)
    : enabled(enabled), timestamp(now) {
    if (!enabled) {
        return;
    }
    displays.reserve(connected.size());
    for (const ConnectedDisplay &display : connected) {
        const moorlane::Rect &b = display.bounds;
        Insets insets;
        for (const ReservedZone &zone : zones) {
            // Displays are told apart by their bounds here, as the zones carry no identifier.
            if (zone.display != b) {
                continue;
            }
            // A bar beyond its own edge gives a negative depth, which reserves nothing.
            const auto deepen = [](double &inset, double depth) { inset = std::max(inset, depth); };
            switch (zone.edge) {
            case DockEdge::bottom:
                deepen(insets.bottom, b.maxY() - zone.bar.minY() + gap);
                break;
            case DockEdge::top:
                deepen(insets.top, zone.bar.maxY() + gap - b.minY());
                break;
            case DockEdge::left:
                deepen(insets.left, zone.bar.maxX() + gap - b.minX());
                break;
            case DockEdge::right:
                deepen(insets.right, b.maxX() - zone.bar.minX() + gap);
                break;
            }
        }
        displays.push_back(
            {display.id, display.uuid, {b.minX(), b.minY(), b.width(), b.height()}, insets});
    }
}

std::string ReservedAreaPayload::json() const {
    // Peers must read "{}" as carrying no information; it stands for a payload that cannot be
    // written (a number that is not finite, a text that is not UTF-8).
    try {
        return writeCompact(encodeValue(*this));
    } catch (const std::exception &) {
        return "{}";
    }
}

bool ReservedAreaPayload::sameContent(const std::optional<ReservedAreaPayload> &other) const {
    return other && schema == other->schema && coordinates == other->coordinates &&
           enabled == other->enabled && displays == other->displays;
}

void ReservedAreaPayload::encode(Encoder &encoder) const {
    encoder.encode("schema", schema);
    encoder.encode("coordinates", coordinates);
    encoder.encode("enabled", enabled);
    encoder.encode("timestamp", timestamp);
    encoder.encode("displays", displays);
}

ReservedAreaPayload ReservedAreaPayload::decode(const Decoder &decoder) {
    ReservedAreaPayload payload;
    payload.schema = decoder.decode<std::int64_t>("schema");
    payload.coordinates = decoder.decode<std::string>("coordinates");
    payload.enabled = decoder.decode<bool>("enabled");
    payload.timestamp = decoder.decode<double>("timestamp");
    payload.displays = decoder.decode<std::vector<Display>>("displays");
    return payload;
}

} // namespace moorlane

/*
 * Works out the strips along display edges where the pointer has to be turned back, and the point
 * it is sent to, so that the macOS Dock stays on its pinned display. guardZones() asks
 * exposedSegments() which parts of an edge have no neighbouring display and builds a zone for
 * each; deflection() then tests a pointer position against those zones. The index it reports
 * refers to the list it was given, so the two must be kept together. display() finds the display a
 * Dock window covers. Nothing is remembered between calls, and y grows downwards, so the bottom
 * edge is maxY.
 */
#include "core/coexistence/SystemDockPin.h"

#include "core/coexistence/RectCoding.h"

#include "foundation/Coding.h"

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// An absent key means that the zone has no such corner, the counterpart of encode() leaving the
// key out.
std::optional<Rect> decodeCorner(const Decoder &decoder, std::string_view key) {
    if (auto member = decoder.ifPresent(key)) {
        return decodeRect(*member);
    }
    return std::nullopt;
}

// The zone's rectangle grown by one point toward its display edge: a pointer just past the
// strip, on the edge itself, must still be caught.
bool catches(const PinGuardZone &zone, Point p) {
    double minX = zone.rect.minX();
    double maxX = zone.rect.maxX();
    const double minY = zone.rect.minY();
    double maxY = zone.rect.maxY();
    switch (zone.edge) {
    case DockEdge::bottom:
        maxY += 1;
        break;
    case DockEdge::left:
        minX -= 1;
        break;
    case DockEdge::right:
        maxX += 1;
        break;
    // guardZones() makes no zones for the top edge, so nothing is grown here.
    case DockEdge::top:
        break;
    }
    // The limits are inclusive. A bottom strip from y 1076 to 1080 catches positions from 1076 up
    // to 1081.
    return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY;
}

} // namespace

void PinGuardZone::encode(Encoder &encoder) const {
    encoder.encode("displayUUID", displayUUID);
    encoder.encode("edge", edge);
    encodeRect(encoder, "rect", rect);
    encoder.encode("liftCoordinate", liftCoordinate);
    if (startCorner) {
        encodeRect(encoder, "startCorner", *startCorner);
    }
    if (endCorner) {
        encodeRect(encoder, "endCorner", *endCorner);
    }
}

PinGuardZone PinGuardZone::decode(const Decoder &decoder) {
    PinGuardZone zone;
    zone.displayUUID = decoder.decode<std::string>("displayUUID");
    zone.edge = decoder.decode<DockEdge>("edge");
    zone.rect = decodeRect(decoder["rect"]);
    zone.liftCoordinate = decoder.decode<double>("liftCoordinate");
    zone.startCorner = decodeCorner(decoder, "startCorner");
    zone.endCorner = decodeCorner(decoder, "endCorner");
    return zone;
}

// Starts with the whole edge and cuts out what each adjoining display covers. A bottom edge from 0
// to 1920 with a display below it from 500 to 1000 leaves 0 to 500 and 1000 to 1920, in ascending
// order.
std::vector<EdgeStretch> SystemDockPin::exposedSegments(const Rect &display,
                                                        std::span<const Rect> others, DockEdge edge,
                                                        double tolerance) {
    std::vector<EdgeStretch> segments;
    if (display.isEmpty() || edge == DockEdge::top) {
        return segments;
    }
    // Stretches run along x for the bottom edge and along y for the left and right edges.
    const bool alongX = edge == DockEdge::bottom;
    segments.push_back(alongX ? EdgeStretch{display.minX(), display.maxX()}
                              : EdgeStretch{display.minY(), display.maxY()});

    std::vector<EdgeStretch> pieces;
    for (const Rect &other : others) {
        // Equal bounds mean the display itself or one mirroring it, and neither adjoins the edge.
        if (other == display) {
            continue;
        }
        // The other display's line that faces this edge, and the edge line itself.
        double facing = 0;
        double line = 0;
        switch (edge) {
        case DockEdge::bottom:
            facing = other.minY();
            line = display.maxY();
            break;
        case DockEdge::left:
            facing = other.maxX();
            line = display.minX();
            break;
        case DockEdge::right:
        case DockEdge::top:
            facing = other.minX();
            line = display.maxX();
            break;
        }
        // Displays need not touch exactly: with tolerance 1, a neighbour starting at 1081 still
        // adjoins an edge at 1080. The negated form also skips a NaN distance.
        if (!(std::abs(facing - line) <= tolerance)) {
            continue;
        }
        const double lo = alongX ? std::max(display.minX(), other.minX())
                                 : std::max(display.minY(), other.minY());
        const double hi = alongX ? std::min(display.maxX(), other.maxX())
                                 : std::min(display.maxY(), other.maxY());
        // Displays that meet only at a corner share no stretch: 0 to 1920 beside 1920 to 3840
        // gives lo and hi both 1920.
        if (!(hi > lo)) {
            continue;
        }
        // After the swap below, `pieces` holds the previous round's segments, so it has to be
        // emptied before it is filled again.
        pieces.clear();
        for (const EdgeStretch &segment : segments) {
            // An overlapped segment leaves two pieces, one, or none when it is covered entirely.
            // Segments that merely touch the overlap are kept whole.
            if (hi > segment.lower && segment.upper > lo) {
                if (lo > segment.lower) {
                    pieces.push_back({segment.lower, lo});
                }
                if (segment.upper > hi) {
                    pieces.push_back({hi, segment.upper});
                }
            } else {
                pieces.push_back(segment);
            }
        }
        segments.swap(pieces);
    }
    // Drops slivers of half a point or less, such as the 0.4 left when a neighbour covers 0 to
    // 1919.6 of 1920.
    std::erase_if(segments, [](const EdgeStretch &segment) { return !(segment.length() > 0.5); });
    return segments;
}

std::vector<PinGuardZone> SystemDockPin::guardZones(std::span<const PinDisplay> displays,
                                                    std::string_view pinnedUUID, DockEdge edge,
                                                    const std::set<std::string> &suspended,
                                                    double depth) {
    std::vector<PinGuardZone> zones;
    // Returning here also means that the `top` label in the switch below is not reached.
    if (edge == DockEdge::top) {
        return zones;
    }
    std::vector<Rect> others;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const PinDisplay &display = displays[i];
        // The pinned display and suspended ones get no zones, yet they still count as neighbours
        // below, where only the display's own index is left out.
        if (display.uuid == pinnedUUID || suspended.contains(display.uuid)) {
            continue;
        }
        others.clear();
        for (std::size_t j = 0; j < displays.size(); ++j) {
            if (j != i) {
                others.push_back(displays[j].bounds);
            }
        }
        const Rect &b = display.bounds;
        const auto segments = exposedSegments(b, others, edge, 1);
        const double extent = edge == DockEdge::bottom ? b.height() : b.width();
        // The strip is at most `depth` and normally at most a quarter of the display's size across
        // the edge: 1080 high with depth 4 gives 4, but 12 high with depth 10 gives 3. The lower
        // bound of 1 keeps tiny displays from getting a vanishing strip.
        const double d = std::min(std::max(extent / 4, 1.0), depth);
        // A quarter of the shorter side at most, so the two corner squares on an edge cannot
        // overlap.
        const double c = std::min({cornerSize, b.width() / 4, b.height() / 4});
        for (const EdgeStretch &segment : segments) {
            const double lo = segment.lower;
            const double hi = segment.upper;
            PinGuardZone zone{display.uuid, edge};
            // The lift coordinate is the first whole point outside the strip on the display's
            // side, so a lifted pointer is no longer in the strip.
            switch (edge) {
            case DockEdge::bottom:
                // With the bottom at 1080 and d 4, the strip starts at 1076 and the lift
                // coordinate is 1075.
                zone.rect = Rect{{lo, b.maxY() - d}, {hi - lo, d}};
                zone.liftCoordinate = b.maxY() - d - 1;
                // A corner belongs to a segment only where it reaches the display's own end. If a
                // neighbour covers 500 to 1000 of a 1920 wide edge, the left segment gets just the
                // start corner and the right one just the end corner.
                if (std::abs(lo - b.minX()) < 0.5) {
                    zone.startCorner = Rect{{b.minX(), b.maxY() - c}, {c, c}};
                }
                if (std::abs(hi - b.maxX()) < 0.5) {
                    zone.endCorner = Rect{{b.maxX() - c, b.maxY() - c}, {c, c}};
                }
                break;
            case DockEdge::left:
                // On the side edges the start corner is the upper one and the end corner the lower
                // one, since segments run along y.
                zone.rect = Rect{{b.minX(), lo}, {d, hi - lo}};
                zone.liftCoordinate = b.minX() + d;
                if (std::abs(lo - b.minY()) < 0.5) {
                    zone.startCorner = Rect{{b.minX(), b.minY()}, {c, c}};
                }
                if (std::abs(hi - b.maxY()) < 0.5) {
                    zone.endCorner = Rect{{b.minX(), b.maxY() - c}, {c, c}};
                }
                break;
            case DockEdge::right:
            case DockEdge::top:
                zone.rect = Rect{{b.maxX() - d, lo}, {d, hi - lo}};
                zone.liftCoordinate = b.maxX() - d - 1;
                if (std::abs(lo - b.minY()) < 0.5) {
                    zone.startCorner = Rect{{b.maxX() - c, b.minY()}, {c, c}};
                }
                if (std::abs(hi - b.maxY()) < 0.5) {
                    zone.endCorner = Rect{{b.maxX() - c, b.maxY() - c}, {c, c}};
                }
                break;
            }
            zones.push_back(std::move(zone));
        }
    }
    return zones;
}

// The first zone that catches the position decides, so the order of the zones matters where they
// overlap.
SystemDockPin::Deflection SystemDockPin::deflection(Point position,
                                                    std::span<const PinGuardZone> zones) {
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const PinGuardZone &zone = zones[i];
        if (!catches(zone, position)) {
            continue;
        }
        const bool bottom = zone.edge == DockEdge::bottom;
        // Only the coordinate across the edge changes; the pointer keeps its place along it.
        const Point to = bottom ? Point{position.x, zone.liftCoordinate}
                                : Point{zone.liftCoordinate, position.y};
        const double along = bottom ? position.x : position.y;
        // Comparing along the edge is enough, because catches() has already placed the pointer at
        // the strip. With a start corner from 0 to 20, x 15 is a corner hit and x 25 a plain lift.
        const bool inStartCorner = zone.startCorner && along <= (bottom ? zone.startCorner->maxX()
                                                                        : zone.startCorner->maxY());
        const bool inEndCorner =
            zone.endCorner && along >= (bottom ? zone.endCorner->minX() : zone.endCorner->minY());
        return inStartCorner || inEndCorner ? Deflection::corner(to, i) : Deflection::lift(to, i);
    }
    return Deflection::none();
}

// When several displays match, as mirrored ones do, the first in the caller's order is returned.
std::optional<std::string> SystemDockPin::display(const Rect &dockWindow,
                                                  std::span<const PinDisplay> displays,
                                                  double tolerance) {
    for (const PinDisplay &display : displays) {
        if (display.bounds.matches(dockWindow, tolerance)) {
            return display.uuid;
        }
    }
    return std::nullopt;
}

} // namespace moorlane

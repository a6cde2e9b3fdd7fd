// The identities and records in which readings of other applications' windows travel between
// the window sources, the catalogue, the switcher and the window tiles: process instances and
// window tokens, the catalogue's stamp, its view of displays and processes, one record per
// source, the location evidence that joining the two sources yields and the spatial filter.
//
//     ProcessInstanceID app(Uuid::random());
//     AXWindowRecord window{.token = WindowActionToken(Uuid::random()), .process = app,
//                           .title = "Inbox", .frame = {{100, 100}, {800, 600}},
//                           .capturedAt = clock()};
//     WindowSpatialFilter{.displayUUID = "A"}.isSpatial();      // true
//
// Plain values: construction checks nothing, so a record may hold a rectangle of negative size
// or a time that is not finite (the projection treats such values as unusable). Equality is
// derived field by field: a time that is not a number equals nothing, itself included, and an
// absent optional differs from a present one. Rectangles are global points with the origin at
// the top left of the main display, y down; times are seconds on the catalogue's monotonic clock.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Uuid.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorlane {

// One running instance of an application: an application that quits and is launched again gets
// a new one, so an ID never names two instances.
struct ProcessInstanceID {
    explicit ProcessInstanceID(const Uuid &raw) : rawValue(raw) {}
    Uuid rawValue{};

    friend bool operator==(const ProcessInstanceID &, const ProcessInstanceID &) = default;
    // Only so that maps keyed by instance iterate in a fixed order.
    friend auto operator<=>(const ProcessInstanceID &, const ProcessInstanceID &) = default;
};

// One window element read through Accessibility; rows, switch requests and actions name a
// window only by its token.
struct WindowActionToken {
    explicit WindowActionToken(const Uuid &raw) : rawValue(raw) {}
    Uuid rawValue{};

    friend bool operator==(const WindowActionToken &, const WindowActionToken &) = default;
};

// The catalogue's revision state. Each counter only grows by one and never wraps: a counter at
// its largest value stops the catalogue instead.
struct CatalogStamp {
    std::uint64_t safetyGeneration = 0;
    std::uint64_t displayRevision = 0;
    std::uint64_t spaceRevision = 0;
    std::uint64_t cgRevision = 0;

    friend bool operator==(const CatalogStamp &, const CatalogStamp &) = default;
    // The same safety generation, displays and desktops; the window-list revision is not compared.
    bool sameLocationState(const CatalogStamp &other) const {
        return safetyGeneration == other.safetyGeneration &&
               displayRevision == other.displayRevision && spaceRevision == other.spaceRevision;
    }
};

struct CatalogDisplay {
    std::string uuid{};
    Rect bounds{};

    friend bool operator==(const CatalogDisplay &, const CatalogDisplay &) = default;
};

struct CatalogProcess {
    ProcessInstanceID instance;
    std::int32_t pid = 0;
    // Cleaned and clipped to 200 bytes by whoever bound the process.
    std::string name{};
    bool isHidden = false;

    friend bool operator==(const CatalogProcess &, const CatalogProcess &) = default;
};

// One window as the system window list reports it.
struct CGWindowRecord {
    std::uint32_t windowID = 0;
    ProcessInstanceID process;
    Rect frame{};
    // Absent when the list says nothing about it.
    std::optional<bool> isOnScreen{};
    double capturedAt = 0;

    friend bool operator==(const CGWindowRecord &, const CGWindowRecord &) = default;
};

// One window element as Accessibility reports it.
struct AXWindowRecord {
    WindowActionToken token;
    ProcessInstanceID process;
    std::string title{};
    Rect frame{};
    bool isMinimized = false;
    bool isMain = false;
    double capturedAt = 0;

    friend bool operator==(const AXWindowRecord &, const AXWindowRecord &) = default;
};

// Where one Accessibility window is, learnt by matching it with exactly one window-list record.
struct WindowLocationEvidence {
    // Absent when no single display holds the largest part of the window-list frame.
    std::optional<std::string> displayUUID{};
    std::optional<bool> isOnScreen{};
    double axCapturedAt = 0;
    double cgCapturedAt = 0;
    CatalogStamp stamp{};

    friend bool operator==(const WindowLocationEvidence &,
                           const WindowLocationEvidence &) = default;
};

// How fresh location evidence is against the current stamp and clock.
enum class WindowLocationState { current, outdated, unknown };

// Restricts windows to one display and/or to the windows on the current desktops.
struct WindowSpatialFilter {
    std::optional<std::string> displayUUID{};
    bool onCurrentDesktops = false;

    // A display of any text, the empty one included, or the desktop condition.
    bool isSpatial() const { return displayUUID.has_value() || onCurrentDesktops; }

    friend bool operator==(const WindowSpatialFilter &, const WindowSpatialFilter &) = default;
};

} // namespace moorlane

template <> struct std::hash<moorlane::ProcessInstanceID> {
    std::size_t operator()(const moorlane::ProcessInstanceID &id) const noexcept {
        return std::hash<moorlane::Uuid>()(id.rawValue);
    }
};

template <> struct std::hash<moorlane::WindowActionToken> {
    std::size_t operator()(const moorlane::WindowActionToken &token) const noexcept {
        return std::hash<moorlane::Uuid>()(token.rawValue);
    }
};

// One edge of one display: where a dock stands, or where the macOS Dock shows or slides in.
//
//     const DockPlace place{"37D8832A-2D66-02CA-B9F7-8F30A301B230", DockEdge::left};
//     std::set<DockPlace> places{place};          // ordered by display, then edge
//     std::unordered_set<DockPlace> seen{place};  // hashed by both fields
//
// The display UUID is the system's identifier and is compared as it is, byte for byte.
#pragma once

#include "foundation/HashCombine.h"
#include "core/model/DockOptions.h"

#include <compare>
#include <string>

namespace moorlane {

struct DockPlace {
    std::string displayUUID;
    DockEdge edge = DockEdge::bottom;

    auto operator<=>(const DockPlace &) const = default;
    bool operator==(const DockPlace &) const = default;
};

} // namespace moorlane

template <> struct std::hash<moorlane::DockPlace> {
    std::size_t operator()(const moorlane::DockPlace &place) const {
        return moorlane::hashFields(place.displayUUID, place.edge);
    }
};

// Raw texts of payload-free enumerations, from one table per enumeration.
//
// Each enumeration that is written to documents specialises RawEnumTable with
// its cases in declaration order:
//
//     enum class DockEdge { bottom, left, right, top };
//     template <> struct RawEnumTable<DockEdge> {
//         static constexpr RawEnumEntry<DockEdge> entries[] = {
//             MOORLANE_RAW_CASE(DockEdge, bottom), MOORLANE_RAW_CASE(DockEdge, left),
//             MOORLANE_RAW_CASE(DockEdge, right), MOORLANE_RAW_CASE(DockEdge, top)};
//     };
//
//     rawValue(DockEdge::left)      // "left"
//     fromRaw<DockEdge>("Left")     // std::nullopt: matching is exact and case-sensitive
//
// A case whose raw text differs from its name is written out in full:
// `{DockContentSource::macOSDock, "macos_dock"}`.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace moorlane {

template <class E> struct RawEnumEntry {
    E value;
    std::string_view raw;
};

template <class E> struct RawEnumTable; // specialised once per enumeration

template <class E>
concept RawEnumeration = requires {
    RawEnumTable<E>::entries;
};

#define MOORLANE_RAW_CASE(Enum, name)                                                              \
    ::moorlane::RawEnumEntry<Enum> { Enum::name, #name }

// Every case in declaration order.
template <RawEnumeration E> constexpr std::span<const RawEnumEntry<E>> rawEnumEntries() {
    return RawEnumTable<E>::entries;
}

// Every case in declaration order, as values: `allCases<HelperPermission>()`.
template <RawEnumeration E> constexpr auto allCases() {
    std::array<E, std::size(RawEnumTable<E>::entries)> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i] = RawEnumTable<E>::entries[i].value;
    }
    return cases;
}

template <RawEnumeration E> constexpr std::string_view rawValue(E value) {
    for (const auto &entry : RawEnumTable<E>::entries) {
        if (entry.value == value) {
            return entry.raw;
        }
    }
    return {}; // only reachable for a value cast from an integer outside the enumeration
}

template <RawEnumeration E> constexpr std::optional<E> fromRaw(std::string_view raw) {
    for (const auto &entry : RawEnumTable<E>::entries) {
        if (entry.raw == raw) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Position of a case in declaration order, for enumerations that are ordered.
template <RawEnumeration E> constexpr std::size_t caseIndex(E value) {
    std::size_t index = 0;
    for (const auto &entry : RawEnumTable<E>::entries) {
        if (entry.value == value) {
            return index;
        }
        ++index;
    }
    return index;
}

} // namespace moorlane

// The small closed sets with which a dock and the global options describe placement and
// behaviour. Each is written to documents as its raw text, which is the case name except for
// DockContentSource::macOSDock ("macos_dock").
//
//     fromRaw<DockContentSource>("macos_dock")                     // DockContentSource::macOSDock
//     fromRaw<DockContentSource>("macOSDock")                      // std::nullopt
//     effective(FullScreenBehavior::makeRoom, /*canMakeRoom=*/false)   // FullScreenBehavior::show
//
// Read from JSON by itself, a value must be a string naming a case; anything else (another
// text, or a value of another JSON type) is dataCorrupted. The record that holds the value
// decides whether that fails the record or only leaves the field unset.
#pragma once

#include "foundation/Coding.h"
#include "foundation/RawEnum.h"

namespace moorlane {

enum class DockEdge { bottom, top, left, right };
enum class DockAlignment { start, center, end };
enum class DockMode { mirrored, individual };
enum class DockContentSource { macOSDock, shared, own };
enum class FullScreenBehavior { hide, reveal, show, makeRoom };
enum class DockAppearance { glass, dark, light, clear };
enum class TabStripVisibility { always, onDemand, never };
enum class TabSwitcherPlacement { start, end, off };
enum class DockTabSelectionStyle { tile, strip };
enum class WindowPlacementMode { system, clickedDisplay, mainDisplay, specificDisplay };
enum class RunningAppMonitorScope { allDisplays, dockDisplay };
enum class DockViewMode { dock, windows };
enum class WindowViewGrouping { none, app };

constexpr bool isHorizontal(DockEdge edge) {
    return edge == DockEdge::bottom || edge == DockEdge::top;
}

// Whether the bar is hidden while an application is in full screen on its display.
constexpr bool hidesBar(FullScreenBehavior behavior, bool floating) {
    return behavior == FullScreenBehavior::hide ||
           (behavior == FullScreenBehavior::reveal && floating);
}

// The behaviour to apply now: making room falls back to showing the bar when it is not
// possible.
constexpr FullScreenBehavior effective(FullScreenBehavior behavior, bool canMakeRoom) {
    return behavior == FullScreenBehavior::makeRoom && !canMakeRoom ? FullScreenBehavior::show
                                                                    : behavior;
}

template <> struct RawEnumTable<DockEdge> {
    static constexpr RawEnumEntry<DockEdge> entries[] = {
        MOORLANE_RAW_CASE(DockEdge, bottom), MOORLANE_RAW_CASE(DockEdge, top),
        MOORLANE_RAW_CASE(DockEdge, left), MOORLANE_RAW_CASE(DockEdge, right)};
};
template <> struct RawEnumTable<DockAlignment> {
    static constexpr RawEnumEntry<DockAlignment> entries[] = {
        MOORLANE_RAW_CASE(DockAlignment, start), MOORLANE_RAW_CASE(DockAlignment, center),
        MOORLANE_RAW_CASE(DockAlignment, end)};
};
template <> struct RawEnumTable<DockMode> {
    static constexpr RawEnumEntry<DockMode> entries[] = {MOORLANE_RAW_CASE(DockMode, mirrored),
                                                         MOORLANE_RAW_CASE(DockMode, individual)};
};
template <> struct RawEnumTable<DockContentSource> {
    static constexpr RawEnumEntry<DockContentSource> entries[] = {
        {DockContentSource::macOSDock, "macos_dock"},
        MOORLANE_RAW_CASE(DockContentSource, shared),
        MOORLANE_RAW_CASE(DockContentSource, own)};
};
template <> struct RawEnumTable<FullScreenBehavior> {
    static constexpr RawEnumEntry<FullScreenBehavior> entries[] = {
        MOORLANE_RAW_CASE(FullScreenBehavior, hide), MOORLANE_RAW_CASE(FullScreenBehavior, reveal),
        MOORLANE_RAW_CASE(FullScreenBehavior, show),
        MOORLANE_RAW_CASE(FullScreenBehavior, makeRoom)};
};
template <> struct RawEnumTable<DockAppearance> {
    static constexpr RawEnumEntry<DockAppearance> entries[] = {
        MOORLANE_RAW_CASE(DockAppearance, glass), MOORLANE_RAW_CASE(DockAppearance, dark),
        MOORLANE_RAW_CASE(DockAppearance, light), MOORLANE_RAW_CASE(DockAppearance, clear)};
};
template <> struct RawEnumTable<TabStripVisibility> {
    static constexpr RawEnumEntry<TabStripVisibility> entries[] = {
        MOORLANE_RAW_CASE(TabStripVisibility, always),
        MOORLANE_RAW_CASE(TabStripVisibility, onDemand),
        MOORLANE_RAW_CASE(TabStripVisibility, never)};
};
template <> struct RawEnumTable<TabSwitcherPlacement> {
    static constexpr RawEnumEntry<TabSwitcherPlacement> entries[] = {
        MOORLANE_RAW_CASE(TabSwitcherPlacement, start),
        MOORLANE_RAW_CASE(TabSwitcherPlacement, end), MOORLANE_RAW_CASE(TabSwitcherPlacement, off)};
};
template <> struct RawEnumTable<DockTabSelectionStyle> {
    static constexpr RawEnumEntry<DockTabSelectionStyle> entries[] = {
        MOORLANE_RAW_CASE(DockTabSelectionStyle, tile),
        MOORLANE_RAW_CASE(DockTabSelectionStyle, strip)};
};
template <> struct RawEnumTable<WindowPlacementMode> {
    static constexpr RawEnumEntry<WindowPlacementMode> entries[] = {
        MOORLANE_RAW_CASE(WindowPlacementMode, system),
        MOORLANE_RAW_CASE(WindowPlacementMode, clickedDisplay),
        MOORLANE_RAW_CASE(WindowPlacementMode, mainDisplay),
        MOORLANE_RAW_CASE(WindowPlacementMode, specificDisplay)};
};
template <> struct RawEnumTable<RunningAppMonitorScope> {
    static constexpr RawEnumEntry<RunningAppMonitorScope> entries[] = {
        MOORLANE_RAW_CASE(RunningAppMonitorScope, allDisplays),
        MOORLANE_RAW_CASE(RunningAppMonitorScope, dockDisplay)};
};
template <> struct RawEnumTable<DockViewMode> {
    static constexpr RawEnumEntry<DockViewMode> entries[] = {
        MOORLANE_RAW_CASE(DockViewMode, dock), MOORLANE_RAW_CASE(DockViewMode, windows)};
};
template <> struct RawEnumTable<WindowViewGrouping> {
    static constexpr RawEnumEntry<WindowViewGrouping> entries[] = {
        MOORLANE_RAW_CASE(WindowViewGrouping, none), MOORLANE_RAW_CASE(WindowViewGrouping, app)};
};

namespace internal {
[[noreturn]] void throwNotAnOptionText(const Decoder &decoder);

// Reads an option as its raw text; a value of another JSON type is refused like an unknown
// text, as dataCorrupted.
template <RawEnumeration E> struct OptionEnumCoder {
    static void encode(Encoder &encoder, E value) { encoder.stringValue(rawValue(value)); }
    static E decode(const Decoder &decoder) {
        if (!decoder.isString()) {
            throwNotAnOptionText(decoder);
        }
        const std::string_view raw = decoder.stringValue();
        if (auto value = fromRaw<E>(raw)) {
            return *value;
        }
        throwUnknownRawValue(decoder, "enumeration", raw);
    }
};
} // namespace internal

template <> struct Coder<DockEdge> : internal::OptionEnumCoder<DockEdge> {};
template <> struct Coder<DockAlignment> : internal::OptionEnumCoder<DockAlignment> {};
template <> struct Coder<DockMode> : internal::OptionEnumCoder<DockMode> {};
template <> struct Coder<DockContentSource> : internal::OptionEnumCoder<DockContentSource> {};
template <> struct Coder<FullScreenBehavior> : internal::OptionEnumCoder<FullScreenBehavior> {};
template <> struct Coder<DockAppearance> : internal::OptionEnumCoder<DockAppearance> {};
template <> struct Coder<TabStripVisibility> : internal::OptionEnumCoder<TabStripVisibility> {};
template <> struct Coder<TabSwitcherPlacement> : internal::OptionEnumCoder<TabSwitcherPlacement> {};
template <>
struct Coder<DockTabSelectionStyle> : internal::OptionEnumCoder<DockTabSelectionStyle> {};
template <> struct Coder<WindowPlacementMode> : internal::OptionEnumCoder<WindowPlacementMode> {};
template <>
struct Coder<RunningAppMonitorScope> : internal::OptionEnumCoder<RunningAppMonitorScope> {};
template <> struct Coder<DockViewMode> : internal::OptionEnumCoder<DockViewMode> {};
template <> struct Coder<WindowViewGrouping> : internal::OptionEnumCoder<WindowViewGrouping> {};

} // namespace moorlane

// Where the docks of one display of an export document go on this machine, and the proposal the
// display matching makes for it (SettingsImport::proposeDisplays).
//
//     DisplayResolution::display("37D8832A-...")   // onto this display of this machine
//     DisplayResolution::keep()                    // left on their own display UUID
//     DisplayResolution::drop()                    // left out (a choice, never proposed)
#pragma once

#include "foundation/RawEnum.h"
#include "core/transfer/SettingsExport.h"

#include <cstdint>
#include <optional>
#include <string>

namespace moorlane {

struct DisplayResolution {
    enum class Kind { display, keep, drop };

    Kind kind = Kind::keep;
    // The target display's UUID, for display.
    std::string displayUUID;

    static DisplayResolution display(std::string uuid) { return {Kind::display, std::move(uuid)}; }
    static DisplayResolution keep() { return {Kind::keep, {}}; }
    static DisplayResolution drop() { return {Kind::drop, {}}; }

    bool operator==(const DisplayResolution &) const = default;
};

// The rule that proposed a display resolution.
enum class DisplayMatchReason { sameUUID, builtIn, nameAndSize, name, mainFallback };

template <> struct RawEnumTable<DisplayMatchReason> {
    static constexpr RawEnumEntry<DisplayMatchReason> entries[] = {
        MOORLANE_RAW_CASE(DisplayMatchReason, sameUUID),
        MOORLANE_RAW_CASE(DisplayMatchReason, builtIn),
        MOORLANE_RAW_CASE(DisplayMatchReason, nameAndSize),
        MOORLANE_RAW_CASE(DisplayMatchReason, name),
        MOORLANE_RAW_CASE(DisplayMatchReason, mainFallback)};
};

struct DisplayProposal {
    // The display row of the document, or a placeholder for a display it refers to without one.
    ExportedDisplay source;
    DisplayResolution resolution;
    // None for keep.
    std::optional<DisplayMatchReason> reason = std::nullopt;
    // The docks of the document on that display, its presets' docks included.
    std::int64_t dockCount = 0;

    bool operator==(const DisplayProposal &) const = default;
};

} // namespace moorlane

// How docks on the top edge of a display with a camera housing are placed: below it and centred
// on it (`show`), or to one side of it (`hide`). The settings document stores it as a raw text.
//
//     fromRaw<CameraHousingMode>("hide")   // CameraHousingMode::hide
//     fromRaw<CameraHousingMode>("Hide")   // std::nullopt
#pragma once

#include "foundation/RawEnum.h"

namespace moorlane {

enum class CameraHousingMode { show, hide };

template <> struct RawEnumTable<CameraHousingMode> {
    static constexpr RawEnumEntry<CameraHousingMode> entries[] = {
        MOORLANE_RAW_CASE(CameraHousingMode, show), MOORLANE_RAW_CASE(CameraHousingMode, hide)};
};

} // namespace moorlane

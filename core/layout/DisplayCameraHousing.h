// The camera housing cut into the middle of a display's top edge, and how it narrows the frame
// of a dock on that edge. The housing is read from what the screen reports: the top inset of
// its safe area and the two auxiliary areas beside the housing; a display that reports anything
// less, or areas that do not meet the screen's top corners exactly, has none.
//
//     const auto housing = DisplayCameraHousing::of(screen.frame, screen.safeAreaTop,
//                                                   screen.auxiliaryTopLeft,
//                                                   screen.auxiliaryTopRight);
//     if (housing) {
//         work = housing->applying(work, settings.cameraHousingMode, dock.alignment);
//     }
#pragma once

#include "foundation/Geometry.h"
#include "core/model/CameraHousingMode.h"
#include "core/model/DockOptions.h"

#include <optional>

namespace moorlane {

struct DisplayCameraHousing {
    // Global screen points, y up: the gap between the two auxiliary areas across the safe-area
    // strip at the top of the screen.
    Rect frame;

    // The housing of a display, or none when the screen does not report a consistent one.
    static std::optional<DisplayCameraHousing> of(Rect screenFrame, double safeAreaTop,
                                                  std::optional<Rect> auxiliaryTopLeftArea,
                                                  std::optional<Rect> auxiliaryTopRightArea);

    // The work frame of a top-edge dock: cut below the housing, then the widest span centred on
    // it (`show`) or the part beside it that the alignment picks (`hide`).
    Rect applying(Rect workFrame, CameraHousingMode mode, DockAlignment alignment) const;

    friend constexpr bool operator==(const DisplayCameraHousing &,
                                     const DisplayCameraHousing &) = default;
};

} // namespace moorlane

// The rules of "make room": whether a full-screen window on a display makes room for the docks
// there, the frame it then gets (the display's visible frame less the docks' strips, snapped
// inward to whole points), and that frame in window-server coordinates.
//
//     if (FullScreenRoom::wantsRoom(displayUUID, settings, canMakeRoom)) {
//         if (auto frame = FullScreenRoom::windowFrame(visibleFrame, footprints)) {
//             move(window, FullScreenRoom::windowServerRect(*frame, mainDisplayHeight));
//         }
//     }
//
// Frames are in the screen space (origin bottom left, y up) until windowServerRect turns them
// into the window server's (origin top left, y down).
#pragma once

#include "foundation/Geometry.h"
#include "core/layout/DockGeometry.h"
#include "core/model/DockOptions.h"

#include <optional>
#include <span>
#include <string_view>

namespace moorlane {

class DockSettings;

struct FullScreenRoom {
    FullScreenRoom() = delete;

    // Some behaviour is makeRoom, and the capability is usable now.
    static bool makesRoom(std::span<const FullScreenBehavior> behaviors, bool canMakeRoom);
    // Whether the enabled docks of the display that stay on screen (do not hide automatically)
    // ask a full-screen window to make room, each by its own behaviour or the global one.
    static bool wantsRoom(std::string_view displayUUID, const DockSettings &settings,
                          bool canMakeRoom);
    // The clear area snapped inward to whole points; nothing when it is less than a point wide
    // or high.
    static std::optional<Rect> windowFrame(const Rect &visibleFrame,
                                           std::span<const DockGeometry::Footprint> bars);
    static Rect windowServerRect(const Rect &appKit, double mainDisplayHeight);
};

} // namespace moorlane

// The looked-up names of a dock's kind, as every place that names a dock to people writes them
// (the settings pages, the dock labels of Shortcuts, the panels).
//
//     kindTitle(dock);               // "Action Pad", "Free dock" or "Bottom dock", looked up
//     dockTitle(DockEdge::left);     // "Left dock"
//     placeTitle(dock);              // "Action Pad", "Free dock" or "Bottom"
#pragma once

#include "core/model/DockOptions.h"

#include <string>

namespace moorlane {

class DockConfig;

// An Action Pad first (even a free one), then a free dock, else the edge's dock title.
std::string kindTitle(const DockConfig &dock);
// The same with the bare edge name ("Bottom") for an edge dock.
std::string placeTitle(const DockConfig &dock);
std::string dockTitle(DockEdge edge);
// "Bottom", "Top", "Left", "Right".
std::string title(DockEdge edge);
std::string title(DockContentSource source);

} // namespace moorlane

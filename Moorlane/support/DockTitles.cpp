/*
 * Turns a dock, an edge or a content source into looked-up text. Both functions that take a dock
 * test for an Action Pad first, then for a zone, and only then ask the edge, so the edge of a pad
 * or a zoned dock has no effect on its title.
 */
#include "Moorlane/support/DockTitles.h"

#include "Moorlane/support/StringTables.h"
#include "core/model/DockConfig.h"

namespace moorlane {

std::string kindTitle(const DockConfig &dock) {
    if (dock.isActionPad()) {
        return StringTables::lookup("Action Pad");
    }
    if (dock.zone) {
        return StringTables::lookup("Free dock");
    }
    return dockTitle(dock.edge);
}

std::string placeTitle(const DockConfig &dock) {
    if (dock.isActionPad()) {
        return StringTables::lookup("Action Pad");
    }
    if (dock.zone) {
        return StringTables::lookup("Free dock");
    }
    return title(dock.edge);
}

std::string title(DockEdge edge) {
    switch (edge) {
    case DockEdge::bottom:
        return StringTables::lookup("Bottom");
    case DockEdge::top:
        return StringTables::lookup("Top");
    case DockEdge::left:
        return StringTables::lookup("Left");
    case DockEdge::right:
        return StringTables::lookup("Right");
    }
    // Reached only by a value outside the four edges. With no default case, a compiler can warn
    // when an edge is added without a title.
    return {};
}

std::string title(DockContentSource source) {
    switch (source) {
    case DockContentSource::macOSDock:
        return StringTables::lookup("Same as the macOS Dock");
    case DockContentSource::shared:
        return StringTables::lookup("The shared Moorlane list");
    case DockContentSource::own:
        return StringTables::lookup("A list of its own");
    }
    return {};
}

std::string dockTitle(DockEdge edge) {
    switch (edge) {
    case DockEdge::bottom:
        return StringTables::lookup("Bottom dock");
    case DockEdge::top:
        return StringTables::lookup("Top dock");
    case DockEdge::left:
        return StringTables::lookup("Left dock");
    // Right shares the return below the switch, so a value outside the enumeration also reads as
    // "Right dock".
    case DockEdge::right:
        break;
    }
    return StringTables::lookup("Right dock");
}

} // namespace moorlane

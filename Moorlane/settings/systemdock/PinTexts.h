// The sentences of the macOS Dock page's display and edge section, made from the pin feature's
// report: where the macOS Dock is, which edges stay free for it and how macOS can keep it on
// one display. Pure: the same report gives the same text.
//
//     PinTexts::location(report);        // "The macOS Dock is on “Studio” right now, at …"
//     PinTexts::edgeTitle(DockEdge::left, "Studio");   // "Left edge of “Studio”"
//
// Every text is looked up before it is filled; the name of the macOS setting "Displays have
// separate Spaces" is looked up too and passed in. Main thread.
#pragma once

#include "Moorlane/systemdock/SystemDockReport.h"
#include "foundation/TextMap.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::PinTexts {

// A display's name: the report's display with the UUID, else a stored non-empty name, else the
// UUID; without a UUID the main display's name, or "" without displays.
std::string name(const std::optional<std::string> &uuid, const SystemDockReport &report,
                 const TextMap &known);
std::string atEdge(DockEdge edge);
std::string edgeTitle(DockEdge edge, const std::string &display);
std::string location(const SystemDockReport &report);
std::string reservedDetail(const SystemDockReport::Reserved &entry);
std::string nothingReserved(const SystemDockReport &report);
std::string mainDisplayOnly(const SystemDockReport &report);
std::string keepOnMainDisplay();
std::vector<std::string> keepOnMainDisplaySteps();
std::string turnSeparateSpacesOn();

} // namespace moorlane::PinTexts

/*
 * Turns a report, or one entry of it, into finished sentences for the section that shows them.
 * Each function chooses a text by the report's values, looks it up and fills in display names, an
 * edge phrase or the name of the macOS switch. Missing names and edges have fallbacks, so a text
 * comes back for each report. Nothing is stored between calls, and they can be made in any order.
 */
#include "Moorlane/settings/systemdock/PinTexts.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"

namespace moorlane::PinTexts {

namespace {

// The one lookup of the switch's name, shared by four texts below so that they all call it the
// same.
std::string separateSpaces() { return StringTables::lookup("Displays have separate Spaces"); }

// The report may have no main display; the name is then an empty string.
std::string mainName(const SystemDockReport &report) {
    const SystemDockReport::Display *main = report.mainDisplay();
    return main ? main->name : std::string();
}

} // namespace

std::string name(const std::optional<std::string> &uuid, const SystemDockReport &report,
                 const TextMap &known) {
    if (!uuid) {
        return mainName(report);
    }
    // The report goes before the stored names, so a connected display appears under the name it
    // has in the report even if another one was stored.
    if (const SystemDockReport::Display *display = report.display(uuid)) {
        return display->name;
    }
    const auto stored = known.find(*uuid);
    // An empty stored name counts as none: for the UUID "A" stored with "", the result is "A".
    if (stored != known.end() && !stored->second.empty()) {
        return std::string(stored->second);
    }
    return *uuid;
}

// A phrase to be put into a sentence of location(). The top edge shares the bottom text here and
// in edgeTitle(), so each edge gives a phrase.
std::string atEdge(DockEdge edge) {
    switch (edge) {
    case DockEdge::left:
        return StringTables::lookup("at the left edge");
    case DockEdge::right:
        return StringTables::lookup("at the right edge");
    case DockEdge::bottom:
    case DockEdge::top:
        break;
    }
    return StringTables::lookup("at the bottom edge");
}

std::string edgeTitle(DockEdge edge, const std::string &display) {
    switch (edge) {
    case DockEdge::left:
        return formatText("Left edge of “%@”", {display});
    case DockEdge::right:
        return formatText("Right edge of “%@”", {display});
    case DockEdge::bottom:
    case DockEdge::top:
        break;
    }
    return formatText("Bottom edge of “%@”", {display});
}

// Being hidden by Moorlane is answered first, with or without a known display. The other sentences
// name the display, so they need one found in the report; a visible Dock whose display is not
// found gets the last sentence, just like an unknown presence. Visible on “Studio” at the left
// gives "The macOS Dock is on “Studio” right now, at the left edge."
std::string location(const SystemDockReport &report) {
    using Presence = SystemDockReport::Presence;
    const SystemDockReport::Display *home = report.display(report.homeDisplayUUID);
    if (report.presence == Presence::hiddenByMoorlane) {
        return home
                   ? formatText("The macOS Dock is hidden by Moorlane right now. It lives on “%@”.",
                                {home->name})
                   : StringTables::lookup("The macOS Dock is hidden by Moorlane right now.");
    }
    if (home) {
        switch (report.presence) {
        case Presence::visible:
            return formatText("The macOS Dock is on “%1$@” right now, %2$@.",
                              {home->name, atEdge(report.edge)});
        case Presence::slidesIn:
            // An assumed edge is named as an assumption instead of being stated as a fact.
            if (report.edgeSource == SystemDockReport::EdgeSource::assumed) {
                return formatText("The macOS Dock lives on “%@” and hides itself. Moorlane cannot "
                                  "tell at which edge it slides in and assumes the bottom edge.",
                                  {home->name});
            }
            return formatText(
                "The macOS Dock lives on “%1$@” and hides itself: there it slides in %2$@.",
                {home->name, atEdge(report.edge)});
        case Presence::located:
            return formatText("The macOS Dock lives on “%@”; it is not showing right now.",
                              {home->name});
        // The hidden case has returned above; it is listed so that the switch names it without a
        // default label.
        case Presence::hiddenByMoorlane:
        case Presence::unknown:
            break;
        }
    }
    return StringTables::lookup("Moorlane cannot see right now where the macOS Dock is. It makes "
                                "room as soon as the macOS Dock shows up at an edge.");
}

// The template adds the full stop after the reason. The second sentence depends on whether a dock
// of the user's own is waiting at this edge.
std::string reservedDetail(const SystemDockReport::Reserved &entry) {
    const std::string why = DockManager::text(entry.reason);
    return entry.ownDockWaits
               ? formatText("%@. Your dock at this edge stays away for as long.", {why})
               : formatText("%@. Moorlane keeps this edge free.", {why});
}

// Meant for a report without reserved edges, which the caller checks. The switched-off setting
// goes first: if it is off and the Dock is hidden as well, the text names the setting.
std::string nothingReserved(const SystemDockReport &report) {
    if (!report.avoidSystemDock) {
        return StringTables::lookup(
            "Nothing: “Step aside where the macOS Dock is visible” is off.");
    }
    if (report.presence == SystemDockReport::Presence::hiddenByMoorlane) {
        return StringTables::lookup(
            "Nothing: the macOS Dock is hidden, so your docks can use every edge.");
    }
    return StringTables::lookup("Nothing right now.");
}

std::string mainDisplayOnly(const SystemDockReport &report) {
    return formatText("“%1$@” is off, so macOS shows its Dock only on the main display (“%2$@”).",
                      {separateSpaces(), mainName(report)});
}

std::string keepOnMainDisplay() {
    return formatText("Moorlane does not hold the macOS Dock on one display. macOS itself can: "
                      "with “%@” off, the Dock appears only on the main display.",
                      {separateSpaces()});
}

// The first step speaks of a button below, so the caller has to place one after the steps. The
// last step announces what mainDisplayOnly() says once separate Spaces are off.
std::vector<std::string> keepOnMainDisplaySteps() {
    return {
        StringTables::lookup("Click the button below. System Settings opens “Desktop & Dock”."),
        formatText("Scroll down to “Mission Control” and turn off “%@”.", {separateSpaces()}),
        StringTables::lookup("If macOS asks you to log out, do so and log in again. Afterwards "
                             "this section says that macOS keeps the Dock on the main display."),
    };
}

std::string turnSeparateSpacesOn() {
    return formatText("To let the macOS Dock come to every display again, turn “%@” on in System "
                      "Settings › Desktop & Dock, under “Mission Control”.",
                      {separateSpaces()});
}

} // namespace moorlane::PinTexts

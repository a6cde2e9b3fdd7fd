// The one JSON form of a dock and of a display in every control report, and the two operations
// that list them, list_displays and list_docks.
//
//     DockReports reports(engine.environment(), engine.style());
//     ReferenceResolver resolver = engine.makeResolver(settings);
//     reports.dockJSON(dock, resolver, false);   // {"id":…,"ref":"studio/bottom",…,"items":[…]}
//     reports.displayJSON(entry, resolver);      // {"index":1,"alias":"studio",…,"free_edges":[…]}
//     DockReports::freeEdges(settings, uuid);    // {"top", "left", "right"}
//
// Keys come in a fixed order; a key whose condition does not hold is left out, and a fact this
// process cannot know is null ("shown" and "connected" when no display is visible). Nothing here
// changes the settings or fails.
#pragma once

#include "control/engine/DisplayDirectory.h"
#include "control/engine/OperationHandlers.h"
#include "control/engine/ReferenceResolver.h"
#include "control/foundation/CallStyle.h"
#include "control/store/ControlEnvironment.h"
#include "core/coexistence/Coexistence.h"

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockReports {
  public:
    // The environment must outlive this value.
    DockReports(ControlEnvironment &environment, CallStyle style);

    // The dock against the resolver's settings; with `detail` its items as item objects, else
    // as names.
    JSONValue dockJSON(const DockConfig &dock, const ReferenceResolver &resolver,
                       bool detail) const;
    // The same with the coexistence plan of the resolver's settings worked out already, for
    // reports of many docks.
    JSONValue dockJSON(const DockConfig &dock, const ReferenceResolver &resolver, bool detail,
                       const Coexistence::Plan &plan) const;
    // Every dock of the resolver's settings, in order, without detail, under one coexistence
    // plan.
    JSONValue::Array docksJSON(const DockSettings &settings,
                               const ReferenceResolver &resolver) const;
    JSONValue displayJSON(const DisplayEntry &entry, const ReferenceResolver &resolver) const;

    OperationOutcome listDisplays(const DockSettings &settings) const;
    OperationOutcome listDocks(const DockSettings &settings) const;

    // The edges of the display, bottom, top, left, right, that no edge dock holds. A dock in a
    // zone occupies no edge, as DockSettings::dock(on:edge:) and adding a dock have it.
    static std::vector<std::string> freeEdges(const DockSettings &settings,
                                              std::string_view displayUUID);

  private:
    ControlEnvironment &environment_;
    CallStyle style_;
};

// Registers list_displays and list_docks.
void addDockReportOperations(OperationHandlers &handlers);

} // namespace moorlane

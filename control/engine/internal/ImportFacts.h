// What import_settings has worked out by the time it reports: the document, the display
// proposals and choices, the report of the core import, the settings before and after with their
// resolvers, where the docks went, and the repairs of the document's values.
#pragma once

#include "control/engine/ReferenceResolver.h"
#include "control/store/SettingsRepair.h"
#include "core/transfer/DisplayProposal.h"
#include "core/transfer/ImportReport.h"
#include "core/transfer/SettingsExport.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

class ControlEngine;

namespace internal {

struct ImportFacts {
    const SettingsExport &decoded;
    const std::vector<DisplayProposal> &proposals;
    // From display_map, by source display UUID.
    const std::map<std::string, DisplayResolution> &resolutions;
    // UUIDs of the displays connected here.
    const std::set<std::string> &connected;
    const ImportReport &report;
    const DockSettings &current;
    const DockSettings &imported;
    const ReferenceResolver &localResolver;
    const ReferenceResolver &newResolver;
    // Docks that could not move to the display chosen for them, and docks of the result whose
    // display is not connected here.
    const std::vector<DockConfig> &stayed;
    const std::vector<DockConfig> &waiting;
    const std::vector<SettingsRepair> &repairs;
    const std::vector<std::string> &mapWarnings;
};

// The payload of import_settings, keys in their fixed order.
JSONObject importPayload(const ImportFacts &facts, ControlEngine &engine);
// Its warnings, in their fixed order.
std::vector<std::string> importWarnings(const ImportFacts &facts, CallStyle style);

} // namespace internal
} // namespace moorlane

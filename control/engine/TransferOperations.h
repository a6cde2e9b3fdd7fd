// The transfer operations: export_settings turns the settings into the portable export document
// and hands its bytes to the caller; import_settings lays such a document (or a plain settings
// file) onto this machine's settings, with display matching, the policies for missing apps and
// unlisted targets, and a detailed report.
//
//     OperationHandlers handlers;
//     addTransferOperations(handlers);     // registers export_settings and import_settings
//
// An import takes over the docks, the lists and the arrangement options a preset would carry;
// the presets and the global options of this machine stay as they are (importPreservedKeys),
// and the document's presets are never taken over here. It is destructive: without a dry run it
// needs "confirm", and its result names the copy kept of the settings file before it. A refused
// call changes nothing.
#pragma once

#include "control/engine/DisplayDirectory.h"
#include "control/engine/OperationHandlers.h"
#include "control/foundation/CallStyle.h"
#include "core/transfer/ImportReport.h"
#include "core/transfer/SettingsExport.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace moorlane {

class ControlError;

class TransferOperations {
  public:
    TransferOperations() = delete;

    // The copy of the settings file kept before an import.
    static constexpr std::string_view backupName = "settings.before-import.json";

    static OperationOutcome exportSettings(ControlEngine &engine, OperationCall &call);
    static OperationOutcome importSettings(ControlEngine &engine, OperationCall &call);

    // The document keys an import manages itself.
    static const std::set<std::string> &importManagedKeys();
    // The keys that keep this machine's values through an import: the global keys of the
    // document (those no preset carries) less the managed ones; "presets" among them.
    static const std::set<std::string> &importPreservedKeys();

    // One row per connected display of the directory, in directory order.
    static std::vector<ExportedDisplay> exportedDisplays(const DisplayDirectory &directory);
    // The invalid_document failure for a reading error, worded for the call style.
    static ControlError invalidDocument(const SettingsExport::ImportError &error, CallStyle style);

    // ---- The import report (ImportReporting.cpp) ----

    // "Mail, Trash, Safari, app, Notes, and 3 more".
    static std::string named(const std::vector<ReportedItem> &items);
    // The first 100 items as {"kind", "name"} objects.
    static JSONValue reportedJSON(const std::vector<ReportedItem> &items);
    // The items of every tab of the shared set and of the docks' own sets, group members
    // included; presets not.
    static std::int64_t itemCount(const DockSettings &settings);
};

// Registers export_settings and import_settings.
void addTransferOperations(OperationHandlers &handlers);

} // namespace moorlane

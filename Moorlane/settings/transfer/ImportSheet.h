// The words of the import preview: remarks on what happens to docks, items and switches, the
// names of the switches an import changes, one explanation per display row, short lists of item
// names, and a display row's name and title. Pure functions of their arguments and the text
// lookup.
//
//     ImportSheet::remarks(preview.report, preview.waitingOnScreen);
//     ImportSheet::names(ImportSheet::distinct(report.missingApps));   // "Mail, Notes … and 2
//     more"
#pragma once

#include "core/transfer/DisplayProposal.h"
#include "core/transfer/ImportReport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace moorlane {

struct SettingsExport;

struct ImportSheet {
    ImportSheet() = delete;

    // In a fixed order, each only when its number is above 0; the changed switches last.
    static std::vector<std::string> remarks(const ImportReport &report,
                                            std::int64_t waitingOnScreen);
    // A known switch by its looked-up name; any other key as it is.
    static std::string switchName(const std::string &key);
    // Why a display row goes where it goes: the user's choice, or the proposal's reason.
    static std::string explanation(const DisplayProposal &proposal,
                                   const DisplayResolution &chosen);
    // At most five names joined by ", ", with "… and N more" after them.
    static std::string names(const std::vector<ReportedItem> &items);
    // Without items whose kind and name equal an earlier one's.
    static std::vector<ReportedItem> distinct(const std::vector<ReportedItem> &items);
    // The display's name, else "Unknown display".
    static std::string sourceName(const DisplayProposal &proposal);
    // The display's name with its docks in the file's settings and, when there are any, those
    // only its presets hold.
    static std::string rowTitle(const DisplayProposal &proposal, const SettingsExport &exported);
};

} // namespace moorlane

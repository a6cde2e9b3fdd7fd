// The import preview sheet: what an import would change, where the docks of each display of
// the file go on this machine, and whether missing apps and items from other places come along.
// Every choice runs the preview again; the sheet changes nothing itself and ends only through
// `cancel` or `confirm`, which its presenter answers by taking it away.
//
//     ui::Node sheet = ImportSheet{session, preview, targetName, cancel, confirm, 560};
//
// Its words are pure functions of their arguments and the text lookup:
//
//     ImportSheet::remarks(preview.report, preview.waitingOnScreen);
//     ImportSheet::names(ImportSheet::distinct(report.missingApps));   // "Mail, Notes … and 2
//     more"
//
// Main thread.
#pragma once

#include "Moorlane/transfer/ImportPlanner.h"
#include "core/transfer/DisplayProposal.h"
#include "core/transfer/ImportReport.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

struct SettingsExport;

struct ImportSheet {
    std::shared_ptr<ImportSession> session;
    // What the import would do with these choices; nothing when no preview can be made.
    std::function<std::optional<ImportPreviewResult>(const ImportChoices &)> preview;
    // The name a display of this machine is shown by, from its UUID.
    std::function<std::string(const std::string &)> targetName;
    std::function<void()> cancel;
    std::function<void(const ImportChoices &)> confirm;
    double height = 560;
    // The choices the sheet starts with; from then on its own.
    ImportChoices choices{};

    static constexpr double width = 680;

    ui::Node body() const;
    operator ui::Node() const { return body(); }

    // The display picker's tag of a resolution ("display:<uuid>", "keep", "drop"), and back.
    static std::string tag(const DisplayResolution &resolution);
    static DisplayResolution resolution(std::string_view tag);
    // A row's resolution: the user's choice for its display, else the proposal.
    static DisplayResolution resolution(const DisplayProposal &proposal,
                                        const ImportChoices &choices);
    // Records a choice for the row; choosing the proposal again removes the user's entry.
    static void choose(ImportChoices &choices, const DisplayProposal &proposal,
                       const DisplayResolution &chosen);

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

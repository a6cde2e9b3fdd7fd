/*
 * Builds the words of the import preview from its results: remark lines, switch names, the reason
 * beside a display row, row titles and short lists of item names. Nothing here keeps state; the
 * functions work from their arguments and the string lookup alone. The view calls them again at
 * each build, with the report for the choices of that moment. Item lists go through distinct
 * before names, so that neither the names nor the number shown beside them count an item twice.
 */
#include "Moorlane/settings/transfer/ImportSheet.h"

#include "Moorlane/support/StringTables.h"
#include "core/transfer/SettingsExport.h"
#include "foundation/TextHygiene.h"

#include <algorithm>

namespace moorlane {

namespace {

// Both limits keep a row short whatever the file holds. The second one counts bytes, not
// characters.
constexpr std::size_t listedNames = 5;
constexpr std::int64_t nameBytes = 80;

// The separator depends on the text built so far, so an empty first part would get no comma after
// it; names() hands over "(no name)" in place of an empty name.
std::string joined(const std::vector<std::string> &parts) {
    std::string text;
    for (const std::string &part : parts) {
        if (!text.empty()) {
            text += ", ";
        }
        text += part;
    }
    return text;
}

// An absent reason is a case of its own: the display was not found and its docks wait. With
// mainFallback it was not found either, but the docks get a place on the main display.
std::string reasonText(const std::optional<DisplayMatchReason> &reason) {
    if (!reason) {
        return StringTables::lookup(
            "Not found here. The docks wait until this display is connected.");
    }
    switch (*reason) {
    case DisplayMatchReason::sameUUID:
        return StringTables::lookup("Same display");
    case DisplayMatchReason::builtIn:
        return StringTables::lookup("Built-in display");
    case DisplayMatchReason::nameAndSize:
        return StringTables::lookup("Same name and size");
    case DisplayMatchReason::name:
        return StringTables::lookup("Same name");
    case DisplayMatchReason::mainFallback:
        return StringTables::lookup("Not found here – placed on the main display");
    }
    return {};
}

} // namespace

std::vector<std::string> ImportSheet::remarks(const ImportReport &report,
                                              std::int64_t waitingOnScreen) {
    // The order of this table is the order on the sheet. With 2 waiting docks, 1 dropped dock and
    // zeros elsewhere, two lines come out.
    const struct {
        const char *text;
        std::int64_t count;
    } counted[] = {
        {"Docks that wait for a display not connected here: %d", waitingOnScreen},
        {"Docks that move to another edge because theirs is taken (presets included): %d",
         report.movedDocks},
        {"Docks that are not imported (presets included): %d", report.droppedDocks},
        {"Display assignments of presets that are dropped: %d", report.droppedDisplaySets},
        {"Items whose path was adjusted to your home folder (presets included): %d",
         report.rewrotePaths},
        {"Entries from a newer version of Moorlane that this version cannot read and leaves "
         "out: %d",
         report.droppedItems},
    };
    std::vector<std::string> remarks;
    for (const auto &line : counted) {
        if (line.count > 0) {
            remarks.push_back(formatText(line.text, {static_cast<long long>(line.count)}));
        }
    }
    if (!report.changedSwitches.empty()) {
        std::vector<std::string> switches;
        for (const std::string &key : report.changedSwitches) {
            switches.push_back(switchName(key));
        }
        remarks.push_back(
            formatText("These switches change with the import: %@", {joined(switches)}));
    }
    return remarks;
}

// The keys must equal the strings in changedSwitches. The shortcut symbols are written out here,
// so a changed key combination needs a change here too.
std::string ImportSheet::switchName(const std::string &key) {
    if (key == "showMenuBarIcon") {
        return StringTables::lookup("Show the icon in the menu bar");
    }
    if (key == "addDockForNewDisplays") {
        return StringTables::lookup("Give new displays a dock automatically");
    }
    if (key == "toggleShortcut") {
        return formatText("Show or hide all docks with %@", {"⌃⇧⌘D"});
    }
    if (key == "focusShortcut") {
        return formatText("Keyboard shortcut %@", {"⌃⇧⌘F"});
    }
    if (key == "presetSwitching") {
        return StringTables::lookup("Load a preset automatically when the displays change");
    }
    return key;
}

std::string ImportSheet::explanation(const DisplayProposal &proposal,
                                     const DisplayResolution &chosen) {
    using Kind = DisplayResolution::Kind;
    const DisplayResolution &proposed = proposal.resolution;
    // Tested before the kind, so a user who picks the proposed target again reads the proposal's
    // reason and not "Your choice".
    if (chosen == proposed) {
        return reasonText(proposal.reason);
    }
    switch (chosen.kind) {
    case Kind::drop:
        return StringTables::lookup("Your choice. The docks of this display are not imported.");
    case Kind::keep:
        return StringTables::lookup("Your choice. The docks wait until this display is connected.");
    case Kind::display:
        return StringTables::lookup("Your choice.");
    }
    return {};
}

std::string ImportSheet::names(const std::vector<ReportedItem> &items) {
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < std::min(items.size(), listedNames); ++i) {
        std::string name =
            items[i].kind == DockItemKind::trash ? StringTables::lookup("Trash") : items[i].name;
        // Clipping comes second, so the limit applies to the text as shown. The test for an empty
        // name follows both steps and so also catches a name of which nothing is left.
        name = TextHygiene::clipped(TextHygiene::display(std::move(name)), nameBytes);
        shown.push_back(name.empty() ? StringTables::lookup("(no name)") : std::move(name));
    }
    std::string text = joined(shown);
    // Seven items give five names and "… and 2 more"; exactly five give no suffix.
    if (items.size() > listedNames) {
        // Appended piece by piece: GCC 12 warns falsely about " " + a temporary here.
        text += ' ';
        text += formatText("… and %d more",
                           {static_cast<unsigned long long>(items.size() - listedNames)});
    }
    return text;
}

std::vector<ReportedItem> ImportSheet::distinct(const std::vector<ReportedItem> &items) {
    std::vector<ReportedItem> kept;
    for (const ReportedItem &item : items) {
        // Compared as texts, byte for byte, not by canonical equivalence.
        const bool seen = std::any_of(kept.begin(), kept.end(), [&](const ReportedItem &earlier) {
            return earlier.kind == item.kind && earlier.name == item.name;
        });
        if (!seen) {
            kept.push_back(item);
        }
    }
    return kept;
}

std::string ImportSheet::sourceName(const DisplayProposal &proposal) {
    return proposal.source.name.empty() ? StringTables::lookup("Unknown display")
                                        : proposal.source.name;
}

std::string ImportSheet::rowTitle(const DisplayProposal &proposal, const SettingsExport &exported) {
    const auto &docks = exported.settings.docks;
    const long long direct = std::count_if(docks.begin(), docks.end(), [&](const DockConfig &dock) {
        return dock.displayUUID == proposal.source.uuid;
    });
    // dockCount covers the settings and the presets together: 5 in all with 3 direct gives "docks:
    // 3, in presets: 2". A difference of 0 or less gives the short title.
    const long long inPresets = proposal.dockCount - direct;
    if (inPresets < 1) {
        return formatText("%@ (docks: %d)", {sourceName(proposal), direct});
    }
    return formatText("%@ (docks: %d, in presets: %d)", {sourceName(proposal), direct, inPresets});
}

} // namespace moorlane

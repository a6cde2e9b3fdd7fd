// The words of the import preview, as tables over reports, proposals and item lists.
#include "Moorlane/settings/transfer/ImportSheet.h"

#include "core/transfer/SettingsExport.h"
#include "platform/Platform.h"
#include "tests/core/transfer/TransferDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Checks the functions that word the import preview, without building a sheet or running an
// import. Each test hands ImportSheet small reports, proposals or item lists made by the helpers
// here and compares complete strings, so a change of wording, order or punctuation fails. The
// fixture adds nothing but an installed platform, which the text lookup needs.
ReportedItem item(DockItemKind kind, std::string name) { return {kind, std::move(name)}; }
ReportedItem app(std::string name) { return item(DockItemKind::app, std::move(name)); }

// The source display has the id "SOURCE" in each proposal made here; the row title test counts on
// docks that carry the same id.
DisplayProposal proposal(DisplayResolution resolution, std::optional<DisplayMatchReason> reason,
                         std::string name = "Studio", std::int64_t docks = 1) {
    return {ExportedDisplay{"SOURCE", std::move(name)}, std::move(resolution), reason, docks};
}

// Texts are looked up in the installed platform's bundle; a bare one has none.
class ImportSheetTest : public ::testing::Test {
  protected:
    platform::Platform bare;
    // Built from bare and declared after it, so it is destroyed while bare still exists.
    platform::ScopedPlatform installed{bare};
};

TEST_F(ImportSheetTest, RemarksInOrderOnlyForWhatHappens) {
    // Counts of zero and an empty list of switches produce no lines at all.
    EXPECT_TRUE(ImportSheet::remarks(ImportReport{}, 0).empty());

    ImportReport report;
    report.waitingDocks = 9; // the sheet's own count is the one shown
    report.movedDocks = 2;
    report.droppedDocks = 3;
    report.droppedDisplaySets = 4;
    report.rewrotePaths = 5;
    report.droppedItems = 6;
    // The first key has words of its own and the second has none, so the last remark shows both
    // forms side by side, joined by a comma.
    report.changedSwitches = {"toggleShortcut", "launcherShortcut"};
    // The argument 1 wins over the 9 in the report. The other counts run from 2 to 6 without a
    // repeat, so a number that landed in the wrong line would be noticed.
    EXPECT_EQ(ImportSheet::remarks(report, 1),
              (std::vector<std::string>{
                  "Docks that wait for a display not connected here: 1",
                  "Docks that move to another edge because theirs is taken (presets included): 2",
                  "Docks that are not imported (presets included): 3",
                  "Display assignments of presets that are dropped: 4",
                  "Items whose path was adjusted to your home folder (presets included): 5",
                  "Entries from a newer version of Moorlane that this version cannot read and "
                  "leaves out: 6",
                  "These switches change with the import: Show or hide all docks with ⌃⇧⌘D, "
                  "launcherShortcut",
              }));

    ImportReport one;
    one.droppedItems = 1200; // plain decimal, no grouping
    // The counts left at zero stay silent, which leaves a single line.
    EXPECT_EQ(ImportSheet::remarks(one, 0),
              (std::vector<std::string>{"Entries from a newer version of Moorlane that this "
                                        "version cannot read and leaves out: 1200"}));
}

TEST_F(ImportSheetTest, SwitchNames) {
    // Keys with words of their own come first, then keys that are returned unchanged. The last one
    // holds a format placeholder and must come through as it is, not be filled in.
    const std::pair<std::string, std::string> cases[] = {
        {"showMenuBarIcon", "Show the icon in the menu bar"},
        {"addDockForNewDisplays", "Give new displays a dock automatically"},
        {"toggleShortcut", "Show or hide all docks with ⌃⇧⌘D"},
        {"focusShortcut", "Keyboard shortcut ⌃⇧⌘F"},
        {"presetSwitching", "Load a preset automatically when the displays change"},
        {"avoidSystemDock", "avoidSystemDock"},
        {"schemaVersion", "schemaVersion"},
        {"windowSwitcherShortcut", "windowSwitcherShortcut"},
        {"%@ unknown", "%@ unknown"},
    };
    for (const auto &[key, text] : cases) {
        EXPECT_EQ(ImportSheet::switchName(key), text) << key;
    }
}

TEST_F(ImportSheetTest, ExplanationsOfDisplayRows) {
    using R = DisplayResolution;
    using Reason = DisplayMatchReason;
    // The choice is compared with the proposal's resolution. If they are equal, the reason for the
    // match is given, or the waiting text when the proposal was to keep. If they differ, the
    // reason gives way to "Your choice.", followed by the consequence for keep and drop. Proposed
    // A by name and chosen B therefore gives only "Your choice.".
    const struct {
        DisplayProposal proposal;
        DisplayResolution chosen;
        std::string text;
    } cases[] = {
        {proposal(R::display("A"), Reason::sameUUID), R::display("A"), "Same display"},
        {proposal(R::display("A"), Reason::builtIn), R::display("A"), "Built-in display"},
        {proposal(R::display("A"), Reason::nameAndSize), R::display("A"), "Same name and size"},
        {proposal(R::display("A"), Reason::name), R::display("A"), "Same name"},
        {proposal(R::display("A"), Reason::mainFallback), R::display("A"),
         "Not found here – placed on the main display"},
        {proposal(R::keep(), std::nullopt), R::keep(),
         "Not found here. The docks wait until this display is connected."},
        {proposal(R::display("A"), Reason::sameUUID), R::drop(),
         "Your choice. The docks of this display are not imported."},
        {proposal(R::display("A"), Reason::sameUUID), R::keep(),
         "Your choice. The docks wait until this display is connected."},
        {proposal(R::display("A"), Reason::name), R::display("B"), "Your choice."},
        {proposal(R::keep(), std::nullopt), R::display("B"), "Your choice."},
        {proposal(R::keep(), std::nullopt), R::drop(),
         "Your choice. The docks of this display are not imported."},
    };
    for (const auto &c : cases) {
        // Several rows expect the same text, so a failure also prints the kind and the display
        // that were chosen.
        EXPECT_EQ(ImportSheet::explanation(c.proposal, c.chosen), c.text)
            << c.text << " for " << static_cast<int>(c.chosen.kind) << c.chosen.displayUUID;
    }
}

TEST_F(ImportSheetTest, NamesListFiveThenHowManyMore) {
    // The last letter takes two bytes, 80 and 81, so a cut at 80 bytes would split it. The whole
    // letter goes instead and 79 bytes remain.
    const std::string longName = std::string(79, 'n') + "é"; // 81 bytes
    // Five names are written out and the rest is counted: eight items give five names and "3
    // more". The trash goes by the app's own word and not by the name in the file. A name of
    // nothing but invisible characters counts as empty, while a joiner after visible letters stays
    // and only the tab is taken out.
    const struct {
        std::vector<ReportedItem> items;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{app("Mail")}, "Mail"},
        {{app("A"), app("B"), app("C"), app("D"), app("E")}, "A, B, C, D, E"},
        {{app("A"), app("B"), app("C"), app("D"), app("E"), app("F")},
         "A, B, C, D, E … and 1 more"},
        {{app("A"), app("B"), app("C"), app("D"), app("E"), app("F"), app("G"), app("H")},
         "A, B, C, D, E … and 3 more"},
        {{item(DockItemKind::trash, "Bin"), app("\u200B\u2060\t")}, "Trash, (no name)"},
        {{app(longName)}, std::string(79, 'n')},
        {{app("Tab\tbed\u200D")}, "Tabbed\u200D"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ImportSheet::names(c.items), c.text);
    }
}

TEST_F(ImportSheetTest, DistinctKeepsKindAndNameApart) {
    const std::vector<ReportedItem> items = {app("Notes"), item(DockItemKind::folder, "Notes"),
                                             app("Notes"), app("Mail"),
                                             item(DockItemKind::folder, "Notes")};
    // The first of equal items is kept and the order stays. The third entry repeats the first and
    // the fifth repeats the second, so five become three and "Mail" moves up to index 2.
    const std::vector<ReportedItem> kept = ImportSheet::distinct(items);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].kind, DockItemKind::app);
    EXPECT_EQ(kept[1].kind, DockItemKind::folder);
    EXPECT_EQ(kept[2].name, "Mail");
}

TEST_F(ImportSheetTest, RowTitlesCountTheFilesOwnDocksAndThoseOfPresets) {
    DockSettings settings;
    // Two docks belong to "SOURCE" and one to another display, so the file's own count for the
    // proposals below is 2, not 3.
    settings.docks = {testing::edgeDock("SOURCE", DockEdge::bottom),
                      testing::edgeDock("SOURCE", DockEdge::left),
                      testing::edgeDock("OTHER", DockEdge::bottom)};
    SettingsExport exported;
    exported.settings = settings;

    using R = DisplayResolution;
    EXPECT_EQ(ImportSheet::rowTitle(proposal(R::keep(), std::nullopt, "Studio", 2), exported),
              "Studio (docks: 2)");
    // The proposal's number covers both kinds: 5 in total less the 2 found in the file's settings
    // leaves 3 in presets. In the case above, 2 less 2 leaves none and that part is dropped.
    EXPECT_EQ(ImportSheet::rowTitle(proposal(R::keep(), std::nullopt, "Studio", 5), exported),
              "Studio (docks: 2, in presets: 3)");
    EXPECT_EQ(ImportSheet::rowTitle(proposal(R::keep(), std::nullopt, "", 2), exported),
              "Unknown display (docks: 2)");
    DisplayProposal onlyInPresets = proposal(R::keep(), std::nullopt, "Side", 2);
    // No dock in the settings has this id, so the own count is a written 0 and both docks are put
    // down to presets.
    onlyInPresets.source.uuid = "PRESETS-ONLY";
    EXPECT_EQ(ImportSheet::rowTitle(onlyInPresets, exported), "Side (docks: 0, in presets: 2)");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

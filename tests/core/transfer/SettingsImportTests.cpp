/*
 * Runs SettingsImport::apply against a made-up machine and checks both halves of its result, the
 * settings to use and the report of what changed on the way. The usual path is that a test takes
 * current settings, builds an export with exportOf or from those settings, adjusts the machine,
 * and calls importOnto, which fills in default policies. itemPaths and placesOf then flatten the
 * resulting settings into lists that can be compared whole, so order counts too. The last two
 * tests also call the helpers keeping and changedSwitches directly. State is built anew in each
 * test, so tests do not depend on one another.
 */
#include "core/transfer/SettingsImport.h"

#include "tests/core/transfer/TransferDocuments.h"
#include "tests/foundation/TextMapPrinting.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;
using Resolutions = std::map<std::string, DisplayResolution>;

// This machine: the two displays of the setup connected, the user "a", and the setup's
// applications installed where the setup has them.
struct Machine {
    // Both the source of the resolver's answers, through byPath, and the log of its questions,
    // through asked. A test adds to byPath before importing to make another application count as
    // installed.
    InstalledApps apps;
    std::vector<ExportedDisplay> displays = {
        screen("DISPLAY-A", "Studio", 0, 2560, 1440, false, true),
        screen("DISPLAY-B", "Side", 2560)};
    // The same folder exportOf records as the export's home, so paths are rewritten only when a
    // test changes one of the two.
    std::string home = "/Users/a";
    std::optional<std::string> container;
    bool sandboxed = false;

    // Installs three applications under predictable values: "Mail" becomes /Applications/Mail.app
    // with the identifier com.example.Mail. A test that wants an application to be missing has to
    // name one outside these three.
    Machine() {
        for (const char *name : {"Mail", "Notes", "Music"}) {
            const std::string path = std::string("/Applications/") + name + ".app";
            apps.byPath[path] = installed(path, "com.example." + std::string(name), name);
        }
    }

    // Builds a new context on each call, so a change to home, displays or container between two
    // imports takes effect in the second one. The loop over home folders in
    // PathsMoveToThisHomeFolder needs this.
    ImportContext context() const {
        return ImportContext(displays, home, container, sandboxed, apps.resolver());
    }
};

// Puts the machine third, ahead of the arguments that most tests leave out, whereas apply takes
// its context last. The defaults are the ones the tests lean on: no choices by the caller, missing
// applications kept, unknown targets left out, and no key preserved.
SettingsImport::Result importOnto(const SettingsExport &exported, const DockSettings &current,
                                  const Machine &machine, const Resolutions &resolutions = {},
                                  MissingAppPolicy missing = MissingAppPolicy::keep,
                                  UnlistedTargetPolicy unlisted = UnlistedTargetPolicy::keepKnown,
                                  const std::set<std::string> &preserving = {}) {
    return SettingsImport::apply(exported, current, resolutions, missing, unlisted, preserving,
                                 machine.context());
}

// An export of the given docks over one shared tab of the given items, from user "a".
SettingsExport exportOf(std::vector<DockConfig> docks, std::vector<DockItem> items = {},
                        std::vector<ExportedDisplay> rows = {}) {
    // Starts from default settings, so a field a test does not set has its default value in the
    // export. Writing to tabs[0] relies on those defaults holding at least one shared tab.
    DockSettings settings;
    settings.docks = std::move(docks);
    settings.sharedTabs.tabs[0].layout.items = std::move(items);
    return SettingsExport::make(settings, std::move(rows), "/Users/a", std::nullopt, {}, "", "");
}

// Reads the first shared tab only, so items in further tabs, in a dock's own tabs or in presets do
// not show up here. An item without a path is listed by its kind, which is how the trash appears
// as "trash" in an expected list.
std::vector<std::string> itemPaths(const DockSettings &settings) {
    std::vector<std::string> paths;
    for (const DockItem &item : settings.sharedTabs.tabs[0].layout.allItems()) {
        paths.push_back(item.path.value_or(std::string(rawValue(item.kind))));
    }
    return paths;
}

// Gives display and edge per dock in the order of the settings. Comparing the whole list therefore
// also checks the number of docks and that their order survived the import.
std::vector<std::pair<std::string, DockEdge>> placesOf(const DockSettings &settings) {
    std::vector<std::pair<std::string, DockEdge>> places;
    for (const DockConfig &dock : settings.docks) {
        places.emplace_back(dock.displayUUID, dock.edge);
    }
    return places;
}

// The neutral case: with the same displays, home folder and applications on both sides, nothing
// may be moved, rewritten or reported.
TEST(SettingsImport, AnExportOfThisMachineComesBackAsItWas) {
    const DockSettings current = setupWithDocks();
    const Machine machine;
    // The export goes through its encoded form and back, so a value lost in encoding or decoding
    // would fail here just like one lost in the import.
    const SettingsExport exported = SettingsExport::decode(
        SettingsExport::make(current, machine.displays, "/Users/a", std::nullopt, {}, "1", "x")
            .encoded());
    const auto [settings, report] = importOnto(exported, current, machine);

    EXPECT_EQ(report.movedDocks + report.waitingDocks + report.droppedDocks + report.rewrotePaths,
              0);
    EXPECT_TRUE(report.missingApps.empty());
    EXPECT_TRUE(report.outsideItems.empty());
    EXPECT_TRUE(report.inaccessibleItems.empty());
    EXPECT_TRUE(report.changedSwitches.empty());
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(settings.docks.size(), current.docks.size());
    for (std::size_t i = 0; i < current.docks.size(); ++i) {
        EXPECT_EQ(settings.docks[i].id, current.docks[i].id);
        EXPECT_EQ(settings.docks[i].displayUUID, current.docks[i].displayUUID);
        EXPECT_EQ(settings.docks[i].edge, current.docks[i].edge);
    }
    EXPECT_EQ(settings.sharedTabs.tabs.size(), current.sharedTabs.tabs.size());
    EXPECT_EQ(itemPaths(settings), itemPaths(current));
    ASSERT_EQ(settings.presets.size(), 1u);
    EXPECT_EQ(settings.presets[0].displaySets, current.presets[0].displaySets);
    EXPECT_EQ(settings.presets[0].openOnLoad.size(), 1u);

    // The figures of the result.
    EXPECT_EQ(report.presets, 1);
    EXPECT_EQ(report.docks, 3);
    EXPECT_EQ(report.items, 12); // five items and a member, in the shared tab and the preset's
    EXPECT_EQ(report.visibleDocks, 2);
    EXPECT_EQ(report.content, contentCounts(settings));
    EXPECT_EQ(report.content.active, (ContentCount{1, 5, 1}));
    EXPECT_EQ(report.droppedDisplaySets, 0);
    EXPECT_EQ(report.sourceSchema, 5);
}

// Separates the values that belong to the machine from those that travel with an export. The first
// group must equal the current settings whatever the export says, while display names are merged
// from several sources.
TEST(SettingsImport, ThisMachinesOwnValuesStayAndNamesGrow) {
    DockSettings current = setupWithDocks();
    // Differs on purpose from "Studio", the name the connected DISPLAY-A reports, to show that a
    // name already known is not overwritten.
    current.knownDisplays = {{"DISPLAY-A", "Kept name"}};
    Machine machine;
    machine.displays.push_back(screen("DISPLAY-C", ""));
    // The row for DISPLAY-B calls it "X", while the connected display is called "Side". The
    // connected one wins, and the export's name is used just for SRC, which this machine has not
    // seen.
    SettingsExport exported = exportOf({edgeDock("SRC", DockEdge::bottom)}, {},
                                       {screen("SRC", "Source screen"), screen("DISPLAY-B", "X")});
    // Negated from the current value, so the switch differs whatever the setup holds and must turn
    // up in changedSwitches.
    exported.settings.showMenuBarIcon = !current.showMenuBarIcon;
    exported.settings.iconSize = 1000;                      // out of range
    exported.settings.appIconAssets = {{"unused", "AAAA"}}; // no tile uses it
    const auto [settings, report] = importOnto(exported, current, machine);

    // Normalised, and only the icon assets a tile uses.
    EXPECT_EQ(settings.iconSize, DockSettings::iconSizeRange.upper);
    EXPECT_TRUE(settings.appIconAssets.empty());

    EXPECT_EQ(settings.documentID, current.documentID);
    EXPECT_EQ(settings.hideSystemDock, current.hideSystemDock);
    EXPECT_EQ(settings.pinSystemDock, current.pinSystemDock);
    EXPECT_EQ(settings.pinSystemDockDisplayUUID, current.pinSystemDockDisplayUUID);
    EXPECT_EQ(settings.systemDockEdgeChoice, current.systemDockEdgeChoice);
    EXPECT_EQ(settings.assistantAccess, current.assistantAccess);
    EXPECT_EQ(settings.didOnboard, current.didOnboard);
    EXPECT_EQ(settings.offerLoginAtFirstSetup, current.offerLoginAtFirstSetup);
    EXPECT_EQ(settings.displayIdentities, current.displayIdentities);
    EXPECT_EQ(settings.displayArrangements, current.displayArrangements);
    // Compared with true and not with the current value: after an import the flag is set in any
    // case.
    EXPECT_TRUE(settings.didInitialImport);
    // Four sources, one entry each: A from the current settings, B and C from the connected
    // displays, SRC from the export. C shows that a connected display with an empty name still
    // gets an entry.
    EXPECT_EQ(settings.knownDisplays, (TextMap{{"DISPLAY-A", "Kept name"},
                                               {"DISPLAY-B", "Side"},
                                               {"DISPLAY-C", ""},
                                               {"SRC", "Source screen"}}));
    EXPECT_EQ(report.changedSwitches, std::vector<std::string>{"showMenuBarIcon"});
}

// Shows who decides where a dock goes: an entry by the caller comes first, a proposal fills in
// where there is none, and a dock with neither keeps its display and waits for it.
TEST(SettingsImport, ResolutionsOfTheCallerAndOfTheProposals) {
    const DockSettings current = setupWithDocks();
    const Machine machine;
    // "OLD-A" has the name of DISPLAY-A: proposed there by name; "OLD-B" is proposed nowhere.
    const SettingsExport exported =
        exportOf({edgeDock("OLD-A", DockEdge::bottom), edgeDock("OLD-B", DockEdge::top)}, {},
                 {screen("OLD-A", "Studio"), screen("OLD-B", "Gone")});

    // The one entry passed names a display the export does not have. It changes nothing, and both
    // docks are placed as if no choice had been made.
    const auto proposed =
        importOnto(exported, current, machine, {{"NOT-IN-EXPORT", DisplayResolution::drop()}});
    EXPECT_EQ(placesOf(proposed.settings),
              (std::vector<std::pair<std::string, DockEdge>>{{"DISPLAY-A", DockEdge::bottom},
                                                             {"OLD-B", DockEdge::top}}));
    EXPECT_EQ(proposed.report.waitingDocks, 1);
    EXPECT_EQ(proposed.report.visibleDocks, 1);

    // A target that is not connected acts as keep.
    const auto nowhere = importOnto(exported, current, machine,
                                    {{"OLD-A", DisplayResolution::display("NOT-CONNECTED")},
                                     {"OLD-B", DisplayResolution::display("DISPLAY-B")}});
    EXPECT_EQ(placesOf(nowhere.settings),
              (std::vector<std::pair<std::string, DockEdge>>{{"OLD-A", DockEdge::bottom},
                                                             {"DISPLAY-B", DockEdge::top}}));
    EXPECT_EQ(nowhere.report.waitingDocks, 1);
}

// Eight docks compete for few edges, and the outcome depends on their order in the export. A dock
// tries its own edge on the target, then top, left and right; if none is free it goes back to its
// own display, and if that place is taken too it is left out.
TEST(SettingsImport, DocksFindAFreeEdgeWaitOrAreLeftOut) {
    const DockSettings current = setupWithDocks();
    Machine machine;
    machine.displays.push_back(screen("T", "Target"));
    DockConfig floating = edgeDock("F", DockEdge::bottom);
    // The zone is what exempts this dock from the contest for edges. It ends on T with edge
    // bottom, the same pair as A1, and both remain.
    floating.zone = DockZone(Rect{{0.1, 0.1}, {0.3, 0.3}});
    const SettingsExport exported = exportOf({
        edgeDock("A1", DockEdge::bottom), // onto T, its own edge
        edgeDock("A2", DockEdge::bottom), // onto T: top, then left, then right
        edgeDock("A3", DockEdge::bottom), edgeDock("A4", DockEdge::bottom),
        edgeDock("C", DockEdge::bottom),         // onto DISPLAY-B's bottom edge
        edgeDock("DISPLAY-B", DockEdge::bottom), // no edge free on T, and its own place is taken
        edgeDock("E", DockEdge::left),           // no edge free on T: waits on its own display
        floating,                                // a zone moves to T and never collides
    });
    const Resolutions resolutions = {{"A1", DisplayResolution::display("T")},
                                     {"A2", DisplayResolution::display("T")},
                                     {"A3", DisplayResolution::display("T")},
                                     {"A4", DisplayResolution::display("T")},
                                     {"C", DisplayResolution::display("DISPLAY-B")},
                                     {"DISPLAY-B", DisplayResolution::display("T")},
                                     {"E", DisplayResolution::display("T")},
                                     {"F", DisplayResolution::display("T")}};

    const auto [settings, report] = importOnto(exported, current, machine, resolutions);
    // Seven of eight docks remain. The one from DISPLAY-B finds T full, and its own bottom edge
    // went to C, which comes earlier in the list; E finds T full as well but can return to its own
    // left edge.
    EXPECT_EQ(placesOf(settings),
              (std::vector<std::pair<std::string, DockEdge>>{{"T", DockEdge::bottom},
                                                             {"T", DockEdge::top},
                                                             {"T", DockEdge::left},
                                                             {"T", DockEdge::right},
                                                             {"DISPLAY-B", DockEdge::bottom},
                                                             {"E", DockEdge::left},
                                                             {"T", DockEdge::bottom}}));
    EXPECT_TRUE(settings.docks.back().zone.has_value());
    // These are A2, A3 and A4, which had to change edge. A1, C and the floating dock change
    // display but keep their edge, and are not counted.
    EXPECT_EQ(report.movedDocks, 3);
    // The dock left out counts as left out only, not also as waiting for a display.
    EXPECT_EQ(report.waitingDocks, 1);
    EXPECT_EQ(report.droppedDocks, 1);
}

// A dock left out by the caller's choice still has its items converted, so the report covers them
// even though they do not appear in the result.
TEST(SettingsImport, DroppedDisplaysStillCountTheirItems) {
    const DockSettings current = setupWithDocks();
    const Machine machine;
    DockConfig dock = dockWithOwnTabs(
        "GONE", tabSet({tab("Own", {DockItem::app("/Users/x/Apps/Tool.app", "com.example.tool"),
                                    itemOf(DockItemKind::folder, "/Users/x/Work")})}));
    SettingsExport exported = exportOf({dock, edgeDock("DISPLAY-A", DockEdge::bottom)});
    // Replaces the /Users/a that exportOf recorded. Both item paths now lie in the export's home
    // and are rewritten to this machine's, which gives the count of 2 below.
    exported.homeDirectory = "/Users/x";
    exported.settings.windowPlacement = WindowPlacementMode::specificDisplay;
    exported.settings.windowPlacementDisplayUUID = "GONE";
    const auto [settings, report] =
        importOnto(exported, current, machine, {{"GONE", DisplayResolution::drop()}});

    EXPECT_EQ(placesOf(settings),
              (std::vector<std::pair<std::string, DockEdge>>{{"DISPLAY-A", DockEdge::bottom}}));
    EXPECT_EQ(report.droppedDocks, 1);
    EXPECT_EQ(report.missingApps, (std::vector<ReportedItem>{{DockItemKind::app, "Tool"}}));
    EXPECT_EQ(report.rewrotePaths, 2);
    // A setting that points at a dropped display cannot keep its target, so the identifier is
    // cleared and the mode falls back from specificDisplay to system.
    EXPECT_EQ(settings.windowPlacementDisplayUUID, std::nullopt);
    EXPECT_EQ(settings.windowPlacement, WindowPlacementMode::system);
}

// Only the home folder itself and paths below it move. The comparison goes by whole path
// components: /Users/ab/x begins with the text /Users/a but is another user's folder and stays.
TEST(SettingsImport, PathsMoveToThisHomeFolder) {
    const DockSettings current = setupWithDocks();
    Machine machine;
    // The trailing slash must not reach the results: /Users/a becomes /Users/b, and no double
    // slash appears in /Users/b/Documents/x.
    machine.home = "/Users/b/";
    const std::vector<DockItem> items = {itemOf(DockItemKind::folder, "/Users/a"),
                                         itemOf(DockItemKind::folder, "/Users/a/Documents/x"),
                                         itemOf(DockItemKind::folder, "/Users/ab/x"),
                                         itemOf(DockItemKind::folder, "/Volumes/a")};
    const SettingsExport exported = exportOf({edgeDock("DISPLAY-A", DockEdge::bottom)}, items);

    const auto moved = importOnto(exported, current, machine);
    EXPECT_EQ(itemPaths(moved.settings),
              (std::vector<std::string>{"/Users/b", "/Users/b/Documents/x", "/Users/ab/x",
                                        "/Volumes/a"}));
    EXPECT_EQ(moved.report.rewrotePaths, 2);

    // Three homes that lead to no rewriting: the same as the export's, an empty one, and one that
    // is not absolute. The paths must stay untouched and the count at zero.
    for (const char *home : {"/Users/a", "", "relative"}) {
        machine.home = home;
        const auto same = importOnto(exported, current, machine);
        EXPECT_EQ(itemPaths(same.settings), itemPaths(exported.settings)) << home;
        EXPECT_EQ(same.report.rewrotePaths, 0) << home;
    }
}

// Runs one export under different policies. Its four items are an application found under another
// path, one found at its path but unknown to the current settings, one that is missing, and a
// group holding the missing one again.
TEST(SettingsImport, Applications) {
    const DockSettings current = setupWithDocks();
    Machine machine;
    machine.apps.byPath["/Applications/New Mail.app"] =
        installed("/Applications/New Mail.app", "com.example.newmail", "New Mail");
    // The answer carries no bundle identifier, which lets the keepAll case show that the
    // identifier from the export is then retained.
    machine.apps.byPath["/opt/Tools/Edit.app"] = {"/opt/Tools/Edit.app", std::nullopt, "Edit"};
    const std::vector<DockItem> items = {
        DockItem::app("/Old/Mail.app", "com.example.newmail", "Old name"), // found elsewhere
        DockItem::app("/opt/Tools/Edit.app", "com.example.edit"),          // outside, unknown
        DockItem::app("/Applications/Gone.app", "com.example.gone"),
        DockItem::group("G", {DockItem::app("/Applications/Gone.app", "com.example.gone")}),
    };
    const SettingsExport exported = exportOf({edgeDock("DISPLAY-A", DockEdge::bottom)}, items);

    const auto kept = importOnto(exported, current, machine);
    const auto &layout = kept.settings.sharedTabs.tabs[0].layout;
    ASSERT_EQ(layout.items.size(), 3u);
    // The identifier decides here, since nothing is installed at /Old/Mail.app. Path and name are
    // both taken from the installed application, so "Old name" disappears.
    EXPECT_EQ(layout.items[0].path, "/Applications/New Mail.app");
    EXPECT_EQ(layout.items[0].bundleID, "com.example.newmail");
    EXPECT_EQ(layout.items[0].name, "New Mail");
    EXPECT_EQ(layout.items[1].path, "/Applications/Gone.app"); // missing, and kept
    EXPECT_EQ(layout.items[2].members->size(), 1u);
    // Listed once although met twice; the outside target is left out.
    EXPECT_EQ(kept.report.missingApps, (std::vector<ReportedItem>{{DockItemKind::app, "Gone"}}));
    EXPECT_EQ(kept.report.outsideItems, (std::vector<ReportedItem>{{DockItemKind::app, "Edit"}}));
    EXPECT_FALSE(kept.report.missingAppsDropped);
    // The four are Mail, Edit, Gone and the Gone inside the group, so a second meeting is asked
    // again although it is reported once. Checked before the next import, which asks the same apps
    // object.
    EXPECT_EQ(machine.apps.asked.size(), 4u); // once per application item converted

    const auto all = importOnto(exported, current, machine, {}, MissingAppPolicy::keep,
                                UnlistedTargetPolicy::keepAll);
    const auto &everything = all.settings.sharedTabs.tabs[0].layout;
    ASSERT_EQ(everything.items.size(), 4u);
    EXPECT_EQ(everything.items[1].bundleID, "com.example.edit"); // the answer had none
    EXPECT_EQ(everything.items[3].members->size(), 1u);
    EXPECT_TRUE(all.report.outsideItemsKept);

    // Under drop the missing application goes both from the tab and from the group, which leaves
    // Mail, Edit and the group. The report still names it, as under keep.
    const auto dropped = importOnto(exported, current, machine, {}, MissingAppPolicy::drop,
                                    UnlistedTargetPolicy::keepAll);
    const auto &left = dropped.settings.sharedTabs.tabs[0].layout;
    ASSERT_EQ(left.items.size(), 3u);
    EXPECT_EQ(left.items[2].members, std::vector<DockItem>{}); // the group stays, empty
    EXPECT_EQ(dropped.report.missingApps.size(), 1u);
    EXPECT_TRUE(dropped.report.missingAppsDropped);

    // An application the current settings hold at exactly that path is no outside target.
    DockSettings holding = current;
    holding.sharedTabs.tabs[0].layout.items.push_back(DockItem::app("/opt/Tools/Edit.app"));
    // The policy is keepKnown again, yet Edit is kept because the current settings vouch for its
    // path. With the missing Gone and the group this makes four items.
    const auto known = importOnto(exported, holding, machine);
    EXPECT_TRUE(known.report.outsideItems.empty());
    EXPECT_EQ(known.settings.sharedTabs.tabs[0].layout.items.size(), 4u);
}

// Without a sandbox, a folder is kept even if the current settings do not hold it, and so is the
// trash. A file must be held already: Plan.pdf is and stays, Notes.txt is not and is reported
// under its name without the extension.
TEST(SettingsImport, FoldersFilesAndTheTrashNotSandboxed) {
    const DockSettings current = setupWithDocks(); // holds /Users/a/Desktop/Plan.pdf
    const Machine machine;
    const std::vector<DockItem> items = {itemOf(DockItemKind::folder, "/anywhere"),
                                         itemOf(DockItemKind::file, "/Users/a/Desktop/Plan.pdf"),
                                         itemOf(DockItemKind::file, "/tmp/Notes.txt"),
                                         DockItem::trash()};
    const SettingsExport exported = exportOf({edgeDock("DISPLAY-A", DockEdge::bottom)}, items);
    const auto [settings, report] = importOnto(exported, current, machine);
    EXPECT_EQ(itemPaths(settings),
              (std::vector<std::string>{"/anywhere", "/Users/a/Desktop/Plan.pdf", "trash"}));
    EXPECT_EQ(report.outsideItems, (std::vector<ReportedItem>{{DockItemKind::file, "Notes"}}));
}

// In a sandbox an item also needs access, which comes from a matching item in the current
// settings, along with its bookmark, or from a folder reachable without one. What has no access is
// listed as inaccessible, apart from the items left out as outside targets.
TEST(SettingsImport, SandboxedOnlyWhatThisMachineHandedOver) {
    const std::string container = "/Users/a/Library/Containers/c/Data";
    DockSettings current = setupWithDocks();
    // Has the path that /Users/a/Projects takes when the home folder is replaced by the container,
    // so the import can match the two and take over this path and bookmark.
    DockItem inContainer = itemOf(DockItemKind::folder, container + "/Projects");
    inContainer.bookmark = Bytes{9, 9};
    current.sharedTabs.tabs[0].layout.items.push_back(inContainer);
    current.sharedTabs.tabs[0].layout.items[1].bookmark = Bytes{4, 4}; // /Users/a/Documents
    Machine machine;
    machine.sandboxed = true;
    machine.container = container;
    const std::vector<DockItem> items = {
        itemOf(DockItemKind::folder, "/Users/a/Documents"),       // held here
        itemOf(DockItemKind::folder, "/Users/a/Projects"),        // held at the container path
        itemOf(DockItemKind::folder, "/Users/a/Downloads/Batch"), // reachable by Downloads
        itemOf(DockItemKind::file, "/Users/a/Downloads/a.zip"),   // reachable but outside
        itemOf(DockItemKind::file, "/etc/hosts"),
        itemOf(DockItemKind::file, "/etc/hosts"),
        DockItem::trash(),
    };
    const SettingsExport exported = exportOf({edgeDock("DISPLAY-A", DockEdge::bottom)}, items);
    const auto [settings, report] = importOnto(exported, current, machine);

    const auto &layout = settings.sharedTabs.tabs[0].layout;
    ASSERT_EQ(layout.items.size(), 3u);
    EXPECT_EQ(layout.items[0].bookmark, (Bytes{4, 4}));
    EXPECT_EQ(layout.items[1].path, container + "/Projects");
    EXPECT_EQ(layout.items[1].bookmark, (Bytes{9, 9}));
    EXPECT_EQ(layout.items[2].path, "/Users/a/Downloads/Batch");
    // Downloads is reachable as such, so the folder is kept although no bookmark exists for it.
    EXPECT_EQ(layout.items[2].bookmark, std::nullopt);
    EXPECT_EQ(report.outsideItems, (std::vector<ReportedItem>{{DockItemKind::file, "a"}}));
    // Unlike missing applications, these entries are not merged: /etc/hosts occurs twice in the
    // export and twice here. The trash, which the import keeps outside a sandbox, is refused here
    // and has no name to report.
    EXPECT_EQ(report.inaccessibleItems, (std::vector<ReportedItem>{{DockItemKind::file, "hosts"},
                                                                   {DockItemKind::file, "hosts"},
                                                                   {DockItemKind::trash, ""}}));
}

// Display sets go through the same resolutions as docks, and afterwards a set may belong to one
// preset only. Here {OLD, DISPLAY-B} turns into {DISPLAY-A, DISPLAY-B}, which the preset in slot 1
// already holds.
TEST(SettingsImport, PresetsDisplaySetsAreMappedOnceEach) {
    const DockSettings current = setupWithDocks();
    const Machine machine;
    SettingsExport exported = exportOf({edgeDock("OLD", DockEdge::bottom)});
    const PresetContent content = PresetContent::capturing(exported.settings);
    // Slot 3 is listed before slot 1 so that list order and slot order differ. The result keeps
    // the list order, so index 1 below is the preset "First".
    exported.settings.presets = {
        DockPreset{3, "Third", {{"OLD", "DISPLAY-B"}}, content, {}},
        DockPreset{1, "First", {{"DISPLAY-A", "DISPLAY-B"}, {"DROPPED", "DISPLAY-A"}}, content, {}},
    };
    const auto [settings, report] = importOnto(
        exported, current, machine,
        {{"OLD", DisplayResolution::display("DISPLAY-A")}, {"DROPPED", DisplayResolution::drop()}});
    // Slot 1 is visited first and keeps the set both map to; the set with a dropped display
    // goes entirely.
    ASSERT_EQ(settings.presets.size(), 2u);
    EXPECT_EQ(settings.presets[1].displaySets,
              (std::vector<std::vector<std::string>>{{"DISPLAY-A", "DISPLAY-B"}}));
    EXPECT_TRUE(settings.presets[0].displaySets.empty());
    // One is the duplicate in slot 3, the other the set in slot 1 that contains DROPPED. A preset
    // that loses its sets this way is itself kept.
    EXPECT_EQ(report.droppedDisplaySets, 2);
    // The docks stored in a preset are mapped as well, here from OLD to DISPLAY-A.
    EXPECT_EQ(settings.presets[0].content.docks.front().displayUUID, "DISPLAY-A");
}

// The result is the target with the named keys taken from the source. An unknown key is ignored,
// and an empty set of keys returns the target unchanged.
TEST(SettingsImport, KeepingNamedKeys) {
    DockSettings source;
    source.avoidSystemDock = false;
    source.windowSwitcherShortcut.reset();
    DockSettings target;
    target.avoidSystemDock = true;
    target.windowSwitcherShortcut =
        WindowSwitcherShortcut{12, ShortcutModifiers(ShortcutModifiers::command)};
    target.iconSize = 40;

    const DockSettings kept = SettingsImport::keeping(
        {"avoidSystemDock", "windowSwitcherShortcut", "noSuchKey"}, source, target);
    EXPECT_FALSE(kept.avoidSystemDock);
    EXPECT_EQ(kept.windowSwitcherShortcut, std::nullopt); // omitted by the source: removed
    EXPECT_EQ(kept.iconSize, 40);
    EXPECT_EQ(SettingsImport::keeping({}, source, target), target);

    // A preserved key keeps this machine's value through an import.
    DockSettings current = setupWithDocks();
    current.avoidSystemDock = false;
    SettingsExport exported = exportOf({edgeDock("DISPLAY-A", DockEdge::bottom)});
    exported.settings.avoidSystemDock = true;
    // The current settings say false and the export true. Without the key in the preserving set,
    // the export's value would be expected to win.
    EXPECT_FALSE(importOnto(exported, current, Machine(), {}, MissingAppPolicy::keep,
                            UnlistedTargetPolicy::keepKnown, {"avoidSystemDock"})
                     .settings.avoidSystemDock);
}

// Lists the keys of the switches that differ, leaving out ordinary values such as the icon size
// and switches that belong to the machine.
TEST(SettingsImport, ChangedSwitches) {
    const DockSettings settings;
    EXPECT_TRUE(SettingsImport::changedSwitches(settings, settings).empty());
    DockSettings other = settings;
    other.toggleShortcut = !settings.toggleShortcut;
    other.iconSize = 20;          // no switch
    other.hideSystemDock = false; // per machine
    EXPECT_EQ(SettingsImport::changedSwitches(settings, other),
              std::vector<std::string>{"toggleShortcut"});
    other.launcherShortcut =
        WindowSwitcherShortcut{12, ShortcutModifiers(ShortcutModifiers::command)};
    other.documentID = Uuid::random();
    // The order is fixed by the function and not by the assignments above: documentID was changed
    // last and is listed first.
    EXPECT_EQ(SettingsImport::changedSwitches(settings, other),
              (std::vector<std::string>{"documentID", "toggleShortcut", "launcherShortcut"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Checks the figures that an import reports and the folder and app lookups it relies on. The first
 * half covers the report's defaults, the equality of reported items, and how tabs are counted as
 * active, dormant or held by presets. The second half asks an ImportContext about paths, first
 * with its built-in folder rules and then with rules handed in by the caller.
 */
#include "core/transfer/ImportContext.h"
#include "core/transfer/ImportReport.h"

#include "tests/core/transfer/TransferDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;

TEST(ImportReport, ANewReportHoldsTheDefaults) {
    const ImportReport report;
    EXPECT_EQ(report.presets + report.docks + report.items + report.visibleDocks +
                  report.movedDocks + report.waitingDocks + report.droppedDocks +
                  report.droppedDisplaySets + report.rewrotePaths + report.droppedItems,
              0);
    EXPECT_EQ(report.content, TabContentCounts{});
    EXPECT_TRUE(report.issues.empty() && report.missingApps.empty() &&
                report.inaccessibleItems.empty() && report.outsideItems.empty() &&
                report.changedSwitches.empty());
    EXPECT_FALSE(report.missingAppsDropped || report.outsideItemsKept);
    EXPECT_EQ(report.sourceSchema, 5);
}

TEST(ImportReport, ReportedItemsCompareByKindAndCanonicalName) {
    // The same name written with one code point for the accented letter and with a plain e plus a
    // combining accent must compare equal. A file system may hand out either form.
    EXPECT_EQ((ReportedItem{DockItemKind::app, "Caf\u00e9"}),
              (ReportedItem{DockItemKind::app, "Cafe\u0301"}));
    EXPECT_NE((ReportedItem{DockItemKind::app, "Mail"}),
              (ReportedItem{DockItemKind::file, "Mail"}));
}

// One item with three members: a count of it adds 1 to the items and 3 to the members.
DockItem groupOfThree() {
    return DockItem::group("G", {DockItem::app("/Applications/A.app"),
                                 DockItem::app("/Applications/B.app"),
                                 DockItem::app("/Applications/C.app")});
}

TEST(ImportReport, ContentCounts) {
    // No docks: every shared tab lies dormant.
    DockSettings settings;
    // A ContentCount lists tabs, items and members. One holds the trash and the group, Two is
    // empty, which makes 2 tabs, 2 items and 3 members.
    settings.sharedTabs = tabSet({tab("One", {DockItem::trash(), groupOfThree()}), tab("Two")});
    EXPECT_EQ(contentCounts(settings), (TabContentCounts{{}, {2, 2, 3}, {}}));

    // Two docks show the primary shared tab (counted once); one selects a tab that is not in the
    // set and shows the primary tab too; a mirroring dock shows nothing, its own tabs dormant; a
    // dock of its own shows its selected own tab.
    const Uuid second = settings.sharedTabs.tabs[1].id;
    DockConfig shared = edgeDock("A", DockEdge::bottom);
    DockConfig lost = edgeDock("B", DockEdge::bottom);
    // A random id matches no tab of the shared set, so this dock falls back to the primary tab
    // that the dock before it already shows.
    lost.selectedSharedTabID = Uuid::random();
    DockConfig mirroring = dockWithOwnTabs("C", tabSet({tab("M1"), tab("M2")}));
    mirroring.mirrorsSystemDock = true;
    DockConfig own = dockWithOwnTabs("D", tabSet({tab("O1", {DockItem::trash()}), tab("O2")}));
    // Selects the second own tab, so O2 counts as active and O1, with its trash item, as dormant.
    own.selectedOwnTabID = own.ownTabs.set()->tabs[1].id;
    DockConfig ownUnused = dockWithOwnTabs("E", tabSet({tab("U1")}));
    // The dock has an own tab but does not use it: U1 is dormant, and the dock makes the shared
    // tab Two active instead.
    ownUnused.usesOwnItems = false;
    ownUnused.selectedSharedTabID = second;
    settings.docks = {shared, lost, mirroring, own, ownUnused};

    DockSettings stored;
    stored.sharedTabs = tabSet({tab("P", {groupOfThree()})});
    stored.docks = {dockWithOwnTabs("F", tabSet({tab("Q1"), tab("Q2")}))};
    // A preset is counted apart from the live docks. Its shared tab P and the own tabs Q1 and Q2
    // make 3 tabs, with the group as the one item and its 3 members.
    settings.presets = {DockPreset{1, "", {}, PresetContent::capturing(stored), {}}};

    const TabContentCounts counts = contentCounts(settings);
    // The group lies in One and the trash too, so these are the 2 items and 3 members; Two and O2
    // add tabs only.
    EXPECT_EQ(counts.active, (ContentCount{3, 2, 3}));  // One, Two (shared), O2
    EXPECT_EQ(counts.dormant, (ContentCount{4, 1, 0})); // M1, M2, O1, U1
    EXPECT_EQ(counts.presets, (ContentCount{3, 1, 3}));
}

TEST(ImportContext, DefaultFolderTests) {
    // Without folder tests of the caller's own, the context derives the folders from the home
    // folder and the container, and the Downloads folder of either counts.
    const ImportContext context({}, "/Users/u", "/Users/u/Library/Containers/c/Data", true, {});
    const struct {
        std::string path;
        bool downloads;
    } downloads[] = {
        {"/Users/u/Downloads", true},
        {"/Users/u/Downloads/a.zip", true},
        {"/Users/u/Downloads/", true},
        {"/Users/u/Library/Containers/c/Data/Downloads/b", true},
        {"/Users/u/Downloadsx", false},
        {"/Users/u/Desktop", false},
        // Standardised first: ".." cannot lead out of the folder and still pass.
        {"/Users/u/Downloads/../.ssh", false},
        {"/Users/u/Downloads/../Downloads/x", true},
    };
    // The folder itself counts as inside, with or without a closing slash, while Downloadsx shows
    // that a common beginning of the name is not enough.
    for (const auto &c : downloads) {
        EXPECT_EQ(context.isInDownloads(c.path), c.downloads) << c.path;
    }
    const struct {
        std::string path;
        bool inside;
    } applications[] = {
        {"/Applications/A.app", true},
        {"/Users/u/Applications/B.app", true},
        {"/System/Library/CoreServices/C.app", true},
        {"/Applications", false},
        {"/Applications/../Users/u/A.app", false},
    };
    // Unlike Downloads, the applications folder itself is not inside. The last path becomes
    // /Users/u/A.app once its ".." is resolved, which lies in none of the folders.
    for (const auto &c : applications) {
        EXPECT_EQ(context.isInApplicationFolders(c.path), c.inside) << c.path;
    }
    // Nothing is installed when no lookup is given.
    EXPECT_EQ(context.resolveApp("/Applications/A.app", std::nullopt), std::nullopt);
}

TEST(ImportContext, GivenFolderTestsAreUsed) {
    // Tests given by the caller replace the built-in ones and do not add to them, so the usual
    // application and Downloads paths are refused below.
    const ImportContext context(
        {}, "/Users/u", std::nullopt, false, {},
        [](const std::string &path) { return path == "/opt/x"; },
        [](const std::string &path) { return path.starts_with("/mnt/"); });
    EXPECT_TRUE(context.isInApplicationFolders("/opt/x"));
    EXPECT_FALSE(context.isInApplicationFolders("/Applications/A.app"));
    EXPECT_TRUE(context.isInDownloads("/mnt/a"));
    EXPECT_FALSE(context.isInDownloads("/Users/u/Downloads/a"));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

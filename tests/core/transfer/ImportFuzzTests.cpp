// Damaged export documents fed to the reader and then to the import: each must be read, refused
// with an ImportError, or applied into settings that validate and can be written.
#include "core/settings/SettingsEncoding.h"
#include "core/transfer/SettingsImport.h"

#include "tests/core/settings/DocumentMutator.h"
#include "tests/core/transfer/TransferDocuments.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace moorlane::testing;

// Builds the documents that the mutator damages: a current export, a plain settings file and an
// older layout with a displays map and one shared layout. The export is in the list twice and so
// makes up half of it.
std::vector<json> seedDocuments() {
    DockSettings settings = setupWithDocks();
    // A dock with its own tabs and a zone, and a window placement that names a display, give the
    // mutator more kinds of values to damage than the common setup alone.
    DockConfig own =
        dockWithOwnTabs("DISPLAY-C", tabSet({tab("Own", {DockItem::trash()}), tab("More")}));
    own.zone = DockZone(Rect{{0.2, 0.2}, {0.5, 0.5}});
    settings.docks.push_back(own);
    settings.windowPlacement = WindowPlacementMode::specificDisplay;
    settings.windowPlacementDisplayUUID = "DISPLAY-B";
    const SettingsExport exported =
        SettingsExport::make(settings, {screen("DISPLAY-A", "Studio", 0, 2560, 1440, false, true)},
                             "/Users/a", std::nullopt, {}, "1.4", "direct");
    // The export is encoded and parsed again, so the seed has the exact shape of a written
    // document.
    const Bytes bytes = exported.encoded();
    const json document = parseDocument(textOf(bytes));
    const Bytes file = SettingsEncoding::encode(settings);
    const json legacy = {
        {"displays", {{"one", {{"uuid", "U1"}, {"name", "Main"}}}}},
        {"sharedLayout",
         {{"items", json::array({{{"kind", "app"}, {"path", "/Applications/Mail.app"}},
                                 {{"kind", "folder"}, {"path", "/Users/a/Documents"}}})}}},
    };
    return {document, document, parseDocument(textOf(file)), legacy};
}

TEST(ImportFuzz, DamagedExportsAreReadRefusedOrImportedIntoValidSettings) {
    const std::vector<json> seeds = seedDocuments();
    const DockSettings current = setupWithDocks();
    InstalledApps apps;
    apps.byPath["/Applications/Mail.app"] = installed("/Applications/Mail.app", "m", "Mail");
    // The home folder differs from the /Users/a of the export, and two displays share the name
    // Studio while only one has the exported UUID, so paths and displays both have something to
    // resolve.
    const ImportContext context({screen("DISPLAY-A", "Studio"), screen("OTHER", "Studio")},
                                "/Users/b", "/Users/b/Library/Containers/c/Data", true,
                                apps.resolver());
    // The fixed seed makes a run repeatable, so a reported case number leads to the same document
    // next time.
    Mutator mutator(0xe4b0f7c0ffeeULL);
    constexpr int cases = 300;
    int imported = 0;
    for (int n = 0; n < cases; ++n) {
        const std::string text = mutator.damagedText(seeds);
        std::string failure;
        try {
            const SettingsExport exported = SettingsExport::decode(bytesOf(text));
            // Drawn only after decode has succeeded, from the same mutator that damages the
            // documents. A change in what decode accepts therefore also changes the later cases,
            // and a case cannot be replayed without those before it.
            const auto policy = mutator.below(2) ? MissingAppPolicy::keep : MissingAppPolicy::drop;
            const std::set<std::string> preserving =
                n % 4 == 0 ? std::set<std::string>{"avoidSystemDock"} : std::set<std::string>{};
            const auto [settings, report] = SettingsImport::apply(
                exported, current, {}, policy, UnlistedTargetPolicy::keepAll, preserving, context);
            // This call and the next are made for what they throw: an exception of theirs ends in
            // the second handler below and fails the case.
            settings.validateTabs();
            (void)SettingsEncoding::encodedSize(settings);
            // Visible docks are part of the docks, so they cannot outnumber them, and the items
            // dropped while reading must arrive in the report unchanged.
            if (report.docks < report.visibleDocks ||
                report.droppedItems != exported.droppedItems) {
                failure = "the report's figures do not add up";
            }
            ++imported;
        } catch (const SettingsExport::ImportError &) {
        } catch (const std::exception &error) {
            failure = std::string("unexpected error: ") + error.what();
        }
        if (!failure.empty()) {
            ADD_FAILURE() << "case " << n << ": " << failure << "\ndocument: " << text;
            // One damaged document is enough to look into. Stopping early also leaves the count of
            // imports low, so the check after the loop may fail along with it.
            break;
        }
    }
    // Enough of them must get through to the import, or it goes untested.
    EXPECT_GT(imported, cases / 10);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Checks the JSON that describes docks and displays, and the two listing operations that return
 * it. The tests prepare settings through a fixture, call build, and then read reports for a dock
 * by its position or for a display by its alias. Reports and resolver are made anew on each call
 * from the current machine, settings and style, so a test can change one of these between two
 * calls and see the effect at once. The tests of list_displays and list_docks go through ok
 * instead and look at summary, payload and warnings.
 */
#include "control/engine/DockReports.h"

#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using testing::tab;
using Names = std::vector<std::string>;

struct DockReportsTest : ItemCalls {
    DockReports reports() { return DockReports(*machine, style); }
    // The directory is built from the machine and the settings together, so a display that the
    // machine no longer reports can still be resolved through the settings.
    ReferenceResolver resolver() {
        return ReferenceResolver(settings, DisplayDirectory(*machine, settings, style),
                                 machine->home);
    }
    // Takes a position in settings.docks, not an id. A position past the end throws from at()
    // instead of reading beyond the list.
    JSONValue dock(std::size_t n, bool detail = false) {
        return reports().dockJSON(settings.docks.at(n), resolver(), detail);
    }
    // The JSON of the display with that alias.
    JSONValue display(std::string_view alias) {
        // A named resolver lives as long as the loop and is handed on to displayJSON, so the entry
        // and the references come from the same directory.
        const ReferenceResolver references = resolver();
        for (const DisplayEntry &entry : references.displays().entries()) {
            if (entry.alias == alias) {
                return reports().displayJSON(entry, references);
            }
        }
        // ADD_FAILURE records the failure without leaving the function, so the caller goes on with
        // a default value.
        ADD_FAILURE() << "no display " << alias;
        return JSONValue();
    }
};

// Comparing the result with a list of names checks the order of the keys as well as their
// presence. The value must be an object, because objectValue is dereferenced.
Names keysOf(const JSONValue &value) { return value.objectValue()->keys(); }

TEST_F(DockReportsTest, DockObjectKeepsItsKeysAndReadsContentFromTheRightList) {
    fixture.shared({SettingsFixture::app("Mail"), SettingsFixture::app("Safari")})
        .dock(studio, DockEdge::bottom)
        .dock(studio, DockEdge::left,
              {tab("Work", {SettingsFixture::app("Pages")}),
               tab("Play", {SettingsFixture::app("Numbers")})})
        .systemDockMirror(side, DockEdge::bottom)
        .edit([](DockSettings &s) {
            // The own list shows its second tab.
            s.docks[1].selectedOwnTabID = s.docks[1].ownTabs.set()->tabs[1].id;
        });
    build();

    // Positions follow the order of the fixture calls: 0 uses the shared list, 1 has its own tabs
    // Work and Play, 2 mirrors the macOS Dock.
    const JSONValue shared = dock(0);
    EXPECT_EQ(keysOf(shared), (Names{"id",
                                     "ref",
                                     "display",
                                     "display_name",
                                     "display_connected",
                                     "edge",
                                     "alignment",
                                     "enabled",
                                     "content",
                                     "mode",
                                     "icon_size",
                                     "icon_size_own",
                                     "full_screen",
                                     "full_screen_own",
                                     "autohide",
                                     "autohide_own",
                                     "shown",
                                     "items",
                                     "selected_shared_tab_id",
                                     "selected_own_tab_id",
                                     "active_tab_id",
                                     "tab_selection_style",
                                     "tab_strip_visibility",
                                     "tab_strip_visibility_own",
                                     "tab_switcher"}));
    // The reference joins the display's alias and the edge, here studio and bottom.
    EXPECT_EQ(shared["ref"]->serialized(), "\"studio/bottom\"");
    EXPECT_EQ(shared["content"]->serialized(), "\"shared\"");
    EXPECT_EQ(shared["mode"]->serialized(), "\"mirrored\"");
    EXPECT_EQ(shared["items"]->serialized(), R"(["Mail","Safari"])");
    EXPECT_EQ(shared["shown"]->boolValue(), true);
    // This dock sets none of these values itself, so full_screen still reports an effective value
    // while the own flags stay false.
    EXPECT_EQ(shared["full_screen"]->serialized(), "\"reveal\"");
    EXPECT_EQ(shared["full_screen_own"]->boolValue(), false);
    EXPECT_EQ(shared["autohide_own"]->boolValue(), false);
    EXPECT_EQ(shared["tab_strip_visibility_own"]->boolValue(), false);
    EXPECT_EQ(shared["tab_switcher"]->serialized(), "\"start\"");

    const JSONValue own = dock(1);
    EXPECT_EQ(own["content"]->serialized(), "\"own\"");
    EXPECT_EQ(own["mode"]->serialized(), "\"individual\"");
    // The primary tab's items, whichever tab is shown.
    EXPECT_EQ(own["items"]->serialized(), R"(["Pages"])");
    // The second tab, Play, was selected, so it is the active one, although items above lists
    // Pages from the first tab, Work.
    EXPECT_EQ(*own["active_tab_id"]->stringValue(),
              settings.docks[1].ownTabs.set()->tabs[1].id.text());
    // With detail each item is an object with a name; without it the list holds the bare names.
    const JSONValue detailed = dock(1, true);
    EXPECT_EQ(*(*detailed["items"])[0]->operator[]("name")->stringValue(), "Pages");

    const JSONValue mirror = dock(2);
    EXPECT_EQ(mirror["content"]->serialized(), "\"macos_dock\"");
    EXPECT_EQ(mirror["mode"]->serialized(), "\"macos_dock\"");
    EXPECT_EQ(mirror["items"]->serialized(), "[]");
    // The flag tells a macOS Dock whose items cannot be read from one that is readable but empty;
    // the list is empty in both cases.
    EXPECT_EQ(mirror["items_readable"]->boolValue(), false);
    // Indexing with a key that is absent gives a null pointer, which differs from a key that holds
    // a JSON null. The shared dock does not carry this key at all.
    EXPECT_EQ(shared["items_readable"], nullptr);
    // No new build is needed, since dock(2) reads the machine again. The value in mirror was taken
    // before and keeps its old content.
    machine->dockItems = DockLayout({SettingsFixture::app("Finder")});
    EXPECT_EQ(dock(2)["items"]->serialized(), R"(["Finder"])");
    EXPECT_EQ(dock(2)["items_readable"]->boolValue(), true);
}

TEST_F(DockReportsTest, EffectiveValuesComeFromTheSettingsAndOwnFlagsFromTheDock) {
    fixture.dock(studio, DockEdge::bottom).edit([](DockSettings &s) {
        s.docks[0].fullScreenBehavior = FullScreenBehavior::hide;
        s.docks[0].autohide = true;
        s.docks[0].tabStripVisibility = TabStripVisibility::always;
        s.docks[0].tabSwitcher = TabSwitcherPlacement::end;
        // The setting for all docks says the opposite of the dock's own value, so a reported true
        // can only come from the dock.
        s.autohide = false;
    });
    build();
    const JSONValue json = dock(0);
    EXPECT_EQ(json["full_screen"]->serialized(), "\"hide\"");
    EXPECT_EQ(json["full_screen_own"]->boolValue(), true);
    EXPECT_EQ(json["autohide"]->boolValue(), true);
    EXPECT_EQ(json["autohide_own"]->boolValue(), true);
    EXPECT_EQ(json["tab_strip_visibility"]->serialized(), "\"always\"");
    EXPECT_EQ(json["tab_switcher"]->serialized(), "\"end\"");
}

TEST_F(DockReportsTest, ShownFollowsTheReasonsAndWhatThisProcessCanSee) {
    fixture.dock(studio, DockEdge::bottom).dock(side, DockEdge::top).edit([](DockSettings &s) {
        s.docks[1].enabled = false;
    });
    build();
    EXPECT_EQ(dock(1)["shown"]->boolValue(), false);
    EXPECT_EQ(dock(1)["not_shown_because"]->serialized(),
              R"x(["the dock is switched off (enabled is false)"])x");

    // Unplugged: the settings still know the display.
    machine->displays_.pop_back();
    // Reasons add up instead of replacing one another: the dock that is switched off now has two,
    // with its own switch first.
    EXPECT_EQ(
        dock(1)["not_shown_because"]->serialized(),
        R"x(["the dock is switched off (enabled is false)","its display is not connected"])x");
    EXPECT_EQ(dock(1)["display_connected"]->boolValue(), false);
    EXPECT_EQ(dock(1)["display_name"]->serialized(), "\"Side\"");

    // With no display visible at all, the process cannot judge whether a dock is shown. So shown
    // is null and not false, and no reasons are given, while display_connected is still a plain
    // false.
    machine->displays_.clear();
    const JSONValue unseen = dock(0);
    EXPECT_TRUE(unseen["shown"]->isNull());
    EXPECT_EQ(unseen["not_shown_because"], nullptr);
    EXPECT_EQ(unseen["display_connected"]->boolValue(), false);
}

TEST_F(DockReportsTest, DisplayObjectListsDocksAndFreeEdgesWhereZoneDocksHoldNone) {
    // Bottom and left are taken. The free dock holds no edge, so it appears among the docks of the
    // display but leaves top and right free.
    fixture.dock(studio, DockEdge::bottom).dock(studio, DockEdge::left).freeDock(studio);
    build();
    // The first value supplies system_dock_edge. The second decides system_dock_home, which is
    // true for studio and false for side.
    machine->displays_[0].systemDockEdge = DockEdge::bottom;
    machine->dockDisplay = studio;
    const JSONValue json = display("studio");
    EXPECT_EQ(keysOf(json), (Names{"index", "alias", "name", "uuid", "main", "built_in",
                                   "connected", "asleep", "frame", "position", "system_dock_edge",
                                   "system_dock_home", "docks", "free_edges"}));
    EXPECT_EQ(json["frame"]->serialized(), R"({"x":0,"y":0,"width":1920,"height":1080})");
    EXPECT_EQ(json["position"]->serialized(), "\"main\"");
    EXPECT_EQ(json["system_dock_edge"]->serialized(), "\"bottom\"");
    EXPECT_EQ(json["system_dock_home"]->boolValue(), true);
    // Docks are listed by their id text; the third entry is the free dock.
    EXPECT_EQ((*json["docks"])[2]->serialized(), "\"" + settings.docks[2].id.text() + "\"");
    EXPECT_EQ(json["free_edges"]->serialized(), R"(["top","right"])");
    // The static function needs only the settings and the display, and has to agree with the JSON
    // above.
    EXPECT_EQ(DockReports::freeEdges(settings, studio), (Names{"top", "right"}));
    EXPECT_EQ(display("side")["system_dock_home"]->boolValue(), false);

    machine->displays_.clear();
    const JSONValue unseen = display("studio");
    // Here connected turns null, as shown does for a dock, and the keys that describe a live
    // display are left out instead of being null.
    EXPECT_TRUE(unseen["connected"]->isNull());
    for (const char *key : {"asleep", "frame", "system_dock_edge", "system_dock_home"}) {
        EXPECT_EQ(unseen[key], nullptr) << key;
    }
}

TEST_F(DockReportsTest, ListDisplaysCountsConnectedAndKnownDisplays) {
    fixture.dock(studio, DockEdge::bottom);
    build();
    // The directory keeps its order by name, connected or not.
    machine->displays_.erase(machine->displays_.begin());
    ControlResult result = ok("list_displays", {});
    // Removing the first display leaves side connected and studio known only from the settings.
    // Both are listed, so the payload has two entries.
    EXPECT_EQ(result.summary, "1 display connected, 1 known but not connected: side, studio.");
    EXPECT_EQ(result.payload.keys(), (Names{"displays"}));
    EXPECT_EQ(result.payload["displays"]->arrayValue()->size(), 2u);

    // Machine, known displays and docks are all emptied, so that nothing is left that names a
    // display.
    machine->displays_.clear();
    settings.knownDisplays.clear();
    settings.docks.clear();
    result = ok("list_displays", {});
    EXPECT_EQ(result.summary,
              "No display visible to this process, 0 known from the settings file.");
    EXPECT_EQ(result.payload["displays"]->serialized(), "[]");
    // An empty list is still a success; the warning carries the explanation.
    EXPECT_EQ(result.warnings,
              (Names{"No display is visible to this process (no desktop session, or no display "
                     "attached), and no display is known from the settings file."}));
}

TEST_F(DockReportsTest, ListDocksNamesEveryDockAndKeepsMacOSDockWarningsFromTheDisplays) {
    build();
    settings.docks.clear();
    ControlResult result = ok("list_docks", {});
    EXPECT_EQ(result.summary, "There is no dock. Create one with add_dock.");
    EXPECT_EQ(result.payload["docks"]->serialized(), "[]");
    EXPECT_TRUE(result.warnings.empty());
    // The advice names the next step in the form the caller uses: add_dock for a tool, the full
    // command for the command line.
    style = CallStyle::commandLine;
    EXPECT_EQ(ok("list_docks", {}).summary,
              "There is no dock. Create one with radozov dock add <display> <edge>.");
    // Back to the tool style, so that the calls below do not run as the command line.
    style = CallStyle::tool;

    // The macOS Dock is seen at the studio's bottom edge and stays there.
    fixture.dock(studio, DockEdge::bottom).dock(side, DockEdge::left);
    build();
    // With hiding off and the macOS Dock at the studio's bottom edge, studio/bottom shares its
    // edge. That gives the second warning; the app not running gives the first.
    settings.hideSystemDock = false;
    machine->displays_[0].systemDockEdge = DockEdge::bottom;
    machine->running = false;
    result = ok("list_docks", {});
    EXPECT_EQ(result.summary, "2 docks: studio/bottom, side/left.");
    ASSERT_EQ(result.payload["docks"]->arrayValue()->size(), 2u);
    EXPECT_EQ((*result.payload["docks"])[0]->operator[]("shown")->boolValue(), false);
    // ASSERT stops the test here on a wrong count, since the next lines index into the warnings.
    ASSERT_EQ(result.warnings.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(result.warnings[0].rfind("Moorlane is not running", 0), 0u);
    EXPECT_EQ(result.warnings[1].rfind("The macOS Dock is at the same edge", 0), 0u);
    EXPECT_NE(result.warnings[1].find("studio/bottom"), std::string::npos);

    // Machine and settings are unchanged, so this shows that both warnings belong to the list of
    // docks and are not repeated for displays.
    EXPECT_TRUE(ok("list_displays", {}).warnings.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Runs the update_dock command against a small fixed setup of displays and docks, then checks
 * three things: the reply text, the reply payload and the settings left behind. A test prepares
 * the fixture, calls build() to turn it into live settings, and sends arguments through ok() for a
 * result or refused() for an error. Both work on the same settings, so within one test each call
 * starts from what the previous one left, until build() starts over from the fixture. Message
 * wording, key order and warnings are compared literally, so rewording a reply breaks these tests.
 */
#include "control/engine/DockOperations.h"

#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using Names = std::vector<std::string>;

// GoogleTest constructs a new instance for each TEST_F, so a changed style, fixture or settings
// object never reaches the next test.
struct UpdateDockTest : ItemCalls {
    UpdateDockTest() {
        // The order of the dock() calls fixes the indexes used below: 0 is studio/bottom, 1 is
        // studio/left with its own "Work" tab, 2 is side/bottom. Inserting a dock before the end
        // would shift them.
        fixture.shared({SettingsFixture::app("Mail")})
            .dock(studio, DockEdge::bottom)
            .dock(studio, DockEdge::left, {testing::tab("Work", {SettingsFixture::app("Safari")})})
            .dock(side, DockEdge::bottom);
        build();
    }
    // Looks up by position, not by reference, so the index still finds a dock after its edge or
    // display has changed. at() throws for an index past the end. The result refers into the live
    // settings, so copy the id, as the tests do, when it must outlast a build().
    const DockConfig &dock(std::size_t n) const { return settings.docks.at(n); }
};

TEST_F(UpdateDockTest, ACallWithoutAChangeNamesTheNineArguments) {
    // swap only says how a move is carried out, so passing it alone counts as no change and gets
    // the same error as naming just the dock.
    for (const JSONObject &arguments : {JSONObject{{"dock", "studio/bottom"}},
                                        JSONObject{{"dock", "studio/bottom"}, {"swap", true}}}) {
        const ControlError error = refused("update_dock", arguments);
        EXPECT_EQ(error.code, ControlErrorCode::missingArgument);
        EXPECT_EQ(error.message, "update_dock was called without anything to change.");
        // Only the start is compared because example arguments follow it. The nine names must stay
        // in this order, which the "allowed" detail repeats.
        EXPECT_TRUE(error.hint.starts_with("Pass at least one of: display, edge, alignment, "
                                           "enabled, content, mode, icon_size, full_screen, "
                                           "autohide. Example arguments: "))
            << error.hint;
        EXPECT_EQ(
            error.details["allowed"]->serialized(),
            R"(["display","edge","alignment","enabled","content","mode","icon_size","full_screen","autohide"])");
    }
    // The style stays set for the rest of the test. It turns parameter names into options, so
    // icon_size becomes --icon-size, and the command name into its spoken form.
    style = CallStyle::commandLine;
    const ControlError error = refused("update_dock", {{"dock", "studio/bottom"}});
    EXPECT_EQ(error.message, "radozov dock update was called without anything to change.");
    EXPECT_TRUE(error.hint.starts_with(
        "Give at least one of: --display, --edge, --alignment, --enabled, --content, --mode, "
        "--icon-size, --full-screen, --autohide. Example: radozov dock update"))
        << error.hint;
}

TEST_F(UpdateDockTest, AValueTheDockHasAlreadyChangesNothing) {
    const ControlResult result = ok("update_dock", {{"dock", "studio/bottom"}, {"enabled", true}});
    EXPECT_EQ(result.summary, "Nothing to change: dock studio/bottom already has these values.");
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(result.warnings.empty());
    // No previous_ref here: the key appears when the reference changes, and switching on a dock
    // that is already on leaves it alone.
    EXPECT_EQ(result.payload.keys(), (Names{"dock"}));
}

TEST_F(UpdateDockTest, MovingToAFreeEdgeChangesTheReference) {
    // The id is taken before the move because the reference is built from display and edge and
    // goes stale: studio/bottom becomes studio/top. The id finds the same dock throughout.
    const Uuid id = dock(0).id;
    const ControlResult result =
        ok("update_dock", {{"dock", "studio/bottom"}, {"edge", "top"}, {"alignment", "end"}});
    EXPECT_EQ(result.summary, "Updated dock studio/bottom: edge bottom → top, alignment center → "
                              "end. Its reference is now studio/top.");
    EXPECT_EQ(result.payload.keys(), (Names{"dock", "previous_ref"}));
    EXPECT_EQ(result.payload["previous_ref"]->serialized(), "\"studio/bottom\"");
    EXPECT_EQ((*result.payload["dock"])["ref"]->serialized(), "\"studio/top\"");
    EXPECT_EQ(settings.dock(id)->edge, DockEdge::top);
    EXPECT_EQ(settings.dock(id)->alignment, DockAlignment::end);

    // The new edge decides which direction words fit.
    ok("update_dock", {{"dock", "studio/top"}, {"edge", "right"}, {"alignment", "top"}});
    // On a vertical edge "top" is a valid alignment and is stored as start. The call changes edge
    // and alignment together, so the word has to be read against right, not against the old top
    // edge.
    EXPECT_EQ(settings.dock(id)->edge, DockEdge::right);
    EXPECT_EQ(settings.dock(id)->alignment, DockAlignment::start);

    // Another display.
    const ControlResult moved = ok("update_dock", {{"dock", "studio/right"}, {"display", "side"}});
    EXPECT_EQ(moved.summary, "Updated dock studio/right: display Studio → Side. Its reference is "
                             "now side/right.");
}

TEST_F(UpdateDockTest, AnOccupiedEdgeIsRefusedUnlessTheDocksSwap) {
    const Uuid bottom = dock(0).id;
    const Uuid left = dock(1).id;
    ControlError error = refused("update_dock", {{"dock", "studio/bottom"}, {"edge", "left"}});
    EXPECT_EQ(error.code, ControlErrorCode::edgeOccupied);
    EXPECT_EQ(error.message,
              "Studio already has a dock at the left edge: studio/left (id " + left.text() + ").");
    // Free edges are the four minus the dock's own and the occupied one: without bottom and left,
    // top and right remain.
    EXPECT_EQ(error.hint, "Pass swap=true to exchange the two docks, or move to a free edge of "
                          "that display: top, right.");
    EXPECT_EQ(JSONValue(error.details).serialized(), R"({"dock":"studio/left","dock_id":")" +
                                                         left.text() +
                                                         R"(","free_edges":["top","right"]})");
    style = CallStyle::commandLine;
    // The earlier refusal left both docks in place, so the same request meets the same conflict
    // again; only the wording follows the style.
    EXPECT_TRUE(refused("update_dock", {{"dock", "studio/bottom"}, {"edge", "left"}})
                    .hint.starts_with("Add --swap to exchange the two docks"));

    const ControlResult result =
        ok("update_dock", {{"dock", "studio/bottom"}, {"edge", "left"}, {"swap", true}});
    EXPECT_EQ(result.summary, "Updated dock studio/bottom: edge bottom → left. It exchanged places "
                              "with the dock that was there, which is now studio/bottom. Its "
                              "reference is now studio/left.");
    EXPECT_EQ(result.payload.keys(), (Names{"dock", "previous_ref", "swapped_with"}));
    // swapped_with describes the other dock after the exchange, so its ref is the edge the moved
    // dock has just left.
    EXPECT_EQ((*result.payload["swapped_with"])["ref"]->serialized(), "\"studio/bottom\"");
    EXPECT_EQ(settings.dock(bottom)->edge, DockEdge::left);
    EXPECT_EQ(settings.dock(left)->edge, DockEdge::bottom);
}

// A dock with a zone does not occupy an edge the way the others do. It can take an edge that
// already has a dock, and swap=true has nobody to exchange with.
TEST_F(UpdateDockTest, ADockInAZoneMovesWithoutMeetingOrExchangingWithAnyone) {
    fixture.freeDock(studio);
    build();
    // A copy, not a reference, so the id stays usable whatever the calls do to the list. This dock
    // is addressed by its id rather than by display and edge.
    const DockConfig free = settings.docks.back();
    const std::string ref = free.id.text();
    ControlResult result = ok("update_dock", {{"dock", ref}, {"edge", "left"}});
    EXPECT_FALSE(result.payload.contains("swapped_with"));
    result = ok("update_dock", {{"dock", ref}, {"edge", "bottom"}, {"swap", true}});
    EXPECT_FALSE(result.payload.contains("swapped_with"));
    EXPECT_EQ(result.summary.find("exchanged"), std::string::npos) << result.summary;
    // The two ordinary docks on the same display keep their edges even though the free dock was
    // sent to both left and bottom.
    EXPECT_EQ(dock(0).edge, DockEdge::bottom);
    EXPECT_EQ(dock(1).edge, DockEdge::left);
    EXPECT_TRUE(settings.dock(free.id)->zone.has_value());
}

TEST_F(UpdateDockTest, ContentSwitchesBetweenSharedOwnAndTheMacOSDock) {
    // content and mode are two ways to state one choice: own matches individual, shared matches
    // mirrored. The summary uses the mode words for a switch between those two and the content
    // words once macos_dock is involved.
    ControlResult result = ok("update_dock", {{"dock", "studio/bottom"}, {"content", "own"}});
    EXPECT_EQ(result.summary,
              "Updated dock studio/bottom: mode mirrored → individual (own list with 1 item).");
    // The new own list starts as a copy of the shared one, here the single Mail item, so the dock
    // looks the same right after the switch.
    EXPECT_TRUE(dock(0).items().sameContent(sharedItems()));

    result = ok("update_dock", {{"dock", "studio/left"}, {"mode", "mirrored"}});
    EXPECT_EQ(result.summary, "Updated dock studio/left: mode individual → mirrored (shows the "
                              "shared list; its own list is kept).");
    EXPECT_EQ(dock(1).contentSource(), DockContentSource::shared);
    EXPECT_EQ(dock(1).items().items.size(), 1u);

    result = ok("update_dock", {{"dock", "side/bottom"}, {"content", "macos_dock"}});
    EXPECT_EQ(result.summary,
              "Updated dock side/bottom: content shared → macos_dock (shows the macOS Dock, "
              "read-only here; the shared list stays as it is).");
    EXPECT_EQ(dock(2).mirrorsSystemDock, true);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_TRUE(result.warnings[0].starts_with("side/bottom is set to show the macOS Dock."));

    // The two parameters contradict each other, own against mirrored, so the call is refused
    // instead of letting one of them win.
    EXPECT_EQ(
        refused("update_dock", {{"dock", "side/bottom"}, {"content", "own"}, {"mode", "mirrored"}})
            .code,
        ControlErrorCode::invalidArgument);
}

TEST_F(UpdateDockTest, OwnContentOfAMacOSDockMirrorCopiesTheMacOSDockWhereItCanBeRead) {
    // The mirror is added after the three standard docks, which makes it index 3.
    fixture.systemDockMirror(side, DockEdge::top);
    build();
    // Unreadable: the own list starts as a copy of the shared list, and the call says so.
    ControlResult result = ok("update_dock", {{"dock", "side/top"}, {"content", "own"}});
    EXPECT_EQ(result.warnings,
              (Names{"This process cannot read the macOS Dock, so the new own list of side/top "
                     "starts as a copy of the shared list."}));
    EXPECT_TRUE(dock(3).items().sameContent(sharedItems()));

    // Readable: a copy of the macOS Dock, its risky items announced as added ones are.
    build();
    machine->dockItems =
        DockLayout({SettingsFixture::app("Pages"),
                    DockItem::app("/home/tester/Downloads/Tool.app", "org.example.tool", "Tool")});
    result = ok("update_dock", {{"dock", "side/top"}, {"content", "own"}});
    EXPECT_EQ(result.summary,
              "Updated dock side/top: content macos_dock → own (own list with 2 items).");
    // Two items are copied but one warning comes back, for the app under Downloads; Pages passes
    // without one.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("/home/tester/Downloads/Tool.app"), std::string::npos);
    const DockTabSet *own = dock(3).ownTabs.set();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->tabs.at(0).name, "General");
    EXPECT_EQ(ReferenceResolver::name(dock(3).items().items.at(0)), "Pages");
}

TEST_F(UpdateDockTest, AnActionPadKeepsItsOwnList) {
    fixture.edit([](DockSettings &s) { s.docks[1].actionPad = true; });
    build();
    // Both spellings of the choice must be refused, and the error details name the parameter the
    // caller actually used.
    for (const char *parameter : {"content", "mode"}) {
        const ControlError error =
            refused("update_dock",
                    {{"dock", "studio/left"},
                     {parameter, std::string(parameter) == "content" ? "shared" : "mirrored"}});
        EXPECT_EQ(error.code, ControlErrorCode::invalidArgument);
        EXPECT_EQ(error.message, "An Action Pad keeps its own list.");
        EXPECT_TRUE(error.hint.ends_with("Nothing was changed.")) << error.hint;
        EXPECT_EQ(*error.details["parameter"]->stringValue(), parameter);
    }
    // What it shows already is no change; other changes pass.
    ok("update_dock", {{"dock", "studio/left"}, {"content", "own"}, {"alignment", "end"}});
    EXPECT_EQ(dock(1).alignment, DockAlignment::end);
}

TEST_F(UpdateDockTest, IconSizeFullScreenAndAutohide) {
    // With an overrides object present, even an empty one, the icon size is written into it, which
    // the check on appearanceOverrides->iconSize relies on.
    fixture.edit(
        [](DockSettings &s) { s.docks[0].appearanceOverrides = DockAppearanceOverrides{}; });
    build();
    ControlResult result = ok("update_dock", {{"dock", "studio/bottom"},
                                              {"icon_size", 64},
                                              {"full_screen", "makeRoom"},
                                              {"autohide", "on"}});
    EXPECT_TRUE(dock(0).usesOwnIconSize());
    EXPECT_EQ(dock(0).iconSize(), 64);
    ASSERT_TRUE(dock(0).appearanceOverrides.has_value());
    EXPECT_EQ(dock(0).appearanceOverrides->iconSize, 64);
    EXPECT_EQ(dock(0).fullScreenBehavior, FullScreenBehavior::makeRoom);
    EXPECT_EQ(dock(0).autohide, true);
    EXPECT_NE(result.summary.find("icon size 52 → 64 (own)"), std::string::npos) << result.summary;

    // Null takes the own icon size away, while the other two use the word "default". The dock then
    // falls back to the shared 52, and the overrides object itself stays, with its size empty.
    result = ok("update_dock", {{"dock", "studio/bottom"},
                                {"icon_size", JSONValue()},
                                {"full_screen", "default"},
                                {"autohide", "default"}});
    EXPECT_FALSE(dock(0).usesOwnIconSize());
    EXPECT_FALSE(dock(0).appearanceOverrides->iconSize.has_value());
    EXPECT_FALSE(dock(0).fullScreenBehavior.has_value());
    EXPECT_FALSE(dock(0).autohide.has_value());
    EXPECT_NE(result.summary.find("icon size 64 → 52 (shared)"), std::string::npos)
        << result.summary;

    // A fraction is the wrong kind of value and 200 is a number beyond the limit, hence two
    // different codes.
    EXPECT_EQ(refused("update_dock", {{"dock", "studio/bottom"}, {"icon_size", 47.5}}).code,
              ControlErrorCode::invalidArgument);
    EXPECT_EQ(refused("update_dock", {{"dock", "studio/bottom"}, {"icon_size", 200}}).code,
              ControlErrorCode::outOfRange);
}

TEST_F(UpdateDockTest, VisibilityWarningsComeWithAMoveOrASwitchOn) {
    // Removes Side from the connected displays, while its dock stays in the settings and can still
    // be addressed. These edits go straight to the built state, so a build() after them would lose
    // them.
    machine->displays_.pop_back();
    settings.docks[2].enabled = false;
    const std::string unseen =
        "Side is not connected right now; the dock appears when the display is connected.";
    ControlResult result = ok("update_dock", {{"dock", "side/bottom"}, {"alignment", "end"}});
    // warnings[0] is safe to stream because GoogleTest evaluates the message only when the
    // expectation fails, that is, when there is a warning.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings[0];
    result = ok("update_dock", {{"dock", "side/bottom"}, {"enabled", true}});
    EXPECT_EQ(result.summary, "Updated dock side/bottom: switched on.");
    EXPECT_EQ(result.warnings, (Names{unseen}));
    // The dock is on since the previous call, and a move repeats the warning, unlike the alignment
    // change at the start.
    result = ok("update_dock", {{"dock", "side/bottom"}, {"edge", "top"}});
    EXPECT_EQ(result.warnings, (Names{unseen}));
}

TEST_F(UpdateDockTest, AGlobalOptionMovedByTheRulesIsReportedAsASideEffect) {
    settings.magnifiedSize = 80;
    // Without overrides the size counts as the legacy own size that the message names, and
    // magnifiedSize may not be below it. Asking for 100 therefore lifts 80 to 100, and the reply
    // has to report this second change both in the summary and under also_changed.
    settings.docks[0].appearanceOverrides.reset();
    const ControlResult result = ok("update_dock", {{"dock", "studio/bottom"}, {"icon_size", 100}});
    EXPECT_TRUE(result.summary.ends_with(
        " magnifiedSize went from 80 to 100 because it is never below the default icon size or "
        "any legacy own dock icon size."))
        << result.summary;
    EXPECT_EQ(result.payload["also_changed"]->serialized(),
              R"([{"key":"magnifiedSize","from":80,"to":100}])");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Exercises the add_dock operation from its arguments to the stored settings, the reported summary
 * and the warnings. Most tests send a whole call through ok or refused, which come from the shared
 * ItemCalls base, and then look at the dock last added. Rules that concern a single argument, such
 * as alignment and icon size, are also checked directly on DockArguments. Calls within one test
 * build on each other, because an edge taken by an earlier call stays taken for the later ones.
 */
#include "control/engine/DockArguments.h"
#include "control/engine/DockOperations.h"

#include "control/foundation/OperationTable.h"
#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using Names = std::vector<std::string>;

// Starting point of each test: a shared list with one app, and one dock at the bottom of the
// studio display. All edges of the side display are free.
struct AddDockTest : ItemCalls {
    AddDockTest() {
        fixture.shared({SettingsFixture::app("Mail")}).dock(studio, DockEdge::bottom);
        // Runs once the fixture is described. A test that changes the fixture afterwards calls it
        // again.
        build();
    }

    // Fills in the display and edge, so a test passes only the argument it is about. The edge
    // "top" set here does not affect the alignment checks, which hand their own edge to the
    // function.
    Arguments addArguments(JSONObject raw) {
        raw.set("display", "side");
        raw.set("edge", "top");
        return Arguments(*OperationTable::find("add_dock"), raw, machine->runtime(), style);
    }
    // New docks are appended, so the last one is the result of the latest successful call. The
    // fixture's own dock keeps the list from ever being empty.
    const DockConfig &last() const { return settings.docks.back(); }
};

TEST_F(AddDockTest, AddsAMirroredDockAtAFreeEdgeAndReportsIt) {
    const ControlResult result = ok("add_dock", {{"display", "side"}, {"edge", "top"}});
    EXPECT_EQ(result.summary, "Added a dock at the top edge of Side (mirrored, shows the shared "
                              "list; shared icon size 52; aligned center).");
    EXPECT_TRUE(result.changed);
    // "dock" is the only key as long as no other setting moved; a test further down shows
    // "also_changed" joining it.
    EXPECT_EQ(result.payload.keys(), (Names{"dock"}));
    const JSONValue &dock = *result.payload["dock"];
    EXPECT_EQ(dock["ref"]->serialized(), "\"side/top\"");
    EXPECT_EQ(dock["items"]->serialized(), R"(["Mail"])");
    ASSERT_EQ(settings.docks.size(), 2u);
    EXPECT_EQ(last().displayUUID, side);
    EXPECT_EQ(last().edge, DockEdge::top);
    // A mirrored dock has no list of its own. The two optionals below stay empty when the call
    // does not mention them, which is different from storing the current default.
    EXPECT_FALSE(last().usesOwnItems);
    EXPECT_FALSE(last().fullScreenBehavior.has_value());
    EXPECT_FALSE(last().autohide.has_value());
    // The streamed text is evaluated only when the check fails, so warnings[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(result.warnings.empty()) << result.warnings[0];
}

// Giving items is enough to make a dock individual; neither mode nor content has to be passed.
TEST_F(AddDockTest, ItemsGiveTheDockAListOfItsOwnInOneGeneralTab) {
    ControlResult result = ok("add_dock", {{"display", "side"},
                                           {"edge", "left"},
                                           {"items", JSONValue::strings({"Safari", "Pages"})}});
    EXPECT_EQ(result.summary, "Added a dock at the left edge of Side (individual, own list with 2 "
                              "items: Safari, Pages; shared icon size 52; aligned center).");
    // Stops the test if there is no tab set, since the next line dereferences the pointer.
    ASSERT_NE(last().ownTabs.set(), nullptr);
    const DockTabSet &set = *last().ownTabs.set();
    ASSERT_EQ(set.tabs.size(), 1u);
    EXPECT_EQ(set.tabs[0].name, "General");
    // The only tab must also be the primary one.
    EXPECT_EQ(set.primaryTabID, set.tabs[0].id);
    EXPECT_EQ(set.tabs[0].contentRevision, 0u);
    EXPECT_TRUE(last().usesOwnItems);
    EXPECT_EQ(set.tabs[0].layout.items.size(), 2u);
    // The shared list stays as it was.
    EXPECT_EQ(settings.sharedLayout().items.size(), 1u);

    // An empty array is not the same as leaving items out: the dock gets its own list, and that
    // list is empty. Without items, as in the last call of this test, own content begins as a copy
    // of the shared list.
    result = ok("add_dock", {{"display", "side"},
                             {"edge", "right"},
                             {"items", JSONValue::Array{}},
                             {"mode", "individual"}});
    EXPECT_NE(result.summary.find("(individual, with an empty list of its own;"),
              std::string::npos);
    EXPECT_TRUE(last().ownTabs.set()->tabs[0].layout.items.empty());

    // Own content without items starts from a copy of the shared list.
    result = ok("add_dock", {{"display", "side"}, {"edge", "bottom"}, {"content", "own"}});
    EXPECT_NE(result.summary.find("(individual, starting with a copy of the shared list;"),
              std::string::npos);
    EXPECT_TRUE(last().usesOwnItems);
    // Compares with the shared list, which holds one app here, so a dock that started empty would
    // fail.
    EXPECT_TRUE(last().items().sameContent(settings.sharedLayout()));
}

// Contradicting arguments are refused instead of one silently winning, and the error names the
// argument to correct.
TEST_F(AddDockTest, ContentModeAndItemsThatDisagreeAreRefused) {
    struct Case {
        JSONObject arguments;
        std::string message;
        std::string parameter;
    };
    // items appears here as a plain string, which is taken like a list with one name. The blame
    // falls on mode or content, never on items.
    const Case cases[] = {
        {{{"mode", "individual"}, {"content", "shared"}},
         "mode individual and content shared say different things.",
         "mode"},
        {{{"items", "Safari"}, {"mode", "mirrored"}},
         "items gives the new dock its own list, which a mirrored dock does not have.",
         "mode"},
        {{{"items", "Safari"}, {"content", "macos_dock"}},
         "items gives the new dock its own list, which a dock with content macos_dock does not "
         "have.",
         "content"},
        {{{"items", "Safari"}, {"content", "shared"}},
         "items gives the new dock its own list, which a dock with content shared does not have.",
         "content"},
    };
    // Every case aims at the free top edge of the side display. The accepted call at the end of
    // the test uses the same edge, so it also shows that no refused call left a dock behind.
    for (const Case &c : cases) {
        JSONObject arguments{{"display", "side"}, {"edge", "top"}};
        arguments.merge(c.arguments);
        const ControlError error = refused("add_dock", arguments);
        EXPECT_EQ(error.code, ControlErrorCode::invalidArgument);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(*error.details["parameter"]->stringValue(), c.parameter);
    }
    // The hint offers both ways out: leave content away for a list of its own, or change the
    // shared list with another operation.
    EXPECT_EQ(
        refused("add_dock",
                {{"display", "side"}, {"edge", "top"}, {"items", "Safari"}, {"content", "shared"}})
            .hint,
        "Leave content out (items makes the dock own). To change the list of all mirrored "
        "docks call set_items with dock \"shared\".");
    // The older name that means the same passes.
    ok("add_dock",
       {{"display", "side"}, {"edge", "top"}, {"mode", "mirrored"}, {"content", "shared"}});
}

// Direction words are translated along the bar. At the bottom edge it runs from left to right, so
// left means start; at the left edge it runs downwards, so bottom means end.
TEST_F(AddDockTest, AlignmentTakesTheDirectionWordsAlongTheBar) {
    // The capital letter and the blank at the end do not matter.
    EXPECT_EQ(DockArguments::alignment(addArguments({{"alignment", "Left "}}), DockEdge::bottom),
              DockAlignment::start);
    EXPECT_EQ(DockArguments::alignment(addArguments({{"alignment", "bottom"}}), DockEdge::left),
              DockAlignment::end);
    EXPECT_EQ(DockArguments::alignment(addArguments({{"alignment", "END"}}), DockEdge::left),
              DockAlignment::end);
    // A missing alignment gives no value at all, so the caller can tell "not given" from "center".
    EXPECT_EQ(DockArguments::alignment(addArguments({}), DockEdge::left), std::nullopt);

    // "top" is a known word, but it points across a horizontal bar. The message therefore explains
    // the direction of the bar.
    const ControlError across = testing::controlErrorOf([&] {
        DockArguments::alignment(addArguments({{"alignment", "top"}}), DockEdge::bottom);
    });
    EXPECT_EQ(
        across.message,
        "alignment \"top\" does not fit a dock at the bottom edge: that bar runs from left to "
        "right.");
    EXPECT_EQ(across.hint, "Use start, center or end (for this dock also: left or right).");
    // The machine-readable list has only the three words that fit every edge; left and right are
    // offered in the hint alone.
    EXPECT_EQ(testing::candidatesOf(across, "allowed"), (Names{"start", "center", "end"}));
    EXPECT_EQ(
        testing::controlErrorOf([&] {
            DockArguments::alignment(addArguments({{"alignment", "middle"}}), DockEdge::bottom);
        }).code,
        ControlErrorCode::invalidArgument);

    // The same translation seen through a whole call: the stored value is the neutral end, not the
    // word that was typed.
    ok("add_dock", {{"display", "side"}, {"edge", "left"}, {"alignment", "bottom"}});
    EXPECT_EQ(last().alignment, DockAlignment::end);
}

TEST_F(AddDockTest, IconSizeMustBeWholePointsWithinRange) {
    // Both ends of the range are allowed. These two calls pass by not throwing.
    DockArguments::checkIconSize(24);
    DockArguments::checkIconSize(128);
    // 47.5 lies within 24 to 128, so only the rule about whole numbers can refuse it. The hint
    // offers the whole numbers on either side.
    const ControlError fraction =
        testing::controlErrorOf([] { DockArguments::checkIconSize(47.5); });
    EXPECT_EQ(fraction.code, ControlErrorCode::invalidArgument);
    EXPECT_EQ(fraction.message, "icon_size must be a whole number of points, not 47.5.");
    EXPECT_EQ(fraction.hint, "Pass 47 or 48. Nothing was changed.");
    // 23.9 breaks both rules, being fractional and too small. The expected code is outOfRange, so
    // the range is checked before the fraction.
    for (const double size : {23.9, 129.0, -1.0}) {
        const ControlError outside =
            testing::controlErrorOf([&] { DockArguments::checkIconSize(size); });
        EXPECT_EQ(outside.code, ControlErrorCode::outOfRange) << size;
        EXPECT_EQ(JSONValue(outside.details).serialized(),
                  R"({"parameter":"icon_size","allowed":{"min":24,"max":128}})");
    }
    EXPECT_EQ(testing::controlErrorOf([] { DockArguments::checkIconSize(23.9); }).message,
              "icon_size 23.9 is outside the allowed range 24 to 128 points.");

    const ControlResult result =
        ok("add_dock", {{"display", "side"}, {"edge", "top"}, {"icon_size", 64}});
    EXPECT_NE(result.summary.find("; own icon size 64;"), std::string::npos);
    // The dock now carries a size of its own, and the summary says "own" where it otherwise says
    // "shared icon size".
    EXPECT_TRUE(last().usesOwnIconSize());
    EXPECT_EQ(last().iconSize(), 64);
    // A refusal by the same rule inside a whole call, on a free edge, so the size is the only
    // thing to object to.
    refused("add_dock", {{"display", "side"}, {"edge", "left"}, {"icon_size", 47.5}});
}

// The word "default" means the same as leaving the argument out: nothing is stored, and the
// summary does not mention it.
TEST_F(AddDockTest, FullScreenAndAutohideDefaultsLeaveNoValueOfTheirOwn) {
    ControlResult result = ok("add_dock", {{"display", "side"},
                                           {"edge", "top"},
                                           {"full_screen", "default"},
                                           {"autohide", "default"}});
    EXPECT_EQ(result.summary.find("full screen"), std::string::npos);
    EXPECT_EQ(result.summary.find("automatic hiding"), std::string::npos);
    EXPECT_FALSE(last().fullScreenBehavior.has_value());
    EXPECT_FALSE(last().autohide.has_value());

    result = ok("add_dock", {{"display", "side"},
                             {"edge", "left"},
                             {"full_screen", "makeRoom"},
                             {"autohide", "off"},
                             {"alignment", "start"}});
    EXPECT_EQ(result.summary, "Added a dock at the left edge of Side (mirrored, shows the shared "
                              "list; shared icon size 52; aligned start; in full screen: makeRoom; "
                              "automatic hiding: off).");
    EXPECT_EQ(last().fullScreenBehavior, FullScreenBehavior::makeRoom);
    // An empty optional does not equal false, so this shows that "off" was stored as a value of
    // the dock and does not merely match a default.
    EXPECT_EQ(last().autohide, false);
}

// The error has to be enough to go on with: it names the dock in the way, how to change it, and
// which edges remain.
TEST_F(AddDockTest, AnOccupiedEdgeNamesTheDockThereAndTheFreeEdges) {
    ControlError error = refused("add_dock", {{"display", "studio"}, {"edge", "bottom"}});
    EXPECT_EQ(error.code, ControlErrorCode::edgeOccupied);
    const std::string id = settings.docks[0].id.text();
    EXPECT_EQ(error.message,
              "Studio already has a dock at the bottom edge: studio/bottom (id " + id + ").");
    EXPECT_EQ(error.hint, "Change that dock with update_dock (dock \"studio/bottom\"), or use a "
                          "free edge of this display: top, left, right.");
    // Top, left and right are listed because the fixture's dock takes only the bottom.
    EXPECT_EQ(JSONValue(error.details).serialized(),
              R"({"dock":"studio/bottom","dock_id":")" + id +
                  R"(","free_edges":["top","left","right"]})");

    // A dock in a zone occupies no edge.
    fixture.freeDock(studio);
    build();
    // Takes the three remaining edges, after which the display has none to offer. All three calls
    // succeed although the display also has a free dock.
    for (const DockEdge edge : {DockEdge::top, DockEdge::left, DockEdge::right}) {
        ok("add_dock", {{"display", "studio"}, {"edge", std::string(rawValue(edge))}});
    }
    // The style decides how the hint is worded: a command to type here, the name of an operation
    // before. With no edge free, the hint says so instead of listing any.
    style = CallStyle::commandLine;
    error = refused("add_dock", {{"display", "studio"}, {"edge", "left"}});
    EXPECT_EQ(error.hint,
              "Change that dock with radozov dock update studio/left …; every edge of this "
              "display is taken.");
}

TEST_F(AddDockTest, TheSixtyFifthDockIsRefusedAfterTheEdgeCheck) {
    // 63 more docks on displays the settings remember.
    for (int n = 0; settings.docks.size() < 63; ++n) {
        // The large base keeps the last group at twelve digits for each n, as a UUID needs: n = 7
        // gives 100000000007.
        const std::string uuid = "CCCCCCCC-0000-4000-8000-" + std::to_string(100000000000 + n);
        for (const DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left}) {
            // The outer condition is tested only once per display, so without this check the last
            // round could go past 63.
            if (settings.docks.size() < 63) {
                settings.addDock(uuid, edge);
            }
        }
    }
    // The 64th dock is still accepted; the limit is inclusive.
    ok("add_dock", {{"display", "side"}, {"edge", "top"}});
    ASSERT_EQ(settings.docks.size(), 64u);
    // The left edge is free, so only the number of docks stands in the way.
    const ControlError limit = refused("add_dock", {{"display", "side"}, {"edge", "left"}});
    EXPECT_EQ(limit.code, ControlErrorCode::limitReached);
    EXPECT_EQ(limit.message, "There are already 64 docks; the app allows at most 64.");
    EXPECT_EQ(limit.hint, "Remove a dock you no longer need with remove_dock, then add this one.");
    EXPECT_EQ(JSONValue(limit.details).serialized(), R"({"allowed":{"max":64}})");
    // Here both rules are broken, full settings and a taken edge. The edge wins, which tells the
    // user about the dock already there instead of asking to remove another.
    EXPECT_EQ(refused("add_dock", {{"display", "side"}, {"edge", "top"}}).code,
              ControlErrorCode::edgeOccupied);
}

// Content that cannot be read yet is no reason to refuse: the dock is added and a warning explains
// what is still to be done.
TEST_F(AddDockTest, MacOSDockContentThatCannotBeReadGetsTheConnectNote) {
    const ControlResult result =
        ok("add_dock", {{"display", "side"}, {"edge", "top"}, {"content", "macos_dock"}});
    EXPECT_NE(result.summary.find("(shows the macOS Dock, read-only here;"), std::string::npos);
    EXPECT_EQ(last().mirrorsSystemDock, true);
    // Must hold before back() is called below, which is undefined on an empty list.
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_EQ(result.warnings.back(),
              "side/top is set to show the macOS Dock. In this edition the app reads the macOS "
              "Dock only after the user has connected it once in the settings window (Docks, "
              "\"What does this dock show?\"); until then the dock shows the shared list.");

    // With the preferences readable, the same kind of call gives no warning at all.
    machine->facts.systemDockPreferencesReadable = true;
    EXPECT_TRUE(ok("add_dock", {{"display", "side"}, {"edge", "left"}, {"content", "macos_dock"}})
                    .warnings.empty());
}

TEST_F(AddDockTest, AGlobalOptionMovedByTheRulesIsReportedAsASideEffect) {
    // A dock from before docks kept their own look: its own size holds the magnified size up.
    settings.magnifiedSize = 80;
    settings.docks[0].appearanceOverrides.reset();
    settings.docks[0].setUsesOwnIconSize(true);
    settings.docks[0].setIconSize(100);
    const ControlResult result =
        ok("add_dock", {{"display", "side"}, {"edge", "top"}, {"icon_size", 64}});
    // The side effect follows the usual summary as a sentence of its own, with the reason, because
    // the caller never asked for this change.
    EXPECT_TRUE(result.summary.ends_with(
        "). magnifiedSize went from 80 to 100 because it is never below the default icon size or "
        "any legacy own dock icon size."))
        << result.summary;
    ASSERT_TRUE(result.payload.contains("also_changed"));
    EXPECT_EQ(result.payload["also_changed"]->serialized(),
              R"([{"key":"magnifiedSize","from":80,"to":100}])");

    // Two settings differ, but iconSize is named as the one that was asked for. Only autohide is
    // left to report, as the single entry of the JSON list.
    DockSettings changed = settings;
    changed.iconSize = 60;
    changed.autohide = !settings.autohide;
    const auto [text, json] = DockArguments::sideEffects(settings, changed, "iconSize");
    // The text starts with a blank so that it can be appended to a summary directly.
    EXPECT_EQ(text, " autohide went from " + JSONValue(settings.autohide).serialized() + " to " +
                        JSONValue(changed.autohide).serialized() + ".");
    EXPECT_EQ(json->arrayValue()->size(), 1u);
    // Without a difference there is no JSON value, and not an empty list.
    EXPECT_EQ(DockArguments::sideEffects(settings, settings, std::nullopt).second, std::nullopt);
}

TEST_F(AddDockTest, ItemsWithARiskAndAnUnseenDisplayAreWarnedAbout) {
    // Removes the side display from the connected ones. Its dock can still be added, as the
    // settings may describe displays that are away.
    machine->displays_.pop_back();
    const ControlResult result =
        ok("add_dock", {{"display", "side"}, {"edge", "top"}, {"items", "Tool"}});
    // The count is asserted first because both entries are read by index. The warning about the
    // item comes before the one about the display.
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_NE(result.warnings[0].find("/home/tester/Downloads/Tool.app"), std::string::npos);
    EXPECT_EQ(result.warnings[1],
              "Side is not connected right now; the dock appears when the display is connected.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

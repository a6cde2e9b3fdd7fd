/*
 * Runs set_mode_for_all on small dock arrangements and checks the summary, warnings, payload and
 * the settings left behind. The fixture describes an arrangement and build() turns it into the
 * settings the calls work on, so an edit of the fixture is followed by build() before the next
 * call. Calls inside one test share these settings, which lets a second call meet the result of
 * the first. Flags such as style stay as set until the test ends.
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

struct SetModeForAllTest : ItemCalls {
    SetModeForAllTest() {
        // Dock 0 (studio/bottom) shows the shared list, dock 1 (studio/left) has its own list with
        // Safari, dock 2 (side/bottom) mirrors the system Dock. Either mode therefore finds one
        // dock already in place and switches two.
        fixture.shared({SettingsFixture::app("Mail")})
            .dock(studio, DockEdge::bottom)
            .dock(studio, DockEdge::left, {testing::tab("Work", {SettingsFixture::app("Safari")})})
            .systemDockMirror(side, DockEdge::bottom);
        build();
    }

    // An Action Pad in the left half of the display, with its own list.
    void addActionPad(const char *display) {
        // The new dock lands behind the three of the constructor, so the test finds it with
        // docks.back() and as index 3.
        fixture.edit([&](DockSettings &s) {
            s.addFreeDock(display, DockZone(Rect{{0, 0}, {0.5, 1}}), true);
        });
        build();
    }
    DockContentSource content(std::size_t dock) const {
        return settings.docks.at(dock).contentSource();
    }
};

TEST_F(SetModeForAllTest, MirroredShowsTheSharedListEverywhereAndKeepsOwnLists) {
    // Dock 0 already shows the shared list: it counts among the 3 of the summary but is absent
    // from "switched".
    const ControlResult result = ok("set_mode_for_all", {{"mode", "mirrored"}});
    EXPECT_EQ(result.summary, "All 3 docks now show the shared list (2 switched; their own lists "
                              "are kept for later).");
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(result.payload.keys(), (Names{"mode", "switched", "docks"}));
    EXPECT_EQ(result.payload["switched"]->serialized(), R"(["studio/left","side/bottom"])");
    EXPECT_EQ(result.payload["docks"]->arrayValue()->size(), 3u);
    for (std::size_t dock = 0; dock < 3; ++dock) {
        EXPECT_EQ(content(dock), DockContentSource::shared) << dock;
    }
    // items() reads the list stored with the dock, so Safari must still be there although the dock
    // now shows the shared list.
    EXPECT_EQ(settings.docks[1].items().items.size(), 1u);

    // Repeating the mode must succeed without a change, with "switched" as an empty array rather
    // than a missing key.
    const ControlResult again = ok("set_mode_for_all", {{"mode", "mirrored"}});
    EXPECT_EQ(again.summary, "Nothing to change: all 3 docks are already mirrored.");
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.payload["switched"]->serialized(), "[]");
}

TEST_F(SetModeForAllTest, IndividualGivesEveryDockItsOwnList) {
    ControlResult result = ok("set_mode_for_all", {{"mode", "individual"}});
    EXPECT_EQ(result.summary, "All 3 docks now have their own list (2 switched; a dock without an "
                              "earlier own list starts with a copy of the shared list).");
    EXPECT_EQ(result.payload["switched"]->serialized(), R"(["studio/bottom","side/bottom"])");
    for (std::size_t dock = 0; dock < 3; ++dock) {
        EXPECT_EQ(content(dock), DockContentSource::own) << dock;
    }
    // Dock 0 had no list of its own and starts with a copy of the shared one. Dock 1 is the other
    // case: its kept list wins over a copy.
    EXPECT_TRUE(settings.docks[0].items().sameContent(sharedItems()));
    // The own list the dock had before comes back.
    EXPECT_EQ(ReferenceResolver::name(settings.docks[1].items().items.at(0)), "Safari");

    result = ok("set_mode_for_all", {{"mode", "individual"}});
    EXPECT_EQ(result.summary, "Nothing to change: all 3 docks are already individual.");
    EXPECT_TRUE(result.warnings.empty());
}

TEST_F(SetModeForAllTest, AnEmptySharedListIsWarnedAboutWithAWayBack) {
    fixture.shared({});
    build();
    // Dock 1 is switched here and still holds Safari in its own list, which makes it the dock the
    // warning offers as a source for copy_items.
    ControlResult result = ok("set_mode_for_all", {{"mode", "mirrored"}});
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0],
              "The shared list is empty, so every dock is empty now; the docks' own lists are "
              "kept. To use one dock's list everywhere: undo, then copy_items (from "
              "\"studio/left\", to \"shared\"), then set_mode_for_all (mode \"mirrored\") again.");

    // Without a switched dock that holds items, the way is to fill the shared list.
    fixture.edit([](DockSettings &s) { s.docks.erase(s.docks.begin() + 1); });
    // Left are studio/bottom and side/bottom, neither with items of its own, so the warning has no
    // dock to copy from.
    build();
    style = CallStyle::commandLine;
    result = ok("set_mode_for_all", {{"mode", "mirrored"}});
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_TRUE(
        result.warnings[0].ends_with(" Fill it with radozov item set --dock shared <items>...."))
        << result.warnings[0];
}

TEST_F(SetModeForAllTest, WithoutDocksThereIsNothingToSwitch) {
    settings.docks.clear();
    EXPECT_EQ(ok("set_mode_for_all", {{"mode", "individual"}}).summary,
              "There is no dock to switch. Create one with add_dock.");
    style = CallStyle::commandLine;
    EXPECT_EQ(ok("set_mode_for_all", {{"mode", "mirrored"}}).summary,
              "There is no dock to switch. Create one with radozov dock add <display> <edge>.");
    // A wrong mode is refused even with no dock present; the "nothing to switch" answer must not
    // hide a bad argument.
    EXPECT_EQ(refused("set_mode_for_all", {{"mode", "both"}}).code,
              ControlErrorCode::invalidArgument);
}

TEST_F(SetModeForAllTest, ActionPadsKeepTheirListsAndAreNamedApart) {
    addActionPad(side);
    // Now there are two Action Pads with opposite content: dock 0 on the shared list, dock 3 on
    // its own. Both drop out of the count, so the summary says 2 docks, not 4.
    fixture.edit([](DockSettings &s) { s.docks[0].actionPad = true; });
    build();
    const std::string pad = settings.docks.back().id.text();
    ControlResult result = ok("set_mode_for_all", {{"mode", "mirrored"}});
    EXPECT_EQ(result.summary, "All 2 docks now show the shared list (2 switched; their own lists "
                              "are kept for later).");
    // A pad is named only when it differs from the requested mode. Dock 0 already shows the shared
    // list and goes unmentioned here; after the switch back it is dock 0 that is named and dock 3
    // that is not.
    EXPECT_EQ(result.warnings, (Names{pad + " is an Action Pad and keeps its list."}));
    EXPECT_EQ(content(3), DockContentSource::own);

    // Switching back is no false limit_reached, though an Action Pad shows the shared list.
    result = ok("set_mode_for_all", {{"mode", "individual"}});
    EXPECT_EQ(result.payload["switched"]->serialized(), R"(["studio/left","side/bottom"])");
    EXPECT_EQ(result.warnings, (Names{"studio/bottom is an Action Pad and keeps its list."}));
    EXPECT_EQ(content(0), DockContentSource::shared);
    EXPECT_EQ(content(3), DockContentSource::own);
}

// A shared list of 2.6 MB: a second copy of it passes the size limit of the file.
std::vector<DockItem> heavyItems() {
    std::vector<DockItem> heavy;
    for (int i = 0; i < 120; ++i) {
        DockItem file = SettingsFixture::file("/home/tester/file" + std::to_string(i) + ".txt");
        // Each file gets its own fill byte, 0 to 119, which fits the cast.
        file.bookmark = Bytes(DockItem::maxBookmarkSize, static_cast<std::uint8_t>(i));
        heavy.push_back(std::move(file));
    }
    return heavy;
}

TEST_F(SetModeForAllTest, ASwitchThatDoesNotFitIsRefusedInsteadOfReportedAsDone) {
    // Drops the arrangement of the constructor, so the displays are declared again before docks
    // are placed on them. Both docks start without an own list and would each need a copy of the
    // heavy one.
    fixture = SettingsFixture();
    fixture.display(studio, "Studio").display(side, "Side");
    fixture.shared(heavyItems()).dock(studio, DockEdge::bottom).dock(side, DockEdge::bottom);
    build();
    ControlError error = refused("set_mode_for_all", {{"mode", "individual"}});
    EXPECT_EQ(error.code, ControlErrorCode::limitReached);

    // A document already past the limit cannot be switched either; the mirrored switch says so
    // instead of calling every dock mirrored.
    settings.docks[1].ownTabs = OwnTabs::initialized(settings.sharedTabs.withFreshIDs());
    // The settings now hold the list twice, about 5.2 MB. They are changed directly because the
    // command itself refuses to get there.
    settings.docks[1].usesOwnItems = true;
    // Too large to encode, so compared as a value.
    const DockSettings before = settings;
    // call() hands back the whole result, so the error is asserted before it is dereferenced
    // below.
    const ControlResult result = call("set_mode_for_all", {{"mode", "mirrored"}});
    ASSERT_TRUE(result.error.has_value());
    // A refused switch must leave no dock half changed.
    EXPECT_TRUE(settings == before);
    error = *result.error;
    EXPECT_EQ(error.code, ControlErrorCode::limitReached);
    EXPECT_TRUE(error.message.starts_with("A dock cannot be switched to the shared list: The "
                                          "settings would be "))
        << error.message;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

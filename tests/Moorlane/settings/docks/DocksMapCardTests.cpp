// The Docks page's overview card: the heights it shares between the map and the legend, the
// rows it holds by the docks there are, the legend's counts and reasons, the hint row by width
// and focus, the folding row, and the disconnected docks' chips and menu.
#include "Moorlane/settings/docks/DocksMapCard.h"

#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/SettingsMetrics.h"
#include "tests/Moorlane/settings/docks/DocksPageFixture.h"
#include "tests/QuilletUI/KitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::DocksPageTest;

// Calls the layout functions directly, with no page or host. Each row gives card() a height, a
// text scale, a map height and a least map height. The results are compared exactly, apart from
// the limit on the reasons, which is a product with fractions.
TEST(DocksMapCardLayout, TheCardSharesItsHeightByTheWindowAndTheScale) {
    const struct {
        double height, scale, map, minimum;
        // In the order compared below: the legend unit, the map's height, its least height, the
        // floor for the reasons and the limit for the reasons.
        DocksMapCardMetrics expected;
    } cases[] = {
        // From 650 points on the map gets one legend unit more.
        {700, 1, 315, 200, {38, 353, 200, 200, 84}},
        {649, 1, 292, 200, {38, 292, 200, 200, 77.88}},
        {700, 2, 315, 200, {76, 391, 200, 200, 168}},
        // A short window: the unit over the minimum wins; the limit never below 56 × s nor
        // above a quarter of the height.
        {400, 1, 200, 200, {38, 238, 200, 200, 56}},
        {200, 1, 200, 200, {38, 238, 200, 200, 50}},
        // 38 × 1.25 rounds up.
        {1000, 1.25, 450, 210, {48, 498, 210, 210, 150}},
    };
    // At 700 and scale 1 the unit is 38, the map gets 315 + 38 = 353 and the limit is 0.12 × 700 =
    // 84. At 649 the map keeps its 292, because that is more than 200 + 38. At 400 the map's 200
    // is less than 238, so 238 wins. There 0.12 × 400 = 48 is raised to 56, while at 200 a quarter
    // of the height cuts 56 down to 50.
    for (const auto &c : cases) {
        const DocksMapCardMetrics card = DocksPageLayout::card(c.height, c.scale, c.map, c.minimum);
        EXPECT_EQ(card.unit, c.expected.unit) << c.height << " at " << c.scale;
        EXPECT_EQ(card.mapHeight, c.expected.mapHeight) << c.height << " at " << c.scale;
        // The least height comes back as it was passed in, and the floor for the reasons has the
        // same value in each row.
        EXPECT_EQ(card.minimumMapHeight, c.expected.minimumMapHeight);
        EXPECT_EQ(card.reasonFloor, c.expected.reasonFloor);
        EXPECT_DOUBLE_EQ(card.reasonLimit, c.expected.reasonLimit) << c.height << " at " << c.scale;
    }

    // What the legend's reasons take comes off the map, down to its minimum.
    const DocksMapCardMetrics card = DocksPageLayout::card(700, 1, 315, 200);
    // The map starts from 353: 60 points of reasons leave 293, and 400 points would leave less
    // than nothing, so the least height of 200 holds.
    EXPECT_EQ(DocksPageLayout::mapIdealHeight(card, 0), 353);
    EXPECT_EQ(DocksPageLayout::mapIdealHeight(card, 60), 293);
    EXPECT_EQ(DocksPageLayout::mapIdealHeight(card, 400), 200);

    // The disconnected row and its chips at raw scales the model never stores.
    EXPECT_EQ(DocksPageLayout::disconnectedRowHeight(SettingsTextScale::clamped(1)), 39);
    // The raw scale goes through clamped() first, as the heights are defined on its result. A raw
    // 0.9 ends at the same 39 as 1, so a scale below 1 does not shrink the row.
    EXPECT_EQ(DocksPageLayout::disconnectedRowHeight(SettingsTextScale::clamped(1.3)), 49);
    EXPECT_EQ(DocksPageLayout::disconnectedRowHeight(SettingsTextScale::clamped(0.9)), 39);
    EXPECT_EQ(DocksPageLayout::disconnectedRowHeight(SettingsTextScale::clamped(2)), 79);
    // 27.5 is 22 × 1.25, not 22 × 1.3 = 28.6, so a chip's height does not follow the raw scale
    // either.
    EXPECT_EQ(DocksPageLayout::chipMinimumHeight(SettingsTextScale::clamped(1.3)), 27.5);
    EXPECT_EQ(DocksPageLayout::chipMinimumHeight(SettingsTextScale::clamped(1)), 22);
}

struct DockOverviewLegendItems : KitFixture {};

TEST_F(DockOverviewLegendItems, TheKeyCountsInOrderAndKeepsTheRoomOfTheHiddenEntry) {
    // Turns each entry into one line with its flags as suffixes, so that a single comparison
    // checks the wording, the order, the visibility and the marker styles.
    const auto titles = [](const DockOverviewLegend &legend) {
        std::vector<std::string> out;
        for (const LegendItem &item : legend.items()) {
            out.push_back(item.title + (item.shown ? "" : " (hidden)") +
                          (item.individual ? " [tint]" : "") + (item.dashed ? " [dashed]" : ""));
        }
        return out;
    };
    // The fields are given in one order and the entries come in another: the macOS Dock first,
    // then the shared list, then the own lists. The entry for hidden docks is there even without
    // reasons. It then carries the number 1 and is not shown, so its room is taken before it is
    // needed.
    EXPECT_EQ(titles({.mirrored = 1, .individual = 1, .macOSDock = 1}),
              (std::vector<std::string>{"Same as the macOS Dock: 1 [tint]", "Shared list: 1",
                                        "Own list: 1 [tint]",
                                        "1 of them not visible right now (hidden) [dashed]"}));
    // A kind with a count of 0 has no entry at all, unlike the entry for hidden docks.
    EXPECT_EQ(titles({.mirrored = 2}),
              (std::vector<std::string>{"Shared list: 2",
                                        "1 of them not visible right now (hidden) [dashed]"}));
    DockOverviewLegend hidden{.individual = 3};
    // The number of hidden docks is the number of reasons, here 2, and is independent of the
    // counts by kind. With at least one reason the entry is shown.
    hidden.reasons = {{Uuid::random(), "A · Bottom", "Not visible: Switched off"},
                      {Uuid::random(), "B · Top", "Not visible: Switched off"}};
    EXPECT_EQ(titles(hidden),
              (std::vector<std::string>{"Own list: 3 [tint]",
                                        "2 of them not visible right now [dashed]"}));

    // The list shows 32 points until measured, never less than 1 nor more than the limit.
    EXPECT_EQ(DockOverviewLegend::reasonsHeight(32, 40), 32);
    // The first argument is the measured height, the second the limit: 101 is cut to 40, and an
    // empty measurement of 0 becomes 1.
    EXPECT_EQ(DockOverviewLegend::reasonsHeight(101, 40), 40);
    EXPECT_EQ(DockOverviewLegend::reasonsHeight(0, 40), 1);
}

// The helpers read the host's tree as the last layout left it, so a change of `size` or of the
// model shows in them after settle(). edit() and open() settle by themselves.
class DocksMapCardTest : public DocksPageTest {
  protected:
    // Unfolded, as the user left it: a selection then keeps the map in sight.
    void SetUp() override {
        // The base class starts the manager that state() reaches through the settings model, so it
        // has to run first.
        DocksPageTest::SetUp();
        state().setArrangementCollapsed(false);
    }
    // The top edge of the probe's node, or -1 while the tree has no such node. Greater values lie
    // lower on the page.
    double y(const std::string &probe) {
        const ui::Node *node = host->find(ui::Query::probe(probe));
        return node ? node->placedFrame.origin.y : -1;
    }
    double mapHeight() {
        const ui::Node *map = host->find(ui::Query::probe("map"));
        return map ? map->placedFrame.size.height : -1;
    }
    // Gives null when no node has the text. The node belongs to the host's tree, so look it up
    // again after a change instead of keeping the pointer.
    const ui::Node *findText(const std::string &text) { return host->find(ui::Query::text(text)); }
    // The height of the legend's scrolling list of reasons that holds the text; -1 without it.
    double reasonsHeight(const std::string &text) {
        const ui::Node *reason = findText(text);
        if (!reason) {
            return -1;
        }
        // The list is found by position: a scroll node belongs to the text if its frame holds the
        // text's middle.
        const Point middle{reason->placedFrame.midX(), reason->placedFrame.midY()};
        double height = -1;
        std::function<void(const ui::Node &)> visit = [&](const ui::Node &node) {
            for (const ui::Node &child : node.children) {
                if (child.kind == ui::Kind::scroll && child.placedFrame.contains(middle)) {
                    // Noted before going down into the child, so a scroll node inside another one
                    // overwrites the outer height and the innermost is returned.
                    height = child.placedFrame.size.height;
                }
                visit(child);
            }
        };
        visit(host->tree());
        return height;
    }
    // The first text that is not empty below the hint's probe, in tree order. An empty result
    // means there is no hint row or no text in it.
    std::string hintText() {
        const ui::Node *hint = host->find(ui::Query::probe("docks.hint.text"));
        if (!hint) {
            return {};
        }
        std::function<std::string(const ui::Node &)> first = [&](const ui::Node &node) {
            if (node.kind == ui::Kind::label || node.kind == ui::Kind::text) {
                return node.text();
            }
            for (const ui::Node &child : node.children) {
                // An empty label does not end the search, which goes on with the next child.
                if (std::string found = first(child); !found.empty()) {
                    return found;
                }
            }
            return std::string();
        };
        return first(*hint);
    }
    // The default display is one that the simulated desktop does not have, which makes the dock a
    // disconnected one. Further docks on it take other edges. This works before open() as well,
    // because settle() returns early while there is no host.
    Uuid addDisconnected(DockEdge edge,
                         const char *display = "0000AAAA-0000-4000-8000-00000000DEAD") {
        Uuid id;
        // addDock() gives an optional, and the identifier is taken from it inside the edit, while
        // the settings are at hand.
        edit([&](DockSettings &s) { id = *s.addDock(display, edge); });
        return id;
    }
};

// Covers both ends: the fixture's own dock is removed for the empty card, then a single
// disconnected dock brings in the other rows.
TEST_F(DocksMapCardTest, TheCardHoldsItsRowsByTheDocksThereAre) {
    // Without docks: the map alone, rounded at the top as the card's first row.
    edit([&](DockSettings &s) { s.removeDock(dock); });
    open();
    ASSERT_NE(host->find(ui::Query::probe("map")), nullptr);
    // The radius depends on the map's place: 10 while it is the first row, 0 once the folding row
    // stands above it, as checked further down.
    EXPECT_EQ(host->find(ui::Query::probe("map"))
                  ->modifier(ui::ModifierKind::clipShape)
                  ->props.at("cornerRadius"),
              ui::Value(10.0));
    EXPECT_EQ(host->find(ui::Query::probe("docks.arrangement.toggle")), nullptr);
    EXPECT_EQ(host->find(ui::Query::probe("docks.hint")), nullptr);
    EXPECT_EQ(host->find(ui::Query::probe("docks.disconnected.row")), nullptr);
    EXPECT_EQ(findText("1 of them not visible right now"), nullptr);

    // A dock on a display that is not connected: the folding row, the map, the hint, the
    // disconnected row and the legend, top to bottom.
    addDisconnected(DockEdge::bottom);
    EXPECT_EQ(host->find(ui::Query::probe("map"))
                  ->modifier(ui::ModifierKind::clipShape)
                  ->props.at("cornerRadius"),
              ui::Value(0.0));
    ASSERT_NE(findText("Shared list: 1"), nullptr);
    // The legend has no probe here, so the text of its entry stands for its position.
    const double legend = findText("Shared list: 1")->placedFrame.origin.y;
    EXPECT_LT(y("docks.arrangement.toggle"), y("map"));
    EXPECT_LT(y("map"), y("docks.hint"));
    EXPECT_LT(y("docks.hint"), y("docks.disconnected.row"));
    EXPECT_LT(y("docks.disconnected.row"), legend);
    // The same 39 that disconnectedRowHeight() gives at scale 1, now as laid out on the page.
    EXPECT_EQ(host->find(ui::Query::probe("docks.disconnected.row"))->placedFrame.size.height, 39);
}

// Goes through three states of one page: no dock out of sight, two out of sight, and none again.
// The map's height in the first is the measure for the other two.
TEST_F(DocksMapCardTest, TheLegendCountsTheDocksAndTheMapGivesWayToItsReasons) {
    Uuid own, mirror;
    // Together with the fixture's dock, which uses the shared list, this makes one dock of each
    // kind.
    edit([&](DockSettings &s) {
        own = *s.addDock(displayUUID(), DockEdge::top);
        s.updateDock(own, [](DockConfig &d) { d.usesOwnItems = true; });
        // Its own list and the macOS Dock's items: counted once, as the macOS Dock.
        mirror = *s.addDock(displayUUID(), DockEdge::right);
        s.updateDock(mirror, [](DockConfig &d) {
            d.usesOwnItems = true;
            d.mirrorsSystemDock = true;
        });
    });
    open();
    // The full height below is valid as a measure only if no reason takes room yet.
    ASSERT_TRUE(state().hiddenReasons().empty());
    for (const char *title : {"Same as the macOS Dock: 1", "Shared list: 1", "Own list: 1"}) {
        EXPECT_NE(findText(title), nullptr) << title;
    }
    // At a width of 900 the entries stand side by side, so their order shows in x. In a narrow
    // window they stand in a column instead.
    EXPECT_LT(findText("Same as the macOS Dock: 1")->placedFrame.origin.x,
              findText("Shared list: 1")->placedFrame.origin.x);
    EXPECT_LT(findText("Shared list: 1")->placedFrame.origin.x,
              findText("Own list: 1")->placedFrame.origin.x);
    // The entry for hidden docks keeps its room, unseen and unspoken.
    for (const ui::AccessibleNode &element : host->accessibilityElements()) {
        EXPECT_EQ(element.label.find("not visible right now"), std::string::npos);
    }
    // Taken while the room for the hidden entry is already reserved, so showing that entry later
    // does not change the difference checked below.
    const double fullMap = mapHeight();

    // Two docks out of sight: one switched off, one on a display that is not connected.
    edit([&](DockSettings &s) { s.updateDock(own, [](DockConfig &d) { d.enabled = false; }); });
    const Uuid gone = addDisconnected(DockEdge::left);
    // Both causes end up in the same map of reasons, keyed by the dock's identifier.
    ASSERT_EQ(state().hiddenReasons().size(), 2u);
    ASSERT_NE(findText("2 of them not visible right now"), nullptr);
    // A reason's title is the display's name and the edge, which tells docks on the same display
    // apart.
    const std::string ownTitle = model().displayName(displayUUID()) + " · Top";
    ASSERT_NE(findText(ownTitle), nullptr);
    EXPECT_NE(findText("Not visible: " + state().hiddenReasons().at(own)), nullptr);
    EXPECT_NE(findText(model().displayName(config(gone).displayUUID) + " · Left"), nullptr);
    EXPECT_NE(findText("Not visible: " + state().hiddenReasons().at(gone)), nullptr);

    // The list of reasons, and the 8 points under it, come off the map.
    const ui::Node *reasons = findText(ownTitle);
    ASSERT_NE(reasons, nullptr);
    const ui::Node *scroll = nullptr;
    std::function<void(const ui::Node &)> findScroll = [&](const ui::Node &node) {
        for (const ui::Node &child : node.children) {
            if (child.kind == ui::Kind::scroll &&
                child.placedFrame.contains(
                    Point{reasons->placedFrame.midX(), reasons->placedFrame.midY()})) {
                // An inner scroll node overwrites an outer one, so this ends at the list itself
                // and not at a scroll view around it.
                scroll = &child;
            }
            findScroll(child);
        }
    };
    findScroll(host->tree());
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->placedFrame.size.height, 1);
    // For a list of 32 points the map would be 40 lower. The disconnected row came in with the
    // same edit and takes nothing from the map, otherwise the difference would be larger.
    EXPECT_DOUBLE_EQ(fullMap - mapHeight(), scroll->placedFrame.size.height + 8);

    // Back in sight: the reasons go, and the map grows back.
    edit([&](DockSettings &s) {
        s.updateDock(own, [](DockConfig &d) { d.enabled = true; });
        s.removeDock(gone);
    });
    EXPECT_EQ(findText("Not visible: " + std::string("Switched off")), nullptr);
    // The exact height has to return: a measured height that outlived its reasons would keep the
    // map too low.
    EXPECT_DOUBLE_EQ(mapHeight(), fullMap);
}

// The room for the reasons depends on the height: card() limits it to 56 at 400 and to 84 at 700.
// What was measured in the short window must therefore not be kept for the tall one.
TEST_F(DocksMapCardTest, AfterAShortWindowTheMapGivesWayByWhatTheReasonsTakeNow) {
    // One dock out of sight in a window so short that the map keeps its least height whatever
    // the reason takes; then a taller window, where the map gives way by what it takes there.
    Uuid off;
    edit([&](DockSettings &s) {
        off = *s.addDock(displayUUID(), DockEdge::top);
        s.updateDock(off, [](DockConfig &d) { d.enabled = false; });
    });
    // Set before open(), because open() lays out with `size` right away.
    size.height = 420;
    open();
    ASSERT_EQ(state().hiddenReasons().size(), 1u);
    const std::string title = model().displayName(displayUUID()) + " · Top";
    // More than 1 shows that the list was really measured in the short window and is not at its
    // least height.
    ASSERT_GT(reasonsHeight(title), 1);
    size.height = 820;
    settle();
    // Both heights are read while the dock is still off. Switching it on removes the list, and the
    // map's growth is then compared with them.
    const double shortened = mapHeight();
    const double reasons = reasonsHeight(title);
    ASSERT_GT(reasons, 1);
    edit([&](DockSettings &s) { s.updateDock(off, [](DockConfig &d) { d.enabled = true; }); });
    ASSERT_TRUE(state().hiddenReasons().empty());
    EXPECT_DOUBLE_EQ(mapHeight() - shortened, reasons + 8);
}

// Two conditions choose among four texts: wide or narrow, and whether the map has the focus. The
// test passes through each combination once.
TEST_F(DocksMapCardTest, TheHintRowFollowsTheWidthAndTheMapsFocus) {
    open();
    EXPECT_EQ(hintText(), "Click a free edge: new dock · Drag a dock: move it or swap two · Drag "
                          "it to the trash or click ×: remove it");
    // The click gives the map the focus, and that changes the hint from the pointer's actions to
    // the keys.
    ASSERT_TRUE(host->click(ui::Query::probe("map")));
    settle();
    EXPECT_EQ(hintText(), "Arrow keys: choose a dock · Delete: remove it · Esc: clear the "
                          "selection · ⌘Z: undo");
    // The map keeps the focus through the change of size, so the text is still about keys, in its
    // short form.
    size = {560, 700};
    settle();
    EXPECT_EQ(hintText(), "Arrow keys: choose · Delete: remove · ⌘Z: undo");
    // Focus elsewhere: the pointer's short hint.
    ASSERT_TRUE(host->focus(ui::Query::anchor("docks.list")));
    settle();
    EXPECT_EQ(hintText(), "Click an edge: new dock · Drag: move · Trash or ×: remove");
}

TEST_F(DocksMapCardTest, TheFoldingRowFoldsTheOverviewAndNamesTheSelectedDock) {
    // Folding hides the map while a dock is selected, so the selection has to come first.
    model().select(dock);
    open();
    // Looks the row up at each call, because a rebuild may replace its node.
    const auto toggle = [&] { return host->find(ui::Query::probe("docks.arrangement.toggle")); };
    ASSERT_NE(toggle(), nullptr);
    EXPECT_EQ(toggle()->accessibility("value"), "Expanded");
    EXPECT_NE(toggle()->modifier(ui::ModifierKind::animation), nullptr);
    const std::string caption = "Bottom dock on " + model().displayName(displayUUID());
    EXPECT_EQ(findText(caption), nullptr);

    ASSERT_TRUE(host->click(ui::Query::probe("docks.arrangement.toggle")));
    settle();
    EXPECT_TRUE(state().arrangementCollapsed());
    EXPECT_EQ(toggle()->accessibility("value"), "Collapsed");
    EXPECT_EQ(host->find(ui::Query::probe("map")), nullptr);
    // The caption stands in for the hidden map by naming the selected dock. While expanded it is
    // absent.
    EXPECT_NE(findText(caption), nullptr);
    // The caption is left out where it does not fit; the title stays.
    size = {420, 700};
    settle();
    EXPECT_EQ(findText(caption), nullptr);
    EXPECT_NE(findText("Arrangement of displays and docks"), nullptr);

    // Without a selection the overview shows anyway.
    model().select(std::nullopt);
    settle();
    EXPECT_NE(host->find(ui::Query::probe("map")), nullptr);
    EXPECT_EQ(toggle()->accessibility("value"), "Expanded");

    // With reduce motion the row folds without an animation.
    QuilletAccessibility::ScopedProvider still(QuilletAccessibility::Option::reduceMotion,
                                               [] { return true; });
    // The row in the tree was built before the option changed. Rebuilding makes it read the option
    // again and leave out the animation.
    host->invalidate();
    settle();
    EXPECT_EQ(toggle()->modifier(ui::ModifierKind::animation), nullptr);
    ASSERT_TRUE(host->click(ui::Query::probe("docks.arrangement.toggle")));
    settle();
    // Nothing is selected at this point, and the click folds the row all the same.
    EXPECT_EQ(toggle()->accessibility("value"), "Collapsed");
}

TEST_F(DocksMapCardTest, AChipSelectsItsDockAndMovesTheFocusToTheMap) {
    const Uuid gone = addDisconnected(DockEdge::bottom);
    open();
    const std::string title = model().displayName(config(gone).displayUUID) + " · Bottom";
    // The chip's button is found by the dock's spoken label, while its visible text is the shorter
    // title with the display and the edge.
    const auto chip = [&] { return host->find(ui::Query::label(state().dockLabel(config(gone)))); };
    const auto chipText = [&] { return findText(title); };
    ASSERT_NE(chip(), nullptr);
    ASSERT_NE(chipText(), nullptr);
    EXPECT_EQ(chipText()->resolvedFont.weight, platform::FontWeight::regular);
    ASSERT_NE(chip()->modifier(ui::ModifierKind::help), nullptr);
    EXPECT_EQ(chip()->modifier(ui::ModifierKind::help)->props.at("text"),
              ui::Value("This dock belongs to a display that is not connected right now. It "
                        "comes back when the display does."));

    // Assistive clients hear the chip as selected only once it is.
    const auto chipSelected = [&] {
        const std::string label = state().dockLabel(config(gone));
        // Three outcomes: empty when no such button is found, otherwise whether it has the
        // selected trait. A missing chip thus cannot pass for an unselected one.
        std::optional<bool> selected;
        std::function<void(const std::vector<ui::AccessibleNode> &)> walk =
            [&](const std::vector<ui::AccessibleNode> &elements) {
                const auto has = [](const ui::AccessibleNode &element,
                                    ui::AccessibilityTrait trait) {
                    return std::find(element.traits.begin(), element.traits.end(), trait) !=
                           element.traits.end();
                };
                for (const ui::AccessibleNode &element : elements) {
                    // The chip's button, not another element naming the dock.
                    if (element.label == label && has(element, ui::AccessibilityTrait::button)) {
                        selected = has(element, ui::AccessibilityTrait::selected);
                    }
                    walk(element.children);
                }
            };
        walk(host->accessibilityElements());
        return selected;
    };
    EXPECT_EQ(chipSelected(), std::optional<bool>(false));
    ASSERT_TRUE(host->click(ui::Query::label(state().dockLabel(config(gone)))));
    settle();
    EXPECT_EQ(chipSelected(), std::optional<bool>(true));
    EXPECT_EQ(model().selectedDockID(), gone);
    // The keys' hint shows that the map has the focus. A result of 0 from rfind at position 0
    // means that the text starts with these words.
    EXPECT_EQ(hintText().rfind("Arrow keys", 0), 0u);
    ASSERT_NE(chipText(), nullptr);
    EXPECT_EQ(chipText()->resolvedFont.weight, platform::FontWeight::semibold);
    // The title's colour, on the node that sets its font.
    const auto foreground = [&] {
        double red = -1;
        std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            if (const ui::Modifier *paint = node.modifier(ui::ModifierKind::foreground)) {
                // Takes the first foreground with a red component in tree order, and -1 stays if
                // there is none. The red component is enough to tell white, which has 1, from the
                // primary colour.
                if (red < 0 && paint->props.count("red")) {
                    red = std::get<double>(paint->props.at("red"));
                }
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        walk(*chip());
        return red;
    };
    // White on the selection while the window is active, the primary colour while it is not.
    EXPECT_EQ(foreground(), 1);
    // This environment starts empty, so the text scale is set again as open() does. The window's
    // state is then the one deliberate difference.
    ui::Environment inactive;
    inactive.set(settingsTextScaleKey(), 1.0);
    inactive.set(controlActiveStateKey(), ControlActiveState::inactive);
    host->setEnvironment(inactive);
    settle();
    EXPECT_EQ(foreground(), primaryColor(platform::Appearance::light).red);
}

// One host goes through both schemes in turn, so the background has to follow a change and not
// just the scheme it was opened with.
TEST_F(DocksMapCardTest, TheMapsBackgroundFollowsTheColourScheme) {
    open();
    const auto fill = [&] {
        const ui::Node *map = host->find(ui::Query::probe("map"));
        // EXPECT instead of ASSERT, because the lambda returns a value and ASSERT needs a function
        // that returns nothing. The null checks below therefore stay necessary.
        EXPECT_NE(map, nullptr);
        const ui::Modifier *background =
            map ? map->modifier(ui::ModifierKind::background) : nullptr;
        EXPECT_NE(background, nullptr);
        // No real colour has negative components, so a background without a fill fails the
        // comparison instead of matching by chance.
        platform::Color color{-1, -1, -1, -1};
        if (background && background->props.count("fillAlpha")) {
            color = {std::get<double>(background->props.at("fillRed")),
                     std::get<double>(background->props.at("fillGreen")),
                     std::get<double>(background->props.at("fillBlue")),
                     std::get<double>(background->props.at("fillAlpha"))};
        }
        return color;
    };
    const struct {
        platform::Appearance scheme;
        platform::Color expected;
    } cases[] = {
        // Black at 0.2 in the dark, the primary colour at 3.5 % of its opacity in the light.
        {platform::Appearance::dark, platform::Color::black().withAlpha(0.2)},
        {platform::Appearance::light,
         primaryColor(platform::Appearance::light)
             .withAlpha(primaryColor(platform::Appearance::light).alpha * 0.035)},
    };
    for (const auto &c : cases) {
        ui::Environment environment;
        environment.set(settingsTextScaleKey(), 1.0);
        environment.colorScheme = c.scheme;
        host->setEnvironment(environment);
        settle();
        const platform::Color got = fill();
        EXPECT_NEAR(got.red, c.expected.red, 1e-9);
        EXPECT_NEAR(got.green, c.expected.green, 1e-9);
        EXPECT_NEAR(got.blue, c.expected.blue, 1e-9);
        EXPECT_NEAR(got.alpha, c.expected.alpha, 1e-9);
    }
}

TEST_F(DocksMapCardTest, AnUnselectedChipsBorderFollowsTheContrast) {
    addDisconnected(DockEdge::bottom);
    const auto borderAlpha = [&] {
        double alpha = -1;
        std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            // The dashes mark the chip's border among the shapes in the row. With a single chip
            // there is one border to find.
            if (node.kind == ui::Kind::shape && node.props.count("dashCount")) {
                const ui::Value *value = node.prop("strokeAlpha");
                // -2 stands for a dashed shape without a stroke alpha and -1 for no dashed shape,
                // so a failure tells the two apart.
                alpha = value ? std::get<double>(*value) : -2;
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        walk(*host->find(ui::Query::probe("docks.disconnected.row")));
        return alpha;
    };
    open();
    const double standard = borderAlpha();
    ui::Environment contrast;
    contrast.set(settingsTextScaleKey(), 1.0);
    contrast.increasedContrast = true;
    host->setEnvironment(contrast);
    settle();
    // Comparing the ratio leaves the border colour's own alpha out: a × 0.55 over a × 0.18 is
    // about 3.06 for any a other than 0.
    EXPECT_NEAR(borderAlpha() / standard, 0.55 / 0.18, 1e-9);
}

TEST_F(DocksMapCardTest, WhereTheChipsDoNotFitAMenuChoosesAndLeavesTheFocus) {
    std::vector<Uuid> gone;
    // One edge per dock, because they share a display. Their order here gives the indexes used
    // below, so gone[1] is the dock at the top.
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left}) {
        gone.push_back(addDisconnected(edge));
    }
    size = {560, 700};
    open();
    const auto menuTitle = [&] {
        const ui::Node *row = host->find(ui::Query::probe("docks.disconnected.row"));
        std::string found;
        std::function<void(const ui::Node &)> walk = [&](const ui::Node &node) {
            // Keeps the first menu found in the row. An empty result means that the row shows no
            // menu.
            if (node.kind == ui::Kind::menu && found.empty()) {
                found = node.text();
            }
            for (const ui::Node &child : node.children) {
                walk(child);
            }
        };
        if (row) {
            walk(*row);
        }
        return found;
    };
    ASSERT_EQ(menuTitle(), "Choose from 3 docks");
    const std::string second = model().displayName(config(gone[1]).displayUUID) + " · Top";
    // The menu is found by its current title. Choosing an entry changes that title to the dock's,
    // so the later lookup uses the new one.
    ASSERT_TRUE(host->chooseMenuItem(ui::Query::label("Choose from 3 docks"), second));
    settle();
    EXPECT_EQ(model().selectedDockID(), gone[1]);
    // The menu leaves the map without the focus: the pointer's hint.
    EXPECT_NE(hintText().rfind("Arrow keys", 0), 0u);
    EXPECT_EQ(menuTitle(), second);
    std::vector<std::string> checked;
    for (const ui::MenuItem &item : host->menu(ui::Query::label(second))) {
        if (item.checked) {
            checked.push_back(item.title);
        }
    }
    // Comparing the whole list also rules out a second checked entry.
    EXPECT_EQ(checked, std::vector<std::string>{second});

    // Narrower still: only the label, on one line.
    size = {300, 700};
    settle();
    EXPECT_EQ(menuTitle(), "");
    EXPECT_NE(host->find(ui::Query::probe("docks.disconnected.row")), nullptr);
    // The legend's key stands in a column there, leading-aligned.
    const ui::Node *shared = findText("Shared list: 4");
    const ui::Node *hidden = findText("3 of them not visible right now");
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(hidden, nullptr);
    // Equal x and increasing y make it a column, in the same order as the entries have side by
    // side.
    EXPECT_EQ(shared->placedFrame.origin.x, hidden->placedFrame.origin.x);
    EXPECT_LT(shared->placedFrame.origin.y, hidden->placedFrame.origin.y);
}

// The settings are in the tree while the state says expanded and gone after folding, not merely
// unseen, so a lookup by probe tells the two states apart.
TEST_F(DocksMapCardTest, TheDefaultsRowShowsTheAppearanceSettingsWhileExpanded) {
    open();
    EXPECT_EQ(host->find(ui::Query::probe("appearance.defaults")), nullptr);
    state().setAppearanceDefaultsExpanded(true);
    settle();
    EXPECT_NE(host->find(ui::Query::probe("appearance.defaults")), nullptr);
    state().setAppearanceDefaultsExpanded(false);
    settle();
    EXPECT_EQ(host->find(ui::Query::probe("appearance.defaults")), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

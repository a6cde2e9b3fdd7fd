// The looks of the map's pieces: a dock bar by family, selection, visibility, focus, window
// state and contrast, with its spoken value and tooltip; a display tile by colour scheme, with
// its tooltip; the badge on a tile and in the key.
#include "Moorlane/settings/map/MapPieces.h"

#include "Moorlane/settings/docks/DocksMapCard.h"
#include "Moorlane/settings/docks/MapPalette.h"

#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Color;

// The default rect is 100 by 10 with no tiles, so a test passes a rect or sets tiles only when
// geometry matters. The corner radius check in the look test relies on this height of 10.
MapDock barOf(DockConfig::Init init, Rect rect = {{0, 0}, {100, 10}}) {
    return MapDock{DockConfig(init), rect, {}, std::nullopt, std::nullopt};
}

class MapPieces : public ::testing::Test {
  protected:
    // Members are built in declaration order and destroyed in reverse. The platform therefore
    // exists before the scope installs it and outlives that scope, so these two lines must keep
    // their order.
    platform::Platform bare;
    platform::ScopedPlatform installed{bare};
};

TEST_F(MapPieces, ABarsLookFollowsItsFamilySelectionVisibilityAndContrast) {
    const MapEnvironment plain{};
    const MapEnvironment contrast{.increasedContrast = true};
    const MapEnvironment inactive{.windowActive = false};
    const Color tint = MapPalette::individualTint;
    // One row pairs a bar and its environment with the complete expected look. The ring width is
    // listed even where rings is false, because the look reports 2.5 for bars that show no rings
    // too.
    struct Case {
        const char *what;
        MapDockBar bar;
        MapEnvironment environment;
        Color fill, outline;
        double outlineWidth, innerRing, opacity, icons;
        bool dashed, rings;
    };
    // The reason text is what makes this bar hidden. Against the plain own-list row, the fill
    // alpha drops from 0.46 to 0.46 × 0.35 = 0.161 and the outline from 0.95 to 0.855, the line
    // becomes dashed and 1 wide, and the icons fade to 0.4 while the bar's own opacity stays 1.
    MapDock hidden = barOf({.usesOwnItems = true});
    hidden.hiddenReason = "Switched off";
    // A mirror has no list of its own here, yet it takes the tint like one that has. Selection
    // raises the tinted fill from 0.46 to 0.62, as it raises the white fill of a shared bar from
    // 0.24 to 0.36.
    MapDock mirror = barOf({});
    mirror.dock.mirrorsSystemDock = true;
    // The flags after the dock are, in order, selected, focused, dragged and swap target; those
    // left out are false. Focus and contrast together widen the outline from 0.75 to 1.5 and the
    // inner ring from 2.5 to 3.5. Dragged and swap target both fade the whole bar to 0.3 and leave
    // its colours alone.
    const Case cases[] = {
        {"shared, selected",
         {barOf({}), true, false},
         plain,
         Color::white().withAlpha(0.36),
         Color::white().withAlpha(0.55),
         0.75,
         2.5,
         1,
         1,
         false,
         true},
        {"shared, selected, focused, contrast",
         {barOf({}), true, true},
         contrast,
         Color::white().withAlpha(0.36),
         Color::white().withAlpha(0.55),
         1.5,
         3.5,
         1,
         1,
         false,
         true},
        {"own list",
         {barOf({.usesOwnItems = true})},
         plain,
         tint.withAlpha(0.46),
         tint.withAlpha(0.95),
         0.75,
         2.5,
         1,
         1,
         false,
         false},
        {"mirror, selected",
         {mirror, true},
         plain,
         tint.withAlpha(0.62),
         tint.withAlpha(0.95),
         0.75,
         2.5,
         1,
         1,
         false,
         true},
        {"hidden",
         {hidden},
         plain,
         tint.withAlpha(0.46 * 0.35),
         tint.withAlpha(0.95 * 0.9),
         1,
         2.5,
         1,
         0.4,
         true,
         false},
        {"dragged",
         {barOf({}), false, false, true},
         plain,
         Color::white().withAlpha(0.24),
         Color::white().withAlpha(0.55),
         0.75,
         2.5,
         0.3,
         1,
         false,
         false},
        {"swap target",
         {barOf({}), false, false, false, true},
         inactive,
         Color::white().withAlpha(0.24),
         Color::white().withAlpha(0.55),
         0.75,
         2.5,
         0.3,
         1,
         false,
         false},
    };
    for (const Case &c : cases) {
        const MapDockBar::Look look = c.bar.look(c.environment);
        EXPECT_EQ(look.fill, c.fill) << c.what;
        EXPECT_EQ(look.outline, c.outline) << c.what;
        EXPECT_EQ(look.outlineWidth, c.outlineWidth) << c.what;
        EXPECT_EQ(look.innerRingWidth, c.innerRing) << c.what;
        EXPECT_EQ(look.opacity, c.opacity) << c.what;
        EXPECT_EQ(look.iconOpacity, c.icons) << c.what;
        // A solid outline is expected as an empty pattern, so a leftover dash on a visible bar
        // fails the comparison.
        const std::vector<double> dash =
            c.dashed ? std::vector<double>{3, 2.5} : std::vector<double>{};
        EXPECT_EQ(look.dash, dash) << c.what;
        EXPECT_EQ(look.showsRings, c.rings) << c.what;
        // The radius follows the bar's thickness: 10 × 0.34 = 3.4 for the default rect.
        EXPECT_DOUBLE_EQ(look.cornerRadius, 10 * 0.34) << c.what;
    }
    const MapDockBar selected{barOf({}), true};
    EXPECT_EQ(selected.look(plain).innerRing, accentColor(plain.scheme));
    // The parentheses keep the preprocessor from splitting the braced colour at its commas into
    // extra macro arguments.
    EXPECT_EQ(selected.look(inactive).innerRing, (Color{0.72, 0.72, 0.72, 1}));
    // The window's control-active state, as the settings window feeds it: only an inactive one
    // greys the ring.
    for (const auto &[state, active] :
         {std::pair{ControlActiveState::key, true}, std::pair{ControlActiveState::active, true},
          std::pair{ControlActiveState::inactive, false}}) {
        ui::Environment environment;
        environment.set(controlActiveStateKey(), state);
        EXPECT_EQ(MapEnvironment::from(environment).windowActive, active);
    }
}

TEST_F(MapPieces, ABarsValueTextNamesItsKindRowsAndWhyItIsHidden) {
    struct Case {
        DockConfig::Init init;
        std::optional<std::int64_t> rows;
        std::optional<std::string> hidden;
        std::string value;
    };
    // An unset row count reads as 1, and counts outside the range are pulled in: 7 reads as 4 and
    // 0 as 1. The hidden reason is appended last, after the rows.
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, "The shared Moorlane list, Rows: 1"},
        {{.usesOwnItems = true}, 7, std::nullopt, "A list of its own, Rows: 4"},
        {{}, 0, "Switched off", "The shared Moorlane list, Rows: 1, not visible: Switched off"},
    };
    for (const Case &c : cases) {
        MapDockBar bar{barOf(c.init)};
        bar.item.dock.rows = c.rows;
        bar.item.hiddenReason = c.hidden;
        EXPECT_EQ(bar.valueText(), c.value);
        // This has to run before the label is set: without a label the tooltip is just the value,
        // with one the label and a dash go in front.
        EXPECT_EQ(bar.helpText(), c.value);
        bar.label = "Bottom dock on Desk";
        EXPECT_EQ(bar.helpText(), "Bottom dock on Desk \u2013 " + c.value);
    }
    // The Action Pad flag replaces the list's description, while the row count stays.
    MapDockBar pad{barOf({})};
    pad.item.dock.actionPad = true;
    EXPECT_EQ(pad.valueText(), "Action Pad, Rows: 1");
}

TEST_F(MapPieces, SeparatorsRunAcrossTheBarAndIconlessTilesDrawNothing) {
    // On a left edge the bar stands upright, 10 wide and 100 high, so its separator is a
    // horizontal line and the frame's width is the long side.
    MapDock vertical = barOf({.edge = DockEdge::left}, {{0, 0}, {10, 100}});
    vertical.tiles = {{0, MapDockEntry{.slot = TileSlot::separator}, {{0, 20}, {10, 4}}},
                      {1, MapDockEntry{.slot = TileSlot::icon}, {{0, 30}, {10, 10}}},
                      {2, MapDockEntry{.slot = TileSlot::smallSpacer}, {{0, 40}, {10, 10}}}};
    const std::vector<ui::Node> drawn = MapDockBar{vertical}.icons();
    // Three tiles go in and one node comes out: the icon entry carries no image and the spacer is
    // only a gap. The assertion also guards the index below.
    ASSERT_EQ(drawn.size(), 1u);
    const ui::Modifier *frame = drawn[0].modifier(ui::ModifierKind::frame);
    ASSERT_NE(frame, nullptr);
    // The line covers 6.5 of the tile's width of 10. Reading the property as a double throws if it
    // is stored as another type, which fails the test.
    EXPECT_EQ(std::get<double>(frame->props.at("width")), 6.5);
    EXPECT_EQ(std::get<double>(frame->props.at("height")), 0.5); // 12 % of 4, at least 0.5
}

TEST_F(MapPieces, TilesAndBadgesFollowTheColourScheme) {
    MapScene::Tile tile{
        DisplaySnapshot{.uuid = "A", .frame = {{0, 0}, {1000, 600}}, .isMain = true},
        "Office",
        {{10, 10}, {200, 120}},
        MapTileLabel{MapTileLabel::Badge{1}, {}, {}, false}};
    const MapDisplayTile shown{tile};
    const auto dark = shown.look(platform::Appearance::dark);
    const auto light = shown.look(platform::Appearance::light);
    // The two schemes set the tile off in opposite ways: dark has a border and a fully transparent
    // shadow, light has a shadow and a fully transparent border.
    EXPECT_EQ(dark.border, Color::white().withAlpha(0.22));
    EXPECT_EQ(dark.shadow.alpha, 0);
    EXPECT_EQ(light.border.alpha, 0);
    EXPECT_EQ(light.shadow, Color::black().withAlpha(0.18));
    EXPECT_EQ(dark.cornerRadius, 6);
    EXPECT_EQ(dark.menuBarHeight, 5);
    EXPECT_EQ(shown.helpText(), "Office, main display");
    // The tile is changed from here on, so the checks below build new pieces from it instead of
    // reusing the earlier one. Losing the main flag removes both the tooltip's suffix and the menu
    // bar; a label placed outside gets opacity 0 on the tile.
    tile.display.isMain = false;
    tile.label.isOutside = true;
    EXPECT_EQ(MapDisplayTile{tile}.helpText(), "Office");
    EXPECT_EQ(MapDisplayTile{tile}.look(platform::Appearance::dark).labelOpacity, 0);
    EXPECT_EQ(MapDisplayTile{tile}.look(platform::Appearance::dark).menuBarHeight, 0);

    const auto onTile = MapNumberBadge{3, true}.look(platform::Appearance::dark);
    const auto inKey = MapNumberBadge{3, false}.look(platform::Appearance::dark);
    EXPECT_EQ(onTile.side, 18);
    EXPECT_EQ(onTile.digits, Color::white());
    EXPECT_EQ(inKey.side, 16);
    EXPECT_EQ(inKey.digits, primaryColor(platform::Appearance::dark).withAlpha(0.75));
    // An explicit side overrides the default of 16 in the key. 14 is also the size of the spots
    // the scene gives to badges outside their tiles.
    EXPECT_EQ((MapNumberBadge{3, false, 14.0}.look(platform::Appearance::dark).side), 14);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

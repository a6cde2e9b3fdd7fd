/*
 * Turns the values a map scene holds into drawable nodes: badges, display tiles, the key and dock
 * bars. A piece with a look first computes it as plain values, and its body then lays shapes and
 * text out from that look. Scene rectangles are in map coordinates, so a tile's body shifts its
 * label to its own top-left origin, while the icons of a bar arrive already relative to the bar.
 * Tiles and bars hide their children from assistive technology and speak one label and one value
 * in their place.
 */
#include "Moorlane/settings/map/MapPieces.h"

#include "Moorlane/settings/docks/MapPalette.h"

#include "Moorlane/settings/docks/DocksMapCard.h"
#include "Moorlane/settings/docks/FlowRow.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace moorlane {

namespace {

using platform::Color;

Color white(double alpha) { return Color::white().withAlpha(alpha); }

// A piece at a rectangle of its parent's canvas (top-left origin), framed to at least 1 × 1.
ui::Node placedAt(ui::Node piece, const Rect &rect) {
    // The piece is centred on the middle of the rectangle, so the lower limit on its size widens
    // it evenly to both sides. A rectangle of zero width at x 10 becomes 1 wide and spans 9.5 to
    // 10.5.
    return std::move(piece)
        .frame(std::max(1.0, rect.width()), std::max(1.0, rect.height()))
        .position(rect.midX(), rect.midY());
}

// The frame gives the origin that the positions set by placedAt count from, so it must have the
// size those rectangles were worked out for. Pieces are passed in painting order, background
// first.
ui::Node canvasOf(std::vector<ui::Node> pieces, Size size) {
    return ui::zstack(std::move(pieces))
        .frame(std::max(1.0, size.width), std::max(1.0, size.height));
}

ui::Node shapeOf(ui::Paint paint) { return ui::shape(std::move(paint)); }

// A bar's help: its label before the value, which the bar also reads out as its value.
std::string dockBarHelp(const std::string &label, const std::string &value) {
    // An empty label drops the dash as well, leaving the bare value. With untranslated texts, the
    // label "Left" and the value "Action Pad, Rows: 2" give "Left – Action Pad, Rows: 2".
    return label.empty() ? value : formatText("%@ \u2013 %@", {label, value});
}

} // namespace

const ui::EnvironmentKey<bool> &mapDifferentiateWithoutColorKey() {
    // Made on the first call and kept for the life of the program, so the returned reference stays
    // valid. Where the tree sets no value, the key reads false.
    static const ui::EnvironmentKey<bool> key{"mapDifferentiateWithoutColor", false};
    return key;
}

MapEnvironment MapEnvironment::from(const ui::Environment &environment) {
    // May be null, which is why it is tested before use below; then the tree's own key alone
    // decides. The tree and the system are joined by "or", so either can turn the setting on but
    // neither can turn off what the other asks for.
    const platform::Accessibility *system = platform::Platform::current().accessibility.get();
    return {environment.get(controlActiveStateKey()) != ControlActiveState::inactive,
            environment.get(mapDifferentiateWithoutColorKey()) ||
                (system && system->differentiateWithoutColor()),
            environment.increasedContrast || QuilletAccessibility::increaseContrast(),
            environment.colorScheme};
}

// ---- Number badge ----

MapNumberBadge::Look MapNumberBadge::look(platform::Appearance scheme) const {
    // An explicit side wins over both defaults, which are 18 on a tile and 16 elsewhere.
    const double d = side.value_or(onScreen ? 18 : 16);
    const Color primary = primaryColor(scheme);
    // The colours on a tile ignore the scheme, because the tile's own background is not chosen by
    // scheme either; elsewhere the badge follows the primary colour, which changes with it.
    if (onScreen) {
        return {d, white(0.22), white(0.7), Color::white(), d * 0.6};
    }
    return {d, primary.withAlpha(0.12), primary.withAlpha(0.35), primary.withAlpha(0.75), d * 0.6};
}

// The badge is hidden from assistive technology, so whoever places it must speak the number if it
// matters. The key does so in the label of its row.
ui::Node MapNumberBadge::body(platform::Appearance scheme) const {
    const Look l = look(scheme);
    ui::Paint paint{.shape = ui::ShapeKind::circle, .fill = l.fill, .stroke = l.border};
    return ui::zstack({shapeOf(paint), ui::text(std::to_string(number))
                                           .font(ui::TextStyle::body)
                                           .fontWeight(platform::FontWeight::bold)
                                           .monospacedDigit()
                                           .foreground(l.digits)})
        .frame(l.side, l.side)
        .accessibilityHidden();
}

// ---- Display tile ----

MapDisplayTile::Look MapDisplayTile::look(platform::Appearance scheme) const {
    const Rect &r = tile.rect;
    const double shorter = std::min(r.width(), r.height());
    const bool dark = scheme == platform::Appearance::dark;
    Look l;
    // The rounding follows the shorter side until it reaches the cap: a tile of 200 × 40 gets 0.12
    // × 40 = 4.8, and from a shorter side of 50 upwards it stays at 6.
    l.cornerRadius = std::min(6.0, 0.12 * shorter);
    l.menuBarHeight = tile.display.isMain ? MapScene::barMetrics.menuBar(r) : 0;
    // Border and shadow take turns: in the dark scheme the border shows and the shadow has alpha
    // 0, otherwise the reverse. Both are still passed on, so body needs no case for the scheme.
    l.border = white(dark ? 0.22 : 0);
    l.shadow = Color::black().withAlpha(dark ? 0 : 0.18);
    // The label is faded out rather than removed, which leaves something to animate when dimsLabel
    // changes.
    l.labelOpacity = dimsLabel || tile.label.isOutside ? 0 : 1;
    return l;
}

std::string MapDisplayTile::helpText() const {
    return tile.display.isMain ? formatText("%@, main display", {tile.name}) : tile.name;
}

ui::Node MapDisplayTile::body(platform::Appearance scheme) const {
    // Everything below is placed from {0, 0}, since the canvas has the tile's size and knows
    // nothing of where the tile lies on the map.
    const Look l = look(scheme);
    const Rect &r = tile.rect;
    std::vector<ui::Node> layers;
    layers.push_back(
        placedAt(shapeOf({.shape = ui::ShapeKind::roundedRectangle,
                          .cornerRadius = l.cornerRadius,
                          .gradient = {{MapPalette::screenTop, 0}, {MapPalette::screenBottom, 1}},
                          // From the top-leading corner to the bottom-trailing one.
                          .gradientAngle = 135}),
                 Rect{{0, 0}, r.size}));
    if (l.menuBarHeight > 0) {
        layers.push_back(
            placedAt(shapeOf({.fill = white(0.3)}), Rect{{0, 0}, {r.width(), l.menuBarHeight}}));
    }
    const MapTileLabel &label = tile.label;
    ui::Node content = ui::empty();
    if (const auto *badge = label.badge()) {
        // A badge outside leaves the content empty: its place lies beyond the tile's edge, where
        // the clip shape at the end would cut it off.
        if (!label.isOutside) {
            content = MapNumberBadge{badge->number, true, std::nullopt}.body(scheme);
        }
    } else if (const auto *text = label.text()) {
        // The lines and the two optional rows follow what the fitter chose for this area. Adding a
        // row here without telling the fitter would make the stack taller than the space it was
        // fitted to.
        std::vector<ui::Node> lines;
        for (const std::string &line : text->lines) {
            // The scale is the fitted size over 13, so a fitted size of 13 leaves the text at
            // scale 1, and 6.5 would halve it.
            lines.push_back(ui::text(line)
                                .font(ui::TextStyle::body)
                                .fontWeight(platform::FontWeight::semibold)
                                .foreground(white(0.95))
                                .lineLimit(1)
                                .minimumScaleFactor(0.9)
                                .environment(ui::textScaleKey(), text->fontSize / 13));
        }
        if (text->showsResolution) {
            lines.push_back(ui::text(MapScene::resolution(tile.display))
                                .monospacedDigit()
                                .foreground(white(0.62))
                                .lineLimit(1)
                                .minimumScaleFactor(0.9)
                                .environment(ui::textScaleKey(), 9.5 / 13));
        }
        if (text->showsMain) {
            lines.push_back(ui::text(StringTables::lookup("Main display"))
                                .fontWeight(platform::FontWeight::medium)
                                .foreground(white(0.62))
                                .lineLimit(1)
                                .minimumScaleFactor(0.9)
                                .environment(ui::textScaleKey(), 9.5 / 13));
        }
        content = ui::vstack({.align = ui::Alignment::center, .spacing = 1}, std::move(lines));
    }
    // The label's area comes in map coordinates. With the tile at x 100 and the area at x 106, the
    // area starts at 6 within the tile.
    const Rect area = label.area.offsetBy(-r.minX(), -r.minY());
    // The id stays the same whether the content is a badge, text or empty, so the label counts as
    // one node across such changes.
    content = ui::Node(std::move(content).opacity(l.labelOpacity).id("label"));
    // Keyed to the dimming, so that only its change fades.
    if (const auto animation =
            SettingsMotion::animation(dimsLabel ? "easeOut 0.12 dimmed" : "easeOut 0.12 shown")) {
        content = ui::Node(std::move(content).animation(*animation));
    }
    layers.push_back(placedAt(std::move(content), area));
    // Added last so that the border lies over the background, the menu-bar strip and the label.
    layers.push_back(placedAt(shapeOf({.shape = ui::ShapeKind::roundedRectangle,
                                       .cornerRadius = l.cornerRadius,
                                       .stroke = l.border,
                                       .shadow = ui::Shadow{l.shadow, 2, 0, 1}}),
                              Rect{{0, 0}, r.size}));
    const std::string help = helpText();
    // The children are ignored, so the name and the resolution are spoken even when the label is
    // dimmed, replaced by a badge or too small to show them.
    return canvasOf(std::move(layers), r.size)
        .clipShape(ui::ShapeKind::roundedRectangle, l.cornerRadius)
        .help(help)
        .accessibilityElement(ui::AccessibilityChildren::ignore)
        .accessibilityLabel(help)
        .accessibilityValue(MapScene::resolution(tile.display));
}

// ---- Key ----

ui::Node MapKeyView::body(platform::Appearance scheme) const {
    std::vector<ui::Node> rows;
    for (const MapScene::KeyEntry &entry : entries) {
        // The name may be cut in the middle when drawn, but the spoken label carries it whole,
        // together with the number that the hidden badge leaves out.
        rows.push_back(
            ui::hstack(
                {.align = ui::Alignment::center, .spacing = 5},
                MapNumberBadge{entry.number, false, std::nullopt}.body(scheme),
                ui::text(entry.name)
                    .font(ui::TextStyle::subheadline)
                    .foreground(ui::Shade::secondary)
                    .lineLimit(1)
                    .truncation(ui::Truncation::middle)
                    .environment(ui::textScaleKey(), MapScene::keyFont().size /
                                                         preferredSize(ui::TextStyle::subheadline)))
                .accessibilityElement(ui::AccessibilityChildren::combine)
                .accessibilityLabel(formatText("Display %d: %@", {entry.number, entry.name})));
    }
    // keySpacing is also what keyHeightFor adds for each entry, so the spacing has to change in
    // both places together.
    return ui::customLayout(
        std::make_shared<FlowRow>(MapScene::keySpacing, 4, FlowRow::RowAlignment::center),
        std::move(rows));
}

// ---- Dock bar ----

MapDockBar::Look MapDockBar::look(const MapEnvironment &environment) const {
    const DockConfig &dock = item.dock;
    const Rect &r = item.rect;
    // Decides which side of the bar is its thickness: the height on the bottom and top edges, the
    // width on the left and right ones. A bottom bar of 100 × 20 gets a corner radius of 20 × 0.34
    // = 6.8.
    const bool horizontal = dock.edge == DockEdge::bottom || dock.edge == DockEdge::top;
    const bool individual = dock.mirrorsSystemDock == true || dock.usesOwnItems;
    const bool hidden = item.hiddenReason.has_value();
    Look l;
    l.cornerRadius = (horizontal ? r.height() : r.width()) * 0.34;
    const Color base = individual ? MapPalette::individualTint.withAlpha(selected ? 0.62 : 0.46)
                                  : white(selected ? 0.36 : 0.24);
    // Hiding scales the alpha instead of setting it, so a selected bar still stands out among
    // hidden ones: white goes from 0.36 to 0.126 when selected and from 0.24 to 0.084 when not.
    l.fill = hidden ? base.withAlpha(base.alpha * 0.35) : base;
    const Color outline = individual ? MapPalette::individualTint.withAlpha(0.95) : white(0.55);
    // A hidden bar is dashed, 3 drawn and 2.5 left open, at a fixed width of 1; increased contrast
    // thickens the solid outline alone.
    if (hidden) {
        l.outline = outline.withAlpha(outline.alpha * 0.9);
        l.outlineWidth = 1;
        l.dash = {3, 2.5};
    } else {
        l.outline = outline;
        l.outlineWidth = environment.increasedContrast ? 1.5 : 0.75;
    }
    l.iconOpacity = hidden ? 0.4 : 1;
    l.showsRings = selected;
    l.innerRing =
        environment.windowActive ? accentColor(environment.scheme) : Color{0.72, 0.72, 0.72, 1};
    l.innerRingWidth = focused ? 3.5 : 2.5;
    // The two reasons do not add up: a bar that is both dimmed and a swap target is drawn at 0.3,
    // not fainter.
    l.opacity = dimmed || swapTarget ? 0.3 : 1;
    return l;
}

std::string MapDockBar::valueText() const {
    const DockConfig &dock = item.dock;
    // Being an action pad is asked first, so such a dock is named that way whatever its content
    // source is.
    const std::string kind =
        dock.isActionPad() ? StringTables::lookup("Action Pad") : title(dock.contentSource());
    // An unset count reads as 1, and values out of range are brought to the nearest end, so 0 is
    // spoken as 1 and 9 as 4.
    const std::int64_t rows = std::clamp<std::int64_t>(dock.rows.value_or(1), 1, 4);
    const std::string plain =
        kind + ", " + StringTables::lookup("Rows") + ": " + std::to_string(rows);
    // The reason follows the plain text, so a hidden dock still tells its content and rows first.
    if (item.hiddenReason) {
        return formatText("%@, not visible: %@", {plain, *item.hiddenReason});
    }
    return plain;
}

std::string MapDockBar::helpText() const { return dockBarHelp(label, valueText()); }

// The rectangles are relative to the bar's corner, as the scene builder stored them, so the nodes
// belong on a canvas of exactly the bar's size. Slots that are neither a separator nor an icon
// with a picture leave a gap.
std::vector<ui::Node> MapDockBar::icons() const {
    const bool horizontal = item.dock.edge == DockEdge::bottom || item.dock.edge == DockEdge::top;
    std::vector<ui::Node> out;
    out.reserve(item.tiles.size());
    for (const MapDock::Tile &tile : item.tiles) {
        const Rect &t = tile.rect;
        if (tile.entry.slot == TileSlot::separator) {
            // A separator is thin along the bar and long across it. In a tile of 40 × 40 it is 4.8
            // × 26 on a horizontal bar and 26 × 4.8 on a vertical one; the thin side never falls
            // below 0.5, so it does not vanish on a small map.
            const Size size = horizontal ? Size{std::max(t.width() * 0.12, 0.5), t.height() * 0.65}
                                         : Size{t.width() * 0.65, std::max(t.height() * 0.12, 0.5)};
            out.push_back(ui::shape({.fill = white(0.5)})
                              .frame(size.width, size.height)
                              .position(t.midX(), t.midY())
                              .id("tile " + std::to_string(tile.id)));
        } else if (tile.entry.slot == TileSlot::icon && tile.entry.icon) {
            // The tree draws no bitmaps yet: the icon's place is marked by a rounded square.
            out.push_back(ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                     .cornerRadius = std::min(t.width(), t.height()) * 0.22,
                                     .fill = white(0.85)})
                              .frame(std::max(1.0, t.width()), std::max(1.0, t.height()))
                              .position(t.midX(), t.midY())
                              .id("tile " + std::to_string(tile.id)));
        }
    }
    return out;
}

ui::Node MapDockBar::body(const MapEnvironment &environment) const {
    const Look l = look(environment);
    const Size size = item.rect.size;
    std::vector<ui::Node> layers;
    layers.reserve(3);
    layers.push_back(shapeOf({.shape = ui::ShapeKind::roundedRectangle,
                              .cornerRadius = l.cornerRadius,
                              .fill = l.fill,
                              .stroke = l.outline,
                              .strokeWidth = l.outlineWidth,
                              .dash = l.dash}));
    layers.push_back(canvasOf(icons(), size).opacity(l.iconOpacity));
    // The rings are part of the tree even when the bar is not selected, at opacity 0, so selecting
    // changes a value and not the number of layers. Each radius grows by the ring's outset to keep
    // the curves parallel: a bar radius of 6.8 gives 11.3 and 10.3.
    layers.push_back(ui::zstack({shapeOf({.shape = ui::ShapeKind::roundedRectangle,
                                          .cornerRadius = l.cornerRadius + 4.5,
                                          .stroke = white(0.95),
                                          .strokeWidth = 1,
                                          .outset = 4.5}),
                                 shapeOf({.shape = ui::ShapeKind::roundedRectangle,
                                          .cornerRadius = l.cornerRadius + 3.5,
                                          .stroke = l.innerRing,
                                          .strokeWidth = l.innerRingWidth,
                                          .outset = 3.5})})
                         .opacity(l.showsRings ? 1 : 0));
    // Made once for the help and the value: each page build makes a bar for every dock.
    std::string value = valueText();
    // The opacity applies to the whole stack, so a dimmed bar fades its rings and icons too, on
    // top of the icons' own opacity.
    ui::Node bar = ui::zstack(std::move(layers))
                       .frame(std::max(1.0, size.width), std::max(1.0, size.height))
                       .opacity(l.opacity)
                       .help(dockBarHelp(label, value))
                       .accessibilityElement(ui::AccessibilityChildren::ignore)
                       .accessibilityLabel(label)
                       .accessibilityValue(std::move(value))
                       .accessibilityAddTraits(ui::AccessibilityTrait::button);
    if (selected) {
        std::move(bar).accessibilityAddTraits(ui::AccessibilityTrait::selected);
    }
    return bar;
}

} // namespace moorlane

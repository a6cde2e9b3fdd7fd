// The bar's layout pass: every layer of the bar placed for the current arrangement and state, and
// the label the panel shows. It draws nothing itself; icon bitmaps come from the tile's record.
#include "Moorlane/docks/BarCoordinates.h"
#include "Moorlane/docks/CaptionFitting.h"
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/TileLayers.h"
#include "Moorlane/support/StringTables.h"
#include "platform/graphics/BezierPath.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Layer.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace moorlane {

namespace {

// Layers take a frame as bounds at the origin and the centre as position.
void placeLayer(platform::Layer &layer, const Rect &frame) {
    // Sizes as given: the standardized form would add rounding to them.
    layer.bounds = {{0, 0}, {frame.width(), frame.height()}};
    // The position is the centre, not the corner: a frame at (10, 20) of 40 by 40 gives (30, 40).
    layer.position = {frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2};
}

// An index returned here is valid for both the tiles and the arranged rectangles. No identity, an
// unknown one, or a tile past the arranged count gives none.
std::optional<std::size_t> layoutIndexOf(const std::vector<Tile> &tiles,
                                         const std::optional<std::string> &identity,
                                         std::size_t arranged) {
    if (!identity) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < tiles.size() && i < arranged; ++i) {
        if (tiles[i].identity() == *identity) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

// Sets the view's frame and makes its direct subviews fill it; deeper descendants are not touched.
// The layers' bounds are set along with the frames so that sublayers placed in them line up.
void DockBarView::fillFrame(platform::View &view, const Rect &frame) {
    const auto fill = [](platform::View &host) {
        if (host.layer()) {
            host.layer()->bounds = {{0, 0}, host.bounds().size};
        }
    };
    view.setFrame(frame);
    fill(view);
    for (const auto &content : view.subviews()) {
        content->setFrame(view.bounds());
        fill(*content);
    }
}


// A title "Build" with the status "Running" reads "Build: Running"; without a status the title
// stands alone.
std::string DockBarView::labelText(const Tile &tile) {
    return tile.status ? tile.title + ": " + *tile.status : tile.title;
}

void DockBarView::setCornerRadius(double radius, platform::View &view) {
    auto *effect = dynamic_cast<platform::EffectView *>(&view);
    if (effect != nullptr) {
        effect->cornerRadius = radius;
    }
    if (view.layer()) {
        view.layer()->cornerRadius = radius;
    }
    // Layers here do not clip their subviews, so the content (the tint overlay) carries the
    // radius too; a glass background has it from the platform as well.
    for (const auto &content : view.subviews()) {
        if (content->layer()) {
            content->layer()->cornerRadius = radius;
        }
    }
}

// Keeps at most one ring per tile: made on the first busy pass, resized on each later one and
// removed once the tile is no longer busy. The rectangle is in the container's coordinates, since
// the ring is added to that layer.
void DockBarView::layoutBusyRing(TileLayers &layers, bool busy, Rect rect, bool reduceMotion) {
    if (!busy) {
        if (layers.busy) {
            layers.busy->removeFromSuperlayer();
        }
        layers.busy.reset();
        return;
    }
    if (!layers.busy) {
        auto ring = std::make_shared<platform::ShapeLayer>();
        ring->fill.reset();
        ring->cap = platform::LineCap::round;
        ring->strokeStart = 0;
        ring->strokeEnd = 0.72;
        ring->zPosition = 20;
        // The spin is added once, together with the ring, so later layout passes do not restart
        // it. With reduced motion the ring is drawn as a still arc.
        if (!reduceMotion) {
            ring->addAnimation("spin", {.kind = platform::LayerAnimation::Kind::basic,
                                        .keyPath = platform::LayerAnimation::rotationZ,
                                        .values = {0, -2 * std::numbers::pi},
                                        .duration = 0.9,
                                        .repeatCount = std::numeric_limits<double>::infinity()});
        }
        layers.container->addSublayer(ring);
        layers.busy = std::move(ring);
    }
    platform::ShapeLayer &ring = *layers.busy;
    const Rect b = rect.standardized();
    // A tile 100 wide gets a ring of 42 with a line of 5.88. One 24 wide would get 10.08, so the
    // minimum of 12 applies, and the line is held at 2.
    const double n = std::max(b.width() * 0.42, 12.0);
    ring.bounds = {{0, 0}, {n, n}};
    ring.position = {b.midX(), b.midY()};
    ring.lineWidth = std::max(n * 0.14, 2.0);
    ring.stroke = platform::Color::white();
    ring.shadowOpacity = 0.6F;
    ring.shadowRadius = 2;
    ring.shadowOffset = {0, 0};
    // Half of the stroke falls outside its path, so insetting by the full line width keeps the
    // ring within its bounds.
    ring.path = platform::BezierPath::ellipse(ring.bounds.insetBy(ring.lineWidth, ring.lineWidth));
}

void DockBarView::layout() {
    fillFrame(*pointerCatch_, bounds());
    fillFrame(*tilesView_, bounds());
    applyLayout();
}

// Safe to repeat: it places existing layers from the current state, and the input handlers call it
// after each change of state. Tiles, marker, ring and badges are placed in one transaction; the
// keyboard ring and the label follow, because the hover label needs the rectangle found while the
// tiles were placed.
void DockBarView::applyLayout() {
    ++layouts_;
    // The hosted layers span their views, so what they hold sits where the views are.
    layer()->bounds = {{0, 0}, bounds().size};
    fillFrame(*pointerCatch_, bounds());
    fillFrame(*tilesView_, bounds());
    // Without metrics no tile can be measured, so only the tab strip is laid out.
    if (!metrics_) {
        layoutTabStrip();
        return;
    }
    const DockMetrics &m = *metrics_;
    const double scale = backingScale();
    // Taken once, so that everything placed in this pass agrees on the same rectangles.
    const DockArrangement arranged = arrangement();
    const std::vector<AxisRect> &rects = arranged.rects;
    const BarCoordinates at = coordinates();
    std::optional<Rect> labelRect;
    {
        const platform::LayerTransaction transaction;
        if (background) {
            fillFrame(*background, at.viewRect({.start = arranged.barStart,
                                                .length = arranged.barLength,
                                                .depth = 0,
                                                .thickness = thickness(arranged)}));
            setCornerRadius(m.cornerRadius(), *background);
        }
        layoutTabStrip();
        for (std::size_t i = 0; i < tiles.size() && i < rects.size(); ++i) {
            const Tile &tile = tiles[i];
            const AxisRect &r = rects[i];
            const std::string identity = tile.identity();
            switch (tile.slot) {
            case TileSlot::separator:
                if (const auto line = separators_.find(identity); line != separators_.end()) {
                    // A line one point wide, centred in its slot and covering the middle 80 % of
                    // the icon size: at 50 it starts 5 points in and is 40 long.
                    placeLayer(*line->second, at.viewRect({.start = r.center() - 0.5,
                                                           .length = 1,
                                                           .depth = r.depth + 0.1 * m.iconSize,
                                                           .thickness = 0.8 * m.iconSize}));
                }
                break;
            case TileSlot::smallSpacer:
            case TileSlot::largeSpacer:
            case TileSlot::flexibleSpacer:
                if (const auto found = spacerOutlines_.find(identity);
                    found != spacerOutlines_.end()) {
                    platform::ShapeLayer &outline = *found->second;
                    placeLayer(outline, at.viewRect(r).insetBy(1.5, 1.5));
                    // The path is drawn in the outline's own coordinates, so it uses the bounds
                    // placeLayer has just set rather than the frame. The radii are cut to half the
                    // side so a narrow spacer still gets a valid shape.
                    const Rect b = outline.bounds;
                    outline.path = platform::BezierPath::roundedRect(
                        b, std::min(b.width() / 2, 6.0), std::min(b.height() / 2, 6.0));
                    // Edit mode or a drag shows the outlines of all spacers; an open menu or a
                    // press shows only that spacer's own.
                    outline.hidden = !(isEditing || dragOver || draggedIdentity ||
                                       menuIdentity == identity || pressedIdentity == identity);
                    outline.opacity = draggedIdentity == identity ? 0.4F : 1.0F;
                }
                break;
            case TileSlot::icon:
                if (const auto record = layers_.find(identity); record != layers_.end()) {
                    layoutIconTile(tile, i, r, *record->second, scale, labelRect);
                }
                break;
            }
        }
        if (pendingDropTarget && pendingDropTarget->kind == DropTarget::Kind::gap) {
            placeLayer(*marker_, at.viewRect(markerRect(pendingDropTarget->index, rects)));
            marker_->hidden = false;
        } else {
            marker_->hidden = true;
        }
        // The index is checked against the arranged rectangles before use, as a pending target may
        // not match the tiles laid out now.
        const bool groupTarget = dropKind == DropKind::newGroup && pendingDropTarget &&
                                 pendingDropTarget->kind == DropTarget::Kind::tile &&
                                 pendingDropTarget->index >= 0 &&
                                 static_cast<std::size_t>(pendingDropTarget->index) < rects.size();
        if (groupTarget) {
            // The ring stands 4 points outside the tile: a tile of 48 gets a ring of 56 with a
            // corner radius of 15.12.
            const Rect ring = at.viewRect(rects[static_cast<std::size_t>(pendingDropTarget->index)])
                                  .insetBy(-4, -4);
            placeLayer(*groupRing_, ring);
            groupRing_->cornerRadius = 0.27 * std::min(ring.width(), ring.height());
            groupRing_->hidden = false;
        } else {
            groupRing_->hidden = true;
        }
        layoutRemoveBadges(rects);
    }

    // After the transaction: the keyboard ring and the label.
    const auto selected = layoutIndexOf(tiles, keyboardSelection_, rects.size());
    if (selected) {
        // The outer ring lies 2 points outside the tile and the inner one exactly on its
        // rectangle. Both hide while a popover is open.
        const Rect ring = at.viewRect(rects[*selected]).insetBy(-2, -2);
        placeLayer(*keyboardRing_, ring);
        placeLayer(*keyboardRingInner_, ring.insetBy(2, 2));
        keyboardRing_->hidden = popoverOpen;
    } else {
        keyboardRing_->hidden = true;
    }
    keyboardRingInner_->hidden = keyboardRing_->hidden;
    const auto owner = controller.lock();
    if (!owner) {
        return;
    }
    // The panel has one label, so the first claim wins and returns: the keyboard selection, then
    // the drop tag, then the hovered tile. With no claim the label is hidden below, unless it is
    // flashing.
    if (selected && !popoverOpen && !isEditing) {
        owner->showLabel(formatText("%@ · Esc to leave", {labelText(tiles[*selected])}),
                         at.viewRect(rects[*selected]));
        return;
    }
    if (dropTag && dropTag->first >= 0 && static_cast<std::size_t>(dropTag->first) < rects.size()) {
        owner->showLabel(dropTag->second,
                         at.viewRect(rects[static_cast<std::size_t>(dropTag->first)]));
        return;
    }
    // labelRect is set only by layoutIconTile, so separators and spacers never get a hover label.
    if (labelRect && !popoverOpen) {
        const auto hovered = layoutIndexOf(tiles, labelIdentity, rects.size());
        if (hovered) {
            owner->showLabel(labelText(tiles[*hovered]), *labelRect);
            return;
        }
    }
    if (owner->label().isVisible() && !owner->flashing) {
        owner->hideLabel();
    }
}

// Places one icon tile's layers. Everything but the container is in the container's coordinates,
// with the origin at the lower left. Whether the caption, missing mark, badge and dot are hidden
// is read here, not decided, so it must be settled before this pass.
void DockBarView::layoutIconTile(const Tile &tile, std::size_t index, const AxisRect &rect,
                                 TileLayers &layers, double scale, std::optional<Rect> &labelRect) {
    const DockMetrics &m = *metrics_;
    TileLayers &l = layers;
    // Whole backing pixels, so the icon stays sharp.
    const Rect tileRect = BarGeometry::backingAligned(viewRect(rect), scale);
    const double w = tileRect.width();
    const double h = tileRect.height();
    placeLayer(*l.container, tileRect);

    const bool captionShown = !l.caption->hidden;
    const bool wideWindows = showsWindowView && m.iconLengthFactor > 1;
    Rect face{{0, 0}, {w, h}};
    if (wideWindows && captionShown) {
        // Caption to the right of the icon.
        const double q = BarGeometry::pixelRound(h * 0.14, scale);
        const double side = h - 2 * q;
        face = {{q, q}, {side, side}};
        const double size = std::clamp(h * 0.27, 9.0, 13.0);
        const double line = std::ceil(size * 1.25);
        l.caption->fontSize = size;
        placeLayer(*l.caption, {{q + side + q, (h - line) * 0.5},
                                {std::max(0.0, w - (q + side) - 2 * q), line}});
    } else if (captionShown) {
        // Caption below the icon, which sits at the top of the tile.
        const double share = captionLines < 2 ? 0.74 : 0.62;
        // The icon takes 74 % of the width above one caption line and 62 % above two, so the
        // caption gets the height that is left: 13 or 19 points in a 50 point square tile at scale
        // 1.
        const double side = BarGeometry::pixelRound(w * share, scale);
        const double x = BarGeometry::pixelRound((w - side) * 0.5, scale);
        face = {{x, h - side}, {side, side}};
        l.caption->fontSize = captionFitting::fontSize(w, captionLines) * l.captionScale;
        placeLayer(*l.caption, {{0, 0}, {w, std::max(0.0, h - side)}});
    }
    placeLayer(*l.icon, face);

    // The bitmap of the face's pixel size, or of the largest size it reaches while the tiles
    // magnify; drawn only when the record has none of that size.
    l.show(iconPixels(l, face, scale), rasterSource(tile, l.widgetDark.value_or(false)));
    // A bitmap more than twice as large as it is drawn gets the trilinear filter. A face of 32 at
    // scale 2 covers 64 pixels, so a bitmap of 256 qualifies and one of 128 does not.
    const platform::Filter filter = static_cast<double>(l.shownPixels) > 2 * face.width() * scale
                                        ? platform::Filter::trilinear
                                        : platform::Filter::linear;
    if (l.icon->minFilter != filter) {
        l.icon->minFilter = filter;
    }

    placeLayer(*l.shade, face);
    // The mask lies in the shade's own coordinates: the face's size at its origin.
    placeLayer(*l.shadeMask, {{0, 0}, face.size});

    // A wide window tile is tinted over its whole area, caption included; any other tile only
    // behind its icon, 6 % in from each side.
    if (showsWindowView && m.iconLengthFactor > 1 &&
        tile.source.kind == Tile::Source::Kind::window) {
        placeLayer(*l.tintPlate, {{0, 0}, {w, h}});
        l.tintPlate->cornerRadius = std::min(10.0, 0.22 * h);
    } else {
        placeLayer(*l.tintPlate, face.insetBy(0.06 * face.width(), 0.06 * face.height()));
        l.tintPlate->cornerRadius = 0.22 * face.width();
    }

    const std::string identity = tile.identity();
    l.container->opacity = draggedIdentity == identity ? 0.3F : 1.0F;
    // Any pending drop onto this tile shades it like a press does, whatever the kind of drop.
    const bool dropOnto = pendingDropTarget && pendingDropTarget->kind == DropTarget::Kind::tile &&
                          pendingDropTarget->index == static_cast<std::int64_t>(index);
    l.shade->hidden = !(pressedIdentity == identity || dropOnto);

    if (!l.missing->hidden) {
        const double size = std::max(w * 0.5, 12.0);
        l.missing->fontSize = size;
        placeLayer(*l.missing, {{0, (h - 1.2 * size) * 0.5}, {w, 1.2 * size}});
    }
    if (!l.badge->hidden) {
        const double b = std::max(w * 0.3, 13.0);
        const double g = 0.68 * b;
        // Short text leaves the badge round and longer text widens it. At a tile width of 50, b is
        // 15 and g 10.2: an aspect of 0.6 needs only 14.37, so 15 is kept, while an aspect of 2
        // gives 28.65.
        const double width = std::max(b, 0.55 * b + l.badgeAspect * g);
        // Overhangs the tile's top right corner by 18 % of its height; grows leftwards.
        placeLayer(*l.badge, {{w - width + 0.18 * b, h - b + 0.18 * b}, {width, b}});
        l.badge->cornerRadius = 0.5 * b;
        l.badgeText->fontSize = g;
        placeLayer(*l.badgeText, {{0, (b - 1.2 * g) * 0.5 - 0.02 * g}, {width, 1.2 * g}});
    }
    if (!l.dot->hidden) {
        const double least = highContrast ? 5 : 3;
        const double factor = highContrast ? 0.11 : 0.075;
        // An icon size of 48 gives a dot of 4, or 5 in high contrast, where the lower limit is 5
        // instead of 3.
        const double d = std::max(least, std::round(factor * m.iconSize));
        const double p = m.padding();
        // A tile no deeper than the padding has its dot centred between the edge and the tile, at
        // least 1 point in: padding 8 and a dot of 4 give 2. A deeper tile has it centred in the
        // spacing on its edge side; if the spacing is smaller than the dot, the dot touches the
        // tile rather than overlapping it.
        const double depth = p >= rect.depth ? std::max((p - d) * 0.5, 1.0)
                                             : rect.depth - std::max(d, (m.spacing() + d) * 0.5);
        placeLayer(
            *l.dot,
            viewRect(
                {.start = rect.center() - d * 0.5, .length = d, .depth = depth, .thickness = d}));
        l.dot->cornerRadius = d * 0.5;
    }
    layoutBusyRing(l, busyIdentities.contains(identity), {{0, 0}, {w, h}}, reduceMotion);
    // Handed back to applyLayout, which shows the label at this pixel-aligned rectangle once all
    // tiles are placed.
    if (labelIdentity == identity) {
        labelRect = tileRect;
    }
}

} // namespace moorlane

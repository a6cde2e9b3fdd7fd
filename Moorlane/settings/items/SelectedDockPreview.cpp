#include "Moorlane/settings/items/SelectedDockPreview.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/layout/DockGrid.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/input/KeyCodes.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Subscription.h"

#include <algorithm>
#include <set>
#include <utility>

namespace moorlane {

namespace {

// The foot of the canvas an empty dock's text takes under its bar: the space between them and
// a line of the text.
constexpr double emptyNoteGap = 6;
constexpr double emptyNoteRoom = emptyNoteGap + 18;

template <class T> void setState(ui::State<T> state, T value) { state.set(std::move(value)); }

platform::Color alphaOf(platform::Color color, double alpha) {
    color.alpha = alpha;
    return color;
}

std::optional<DockEntry> listEntry(const std::vector<DockEntry> &entries,
                                   const std::string &identity) {
    for (const DockEntry &entry : entries) {
        if (entry.id.text() == identity) {
            return entry;
        }
    }
    return std::nullopt;
}

platform::Color barColour(const EffectiveDockAppearance &look, const ui::Environment &environment) {
    switch (look.appearance) {
    case DockAppearance::glass: {
        const platform::Color secondary = SettingsSecondaryStyle::resolve(environment);
        return alphaOf(secondary, secondary.alpha * 0.16 * look.backgroundOpacity);
    }
    case DockAppearance::dark:
        return {0, 0, 0, 0.8 * look.backgroundOpacity};
    case DockAppearance::light:
        return {1, 1, 1, look.backgroundOpacity};
    case DockAppearance::clear:
        return {0, 0, 0, 0};
    }
    return {0, 0, 0, 0};
}

std::optional<DockEditKey> editKey(std::uint16_t keyCode) {
    switch (keyCode) {
    case platform::KeyCode::leftArrow:
        return DockEditKey::left;
    case platform::KeyCode::rightArrow:
        return DockEditKey::right;
    case platform::KeyCode::upArrow:
        return DockEditKey::up;
    case platform::KeyCode::downArrow:
        return DockEditKey::down;
    default:
        return std::nullopt;
    }
}

// The tile's look inside its cell.
ui::Node tileContent(const SelectedDockPreviewLayout::Tile &tile, DockEdge edge,
                     const ui::Environment &environment) {
    const platform::Color secondary = SettingsSecondaryStyle::resolve(environment);
    if (tile.entry.slot == TileSlot::separator) {
        const bool horizontal = isHorizontal(edge);
        return ui::shape({.shape = ui::ShapeKind::capsule,
                          .fill = alphaOf(secondary, secondary.alpha * 0.4)})
            .frame(horizontal ? 2 : tile.rect.width() * 0.65,
                   horizontal ? tile.rect.height() * 0.65 : 2);
    }
    // An icon tile shows the picture the dock draws for it, stretched to the cell; every other
    // tile (spacers, icon tiles without a picture) the soft plate.
    if (tile.entry.slot == TileSlot::icon && tile.entry.icon) {
        return ui::image(tile.entry.icon)
            .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity})
            .accessibilityHidden()
            .probe("preview.icon");
    }
    return ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                      .cornerRadius = 5,
                      .fill = alphaOf(secondary, secondary.alpha * 0.12)})
        .frame({.maxWidth = ui::infinity, .maxHeight = ui::infinity});
}

} // namespace

std::string SelectedDockPreview::spaceName(const Uuid &dockID) {
    return "dock-preview-" + dockID.text();
}

bool SelectedDockPreviewDrag::finish(Point point, const SelectedDockPreviewLayout &layout,
                                     SettingsModel &model, const Uuid &dockID) const {
    std::optional<std::int64_t> moving;
    const std::string identity = itemID.text();
    for (const SelectedDockPreviewLayout::Tile &tile : layout.tiles) {
        if (tile.entry.identity == identity) {
            moving = tile.id;
            break;
        }
    }
    if (cancelled || !layout.dropBounds.contains(point)) {
        return false;
    }
    const std::int64_t target = layout.reorderIndex(point, moving);
    std::set<std::string> listed;
    for (const DockEntry &entry : model.state().entries(dockID)) {
        listed.insert(entry.id.text());
    }
    const MapDockSnapshot snapshot = model.state().mapSnapshot(dockID);
    std::int64_t position = 0;
    const std::size_t end = std::min(snapshot.entries.size(),
                                     static_cast<std::size_t>(std::max<std::int64_t>(target, 0)));
    for (std::size_t i = 0; i < end; ++i) {
        if (listed.contains(snapshot.entries[i].identity)) {
            ++position;
        }
    }
    return model.state().reorderPreviewItem(itemID, position, context, dockID);
}

void SelectedDockPreview::shift(SettingsModel &model, const DockConfig &dock, const Uuid &item,
                                std::int64_t delta, std::optional<Uuid> &cursor) {
    const DockLayout layout = model.settings().layout(dock.id);
    const std::optional<std::size_t> index = layout.index(item);
    if (!index) {
        return;
    }
    const auto i = static_cast<std::int64_t>(*index);
    const auto last = static_cast<std::int64_t>(layout.items.size()) - 1;
    const std::int64_t target = std::clamp<std::int64_t>(i + delta, 0, last);
    if (target == i) {
        return;
    }
    cursor = item;
    model.state().reorderPreviewItem(item, target > i ? target + 1 : target,
                                     model.shownContent(dock.id), dock.id);
}

bool SelectedDockPreview::arrow(SettingsModel &model, const DockConfig &dock, DockEditKey key,
                                bool moving, std::optional<Uuid> &cursor) {
    if (dock.mirrorsSystemDock.value_or(false)) {
        return false;
    }
    const std::vector<DockEntry> entries = model.state().entries(dock.id);
    if (entries.empty()) {
        return false;
    }
    const auto count = static_cast<std::int64_t>(entries.size());
    std::int64_t perRow = 1;
    if (dock.rows && *dock.rows >= 2) {
        const auto rows =
            DockGrid::rowRanges(count, std::min<std::int64_t>(*dock.rows, 4), dock.columns);
        perRow = rows.empty() ? 1 : std::max<std::int64_t>(rows.front().size(), 1);
    }
    const std::optional<std::int64_t> step = DockEditing::gridStep(key, dock.edge, perRow);
    if (!step) {
        return false;
    }
    std::optional<std::int64_t> current;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (cursor && entries[i].id == *cursor) {
            current = static_cast<std::int64_t>(i);
        }
    }
    if (current && moving) {
        shift(model, dock, *cursor, *step, cursor);
        return true;
    }
    if (const auto next =
            DockEditing::index(current, *step, std::vector<bool>(entries.size(), true))) {
        cursor = entries[static_cast<std::size_t>(*next)].id;
    }
    return true;
}

ui::Node SelectedDockPreview::body() const {
    const std::shared_ptr<SettingsModel> model = this->model;
    const DockConfig dock = this->dock;
    return ui::component("SelectedDockPreview", [model, dock](ui::Context &ctx) {
        if (!model) {
            return ui::empty();
        }
        // Drawn again whenever the model changes, for as long as the preview is shown.
        ctx.stateOnce<std::shared_ptr<platform::Subscription>>("watching", [&] {
            return std::make_shared<platform::Subscription>(
                model->didChange.subscribe(ctx.invalidator()));
        });
        ui::State<std::optional<Point>> pointer = ctx.state<std::optional<Point>>("pointer", {});
        ui::State<std::optional<Uuid>> cursorID = ctx.state<std::optional<Uuid>>("cursorID", {});
        ui::State<std::optional<SelectedDockPreviewDrag>> drag =
            ctx.state<std::optional<SelectedDockPreviewDrag>>("drag", {});
        ui::State<bool> dragging = ctx.state<bool>("dragging", false);
        ui::FocusState<bool> focused = ctx.focusState<bool>("focused");
        const bool isFocused = focused.get().value_or(false);
        const bool mirror = dock.mirrorsSystemDock.value_or(false);
        const ui::Environment environment = ctx.environment();
        const DockSettings settings = model->settings();
        const EffectiveDockAppearance look = settings.effectiveAppearance(dock.id);
        const std::vector<DockEntry> entries = model->state().entries(dock.id);

        const auto canvas = [=](Size size) {
            const std::optional<Point> hover = drag.get() ? std::nullopt : pointer.get();
            SelectedDockPreviewLayout layout =
                SelectedDockPreviewLayout::make(*model, dock, size, hover);
            // An empty dock's bar is placed in the canvas less the foot that the text saying how
            // to fill it takes under the bar, so that neither is drawn over the other.
            if (layout.tiles.empty()) {
                layout = SelectedDockPreviewLayout::make(
                    *model, dock, {size.width, std::max(1.0, size.height - emptyNoteRoom)}, hover);
            }
            std::vector<ui::Node> layers;
            layers.push_back(
                ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                           .cornerRadius = 10,
                           .fill = alphaOf(primaryColor(environment.colorScheme), 0.045)})
                    .frame(size.width, size.height)
                    .position(size.width / 2, size.height / 2));
            layers.push_back(
                ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                           .cornerRadius = layout.cornerRadius,
                           .fill = barColour(look, environment),
                           .stroke = alphaOf(primaryColor(environment.colorScheme), 0.18),
                           .strokeWidth = 1})
                    .frame(layout.bar.width(), layout.bar.height())
                    .position(layout.bar.midX(), layout.bar.midY())
                    .probe("preview.bar"));
            for (const SelectedDockPreviewLayout::Tile &tile : layout.tiles) {
                const std::optional<DockEntry> entry = listEntry(entries, tile.entry.identity);
                const bool isCursor = entry && cursorID.get() == entry->id;
                const std::optional<SelectedDockPreviewDrag> &current = drag.get();
                const bool isDragged = current && entry && current->itemID == entry->id;
                ui::Node cell =
                    tileContent(tile, dock.edge, environment)
                        .frame(std::max(8.0, tile.rect.width()), std::max(16.0, tile.rect.height()))
                        .contentShape("rectangle")
                        .overlay(ui::shape({.shape = ui::ShapeKind::roundedRectangle,
                                            .cornerRadius = 5,
                                            .stroke = isCursor && isFocused
                                                          ? accentColor(environment.colorScheme)
                                                          : platform::Color{0, 0, 0, 0},
                                            .strokeWidth = 2}));
                if (isDragged) {
                    cell = ui::Node(
                        std::move(cell)
                            .offset(current->translation.width, current->translation.height)
                            .opacity(current->cancelled ? 1 : 0.6));
                }
                const SelectedDockPreviewLayout::Tile held = tile;
                ui::DragGesture gesture{
                    .minimumDistance = 4,
                    .space = ui::CoordinateSpace::named(spaceName(dock.id)),
                    .changed =
                        [=](const ui::DragValue &value) {
                            std::optional<SelectedDockPreviewDrag> now = drag.get();
                            if (mirror || (now && now->cancelled)) {
                                return;
                            }
                            const std::optional<DockEntry> item =
                                listEntry(model->state().entries(dock.id), held.entry.identity);
                            if (!item) {
                                return;
                            }
                            if (!now) {
                                now =
                                    SelectedDockPreviewDrag{.itemID = item->id,
                                                            .context = model->shownContent(dock.id),
                                                            .gap = held.id};
                                setState<std::optional<Uuid>>(cursorID, item->id);
                                ui::FocusState<bool> focus = focused;
                                focus.set(true);
                            }
                            setState(dragging, true);
                            now->translation = value.translation;
                            now->gap = layout.reorderIndex(value.location, held.id);
                            setState(drag, now);
                        },
                    .ended =
                        [=](const ui::DragValue &value) {
                            const std::optional<SelectedDockPreviewDrag> now = drag.get();
                            if (!now) {
                                return;
                            }
                            setState<std::optional<SelectedDockPreviewDrag>>(drag, std::nullopt);
                            now->finish(value.location, layout, *model, dock.id);
                        },
                    .cancelled = {},
                    .tap =
                        [=] {
                            setState(cursorID, entry ? std::optional<Uuid>(entry->id)
                                                     : std::optional<Uuid>());
                            ui::FocusState<bool> focus = focused;
                            focus.set(true);
                        },
                    // A drag the system ended without its release is cleared on the next turn,
                    // unless another began meanwhile.
                    .reset =
                        [=] {
                            setState(dragging, false);
                            if (platform::MainLoop *loop =
                                    platform::Platform::current().mainLoop.get()) {
                                loop->post([dragging, drag] {
                                    if (!dragging.get()) {
                                        setState<std::optional<SelectedDockPreviewDrag>>(
                                            drag, std::nullopt);
                                    }
                                });
                            }
                        }};
                std::string label = !entry ? StringTables::lookup("Running apps")
                                    : entry->kind == DockItemKind::separator
                                        ? StringTables::lookup("Separator")
                                        : entry->title;
                cell = ui::Node(std::move(cell)
                                    .gesture(std::move(gesture))
                                    .accessibilityElement(ui::AccessibilityChildren::ignore)
                                    .accessibilityLabel(std::move(label)));
                if (!mirror && entry) {
                    const bool horizontal = isHorizontal(dock.edge);
                    const Uuid item = entry->id;
                    const auto move = [=](std::int64_t delta) {
                        return [=] {
                            std::optional<Uuid> cursor = cursorID.get();
                            shift(*model, dock, item, delta, cursor);
                            setState(cursorID, cursor);
                            return true;
                        };
                    };
                    cell = ui::Node(
                        std::move(cell)
                            .accessibilityAction(
                                StringTables::lookup(horizontal ? "Move Left" : "Move Up"),
                                move(-1))
                            .accessibilityAction(
                                StringTables::lookup(horizontal ? "Move Right" : "Move Down"),
                                move(1)));
                }
                layers.push_back(std::move(cell)
                                     .zIndex(isDragged ? 1 : 0)
                                     .position(tile.rect.midX(), tile.rect.midY())
                                     .id(tile.entry.identity + "#" + std::to_string(tile.id)));
            }
            if (const auto &current = drag.get(); current && !current->cancelled) {
                if (const auto marker = layout.insertionMarker(current->gap)) {
                    layers.push_back(ui::shape({.shape = ui::ShapeKind::capsule,
                                                .fill = accentColor(environment.colorScheme)})
                                         .frame(marker->width(), marker->height())
                                         .position(marker->midX(), marker->midY())
                                         .probe("preview.marker"));
                }
            }
            if (layout.tiles.empty()) {
                layers.push_back(
                    settingsFont(ui::text(StringTables::lookup("Add tiles to see this dock here.")),
                                 11.5)
                        .foreground(ui::Shade::secondary)
                        .position(size.width / 2, layout.bar.maxY() + emptyNoteGap +
                                                      (emptyNoteRoom - emptyNoteGap) / 2));
            }
            std::string order;
            for (const auto &tile : layout.tiles) {
                order += tile.entry.identity + ",";
            }
            ui::Node stacked = ui::zstack(std::move(layers))
                                   .coordinateSpace(spaceName(dock.id))
                                   .onContinuousHover([pointer](std::optional<Point> at) {
                                       setState(pointer, at);
                                   });
            // One animation when the tiles change, one when the marker moves; none while
            // motion is reduced.
            const auto &current = drag.get();
            for (const std::string &animation :
                 {"easeOut 0.14 order " + order,
                  "easeOut 0.14 gap " + (current ? std::to_string(current->gap) : "-")}) {
                if (const auto recorded = SettingsMotion::animation(animation)) {
                    stacked = ui::Node(std::move(stacked).animation(*recorded));
                }
            }
            return stacked;
        };

        ui::Node area = ui::geometryReader(canvas)
                            .frame({.height = canvasHeight, .maxWidth = ui::infinity})
                            .clipShape(ui::ShapeKind::rectangle)
                            .accessibilityElement(ui::AccessibilityChildren::contain)
                            .accessibilityLabel(StringTables::lookup("Selected dock preview"))
                            .anchor("preview");
        if (!mirror) {
            area = ui::Node(
                std::move(area)
                    .focusable()
                    .focused(focused, true)
                    .onChange(isFocused,
                              [model, dock, cursorID](const bool &, const bool &now) {
                                  if (!now || cursorID.get()) {
                                      return;
                                  }
                                  const auto rows = model->state().entries(dock.id);
                                  if (!rows.empty()) {
                                      setState<std::optional<Uuid>>(cursorID, rows.front().id);
                                  }
                              })
                    .onKeyPress([model, dock, cursorID, drag](const ui::KeyPress &press) {
                        if (press.keyCode == platform::KeyCode::escape) {
                            std::optional<SelectedDockPreviewDrag> now = drag.get();
                            if (!now) {
                                return false;
                            }
                            now->cancelled = true;
                            now->translation = {};
                            setState(drag, now);
                            return true;
                        }
                        const std::optional<DockEditKey> key = editKey(press.keyCode);
                        if (!key) {
                            return false;
                        }
                        const bool moving = press.modifiers.contains(platform::Modifier::command) ||
                                            press.modifiers.contains(platform::Modifier::option);
                        std::optional<Uuid> cursor = cursorID.get();
                        const bool handled = arrow(*model, dock, *key, moving, cursor);
                        if (cursor != cursorID.get()) {
                            setState(cursorID, cursor);
                        }
                        return handled;
                    }));
        }
        std::vector<ui::Node> column;
        column.push_back(std::move(area));
        if (!mirror) {
            column.push_back(settingsCaptionStyle(ui::text(StringTables::lookup(
                "Drag tiles to reorder them. Select a tile and press Command or Option with an "
                "arrow key to move it. Command-Z undoes the change."))));
        }
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 6}, std::move(column));
    });
}

} // namespace moorlane

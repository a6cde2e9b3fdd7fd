/*
 * Builds the inspector rows that show and change where a dock sits: its display, its edge, whether
 * it floats, its alignment and, for a dock with a zone, the size of its area. Rows are drawn from
 * the inspector's own copy of the dock, while changes go to the settings model. The callbacks hold
 * the model weakly and name the dock by its id, so a control does not keep the model alive. Both
 * section builders test the zone early, because a dock with a zone gets neither edge, floating nor
 * alignment rows.
 */
#include "Moorlane/settings/inspector/DockInspector.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/inspector/InspectorParts.h"
#include "Moorlane/support/DockTitles.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"

#include <algorithm>

namespace moorlane {

namespace {

// Prefers the model's current record to the caller's copy, which may be older. A dock that has
// left the settings falls back to the copy, so the caller has a value to read either way.
DockConfig liveOr(const SettingsModel &model, const DockConfig &dock) {
    return model.state().settings().dock(dock.id).value_or(dock);
}

} // namespace

DockFloat DockInspector::defaultFloat(DockEdge edge) { return DockFloat::startingAt(edge); }

// The note belongs only to a dock held at the top edge, without a float or a zone, while the mode
// is show. In each other case the result is empty and the caller adds no row: a bottom dock gets
// no note even in show mode.
std::optional<std::string> DockInspector::cameraHousingAlignmentNote(const DockConfig &dock,
                                                                     CameraHousingMode mode) {
    if (dock.edge != DockEdge::top || dock.floating || dock.zone ||
        mode != CameraHousingMode::show) {
        return std::nullopt;
    }
    return StringTables::lookup("On displays with a camera housing, Show centers this dock below "
                                "the camera housing and overrides the selected alignment.");
}

// Looks the layout up in the model by the dock's id, so it follows edits to the list and not the
// inspector's copy of the dock. Spacers of other sizes do not count, and an empty list gives
// false.
bool DockInspector::hasFlexibleSpacer() const {
    // Only the list's own top level: a spacer inside a group does not stretch the bar.
    const DockLayout &layout = model->state().settings().layout(dock.id);
    return std::any_of(layout.items.begin(), layout.items.end(), [](const DockItem &item) {
        return item.kind == DockItemKind::spacer && item.spacerSize == SpacerSize::flexible;
    });
}

ui::Node DockInspector::displayPicker() const {
    const SettingsModelState &state = model->state();
    std::vector<SettingsChoice<std::string>> choices;
    // A disconnected display is missing from displays(), so it is added here by hand and comes
    // first. Without it the picker's selection would match none of its choices.
    if (!state.isConnected(dock.displayUUID)) {
        choices.push_back(SettingsChoice<std::string>::option(
            dock.displayUUID,
            formatText("%@ (not connected)", {model->displayName(dock.displayUUID)})));
    }
    for (const DisplaySnapshot &display : state.displays()) {
        choices.push_back(
            SettingsChoice<std::string>::option(display.uuid, model->displayName(display.uuid)));
    }
    const std::weak_ptr<SettingsModel> weak = model;
    // The getter returns the display captured when the picker was built, so the shown choice
    // changes only when the node is built again from a newer dock. The setter keeps nothing
    // itself; it asks the model for the move, and does nothing once the model is gone.
    ui::Binding<std::string> selection{[uuid = dock.displayUUID] { return uuid; },
                                       [weak, id = dock.id](const std::string &uuid) {
                                           if (const auto live = weak.lock()) {
                                               live->state().moveDock(id, uuid);
                                           }
                                       }};
    return inspector::probed(
        SettingsPicker<std::string>{StringTables::lookup("Display"), selection, std::move(choices)},
        "inspector.display");
}

ui::Node DockInspector::placementSection() const {
    std::vector<ui::Node> rows;
    rows.push_back(SettingsRow{StringTables::lookup("Display"), std::nullopt,
                               inspector::fitting(displayPicker())});
    // A dock with a zone is placed by dragging in the overview, so its section ends here with a
    // caption in place of the edge choices.
    if (dock.zone) {
        rows.push_back(inspector::caption(
            StringTables::lookup("Drag the area in the overview to move it. Drag its lower-right "
                                 "handle to resize it. Edge docks keep their own places.")));
        return inspector::column(12, std::move(rows));
    }
    const DockSettings &settings = model->state().settings();
    std::vector<ChoiceBar<DockEdge>::Option> options;
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::top, DockEdge::left, DockEdge::right}) {
        std::optional<std::string> help;
        // The dock's own edge is skipped, since choosing it would swap nothing. The hint appears
        // only on edges of the same display that another dock holds.
        if (edge != dock.edge && settings.dock(dock.displayUUID, edge)) {
            help = StringTables::lookup("A dock is already there – the two swap places.");
        }
        options.push_back({edge, title(edge), std::move(help)});
    }
    const std::weak_ptr<SettingsModel> weak = model;
    rows.push_back(SettingsRow{
        StringTables::lookup("Edge"), std::nullopt,
        ChoiceBar<DockEdge>{StringTables::lookup("Edge"), std::move(options), dock.edge,
                            [weak, id = dock.id, display = dock.displayUUID](DockEdge edge) {
                                // The slot joins the chosen edge with the display captured when
                                // the row was built. This differs from the display picker, which
                                // passes a display alone and leaves the edge to the model.
                                if (const auto live = weak.lock()) {
                                    live->state().moveDock(id, MapSlot{display, edge});
                                }
                            }}});
    return inspector::column(12, std::move(rows));
}

// The getter asks the model on each read, so the toggle follows changes made elsewhere, and uses
// the captured dock only when the model or the dock's record is gone. The setter needs just the
// id.
ui::Binding<bool> DockInspector::floatingBinding() const {
    const std::weak_ptr<SettingsModel> weak = model;
    return {[weak, dock = dock] {
                const auto live = weak.lock();
                return (live ? liveOr(*live, dock) : dock).isFloating();
            },
            [weak, id = dock.id](const bool &on) {
                inspector::updateDock(weak, id, [on](DockConfig &dock) {
                    // The dock here is the record handed in by updateDock, not the inspector's
                    // copy, and its edge decides where the float starts. Turning the toggle off
                    // drops the float and its position with it, so turning it on again begins from
                    // the default.
                    dock.floating = on ? std::optional(defaultFloat(dock.edge)) : std::nullopt;
                });
            }};
}

ui::Node DockInspector::placementOptionsSection() const {
    if (dock.zone) {
        return zoneSizeControls();
    }
    std::vector<ui::Node> rows;
    const bool floats = dock.floating.has_value();
    // Sandboxed, a dock may stop floating but not start.
    if (floats || !inspector::sandboxed(*model)) {
        rows.push_back(ToggleRow{
            StringTables::lookup("Free-floating"),
            StringTables::lookup(floats ? "The dock stands anywhere on the display. Drag its "
                                          "background, or hold Command and drag, to move it."
                                        : "The dock sits at its edge."),
            std::nullopt, floatingBinding()});
    }

    const bool spacer = hasFlexibleSpacer();
    // Alignment runs along the edge, so the words depend on its direction: start reads "Left" on a
    // bottom dock and "Top" on a left dock, and end reads "Right" or "Bottom".
    const bool horizontal = dock.edge == DockEdge::bottom || dock.edge == DockEdge::top;
    const char *titles[] = {horizontal ? "Left" : "Top", "Center", horizontal ? "Right" : "Bottom"};
    std::vector<ChoiceBar<DockAlignment>::Option> options;
    // Paired with the titles above by index, so both arrays must keep the order start, center,
    // end.
    const DockAlignment alignments[] = {DockAlignment::start, DockAlignment::center,
                                        DockAlignment::end};
    for (std::size_t i = 0; i < 3; ++i) {
        options.push_back({alignments[i], StringTables::lookup(titles[i])});
    }
    std::optional<std::string> subtitle;
    // Floating is tested first, so a floating dock that also has a flexible spacer gets the
    // floating subtitle. Its tooltip still explains the spacer, because the help text below tests
    // the spacer alone.
    if (floats) {
        subtitle = StringTables::lookup("No effect while the dock floats freely.");
    } else if (spacer) {
        subtitle =
            StringTables::lookup("No effect while the list of this dock has a flexible spacer.");
    }
    const std::weak_ptr<SettingsModel> weak = model;
    // Either condition disables the row, but the stored alignment is still shown and is left
    // unchanged, so it applies again once the dock stops floating or loses its spacer.
    rows.push_back(inspector::probed(
        ui::Node(
            SettingsRow{StringTables::lookup("Alignment"), subtitle,
                        ChoiceBar<DockAlignment>{
                            StringTables::lookup("Alignment"), std::move(options), dock.alignment,
                            [weak, id = dock.id](DockAlignment alignment) {
                                inspector::updateDock(weak, id, [alignment](DockConfig &d) {
                                    d.alignment = alignment;
                                });
                            }}})
            .disabled(floats || spacer)
            .help(spacer ? StringTables::lookup(
                               "A flexible spacer makes this dock as long as its screen "
                               "edge and pushes the items apart. The alignment setting "
                               "then has no effect.")
                         : std::string()),
        "inspector.alignment"));
    if (const std::optional<std::string> note =
            cameraHousingAlignmentNote(dock, model->state().settings().cameraHousingMode)) {
        rows.push_back(inspector::caption(*note));
    }
    return inspector::column(12, std::move(rows));
}

// Both directions look the dock up again by id instead of capturing its zone, because the area can
// also be moved and resized in the overview while the slider is on screen. If the model, the dock
// or its zone is gone, reading gives 0.35 and writing does nothing.
ui::Binding<double> DockInspector::zoneExtent(ZoneAxis axis) const {
    const std::weak_ptr<SettingsModel> weak = model;
    return {[weak, id = dock.id, axis] {
                const auto live = weak.lock();
                const std::optional<DockConfig> dock =
                    live ? live->state().settings().dock(id) : std::nullopt;
                if (!dock || !dock->zone) {
                    return 0.35;
                }
                const Size size = dock->zone->rect().size;
                return axis == ZoneAxis::width ? size.width : size.height;
            },
            [weak, id = dock.id, axis](const double &value) {
                const auto live = weak.lock();
                const std::optional<DockConfig> dock =
                    live ? live->state().settings().dock(id) : std::nullopt;
                if (!dock || !dock->zone) {
                    return;
                }
                // The whole rect is copied and one extent replaced, so the origin and the other
                // extent are passed on as they were. Setting the width of a 0.5 by 0.4 area to 0.6
                // hands DockZone a 0.6 by 0.4 rect at the same origin.
                Rect rect = dock->zone->rect();
                (axis == ZoneAxis::width ? rect.size.width : rect.size.height) = value;
                // The display comes from the record just read, so a dock that changed displays
                // after the slider was built is not sent back to the old one.
                live->state().updateZone(id, dock->displayUUID, DockZone(rect));
            }};
}

ui::Node DockInspector::zoneSizeControls() const {
    std::vector<ui::Node> rows;
    for (const auto &[axis, title] :
         {std::pair{ZoneAxis::width, "Area width"}, std::pair{ZoneAxis::height, "Area height"}}) {
        const std::string text = StringTables::lookup(title);
        // The lower bound of 0.08 keeps the slider from asking for an empty area, and the 0.35
        // that zoneExtent falls back to lies within the range. The row's title also names the
        // slider for accessibility.
        rows.push_back(SettingsRow{text, std::nullopt,
                                   ui::slider(zoneExtent(axis), {.minimum = 0.08, .maximum = 1.0})
                                       .frame({.width = 130})
                                       .accessibilityLabel(text)});
    }
    return inspector::column(12, std::move(rows));
}

} // namespace moorlane

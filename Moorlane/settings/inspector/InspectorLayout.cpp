/*
 * Builds the inspector's layout controls and its section for filtering running apps by window. The
 * layout part picks rows by the kind of dock: an action pad gets its orientation, other docks that
 * are not mirrors get the view mode, and the grid rows follow where they are offered. Its controls
 * show values captured from the dock copy when they are built, and write back through the shared
 * update by dock id. Default choices are stored as none, so a dock holds a value just where it
 * departs from the default. The filter part first works out why filtering may fail, then draws
 * from that result.
 */
#include "Moorlane/settings/inspector/DockInspector.h"

#include "Moorlane/actionpad/StreamDeckTiles.h"
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/inspector/InspectorParts.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"

#include <algorithm>

namespace moorlane {

// Outside the sandbox the grid is on offer for any dock. Inside it, an action pad has it, and so
// does a dock that already uses part of it, so stored grid settings stay editable. For example, a
// sandboxed dock with two rows is offered the controls, and one with a single row, no column count
// and no captions is not.
bool DockInspector::offersGrid() const {
    return !inspector::sandboxed(*model) || dock.isActionPad() || dock.rows.value_or(1) > 1 ||
           dock.columns.has_value() || dock.captions == true;
}

// The action pad test comes first, so such a dock gets no view mode picker even if it does not
// mirror. A mirror gets neither of the two but may still have the grid rows.
ui::Node DockInspector::gridControls() const {
    std::vector<ui::Node> rows;
    if (dock.isActionPad()) {
        rows.push_back(ActionPadOrientationRow::view(model, dock));
    } else if (dock.mirrorsSystemDock != true) {
        rows.push_back(viewModeControls());
    }
    if (offersGrid()) {
        rows.push_back(gridRows());
    }
    return inspector::column(12, std::move(rows));
}

ui::Node DockInspector::viewModeControls() const {
    const Availability availability =
        model->state().environment().usable(Capability::windowTracking);
    // Just this state disables the pickers. A missing permission leaves them usable, and the note
    // at the end tells what to grant.
    const bool unavailable = availability.kind() == Availability::Kind::unavailable;
    // Taken from the stored mode rather than from availability, so the grouping row stays in
    // place, disabled, when window tracking is unavailable.
    const bool windows = dock.viewMode == DockViewMode::windows;
    const std::weak_ptr<SettingsModel> weak = model;
    const Uuid id = dock.id;

    std::vector<ui::Node> rows;
    const std::string showAs = StringTables::lookup("Show as");
    // The binding's getter returns the mode captured here, not a fresh read of the model, so the
    // section has to be rebuilt for a change to show.
    rows.push_back(SettingsRow{
        showAs,
        StringTables::lookup("Windows shows every open window as its own entry with icon and "
                             "title; a click brings it to the front. Your items stay in the list "
                             "and return with the Dock view."),
        ui::Node(SettingsPicker<DockViewMode>{
                     showAs,
                     {[mode = dock.viewMode.value_or(DockViewMode::dock)] { return mode; },
                      [weak, id](const DockViewMode &mode) {
                          inspector::updateDock(weak, id, [mode](DockConfig &dock) {
                              // The Dock view is the default and is stored as none, which the
                              // getter's fallback above turns back into the same choice.
                              dock.viewMode = mode == DockViewMode::windows ? std::optional(mode)
                                                                            : std::nullopt;
                          });
                      }},
                     {SettingsChoice<DockViewMode>::option(DockViewMode::dock,
                                                           StringTables::lookup("Dock")),
                      SettingsChoice<DockViewMode>::option(DockViewMode::windows,
                                                           StringTables::lookup("Windows"))}})
            .fixedSize()
            .disabled(unavailable)});
    // Grouping has a meaning just in the windows view. Its stored value is untouched when the view
    // changes, so it is back when windows are chosen again.
    if (windows) {
        const std::string group = StringTables::lookup("Group windows");
        rows.push_back(SettingsRow{
            group, std::nullopt,
            ui::Node(
                SettingsPicker<WindowViewGrouping>{
                    group,
                    {[grouping = dock.windowGrouping.value_or(WindowViewGrouping::none)] {
                         return grouping;
                     },
                     [weak, id](const WindowViewGrouping &grouping) {
                         inspector::updateDock(weak, id, [grouping](DockConfig &dock) {
                             // Order of opening is the default and is stored as none, in the same
                             // way as the Dock view.
                             dock.windowGrouping = grouping == WindowViewGrouping::app
                                                       ? std::optional(grouping)
                                                       : std::nullopt;
                         });
                     }},
                    {SettingsChoice<WindowViewGrouping>::option(
                         WindowViewGrouping::none, StringTables::lookup("In order of opening")),
                     SettingsChoice<WindowViewGrouping>::option(WindowViewGrouping::app,
                                                                StringTables::lookup("By app"))}})
                .fixedSize()
                .disabled(unavailable)});
    }
    // A dock in the Dock view does not need window tracking, so it is not asked for a permission.
    // Unavailability is explained in either view, because it is why the picker is disabled.
    if (unavailable || windows) {
        rows.push_back(inspector::availabilityNote(model, availability));
    }
    return inspector::column(12, std::move(rows));
}

ui::Node DockInspector::gridRows() const {
    const std::weak_ptr<SettingsModel> weak = model;
    const Uuid id = dock.id;
    // Brings a stored count into the range of the bar so that one option is always marked: none or
    // 0 marks 1, and 7 marks 4.
    const std::int64_t rowCount = std::clamp<std::int64_t>(dock.rows.value_or(1), 1, 4);
    // Decides whether the column setting has an effect; a single row leaves its picker visible but
    // disabled.
    const bool grid = dock.rows.value_or(1) >= 2;

    std::vector<ChoiceBar<std::int64_t>::Option> options;
    for (std::int64_t n = 1; n <= 4; ++n) {
        options.push_back({n, std::to_string(n)});
    }
    const std::string rowsTitle = StringTables::lookup("Rows");
    std::vector<ui::Node> rows;
    rows.push_back(SettingsRow{
        rowsTitle, std::nullopt,
        ChoiceBar<std::int64_t>{
            rowsTitle, std::move(options), rowCount, [weak, id](std::int64_t value) {
                // One row is the default and becomes none; larger values are capped at 4. The
                // column count is left alone, so it applies again when the dock returns to two or
                // more rows.
                inspector::updateDock(weak, id, [value](DockConfig &dock) {
                    dock.rows =
                        value < 2 ? std::nullopt : std::optional(std::min<std::int64_t>(value, 4));
                });
            }}});

    // Zero stands for automatic in the picker alone: an unset column count is read as 0, and 0 is
    // written back as none.
    std::vector<SettingsChoice<std::int64_t>> columns{
        SettingsChoice<std::int64_t>::option(0, StringTables::lookup("Automatic"))};
    // Starts at 2 because the setter below treats anything smaller as automatic; the upper end has
    // to match the setter's cap.
    for (std::int64_t n = 2; n <= 12; ++n) {
        columns.push_back(SettingsChoice<std::int64_t>::option(n, std::to_string(n)));
    }
    const std::string columnsTitle = StringTables::lookup("Columns");
    rows.push_back(SettingsRow{
        columnsTitle,
        StringTables::lookup(grid ? "Minimum buttons per row. If more buttons don’t fit, rows get "
                                    "wider. Automatic spreads them evenly."
                                  : "Needs two or more rows."),
        ui::Node(SettingsPicker<std::int64_t>{
                     columnsTitle,
                     {[value = dock.columns.value_or(0)] { return value; },
                      [weak, id](const std::int64_t &value) {
                          inspector::updateDock(weak, id, [value](DockConfig &dock) {
                              // With the picker's values, 0 clears the setting and 5 is stored as
                              // 5. The cap would turn 20 into 12.
                              dock.columns = value < 2
                                                 ? std::nullopt
                                                 : std::optional(std::min<std::int64_t>(value, 12));
                          });
                      }},
                     std::move(columns)})
            .fixedSize()
            .disabled(!grid)});

    // Captions do not depend on the row count, so unlike the columns this switch stays enabled for
    // a single row. Unset reads as off, and switching off stores none rather than false.
    rows.push_back(ToggleRow{
        StringTables::lookup("Captions under the buttons"),
        StringTables::lookup("Shows each button’s name below its icon. Drag buttons in the preview "
                             "or the list to reorder them."),
        std::nullopt,
        {[on = dock.captions == true] { return on; },
         [weak, id](const bool &on) {
             inspector::updateDock(weak, id, [on](DockConfig &dock) {
                 dock.captions = on ? std::optional(true) : std::nullopt;
             });
         }}});
    return inspector::column(12, std::move(rows));
}

// Gathers the two facts that the overload below needs and leaves the drawing to it, so the section
// can also be drawn from given values.
ui::Node DockInspector::runningWindowsSection() const {
    bool uncertain = false;
    // A reason outranks uncertainty in the notes below, so the catalogue is not asked when there
    // is one.
    const std::optional<std::string> reason = filterReason();
    // Asked only of the live manager: another backend has no window catalogue.
    if (!reason) {
        if (const std::shared_ptr<DockManager> manager = model->manager()) {
            // Without a manager or a catalogue, uncertain stays false and no warning is shown.
            if (const std::shared_ptr<WindowCatalogFeature> catalog =
                    manager->windowCatalogFeature()) {
                uncertain = catalog->hasFallback(dock.id);
            }
        }
    }
    return runningWindowsSection(reason, uncertain);
}

// Draws from its two arguments: a reason disables both filter controls and is shown under them,
// while uncertainty just adds a note and leaves them usable.
ui::Node DockInspector::runningWindowsSection(const std::optional<std::string> &reason,
                                              bool uncertain) const {
    const std::string windowsOn = StringTables::lookup("Windows on");
    std::vector<ui::Node> rows;
    rows.push_back(inspector::heading(StringTables::lookup("Running apps")));
    // With a reason the control is disabled rather than left out, so the stored choice stays
    // visible.
    rows.push_back(SettingsRow{
        windowsOn, std::nullopt,
        ui::Node(
            SettingsPicker<RunningAppMonitorScope>{
                windowsOn,
                model->dockBinding(dock.id, DockFields::runningAppMonitorScope,
                                   RunningAppMonitorScope::allDisplays),
                {SettingsChoice<RunningAppMonitorScope>::option(
                     RunningAppMonitorScope::allDisplays, StringTables::lookup("All displays")),
                 SettingsChoice<RunningAppMonitorScope>::option(
                     RunningAppMonitorScope::dockDisplay,
                     StringTables::lookup("This dock’s display"))}})
            .disabled(reason.has_value())});
    rows.push_back(
        ui::Node(
            ToggleRow{StringTables::lookup("Apps with windows on the current desktops"),
                      std::nullopt, std::nullopt,
                      model->dockBinding(dock.id, DockFields::runningAppsOnCurrentDesktops, false)})
            .disabled(reason.has_value()));
    rows.push_back(inspector::caption(StringTables::lookup(
        "This tab controls whether running apps are shown. Pins and app groups always remain "
        "visible.")));
    // At most one of the two notes appears; with the filters not working at all, doubtful window
    // data no longer matters.
    if (reason) {
        rows.push_back(inspector::caption(*reason));
    } else if (uncertain) {
        rows.push_back(inspector::caption(
            StringTables::lookup("Window metadata is uncertain. Running apps remain visible until "
                                 "a fresh complete result is available.")));
    }
    return inspector::column(12, std::move(rows));
}

} // namespace moorlane

/*
 * Builds the inspector's full-screen and automatic-hiding sections, along with the permission
 * services and availability note that other sections share. Both settings are optional per dock:
 * none follows the value set for all docks, and a stored value overrides it. The pickers therefore
 * show the stored choice, while the explanations beside them describe the effective value that the
 * settings resolve. Reads look the dock up in the live model by id, and writes go through the
 * shared dock update. Make room also depends on a capability, which is checked when the section is
 * drawn and again when the choice is written.
 */
#include "Moorlane/settings/inspector/DockInspector.h"

#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/inspector/InspectorParts.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "QuilletUI/SettingsForm.h"

namespace moorlane {

namespace inspector {

// Both services hold the model weakly, so a permission row that outlives it reads every permission
// as not granted and its refresh does nothing.
PermissionServices permissionServices(const std::shared_ptr<SettingsModel> &model) {
    const std::weak_ptr<SettingsModel> weak = model;
    return {.isGranted =
                [weak](Permission permission) {
                    const auto live = weak.lock();
                    return live && live->state().isGranted(permission);
                },
            .refreshEnvironment =
                [weak] {
                    if (const auto live = weak.lock()) {
                        live->refreshEnvironment();
                    }
                }};
}

// What a capability's availability adds under a setting that needs it: the reason it is not
// available here, or the hint to grant its permission.
ui::Node availabilityNote(const std::shared_ptr<SettingsModel> &model,
                          const Availability &availability) {
    // Unavailability is settled before permissions are looked at, since granting one would not
    // help here. If it comes with no reason text, the note stays empty.
    if (availability.kind() == Availability::Kind::unavailable) {
        if (const std::optional<std::string> reason = AvailabilityRow::reasonText(availability)) {
            return caption(*reason);
        }
        return ui::empty();
    }
    // A permission reported by an availability that is not ruled out leads to the hint; without
    // one there is nothing to add.
    if (const std::optional<Permission> permission = availability.permission()) {
        return PermissionHint{*permission, permissionServices(model)};
    }
    return ui::empty();
}

} // namespace inspector

namespace {

// True just for outright unavailability. A capability that merely waits for a permission can still
// be chosen, and the note under the picker then carries the hint.
bool makeRoomUnavailable(const SettingsModel &model) {
    return model.state().environment().availability(Capability::fullScreenMakeRoom).kind() ==
           Availability::Kind::unavailable;
}

} // namespace

// Reads the dock's own override, not the effective behavior. None means that the dock follows the
// global value, and is also the answer when the dock or the model is gone.
ui::Binding<std::optional<FullScreenBehavior>> DockInspector::fullScreenSelection() const {
    const std::weak_ptr<SettingsModel> weak = model;
    return {[weak, id = dock.id]() -> std::optional<FullScreenBehavior> {
                const auto live = weak.lock();
                const std::optional<DockConfig> dock =
                    live ? live->state().settings().dock(id) : std::nullopt;
                return dock ? dock->fullScreenBehavior : std::nullopt;
            },
            [weak, id = dock.id](const std::optional<FullScreenBehavior> &behavior) {
                // The environment is checked again at the moment of choosing, because it may have
                // changed since the picker was drawn. None never equals makeRoom, so returning to
                // the global value is accepted even where that value is makeRoom.
                const auto live = weak.lock();
                // Refused without a word: the picker keeps showing the stored value.
                if (!live ||
                    (behavior == FullScreenBehavior::makeRoom && makeRoomUnavailable(*live))) {
                    return;
                }
                inspector::updateDock(
                    weak, id, [behavior](DockConfig &dock) { dock.fullScreenBehavior = behavior; });
            }};
}

ui::Node DockInspector::fullScreenSection() const {
    const DockSettings &settings = model->state().settings();
    // Resolved with the global value: a dock with no override under a global hide has the picker
    // on the first choice, while the explanation describes hide.
    const FullScreenBehavior effective = settings.fullScreenBehaviorFor(dock.id);
    const bool unavailable = makeRoomUnavailable(*model);
    // Make room stays in the list where it is unavailable, with a longer label, so a dock that
    // already stores it still has a matching choice.
    std::vector<std::pair<FullScreenBehavior, std::string>> own{
        {FullScreenBehavior::hide, StringTables::lookup("Hide the dock")},
        {FullScreenBehavior::reveal, StringTables::lookup("Show at the edge")},
        {FullScreenBehavior::show, StringTables::lookup("Always show")},
        {FullScreenBehavior::makeRoom,
         unavailable
             ? formatText("%@ (not available in this edition)", {StringTables::lookup("Make room")})
             : StringTables::lookup("Make room")}};
    const std::string pickerTitle = StringTables::lookup("Full screen");
    std::vector<ui::Node> rows;
    rows.push_back(inspector::heading(pickerTitle));
    rows.push_back(SettingsRow{
        StringTables::lookup("While an app is in full screen on this display"),
        dockExplanation(effective),
        inspector::fitting(SettingsPicker<std::optional<FullScreenBehavior>>{
            pickerTitle, fullScreenSelection(),
            inspector::overrideChoices(title(settings.fullScreenBehavior), std::move(own))})});
    // Tests the effective behavior, so a dock that merely inherits make room gets the note as
    // well.
    if (effective == FullScreenBehavior::makeRoom) {
        rows.push_back(inspector::availabilityNote(
            model, model->state().environment().availability(Capability::fullScreenMakeRoom)));
    }
    return inspector::column(12, std::move(rows));
}

// Three states are kept apart: none follows all docks, while false and true are the dock's own
// answers. Storing false is thus not the same as clearing the override: under a global true, false
// keeps this dock visible and none lets it hide.
ui::Binding<std::optional<bool>> DockInspector::autohideSelection() const {
    const std::weak_ptr<SettingsModel> weak = model;
    return {[weak, id = dock.id]() -> std::optional<bool> {
                const auto live = weak.lock();
                const std::optional<DockConfig> dock =
                    live ? live->state().settings().dock(id) : std::nullopt;
                return dock ? dock->autohide : std::nullopt;
            },
            [weak, id = dock.id](const std::optional<bool> &hides) {
                // The choice is stored as it is, so picking the first entry writes none and
                // removes the override.
                inspector::updateDock(weak, id,
                                      [hides](DockConfig &dock) { dock.autohide = hides; });
            }};
}

ui::Node DockInspector::autohideSection() const {
    const DockSettings &settings = model->state().settings();
    const std::string hides = StringTables::lookup("Hide automatically");
    const std::string visible = StringTables::lookup("Always visible");
    const std::string pickerTitle = StringTables::lookup("Automatic hiding");
    std::vector<ui::Node> rows;
    rows.push_back(inspector::heading(pickerTitle));
    // The sentence follows the effective value, the picker the stored one. The template argument
    // is spelled out because it cannot be deduced from a braced list of pairs.
    rows.push_back(SettingsRow{
        StringTables::lookup(settings.autohideFor(dock.id)
                                 ? "This dock slides out of view and returns when the pointer "
                                   "touches its edge."
                                 : "This dock stays in view."),
        std::nullopt,
        inspector::fitting(SettingsPicker<std::optional<bool>>{
            pickerTitle, autohideSelection(),
            inspector::overrideChoices<bool>(settings.autohide ? hides : visible,
                                             {{false, visible}, {true, hides}})})});
    return inspector::column(12, std::move(rows));
}

} // namespace moorlane

/*
 * Builds the rows for the two fixed dock shortcuts and for the launcher shortcut the user can
 * record. BehaviourPage::body() calls both functions on each drawing and wraps the returned rows
 * in sections. The first needs only the model; the second also takes the launcher's services and,
 * without them, fills the same set of rows with inactive values. The launcher callbacks find the
 * model again when they run, so they do not depend on pointers from the drawing.
 */
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/manager/ShortcutInactivity.h"
#include "Moorlane/settings/behaviour/BehaviourPage.h"
#include "Moorlane/settings/model/LauncherSettingsBackend.h"
#include "Moorlane/settings/pages/LauncherCopy.h"
#include "Moorlane/settings/pages/WindowSwitcherCopy.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/windows/WindowSwitcherSection.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "QuilletUI/SettingsControls.h"
#include "core/environment/Capability.h"

namespace moorlane {

std::vector<ui::Node> BehaviourPage::shortcutSection(const std::shared_ptr<SettingsModel> &model) {
    std::vector<ui::Node> rows;
    // The switch only turns the shortcut on or off. The keys are fixed and are put into the title
    // as an argument.
    rows.push_back(ToggleRow{
        formatText("Show or hide all docks with %@", {"⌃⇧⌘D"}),
        StringTables::lookup("The keyboard shortcut works in every app. Docks that are waiting "
                             "out of view – hidden automatically or behind a full-screen app – "
                             "come forward and stay until you press it again."),
        std::nullopt,
        model->binding(SettingsField<bool>{&DockSettings::toggleShortcut, "toggleShortcut"})});
    // Title and subtitle are prepared first because both forms of the row below use them.
    const std::string title = formatText("Control docks with %@", {"⌃⇧⌘F"});
    const std::string subtitle =
        StringTables::lookup("Arrow keys select an item. Return opens it, Space opens its menu, "
                             "Tab switches docks, and Escape returns to your app.");
    const Availability navigation =
        model->state().environment().availability(Capability::keyboardNavigation);
    // Where keyboard navigation is unavailable, the row explains that instead of offering a
    // switch. It has no binding, so the stored setting is untouched. All other kinds of
    // availability keep the switch.
    if (navigation.kind() == Availability::Kind::unavailable) {
        rows.push_back(AvailabilityRow{title, subtitle, navigation, std::nullopt});
    } else {
        rows.push_back(ToggleRow{
            title, subtitle, std::nullopt,
            model->binding(SettingsField<bool>{&DockSettings::focusShortcut, "focusShortcut"})});
    }
    return rows;
}

// Null services mean a preview: the launcher cannot be opened, the recorder is disabled and a
// commit is refused. The pointer is used during this call only and must not be captured by the
// callbacks.
std::vector<ui::Node> BehaviourPage::launcherSection(const std::shared_ptr<SettingsModel> &model,
                                                     LauncherSettingsBackend *services) {
    const DockSettings &settings = model->state().settings();
    const std::weak_ptr<SettingsModel> weak = model;
    // The window switcher's shortcut goes in as reserved, next to the launcher's own saved one.
    // The recorder is also disabled when the backend gives a reason for being read-only, even if
    // the services exist.
    GlobalShortcutRows rows{
        .title = StringTables::lookup("Search and open"),
        .subtitle = StringTables::lookup("Search dock items, presets and installed apps. Arrow "
                                         "keys select, Return opens, Escape closes. The search "
                                         "stays on this Mac."),
        .openTitle = StringTables::lookup("Open Launcher"),
        .canOpen = services && model->backend().launcherCanOpen(),
        .open =
            [weak] {
                const std::shared_ptr<SettingsModel> live = weak.lock();
                // A model that is gone and a backend without a launcher both end in null here, and
                // the press then does nothing.
                if (auto *launcher = live
                                         ? dynamic_cast<LauncherSettingsBackend *>(&live->backend())
                                         : nullptr) {
                    launcher->openLauncher();
                }
            },
        .saved = settings.launcherShortcut,
        .reserved = settings.windowSwitcherShortcut,
        .captureLabel = StringTables::lookup("Record launcher shortcut"),
        .recorderDisabled = !services || model->backend().readOnlyReason().has_value(),
    };
    if (services) {
        rows.commit = [weak](const std::optional<WindowSwitcherShortcut> &shortcut) {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            // False when the model no longer exists; otherwise the answer comes from the attempt
            // to store the shortcut.
            return live && live->state().setLauncherShortcut(shortcut);
        };
        rows.statusLine = WindowSwitcherCopy::statusLine(services->launcherShortcutStatus());
        // The status line is always set, while the reason line is filled only if the services
        // report one.
        if (const std::optional<WindowShortcutInactiveReason> reason =
                services->launcherInactivity()) {
            rows.reasonLine = LauncherCopy::inactivity(*reason);
        }
    } else {
        // The preview gets a function as well, because calling an empty std::function would throw.
        rows.commit = [](const std::optional<WindowSwitcherShortcut> &) { return false; };
        rows.statusLine = WindowSwitcherCopy::statusLine(
            WindowShortcutStatus{.kind = WindowShortcutStatus::Kind::savedInactive});
        rows.reasonLine =
            StringTables::lookup("The launcher is unavailable in this settings preview.");
    }
    return rows.rows();
}

} // namespace moorlane

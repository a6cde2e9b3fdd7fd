/*
 * Builds the window switcher's settings section and registers it as an extension of the Windows
 * page. The registry is given makeSection, which wraps the model in a section; on each drawing the
 * section's body looks the model up, observes it and the dock manager, and passes the backend to
 * content. There a GlobalShortcutRows is filled with texts, callbacks and state, and its rows()
 * turns them into nodes. The callbacks hold the model weakly, so using a control after the model
 * is gone changes nothing.
 */
#include "Moorlane/settings/windows/WindowSwitcherSection.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/manager/ShortcutInactivity.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/model/WindowSwitcherSettingsBackend.h"
#include "Moorlane/settings/pages/WindowSwitcherCopy.h"
#include "Moorlane/settings/windows/WindowShortcutRecorder.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsStyles.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

ui::Node switcherCaption(std::string text) {
    return settingsCaptionStyle(
        ui::text(std::move(text))
            .fixedSize(false, true)
            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading}));
}

} // namespace

void observeDockManager(ui::Context &context, SettingsModel &model) {
    ui::State<std::shared_ptr<platform::Subscription>> held =
        context.state<std::shared_ptr<platform::Subscription>>("managerObservation", nullptr);
    // The subscription is kept in the component's state and so lasts from one drawing to the next;
    // without this check each drawing would subscribe again.
    if (held.get()) {
        return;
    }
    // While the model has no manager the state stays empty, so a later drawing tries again.
    if (const std::shared_ptr<DockManager> manager = model.manager()) {
        held.set(std::make_shared<platform::Subscription>(
            manager->objectWillChange.subscribe(context.invalidator())));
    }
}

void WindowSwitcherSection::registerSection() {
    registerSection(SettingsExtensionRegistry::shared());
}

void WindowSwitcherSection::registerSection(SettingsExtensionRegistry &registry) {
    registry.add({id, page, &WindowSwitcherSection::makeSection});
}

ui::Node WindowSwitcherSection::makeSection(SettingsModel &model) {
    // shared_from_this needs a model that a shared_ptr already owns; for any other it throws
    // std::bad_weak_ptr.
    return probeFrame(WindowSwitcherSettingsSection{model.shared_from_this()}, id);
}

std::vector<ui::Node> GlobalShortcutRows::rows() const {
    std::vector<ui::Node> rows;
    rows.push_back(SettingsRow{title, subtitle, ui::button(openTitle, open).disabled(!canOpen)});
    rows.push_back(
        SettingsRow{StringTables::lookup("Keyboard Shortcut"), std::nullopt,
                    ui::Node(WindowShortcutRecorder{saved, commit, reserved, captureLabel})
                        .disabled(recorderDisabled)});
    if (statusLine) {
        rows.push_back(switcherCaption(*statusLine));
    }
    if (reasonLine) {
        rows.push_back(switcherCaption(*reasonLine));
    }
    return rows;
}

ui::Node WindowSwitcherSettingsSection::content(const std::shared_ptr<SettingsModel> &model,
                                                WindowSwitcherSettingsBackend *services) {
    const DockSettings &settings = model->state().settings();
    const std::weak_ptr<SettingsModel> weak = model;
    // commit, statusLine and reasonLine are left for the branches below, as they depend on whether
    // there are services. A read-only backend disables the recorder but not the open button, which
    // follows windowSwitcherCanOpen alone.
    GlobalShortcutRows rows{
        .title = StringTables::lookup("Search windows"),
        .subtitle = StringTables::lookup("Search windows by title or app name. Text stays on "
                                         "this Mac and is cleared when the overview closes. "
                                         "Screen recording is not required."),
        .openTitle = StringTables::lookup("Open window switcher"),
        .canOpen = services && services->windowSwitcherCanOpen(),
        .open =
            [weak] {
                // The backend is found again at the click: services is a plain pointer, and
                // holding it here would not keep the backend alive.
                const std::shared_ptr<SettingsModel> live = weak.lock();
                if (auto *switcher =
                        live ? dynamic_cast<WindowSwitcherSettingsBackend *>(&live->backend())
                             : nullptr) {
                    switcher->openWindowSwitcher();
                }
            },
        .saved = settings.windowSwitcherShortcut,
        .reserved = settings.launcherShortcut,
        .captureLabel = StringTables::lookup("Record window overview shortcut"),
        .recorderDisabled = !services || model->backend().readOnlyReason().has_value(),
    };
    if (services) {
        rows.commit = [weak](const std::optional<WindowSwitcherShortcut> &shortcut) {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            return live && live->state().setWindowSwitcherShortcut(shortcut);
        };
        rows.statusLine = WindowSwitcherCopy::statusLine(services->windowSwitcherShortcutStatus());
        // Status and reason are asked for separately, so either line can appear alone: an
        // unassigned shortcut has no status line, but a reason the backend gives is still shown.
        if (const std::optional<WindowShortcutInactiveReason> reason =
                services->windowSwitcherInactivity()) {
            rows.reasonLine = WindowSwitcherCopy::inactivity(*reason);
        }
    } else {
        // Calling an empty std::function throws, so commit gets a function that refuses every
        // shortcut, although the recorder is disabled here too.
        rows.commit = [](const std::optional<WindowSwitcherShortcut> &) { return false; };
        rows.statusLine = WindowSwitcherCopy::statusLine(
            WindowShortcutStatus{.kind = WindowShortcutStatus::Kind::savedInactive});
        rows.reasonLine =
            StringTables::lookup("The window switcher is unavailable in this settings preview.");
    }
    return SettingsSection{StringTables::lookup("Window switcher"), std::nullopt, rows.rows()};
}

ui::Node WindowSwitcherSettingsSection::body() const {
    return ui::component(
        "WindowSwitcherSettingsSection",
        [weak = std::weak_ptr<SettingsModel>(model)](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            observeSettingsModel(ctx, *live);
            observeDockManager(ctx, *live);
            // The cast gives null for a backend that does not implement the switcher's services,
            // which sends content into its preview branch.
            return content(live, dynamic_cast<WindowSwitcherSettingsBackend *>(&live->backend()));
        });
}

} // namespace moorlane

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
    if (held.get()) {
        return;
    }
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
    return probeFrame(WindowSwitcherSettingsSection{model.shared_from_this()}, id);
}

ui::Node WindowSwitcherSettingsSection::content(const std::shared_ptr<SettingsModel> &model,
                                                WindowSwitcherSettingsBackend *services) {
    const DockSettings &settings = model->state().settings();
    const std::weak_ptr<SettingsModel> weak = model;
    std::vector<ui::Node> rows;

    ui::Node open = ui::button(StringTables::lookup("Open window switcher"), [weak] {
        const std::shared_ptr<SettingsModel> live = weak.lock();
        if (auto *switcher =
                live ? dynamic_cast<WindowSwitcherSettingsBackend *>(&live->backend()) : nullptr) {
            switcher->openWindowSwitcher();
        }
    });
    rows.push_back(SettingsRow{
        StringTables::lookup("Search windows"),
        StringTables::lookup("Search windows by title or app name. Text stays on this Mac and is "
                             "cleared when the overview closes. Screen recording is not "
                             "required."),
        std::move(open).disabled(!services || !services->windowSwitcherCanOpen())});

    const bool recorderDisabled = !services || model->backend().readOnlyReason().has_value();
    WindowShortcutRecording::Commit commit;
    if (services) {
        commit = [weak](const std::optional<WindowSwitcherShortcut> &shortcut) {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            return live && live->state().setWindowSwitcherShortcut(shortcut);
        };
    } else {
        commit = [](const std::optional<WindowSwitcherShortcut> &) { return false; };
    }
    rows.push_back(SettingsRow{
        StringTables::lookup("Keyboard Shortcut"), std::nullopt,
        ui::Node(WindowShortcutRecorder{settings.windowSwitcherShortcut, std::move(commit),
                                        settings.launcherShortcut,
                                        StringTables::lookup("Record window overview shortcut")})
            .disabled(recorderDisabled)});

    const WindowShortcutStatus status =
        services ? services->windowSwitcherShortcutStatus()
                 : WindowShortcutStatus{.kind = WindowShortcutStatus::Kind::savedInactive};
    if (std::optional<std::string> line = WindowSwitcherCopy::statusLine(status)) {
        rows.push_back(switcherCaption(std::move(*line)));
    }
    if (!services) {
        rows.push_back(switcherCaption(
            StringTables::lookup("The window switcher is unavailable in this settings preview.")));
    } else if (const std::optional<WindowShortcutInactiveReason> reason =
                   services->windowSwitcherInactivity()) {
        rows.push_back(switcherCaption(WindowSwitcherCopy::inactivity(*reason)));
    }
    return SettingsSection{StringTables::lookup("Window switcher"), std::nullopt, std::move(rows)};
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
            return content(live, dynamic_cast<WindowSwitcherSettingsBackend *>(&live->backend()));
        });
}

} // namespace moorlane

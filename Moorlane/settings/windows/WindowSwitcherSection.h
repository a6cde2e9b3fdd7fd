// The Windows page's "Window switcher" section: a button that opens the searchable window
// switcher, the recorder of its global shortcut, and one or two caption lines saying whether the
// shortcut works and, when not, why. The settings model registers it once for the Windows page,
// after the other window sections.
//
//     WindowSwitcherSection::registerSection();   // "windows.switcher", once
//     ui::Node section = WindowSwitcherSettingsSection{model};
//
// The status and reason are read from the model's backend on every drawing; a backend without
// the switcher's services (a settings preview) gets disabled controls and the preview line.
// Main thread.
#pragma once

#include "Moorlane/settings/model/SettingsPage.h"
#include "platform/ui/Node.h"

#include <memory>

namespace moorlane {

class SettingsExtensionRegistry;
class SettingsModel;
class WindowSwitcherSettingsBackend;

// Draws the component again whenever the dock manager behind the model announces a change: the
// shortcut lines are read from it, and a refused registration changes no setting.
void observeDockManager(ui::Context &context, SettingsModel &model);

struct WindowSwitcherSection {
    static constexpr const char *id = "windows.switcher";
    static constexpr SettingsPage page = SettingsPage::windows;

    // Appends the section unless one with its id is registered; the shared registry by default.
    static void registerSection();
    static void registerSection(SettingsExtensionRegistry &registry);
    // The section for the model under its probe name.
    static ui::Node makeSection(SettingsModel &model);
};

struct WindowSwitcherSettingsSection {
    std::shared_ptr<SettingsModel> model;

    // The section's rows over the services given (none: the preview form).
    static ui::Node content(const std::shared_ptr<SettingsModel> &model,
                            WindowSwitcherSettingsBackend *services);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane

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
#include "Moorlane/settings/windows/WindowShortcutRecording.h"
#include "core/model/WindowSwitcherShortcut.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsExtensionRegistry;
class SettingsModel;
class WindowSwitcherSettingsBackend;

// Draws the component again whenever the dock manager behind the model announces a change: the
// shortcut lines are read from it, and a refused registration changes no setting.
void observeDockManager(ui::Context &context, SettingsModel &model);

// The rows of a section that opens a panel and records its global shortcut (the window
// switcher's here, the launcher's on the Behaviour page): the row with the open button, the
// recorder's row, then the status and reason lines in caption style when there are any.
struct GlobalShortcutRows {
    std::string title;
    std::string subtitle;
    std::string openTitle;
    bool canOpen = false;
    std::function<void()> open{};
    std::optional<WindowSwitcherShortcut> saved{};
    std::optional<WindowSwitcherShortcut> reserved{};
    std::string captureLabel{};
    WindowShortcutRecording::Commit commit{};
    bool recorderDisabled = false;
    std::optional<std::string> statusLine{};
    std::optional<std::string> reasonLine{};

    std::vector<ui::Node> rows() const;
};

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

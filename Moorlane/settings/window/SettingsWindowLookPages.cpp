#include "Moorlane/settings/window/SettingsWindowLookPages.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/window/SettingsPanelWindow.h"
#include "Moorlane/settings/window/SettingsWindow.h"
#include "platform/ui/Host.h"

#include <memory>
#include <string>

namespace moorlane {

void addSettingsWindowLookPages(LookPages &pages) {
    for (const SettingsPage page : allSettingsPages) {
        if (page == SettingsPage::appearance) {
            continue;
        }
        pages.add(std::string(rawValue(page)), [page](DockManager &manager) {
            const std::shared_ptr<SettingsModel> model = manager.settingsModel();
            if (!model->state().isAvailable(page)) {
                return LookPages::missing("This copy does not offer the page “" + title(page) +
                                          "”.");
            }
            SettingsWindow::show(manager);
            model->state().setPage(page);
            LookPage made{SettingsWindow::rootView(model),
                          {SettingsWindow::contentWidth, SettingsWindow::contentHeight}};
            // The window's keys (find, undo, redo, delete, escape) reach the model from the
            // browser as they do in the window, after the focused control.
            made.hostReady = [](ui::Host &host) {
                // Whether a text field is being edited is the page's to say, not the window's
                // own tree's: a field the page left must not keep Command-Z from the window.
                if (const std::shared_ptr<SettingsPanelWindow> &panel = SettingsWindow::window()) {
                    panel->editingText = [&host] { return host.isEditingText(); };
                    panel->textUndo = [&host] { host.undoText(); };
                    panel->textRedo = [&host] { host.redoText(); };
                }
                host.setWindowKeyPressHandler([](const ui::KeyPress &press) {
                    const std::shared_ptr<SettingsPanelWindow> &panel = SettingsWindow::window();
                    return panel &&
                           panel->handleKey(
                               {press.keyCode, press.charactersIgnoringModifiers, press.modifiers});
                });
            };
            return made;
        });
    }
}

} // namespace moorlane

#include "Moorlane/settings/window/SettingsWindowLookPages.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/window/SettingsPanelWindow.h"
#include "Moorlane/settings/window/SettingsRootView.h"
#include "Moorlane/settings/window/SettingsWindow.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/ui/Host.h"

#include <memory>
#include <string>

namespace moorlane {

namespace {

// The height of the window's unified title bar and toolbar, over the top of its content.
constexpr double titleBarHeight = 52;

// The window's title bar, which the browser does not draw: the title of the page shown, where
// the window shows it, at the detail column's leading edge; the content below it.
ui::Node withTitleBar(const std::shared_ptr<SettingsModel> &model) {
    ui::Node bar = ui::component("settingsLookTitleBar", [model](ui::Context &ctx) {
        observeSettingsModel(ctx, *model);
        const double sidebar = SettingsRootView::sidebarWidth(model->state().textScale());
        return ui::hstack({.align = ui::Alignment::center, .spacing = 0},
                          settingsFont(ui::text(title(model->state().page())), 15,
                                       platform::FontWeight::bold)
                              .lineLimit(1)
                              .accessibilityHeading()
                              .anchor("settings.windowTitle"),
                          ui::spacer())
            .padding({.leading = sidebar + 20})
            .frame({.height = titleBarHeight,
                    .maxWidth = ui::infinity,
                    .align = ui::Alignment::leading});
    });
    return ui::vstack({.spacing = 0}, std::move(bar).layoutPriority(1),
                      ui::Node(SettingsRootView{model}));
}

} // namespace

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
            LookPage made{withTitleBar(model),
                          {SettingsWindow::contentWidth, SettingsWindow::contentHeight}};
            // The window's keys (find, undo, redo, delete, escape) reach the model from the
            // browser as they do in the window, after the focused control.
            made.hostReady = [](ui::Host &host) {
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

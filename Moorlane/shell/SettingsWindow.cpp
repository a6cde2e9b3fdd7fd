#include "Moorlane/shell/SettingsWindow.h"

#include "Moorlane/systemdock/SystemDock.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/windows/WindowSystem.h"

#include <utility>

namespace moorlane {

namespace {

// The activation policy the shared plan asks for now.
void applyActivationPolicy() {
    if (platform::WindowSystem *windows = platform::Platform::current().windows.get()) {
        windows->setActivationPolicy(SystemDock::activation().isRegularApp()
                                         ? platform::ActivationPolicy::regular
                                         : platform::ActivationPolicy::accessory);
    }
}

} // namespace

void SettingsWindow::show(std::optional<std::string> selecting) {
    requests_.push_back(std::move(selecting));
    visible_ = true;
    SystemDock::activation().settingsOpen = true;
    applyActivationPolicy();
}

void SettingsWindow::close() {
    visible_ = false;
    SystemDock::activation().settingsOpen = false;
    applyActivationPolicy();
}

} // namespace moorlane

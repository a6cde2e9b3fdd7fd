/*
 * Fills a table of callbacks with the running system's operations. Listing, raising, minimising
 * and closing windows go to SystemDockWindows, activity and hiding go to the application object,
 * and the on-screen check reads the window server's list. The lambdas capture nothing, so a call
 * looks up the current platform and environment afresh and the table can be copied freely.
 */
#include "Moorlane/previews/WindowBackend.h"

#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/Displays.h"
#include "core/coexistence/WindowList.h"
#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"

namespace moorlane {

WindowBackend WindowBackend::system() {
    WindowBackend backend;
    backend.canControlWindows = [] {
        return AppEnvironment::current().usable(Capability::windowList).isAvailable();
    };
    backend.windows = [](const App &app, std::function<void(std::vector<Window>)> completion) {
        SystemDockWindows::windows(app, std::move(completion));
    };
    backend.raise = [](const Window &window, const App &app) {
        SystemDockWindows::bringToFront(window, app);
    };
    backend.setMinimized = [](const Window &window, bool minimized) {
        SystemDockWindows::setMinimized(minimized, window);
    };
    backend.close = [](const Window &window) { SystemDockWindows::close(window); };
    backend.isActive = [](const App &app) { return app && app->isActive(); };
    backend.isHidden = [](const App &app) { return app && app->isHidden(); };
    backend.hide = [](const App &app) {
        if (app) {
            app->hide();
        }
    };
    // Has three answers: without an application, a window server or a readable list the result is
    // empty, so a caller can tell "not known" from a plain no.
    backend.hasOnScreenWindow = [](const App &app) -> std::optional<bool> {
        platform::Platform &live = platform::Platform::current();
        if (!app || !live.windowServer) {
            return std::nullopt;
        }
        const auto list = live.windowServer->windowList(Displays::onScreenWindowOptions);
        if (!list) {
            return std::nullopt;
        }
        return WindowList::hasOnScreenWindow(*list, app->pid());
    };
    return backend;
}

} // namespace moorlane

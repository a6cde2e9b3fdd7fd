/*
 * Looks up the current platform's window system and window server anew at each call and keeps
 * neither, so a caller of make has to handle a null window.
 */
#include "Moorlane/kit/SystemWindows.h"

#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/windows/WindowSystem.h"

namespace moorlane::systemWindows {

std::shared_ptr<platform::Window> make(const platform::WindowStyle &style) {
    platform::WindowSystem *windows = platform::Platform::current().windows.get();
    return windows ? windows->makeWindow(style) : nullptr;
}

std::int64_t dockLevel() {
    platform::WindowServer *server = platform::Platform::current().windowServer.get();
    return server ? server->dockWindowLevel() : 0;
}

} // namespace moorlane::systemWindows

// The current platform's window system as the application's own windows (dock panels, labels,
// popovers, guards, notices) reach it in their default services.
//
//     .makeWindow = systemWindows::make, .dockWindowLevel = systemWindows::dockLevel(),
#pragma once

#include <cstdint>
#include <memory>

namespace moorlane {

namespace platform {
class Window;
struct WindowStyle;
} // namespace platform

namespace systemWindows {

// A window of the current platform's window system; none when it has none.
std::shared_ptr<platform::Window> make(const platform::WindowStyle &style);
// The system dock's window level on the current platform; 0 without a window server.
std::int64_t dockLevel();

} // namespace systemWindows
} // namespace moorlane

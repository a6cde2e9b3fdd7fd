#include "platform/Platform.h"
#include "platform/InstalledPlatform.h"

#include "platform/access/Accessibility.h"
#include "platform/desktop/AXClient.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/desktop/Permissions.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/WindowPictures.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Bookmarks.h"
#include "platform/files/FileWatch.h"
#include "platform/files/Files.h"
#include "platform/files/Trash.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/Thumbnails.h"
#include "platform/helper/HelperConnection.h"
#include "platform/input/Cursors.h"
#include "platform/input/Drags.h"
#include "platform/input/EventMonitors.h"
#include "platform/input/HotKeys.h"
#include "platform/input/Menus.h"
#include "platform/input/Pasteboard.h"
#include "platform/machine/AudioSystem.h"
#include "platform/machine/Brightness.h"
#include "platform/machine/Geocoder.h"
#include "platform/machine/MediaPlayers.h"
#include "platform/machine/SystemReadings.h"
#include "platform/machine/Volumes.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/system/AppBundle.h"
#include "platform/system/LoginItemService.h"
#include "platform/system/PluginLoader.h"
#include "platform/system/Processes.h"
#include "platform/system/Signals.h"
#include "platform/system/StandardPaths.h"
#include "platform/system/UserDefaults.h"
#include "platform/windows/DisplayLink.h"
#include "platform/windows/WindowSystem.h"

#include <atomic>
#include <stdexcept>

namespace moorlane::platform {

namespace {

// Read by system() seams on any thread; written only by ScopedPlatform.
std::atomic<Platform *> installed{nullptr};

} // namespace

Platform::Platform() = default;
Platform::~Platform() = default;
Platform::Platform(Platform &&) noexcept = default;
Platform &Platform::operator=(Platform &&) noexcept = default;

Platform *installedPlatform() { return installed.load(std::memory_order_acquire); }

Platform &Platform::current() {
    Platform *platform = installed.load(std::memory_order_acquire);
    if (platform == nullptr)
        throw std::logic_error("no platform is installed");
    return *platform;
}

ScopedPlatform::ScopedPlatform(Platform &platform)
    : previous_(installed.exchange(&platform, std::memory_order_acq_rel)) {}

ScopedPlatform::~ScopedPlatform() { installed.store(previous_, std::memory_order_release); }

} // namespace moorlane::platform

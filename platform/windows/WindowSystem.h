// The application's windows: it makes them, knows which one is key and how they are stacked.
// Windows stack by level, then by the most recent order-front: a window ordered front comes in
// front of every window of its level.
//
//     auto panel = platform.windows->makeWindow({.level = dockLevel + 1,
//                                                .collectionBehavior = CollectionBehavior::docks});
//     if (platform.windows->hasModalWindow()) ...       // postpone what would disturb it
//     for (const auto &window : platform.windows->orderedWindows()) ...   // front to back
//
// Main thread only.
#pragma once

#include "platform/windows/Window.h"

#include <memory>
#include <vector>

namespace moorlane::platform {

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // A new window, not yet visible, with alpha 1, at the style's level and collection
    // behaviour, with an empty frame.
    virtual std::shared_ptr<Window> makeWindow(const WindowStyle &style) = 0;
    // The application's key window; nullptr when none of its windows is key.
    virtual std::shared_ptr<Window> keyWindow() const = 0;
    // A modal alert of the application is open.
    virtual bool hasModalWindow() const = 0;
    // The visible windows of the application, front to back.
    virtual std::vector<std::shared_ptr<Window>> orderedWindows() const = 0;
};

} // namespace moorlane::platform

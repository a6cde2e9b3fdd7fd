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

#include "platform/runtime/Subscription.h"
#include "platform/windows/Window.h"

#include <functional>
#include <memory>
#include <vector>

namespace moorlane::platform {

enum class ActivationPolicy; // platform/desktop/Workspace.h

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // A new window, not yet visible, with alpha 1, at the style's level and collection
    // behaviour, with an empty frame.
    virtual std::shared_ptr<Window> makeWindow(const WindowStyle &style) = 0;
    // The application's key window; nullptr when none of its windows is key.
    virtual std::shared_ptr<Window> keyWindow() const = 0;
    // The application is the active one: keys go to its key window, its menus show.
    virtual bool appIsActive() const = 0;
    // Makes the application active (a panel that turns key without it leaves it as it is).
    virtual void activateApp() = 0;
    // The application's activation policy from now on (regular: in the system's application
    // switcher with a menu bar); its running application's policy() reads it back.
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Tells `onMain` of each window of the application that turns key (true) or stops being
    // key (false), on a later turn of the main loop, in the order the changes happened; a
    // window gone by then is not told about, nor one that was key when it was destroyed.
    // Until the subscription ends.
    virtual Subscription onKeyChange(std::function<void(Window &, bool becameKey)> onMain) = 0;
    // A modal alert of the application is open.
    virtual bool hasModalWindow() const = 0;
    // The visible windows of the application, front to back.
    virtual std::vector<std::shared_ptr<Window>> orderedWindows() const = 0;
    // The window that takes the pointer at a point of screen space: the frontmost visible one
    // that does not ignore the mouse, is not faded out, and whose drawn alpha there is above 0
    // (black at alpha 0.01 takes it, a fully transparent pixel lets it through). nullptr: the
    // desktop beneath, which stands for other applications.
    virtual std::shared_ptr<Window> windowAt(Point screenPoint) const = 0;

    // How opaque a window's content is at a point of it (window coordinates, y up), 0 to 1. The
    // drawing library installs the renderer's pixel probe (setAlphaProbe) when it is loaded;
    // until then a window is opaque over its whole frame.
    using AlphaProbe = std::function<double(const Window &, Point)>;
    static double alphaAt(const Window &window, Point inWindow);
    // Returns the probe it replaces; nullptr: opaque frames again. Main thread only.
    static AlphaProbe setAlphaProbe(AlphaProbe probe);
};

} // namespace moorlane::platform

// The one place through which the running application acts on the macOS Dock and reads its live
// state. Every operation asks the runtime environment, each time it runs, whether the privileged
// helper performs it (through HelperLink) or the application itself does (the hide plan's
// executor, helperkit/SystemDockVisibility.h, and the system helpers of helperkit/).
//
//     SystemDock::setHidden(true);          // the helper or in process; nothing while control
//                                           // is off (SystemDockControl)
//     SystemDock::preferredEdge();          // left, right or bottom; nothing when unreadable
//     SystemDock::readBadges([](auto badges) { ... });   // always later, on the main thread
//
// Changes need SystemDockControl::isEnabled(); reads work either way. No operation reports an
// error: what is not available ends a change silently and gives a read its neutral answer.
// Main thread, but for what runs on the poll queue "org.moorlane.systemdock".
#pragma once

#include "core/coexistence/AppActivationPlan.h"
#include "core/coexistence/SystemDockLocator.h"
#include "core/model/DockItem.h"
#include "core/model/DockLayout.h"
#include "foundation/RawValue.h"
#include "helperkit/SystemDockVisibility.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane::platform {
class SystemDockHost;
class WindowSystem;
} // namespace moorlane::platform

namespace moorlane {

class HelperLink;
class RuntimeEnvironment;

class SystemDock {
  public:
    SystemDock() = delete;

    using Badges = std::map<std::string, std::string>;

    static constexpr const char *pollQueueLabel = "org.moorlane.systemdock";
    // How long the activation policy stays switched while the macOS Dock gives up its space.
    static constexpr double heldSpaceRelease = 0.6;
    // The messaging time-out of the in-process badge read.
    static constexpr double badgeReadTimeout = 1.0;

    // What it reaches; system() wires the installed platform's. Tests replace members.
    struct Services {
        std::function<const RuntimeEnvironment &()> environment;
        std::function<HelperLink &()> link;
        std::function<platform::SystemDockHost *()> host;
        std::function<platform::WindowSystem *()> windows;
        // SystemDockWindow's bounds of the macOS Dock's window.
        std::function<std::optional<Rect>()> windowBounds;
        // Runs the work on the main loop after that many seconds (0: the next turn).
        std::function<void(double, std::function<void()>)> onMain;
        // Runs the work on the poll queue.
        std::function<void(std::function<void()>)> onPollQueue;
        // On the poll queue: the macOS Dock's badges read in process (DockBadges), each of its
        // reads bounded by `timeout` seconds.
        std::function<std::optional<Badges>(double timeout)> readBadges;
        // On the poll queue: the Trash holds anything (helperkit/Trash.h).
        std::function<bool(const std::function<std::optional<RawValue>(std::string_view)> &)>
            trashFull;

        static Services system();
    };
    static Services &services();

    // The preferences backend of the in-process work: SystemDockVisibility's live backend over
    // the macOS Dock and user defaults of the platform installed at each call, the refusals told
    // to the environment probe.
    static SystemDockVisibility::Backend &visibilityBackend();
    // A test run: from now on the backend changes nothing and counts what it refused.
    static void useReadOnlyBackend();
    static int refusedTestRunWrites();
    // The one activation plan of the process, shared with the settings window.
    static AppActivationPlan &activation();
    // Back to the start: the live backend, nothing refused, the plan idle (a finished test).
    static void reset();

    static void setHidden(bool hidden);
    // The second step of a hide, once the macOS Dock has hidden.
    static void finishHide();
    // The user's command to bring the macOS Dock back at once.
    static void restoreNow();
    static void restartAfterIgnoredHide();
    // Switches the activation policy for heldSpaceRelease seconds, so that the macOS Dock gives
    // up the space it still holds after a hide; a second call meanwhile does nothing.
    static void releaseHeldSpace();

    // The edge the macOS Dock's own preference names: left, right, else bottom (never top).
    static std::optional<DockEdge> preferredEdge();
    // The last run ended with the macOS Dock still hidden by this system.
    static bool wasLeftHidden();
    // This process itself changes the macOS Dock and can read it, so that another process of
    // the application can give it back later (the helper's hide is the helper's to undo).
    static bool actsInProcess();
    static bool hasHiddenTimeModifier();
    static SystemDockLocator::Sighting sighting();

    // `completion` runs later on the main thread, also with nothing.
    static void readBadges(std::function<void(std::optional<Badges>)> completion);
    static void readTrash(std::function<void(bool full)> completion);
    // The Trash holds anything, by the macOS Dock's "trash-full" when its preferences can be
    // read, else by the Trash's entries. Blocks on the disk (readTrash runs the same off the
    // main thread).
    static bool isTrashFull();
    // The macOS Dock's preference for the key, synchronised first; nothing when its
    // preferences cannot be read here.
    static std::optional<RawValue> dockPreference(std::string_view key);

    // What a first launch takes over from the macOS Dock: its two item lists and its sizes.
    struct StartConfiguration {
        DockLayout layout;
        std::optional<double> iconSize;
        std::optional<bool> magnification;
        std::optional<double> magnifiedSize;
        bool operator==(const StartConfiguration &) const = default;
    };
    // Nothing when the macOS Dock's preferences cannot be read here or hold no item list.
    static std::optional<StartConfiguration> importStartConfiguration();
    // "persistent-apps" and "persistent-others" as far as present (possibly neither); nothing
    // when the preferences cannot be read here. Shared with the mirror.
    static std::optional<RawValue::Dictionary> dockListPreferences();
    // The Finder's item, from the workspace; nothing when it knows no Finder.
    static std::optional<DockItem> finderItem();
};

} // namespace moorlane

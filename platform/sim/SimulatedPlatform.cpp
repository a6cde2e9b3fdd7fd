/*
 * Assembles a platform record whose members act on one VirtualTime and one simulated desktop. Thin
 * wrappers let the record own a clock, loop and queues while the real ones stay with the
 * VirtualTime. makePlatform builds in dependency order: the wrappers come first, then files and
 * paths, then what stands on the desktop, then the members that use earlier ones. A live desktop
 * gets additional members, and some later steps depend on whether those were made.
 */
#include "platform/sim/SimulatedPlatform.h"

#include "platform/sim/SimulatedAudioSystem.h"
#include "platform/sim/SimulatedBrightness.h"
#include "platform/sim/SimulatedGeocoder.h"
#include "platform/sim/SimulatedMediaPlayers.h"
#include "platform/sim/SimulatedVolumes.h"

#include "platform/graphics/DrawnSymbols.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxStandardPaths.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopPermissions.h"
#include "platform/sim/DesktopScreens.h"
#include "platform/sim/DesktopServices.h"
#include "platform/sim/DesktopSystemDock.h"
#include "platform/sim/DesktopWindowServer.h"
#include "platform/sim/DesktopWindowSystem.h"
#include "platform/sim/DesktopWorkspace.h"
#include "platform/sim/Helper.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/sim/SimulatedBookmarks.h"
#include "platform/sim/SimulatedCursors.h"
#include "platform/sim/SimulatedDisplayLinks.h"
#include "platform/sim/SimulatedDrags.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/sim/SimulatedFileWatch.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/sim/SimulatedPasteboards.h"
#include "platform/sim/SimulatedProcesses.h"
#include "platform/sim/SimulatedReadings.h"
#include "platform/sim/SimulatedSignals.h"
#include "platform/sim/SimulatedSystemServices.h"
#include "platform/sim/SimulatedThumbnails.h"
#include "platform/sim/SimulatedTrash.h"
#include "platform/sim/SimulatedUserDefaults.h"
#include "platform/sim/SimulatedWindowPictures.h"
#include "platform/sim/VirtualTime.h"
#include "platform/windows/WindowSystem.h"

namespace moorlane::platform::sim {

namespace {

// The record owns its members; the virtual time owns its clock, loop and queues. These hand
// every call on to them.
class TimeClock final : public Clock {
  public:
    // Holds a reference only, so destroying the wrapper leaves the virtual clock running for its
    // other users.
    explicit TimeClock(Clock &clock) : clock_(clock) {}
    double monotonic() const override { return clock_.monotonic(); }
    double uptime() const override { return clock_.uptime(); }
    double continuous() const override { return clock_.continuous(); }
    double wall() const override { return clock_.wall(); }
    std::string timeZone() const override { return clock_.timeZone(); }

  private:
    Clock &clock_;
};

// Work posted here lands in the same loop as work posted straight to the VirtualTime's loop, so
// the two share one order and one time. The handles returned are those of the wrapped loop, with
// nothing added.
class TimeLoop final : public MainLoop {
  public:
    explicit TimeLoop(MainLoop &loop) : loop_(loop) {}
    void post(std::function<void()> work, RunLoopModes modes) override {
        loop_.post(std::move(work), modes);
    }
    WorkItem postAfter(double seconds, std::function<void()> work, RunLoopModes modes) override {
        return loop_.postAfter(seconds, std::move(work), modes);
    }
    WorkItem postAfterWithTolerance(double seconds, double tolerance, std::function<void()> work,
                                    RunLoopModes modes) override {
        return loop_.postAfterWithTolerance(seconds, tolerance, std::move(work), modes);
    }
    WorkItem postAt(double deadline, std::function<void()> work) override {
        return loop_.postAt(deadline, std::move(work));
    }
    Timer startRepeating(double interval, double tolerance, std::function<void()> fire) override {
        return loop_.startRepeating(interval, tolerance, std::move(fire));
    }
    Subscription watchReadable(int fd, std::function<void()> readable) override {
        return loop_.watchReadable(fd, std::move(readable));
    }
    Subscription watchPriority(int fd, std::function<void()> signalled) override {
        return loop_.watchPriority(fd, std::move(signalled));
    }
    void runNested(RunLoopModes mode, const std::function<bool()> &finished) override {
        loop_.runNested(mode, finished);
    }
    bool isMainThread() const override { return loop_.isMainThread(); }
    int run() override { return loop_.run(); }
    void quit(int status) override { loop_.quit(status); }

  private:
    MainLoop &loop_;
};

// The queues, pools and semaphores handed out come from the VirtualTime's own Queues, so code
// using the record and code using the VirtualTime directly work with the same source.
class TimeQueues final : public Queues {
  public:
    explicit TimeQueues(Queues &queues) : queues_(queues) {}
    std::shared_ptr<SerialQueue> serial(std::string_view label) override {
        return queues_.serial(label);
    }
    std::shared_ptr<WorkerPool> pool(std::string_view label, int threads, int hardCap) override {
        return queues_.pool(label, threads, hardCap);
    }
    std::shared_ptr<Semaphore> semaphore() override { return queues_.semaphore(); }

  private:
    Queues &queues_;
};

} // namespace

// The default pid, 400, is also the one makePlatform gives the process table, the pasteboards and
// the windows, so all of them mean the same process.
SimulatedApplication ownApplication(std::int32_t pid) {
    return {.pid = pid,
            .bundleID = "com.halvardsen.Moorlane",
            .name = "Moorlane",
            .policy = ActivationPolicy::accessory,
            .resident = true};
}

std::unique_ptr<AXClient> axOverDesktop(std::shared_ptr<Desktop> desktop, Queues &queues,
                                        Platform &record) {
    // Kept as the concrete type until the dock's source is set, since the function returns it as a
    // plain AXClient.
    auto ax = std::make_unique<SimulatedAXClient>(std::move(desktop), queues);
    // The record is captured by reference and its dock looked up on each call. A dock swapped in
    // later is therefore the one asked, and a record without a dock yields nullopt.
    ax->setSystemDockDomain([&record]() -> std::optional<RawValue> {
        if (!record.systemDock) {
            return std::nullopt;
        }
        return record.systemDock->domain();
    });
    return ax;
}

std::unique_ptr<Platform> makePlatform(VirtualTime &time, Desktop &desktop, const Path &tempRoot) {
    // shared_from_this needs a desktop already owned by a shared_ptr; for one on the stack it
    // throws std::bad_weak_ptr. The members below share this ownership.
    const std::shared_ptr<Desktop> shared = desktop.shared_from_this();
    auto platform = std::make_unique<Platform>();
    // These three come first because many members below are constructed with references to them.
    platform->clock = std::make_unique<TimeClock>(time.clock());
    platform->mainLoop = std::make_unique<TimeLoop>(time.mainLoop());
    platform->queues = std::make_unique<TimeQueues>(time.queues());
    // The record's files tell the record's watch what they change; so do the desktop's, when it
    // lives, so that what it writes (its domain file) reaches callers that watch.
    const auto real = std::make_shared<LinuxFiles>();
    auto watch = std::make_unique<SimulatedFileWatch>(*platform->mainLoop, real);
    // This handle is shared by a live desktop and the workspace, while the record gets one of its
    // own from the next call. Both go through the same watch and the same underlying files, so a
    // change made through either is heard in one place.
    const std::shared_ptr<Files> watched = watch->watchedFiles(real);
    platform->files = watch->watchedFiles(real);
    if (desktop.isLive()) {
        desktop.useFiles(watched);
    }
    // The local pointer is empty after this move, so both watchedFiles calls have to come before
    // it.
    platform->fileWatch = std::move(watch);
    platform->bookmarks = std::make_unique<SimulatedBookmarks>(desktop.log(), desktop.script());
    // The environment passed in holds HOME alone, with tempRoot as the second argument. The Trash
    // folder and the workspace's application folders are derived from these paths, so they are
    // built before either.
    platform->paths = std::make_unique<LinuxStandardPaths>(
        LinuxStandardPaths::Environment{{"HOME", "/home"}}, tempRoot);
    platform->defaults = std::make_unique<SimulatedUserDefaults>();
    platform->trash =
        std::make_unique<SimulatedTrash>(desktop.log(), platform->paths->dataHome() / "Trash");
    // The wall time is read once, here, and passed as a plain value. Advancing the virtual time
    // later does not change the argument given.
    platform->bundle =
        std::make_unique<SimulatedAppBundle>(simulatedProcessID, time.clock().wall());
    platform->processes = std::make_unique<SimulatedProcesses>(desktop.log(), simulatedProcessID);
    platform->signals =
        std::make_unique<SimulatedSignals>(*platform->mainLoop, *platform->clock, desktop.log());
    platform->plugins = std::make_unique<SimulatedPlugins>(desktop.log());
    platform->loginItems = std::make_unique<SimulatedLoginItems>(desktop.log());
    // These members need only the shared desktop and are made whether or not it is live.
    platform->screens = std::make_unique<DesktopScreens>(shared);
    platform->windowServer = std::make_unique<DesktopWindowServer>(shared);
    platform->workspace =
        std::make_unique<DesktopWorkspace>(shared, watched, platform->paths->applicationFolders());
    platform->permissions = std::make_unique<DesktopPermissions>(shared);
    platform->systemDock = std::make_unique<DesktopSystemDock>(shared);
    // The members in this block exist for a live desktop only. Later code has to allow for their
    // absence, as the drags and accessibility steps below do.
    if (desktop.isLive()) {
        // Calls are stamped with the simulated thread they ran on.
        desktop.log().setClock(&time.clock(), [&time] { return time.currentLabel(); });
        platform->systemEvents = std::make_unique<DesktopSystemEvents>(shared);
        platform->dialogs = std::make_unique<DesktopDialogs>(shared);
        platform->distributed =
            std::make_unique<DesktopDistributedNotifications>(shared, simulatedProcessID);
        platform->windows = std::make_unique<DesktopWindowSystem>(shared, simulatedProcessID);
        // The record lives on the heap, so the reference kept inside the client stays valid when
        // the unique_ptr is returned to the caller.
        platform->ax = axOverDesktop(shared, time.queues(), *platform);
        platform->windowPictures = std::make_unique<SimulatedWindowPictures>(shared, time.queues());
    }
    platform->fonts = std::make_unique<SimulatedFonts>();
    // Takes the record's wrapper by reference, not the VirtualTime's loop directly, so the wrapper
    // has to remain in place while the readings use it.
    platform->readings = std::make_unique<SimulatedReadings>(*platform->mainLoop);
    platform->audio = std::make_unique<SimulatedAudioSystem>();
    platform->brightness = std::make_unique<SimulatedBrightness>();
    platform->volumes =
        std::make_unique<SimulatedVolumes>(std::make_shared<SimulatedEjector>(*platform->mainLoop));
    platform->geocoder = std::make_unique<SimulatedGeocoder>(*platform->mainLoop);
    platform->mediaPlayers =
        std::make_unique<SimulatedMediaPlayers>(*platform->queues, *platform->clock);
    platform->displayLinks =
        std::make_unique<SimulatedDisplayLinks>(*platform->mainLoop, *platform->clock);
    platform->symbols = std::make_unique<DrawnSymbols>();
    platform->thumbnails = std::make_unique<SimulatedThumbnails>(*platform->mainLoop);
    platform->hotKeys = std::make_unique<SimulatedHotKeyCenter>(*platform->mainLoop, desktop.log());
    // The menu bar's frame is worked out once, from the desktop as it stands during assembly, and
    // handed over as an argument.
    platform->menus =
        std::make_unique<SimulatedMenuHost>(*platform->mainLoop, menuBarFrame(shared));
    platform->pasteboards =
        std::make_unique<SimulatedPasteboards>(desktop.log(), simulatedProcessID);
    // Takes a bare pointer to the system events, so it has to follow the live block that creates
    // them. On a desktop that is not live the pointer is null.
    platform->accessibility =
        std::make_unique<SimulatedAccessibility>(desktop.log(), platform->systemEvents.get());
    // A pointer tap needs the trust the record's permissions answer for (a test may swap them).
    platform->monitors =
        std::make_unique<SimulatedEventMonitors>(desktop.log(), [record = platform.get()] {
            return record->permissions && record->permissions->accessibilityTrusted(false);
        });
    platform->cursors = std::make_unique<SimulatedCursors>(desktop.log());
    // Drags are built on the window system by reference, so without one the record gets no drags.
    if (platform->windows) {
        platform->drags = std::make_unique<SimulatedDrags>(desktop.log(), *platform->mainLoop,
                                                           *platform->windows, simulatedProcessID);
    }
    // No helper is installed or listening until a test puts its own in.
    const auto helper = Helper::make(*platform->mainLoop, &desktop.log());
    helper->setInstalled(false);
    helper->setListening(false);
    platform->helper = helper->connector();
    // The function owns a share of the desktop, so the desktop object stays alive at least as long
    // as the record keeps this function.
    platform->holdDesktop = [shared] { return shared->hold(); };
    return platform;
}

} // namespace moorlane::platform::sim

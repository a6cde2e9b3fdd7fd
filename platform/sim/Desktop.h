// The one simulated desktop behind every seam that Linux lacks: screens and displays, the window
// server, the workspace and its applications, system events, permissions, the system dock,
// dialogs and distributed notifications all read and change one world here, and every call they
// take on its behalf goes into one log.
//
// Two forms:
// - read from a source at each question (the control command's: `described`, over the file
//   "simulated-desktop.json"; `of`, a fixed world). Each reading is a new world and new
//   application objects; nothing changes it but the source. A hold makes one reading serve
//   every question while it lasts: a control call asks once or more per display, and reading
//   the whole description for each answer made its cost grow with the square of the displays.
// - live (the application's and the tests'): one world that lives for the run. Its own
//   operations and the test change it, each change is announced as the system would announce
//   it (SystemEvent, on the main loop, in order), and an application keeps one object from
//   launch to quit.
//
//     auto desktop = sim::Desktop::described(files, configFolder / sim::DesktopFile::name);
//     Subscription call = desktop->hold();      // one reading until it ends
//
//     auto live = sim::Desktop::live(sim::DesktopWorld::standard(), time.mainLoop(), time.clock());
//     auto atlas = live->launch({.pid = 42, .bundleID = "org.example.atlas"});
//     live->change([](sim::DesktopWorld &w) { w.displays.push_back({.id = 2, ...}); });
//     live->at(1005.0, [&] { live->quit(42); });
//
// The world is safe to read on any thread; changes and subscriptions belong to the main thread.
#pragma once

#include "foundation/Path.h"
#include "foundation/PropertyList.h"
#include "foundation/Result.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Subscription.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/DesktopWorld.h"
#include "platform/sim/Script.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace moorlane::platform {
class Clock;
class Files;
class FileWatch;
class MainLoop;
struct FileChange;
} // namespace moorlane::platform

namespace moorlane::platform::sim {

class Desktop : public std::enable_shared_from_this<Desktop> {
  public:
    using Source = std::function<DesktopWorld()>;

    // A desktop read from the source at each question.
    explicit Desktop(Source source);
    ~Desktop();
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;

    // The same world at every question.
    static std::shared_ptr<Desktop> of(DesktopWorld world);
    // The world the file describes (DesktopFile), read at every question.
    static std::shared_ptr<Desktop> described(std::shared_ptr<Files> files, Path file);
    // A live desktop that starts as `world`; events go to the loop, the log takes the clock's
    // time. The loop and the clock must outlive it. Files serve the bundles' information.
    static std::shared_ptr<Desktop> live(DesktopWorld world, MainLoop &loop, Clock &clock,
                                         std::shared_ptr<Files> files = nullptr);

    bool isLive() const { return loop_ != nullptr; }
    MainLoop *loop() const { return loop_; }
    Clock *clock() const { return clock_; }
    Files *files() const { return files_.get(); }
    const std::shared_ptr<Files> &sharedFiles() const { return files_; }
    // From now on the desktop reads and writes through `files` (a record's watched files).
    void useFiles(std::shared_ptr<Files> files) { files_ = std::move(files); }

    // The world now: the live one, a new reading of the source, or the held reading.
    std::shared_ptr<const DesktopWorld> world() const;
    // Until the returned subscription ends (and every other hold with it), every question of a
    // desktop read from a source is answered from one reading, taken at the first question.
    // Holds nest. A live desktop is one world anyway.
    Subscription hold();

    CallLog &log() { return log_; }
    Script &script() { return script_; }

    // The running applications in launch order, the system dock's process first. On a live
    // desktop one object per application for as long as it runs; a quit one is told terminated
    // and keeps its pid, and a later application with that pid is another object.
    std::vector<std::shared_ptr<RunningApplication>> applications();
    // The application of that pid, while it runs; nullptr otherwise.
    std::shared_ptr<RunningApplication> application(std::int32_t pid);

    // ---- Changes of a live desktop (main thread; std::logic_error on another form) ----

    // Edits the world and announces what changed: displays connected, removed, moved or
    // rearranged, or a visible frame changed: screenParametersChanged; applications launched,
    // quit, activated, hidden, shown: the workspace's events; the current Space:
    // activeSpaceChanged; screens asleep or awake: screensDidSleep/screensDidWake.
    void change(const std::function<void(DesktopWorld &)> &edit);
    // The world becomes `next` (a rewritten description), as one change.
    void takeOver(DesktopWorld next);
    // The pointer (list space) and the pressed buttons: a change that announces nothing, so
    // that a stream of pointer moves costs no comparison of the worlds.
    void movePointer(Point pointer, std::uint32_t pressedButtons);
    // A change another process makes to its own windows (an application answering
    // Accessibility: moved, minimised, raised, closed): any thread, and nothing is announced.
    // `edit` gets the world and the place of the window in its list; false when no window has
    // that number (nothing is changed then).
    bool editWindow(std::uint32_t number,
                    const std::function<void(DesktopWorld &, std::size_t)> &edit);
    // Launches the application (a pid of 0 takes the next free one); its object.
    std::shared_ptr<RunningApplication> launch(SimulatedApplication application);
    // False for a pid that does not run.
    bool quit(std::int32_t pid);
    bool activate(std::int32_t pid);
    bool setHidden(std::int32_t pid, bool hidden);
    // A window with a number never used before on this desktop; its number.
    std::uint32_t openWindow(SimulatedWindow window);
    // The system dock ends and, after the delay the script gives "systemDock" "restart" (none:
    // on the next turn), starts again with a new pid and applies its preference domain; in the
    // mode that ignores a hide, a hide takes effect only at the restart after the next. False
    // when the dock does not run.
    bool restartSystemDock();
    // The display shows the Space from now on (every display, where displays share their
    // Spaces). False for a display that is not there, or Space 0.
    bool switchSpace(std::uint32_t displayID, std::uint32_t space);
    // Runs `work` on the main loop at the monotonic moment (in every mode).
    void at(double monotonic, std::function<void()> work);
    // Follows the description file through a watch of its folder on the desktop's loop: each
    // time it is written, its world is taken over (a refused file is no desktop session). The
    // watch lasts as long as the desktop. False when the folder cannot be watched.
    //
    // A lost watch (the folder removed, events overflowed) is made again after the pauses of
    // watchRenewalDelays, longer for each loss in a row; while the folder is missing its
    // nearest existing parent is watched instead, to hear it come back. Each renewal takes the
    // file in again, since what was written meanwhile was not heard.
    bool follow(std::shared_ptr<Files> files, Path file);
    // The same through a watch of the caller's (the record's), which holds the desktop weakly;
    // the desktop never cancels it. The watch must outlive the desktop (a record's does: its
    // seams hold the desktop), since a renewal made after a loss uses it.
    bool follow(FileWatch &watch, std::shared_ptr<Files> files, Path file);

    // Writes the system dock's preference domain, as it is now, to a real file in the format
    // (through the desktop's files, with mode 0600), so that code reading and watching the
    // dock's preference file runs against it. ENOENT when there is no readable domain, EINVAL
    // when a value has no property-list form; else what the write met.
    Result<void> writeDomainFile(const Path &file, PropertyList::Format format);

    // Tells `onMain` on a later turn of the loop (in every mode) that the world changed: any
    // change above but the pointer's, including the windows another thread edits. The changes
    // made before that turn are told once, so a burst of them costs one call. Until the
    // subscription ends. Main thread.
    Subscription watchChanges(std::function<void()> onMain);

    // ---- System events ----
    Subscription subscribe(SystemEvent event, std::function<void(const SystemEventInfo &)> onMain);
    // Delivers to the subscribers on a later turn of the loop, in every mode. Any thread.
    void post(SystemEvent event, SystemEventInfo info = {});

    // ---- Distributed notifications: every process over this desktop sees every note ----
    Subscription observe(std::string name, std::function<void(const DistributedNote &)> onMain);
    // Delivered at once, in the order observed.
    void deliver(const DistributedNote &note);

    // ---- Dialogs: answers the test queues, taken in order ----
    struct QueuedAlert {
        AlertAnswer answer;
        // Virtual seconds the alert stays open before it is answered.
        double openFor = 0;
    };
    void queueAlert(QueuedAlert alert);
    // Nothing: the panel is cancelled.
    void queuePanel(std::optional<std::vector<Path>> chosen);
    std::optional<QueuedAlert> takeAlert();
    // Modal alerts open now: the dialogs hold one while the loop turns until it is answered.
    int openModalAlerts() const { return openModalAlerts_; }
    Subscription holdModalAlert() {
        ++openModalAlerts_;
        return Subscription([this] { --openModalAlerts_; });
    }
    // The outer optional is "one was queued".
    std::optional<std::optional<std::vector<Path>>> takePanel();

  private:
    struct Held {
        std::mutex mutex;
        int holds = 0;
        std::shared_ptr<const DesktopWorld> world;
    };
    struct Hub;
    struct Following;

    std::shared_ptr<const DesktopWorld> read() const;
    void requireLive(const char *what) const;
    std::shared_ptr<RunningApplication> objectFor(const SimulatedApplication &application);
    void announce(const DesktopWorld &before, const DesktopWorld &after);
    // Posts the one call of the change watchers, unless one is already on its way. Any thread.
    void tellWatchers();
    void relaunchSystemDock();
    // Watches the description's folder, else its nearest existing parent; true for the folder.
    bool watchDescription(const std::shared_ptr<Following> &following);
    void descriptionChanged(const std::shared_ptr<Following> &following, const FileChange &change,
                            bool ofFolder);
    void renewDescriptionWatch(const std::shared_ptr<Following> &following);

    Source source_;
    CallLog log_;
    Script script_;
    // Shared with the holds, which may end after the desktop.
    std::shared_ptr<Held> held_ = std::make_shared<Held>();

    // The live form.
    MainLoop *loop_ = nullptr;
    Clock *clock_ = nullptr;
    std::shared_ptr<Files> files_;
    mutable std::mutex liveMutex_;
    // Held from reading the world to storing its changed copy, so that a change made on another
    // thread (editWindow) is never lost.
    std::recursive_mutex changeMutex_;
    std::shared_ptr<const DesktopWorld> live_; // guarded by liveMutex_
    // The object of each running application, by pid. Guarded by liveMutex_.
    std::map<std::int32_t, std::shared_ptr<RunningApplication>> objects_;
    std::uint32_t highestWindow_ = 0;
    std::shared_ptr<Hub> hub_;
    std::deque<QueuedAlert> alerts_;
    std::deque<std::optional<std::vector<Path>>> panels_;
    int openModalAlerts_ = 0;
    std::unique_ptr<FileWatch> followed_;
    std::shared_ptr<Following> following_;
};

// The frame of the display that holds the menu bar, the first with a screen, in its own points
// from its corner; empty when there is none. Held weakly, for the menu host to ask as menus open.
std::function<Rect()> menuBarFrame(std::weak_ptr<Desktop> desktop);

} // namespace moorlane::platform::sim

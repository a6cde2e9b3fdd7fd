/*
 * Answers questions about a simulated desktop from a world value. A read desktop gets that world
 * from its source at each question, unless a hold keeps one reading; a live desktop publishes an
 * immutable snapshot and replaces it whole. Most live edits go through change(), which copies the
 * snapshot, edits the copy, swaps it in, and then compares the two worlds to post system events
 * through the loop. Writers take changeMutex_ before liveMutex_, and readers need the second
 * alone. Application handles, delayed work and file watches hold the desktop weakly, so they may
 * outlast it and then do nothing.
 */
#include "platform/sim/Desktop.h"

#include "platform/files/FileWatch.h"
#include "platform/files/Files.h"
#include "platform/files/WatchRenewal.h"
#include "platform/linux/LinuxFileWatch.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/sim/DesktopFile.h"

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <variant>

namespace moorlane::platform::sim {

// Subscribers of the live desktop: system events and distributed notes. Shared with the
// subscriptions, which may end after the desktop.
struct Desktop::Hub {
    // Handlers by key (an event, a note's name), in the order they were added.
    template <typename Value> struct Registry {
        using Handler = std::function<void(const Value &)>;
        // Ids only grow, so the map's order is the order of adding and an ended subscription
        // cannot remove a later handler. The registry takes no lock, so subscriptions have to
        // begin and end on the thread that runs the handlers.
        int next = 0;
        std::map<int, std::pair<std::string, std::shared_ptr<Handler>>> entries;

        // The handlers of the key now: one that is removed while they run is still called
        // this once, as a delivery already under way.
        std::vector<std::shared_ptr<Handler>> of(const std::string &key) const {
            std::vector<std::shared_ptr<Handler>> found;
            for (const auto &[id, entry] : entries) {
                if (entry.first == key) {
                    found.push_back(entry.second);
                }
            }
            return found;
        }
    };
    Registry<SystemEventInfo> events;
    Registry<DistributedNote> notes;
    // The change watchers, under one key. Counted apart, so that a change made on another
    // thread can tell whether anyone watches without reading the registry.
    Registry<std::monostate> changes;
    // Raised before a watcher is registered and lowered after it is removed, so it is never below
    // the number of registered watchers.
    std::atomic<int> changeWatchers{0};
    // A call of the watchers is posted and has not run yet.
    std::atomic<bool> changeTold{false};

    // Adds the handler to the registry of `hub`; the subscription removes it.
    template <typename Value>
    static Subscription add(const std::shared_ptr<Hub> &hub, Registry<Value> Hub::*registry,
                            std::string key, std::function<void(const Value &)> handler) {
        // The registry is chosen by a pointer to member, so one function serves events, notes and
        // change watchers alike.
        auto &entries = (*hub).*registry;
        const int id = entries.next++;
        entries.entries.emplace(
            id, std::pair{std::move(key), std::make_shared<std::function<void(const Value &)>>(
                                              std::move(handler))});
        // The hub is held weakly: a subscription that ends after the desktop finds no hub and has
        // nothing to remove.
        return Subscription([weak = std::weak_ptr(hub), registry, id] {
            if (const auto alive = weak.lock()) {
                ((*alive).*registry).entries.erase(id);
            }
        });
    }
};

namespace {

// The registry is keyed by strings, so an event is filed under its enum number written out.
std::string eventKey(SystemEvent event) { return std::to_string(static_cast<int>(event)); }

// One running application as the workspace hands it out. On a live desktop its flags follow
// the world until it quits; a read desktop makes a new one at each question.
class DesktopApplication final : public RunningApplication {
  public:
    DesktopApplication(std::weak_ptr<Desktop> desktop, SimulatedApplication facts)
        : desktop_(std::move(desktop)), facts_(std::move(facts)) {}

    std::int32_t pid() const override { return facts_.pid; }
    std::optional<std::string> bundleID() const override { return facts_.bundleID; }
    std::optional<std::string> localizedName() const override { return facts_.name; }
    std::optional<Path> bundlePath() const override {
        if (!facts_.bundlePath) {
            return std::nullopt;
        }
        return Path(*facts_.bundlePath);
    }
    // An application may change its policy while it runs (an agent that opens a window).
    ActivationPolicy policy() const override {
        // The snapshot has to stay in a local for as long as `found` is used, because `found`
        // points into it. After the application has quit, or when the world no longer lists the
        // pid, the answer falls back to the policy this object was made with.
        const auto world = current();
        const SimulatedApplication *found = world ? world->application(facts_.pid) : nullptr;
        return found != nullptr ? found->policy : facts_.policy;
    }
    std::optional<double> launchDate() const override { return facts_.launchDate; }
    bool isActive() const override {
        const auto world = current();
        // An empty activeApplication equals no pid, so the answer is false when nothing is active,
        // and also once current() has no world to give.
        return world && world->input.activeApplication == facts_.pid;
    }
    bool isHidden() const override {
        const auto world = current();
        const SimulatedApplication *found = world ? world->application(facts_.pid) : nullptr;
        return found != nullptr && found->hidden;
    }
    bool isTerminated() const override { return terminated_; }

    bool activate() override {
        return act("activate",
                   [](Desktop &desktop, std::int32_t pid) { return desktop.activate(pid); });
    }
    bool activateFrom(const RunningApplication &from) override {
        // The application that gives way does not affect the outcome. The call differs from
        // activate() in the name it is logged and scripted under.
        static_cast<void>(from);
        return act("activateFrom",
                   [](Desktop &desktop, std::int32_t pid) { return desktop.activate(pid); });
    }
    void yieldActivation(const RunningApplication &to) override {
        // This is recorded and changes nothing in the world; the activation that may follow is a
        // call of its own.
        if (const auto desktop = desktop_.lock()) {
            desktop->log().record({"workspace",
                                   "yieldActivation",
                                   {std::to_string(facts_.pid), std::to_string(to.pid())}});
        }
    }
    bool hide() override {
        return act("hide",
                   [](Desktop &desktop, std::int32_t pid) { return desktop.setHidden(pid, true); });
    }
    bool unhide() override {
        return act("unhide", [](Desktop &desktop, std::int32_t pid) {
            return desktop.setHidden(pid, false);
        });
    }
    bool terminate() override {
        return act("terminate",
                   [](Desktop &desktop, std::int32_t pid) { return desktop.quit(pid); });
    }
    bool forceTerminate() override {
        // Ends the application just as terminate() does, but under its own name, so that a script
        // can treat the two differently.
        return act("forceTerminate",
                   [](Desktop &desktop, std::int32_t pid) { return desktop.quit(pid); });
    }

    // Set by Desktop::announce() before the termination event is posted, so a subscriber that
    // receives the event already sees isTerminated() as true. It is not set back: a later launch
    // with the same pid gets a new object.
    void markTerminated() { terminated_ = true; }

  private:
    // The world this object is part of; nothing once it quit or the desktop is gone.
    std::shared_ptr<const DesktopWorld> current() const {
        const auto desktop = desktop_.lock();
        if (!desktop || terminated_) {
            return nullptr;
        }
        return desktop->world();
    }

    // Logs the call under "workspace" {pid, bundle identifier}; a live desktop carries it out,
    // after the script's latency, unless the script refuses it.
    template <typename Change> bool act(const char *name, Change change) {
        const auto desktop = desktop_.lock();
        if (!desktop) {
            return false;
        }
        std::vector<std::string> arguments{std::to_string(facts_.pid),
                                           facts_.bundleID.value_or("")};
        // A read desktop has no world to edit, so the call is logged and reported as done without
        // any effect.
        if (!desktop->isLive()) {
            desktop->log().record({"workspace", name, std::move(arguments)});
            return true;
        }
        // The script is consulted before the terminated flag is looked at, so it sees calls on an
        // application that has quit as well. Both cases are logged as "refused".
        const ScriptEffect effect = desktop->script().consult("workspace", name, facts_.pid);
        if (terminated_ || effect.refuse) {
            desktop->log().record({"workspace", name, std::move(arguments), "refused"});
            return false;
        }
        desktop->log().record({"workspace", name, std::move(arguments)});
        // With a latency the caller gets true at once, before the change has run, and the later
        // outcome is dropped. The work captures the pid and a weak desktop rather than this
        // object, which may be gone by then.
        if (effect.latency > 0) {
            desktop->at(desktop->clock()->monotonic() + effect.latency,
                        [weak = desktop_, pid = facts_.pid, change] {
                            if (const auto later = weak.lock()) {
                                change(*later, pid);
                            }
                        });
            return true;
        }
        return change(*desktop, facts_.pid);
    }

    std::weak_ptr<Desktop> desktop_;
    const SimulatedApplication facts_;
    std::atomic<bool> terminated_{false};
};

// Both parts must match: when pid 500 passes from one bundle identifier to another, announce()
// sees one application quit and another launch.
bool sameApplication(const SimulatedApplication &a, const SimulatedApplication &b) {
    return a.pid == b.pid && a.bundleID == b.bundleID;
}

// What of the displays a program would see changed (a Space switch is an event of its own).
bool displaysDiffer(const DesktopWorld &before, const DesktopWorld &after) {
    // Takes its arguments by value because it clears the Space in both copies before comparing
    // them.
    const auto differ = [](SimulatedDisplay a, SimulatedDisplay b) {
        a.space.reset();
        b.space.reset();
        return a != b;
    };
    if (before.displays.size() != after.displays.size()) {
        return true;
    }
    for (std::size_t index = 0; index < after.displays.size(); ++index) {
        if (differ(before.displays[index], after.displays[index])) {
            return true;
        }
    }
    // The visible frame is asked of the world, so it can change while the display entries stay
    // equal. By this point the displays match apart from their Space, which is why the same entry
    // can be put to both worlds.
    for (const SimulatedDisplay &display : after.displays) {
        if (before.visibleFrame(display) != after.visibleFrame(display)) {
            return true;
        }
    }
    return false;
}

// Whether any display that is there before and after shows another Space.
bool spacesDiffer(const DesktopWorld &before, const DesktopWorld &after) {
    if (before.activeSpace != after.activeSpace || before.separateSpaces != after.separateSpaces) {
        return true;
    }
    for (const SimulatedDisplay &display : after.displays) {
        const SimulatedDisplay *was = before.display(display.id);
        // A display that was not there before is skipped; displaysDiffer() reports its arrival
        // through the differing count or entry.
        if (was != nullptr && before.spaceShown(*was) != after.spaceShown(display)) {
            return true;
        }
    }
    return false;
}

// Moves the windows of the pid, and the key window among them, from `world` into `next`, in
// front: they are the application's own panels, above the described windows.
void keepWindows(const DesktopWorld &world, DesktopWorld &next, std::int32_t pid) {
    // Collected first and inserted in one go, so that the windows keep their order among
    // themselves. If the key window belongs to another pid, the key window of `next` is left as it
    // is.
    std::vector<SimulatedWindow> kept;
    for (const SimulatedWindow &window : world.windows) {
        if (window.pid != pid) {
            continue;
        }
        kept.push_back(window);
        if (world.input.keyWindow == window.number) {
            next.input.keyWindow = window.number;
        }
    }
    next.windows.insert(next.windows.begin(), kept.begin(), kept.end());
}

// The pid's windows in front of every other window of their levels, in the order they had among
// themselves: an application that comes forward brings its windows with it.
void bringForward(DesktopWorld &world, std::int32_t pid) {
    // Example, front to back: C on layer 20, A and then B1, B2 on layer 0. Bringing B forward
    // takes out B1 and B2; B2 goes in before A, then B1 before B2, giving C, B1, B2, A. C keeps
    // its place because its layer is higher.
    std::vector<SimulatedWindow> own;
    std::erase_if(world.windows, [&own, pid](const SimulatedWindow &window) {
        if (window.pid != pid) {
            return false;
        }
        own.push_back(window);
        return true;
    });
    // The backmost first, so that each one after it lands in front of it.
    for (auto it = own.rbegin(); it != own.rend(); ++it) {
        // Searched again for each window, since an insertion invalidates iterators into the
        // vector. When the remaining windows are all on higher layers this is the end, and the
        // window goes last.
        const auto front =
            std::find_if(world.windows.begin(), world.windows.end(),
                         [&](const SimulatedWindow &other) { return other.layer <= it->layer; });
        world.windows.insert(front, *it);
    }
}

bool allAsleep(const DesktopWorld &world) {
    // Without the check for an empty list a desktop with no displays would count as asleep,
    // because all_of is true for an empty range.
    return !world.displays.empty() &&
           std::all_of(world.displays.begin(), world.displays.end(),
                       [](const SimulatedDisplay &display) { return display.asleep; });
}

} // namespace

Desktop::Desktop(Source source) : source_(std::move(source)) {}

Desktop::~Desktop() = default;

std::shared_ptr<Desktop> Desktop::of(DesktopWorld world) {
    // The closure keeps the world and returns a copy at each reading, so a caller's copy can be
    // changed without affecting later ones.
    return std::make_shared<Desktop>([world = std::move(world)] { return world; });
}

std::shared_ptr<Desktop> Desktop::described(std::shared_ptr<Files> files, Path file) {
    // The file is read again at each question, so an edit to it shows at the next one unless a
    // hold is in force.
    auto desktop = std::make_shared<Desktop>(
        [files, file = std::move(file)] { return DesktopFile::read(*files, file); });
    desktop->files_ = std::move(files);
    return desktop;
}

// The loop and the clock are kept as plain pointers and must outlive the desktop. The files are
// shared.
std::shared_ptr<Desktop> Desktop::live(DesktopWorld world, MainLoop &loop, Clock &clock,
                                       std::shared_ptr<Files> files) {
    auto desktop = std::make_shared<Desktop>(Source());
    desktop->loop_ = &loop;
    desktop->clock_ = &clock;
    desktop->files_ = std::move(files);
    desktop->hub_ = std::make_shared<Hub>();
    desktop->log_.setClock(&clock);
    // Starts the count from the highest number in the described world, so that openWindow() cannot
    // hand out a number already in use.
    for (const SimulatedWindow &window : world.windows) {
        desktop->highestWindow_ = std::max(desktop->highestWindow_, window.number);
    }
    // A description that does not say what the dock started with is taken to show its present
    // preferences. Without this, relaunchSystemDock() would take a hide setting that was already
    // in force for a new one.
    if (world.systemDock && !world.systemDock->appliedPreferences) {
        world.systemDock->appliedPreferences = world.systemDock->preferences;
    }
    world.indexDisplays();
    desktop->live_ = std::make_shared<const DesktopWorld>(std::move(world));
    return desktop;
}

std::shared_ptr<const DesktopWorld> Desktop::read() const {
    auto world = std::make_shared<DesktopWorld>(source_());
    world->indexDisplays();
    return world;
}

std::shared_ptr<const DesktopWorld> Desktop::world() const {
    if (isLive()) {
        // The lock covers the copy of the pointer alone. The snapshot behind it is const, so the
        // caller reads it without a lock and keeps it alive even after a newer one is published.
        const std::lock_guard lock(liveMutex_);
        return live_;
    }
    Held &held = *held_;
    {
        const std::lock_guard lock(held.mutex);
        if (held.holds > 0 && held.world) {
            return held.world;
        }
    }
    // The source runs outside the lock, so a slow reading does not block other threads' questions
    // or the end of a hold.
    auto reading = read();
    const std::lock_guard lock(held.mutex);
    // No hold is in force, or the last one ended during the reading: the result goes to this
    // caller and is not kept.
    if (held.holds == 0) {
        return reading;
    }
    // Two threads may both have read; the first to arrive is the one every later question of
    // the hold sees.
    if (!held.world) {
        held.world = std::move(reading);
    }
    return held.world;
}

// Holds nest by counting: with two in force, ending one leaves the reading in place, and ending
// the second drops it, so that the next question reads afresh. No reading is made here; the first
// question under the hold makes it. On a live desktop world() returns before it looks at holds.
Subscription Desktop::hold() {
    {
        const std::lock_guard lock(held_->mutex);
        ++held_->holds;
    }
    // Shares the held state instead of pointing to the desktop, so a hold may end after the
    // desktop is gone.
    return Subscription([held = held_] {
        const std::lock_guard lock(held->mutex);
        if (--held->holds == 0) {
            held->world.reset();
        }
    });
}

// ---- Applications ----

std::shared_ptr<RunningApplication> Desktop::objectFor(const SimulatedApplication &application) {
    if (!isLive()) {
        return std::make_shared<DesktopApplication>(weak_from_this(), application);
    }
    // A live desktop hands out one object per running application, so callers can compare handles
    // and see the terminated flag change on the one they kept.
    const std::lock_guard lock(liveMutex_);
    auto &object = objects_[application.pid];
    // The lookup creates an empty entry for an unknown pid, which is filled here. An entry left by
    // another bundle identifier under the same pid is replaced.
    if (!object || object->bundleID() != application.bundleID) {
        object = std::make_shared<DesktopApplication>(weak_from_this(), application);
    }
    return object;
}

std::vector<std::shared_ptr<RunningApplication>> Desktop::applications() {
    std::vector<std::shared_ptr<RunningApplication>> running;
    for (const SimulatedApplication &application : world()->allApplications()) {
        running.push_back(objectFor(application));
    }
    return running;
}

std::shared_ptr<RunningApplication> Desktop::application(std::int32_t pid) {
    for (const SimulatedApplication &application : world()->allApplications()) {
        if (application.pid == pid) {
            return objectFor(application);
        }
    }
    return nullptr;
}

// ---- Changes ----

void Desktop::requireLive(const char *what) const {
    // Guards the methods that need the loop, the clock and the hub, which live() sets up. Calling
    // one on a read desktop is a programming error and throws, naming the method.
    if (!isLive()) {
        throw std::logic_error(std::string("sim::Desktop::") + what +
                               ": only a live desktop changes");
    }
}

// The edit works on a private copy, so readers see the old world or the finished new one, never a
// half-made state. If it throws, nothing is published. The edit must not itself change the
// desktop: its copy is already taken and would overwrite the inner change when it is published.
void Desktop::change(const std::function<void(DesktopWorld &)> &edit) {
    requireLive("change");
    // Held from reading the old world to publishing the new one. Without it two threads could copy
    // the same snapshot, and the later one would undo the earlier one's edit.
    std::unique_lock changing(changeMutex_);
    const std::shared_ptr<const DesktopWorld> before = world();
    auto after = std::make_shared<DesktopWorld>(*before);
    edit(*after);
    // A running dock shows what it started with, not what is written later.
    if (after->systemDock && !after->systemDock->appliedPreferences) {
        after->systemDock->appliedPreferences = after->systemDock->preferences;
    }
    after->indexDisplays();
    for (const SimulatedWindow &window : after->windows) {
        // Raised and never lowered, so the number of a closed window is not given out again.
        highestWindow_ = std::max(highestWindow_, window.number);
    }
    {
        const std::lock_guard lock(liveMutex_);
        live_ = after;
    }
    // The two worlds stay alive through their shared pointers, so they can be compared without the
    // lock; a change made meanwhile publishes a third world and leaves these as they are.
    changing.unlock();
    announce(*before, *after);
    tellWatchers();
}

// The lighter way to change a window: watchers are told, but no system events are worked out. An
// edit that touches applications, displays or Spaces belongs in change(), which announces them; so
// does one that brings in new window numbers, as the highest number is not updated here.
bool Desktop::editWindow(std::uint32_t number,
                         const std::function<void(DesktopWorld &, std::size_t)> &edit) {
    requireLive("editWindow");
    const std::lock_guard changing(changeMutex_);
    auto after = std::make_shared<DesktopWorld>(*world());
    const auto found =
        std::find_if(after->windows.begin(), after->windows.end(),
                     [number](const SimulatedWindow &window) { return window.number == number; });
    // The copy is discarded unpublished, and watchers hear nothing.
    if (found == after->windows.end()) {
        return false;
    }
    // The edit gets the whole world and an index into its windows. The index is stale once the
    // edit has inserted, removed or moved windows ahead of it.
    edit(*after, static_cast<std::size_t>(found - after->windows.begin()));
    after->indexDisplays();
    {
        const std::lock_guard lock(liveMutex_);
        live_ = std::move(after);
    }
    tellWatchers();
    return true;
}

// Compares two worlds and posts one event per difference: terminations first, then launches,
// hiding, activation, Spaces, sleep and display changes. Handlers run when the loop gets to them,
// so desktop.world() may by then be newer than `after`.
void Desktop::announce(const DesktopWorld &before, const DesktopWorld &after) {
    const auto previous = before.allApplications();
    const auto now = after.allApplications();
    const auto contains = [](const std::vector<SimulatedApplication> &list,
                             const SimulatedApplication &application) {
        return std::any_of(list.begin(), list.end(), [&](const SimulatedApplication &other) {
            return sameApplication(other, application);
        });
    };
    for (const SimulatedApplication &gone : previous) {
        if (contains(now, gone)) {
            continue;
        }
        // The object handed out earlier is taken out of the table, so the event carries the handle
        // that callers already hold and a reused pid starts with a fresh one.
        std::shared_ptr<RunningApplication> object;
        {
            const std::lock_guard lock(liveMutex_);
            const auto found = objects_.find(gone.pid);
            if (found != objects_.end() && found->second->bundleID() == gone.bundleID) {
                object = found->second;
                objects_.erase(found);
            }
        }
        // Nobody had asked for this application, so an object is made now for the event to carry.
        if (!object) {
            object = std::make_shared<DesktopApplication>(weak_from_this(), gone);
        }
        // The cast holds because objectFor() fills the table with DesktopApplication objects and
        // the line above makes one too.
        static_cast<DesktopApplication &>(*object).markTerminated();
        post(SystemEvent::applicationTerminated, {object});
    }
    for (const SimulatedApplication &added : now) {
        if (!contains(previous, added)) {
            post(SystemEvent::applicationLaunched, {objectFor(added)});
        }
    }
    for (const SimulatedApplication &application : now) {
        const SimulatedApplication *was = before.application(application.pid);
        // An application that launches already hidden gets the launch event alone; hiding is
        // reported for one present in both worlds.
        const bool kept = was != nullptr && sameApplication(*was, application);
        if (kept && was->hidden != application.hidden) {
            post(application.hidden ? SystemEvent::applicationHidden
                                    : SystemEvent::applicationUnhidden,
                 {objectFor(application)});
        }
    }
    // Reported when another application becomes active. When the active one quits or hides and
    // none takes its place, activeApplication is empty and no event is posted.
    if (after.input.activeApplication &&
        after.input.activeApplication != before.input.activeApplication) {
        if (const SimulatedApplication *active =
                after.application(*after.input.activeApplication)) {
            post(SystemEvent::applicationActivated, {objectFor(*active)});
        }
    }
    if (spacesDiffer(before, after)) {
        post(SystemEvent::activeSpaceChanged);
    }
    // Sleep is a matter of the whole set: with two displays, the first to fall asleep posts
    // nothing and the second posts screensDidSleep. The first to wake then posts screensDidWake.
    if (allAsleep(before) != allAsleep(after)) {
        post(allAsleep(after) ? SystemEvent::screensDidSleep : SystemEvent::screensDidWake);
    }
    if (displaysDiffer(before, after)) {
        post(SystemEvent::screenParametersChanged);
    }
}

// Publishes a new snapshot without announcing it or telling the watchers, so pointer movement puts
// no work on the loop. Code that needs the position has to ask for the world.
void Desktop::movePointer(Point pointer, std::uint32_t pressedButtons) {
    requireLive("movePointer");
    const std::lock_guard changing(changeMutex_);
    auto after = std::make_shared<DesktopWorld>(*world());
    after->input.pointer = pointer;
    after->input.pressedButtons = pressedButtons;
    const std::lock_guard lock(liveMutex_);
    live_ = std::move(after);
}

// Replaces the whole world as one change, so the events come from the comparison in change(): an
// application found in both worlds carries on without a launch or a termination.
void Desktop::takeOver(DesktopWorld next) {
    change([&next](DesktopWorld &world) {
        // This process's own applications are not described in the file; they run on.
        for (const SimulatedApplication &application : world.applications) {
            // Where the new description has an application with the same pid, that entry wins, and
            // the old one is not carried over with its windows.
            if (application.resident && next.application(application.pid) == nullptr) {
                next.applications.push_back(application);
                keepWindows(world, next, application.pid);
            }
        }
        world = std::move(next);
    });
}

std::shared_ptr<RunningApplication> Desktop::launch(SimulatedApplication application) {
    requireLive("launch");
    if (application.pid <= 0) {
        // Chosen pids start above 1000: the first is 1001 when nothing runs higher, and with 1200
        // running it is 1201.
        std::int32_t highest = 1000;
        for (const SimulatedApplication &running : world()->allApplications()) {
            highest = std::max(highest, running.pid);
        }
        application.pid = highest + 1;
    }
    if (!application.launchDate) {
        application.launchDate = clock_->wall();
    }
    // Copied out because the application is moved into the world below.
    const std::int32_t pid = application.pid;
    change([&](DesktopWorld &world) {
        // A pid in use ends the application that had it.
        std::erase_if(world.applications,
                      [pid](const SimulatedApplication &other) { return other.pid == pid; });
        world.applications.push_back(std::move(application));
    });
    // The parameter hides the method of the same name, hence the explicit this. The object
    // returned is the one that the launch event carries.
    return this->application(pid);
}

bool Desktop::quit(std::int32_t pid) {
    requireLive("quit");
    const auto before = world();
    // The system dock is not removed from the world: its pid becomes 0, which means not running,
    // and its preferences stay for the next start. The test for a positive pid keeps quit(0) from
    // matching a dock that is already stopped.
    if (before->systemDock && before->systemDock->pid == pid && pid > 0) {
        change([](DesktopWorld &world) { world.systemDock->pid = 0; });
        return true;
    }
    if (before->application(pid) == nullptr) {
        return false;
    }
    change([pid](DesktopWorld &world) {
        std::erase_if(world.applications,
                      [pid](const SimulatedApplication &other) { return other.pid == pid; });
        // The windows go with the application in the same change, so no published world shows
        // windows whose owner has quit.
        std::erase_if(world.windows,
                      [pid](const SimulatedWindow &window) { return window.pid == pid; });
        if (world.input.activeApplication == pid) {
            world.input.activeApplication.reset();
        }
    });
    return true;
}

bool Desktop::activate(std::int32_t pid) {
    requireLive("activate");
    if (world()->application(pid) == nullptr) {
        return false;
    }
    // Activation also unhides, so activating a hidden application posts applicationUnhidden and
    // then applicationActivated. One that is active already posts no activation, but its windows
    // still come to the front.
    change([pid](DesktopWorld &world) {
        world.input.activeApplication = pid;
        if (SimulatedApplication *found = world.application(pid)) {
            found->hidden = false;
        }
        bringForward(world, pid);
    });
    return true;
}

bool Desktop::setHidden(std::int32_t pid, bool hidden) {
    requireLive("setHidden");
    if (world()->application(pid) == nullptr) {
        return false;
    }
    change([pid, hidden](DesktopWorld &world) {
        world.application(pid)->hidden = hidden;
        // Hiding the active application leaves none active. Its windows remain in the list.
        if (hidden && world.input.activeApplication == pid) {
            world.input.activeApplication.reset();
        }
    });
    return true;
}

std::uint32_t Desktop::openWindow(SimulatedWindow window) {
    requireLive("openWindow");
    // Numbers run up to 2^32 - 1 and are never given twice on one desktop.
    if (highestWindow_ == 0xffffffffu) {
        throw std::overflow_error("sim::Desktop::openWindow: no window number is left");
    }
    // With 41 as the highest number so far the window gets 42; change() then records 42, so the
    // next one gets 43. A number the caller had set is overwritten.
    window.number = highestWindow_ + 1;
    const std::uint32_t number = window.number;
    // The list runs front to back, so inserting at the beginning puts the window in front.
    change([&window](DesktopWorld &world) { world.windows.insert(world.windows.begin(), window); });
    return number;
}

bool Desktop::switchSpace(std::uint32_t displayID, std::uint32_t space) {
    requireLive("switchSpace");
    if (space == 0 || world()->display(displayID) == nullptr) {
        return false;
    }
    change([displayID, space](DesktopWorld &world) {
        // With separate Spaces the switch concerns the one display. Otherwise there is one Space
        // for the whole desktop, and the display identifier has served only to check that the
        // display exists.
        if (world.separateSpaces) {
            for (SimulatedDisplay &display : world.displays) {
                if (display.id == displayID) {
                    display.space = space;
                }
            }
        } else {
            world.activeSpace = space;
        }
    });
    return true;
}

// Takes the dock down at once and brings it back through the loop after the script's latency. True
// means that the restart has begun; until relaunchSystemDock() runs, the world shows a dock with
// pid 0.
bool Desktop::restartSystemDock() {
    requireLive("restartSystemDock");
    const auto before = world();
    if (!before->systemDock || before->systemDock->pid <= 0) {
        return false;
    }
    const ScriptEffect effect = script_.consult("systemDock", "restart");
    change([](DesktopWorld &world) {
        // Remembered so that the new dock gets a pid above the old one and a restart can be told
        // from a dock that kept running.
        world.systemDock->lastPID = world.systemDock->pid;
        world.systemDock->pid = 0;
    });
    at(clock_->monotonic() + effect.latency, [weak = weak_from_this()] {
        if (const auto desktop = weak.lock()) {
            desktop->relaunchSystemDock();
        }
    });
    return true;
}

void Desktop::relaunchSystemDock() {
    change([](DesktopWorld &world) {
        // The world may have been replaced during the latency by one without a dock.
        if (!world.systemDock) {
            return;
        }
        std::int32_t highest = 199;
        for (const SimulatedApplication &application : world.applications) {
            highest = std::max(highest, application.pid);
        }
        SimulatedSystemDock &dock = *world.systemDock;
        // Above the running applications and the dock's own last pid: with applications up to 150
        // and a last pid of 310 the new one is 311. With nothing higher than 199 it is 200.
        dock.pid = std::max(highest, dock.lastPID) + 1;
        const RawValue written = dock.preferences.value_or(RawValue(RawValue::Dictionary{}));
        // A separate copy, so that holding the hide back alters what the dock shows and not the
        // preferences as written.
        RawValue applied = written;
        const RawValue *hide = written.find("autohide");
        const RawValue *shownHide =
            dock.appliedPreferences ? dock.appliedPreferences->find("autohide") : nullptr;
        // True when the written preferences ask for hiding and those the dock last applied did
        // not. A missing key counts as not hiding on either side.
        const bool newHide = hide != nullptr && hide->boolean() == true &&
                             !(shownHide != nullptr && shownHide->boolean() == true);
        // A dock in that mode shows itself through the first restart after a hide.
        if (dock.ignoresHide && newHide && !dock.hideHeldBack) {
            (*applied.dictionary())["autohide"] = false;
            // Traced for a dock that ignores the hide, with autohide newly written as true: the
            // first restart applies false and sets this flag. At the second the applied value is
            // still false, so newHide is true again, but the flag is set, so true is applied and
            // the flag is cleared.
            dock.hideHeldBack = true;
        } else {
            dock.hideHeldBack = false;
        }
        if (applied.dictionary() != nullptr) {
            const RawValue *appliedHide = applied.find("autohide");
            const bool hides = appliedHide != nullptr && appliedHide->boolean() == true;
            // The band is held from the restart at which hiding takes effect and through later
            // ones while hiding lasts. A restart that holds the hide back applies false, so the
            // band is not held then.
            dock.bandHeld = dock.keepsBandAfterHide && hides && (newHide || dock.bandHeld);
            // Has to come after newHide is worked out, because shownHide points into the value
            // replaced here.
            dock.appliedPreferences = std::move(applied);
        }
    });
}

// Turns a point on the monotonic clock into the delay the loop expects. The returned WorkItem is
// dropped, which does not cancel the work, so callers capture the desktop weakly.
void Desktop::at(double monotonic, std::function<void()> work) {
    requireLive("at");
    loop_->postAfter(monotonic - clock_->monotonic(), std::move(work), RunLoopModes::common);
}

// What follows the description file: the watch it goes through and how often in a row it was
// lost.
struct Desktop::Following {
    // Borrowed: it belongs to followed_ when the desktop made the watch itself, otherwise to the
    // caller, who must keep it alive while it is followed.
    FileWatch *watch = nullptr;
    std::shared_ptr<Files> files;
    Path file;
    // Empty when neither the folder nor a parent could be watched.
    std::optional<WatchId> current;
    std::size_t losses = 0;
    WorkItem renewal;
};

bool Desktop::follow(std::shared_ptr<Files> files, Path file) {
    requireLive("follow");
    auto watch = std::make_unique<LinuxFileWatch>(*loop_);
    if (!follow(*watch, std::move(files), std::move(file))) {
        return false;
    }
    // Stored after the switch has succeeded. A failure destroys the new watch and leaves the
    // earlier one at work; on success the old watch is released once following_ no longer refers
    // to it.
    followed_ = std::move(watch);
    return true;
}

// Begins to listen without reading the file, so the world stays as it is until the first change is
// reported. If the folder cannot be watched, whatever was followed before goes on.
bool Desktop::follow(FileWatch &watch, std::shared_ptr<Files> files, Path file) {
    requireLive("follow");
    auto following = std::make_shared<Following>();
    following->watch = &watch;
    following->files = std::move(files);
    following->file = std::move(file);
    // Only the folder itself counts as followed at the start; its parents serve a renewal.
    const auto id = watch.watchFolder(
        following->file.parent_path(), Deliver{},
        [weak = weak_from_this(), of = std::weak_ptr(following)](const FileChange &change) {
            const auto desktop = weak.lock();
            const auto following = of.lock();
            if (desktop && following) {
                desktop->descriptionChanged(following, change, true);
            }
        });
    if (!id) {
        return false;
    }
    following->current = id;
    // The earlier file's pending renewal must not run. Events that its watch may still deliver are
    // dropped by the check at the top of descriptionChanged().
    if (following_) {
        following_->renewal.cancel();
    }
    following_ = std::move(following);
    return true;
}

// Watches the file's folder or, failing that, the nearest parent that can be watched: for
// /a/b/world it tries /a/b, then /a, then /. True means the folder itself is watched, so that
// changes to the file will be heard.
bool Desktop::watchDescription(const std::shared_ptr<Following> &following) {
    const Path folder = following->file.parent_path();
    for (Path candidate = folder;; candidate = candidate.parent_path()) {
        // Captured by the callback, so that an event from a parent is taken as a hint to try again
        // and not matched against the file's name.
        const bool ofFolder = candidate == folder;
        const auto id = following->watch->watchFolder(
            candidate, Deliver{},
            [weak = weak_from_this(), of = std::weak_ptr(following),
             ofFolder](const FileChange &change) {
                const auto desktop = weak.lock();
                const auto following = of.lock();
                if (desktop && following) {
                    desktop->descriptionChanged(following, change, ofFolder);
                }
            });
        if (id) {
            following->current = id;
            return ofFolder;
        }
        // A root is its own parent and a relative path ends up empty; without this test the climb
        // would not end.
        if (candidate == candidate.parent_path() || candidate.empty()) {
            following->current.reset();
            return false;
        }
    }
}

void Desktop::descriptionChanged(const std::shared_ptr<Following> &following,
                                 const FileChange &change, bool ofFolder) {
    // Only the latest follow() counts: a callback that belongs to an earlier one is ignored.
    if (following != following_) {
        return;
    }
    if (change.kind == FileChange::Kind::watchLost) {
        // Made again after a pause that grows while the watch keeps being lost, so that a
        // folder that cannot be watched costs no busy loop.
        const double pause =
            watchRenewalDelays[std::min(following->losses, watchRenewalDelays.size() - 1)];
        // Counted after the pause is chosen, so the first loss uses the first delay. Once the
        // losses run past the table, its last entry is used each time.
        ++following->losses;
        // Keeps at most one renewal waiting, however many losses arrive in the meantime.
        following->renewal.cancel();
        following->renewal = loop_->postAfter(
            pause,
            [weak = weak_from_this(), of = std::weak_ptr(following)] {
                const auto desktop = weak.lock();
                const auto following = of.lock();
                if (desktop && following) {
                    desktop->renewDescriptionWatch(following);
                }
            },
            RunLoopModes::common);
        return;
    }
    if (!ofFolder) {
        // Something changed in a parent of the missing folder: it may be back, with the file.
        renewDescriptionWatch(following);
        return;
    }
    // An overflow may have dropped the event of the file itself.
    if (change.rawName == following->file.filename().native() ||
        change.kind == FileChange::Kind::overflow) {
        takeOver(DesktopFile::read(*following->files, following->file));
    }
}

void Desktop::renewDescriptionWatch(const std::shared_ptr<Following> &following) {
    // The old watch is given up before a new one is made, so a change is not reported through
    // both.
    if (following->current) {
        following->watch->cancel(*following->current);
    }
    // Watching comes before reading: a write that falls between the two is then reported by the
    // watch, while in the opposite order it would be missed. The losses are cleared only when the
    // folder itself is watched, so pauses keep growing while just a parent is.
    if (watchDescription(following)) {
        following->losses = 0;
    }
    // What was written while nothing was heard.
    takeOver(DesktopFile::read(*following->files, following->file));
}

// Writes the dock's preferences as they stand in the world, which may be newer than those the
// running dock has applied. Without a dock or preferences the answer is ENOENT.
Result<void> Desktop::writeDomainFile(const Path &file, PropertyList::Format format) {
    const auto current = world();
    if (!current->systemDock || !current->systemDock->preferences) {
        return SystemError::fromErrno(ENOENT);
    }
    Bytes bytes;
    try {
        // Converted in full before the file is touched, so a failed conversion leaves an existing
        // file as it was.
        bytes = PropertyList::write(*current->systemDock->preferences, format);
    } catch (const PropertyListError &) {
        // A value no property list can hold (the description's null, say): no file is written.
        return SystemError::fromErrno(EINVAL);
    }
    // Uses the desktop's files when it has them, otherwise a local object that lives to the end of
    // the function. The mode gives the owner alone read and write access.
    Files *through = files_.get();
    LinuxFiles own;
    return (through != nullptr ? *through : static_cast<Files &>(own))
        .replace(file, bytes, ReplaceOptions{.mode = 0600});
}

// ---- Events and notes ----

Subscription Desktop::subscribe(SystemEvent event,
                                std::function<void(const SystemEventInfo &)> onMain) {
    requireLive("subscribe");
    return Hub::add(hub_, &Hub::events, eventKey(event), std::move(onMain));
}

void Desktop::post(SystemEvent event, SystemEventInfo info) {
    requireLive("post");
    // The subscribers are looked up when the event is delivered: one that ended meanwhile
    // hears nothing.
    loop_->post(
        [weak = std::weak_ptr(hub_), key = eventKey(event), info = std::move(info)] {
            // Once the desktop is gone, an event still waiting in the loop is delivered to nobody.
            if (const auto hub = weak.lock()) {
                for (const auto &handler : hub->events.of(key)) {
                    (*handler)(info);
                }
            }
        },
        RunLoopModes::common);
}

Subscription Desktop::observe(std::string name,
                              std::function<void(const DistributedNote &)> onMain) {
    requireLive("observe");
    return Hub::add(hub_, &Hub::notes, std::move(name), std::move(onMain));
}

// The count goes up before the handler is registered and down after it is removed. A change on
// another thread may thus post a call that finds no handler, but cannot miss one that is
// registered.
Subscription Desktop::watchChanges(std::function<void()> onMain) {
    requireLive("watchChanges");
    ++hub_->changeWatchers;
    Subscription added =
        Hub::add(hub_, &Hub::changes, std::string(),
                 std::function<void(const std::monostate &)>(
                     [onMain = std::move(onMain)](const std::monostate &) { onMain(); }));
    return Subscription(
        [weak = std::weak_ptr(hub_), added = std::make_shared<Subscription>(std::move(added))] {
            added->reset();
            if (const auto hub = weak.lock()) {
                --hub->changeWatchers;
            }
        });
}

void Desktop::tellWatchers() {
    // Without watchers nothing is posted: the loop's turns stay those the tests count on.
    if (hub_->changeWatchers.load() == 0 || hub_->changeTold.exchange(true)) {
        return;
    }
    loop_->post(
        [weak = std::weak_ptr(hub_)] {
            if (const auto hub = weak.lock()) {
                // Cleared first: a change a watcher makes is told on a later turn.
                hub->changeTold = false;
                for (const auto &handler : hub->changes.of(std::string())) {
                    (*handler)(std::monostate{});
                }
            }
        },
        RunLoopModes::common);
}

// Runs the handlers at once on the calling thread, where post() goes through the loop. They are
// taken from a copied list, so a handler may add or end subscriptions while it runs.
void Desktop::deliver(const DistributedNote &note) {
    requireLive("deliver");
    for (const auto &handler : hub_->notes.of(note.name)) {
        (*handler)(note);
    }
}

// ---- Dialogs ----

void Desktop::queueAlert(QueuedAlert alert) { alerts_.push_back(std::move(alert)); }

// Queues the answer to a file panel: a list of paths, or nothing for a panel that the user
// cancels.
void Desktop::queuePanel(std::optional<std::vector<Path>> chosen) {
    panels_.push_back(std::move(chosen));
}

// Answers are used up in the order they were queued; nothing means that none is left.
std::optional<Desktop::QueuedAlert> Desktop::takeAlert() {
    if (alerts_.empty()) {
        return std::nullopt;
    }
    QueuedAlert alert = std::move(alerts_.front());
    alerts_.pop_front();
    return alert;
}

// The two levels say different things: an empty outer value means no answer was queued, an empty
// inner one means a queued answer that cancels the panel.
std::optional<std::optional<std::vector<Path>>> Desktop::takePanel() {
    if (panels_.empty()) {
        return std::nullopt;
    }
    // A cancelled panel and a choice are taken apart: the optimiser does not follow a move of
    // the whole optional and takes its paths for possibly unset.
    const bool cancelled = !panels_.front();
    std::vector<Path> chosen = cancelled ? std::vector<Path>{} : std::move(*panels_.front());
    // Removed after the paths have been moved out, since front() refers to the entry itself.
    panels_.pop_front();
    if (cancelled) {
        return std::optional<std::vector<Path>>();
    }
    return std::optional<std::vector<Path>>(std::move(chosen));
}

// The returned function holds the desktop weakly and asks for its world at each call, so it
// follows display changes. Its answer has its origin at zero and the size of the first display
// that has a screen; without such a display, or once the desktop is gone, it is an empty
// rectangle.
std::function<Rect()> menuBarFrame(std::weak_ptr<Desktop> desktop) {
    return [weak = std::move(desktop)] {
        const auto held = weak.lock();
        const auto world = held ? held->world() : nullptr;
        // Without a world the loop runs over an empty list. The expression yields a list of its
        // own, which lives as long as the loop.
        for (const auto &display : world ? world->displays : decltype(world->displays){}) {
            if (display.screen) {
                return Rect{{0, 0}, display.frame.size};
            }
        }
        return Rect{};
    };
}

} // namespace moorlane::platform::sim

/*
 * Takes a window out of full screen on a display where the dock's bars want room, sizes it to fit
 * beside them, and returns it to full screen once the room is no longer wanted. Each reconcile
 * pass either starts or updates a timed search on a display without a room, or checks, refits or
 * gives up the room it holds. A search that succeeds becomes a room, whose first sizing runs as a
 * delayed frame request. Searches, rooms and requests are kept per display and carry random ids;
 * after calls to the performer the ids are compared again, because the entry may have been
 * replaced meanwhile.
 */
#include "Moorlane/placement/MakeRoomController.h"

#include "core/coexistence/FullScreenRoom.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"

#include <utility>

namespace moorlane {

namespace {

platform::Platform &platformNow() { return platform::Platform::current(); }

// Without a clock this stays at 0, so elapsed times come out as 0 too and the budget in restoreAll
// does not run down.
double mediaNow() {
    const platform::Clock *clock = platformNow().clock.get();
    return clock != nullptr ? clock->monotonic() : 0;
}

// The first screen's frame height, against which screen space turns into window-server space;
// nothing without screens.
std::optional<double> mainDisplayHeight() {
    const platform::Screens *screens = platformNow().screens.get();
    if (screens == nullptr) {
        return std::nullopt;
    }
    const auto all = screens->screens();
    if (all.empty()) {
        return std::nullopt;
    }
    return all.front().frame.height();
}

// Without a main loop the work is dropped and an empty item is returned, which callers store like
// a real one.
platform::WorkItem later(double seconds, std::function<void()> work) {
    platform::MainLoop *loop = platformNow().mainLoop.get();
    if (loop == nullptr) {
        return {};
    }
    return loop->postAfter(seconds, std::move(work));
}

} // namespace

// One performer shared by all controllers, handed out by reference so that it can be replaced by
// assignment.
MakeRoomController::Performer &MakeRoomController::performer() {
    static Performer shared = Performer::system();
    return shared;
}

// The shared handle holds a plain pointer to this object. Timers keep only a weak reference to the
// handle, so they can tell whether the controller still lives without owning it.
MakeRoomController::MakeRoomController() : self_(std::make_shared<MakeRoomController *>(this)) {}

// Drops the handle first, so a timer block that still runs finds nothing to lock, then cancels the
// waiting work. Windows are left as they are; putting them back is restoreAll's task.
MakeRoomController::~MakeRoomController() {
    self_.reset();
    for (auto &[display, search] : windowSearches_) {
        if (search.retry) {
            search.retry->cancel();
        }
    }
    for (auto &[display, request] : frameRequests_) {
        request.work.cancel();
    }
}

// Tells whether timed work is waiting. A room that is already sized, or a search that has used up
// its attempts, does not count.
bool MakeRoomController::pending() const {
    for (const auto &[display, search] : windowSearches_) {
        if (search.retry && search.retry->pending()) {
            return true;
        }
    }
    for (const auto &[display, request] : frameRequests_) {
        if (request.work.pending()) {
            return true;
        }
    }
    return false;
}

// Compares the id as well as the display, so a newer room on the same display is not mistaken for
// the one the caller started with.
bool MakeRoomController::isRoom(const std::string &display, const Uuid &roomID) const {
    const auto room = rooms_.find(display);
    return room != rooms_.end() && room->second.id == roomID;
}

void MakeRoomController::removeSearch(const std::string &display) {
    const auto search = windowSearches_.find(display);
    if (search == windowSearches_.end()) {
        return;
    }
    // The item is copied out and the entry erased before the cancel. The display may be a
    // reference to the erased entry's own key, as in discardAll, so it must not be read after the
    // erase.
    std::optional<platform::WorkItem> retry = search->second.retry;
    windowSearches_.erase(search);
    if (retry) {
        retry->cancel();
    }
}

void MakeRoomController::removeFrameRequest(const std::string &display) {
    const auto request = frameRequests_.find(display);
    if (request == frameRequests_.end()) {
        return;
    }
    platform::WorkItem work = request->second.work;
    frameRequests_.erase(request);
    work.cancel();
}

// With an id, only that very room is dropped; without one, whichever room the display holds. The
// window is not touched, and the display stays in served_, so the same full-screen stay is not
// served twice.
void MakeRoomController::discardRoom(const std::string &display, const std::optional<Uuid> &id) {
    if (id && !isRoom(display, *id)) {
        return;
    }
    // Goes first because the display may refer to the room's own key, which the next line
    // destroys.
    removeFrameRequest(display);
    rooms_.erase(display);
}

// A request counts only while its room is still held and no newer request has taken its place;
// either change makes the old timer block stop.
bool MakeRoomController::isCurrent(const std::string &display, const Uuid &roomID,
                                   const Uuid &requestID) const {
    const auto request = frameRequests_.find(display);
    return isRoom(display, roomID) && request != frameRequests_.end() &&
           request->second.roomID == roomID && request->second.id == requestID;
}

void MakeRoomController::retainDisplays(const std::set<std::string> &connected) {
    // Names are gathered first, since removing entries while walking the map would invalidate the
    // iterator.
    std::vector<std::string> gone;
    for (const auto &[display, search] : windowSearches_) {
        if (!connected.contains(display)) {
            gone.push_back(display);
        }
    }
    for (const std::string &display : gone) {
        removeSearch(display);
    }
    gone.clear();
    for (const auto &[display, room] : rooms_) {
        if (!connected.contains(display)) {
            gone.push_back(display);
        }
    }
    for (const std::string &display : gone) {
        discardRoom(display, std::nullopt);
    }
    // A display that is connected again later starts afresh and can be served once more.
    std::erase_if(served_,
                  [&](const std::string &display) { return !connected.contains(display); });
}

// Forgets searches and rooms without moving a window. Each call erases the first entry, which is
// what ends the loops; the frame requests go along with their rooms.
void MakeRoomController::discardAll() {
    while (!windowSearches_.empty()) {
        removeSearch(windowSearches_.begin()->first);
    }
    while (!rooms_.empty()) {
        discardRoom(rooms_.begin()->first, std::nullopt);
    }
}

void MakeRoomController::restoreAll() {
    // A copy, because the loop below discards rooms from the map it would otherwise be walking.
    const std::map<std::string, Room> held = rooms_;
    while (!windowSearches_.empty()) {
        removeSearch(windowSearches_.begin()->first);
    }
    while (!frameRequests_.empty()) {
        removeFrameRequest(frameRequests_.begin()->first);
    }
    Performer &perform = performer();
    const double began = mediaNow();
    for (const auto &[display, room] : held) {
        if (!isRoom(display, room.id)) {
            continue;
        }
        // A window that hangs must not hold up the quit: what is left is only forgotten.
        if (mediaNow() - began >= restoreBudget) {
            discardRoom(display, room.id);
            continue;
        }
        const bool gone = perform.isGone(room.window);
        if (!isRoom(display, room.id)) {
            continue;
        }
        if (!gone) {
            bool movedByOthers = false;
            // A window that was not sized yet has no frame to compare with and counts as unmoved,
            // as does one whose frame cannot be read now.
            if (room.frame) {
                const auto now = perform.readFrame(room.window);
                movedByOthers = now && !(*now == *room.frame);
            }
            if (!movedByOthers && isRoom(display, room.id)) {
                const std::uint32_t buttons = perform.pressedMouseButtons();
                if (buttons == 0 && isRoom(display, room.id)) {
                    perform.enterFullScreen(room.window);
                }
            }
        }
        // Runs whether or not the window went back: with a mouse button down the room is still
        // dropped, unlike in reconcile, which keeps it for a later pass.
        discardRoom(display, room.id);
    }
}

void MakeRoomController::reconcile(const std::vector<DisplayInfo> &displays,
                                   const std::set<std::string> &fullScreenDisplays,
                                   const DockSettings &settings, const Footprints &visibleBars,
                                   const RuntimeEnvironment &environment) {
    const bool canMakeRoom = environment.availability(Capability::fullScreenMakeRoom).isAvailable();
    std::set<std::string> connected;
    for (const DisplayInfo &display : displays) {
        connected.insert(display.uuid);
    }
    // Comes before the early return, so an empty list of displays still clears the searches and
    // rooms.
    retainDisplays(connected);
    if (displays.empty()) {
        return;
    }
    Performer &perform = performer();
    static const std::vector<DockGeometry::Footprint> none;
    for (const DisplayInfo &display : displays) {
        const std::string &uuid = display.uuid;
        const bool wants = FullScreenRoom::wantsRoom(uuid, settings, canMakeRoom);
        const auto found = visibleBars.find(uuid);
        const std::vector<DockGeometry::Footprint> &bars =
            found == visibleBars.end() ? none : found->second;
        const bool inFullScreen = fullScreenDisplays.contains(uuid);
        const auto held = rooms_.find(uuid);
        if (held == rooms_.end()) {
            reconcileFree(display, inFullScreen, wants, bars);
            continue;
        }
        // A copy, since the performer calls below may change the map. Changes meant to last have
        // to be written back to rooms_.
        Room room = held->second;
        removeSearch(uuid);
        // The room is given up when it is not wanted or when no bar is visible: wanted with zero
        // bars is withdrawing, wanted with one bar is not.
        const bool withdrawing = !(wants && !bars.empty());
        if (withdrawing) {
            if (const auto request = frameRequests_.find(uuid); request != frameRequests_.end()) {
                // Only a room still waiting for its first sizing remembers its retries. With 3
                // left when the bars vanish, sizing resumes with 3 if they return before the
                // window goes back to full screen.
                if (!room.frame) {
                    room.pausedFrameRetries = request->second.retriesLeft;
                    rooms_[uuid] = room;
                }
                removeFrameRequest(uuid);
            }
        }
        const bool gone = perform.isGone(room.window);
        if (!isRoom(uuid, room.id)) {
            continue;
        }
        if (gone) {
            discardRoom(uuid, room.id);
            continue;
        }
        // The recorded frame is the one the window had after the last sizing, and it is compared
        // exactly. An unreadable frame is no proof of a move, so the room is kept.
        if (room.frame) {
            const auto now = perform.readFrame(room.window);
            if (!isRoom(uuid, room.id)) {
                continue;
            }
            if (now && !(*now == *room.frame)) {
                // Somebody else moved, resized or re-enlarged it: it stays where it is.
                discardRoom(uuid, room.id);
                continue;
            }
        }
        // Full screen on a display that holds a room may mean another window took it over. The old
        // room is then dropped and served_ cleared, so the search for the new window can start in
        // this same pass.
        if (inFullScreen) {
            const auto shown = perform.fullScreenWindow(display);
            if (!isRoom(uuid, room.id)) {
                continue;
            }
            if (shown && !perform.isSameWindow(*shown, room.window)) {
                discardRoom(uuid, room.id);
                served_.erase(uuid);
                reconcileFree(display, inFullScreen, wants, bars);
                continue;
            }
            if (!isRoom(uuid, room.id)) {
                continue;
            }
        }
        // While a mouse button is down nothing happens and the room stays, so a later pass can try
        // again.
        if (withdrawing) {
            const std::uint32_t buttons = perform.pressedMouseButtons();
            if (buttons == 0 && isRoom(uuid, room.id)) {
                perform.enterFullScreen(room.window);
                discardRoom(uuid, room.id);
            }
            continue;
        }
        // Read again instead of trusting the older copy. The entry must exist here, because isRoom
        // was confirmed after the last performer call.
        room = rooms_.at(uuid);
        // Set only when a paused sizing can resume. If the bars leave no usable frame, refit is
        // called instead, finds no target either, and the paused count is kept.
        const auto target = room.pausedFrameRetries
                                ? FullScreenRoom::windowFrame(display.screen.visibleFrame, bars)
                                : std::nullopt;
        if (target) {
            const int paused = *room.pausedFrameRetries;
            const double height =
                mainDisplayHeight().value_or(display.screen.visibleFrame.height());
            room.pausedFrameRetries.reset();
            room.target = *target;
            room.mainHeight = height;
            rooms_[uuid] = room;
            scheduleFrame(uuid, room.id, *target, height, paused);
        } else {
            refit(uuid, room.id, display, bars);
        }
    }
}

// Handles a display without a room. Leaving full screen clears served_, so a display is served
// once per stay in full screen unless another window takes over.
void MakeRoomController::reconcileFree(const DisplayInfo &display, bool inFullScreen, bool wants,
                                       const std::vector<DockGeometry::Footprint> &bars) {
    const std::string &uuid = display.uuid;
    if (!inFullScreen) {
        removeSearch(uuid);
        served_.erase(uuid);
        return;
    }
    const auto target = wants && !served_.contains(uuid) && !bars.empty()
                            ? FullScreenRoom::windowFrame(display.screen.visibleFrame, bars)
                            : std::nullopt;
    if (!target) {
        removeSearch(uuid);
        return;
    }
    const double height = mainDisplayHeight().value_or(display.screen.visibleFrame.height());
    // A running search only gets the new geometry; its attempts are not renewed. One that has used
    // them up stays in the map and so keeps a new search from starting until it is removed.
    if (const auto search = windowSearches_.find(uuid); search != windowSearches_.end()) {
        search->second.display = display;
        search->second.target = *target;
        search->second.mainHeight = height;
        return;
    }
    const Uuid id = Uuid::random();
    // Stored before the first attempt, which runs at once, because findWindow looks the search up
    // by its id.
    windowSearches_[uuid] = WindowSearch{id, display, *target, height, searchAttempts, {}};
    findWindow(uuid, id);
}

void MakeRoomController::findWindow(const std::string &display, const Uuid &searchID) {
    const auto stillSearch = [&] {
        const auto found = windowSearches_.find(display);
        return found != windowSearches_.end() && found->second.id == searchID;
    };
    if (!stillSearch()) {
        return;
    }
    WindowSearch &search = windowSearches_.at(display);
    if (search.attemptsLeft <= 0) {
        return;
    }
    search.retry.reset();
    // Spent before the performer is asked, so an attempt made while a mouse button is down counts
    // too. With 3 left there are three tries, and the third sets no further timer.
    --search.attemptsLeft;
    Performer &perform = performer();
    const std::uint32_t buttons = perform.pressedMouseButtons();
    if (!stillSearch()) {
        return;
    }
    if (buttons == 0) {
        const DisplayInfo info = windowSearches_.at(display).display;
        const auto window = perform.fullScreenWindow(info);
        if (!stillSearch()) {
            return;
        }
        if (window && perform.leaveFullScreen(*window) && stillSearch()) {
            // Copied because removeSearch destroys the entry, and read only now so that the room
            // gets the latest target.
            const WindowSearch found = windowSearches_.at(display);
            removeSearch(display);
            // Marked as soon as the window has left full screen, so that discarding the room later
            // does not make the next pass take the window again.
            served_.insert(display);
            Room room{Uuid::random(), *window,    display,      std::nullopt,
                      std::nullopt,   mediaNow(), found.target, found.mainHeight};
            const Uuid roomID = room.id;
            rooms_[display] = std::move(room);
            scheduleFrame(display, roomID, found.target, found.mainHeight, sizingRetries);
            return;
        }
    }
    const auto again = windowSearches_.find(display);
    if (again == windowSearches_.end() || again->second.id != searchID ||
        again->second.attemptsLeft <= 0) {
        return;
    }
    // The item is kept in the search entry, where removeSearch and the destructor can cancel it.
    again->second.retry = later(searchInterval, [weak = std::weak_ptr(self_), display, searchID] {
        if (const auto self = weak.lock()) {
            (*self)->findWindow(display, searchID);
        }
    });
}

// Plans the sizing of a room after a delay. A display has one request at most: the earlier one is
// cancelled, and the fresh id stops its block should it still run.
void MakeRoomController::scheduleFrame(const std::string &display, const Uuid &roomID,
                                       const std::optional<Rect> &target, double mainHeight,
                                       int retriesLeft) {
    if (!target || !isRoom(display, roomID)) {
        return;
    }
    removeFrameRequest(display);
    const Uuid requestID = Uuid::random();
    const Rect rect = *target;
    platform::WorkItem work = later(sizingDelay, [weak = std::weak_ptr(self_), display, roomID,
                                                  requestID, retriesLeft, rect, mainHeight] {
        if (const auto self = weak.lock()) {
            (*self)->runFrameRequest(display, roomID, requestID, retriesLeft, rect, mainHeight);
        }
    });
    frameRequests_[display] = FrameRequest{requestID, roomID, retriesLeft, std::move(work)};
}

// Carries out the delayed sizing. The request stays in the map during the performer calls, so
// isCurrent can tell after each whether to go on.
void MakeRoomController::runFrameRequest(const std::string &display, const Uuid &roomID,
                                         const Uuid &requestID, int retriesLeft, const Rect &target,
                                         double mainHeight) {
    if (!isCurrent(display, roomID, requestID)) {
        return;
    }
    Performer &perform = performer();
    const Window window = rooms_.at(display).window;
    const bool gone = perform.isGone(window);
    if (!isCurrent(display, roomID, requestID)) {
        return;
    }
    if (gone) {
        discardRoom(display, roomID);
        return;
    }
    const std::uint32_t buttons = perform.pressedMouseButtons();
    if (!isCurrent(display, roomID, requestID)) {
        return;
    }
    // A held button puts the sizing off at the cost of one retry: with 2 left, up to three runs in
    // all. At 0 the request ends and the room stays without a frame.
    if (buttons != 0) {
        removeFrameRequest(display);
        if (retriesLeft > 0) {
            scheduleFrame(display, roomID, target, mainHeight, retriesLeft - 1);
        }
        return;
    }
    const Rect rect = FullScreenRoom::windowServerRect(target, mainHeight);
    const bool set = perform.setFrame(window, rect);
    if (!isCurrent(display, roomID, requestID)) {
        return;
    }
    std::optional<Rect> frame;
    if (set) {
        // The window may settle on a frame other than the one asked for. Recording what it really
        // has keeps the next pass from taking that difference for a move by somebody else.
        frame = perform.readFrame(window).value_or(rect);
        if (!isCurrent(display, roomID, requestID)) {
            return;
        }
    }
    Room &room = rooms_.at(display);
    if (frame) {
        room.frame = frame;
    }
    removeFrameRequest(display);
}

void MakeRoomController::refit(const std::string &display, const Uuid &roomID,
                               const DisplayInfo &info,
                               const std::vector<DockGeometry::Footprint> &bars) {
    if (!isRoom(display, roomID)) {
        return;
    }
    const auto target = FullScreenRoom::windowFrame(info.screen.visibleFrame, bars);
    if (!target) {
        return;
    }
    Room &room = rooms_.at(display);
    // Keeps a pass with unchanged bars from setting the window's frame again.
    if (room.target && *room.target == *target) {
        return;
    }
    const double height = mainDisplayHeight().value_or(room.mainHeight);
    // Before the first sizing only the plan changes: a waiting request is replaced by one with the
    // new target and the same retries, and its delay starts over.
    if (!room.frame) {
        room.target = *target;
        room.mainHeight = height;
        const auto request = frameRequests_.find(display);
        if (request != frameRequests_.end() && request->second.roomID == roomID) {
            scheduleFrame(display, roomID, *target, height, request->second.retriesLeft);
        }
        return;
    }
    Performer &perform = performer();
    const Window window = room.window;
    const std::uint32_t buttons = perform.pressedMouseButtons();
    // The new target is not recorded here, so the next pass still sees a difference and tries
    // again once the button is up.
    if (!isRoom(display, roomID) || buttons != 0) {
        return;
    }
    const Rect rect = FullScreenRoom::windowServerRect(*target, height);
    const bool set = perform.setFrame(window, rect);
    if (!isRoom(display, roomID)) {
        return;
    }
    std::optional<Rect> frame;
    if (set) {
        frame = perform.readFrame(window).value_or(rect);
        if (!isRoom(display, roomID)) {
            return;
        }
    }
    const auto again = rooms_.find(display);
    if (again == rooms_.end()) {
        return;
    }
    // Stored even when setFrame failed, so a later call with the same target returns early. The
    // frame changes only on success, since it has to match where the window really is.
    again->second.target = *target;
    again->second.mainHeight = height;
    if (frame) {
        again->second.frame = frame;
    }
}

} // namespace moorlane

/*
 * Keeps other applications' windows out of the docks' zones and tells other processes which area
 * is reserved. Three paths lead to adjust(): settled notifications of the frontmost application, a
 * single check of it, and a sweep over all regular applications when the docks' bars change. A
 * single State carries the observer, the timers and the sweep between calls, and work left on the
 * main loop compares a generation or a process identifier with it before acting. start() must have
 * run before anything is published, and the host is asked anew on each path because its docks may
 * have gone.
 */
#include "Moorlane/placement/WindowAvoider.h"

#include "Moorlane/placement/AXAttributes.h"

#include "Moorlane/support/AppEnvironment.h"
#include "core/coexistence/AvoidanceAttempts.h"
#include "core/coexistence/ExternalPlacements.h"
#include "core/coexistence/ReplyThrottle.h"
#include "core/coexistence/WindowAvoidance.h"
#include "platform/Platform.h"
#include "platform/desktop/AXClient.h"
#include "platform/desktop/DistributedNotifications.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Subscription.h"
#include "platform/runtime/WorkItem.h"
#include "platform/system/Processes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <utility>

namespace moorlane::WindowAvoider {

namespace {

using platform::AXClient;
using platform::AXElement;
using platform::AXError;
using platform::AXValue;

// What can bring a window of the observed application into a zone. Moves and resizes made by
// adjust() can raise these too, which is one reason why attempts are counted.
const char *const observedNotifications[] = {"AXFocusedWindowChanged", "AXWindowCreated",
                                             "AXWindowMoved", "AXWindowResized",
                                             "AXWindowDeminiaturized"};

// One step of a sweep: an application's window list to read, or one of its windows to adjust.
struct SweepStep {
    // Without a window the step stands for the whole application, whose list is still to be read.
    std::int32_t pid = 0;
    std::optional<AXElement> window{};
};

struct State {
    std::shared_ptr<Host> host;
    bool started = false;
    platform::Subscription activation;
    std::vector<platform::Subscription> distributed;
    std::optional<platform::AXObserver> observer;
    // The client the observer was made with: a later platform's client never sees it.
    AXClient *observerClient = nullptr;
    // Stays set when registration failed, with observerMissing telling the two cases apart; -1
    // means that no application is observed.
    std::int32_t observedPID = -1;
    bool observerMissing = false;
    AvoidanceAttempts attempts;
    ExternalPlacements placements;
    ReplyThrottle replyThrottle;
    // What the others were last told: compared before a new announcement, and read by stop() to
    // decide whether to withdraw it.
    std::optional<ReservedAreaPayload> lastPublished;
    std::string lastSweepSignature;
    platform::WorkItem settle;
    platform::WorkItem activationCheck;
    platform::WorkItem reply;
    std::deque<SweepStep> sweep;
    // Goes up with every new sweep and every stop, so a turn already posted for an older sweep
    // finds another number and ends.
    std::uint64_t sweepGeneration = 0;
};

State &state() {
    static State shared;
    return shared;
}

platform::Platform &live() { return platform::Platform::current(); }

bool avoidanceAvailable() {
    return AppEnvironment::current().availability(Capability::windowAvoidance).isAvailable();
}

// Without a clock the time stands at 0, so every measured interval is 0.
double monotonicNow() {
    const platform::Clock *clock = live().clock.get();
    return clock != nullptr ? clock->monotonic() : 0;
}

bool buttonsHeld() {
    const platform::Screens *screens = live().screens.get();
    return screens != nullptr && screens->pressedMouseButtons() != 0;
}

std::int32_t ownPID() {
    const platform::Processes *processes = live().processes.get();
    return processes != nullptr ? processes->currentProcessID() : 0;
}

std::shared_ptr<platform::RunningApplication> frontmost() {
    const platform::Workspace *workspace = live().workspace.get();
    return workspace != nullptr ? workspace->frontmost() : nullptr;
}

// The host is kept after its docks have gone; callers get null then, just as when none was ever
// set.
std::shared_ptr<Host> presentHost() {
    State &s = state();
    return s.host && s.host->present() ? s.host : nullptr;
}

void askForPollConditions() {
    if (const auto host = presentHost()) {
        host->updatePollConditions();
    }
}

using placement::attribute;
using placement::attributeAs;

std::optional<Rect> currentFrame(AXClient &ax, const AXElement &window) {
    const auto position = attributeAs<Point>(ax, window, "AXPosition");
    if (!position) {
        return std::nullopt;
    }
    const auto size = attributeAs<Size>(ax, window, "AXSize");
    if (!size) {
        return std::nullopt;
    }
    return Rect{*position, *size};
}

// Moves one window out of the zones if it is a standard window, neither full screen nor minimized,
// and a plan exists for it. countAttempts is true for the focused window, where repeated
// notifications could go on forever against an application that puts its window back; a sweep
// visits each window once and passes false.
void adjust(AXClient &ax, const AXElement &window, std::int32_t pid, Host &host,
            bool countAttempts) {
    ax.setMessagingTimeout(window, messagingTimeout);
    const auto role = attributeAs<std::string>(ax, window, "AXRole");
    if (!role || *role != "AXWindow") {
        return;
    }
    const auto subrole = attributeAs<std::string>(ax, window, "AXSubrole");
    if (!subrole || *subrole != "AXStandardWindow") {
        return;
    }
    // Not every window offers these attributes, so one that can't be read counts as false and the
    // window is still handled.
    if (attributeAs<bool>(ax, window, "AXFullScreen").value_or(false) ||
        attributeAs<bool>(ax, window, "AXMinimized").value_or(false)) {
        return;
    }
    const auto frame = currentFrame(ax, window);
    if (!frame) {
        return;
    }
    State &s = state();
    const std::vector<ReservedZone> zones = host.avoidanceZones();
    const auto planned = WindowAvoidance::plan(*frame, pid, zones, s.placements, monotonicNow());
    if (!planned) {
        // The window is clear of the zones, or exempt, so the application's earlier attempts no
        // longer count against it.
        if (countAttempts) {
            s.attempts.clear(pid);
        }
        return;
    }
    if (countAttempts && !s.attempts.allows(pid, planned->frame)) {
        return;
    }
    ax.setAttribute(window, "AXSize", AXValue(planned->frame.size));
    // Only the size had to change, so the window wasn't moved and the check for overflow isn't
    // needed.
    if (planned->frame.origin == frame->origin) {
        return;
    }
    ax.setAttribute(window, "AXPosition", AXValue(planned->frame.origin));
    // An application may refuse to shrink as far as asked. Take a 1440 wide display and a plan of
    // x 80, width 1360: a window that won't go below 1400 would end at 1480, 40 past the edge.
    // Lying under the dock is better than that, so the old size and position are put back.
    if (planned->display) {
        const auto actual = currentFrame(ax, window);
        if (actual && WindowAvoidance::overflowsDisplay(*actual, *planned->display)) {
            ax.setAttribute(window, "AXSize", AXValue(frame->size));
            ax.setAttribute(window, "AXPosition", AXValue(frame->origin));
        }
    }
}

void adjustFocusedWindow(std::int32_t pid, Host &host) {
    AXClient *ax = live().ax.get();
    if (ax == nullptr || !avoidanceAvailable()) {
        return;
    }
    const AXElement application = ax->application(pid);
    ax->setMessagingTimeout(application, messagingTimeout);
    if (const auto window = attributeAs<AXElement>(*ax, application, "AXFocusedWindow")) {
        adjust(*ax, *window, pid, host, true);
    }
}

// The host when the observed application may be handled now.
std::shared_ptr<Host> observedHost() {
    State &s = state();
    const auto host = presentHost();
    // A held mouse button means that the user may still be dragging or resizing, and moving the
    // window then would work against the hand.
    if (!host || s.observedPID <= 0 || !host->keepWindowsClear() || !avoidanceAvailable() ||
        buttonsHeld()) {
        return nullptr;
    }
    const auto front = frontmost();
    // Another application can be in front before the activation event has switched the observer;
    // its predecessor is then left alone.
    if (!front || front->pid() != s.observedPID) {
        return nullptr;
    }
    return host;
}

// Leaves the state as if nothing had ever been observed, so the next observeFrontmost() registers
// again even for the same application.
void releaseObserver() {
    State &s = state();
    // The observer goes back only to the client that made it. After a change of platform that
    // client may no longer exist, so its pointer is compared here and not followed.
    if (s.observer && s.observerClient != nullptr && live().ax.get() == s.observerClient) {
        s.observerClient->removeObserver(*s.observer);
    }
    s.observer.reset();
    s.observerClient = nullptr;
    s.observedPID = -1;
    s.observerMissing = false;
}

// Waits for the notifications to settle: each one replaces the pending check, so a drag that sends
// dozens leads to one adjustment after the last of them.
void notificationArrived() {
    if (!observedHost()) {
        return;
    }
    State &s = state();
    const std::int64_t generation = s.attempts.arrived();
    const std::int32_t pid = s.observedPID;
    platform::MainLoop *loop = live().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    s.settle.cancel();
    s.settle = loop->postAfter(AvoidanceAttempts::settleDelay, [generation, pid] {
        State &now = state();
        // Either a later notification has its own check coming, or the observer has moved to
        // another application since.
        if (!now.attempts.isLatest(generation) || now.observedPID != pid) {
            return;
        }
        // The conditions are tested again because a button may have been pressed, or the docks
        // gone, during the delay.
        if (const auto host = observedHost()) {
            adjustFocusedWindow(pid, *host);
        }
    });
}

// The error of the last registration that failed, or success.
AXError registerObserver(std::int32_t pid) {
    State &s = state();
    AXClient *ax = live().ax.get();
    if (ax == nullptr) {
        return AXError::failure;
    }
    auto made = ax->observe(pid, [](const platform::AXObserver &, const AXElement &,
                                    std::string_view, void *) { notificationArrived(); });
    if (const AXError *failed = std::get_if<AXError>(&made)) {
        return *failed;
    }
    const platform::AXObserver observer = std::get<platform::AXObserver>(made);
    const AXElement application = ax->application(pid);
    ax->setMessagingTimeout(application, messagingTimeout);
    AXError result = AXError::success;
    for (const char *name : observedNotifications) {
        const AXError error = ax->addNotification(observer, application, name, nullptr);
        // A notification that was already registered will arrive all the same, so this counts as
        // success.
        if (error != AXError::success && error != AXError::notificationAlreadyRegistered) {
            result = error;
        }
    }
    // One refused notification gives up the whole observer, so that observerMissing stands for
    // every gap and a half-working observer isn't mistaken for a full one.
    if (result != AXError::success) {
        ax->removeObserver(observer);
        return result;
    }
    // The observer joins the main loop only when all its notifications are in place, so a failed
    // one leaves nothing scheduled.
    ax->scheduleObserver(observer);
    s.observer = observer;
    s.observerClient = ax;
    return AXError::success;
}

// Handed to the parser as its test of the announced process: a placement counts only for an
// application that is running now.
bool acceptsPlacement(std::int32_t pid) {
    const platform::Workspace *workspace = live().workspace.get();
    if (workspace == nullptr) {
        return false;
    }
    for (const auto &application : workspace->runningApplications()) {
        if (application && application->pid() == pid && !application->isTerminated()) {
            return true;
        }
    }
    return false;
}

// Only the display tool's own process, by its exact identifier, may announce a placement: any
// other process could otherwise exempt windows from avoidance.
bool fromDisplayTool(const platform::DistributedNote &note) {
    const platform::Workspace *workspace = live().workspace.get();
    if (!note.senderPID || workspace == nullptr) {
        return false;
    }
    for (const auto &application : workspace->runningApplications()) {
        if (application && application->pid() == *note.senderPID && !application->isTerminated() &&
            application->bundleID() == displayToolBundleID) {
            return true;
        }
    }
    return false;
}

// Records a frame that the display tool has announced, with the time it came. plan() is given
// these records, so adjust() can leave such a window where the tool put it.
void placementAnnounced(const platform::DistributedNote &note) {
    const auto host = presentHost();
    if (!host || !note.object || !fromDisplayTool(note)) {
        return;
    }
    std::vector<Rect> displays;
    for (const auto &display : host->displays()) {
        displays.push_back(display.bounds);
    }
    if (const auto placement =
            ExternalPlacements::parse(*note.object, displays, acceptsPlacement)) {
        state().placements.record(placement->pid, placement->frame, monotonicNow());
    }
}

// Answers a process that asks for the reserved area, at the pace the throttle sets; when it gives
// no delay, no reply is scheduled.
void reservedAreaRequested() {
    State &s = state();
    const auto delay = s.replyThrottle.request(monotonicNow());
    platform::MainLoop *loop = live().mainLoop.get();
    if (!delay || loop == nullptr) {
        return;
    }
    s.reply = loop->postAfter(*delay, [] {
        state().replyThrottle.replied(monotonicNow());
        // Forced, because the one asking needs an answer even when nothing has changed since the
        // last announcement.
        publishReservedArea(true);
    });
}

void post(ReservedAreaPayload payload) {
    State &s = state();
    platform::DistributedNotifications *notes = live().distributed.get();
    // The text is made before the payload is moved into the state, after which it would be empty
    // or unspecified.
    const std::string text = payload.json();
    s.lastPublished = std::move(payload);
    if (notes != nullptr) {
        notes->post(std::string(ReservedAreaPayload::changedName), text, RawValue());
    }
}

double wallNow() {
    const platform::Clock *clock = live().clock.get();
    return clock != nullptr ? clock->wall() : 0;
}

// Writes the shortest digits that read back as the same number, whatever the locale, so equal
// coordinates give equal text. 64 characters hold any double in this form.
void appendNumber(std::string &text, double value) {
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, written.ptr);
}

void sweepTurn(std::uint64_t generation);

void scheduleSweepTurn() {
    State &s = state();
    platform::MainLoop *loop = live().mainLoop.get();
    if (loop == nullptr) {
        // With no loop to continue on, the rest is dropped; otherwise sweepPending() would stay
        // true for good.
        s.sweep.clear();
        return;
    }
    loop->post([generation = s.sweepGeneration] { sweepTurn(generation); });
}

// Works through the sweep until this turn spent its budget waiting on applications.
void sweepTurn(std::uint64_t generation) {
    State &s = state();
    if (generation != s.sweepGeneration || s.sweep.empty()) {
        return;
    }
    const auto host = presentHost();
    AXClient *ax = live().ax.get();
    // Tested on every turn, since the docks, the setting or the permission may have gone between
    // two turns.
    if (!host || ax == nullptr || !host->keepWindowsClear() || !avoidanceAvailable()) {
        s.sweep.clear();
        return;
    }
    const double began = monotonicNow();
    while (!s.sweep.empty()) {
        // Tested between steps, so a slow application can overrun the budget by the step in
        // progress. The remaining steps stay queued for the next turn, which lets the main loop
        // handle other events first.
        if (monotonicNow() - began >= sweepTurnBudget) {
            scheduleSweepTurn();
            return;
        }
        // Copied before the pop, which destroys the entry; the step is still needed when its
        // windows are pushed below.
        const SweepStep step = s.sweep.front();
        s.sweep.pop_front();
        if (step.window) {
            adjust(*ax, *step.window, step.pid, *host, false);
            continue;
        }
        const AXElement application = ax->application(step.pid);
        ax->setMessagingTimeout(application, messagingTimeout);
        const auto windows = attributeAs<std::vector<AXElement>>(*ax, application, "AXWindows");
        // An application that doesn't answer adds no steps and simply drops out of this sweep.
        if (windows) {
            // Its windows come before the next application.
            for (auto window = windows->rbegin(); window != windows->rend(); ++window) {
                // Pushed to the front in reverse, which keeps the list's order: for windows A, B,
                // C the pushes are C, B, A, and A is handled next.
                s.sweep.push_front({step.pid, *window});
            }
        }
    }
}

} // namespace

// Can be called again at any time: a running avoider only takes the new host and keeps its
// subscriptions.
void start(std::shared_ptr<Host> host) {
    State &s = state();
    if (s.started && s.host && !s.host->present()) {
        // The docks that started it are gone without stopping it: their observers go too.
        stop();
    }
    s.host = std::move(host);
    if (s.started) {
        return;
    }
    // Only this kind ends here, with started still false. Any other kind subscribes, and the paths
    // that adjust windows test the availability each time they run.
    if (AppEnvironment::current().availability(Capability::windowAvoidance).kind() ==
        Availability::Kind::unavailable) {
        return;
    }
    platform::Platform &platform = live();
    if (platform.distributed) {
        s.distributed.push_back(platform.distributed->observe(
            std::string(ExternalPlacements::notificationName), placementAnnounced));
        s.distributed.push_back(platform.distributed->observe(
            std::string(ReservedAreaPayload::requestName),
            [](const platform::DistributedNote &) { reservedAreaRequested(); }));
    }
    if (platform.systemEvents) {
        s.activation = platform.systemEvents->subscribe(
            platform::SystemEvent::applicationActivated, [](const platform::SystemEventInfo &) {
                // The observer moves over at once, but an application coming forward with its
                // window already in a zone need not send any watched notification. The delayed
                // check covers that case, and cancelling the previous one leaves a single check
                // after several quick switches.
                observeFrontmost();
                platform::MainLoop *loop = live().mainLoop.get();
                if (loop != nullptr) {
                    State &now = state();
                    now.activationCheck.cancel();
                    now.activationCheck = loop->postAfter(activationCheckDelay, pollFrontmostOnce);
                }
            });
    }
    s.started = true;
    // The application already in front sends no activation event, so it is picked up here.
    observeFrontmost();
}

// Ends the subscriptions and timers before the withdrawal is announced, so none of them can start
// new work afterwards.
void stop() {
    State &s = state();
    s.activation.reset();
    s.started = false;
    releaseObserver();
    s.distributed.clear();
    s.placements = ExternalPlacements();
    s.settle.cancel();
    s.activationCheck.cancel();
    s.reply.cancel();
    s.replyThrottle = ReplyThrottle();
    s.sweep.clear();
    // A turn posted earlier can't be cancelled; the new number makes it end without touching a
    // later sweep.
    ++s.sweepGeneration;
    // Others may still keep the announced area free, so an enabled announcement is followed by a
    // disabled, empty one. It goes through post() directly because publishReservedArea() does
    // nothing once started is false.
    if (s.lastPublished && s.lastPublished->enabled) {
        post(ReservedAreaPayload(false, {}, {}, noticeGap, wallNow()));
    }
    // post() has just stored the withdrawal; clearing it makes the next start announce its area
    // afresh.
    s.lastPublished.reset();
}

bool isStarted() { return state().started; }

// Points the observer at the frontmost application, or at none when there is no host, no
// permission, or this process is in front. The host is asked to update its poll conditions after
// each change, as they can depend on whether an observer is missing.
void observeFrontmost() {
    State &s = state();
    const auto host = presentHost();
    const auto front = frontmost();
    if (!host || !avoidanceAvailable() || !front || front->pid() == ownPID()) {
        releaseObserver();
        askForPollConditions();
        return;
    }
    // Coming forward again without a change keeps the registration; a failed one isn't tried again
    // until another application has been in front.
    if (front->pid() == s.observedPID) {
        return;
    }
    releaseObserver();
    // Set before registering and kept on failure, so the test above recognises the application
    // either way.
    s.observedPID = front->pid();
    s.observerMissing = registerObserver(s.observedPID) != AXError::success;
    askForPollConditions();
}

// Checks the focused window of the frontmost application without needing an observer. It serves
// the delayed check after an activation and shares the attempt limit with the notifications.
void pollFrontmostOnce() {
    const auto host = presentHost();
    if (!host || !host->keepWindowsClear() || !avoidanceAvailable() || buttonsHeld()) {
        return;
    }
    const auto front = frontmost();
    if (!front || front->pid() == ownPID()) {
        return;
    }
    adjustFocusedWindow(front->pid(), *host);
}

void publishReservedArea(bool force) {
    State &s = state();
    const auto host = presentHost();
    if (!host || !s.started) {
        return;
    }
    const std::vector<ReservedAreaPayload::ConnectedDisplay> displays = host->displays();
    const std::vector<ReservedZone> zones = host->avoidanceZones();
    ReservedAreaPayload payload(host->keepWindowsClear(), displays, zones, noticeGap, wallNow());
    // Unforced calls may come often; the comparison keeps an unchanged area from being announced
    // again.
    if (force || !payload.sameContent(s.lastPublished)) {
        post(std::move(payload));
    }
}

// Sweeps only when the set of bars differs from the last one swept for, so it can be called after
// any change.
void sweepIfNeeded() {
    State &s = state();
    const auto host = presentHost();
    if (!host || !host->keepWindowsClear() || !avoidanceAvailable() || buttonsHeld()) {
        return;
    }
    const std::vector<ReservedZone> zones = host->avoidanceZones();
    std::string signature = sweepSignature(zones);
    if (signature == s.lastSweepSignature) {
        return;
    }
    s.lastSweepSignature = std::move(signature);
    // No bars means nothing to avoid. The empty signature is stored all the same: bars that go
    // away and come back unchanged differ from it and start a new sweep.
    if (s.lastSweepSignature.empty()) {
        return;
    }
    const platform::Workspace *workspace = live().workspace.get();
    if (workspace == nullptr) {
        return;
    }
    // A new sweep replaces one still going on.
    ++s.sweepGeneration;
    s.sweep.clear();
    const std::int32_t own = ownPID();
    // Only regular applications are visited; accessory and background ones are left out, as is
    // this process.
    for (const auto &application : workspace->runningApplications()) {
        if (application && application->policy() == platform::ActivationPolicy::regular &&
            application->pid() != own && !application->isTerminated()) {
            s.sweep.push_back({application->pid(), std::nullopt});
        }
    }
    // The first turn runs within this call, and only what exceeds its budget moves to the main
    // loop.
    sweepTurn(s.sweepGeneration);
}

bool observerMissing() { return state().observerMissing; }

const std::string &lastSweepSignature() { return state().lastSweepSignature; }

// Lets the next sweepIfNeeded() sweep again for the same bars; with no bars there is still nothing
// to do.
void clearSweepSignature() { state().lastSweepSignature.clear(); }

const std::optional<ReservedAreaPayload> &lastPublished() { return state().lastPublished; }

bool sweepPending() { return !state().sweep.empty(); }

// Turns the bars into one comparable text: a bar at (0, 820) sized 1440 by 80 becomes {{0, 820},
// {1440, 80}}, and several are joined by a vertical line. No zones give an empty text.
std::string sweepSignature(std::span<const ReservedZone> zones) {
    std::vector<std::string> bars;
    bars.reserve(zones.size());
    for (const ReservedZone &zone : zones) {
        std::string text = "{{";
        appendNumber(text, zone.bar.origin.x);
        text += ", ";
        appendNumber(text, zone.bar.origin.y);
        text += "}, {";
        appendNumber(text, zone.bar.size.width);
        text += ", ";
        appendNumber(text, zone.bar.size.height);
        text += "}}";
        bars.push_back(std::move(text));
    }
    // Sorted so that the same bars listed in another order give the same signature and don't start
    // a sweep.
    std::sort(bars.begin(), bars.end());
    std::string joined;
    for (const std::string &bar : bars) {
        if (!joined.empty()) {
            joined += "|";
        }
        joined += bar;
    }
    return joined;
}

} // namespace moorlane::WindowAvoider

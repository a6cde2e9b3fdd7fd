/*
 * Keeps the registered monitors and pointer taps in one shared State and hands events through them
 * in the order they were added. A monitor delivery copies the matching entries first and then
 * calls each one still installed, so a handler may add or remove monitors while it runs. A pointer
 * tap instead passes one event at a time between two threads: deliver() parks it in pending_, the
 * thread inside run() calls the handler and leaves answer_, and one mutex with one condition
 * variable serves both directions. State holds taps weakly, so the owner's pointer decides how
 * long a tap lives.
 */
#include "platform/sim/SimulatedEventMonitors.h"

#include "platform/sim/CallLog.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace moorlane::platform::sim {

namespace {

// One of global and local is set, never both; which one it is tells listening() and the counts the
// kind of monitor.
struct Entry {
    std::uint64_t id = 0;
    EventMask mask{};
    EventMonitors::GlobalHandler global;
    EventMonitors::LocalHandler local;
    // Cleared when the handle goes, so a delivery that already copied this entry still skips it.
    bool installed = true;
};

// Takes one of the two notice kinds; anything but disabledByTimeout is named disabledByUserInput.
const char *noticeName(PointerTapEvent::Kind kind) {
    return kind == PointerTapEvent::Kind::disabledByTimeout ? "disabledByTimeout"
                                                            : "disabledByUserInput";
}

// One tap: the input's thread hands it an event and waits; the serving thread answers.
class SimulatedPointerTap final : public PointerTap {
  public:
    explicit SimulatedPointerTap(Handler handler) : handler_(std::move(handler)) {}

    void setEnabled(bool enabled) override {
        const std::lock_guard<std::mutex> hold(mutex_);
        enabled_ = enabled;
        // Wakes a deliver() still waiting for a serving thread: once the tap is off, its event
        // passes on at once instead of waiting out the time-out.
        changed_.notify_all();
    }
    bool isEnabled() const override {
        const std::lock_guard<std::mutex> hold(mutex_);
        return enabled_;
    }

    // Serves the tap on the calling thread and returns only after invalidate(). It returns at once
    // when the tap is already invalidated or another thread serves it.
    void run() override {
        std::unique_lock<std::mutex> hold(mutex_);
        if (invalidated_ || serving_) {
            return;
        }
        serving_ = true;
        changed_.notify_all();
        for (;;) {
            changed_.wait(hold, [this] { return pending_.has_value() || invalidated_; });
            // Checked before the event, so one still pending at invalidation is not handled; its
            // deliver() wakes too and returns the location untouched.
            if (invalidated_) {
                break;
            }
            const PointerTapEvent event = *pending_;
            // Taken out before unlocking, or the next pass would handle the same event again.
            pending_.reset();
            // The handler runs without the mutex. It may then switch off or invalidate its own
            // tap, which would deadlock otherwise, and deliver() can give up on time, since its
            // wait has to take the mutex back.
            hold.unlock();
            const Point answer = handler_(event);
            hold.lock();
            answer_ = answer;
            changed_.notify_all();
        }
        serving_ = false;
        changed_.notify_all();
    }

    // Final: nothing clears the flag again. It does not wait for run(), which returns after a
    // handler in progress has finished.
    void invalidate() override {
        const std::lock_guard<std::mutex> hold(mutex_);
        invalidated_ = true;
        enabled_ = false;
        changed_.notify_all();
    }

    bool isInvalidated() const {
        const std::lock_guard<std::mutex> hold(mutex_);
        return invalidated_;
    }

    // The event's location once the serving thread had it: its answer, or the location
    // untouched when the tap is off, ends, or keeps the event past the time-out (which
    // switches it off).
    Point deliver(const PointerTapEvent &event) {
        std::unique_lock<std::mutex> hold(mutex_);
        // A notice goes through even while the tap is off, because disablePointerTaps() switches
        // the tap off before it sends one.
        const auto passes = [&] { return invalidated_ || (!event.isNotice() && !enabled_); };
        // One deadline covers both waits: with a time-out of 30 s, a thread that begins serving
        // after 20 s leaves its handler 10 s.
        const auto giveUp = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(SimulatedEventMonitors::tapTimeout));
        if (!changed_.wait_until(hold, giveUp, [&] { return passes() || serving_; })) {
            return switchedOff(event);
        }
        // Looked at again because the wait also ends when a thread serves, and the tap may be off
        // or invalidated at the same time.
        if (passes()) {
            return event.location;
        }
        pending_ = event;
        // Drops an answer that arrived after an earlier deliver() had given up, which would
        // otherwise end the wait below at once.
        answer_.reset();
        changed_.notify_all();
        if (!changed_.wait_until(
                hold, giveUp, [&] { return answer_.has_value() || invalidated_ || !serving_; })) {
            // Withdraws the event if the serving thread has not taken it yet, so that it is not
            // handled after the pointer went on.
            pending_.reset();
            return switchedOff(event);
        }
        const Point answer = answer_.value_or(event.location);
        answer_.reset();
        return answer;
    }

  private:
    // The system's answer to a tap that keeps the pointer waiting; the mutex is held.
    Point switchedOff(const PointerTapEvent &event) {
        enabled_ = false;
        return event.location;
    }

    const Handler handler_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool enabled_ = true;
    bool invalidated_ = false;
    bool serving_ = false;
    std::optional<PointerTapEvent> pending_;
    std::optional<Point> answer_;
};

} // namespace

struct SimulatedEventMonitors::State {
    std::uint64_t nextID = 0;
    bool refusing = false;
    // In the order added. Shared, so that a handler that removes its own monitor keeps running.
    std::vector<std::shared_ptr<Entry>> entries;
    // In the order added; dropped once invalidated or released.
    std::vector<std::weak_ptr<SimulatedPointerTap>> taps;

    // Returns owning pointers, so a tap survives the delivery even if its owner releases it
    // meanwhile, and prunes the dead ones from the list on the way.
    std::vector<std::shared_ptr<SimulatedPointerTap>> liveTaps() {
        std::vector<std::shared_ptr<SimulatedPointerTap>> found;
        std::erase_if(taps, [&](const std::weak_ptr<SimulatedPointerTap> &weak) {
            const auto tap = weak.lock();
            if (!tap || tap->isInvalidated()) {
                return true;
            }
            found.push_back(tap);
            return false;
        });
        return found;
    }

    // The handle owns the entry but refers to the state weakly: removal after the monitors are
    // gone only clears the flag. `self` must be the pointer that owns this state.
    Monitor add(std::shared_ptr<Entry> entry, const std::shared_ptr<State> &self) {
        entry->id = ++nextID;
        entries.push_back(entry);
        return Monitor(Subscription([weak = std::weak_ptr<State>(self), entry] {
            entry->installed = false;
            if (const auto state = weak.lock()) {
                std::erase(state->entries, entry);
            }
        }));
    }

    // Those installed now whose mask has the type; each is checked again before its turn.
    std::vector<std::shared_ptr<Entry>> listening(EventType type, bool global) const {
        std::vector<std::shared_ptr<Entry>> found;
        for (const auto &entry : entries) {
            if (entry->mask.contains(type) && (global ? bool(entry->global) : bool(entry->local))) {
                found.push_back(entry);
            }
        }
        return found;
    }
};

SimulatedEventMonitors::SimulatedEventMonitors(CallLog &log, std::function<bool()> trusted)
    : log_(log), trusted_(std::move(trusted)), state_(std::make_shared<State>()) {}

SimulatedEventMonitors::~SimulatedEventMonitors() = default;

std::optional<Monitor> SimulatedEventMonitors::addGlobal(EventMask mask, GlobalHandler handler) {
    // An empty handler is refused too: listening() tells the kind by the handler that is set, and
    // the deliveries call it unchecked.
    if (state_->refusing || !handler) {
        log_.record({"monitors", "addGlobal", {}, "refused"});
        return std::nullopt;
    }
    log_.record({"monitors", "addGlobal"});
    auto entry = std::make_shared<Entry>();
    entry->mask = mask;
    entry->global = std::move(handler);
    return state_->add(std::move(entry), state_);
}

std::optional<Monitor> SimulatedEventMonitors::addLocal(EventMask mask, LocalHandler handler) {
    if (state_->refusing || !handler) {
        log_.record({"monitors", "addLocal", {}, "refused"});
        return std::nullopt;
    }
    log_.record({"monitors", "addLocal"});
    auto entry = std::make_shared<Entry>();
    entry->mask = mask;
    entry->local = std::move(handler);
    return state_->add(std::move(entry), state_);
}

std::shared_ptr<PointerTap> SimulatedEventMonitors::addPointerTap(PointerTap::Handler handler) {
    // Trust is asked last and only at the add; losing it later does not touch the taps already
    // there.
    if (state_->refusing || !handler || (trusted_ && !trusted_())) {
        log_.record({"monitors", "addPointerTap", {}, "refused"});
        return nullptr;
    }
    log_.record({"monitors", "addPointerTap"});
    auto tap = std::make_shared<SimulatedPointerTap>(std::move(handler));
    state_->taps.push_back(tap);
    return tap;
}

Point SimulatedEventMonitors::deliverToTaps(PointerTapEvent::Kind kind, Point location) {
    for (const auto &tap : state_->liveTaps()) {
        // Each tap sees the location the one before answered: if the first turns (10, 10) into
        // (12, 10), the second is handed (12, 10).
        location = tap->deliver({kind, location});
    }
    return location;
}

// Counts taps that are switched off as well, and leaves dead ones in the list for liveTaps() to
// prune.
std::size_t SimulatedEventMonitors::pointerTapCount() const {
    return static_cast<std::size_t>(
        std::count_if(state_->taps.begin(), state_->taps.end(),
                      [](const std::weak_ptr<SimulatedPointerTap> &weak) {
                          const auto tap = weak.lock();
                          return tap && !tap->isInvalidated();
                      }));
}

void SimulatedEventMonitors::disablePointerTaps(PointerTapEvent::Kind notice) {
    for (const auto &tap : state_->liveTaps()) {
        // A tap that is already off gets no second notice.
        if (!tap->isEnabled()) {
            continue;
        }
        // Off before the notice, so that a handler which answers it with setEnabled(true) leaves
        // the tap on.
        tap->setEnabled(false);
        log_.record({"monitors", "pointerTap", {noticeName(notice)}});
        // Blocks until the handler has had the notice or the time-out passes; the location it
        // answers is not used.
        tap->deliver({notice, {}});
    }
}

// Monitors and taps already added stay and keep getting events.
void SimulatedEventMonitors::setRefusing(bool refusing) { state_->refusing = refusing; }

bool SimulatedEventMonitors::canPostKeys() const { return !keysUnavailable_; }

void SimulatedEventMonitors::postKey(std::int32_t pid, std::uint16_t keyCode,
                                     ModifierFlags modifiers, bool down) {
    if (keysUnavailable_) {
        return;
    }
    log_.record({"monitors",
                 "postKey",
                 {std::to_string(pid), std::to_string(keyCode), std::to_string(modifiers.raw()),
                  down ? "down" : "up"}});
}

void SimulatedEventMonitors::setKeysUnavailable(bool unavailable) {
    keysUnavailable_ = unavailable;
}

void SimulatedEventMonitors::deliverGlobal(const Event &event) {
    // The list is fixed before the first handler runs, so a monitor added by a handler first hears
    // the next event.
    for (const auto &entry : state_->listening(event.type, true)) {
        if (entry->installed) {
            entry->global(event);
        }
    }
}

std::optional<Event> SimulatedEventMonitors::deliverLocal(Event event) {
    // Chosen by the type the event came with; a handler that passes on another type does not
    // change which monitors follow.
    for (const auto &entry : state_->listening(event.type, false)) {
        if (!entry->installed) {
            continue;
        }
        std::optional<Event> passed = entry->local(event);
        if (!passed) {
            // Swallowed: the monitors after this one never see the event.
            return std::nullopt;
        }
        event = std::move(*passed);
    }
    return event;
}

std::size_t SimulatedEventMonitors::globalCount() const {
    // Removal erases the entry, so the installed flag need not be checked here.
    return static_cast<std::size_t>(
        std::count_if(state_->entries.begin(), state_->entries.end(),
                      [](const std::shared_ptr<Entry> &entry) { return bool(entry->global); }));
}

std::size_t SimulatedEventMonitors::localCount() const {
    return static_cast<std::size_t>(
        std::count_if(state_->entries.begin(), state_->entries.end(),
                      [](const std::shared_ptr<Entry> &entry) { return bool(entry->local); }));
}

} // namespace moorlane::platform::sim

/*
 * Collects events from any thread in a bounded list under a mutex and passes them to the journal
 * in batches on one serial queue. The first event of a batch schedules a drain, which swaps the
 * list out under the lock and writes without holding it, so recording does not wait for the disk.
 * Opening, writing and erasing share that queue and so never overlap. A journal failure and an
 * erase both set the stop flag, which is never cleared again.
 */
#include "core/transfer/DockDiagnostics.h"

#include "core/transfer/DockDiagnosticsJournal.h"
#include "platform/files/Files.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace moorlane {

std::shared_ptr<DockDiagnostics> DockDiagnostics::make(const Path &directory, Services services) {
    auto queue = services.queues.serial(queueLabel);
    return make(directory, services, std::move(queue), defaultCapacity);
}

std::shared_ptr<DockDiagnostics> DockDiagnostics::make(const Path &directory, Services services,
                                                       std::shared_ptr<platform::SerialQueue> queue,
                                                       int capacity) {
    // The constructor is private, so std::make_shared could not reach it.
    return start(std::shared_ptr<DockDiagnostics>(
        new DockDiagnostics(directory, services, std::move(queue), capacity)));
}

DockDiagnostics::DockDiagnostics(const Path &directory, Services services,
                                 std::shared_ptr<platform::SerialQueue> queue, int capacity)
    : directory_(directory), files_(services.files), clock_(services.clock),
      queue_(std::move(queue)), capacity_(static_cast<std::size_t>(std::clamp(capacity, 1, 512))),
      session_(Uuid::random()), started_(services.clock.uptime()) {}

// Separate from the constructor because a weak pointer to the recorder exists only once a shared
// pointer owns it. The opening is queued before the recorder is handed out, so it runs ahead of
// any drain; events recorded in the meantime wait in the pending list.
std::shared_ptr<DockDiagnostics> DockDiagnostics::start(std::shared_ptr<DockDiagnostics> made) {
    std::weak_ptr<DockDiagnostics> weak = made;
    made->queue_->async([weak] {
        if (auto self = weak.lock()) {
            self->open();
        }
    });
    return made;
}

DockDiagnostics::~DockDiagnostics() { expiry_.cancel(); }

void DockDiagnostics::open() {
    try {
        journal_ = std::make_unique<DockDiagnosticsJournal>(files_, directory_, clock_.wall(),
                                                            retention, maximumBytes);
    } catch (const std::exception &) {
        // Unsafe, locked by another process, damaged or full: no history
        // this run, and nobody to tell.
        disable();
        return;
    }
    armExpiry();
}

// The caller holds the mutex. Entries are never removed singly, so size plus one is always a fresh
// number: the first identifier gets 1, the second 2. Once the table is full, known identifiers
// keep their numbers and new ones get 0.
std::int64_t DockDiagnostics::alias(std::optional<std::string_view> identifier,
                                    std::map<std::string, std::int64_t, std::less<>> &table) {
    if (!identifier || identifier->size() > maxIdentifierBytes) {
        return 0;
    }
    if (auto found = table.find(*identifier); found != table.end()) {
        return found->second;
    }
    if (table.size() >= maxIdentifiers) {
        return 0;
    }
    const auto number = static_cast<std::int64_t>(table.size()) + 1;
    table.emplace(std::string(*identifier), number);
    return number;
}

void DockDiagnostics::record(Kind kind, State before, State after, Reason reason,
                             std::optional<std::string_view> dockID,
                             std::optional<std::string_view> displayID) {
    // The stop flag is tested under the same lock that guards the list, or an event could slip in
    // after a stop has cleared it.
    std::lock_guard lock(mutex_);
    if (stopped_) {
        return;
    }
    // Dropped events leave only this flag, so however many are lost, the next drain reports one
    // overflow. They also use up no dock or display number.
    if (pending_.size() >= capacity_) {
        overflow_ = true;
        return;
    }
    Event event;
    event.dock = alias(dockID, docks_);
    event.display = alias(displayID, displays_);
    event.time = clock_.wall();
    // 1.25 seconds of uptime give 1250. The cap of 1.8e19 lies just below 2^64, beyond which the
    // conversion would be undefined.
    const double elapsed = (clock_.uptime() - started_) * 1000;
    // Truncated, never negative; NaN counts as 0.
    event.elapsedMS = elapsed > 0 ? static_cast<std::uint64_t>(std::min(elapsed, 1.8e19)) : 0;
    event.session = session_;
    event.kind = kind;
    event.before = before;
    event.after = after;
    event.reason = reason;
    pending_.push_back(event);
    if (!scheduled_) {
        scheduled_ = true;
        std::weak_ptr<DockDiagnostics> weak = weak_from_this();
        queue_->asyncAfter(drainDelay, [weak] {
            if (auto self = weak.lock()) {
                self->drain();
            }
        });
    }
}

std::size_t DockDiagnostics::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

void DockDiagnostics::drain() {
    std::vector<Event> events;
    bool overflowed = false;
    {
        // The list and the flags change in one step: an event recorded after this block finds
        // scheduled_ false and schedules a drain of its own.
        std::lock_guard lock(mutex_);
        events.swap(pending_);
        overflowed = std::exchange(overflow_, false);
        scheduled_ = false;
    }
    if (overflowed) {
        // Placed last because the lost events came after the ones kept. It is not held to the
        // capacity, so a full list of 256 becomes a batch of 257.
        events.push_back(Event{.time = clock_.wall(),
                               .elapsedMS = 0,
                               .session = session_,
                               .kind = Kind::queueOverflow,
                               .before = State::unknown,
                               .after = State::unknown,
                               .reason = Reason::capacity});
    }
    if (journal_) {
        try {
            journal_->append(events, clock_.wall());
        } catch (const std::exception &) {
            disable();
            return;
        }
    }
    armExpiry();
}

// Replaces the previous timer, so at most one is armed. The timer runs drain(), which calls the
// journal even without new events and then arms the next one.
void DockDiagnostics::armExpiry() {
    expiry_.cancel();
    expiry_ = {};
    if (!journal_) {
        return;
    }
    const auto due = journal_->nextExpiry();
    if (!due) {
        return;
    }
    std::weak_ptr<DockDiagnostics> weak = weak_from_this();
    // The lower bound keeps an overdue expiry from requeuing without a pause: one due 0.3 seconds
    // ago still waits 0.05.
    expiry_ = queue_->asyncAfter(std::max(*due - clock_.wall(), 0.05), [weak] {
        if (auto self = weak.lock()) {
            self->drain();
        }
    });
}

// The journal is let go before the lock is taken, so record() does not wait for its destruction.
void DockDiagnostics::disable() {
    expiry_.cancel();
    expiry_ = {};
    journal_.reset();
    std::lock_guard lock(mutex_);
    stopped_ = true;
    pending_.clear();
    docks_.clear();
    displays_.clear();
}

// A drain that record() already scheduled still runs later and finds only what came in since.
void DockDiagnostics::flush() {
    std::weak_ptr<DockDiagnostics> weak = weak_from_this();
    queue_->syncIfNeeded([weak] {
        if (auto self = weak.lock()) {
            self->drain();
        }
    });
}

void DockDiagnostics::snapshot(double seconds, std::function<void(Snapshot)> completion) {
    std::weak_ptr<DockDiagnostics> weak = weak_from_this();
    queue_->async([weak, seconds, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) {
            completion(Snapshot{});
            return;
        }
        // Draining first puts events still pending into the excerpt. If the write fails, the
        // journal is gone afterwards and the empty snapshot is returned.
        self->drain();
        Snapshot result;
        if (self->journal_) {
            try {
                result = self->journal_->snapshot(seconds, self->clock_.wall(), excerptLimit);
            } catch (const std::exception &) {
                self->disable();
                result = Snapshot{};
            }
        }
        self->armExpiry();
        completion(std::move(result));
    });
}

void DockDiagnostics::stopAndErase(std::function<void(bool)> completion) {
    {
        // Done on the caller's thread, so nothing recorded after this call returns is kept. A
        // drain already running finishes its write before the erase, as both use the serial queue.
        std::lock_guard lock(mutex_);
        stopped_ = true;
        pending_.clear();
        docks_.clear();
        displays_.clear();
    }
    // Held strongly: the erase must happen even when the owner let go.
    queue_->async([self = shared_from_this(), completion = std::move(completion)] {
        self->expiry_.cancel();
        self->expiry_ = {};
        // The journal goes before its folder, and a drain that comes later finds none and writes
        // nothing.
        self->journal_.reset();
        (void)self->files_.remove(self->directory_, true);
        if (completion) {
            // The lookup decides, not the result of the removal. A lookup that fails reports
            // false, since it doesn't show that the folder is gone.
            const auto left = self->files_.facts(self->directory_, false);
            completion(left.ok() && !left->exists);
        }
    });
}

} // namespace moorlane

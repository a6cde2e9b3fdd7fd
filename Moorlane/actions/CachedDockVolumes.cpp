/*
 * Keeps the last volume listing and renews it in three steps: refresh marks a listing as running
 * and queues it, the serial queue asks the source, and the main loop stores the answer. Readers
 * get a copy of the stored list at once and at most start a renewal. Background steps hold the
 * shared state weakly, so destroying the cache does not wait for a listing.
 */
#include "Moorlane/actions/CachedDockVolumes.h"

#include "platform/Platform.h"
#include "platform/machine/Volumes.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

#include <mutex>
#include <optional>

namespace moorlane {

struct CachedDockVolumes::State : std::enable_shared_from_this<State> {
    std::shared_ptr<DockVolumeControlling> source;
    double maxAge = 30;
    std::function<void()> onChange; // main thread

    std::mutex lock; // guards the four below and `listingOn`
    std::vector<DockVolume> cached;
    std::optional<double> refreshedAt;
    // Together with `stale` this collapses requests: `refreshing` says a listing is under way,
    // `stale` that another was asked for since it began.
    bool refreshing = false;
    bool stale = true;
    // The record whose queue runs the listing: a listing queued on a record that has since been
    // replaced (a test's) never answers, so it must not hold the next one back.
    const platform::Platform *listingOn = nullptr;

    void refresh();
    void store(std::vector<DockVolume> volumes, double now);
};

void CachedDockVolumes::State::refresh() {
    platform::Platform &record = platform::Platform::current();
    {
        const std::lock_guard guard(lock);
        // Set before the check, so a request that returns early still leaves its mark for store to
        // find. Three requests during one listing lead to a single further one.
        stale = true;
        if (refreshing && listingOn == &record) {
            return;
        }
        refreshing = true;
        stale = false;
        listingOn = &record;
    }
    // Taken from the same record as the queue, so the listing and its answer stay with one record
    // even if the current one is replaced meanwhile.
    platform::MainLoop *loop = record.mainLoop.get();
    platform::Clock *clock = record.clock.get();
    record.queues->serial("Moorlane.volumes")->async([weak = weak_from_this(), loop, clock] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::vector<DockVolume> volumes = self->source->ejectableVolumes();
        loop->post([weak, volumes = std::move(volumes), clock]() mutable {
            if (const auto state = weak.lock()) {
                state->store(std::move(volumes), clock->monotonic());
            }
        });
    });
}

void CachedDockVolumes::State::store(std::vector<DockVolume> volumes, double now) {
    bool changed = false;
    bool again = false;
    {
        const std::lock_guard guard(lock);
        changed = volumes != cached;
        cached = std::move(volumes);
        refreshedAt = now;
        refreshing = false;
        again = stale;
    }
    // The lock is released by now: refresh takes the same mutex, which is not recursive. For the
    // same reason onChange runs unlocked and may read the volumes again.
    if (again) {
        refresh();
    }
    if (changed && onChange) {
        onChange();
    }
}

CachedDockVolumes::CachedDockVolumes(std::shared_ptr<DockVolumeControlling> source, double maxAge)
    : state_(std::make_shared<State>()) {
    state_->source = std::move(source);
    state_->maxAge = maxAge;
    if (platform::Platform::current().volumes) {
        // The watcher holds the state weakly, so the subscription does not keep it alive.
        mounts_ = platform::Platform::current().volumes->watchMounts(
            [weak = std::weak_ptr<State>(state_)] {
                if (const auto state = weak.lock()) {
                    state->refresh();
                }
            });
    }
}

CachedDockVolumes::~CachedDockVolumes() = default;

void CachedDockVolumes::setOnChange(std::function<void()> onChange) {
    state_->onChange = std::move(onChange);
}

std::vector<DockVolume> CachedDockVolumes::ejectableVolumes() {
    const double now = platform::Platform::current().clock->monotonic();
    std::vector<DockVolume> volumes;
    bool due = false;
    {
        const std::lock_guard guard(state_->lock);
        volumes = state_->cached;
        // With a maxAge of 30 and a listing stored at 100, a read at 130 still counts as fresh and
        // one at 131 asks for a new listing. Before the first listing any read is due.
        due = state_->stale || !state_->refreshedAt || now - *state_->refreshedAt > state_->maxAge;
    }
    if (due) {
        state_->refresh();
    }
    return volumes;
}

void CachedDockVolumes::eject(const DockVolume &volume,
                              std::function<void(std::optional<std::string> error)> completion) {
    state_->source->eject(volume,
                          [weak = std::weak_ptr<State>(state_),
                           completion = std::move(completion)](std::optional<std::string> error) {
                              // Refreshes after a failed ejection too, and before the completion
                              // runs.
                              if (const auto state = weak.lock()) {
                                  state->refresh();
                              }
                              if (completion) {
                                  completion(std::move(error));
                              }
                          });
}

void CachedDockVolumes::refresh() { state_->refresh(); }

// The source, the maximum age and onChange stay; the next read is due again.
void CachedDockVolumes::reset() {
    const std::lock_guard guard(state_->lock);
    state_->cached.clear();
    state_->refreshedAt.reset();
    state_->refreshing = false;
    state_->stale = true;
    state_->listingOn = nullptr;
}

} // namespace moorlane

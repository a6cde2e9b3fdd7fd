/*
 * Plays ejections from a script and serves a mount list that is replaced as a whole. Ejecting
 * through the volumes forwards to the shared ejector and does not touch the mount list. Changing
 * the list and announcing it are separate steps: setMounts() first, then notifyChanged(), so that
 * watchers read the new state.
 */
#include "platform/sim/SimulatedVolumes.h"

#include "platform/runtime/MainLoop.h"

#include <algorithm>

namespace moorlane::platform::sim {

void SimulatedEjector::eject(const Path &mountPoint, Completion completion) {
    {
        const std::lock_guard guard(lock_);
        asked_.push_back(mountPoint);
    }
    // A mount point without a script gets the defaults: no refusal, no delay.
    const auto found = script.find(mountPoint.native());
    const SimulatedEjection ejection = found == script.end() ? SimulatedEjection{} : found->second;
    // The request is already in asked(), but its completion is dropped and never called.
    if (ejection.hangs) {
        return;
    }
    // Even a delay of 0 goes through the loop, so the caller has returned before the completion
    // runs.
    loop_.postAfter(ejection.delay, [completion = std::move(completion), ejection] {
        if (completion) {
            completion(ejection.refusal);
        }
    });
}

std::vector<Path> SimulatedEjector::asked() const {
    const std::lock_guard guard(lock_);
    return asked_;
}

std::vector<Path> SimulatedVolumes::localMountPoints() {
    const std::lock_guard guard(lock_);
    std::vector<Path> points;
    for (const SimulatedMount &mount : mounts_) {
        points.push_back(mount.mountPoint);
    }
    return points;
}

std::optional<VolumeFacts> SimulatedVolumes::describe(const Path &mountPoint) {
    const std::lock_guard guard(lock_);
    const auto found = std::find_if(mounts_.begin(), mounts_.end(), [&](const auto &mount) {
        return mount.mountPoint.native() == mountPoint.native();
    });
    // An unknown mount point and a mount without readable facts give the same empty answer.
    return found == mounts_.end() ? std::nullopt : found->facts;
}

Subscription SimulatedVolumes::watchMounts(std::function<void()> changed) {
    const int id = nextWatcher_++;
    watchers_->emplace(id, std::move(changed));
    // Holding the table weakly lets a subscription end after the volumes are gone.
    return Subscription([weak = std::weak_ptr(watchers_), id] {
        if (const auto watchers = weak.lock()) {
            watchers->erase(id);
        }
    });
}

void SimulatedVolumes::eject(const Path &mountPoint, Completion completion) {
    ejector_->eject(mountPoint, std::move(completion));
}

void SimulatedVolumes::setMounts(std::vector<SimulatedMount> mounts) {
    const std::lock_guard guard(lock_);
    mounts_ = std::move(mounts);
}

void SimulatedVolumes::notifyChanged() {
    // Iterating over a copy lets a watcher subscribe or unsubscribe during the round; a watcher
    // added then is first called in the next one.
    const auto watchers = *watchers_;
    for (const auto &[id, changed] : watchers) {
        changed();
    }
}

} // namespace moorlane::platform::sim

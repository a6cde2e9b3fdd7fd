/*
 * Turns the change events of one folder into spaced calls of the owner's callback. open() makes
 * the watch on a serial queue and posts its id back to the main loop, where opened() keeps or
 * cancels it. Events then go through heard(), which sorts them by kind, to changed(), which
 * schedules a report or sends the final one. The closures hold the watcher weakly, so none of them
 * keeps a released one alive.
 */
#include "Moorlane/stacks/FolderWatcher.h"

#include "platform/Platform.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace moorlane {

FolderWatcher::FolderWatcher(Path url, double debounce, bool backsOff, OnChange onChange)
    : url_(std::move(url)), debounce_(debounce), backsOff_(backsOff),
      onChange_(std::move(onChange)) {}

std::shared_ptr<FolderWatcher> FolderWatcher::start(Path url, double debounce, bool backsOff,
                                                    OnChange onChange) {
    std::shared_ptr<FolderWatcher> watcher(
        new FolderWatcher(std::move(url), debounce, backsOff, std::move(onChange)));
    watcher->fileWatch_ = platform::Platform::current().fileWatch.get();
    // This cannot move into the constructor: weak_from_this() is empty until a shared_ptr owns the
    // object.
    watcher->open();
    return watcher;
}

FolderWatcher::~FolderWatcher() {
    pending_.cancel();
    endWatch();
}

void FolderWatcher::open() {
    platform::Platform &platform = platform::Platform::current();
    if (!fileWatch_ || !platform.queues || !platform.mainLoop) {
        return;
    }
    platform::FileWatch *const fileWatch = fileWatch_;
    platform::MainLoop *const loop = platform.mainLoop.get();
    const std::weak_ptr<FolderWatcher> weak = weak_from_this();
    // The path is captured by value, so the queue's thread reads no member of the watcher.
    platform.queues->serial(queueLabel)->async([weak, url = url_, fileWatch, loop] {
        const auto id = fileWatch->watchFolder(url, platform::Deliver{},
                                               [weak](const platform::FileChange &change) {
                                                   if (const auto watcher = weak.lock()) {
                                                       watcher->heard(change);
                                                   }
                                               });
        loop->post([weak, id, fileWatch] {
            if (const auto watcher = weak.lock()) {
                watcher->opened(id);
            } else if (id) {
                // The watcher was released while the watch was being made, so nobody else holds
                // this id to cancel it.
                fileWatch->cancel(*id);
            }
        });
    });
}

void FolderWatcher::opened(std::optional<platform::WatchId> id) {
    if (!id) {
        return; // never watched, never reported
    }
    // stop() may have run before the id arrived; endWatch() then had no id to cancel, so it is
    // done here.
    if (stopped_ || gone_) {
        fileWatch_->cancel(*id);
        return;
    }
    watch_ = id;
}

void FolderWatcher::heard(const platform::FileChange &change) {
    if (stopped_ || gone_) {
        return;
    }
    switch (change.kind) {
    case platform::FileChange::Kind::overflow:
        overflowed_ = true;
        changed(false);
        return;
    case platform::FileChange::Kind::watchLost:
        // The watch has already ended, so its id is dropped before open() or endWatch() could use
        // it.
        watch_.reset();
        if (overflowed_) {
            overflowed_ = false;
            open();
            return;
        }
        changed(true);
        return;
    default:
        changed(false);
        return;
    }
}

void FolderWatcher::changed(bool gone) {
    platform::Platform &platform = platform::Platform::current();
    const double now = platform.clock ? platform.clock->monotonic() : 0;
    if (backsOff_ && now - lastEvent_ > quietSpell) {
        interval_ = firstInterval;
    }
    lastEvent_ = now;
    if (gone) {
        gone_ = true;
        pending_.cancel();
        pending_ = {};
        endWatch();
        if (onChange_) {
            onChange_(true);
        }
        return;
    }
    // The report already scheduled covers this change too. lastEvent_ was updated above, so the
    // quiet spell still counts from the newest event.
    if (pending_.pending() || !platform.mainLoop) {
        return;
    }
    double delay = debounce_;
    if (backsOff_) {
        // With a debounce of 2, a first change at 100 waits 2 and fires at 102, as lastFire_
        // starts at minus infinity. The interval is then 4, so a change at 103 waits 102 + 4 - 103
        // = 3 and fires at 106.
        delay = std::max(debounce_, lastFire_ + interval_ - now);
        interval_ = std::min(2 * interval_, maxInterval);
    }
    pending_ = platform.mainLoop->postAfter(delay, [weak = weak_from_this()] {
        const auto watcher = weak.lock();
        if (!watcher) {
            return;
        }
        // Cleared before the callback, so that a change heard during it can schedule the next
        // report.
        watcher->pending_ = {};
        platform::Platform &platform = platform::Platform::current();
        watcher->lastFire_ = platform.clock ? platform.clock->monotonic() : 0;
        if (watcher->onChange_) {
            watcher->onChange_(false);
        }
    });
}

void FolderWatcher::stop() {
    stopped_ = true;
    pending_.cancel();
    pending_ = {};
    endWatch();
}

void FolderWatcher::endWatch() {
    // The platform check comes before the call because fileWatch_ is a plain pointer that may
    // outlive its platform.
    if (watch_ && fileWatch_ && watchesThroughInstalledPlatform()) {
        fileWatch_->cancel(*watch_);
    }
    watch_.reset();
}

bool FolderWatcher::watchesThroughInstalledPlatform() const {
    // The destructor comes through here as well, and an exception leaving it would end the
    // program.
    try {
        return platform::Platform::current().fileWatch.get() == fileWatch_;
    } catch (const std::logic_error &) {
        return false; // no platform any more: its watches went with it
    }
}

} // namespace moorlane

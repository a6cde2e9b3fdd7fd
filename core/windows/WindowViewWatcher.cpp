#include "core/windows/WindowViewWatcher.h"

#include "platform/Platform.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/Sync.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace moorlane {

void WindowViewWatcher::Source::attachOffMain(std::function<Stop()> work,
                                              std::function<void(Stop)> completion) {
    platform::Platform &live = platform::Platform::current();
    if (!live.queues || !live.mainLoop) {
        throw std::logic_error("window observations need the platform's queues and main loop");
    }
    // The platform's queues and main loop are safe on any thread; the record is not read there.
    platform::MainLoop *mainLoop = live.mainLoop.get();
    live.queues->serial("WindowViewWatcher.attach")
        ->async([work = std::move(work), completion = std::move(completion), mainLoop]() mutable {
            Stop stop = work();
            mainLoop->post([completion = std::move(completion), stop = std::move(stop)]() mutable {
                completion(std::move(stop));
            });
        });
}

double WindowViewWatcher::Source::uptime() { return platform::Platform::current().clock->uptime(); }

std::shared_ptr<WindowViewWatcher> WindowViewWatcher::create(std::shared_ptr<WindowViewModel> model,
                                                             Source source) {
    return std::shared_ptr<WindowViewWatcher>(
        new WindowViewWatcher(std::move(model), std::move(source)));
}

WindowViewWatcher::WindowViewWatcher(std::shared_ptr<WindowViewModel> model, Source source)
    : model_(std::move(model)), source_(std::move(source)) {
    if (!source_.attach) {
        source_.attach = &Source::attachOffMain;
    }
    if (!source_.now) {
        source_.now = &Source::uptime;
    }
}

WindowViewWatcher::~WindowViewWatcher() { stop(); }

void WindowViewWatcher::sync(const std::set<std::int32_t> &pids) {
    running_ = pids;
    for (auto it = stops_.begin(); it != stops_.end();) {
        if (pids.contains(it->first)) {
            ++it;
            continue;
        }
        Stop stop = std::move(it->second);
        it = stops_.erase(it);
        stop();
    }
    std::erase_if(refused_, [&](const auto &entry) { return !pids.contains(entry.first); });
    const double now = source_.now();
    const std::uint64_t generation = generation_;
    for (const std::int32_t pid : pids) {
        if (stops_.contains(pid) || pending_.contains(pid)) {
            continue;
        }
        if (const auto refusal = refused_.find(pid);
            refusal != refused_.end() && now < refusal->second.retryAt) {
            continue;
        }
        pending_.insert(pid);
        const std::weak_ptr<WindowViewWatcher> weak = weak_from_this();
        source_.attach(
            [observe = source_.observe, pid, weak] {
                return observe(pid, [weak] {
                    if (const auto watcher = weak.lock()) {
                        watcher->signal();
                    }
                });
            },
            [weak, generation, pid](Stop stop) {
                const std::shared_ptr<WindowViewWatcher> watcher = weak.lock();
                if (!watcher || watcher->generation_ != generation) {
                    // Nothing is left to end it later.
                    if (stop) {
                        stop();
                    }
                    return;
                }
                watcher->attached(pid, std::move(stop));
            });
    }
}

void WindowViewWatcher::attached(std::int32_t pid, Stop stop) {
    pending_.erase(pid);
    if (!running_.contains(pid)) {
        // It came too late to be wanted.
        if (stop) {
            stop();
        }
        return;
    }
    if (stop) {
        stops_[pid] = std::move(stop);
        refused_.erase(pid);
        return;
    }
    const std::int64_t attempts = refused_.contains(pid) ? refused_[pid].attempts : 0;
    // 5, 10, 20 and 40 s after the first refusals, then every minute.
    const double delay =
        attempts < 0
            ? 0
            : std::min(firstRetry *
                           std::ldexp(1.0, static_cast<int>(std::min<std::int64_t>(attempts, 6))),
                       fallbackInterval);
    refused_[pid] = {attempts + 1, source_.now() + delay};
}

void WindowViewWatcher::signal() {
    if (busy_) {
        dirty_ = true;
        return;
    }
    busy_ = true;
    const std::uint64_t generation = generation_;
    source_.schedule(debounce,
                     platform::weakly(weak_from_this(), [generation](WindowViewWatcher &watcher) {
                         if (watcher.generation_ == generation) {
                             watcher.debounced();
                         }
                     }));
}

void WindowViewWatcher::debounced() {
    // Changes that came during the debounce are read by this refresh.
    dirty_ = false;
    model_->refresh();
    const std::uint64_t generation = generation_;
    source_.schedule(cooldown,
                     platform::weakly(weak_from_this(), [generation](WindowViewWatcher &watcher) {
                         if (watcher.generation_ == generation) {
                             watcher.cooled();
                         }
                     }));
}

void WindowViewWatcher::cooled() {
    busy_ = false;
    if (dirty_) {
        dirty_ = false;
        signal();
    }
}

void WindowViewWatcher::tick(double now) {
    if (lastFallback_ == -std::numeric_limits<double>::infinity()) {
        lastFallback_ = now;
        return;
    }
    if (refused_.empty() && now - lastFallback_ < fallbackInterval) {
        return;
    }
    lastFallback_ = now;
    model_->refresh();
}

void WindowViewWatcher::stop() {
    std::map<std::int32_t, Stop> ending;
    ending.swap(stops_);
    running_.clear();
    pending_.clear();
    refused_.clear();
    busy_ = false;
    dirty_ = false;
    ++generation_;
    lastFallback_ = -std::numeric_limits<double>::infinity();
    // Last, so that a stop function that reaches back finds the watcher already stopped.
    for (auto &[pid, end] : ending) {
        end();
    }
}

std::set<std::int32_t> WindowViewWatcher::observed() const {
    std::set<std::int32_t> pids;
    for (const auto &[pid, stop] : stops_) {
        pids.insert(pid);
    }
    return pids;
}

std::set<std::int32_t> WindowViewWatcher::unobserved() const {
    std::set<std::int32_t> pids;
    for (const auto &[pid, refusal] : refused_) {
        pids.insert(pid);
    }
    return pids;
}

} // namespace moorlane

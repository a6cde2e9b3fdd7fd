// Small helpers for work that is scheduled now and runs later: a callback that holds its owner
// weakly, an answer raced by its time-out, a cancellation flag with handlers, and a debounce.
//
//     loop.postAfter(1.0, weakly(weak, [](Manager &m) { m.tick(); }));
//
//     auto reply = std::make_shared<OnceCompletion<bool>>(std::move(done));
//     loop.postAfter(3.0, [reply] { reply->complete(false); });  // the time-out
//     ask([reply](bool answer) { reply->complete(answer); });    // whichever comes first wins
//
//     CancelToken token;
//     token.onCancel([] { ... });            // runs once, at cancel(), or at once when cancelled
//
//     Debouncer reload(loop, 0.08, [weak] { ... });
//     reload.poke(); reload.poke();          // one run, 0.08 s after the last poke
//
// OnceCompletion and CancelToken are safe on any thread; a Debouncer belongs to the main thread.
#pragma once

#include "platform/runtime/MainLoop.h"
#include "platform/runtime/WorkItem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace moorlane::platform {

// A callable that runs `fn(owner, args...)` only while the owner lives, and does nothing once it
// has gone. Every scheduled callback holds its owner this way, so that a late callback never
// reaches a destroyed owner or keeps it alive. When `fn` returns a value, the callable gives a
// value-initialised one (false, 0, an empty optional) once the owner has gone.
template <class Owner, class Fn> auto weakly(std::weak_ptr<Owner> owner, Fn fn) {
    return [owner = std::move(owner), fn = std::move(fn)](auto &&...args) mutable {
        using Result = std::invoke_result_t<Fn &, Owner &, decltype(args)...>;
        if (const std::shared_ptr<Owner> alive = owner.lock()) {
            return std::invoke(fn, *alive, std::forward<decltype(args)>(args)...);
        }
        if constexpr (!std::is_void_v<Result>) {
            return Result{};
        }
    };
}

template <class Owner, class Fn> auto weakly(const std::shared_ptr<Owner> &owner, Fn fn) {
    return weakly(std::weak_ptr<Owner>(owner), std::move(fn));
}

// One completion for several racing sources (an answer and its time-out): the first call of
// complete() delivers its value and wins; every later call does nothing and gives false. The
// completion runs on the thread of the winning call, and is released after it ran.
template <class T> class OnceCompletion {
  public:
    explicit OnceCompletion(std::function<void(T)> done) : done_(std::move(done)) {}
    OnceCompletion(const OnceCompletion &) = delete;
    OnceCompletion &operator=(const OnceCompletion &) = delete;

    bool complete(T value) {
        if (completed_.exchange(true)) {
            return false;
        }
        // Only the winner reaches here, so taking the function needs no lock.
        if (std::function<void(T)> done = std::exchange(done_, nullptr)) {
            done(std::move(value));
        }
        return true;
    }
    bool isCompleted() const { return completed_.load(); }

  private:
    std::atomic<bool> completed_{false};
    std::function<void(T)> done_;
};

template <> class OnceCompletion<void> {
  public:
    explicit OnceCompletion(std::function<void()> done) : done_(std::move(done)) {}
    OnceCompletion(const OnceCompletion &) = delete;
    OnceCompletion &operator=(const OnceCompletion &) = delete;

    bool complete() {
        if (completed_.exchange(true)) {
            return false;
        }
        if (std::function<void()> done = std::exchange(done_, nullptr)) {
            done();
        }
        return true;
    }
    bool isCompleted() const { return completed_.load(); }

  private:
    std::atomic<bool> completed_{false};
    std::function<void()> done_;
};

// A cancellation flag shared by its copies. cancel() sets it once and runs the handlers given so
// far, in order, on the cancelling thread; a handler given after that runs at once, inside
// onCancel. Each handler runs at most once and is released after it ran.
class CancelToken {
  public:
    CancelToken() : state_(std::make_shared<State>()) {}

    void cancel() {
        std::vector<std::function<void()>> handlers;
        {
            const std::lock_guard lock(state_->mutex);
            if (state_->cancelled) {
                return;
            }
            state_->cancelled = true;
            handlers.swap(state_->handlers);
        }
        // Outside the lock: a handler may ask the token again or add another handler.
        for (auto &handler : handlers) {
            handler();
        }
    }
    bool isCancelled() const {
        const std::lock_guard lock(state_->mutex);
        return state_->cancelled;
    }
    void onCancel(std::function<void()> handler) {
        {
            const std::lock_guard lock(state_->mutex);
            if (!state_->cancelled) {
                state_->handlers.push_back(std::move(handler));
                return;
            }
        }
        handler();
    }

  private:
    struct State {
        mutable std::mutex mutex;
        bool cancelled = false;
        std::vector<std::function<void()>> handlers;
    };
    std::shared_ptr<State> state_;
};

// Collapses a burst of pokes into one run of the action, `seconds` after the last poke. The
// action runs on the main loop; destroying the debouncer or cancel() drops a pending run. Not
// movable: the scheduled run refers to the debouncer, which its owner holds in place.
class Debouncer {
  public:
    Debouncer(MainLoop &loop, double seconds, std::function<void()> action)
        : loop_(loop), seconds_(seconds), action_(std::move(action)) {}
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;
    ~Debouncer() { pending_.cancel(); }

    // (Re)starts the wait: the action runs `seconds` after the last of a burst of pokes.
    void poke() {
        pending_.cancel();
        pending_ = loop_.postAfter(seconds_, [this] { action_(); });
    }
    // Drops a pending run (a caller that runs the action directly now).
    void cancel() { pending_.cancel(); }
    bool isPending() const { return pending_.pending(); }
    double delay() const { return seconds_; }

  private:
    MainLoop &loop_;
    double seconds_;
    std::function<void()> action_;
    WorkItem pending_;
};

} // namespace moorlane::platform

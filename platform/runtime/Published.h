// Values that tell their observers when they change, and a plain signal without a value.
//
//     Published<int> generation{1};
//     Subscription a = generation.onWillChange([&](const int &next) { ... generation.value() ...
//     }); Subscription b = generation.onChange([](const int &v) { ... });        // called with 1
//     now Subscription c = generation.onChange(show, &loop);                     // later values
//     deferred generation.set(2);                 // a (old value still stored), then b; c on a
//     later turn generation.setIfChanged(2);        // false: nobody hears of it
//
//     Subject barsDidRebuild;
//     Subscription d = barsDidRebuild.subscribe([] { ... });
//     barsDidRebuild.send();
//
// Order of one set: every willChange observer sees the new value while value() still gives the
// old one; then the value is stored; then every immediate change observer is called with it, and
// every deferred one gets a copy of it posted to its loop. A change observer is called with the
// current value at subscription, at once, even when its later values are deferred. A deferred
// delivery whose subscription ended before it ran is dropped. Observers may subscribe, end
// subscriptions or set the value again while being told; one added during a delivery first hears
// of the next change. Ending a subscription after the value (or subject) is gone is safe.
//
// Main thread only (deferred deliveries arrive there through the loop).
#pragma once

#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Subscription.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace moorlane::platform {

namespace internal {

// Observers in the order they subscribed, each behind a shared record so that a delivery in
// progress or posted to a loop can see that its subscription has ended.
template <class Fn> class ObserverList {
  public:
    struct Entry {
        Fn fn;
        MainLoop *deferTo = nullptr;
        bool active = true;
    };

    std::shared_ptr<Entry> add(Fn fn, MainLoop *deferTo = nullptr) {
        auto entry = std::make_shared<Entry>(Entry{std::move(fn), deferTo});
        entries_.push_back(entry);
        return entry;
    }
    // Ends the entry: it is never called again and leaves the list.
    void remove(const std::shared_ptr<Entry> &entry) {
        entry->active = false;
        std::erase(entries_, entry);
    }
    // The entries as they are now: calls made while delivering cannot disturb the walk.
    std::vector<std::shared_ptr<Entry>> snapshot() const { return entries_; }

  private:
    std::vector<std::shared_ptr<Entry>> entries_;
};

template <class Owner, class Entry>
Subscription endingSubscription(const std::shared_ptr<Owner> &owner,
                                const std::shared_ptr<Entry> &entry) {
    return Subscription(
        [weakOwner = std::weak_ptr<Owner>(owner), weakEntry = std::weak_ptr(entry)] {
            const auto entry = weakEntry.lock();
            if (!entry) {
                return;
            }
            entry->active = false;
            if (const auto owner = weakOwner.lock()) {
                owner->remove(entry);
            }
        });
}

} // namespace internal

template <class T> class Published {
  public:
    Published() : state_(std::make_shared<State>()) {}
    explicit Published(T initial) : state_(std::make_shared<State>()) {
        state_->value = std::move(initial);
    }
    Published(const Published &) = delete;
    Published &operator=(const Published &) = delete;

    const T &value() const { return state_->value; }
    const T &operator*() const { return state_->value; }
    const T *operator->() const { return &state_->value; }

    // Announces, stores and tells, even when the value is equal to the stored one.
    void set(T next) {
        // Kept alive for the whole call: an observer may destroy the owner of this value.
        const std::shared_ptr<State> state = state_;
        for (const auto &entry : state->willChange.snapshot()) {
            if (entry->active) {
                entry->fn(next);
            }
        }
        state->value = std::move(next);
        // A copy: an observer may set the value again while the others are told of this one.
        const T stored = state->value;
        for (const auto &entry : state->changed.snapshot()) {
            if (!entry->active) {
                continue;
            }
            if (entry->deferTo == nullptr) {
                entry->fn(stored);
            } else {
                entry->deferTo->post([entry, stored] {
                    if (entry->active) {
                        entry->fn(stored);
                    }
                });
            }
        }
    }
    // set() only when the value differs from the stored one; true when it did.
    bool setIfChanged(T next) {
        if (state_->value == next) {
            return false;
        }
        set(std::move(next));
        return true;
    }

    // Called with the next value before it is stored.
    [[nodiscard]] Subscription onWillChange(std::function<void(const T &next)> fn) {
        return internal::endingSubscription(state_, state_->willChange.add(std::move(fn)));
    }
    // Called with the current value now, and with every stored value after it: at once, or on
    // a later turn of `deferTo` when given.
    [[nodiscard]] Subscription onChange(std::function<void(const T &value)> fn,
                                        MainLoop *deferTo = nullptr) {
        auto entry = state_->changed.add(std::move(fn), deferTo);
        Subscription subscription = internal::endingSubscription(state_, entry);
        const T current = state_->value;
        entry->fn(current);
        return subscription;
    }

  private:
    using Observers = internal::ObserverList<std::function<void(const T &)>>;
    struct State {
        T value{};
        Observers willChange;
        Observers changed;
        void remove(const std::shared_ptr<typename Observers::Entry> &entry) {
            willChange.remove(entry);
            changed.remove(entry);
        }
    };
    std::shared_ptr<State> state_;
};

class Subject {
  public:
    Subject() : observers_(std::make_shared<Observers>()) {}
    Subject(const Subject &) = delete;
    Subject &operator=(const Subject &) = delete;

    // Calls every subscriber, in the order they subscribed.
    void send() {
        const std::shared_ptr<Observers> observers = observers_;
        for (const auto &entry : observers->snapshot()) {
            if (entry->active) {
                entry->fn();
            }
        }
    }
    [[nodiscard]] Subscription subscribe(std::function<void()> fn) {
        return internal::endingSubscription(observers_, observers_->add(std::move(fn)));
    }

  private:
    using Observers = internal::ObserverList<std::function<void()>>;
    std::shared_ptr<Observers> observers_;
};

} // namespace moorlane::platform

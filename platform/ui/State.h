// State of the view tree: bindings, state kept by a component's identity, focus state, the
// environment passed down, the context a component's body is built in, and the scope of a task.
//
//     ui::component("counter", [](ui::Context &ctx) {
//         ui::State<int> count = ctx.state<int>("count", 0);
//         return ui::button(std::to_string(count.get()), [count]() mutable { count.set(count.get()
//         + 1); });
//     });
//
// A State's value lives in its host as long as a node of the component's identity is in the
// tree; setting it asks the host for one rebuild on the next turn. Main thread only.
#pragma once

#include "platform/graphics/Appearance.h"
#include "platform/ui/Keys.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace moorlane::ui {

template <class T> struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    static Binding constant(T value) {
        return {[value] { return value; }, [](T) {}};
    }
};

// The four values every host passes down, also readable and settable as keys (they are the
// fields of Environment below): the appearance, increased contrast, whether controls take
// input, and the text scale.
const EnvironmentKey<platform::Appearance> &colorSchemeKey();
const EnvironmentKey<bool> &increasedContrastKey();
const EnvironmentKey<bool> &isEnabledKey();
const EnvironmentKey<double> &textScaleKey();

// What a host passes down its tree; modifiers change it for a subtree.
struct Environment {
    platform::Appearance colorScheme = platform::Appearance::light;
    bool increasedContrast = false;
    bool enabled = true;
    double textScale = 1;

    // The value of a declared key here: the nearest setting above, or the key's default.
    template <class T> const T &get(const EnvironmentKey<T> &key) const {
        if (const T *fixed = const_cast<Environment *>(this)->field<T>(key)) {
            return *fixed;
        }
        const auto found = keyed.find(key.identity().get());
        return found == keyed.end()
                   ? key.defaultValue()
                   : static_cast<const detail::TypedValue<T> &>(*found->second.second).value;
    }
    template <class T> void set(const EnvironmentKey<T> &key, T value) {
        if (T *fixed = field<T>(key)) {
            *fixed = std::move(value);
            return;
        }
        keyed[key.identity().get()] = {key.identity(),
                                       std::make_shared<detail::TypedValue<T>>(std::move(value))};
    }

    bool operator==(const Environment &other) const {
        if (colorScheme != other.colorScheme || increasedContrast != other.increasedContrast ||
            enabled != other.enabled || textScale != other.textScale ||
            keyed.size() != other.keyed.size()) {
            return false;
        }
        for (const auto &entry : keyed) {
            const auto found = other.keyed.find(entry.first);
            if (found == other.keyed.end() || !entry.second.second->equals(*found->second.second)) {
                return false;
            }
        }
        return true;
    }

    // The field a fixed key names, or nullptr for any other key.
    template <class T> T *field(const EnvironmentKey<T> &key) {
        const detail::KeyIdentity *id = key.identity().get();
        if constexpr (std::is_same_v<T, platform::Appearance>) {
            return id == colorSchemeKey().identity().get() ? &colorScheme : nullptr;
        } else if constexpr (std::is_same_v<T, bool>) {
            return id == increasedContrastKey().identity().get() ? &increasedContrast
                   : id == isEnabledKey().identity().get()       ? &enabled
                                                                 : nullptr;
        } else if constexpr (std::is_same_v<T, double>) {
            return id == textScaleKey().identity().get() ? &textScale : nullptr;
        } else {
            return nullptr;
        }
    }

    // Values of declared keys, by the key's identity, which each entry keeps alive; written
    // through set(). Public so that the struct stays an aggregate.
    std::map<const detail::KeyIdentity *, std::pair<std::shared_ptr<const detail::KeyIdentity>,
                                                    std::shared_ptr<const detail::AnyValue>>>
        keyed{};
};

// Keys the controls read.
enum class ControlSize { mini, small, regular, large };
enum class BackgroundProminence { standard, increased };
const EnvironmentKey<ControlSize> &controlSizeKey();
const EnvironmentKey<BackgroundProminence> &backgroundProminenceKey();

namespace detail {

struct SlotBase {
    virtual ~SlotBase() = default;
    // The identity of the component whose state it is.
    std::string owner;
};
template <class T> struct Slot final : SlotBase {
    explicit Slot(T v) : value(std::move(v)) {}
    T value;
};
// Asks the host for a rebuild; outlived safely by the states it is handed to.
struct Invalidator {
    std::function<void()> invalidate;
    // A state of that component changed: what its body builds may differ, and what it handed
    // down; none: the whole tree is asked for.
    std::function<void(const std::string &owner)> stateChanged;
};

} // namespace detail

template <class T> class State {
  public:
    State(std::shared_ptr<detail::Slot<T>> slot, std::weak_ptr<detail::Invalidator> host)
        : slot_(std::move(slot)), host_(std::move(host)) {}

    const T &get() const { return slot_->value; }
    void set(T value) {
        slot_->value = std::move(value);
        if (auto host = host_.lock()) {
            if (host->stateChanged && !slot_->owner.empty()) {
                host->stateChanged(slot_->owner);
            } else {
                host->invalidate();
            }
        }
    }
    Binding<T> binding() const {
        State self = *this;
        return {[self] { return self.get(); },
                [self](T value) mutable { self.set(std::move(value)); }};
    }

  private:
    std::shared_ptr<detail::Slot<T>> slot_;
    std::weak_ptr<detail::Invalidator> host_;
};

// Which of a component's fields holds the focus: the tag of the focused one, or nothing.
template <class T> class FocusState {
  public:
    explicit FocusState(State<std::optional<T>> state) : state_(std::move(state)) {}
    std::optional<T> get() const { return state_.get(); }
    void set(std::optional<T> tag) { state_.set(std::move(tag)); }

  private:
    State<std::optional<T>> state_;
};

// What a component's body is built with: its identity's state, the environment here, and the
// host's invalidation.
class Context {
  public:
    Context(std::string identity, Environment environment,
            std::function<std::shared_ptr<detail::SlotBase> &(std::string_view key)> slots,
            std::weak_ptr<detail::Invalidator> host)
        : identity_(std::move(identity)), environment_(std::move(environment)),
          slots_(std::move(slots)), host_(std::move(host)) {}

    // The state under `key`, made with `initial` the first time this identity asks.
    template <class T> State<T> state(std::string_view key, T initial) {
        std::shared_ptr<detail::SlotBase> &slot = slots_(key);
        auto typed = std::dynamic_pointer_cast<detail::Slot<T>>(slot);
        if (!typed) {
            typed = std::make_shared<detail::Slot<T>>(std::move(initial));
            typed->owner = identity_;
            slot = typed;
        }
        return State<T>(std::move(typed), host_);
    }
    // The same, made by `make` only the first time this identity asks: for a value that must
    // be made once, such as a subscription. Unlike a state set in the body, it asks for no
    // rebuild.
    template <class T, class Make> State<T> stateOnce(std::string_view key, Make &&make) {
        std::shared_ptr<detail::SlotBase> &slot = slots_(key);
        auto typed = std::dynamic_pointer_cast<detail::Slot<T>>(slot);
        if (!typed) {
            typed = std::make_shared<detail::Slot<T>>(std::forward<Make>(make)());
            typed->owner = identity_;
            slot = typed;
        }
        return State<T>(std::move(typed), host_);
    }
    template <class T> FocusState<T> focusState(std::string_view key) {
        return FocusState<T>(state<std::optional<T>>(key, std::nullopt));
    }

    const Environment &environment() const { return environment_; }
    const std::string &identity() const { return identity_; }
    // A call that asks the host for a rebuild later (nothing once the host is gone), for
    // observers outside the tree such as a store's change announcements.
    std::function<void()> invalidator() const {
        std::weak_ptr<detail::Invalidator> host = host_;
        return [host] {
            if (auto live = host.lock()) {
                live->invalidate();
            }
        };
    }
    void invalidate() const {
        if (auto host = host_.lock()) {
            host->invalidate();
        }
    }

  private:
    std::string identity_;
    Environment environment_;
    std::function<std::shared_ptr<detail::SlotBase> &(std::string_view)> slots_;
    std::weak_ptr<detail::Invalidator> host_;
};

// A task's hold on the main loop: work it schedules runs only while the task is not cancelled.
class TaskScope {
  public:
    virtual ~TaskScope() = default;
    virtual bool isCancelled() const = 0;
    // Runs `work` on the main loop `seconds` later unless the task is cancelled by then.
    virtual void after(double seconds, std::function<void()> work) = 0;
};

} // namespace moorlane::ui

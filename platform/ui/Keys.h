// Typed keys of the view tree: environment keys, whose values flow down a subtree, and
// preference keys, whose values flow up and are merged in tree order.
//
//     inline const ui::EnvironmentKey<double> rowHeight{"rowHeight", 22};
//     ui::vstack({}, rows).environment(rowHeight, 28.0);     // ctx.environment().get(rowHeight)
//
//     inline const ui::PreferenceKey<double> widest{"widest", 0,
//                                                   [](double a, double b) { return std::max(a, b);
//                                                   }};
//     ui::text(name).preference(widest, width);
//     ui::vstack({}, ...).onPreferenceChange(widest, [](double w) { ... });
//
// A key is a value its owner declares once; copies name the same key. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace moorlane::ui {

namespace detail {

// A value of any key's type, compared with its own type's equality.
struct AnyValue {
    virtual ~AnyValue() = default;
    virtual bool equals(const AnyValue &other) const = 0;
};
template <class T> struct TypedValue final : AnyValue {
    explicit TypedValue(T v) : value(std::move(v)) {}
    bool equals(const AnyValue &other) const override {
        const auto *typed = dynamic_cast<const TypedValue *>(&other);
        return typed && typed->value == value;
    }
    T value;
};

struct KeyIdentity {
    std::string name;
    std::shared_ptr<const AnyValue> defaultValue;
    // Preference keys only: the merge of the value so far with the next one.
    std::function<std::shared_ptr<const AnyValue>(const AnyValue &, const AnyValue &)> reduce{};
};

} // namespace detail

template <class T> class EnvironmentKey {
  public:
    EnvironmentKey(std::string name, T defaultValue)
        : identity_(std::make_shared<detail::KeyIdentity>(detail::KeyIdentity{
              std::move(name), std::make_shared<detail::TypedValue<T>>(std::move(defaultValue))})) {
    }
    const std::string &name() const { return identity_->name; }
    const T &defaultValue() const {
        return static_cast<const detail::TypedValue<T> &>(*identity_->defaultValue).value;
    }
    const std::shared_ptr<const detail::KeyIdentity> &identity() const { return identity_; }

  private:
    std::shared_ptr<const detail::KeyIdentity> identity_;
};

// A preference key's merge must be associative, merge(merge(a, b), c) == merge(a, merge(b, c)),
// and leave the default as it is, merge(defaultValue, v) == v: a union, a largest value, the first
// one set. The host merges each subtree's values on their own and hands the result up as it is
// where the parent has none of the key, so a merge that breaks either rule gives another value
// depending on how deep the setters sit.
template <class T> class PreferenceKey {
  public:
    PreferenceKey(std::string name, T defaultValue, std::function<T(T current, T next)> reduce)
        : identity_(std::make_shared<detail::KeyIdentity>(detail::KeyIdentity{
              std::move(name), std::make_shared<detail::TypedValue<T>>(std::move(defaultValue)),
              [reduce = std::move(reduce)](const detail::AnyValue &current,
                                           const detail::AnyValue &next) {
                  return std::make_shared<detail::TypedValue<T>>(
                      reduce(static_cast<const detail::TypedValue<T> &>(current).value,
                             static_cast<const detail::TypedValue<T> &>(next).value));
              }})) {}
    const std::string &name() const { return identity_->name; }
    const T &defaultValue() const {
        return static_cast<const detail::TypedValue<T> &>(*identity_->defaultValue).value;
    }
    const std::shared_ptr<const detail::KeyIdentity> &identity() const { return identity_; }

  private:
    std::shared_ptr<const detail::KeyIdentity> identity_;
};

} // namespace moorlane::ui

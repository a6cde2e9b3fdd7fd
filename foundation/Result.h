// The outcome of a call that can fail for reasons outside the program: a
// value, or the SystemError that stopped it. Failures that callers expect
// (a missing file, a refused open) are values, never exceptions.
//
//     Result<Bytes> read = files.read(path, 4 << 20);
//     if (!read) return read.error();      // a SystemError converts to any Result
//     use(*read);
//
//     Result<void> done = files.setMode(path, 0600);
//     if (!done.ok() && done.error().code != ENOENT) ...
//
// Reaching for the value of a failure (or the error of a success) is a
// programming error and throws std::logic_error.
#pragma once

#include "foundation/SystemError.h"

#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace moorlane {

template <typename T> class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::decay_t<T>, SystemError>,
                  "a Result cannot carry a SystemError as its value");

  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(SystemError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() & { return std::get<0>(checkedValue()); }
    const T &value() const & { return std::get<0>(checkedValue()); }
    T &&value() && { return std::move(std::get<0>(checkedValue())); }

    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const SystemError &error() const {
        if (ok()) {
            throw std::logic_error("Result: asked for the error of a success");
        }
        return std::get<1>(state_);
    }

  private:
    std::variant<T, SystemError> &checkedValue() {
        if (!ok()) {
            throw std::logic_error("Result: asked for the value of a failure: " +
                                   std::get<1>(state_).text);
        }
        return state_;
    }
    const std::variant<T, SystemError> &checkedValue() const {
        return const_cast<Result *>(this)->checkedValue();
    }

    std::variant<T, SystemError> state_;
};

template <> class [[nodiscard]] Result<void> {
  public:
    // Success.
    Result() = default;
    Result(SystemError error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }

    const SystemError &error() const {
        if (!failed_) {
            throw std::logic_error("Result: asked for the error of a success");
        }
        return error_;
    }

  private:
    SystemError error_;
    bool failed_ = false;
};

} // namespace moorlane

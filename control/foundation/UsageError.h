// A command line that cannot be used as it was written: a message that says what is wrong and a
// hint that says what to do, both final English sentences. The command line prints both on
// standard error and ends with exit code 2.
//
//     throw UsageError("--settings-file needs a path, but the value is empty.",
//                      "Give the path of a settings file, ...");
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace moorlane {

class UsageError : public std::exception {
  public:
    UsageError(std::string message, std::string hint)
        : message(std::move(message)), hint(std::move(hint)) {}

    const char *what() const noexcept override { return message.c_str(); }

    bool operator==(const UsageError &other) const {
        return message == other.message && hint == other.hint;
    }

    std::string message;
    std::string hint;
};

} // namespace moorlane

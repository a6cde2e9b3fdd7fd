// The error of a stored structure that breaks the current schema. Lenient reading never
// swallows it: a current document whose tab content is malformed is not read in part.
#pragma once

#include <exception>
#include <string>

namespace moorlane {

class CanonicalStructureError : public std::exception {
  public:
    CanonicalStructureError(std::string path, std::string reason)
        : path_(std::move(path)), reason_(std::move(reason)), description_(path_ + ": " + reason_) {
    }

    const std::string &path() const { return path_; }
    const std::string &reason() const { return reason_; }
    const std::string &description() const { return description_; }
    const char *what() const noexcept override { return description_.c_str(); }

  private:
    std::string path_;
    std::string reason_;
    std::string description_;
};

} // namespace moorlane

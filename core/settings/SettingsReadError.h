// The error a caller raises when it needs settings that may be written and the read does not
// give them. Its description is the text the user sees.
#pragma once

#include "foundation/Url.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace moorlane {

class SettingsReadError : public std::exception {
  public:
    enum class Kind { unsupportedSchema, recoveryRequired, capacityExceeded, unclassifiedFile };

    static SettingsReadError unsupportedSchema(std::int64_t version);
    static SettingsReadError recoveryRequired(std::string reason);
    static SettingsReadError capacityExceeded(std::int64_t bytes);
    static SettingsReadError unclassifiedFile(const Url &url);

    Kind kind() const { return kind_; }
    // The schema version (unsupportedSchema) or the byte count (capacityExceeded).
    std::int64_t number() const { return number_; }
    const std::string &description() const { return description_; }
    const char *what() const noexcept override { return description_.c_str(); }

  private:
    SettingsReadError(Kind kind, std::int64_t number, std::string description)
        : kind_(kind), number_(number), description_(std::move(description)) {}

    Kind kind_;
    std::int64_t number_;
    std::string description_;
};

} // namespace moorlane

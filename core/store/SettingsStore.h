// The settings store: owns the settings file. For now it holds its error; reading, encoding and
// writing build on it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace moorlane {

class SettingsStore {
  public:
    // The largest settings document that is written (4 MiB).
    static constexpr std::int64_t maxFileSize = 4194304;

    class StoreError : public std::exception {
      public:
        enum class Kind { tooLarge, notReadable, conflict };

        static StoreError tooLarge(std::int64_t bytes) { return StoreError(Kind::tooLarge, bytes); }
        static StoreError notReadable() { return StoreError(Kind::notReadable, 0); }
        static StoreError conflict() { return StoreError(Kind::conflict, 0); }

        Kind kind() const { return kind_; }
        // The encoded size, for tooLarge.
        std::int64_t bytes() const { return bytes_; }
        const char *what() const noexcept override { return description_.c_str(); }

      private:
        StoreError(Kind kind, std::int64_t bytes);

        Kind kind_;
        std::int64_t bytes_;
        std::string description_;
    };
};

} // namespace moorlane

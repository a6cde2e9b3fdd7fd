// The settings store: owns the settings file: where it lies, how it is read, encoded and written.
#pragma once

#include "core/foundation/Bytes.h"

#include <cstdint>
#include <exception>
#include <string>

namespace moorlane {

class DockSettings;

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

    // ---- Encoding (SettingsStoreEncode.cpp) ----

    // The bytes of a settings file for the document: on a copy, the dock positions are remembered
    // for the active display set, unreferenced icon assets dropped, the tabs validated, and the
    // result encoded pretty-printed with sorted keys. Throws the validation's error, an
    // EncodingError, or tooLarge beyond maxFileSize. The caller's value is unchanged.
    static Bytes encode(const DockSettings &settings);

    // ---- Location and file binding ----

    // ---- Reads and kept copies ----

    // ---- Writes and load reports ----
};

} // namespace moorlane

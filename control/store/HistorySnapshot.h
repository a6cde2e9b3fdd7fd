// One stored earlier state of the settings file, as the control engine sees it.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Url.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace moorlane {

struct HistorySnapshot {
    // "h7" for the current history, "legacy:h7" for the legacy one.
    std::string id{};
    std::chrono::system_clock::time_point savedAt{};
    // The operation before which the state was stored.
    std::string operation{};
    // Bytes on disk; 0 when unknown.
    std::int64_t size = 0;
    // The file's format; 0 when it cannot be read.
    std::int64_t sourceFormat = 0;
    std::optional<Url> sourceURL{};
    // The 12-character fingerprint of the file that change wrote.
    std::string written{};
    // Reads the stored bytes when called; nothing when they cannot be read.
    std::function<std::optional<Bytes>()> load{};

    // savedAt as "2026-12-15T09:12:34Z" (UTC).
    std::string savedAtText() const;
};

} // namespace moorlane

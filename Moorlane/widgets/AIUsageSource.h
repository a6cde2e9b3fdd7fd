// Where the two coding-assistant tiles learn how much of their usage limits is used: from what
// the assistants leave in the home folder, read as little and as seldom as possible.
//
//     LocalAIUsageFiles usage(*platform.files, home);
//     std::optional<AIUsageReading> codex = usage.reading(DockWidget::codex);
//
// The first assistant's session logs lie under ".codex/sessions/<year>/<month>/<day>/*.jsonl":
// of the nine latest day folders, the four most recently modified logs are read, each only its
// last 512 KiB, and the reading observed last wins. The second assistant's rate limits are the
// one file ".claude/moorlane-rate-limits.json", at most 64 KiB. A file is read again only when its
// modification date or size changed.
//
// Only regular files are read, opened without following a final link and checked on the opened
// descriptor, so a named pipe or a link to a device never blocks or floods the main thread.
// Nothing is written and nothing reported: what cannot be read gives no reading.
//
// Main thread only.
#pragma once

#include "core/model/DockWidget.h"
#include "core/widgets/AIUsage.h"
#include "foundation/Path.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace moorlane {

namespace platform {
class Files;
}

class AIUsageSource {
  public:
    virtual ~AIUsageSource() = default;

    // The reading of `codex` or `claude`; every other kind has none.
    virtual std::optional<AIUsageReading> reading(DockWidget kind) = 0;
};

class LocalAIUsageFiles final : public AIUsageSource {
  public:
    static constexpr std::size_t logTailBytes = 524288;
    static constexpr std::size_t maxRateLimitBytes = 65536;
    static constexpr std::size_t dayFolders = 9;
    static constexpr std::size_t logsRead = 4;

    // `files` outlives this source.
    LocalAIUsageFiles(platform::Files &files, Path home);

    std::optional<AIUsageReading> reading(DockWidget kind) override;

    // The files whose readings are kept.
    std::size_t cachedFiles() const { return cache_.size(); }

  private:
    struct Cached {
        double modified = 0;
        std::uint64_t size = 0;
        std::optional<AIUsageReading> reading;
    };

    std::optional<AIUsageReading> codexReading();
    std::optional<AIUsageReading> claudeReading();

    platform::Files &files_;
    Path home_;
    // By the file's raw path.
    std::map<std::string, Cached> cache_;
};

} // namespace moorlane

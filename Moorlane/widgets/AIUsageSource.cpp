#include "Moorlane/widgets/AIUsageSource.h"

#include "foundation/Unicode.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

bool isHiddenName(const std::string &name) { return name.starts_with('.'); }

// The visible folders in a folder, in listing order; a folder that cannot be listed has none.
std::vector<Path> visibleSubfolders(platform::Files &files, const Path &folder) {
    std::vector<Path> found;
    auto entries = files.list(folder);
    if (!entries) {
        return found;
    }
    for (const platform::DirEntry &entry : *entries) {
        if (!isHiddenName(entry.rawName) && entry.facts.isDirectory) {
            found.push_back(folder / entry.rawName);
        }
    }
    return found;
}

// The bytes of a regular file, opened without following a final link and checked on the opened
// descriptor (the name may have been given to something else since it was listed). At most
// `maxBytes`, from the start or the end.
std::optional<Bytes> boundedRead(platform::Files &files, const Path &file, std::size_t maxBytes,
                                 platform::ReadFrom from) {
    auto opened = files.openForReading(file, /*followLinks=*/false);
    if (!opened) {
        return std::nullopt;
    }
    const auto facts = files.openedFacts(*opened);
    if (!facts || !facts->isRegular) {
        return std::nullopt;
    }
    auto bytes = files.readOpened(*opened, maxBytes, from);
    if (!bytes) {
        return std::nullopt;
    }
    return std::move(*bytes);
}

struct LogCandidate {
    Path file;
    double modified = 0;
    std::uint64_t size = 0;
};

} // namespace

LocalAIUsageFiles::LocalAIUsageFiles(platform::Files &files, Path home)
    : files_(files), home_(std::move(home)) {}

std::optional<AIUsageReading> LocalAIUsageFiles::reading(DockWidget kind) {
    switch (kind) {
    case DockWidget::codex:
        return codexReading();
    case DockWidget::claude:
        return claudeReading();
    default:
        return std::nullopt;
    }
}

std::optional<AIUsageReading> LocalAIUsageFiles::codexReading() {
    const Path root = home_ / ".codex" / "sessions";
    std::vector<Path> days;
    for (const Path &year : visibleSubfolders(files_, root)) {
        for (const Path &month : visibleSubfolders(files_, year)) {
            for (Path &day : visibleSubfolders(files_, month)) {
                days.push_back(std::move(day));
            }
        }
    }
    // Zero-padded names put the latest day first in plain descending order.
    std::sort(days.begin(), days.end(),
              [](const Path &a, const Path &b) { return a.native() > b.native(); });
    days.resize(std::min(days.size(), dayFolders));

    std::vector<LogCandidate> logs;
    for (const Path &day : days) {
        auto entries = files_.list(day);
        if (!entries) {
            continue;
        }
        for (const platform::DirEntry &entry : *entries) {
            const Path file = day / entry.rawName;
            // A link is described, not followed, so only a regular file itself qualifies.
            if (isHiddenName(entry.rawName) || file.extension() != ".jsonl" ||
                !entry.facts.isRegular) {
                continue;
            }
            logs.push_back({file, entry.facts.modified, entry.facts.size});
        }
    }
    std::stable_sort(logs.begin(), logs.end(), [](const LogCandidate &a, const LogCandidate &b) {
        return a.modified > b.modified;
    });
    logs.resize(std::min(logs.size(), logsRead));

    std::optional<AIUsageReading> latest;
    for (const LogCandidate &log : logs) {
        auto cached = cache_.find(log.file.native());
        if (cached == cache_.end() || cached->second.modified != log.modified ||
            cached->second.size != log.size) {
            std::optional<AIUsageReading> parsed;
            // The tail may begin inside a line or a character; the parser skips what it cannot
            // read.
            if (const auto tail =
                    boundedRead(files_, log.file, logTailBytes, platform::ReadFrom::end);
                tail && !tail->empty()) {
                parsed = AIUsage::codexReading(unicode::repairUtf8(
                    std::string_view(reinterpret_cast<const char *>(tail->data()), tail->size())));
            }
            cached = cache_
                         .insert_or_assign(log.file.native(),
                                           Cached{log.modified, log.size, std::move(parsed)})
                         .first;
        }
        const auto &found = cached->second.reading;
        if (found && (!latest || found->observedAt > latest->observedAt)) {
            latest = found;
        }
    }

    // Logs that are no longer among the newest are not asked for again unless they change, so
    // their entries would only grow the cache for the whole run.
    const Path rateLimits = home_ / ".claude" / "moorlane-rate-limits.json";
    std::erase_if(cache_, [&](const auto &entry) {
        return entry.first != rateLimits.native() &&
               std::none_of(logs.begin(), logs.end(), [&](const LogCandidate &log) {
                   return log.file.native() == entry.first;
               });
    });
    return latest;
}

std::optional<AIUsageReading> LocalAIUsageFiles::claudeReading() {
    const Path file = home_ / ".claude" / "moorlane-rate-limits.json";
    // Described without following a link: a link, a pipe or a device is no rate-limit file.
    const auto facts = files_.facts(file, /*followLinks=*/false);
    if (!facts || !facts->exists || !facts->isRegular || facts->size > maxRateLimitBytes) {
        return std::nullopt;
    }
    if (const auto cached = cache_.find(file.native());
        cached != cache_.end() && cached->second.modified == facts->modified &&
        cached->second.size == facts->size) {
        return cached->second.reading;
    }
    std::optional<AIUsageReading> parsed;
    // One byte more than allowed tells a file that grew past the limit since it was described.
    if (const auto bytes =
            boundedRead(files_, file, maxRateLimitBytes + 1, platform::ReadFrom::start);
        bytes && bytes->size() <= maxRateLimitBytes) {
        parsed = AIUsage::claudeReading(
            std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()),
            facts->modified);
    }
    cache_.insert_or_assign(file.native(), Cached{facts->modified, facts->size, parsed});
    return parsed;
}

} // namespace moorlane

// How much of their rate limits two outside coding assistants have used, read from the files
// they write: the Codex assistant's session log (JSON Lines) and the Claude assistant's
// rate-limit file (one JSON document). The system only reads these files; whatever they hold
// beyond the keys read here is not relied on.
//
//     auto reading = AIUsage::codexReading(lastBytesOfLog);        // nothing when no line
//     qualifies auto other = AIUsage::claudeReading(fileBytes, modifiedAt);
//     AIUsage::shownPercent(reading, now);                        // 0 to 100, or nothing
//
// Times are Unix seconds. Nothing here reports an error: what cannot be read is skipped or
// gives nothing. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace moorlane {

// One rate-limit window of an assistant.
class AIUsageWindow {
  public:
    // A used share at or below 0, or NaN, is held as 0; there is no upper limit.
    explicit AIUsageWindow(double usedPercent, std::optional<double> resetsAt = std::nullopt,
                           std::optional<std::int64_t> minutes = std::nullopt);

    double usedPercent() const { return usedPercent_; }
    // When the window's usage starts again from 0.
    std::optional<double> resetsAt() const { return resetsAt_; }
    // The window's length.
    std::optional<std::int64_t> minutes() const { return minutes_; }

    bool operator==(const AIUsageWindow &) const = default;

  private:
    double usedPercent_;
    std::optional<double> resetsAt_;
    std::optional<std::int64_t> minutes_;
};

// One observation of an assistant's usage; the parsers never make one without windows.
struct AIUsageReading {
    std::vector<AIUsageWindow> windows{};
    double observedAt = 0;

    bool operator==(const AIUsageReading &) const = default;
};

namespace AIUsage {

// Seconds between two refreshes of the assistants' tiles.
inline constexpr double interval = 60.0;

// The reading of the latest "token_count" line that carries usable rate limits (of equally
// timed lines, the last). The text may begin inside a line or inside a character: such a line
// fails to read and is skipped like any other bad line.
std::optional<AIUsageReading> codexReading(std::string_view log);
// The windows "five_hour", "seven_day" and "spend_limit" of the file's "rate_limits" object, or
// of the top level when that key holds no object; nothing when none is usable.
std::optional<AIUsageReading> claudeReading(std::string_view bytes, double observedAt);
// The window with the greatest used share at `now` (the first of equal ones), a window whose
// reset time has passed counting 0; nothing for a reading without windows.
std::optional<AIUsageWindow> decisiveWindow(const AIUsageReading &reading, double now);
// The decisive window's share as a whole percentage within 0 to 100.
std::optional<std::int64_t> shownPercent(const std::optional<AIUsageReading> &reading, double now);

} // namespace AIUsage

} // namespace moorlane

// When to ask the user for a rating: the rule and its day arithmetic as pure functions over a
// small state value, which the application keeps in its per-machine state.
//
//     auto state = ReviewPrompt::recordingUse(ReviewPrompt::dayString(now, offset), stored);
//     if (ReviewPrompt::shouldAsk(state, today, "1.4")) ...   // at most once per version
//
// Day texts are "YYYY-MM-DD". A day text that cannot be read counts as no day, never as an error;
// counts saturate instead of overflowing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class ReviewPrompt {
  public:
    ReviewPrompt() = delete;

    static constexpr std::int64_t minimumActiveDays = 3;
    static constexpr std::int64_t minimumDaysSinceFirstUse = 7;

    struct State {
        std::optional<std::string> firstUseDay;
        std::optional<std::string> lastActiveDay;
        std::int64_t activeDays = 0;
        std::optional<std::string> askedVersion;

        friend bool operator==(const State &, const State &) = default;
    };

    // "%04d-%02d-%02d" of the Gregorian date of `unixSeconds` in a calendar whose time zone is
    // `utcOffsetSeconds` east of UTC at that instant. A time the calendar cannot place (not a
    // finite number, beyond the years it counts) gives zero for every component.
    static std::string dayString(double unixSeconds, std::int64_t utcOffsetSeconds);
    // Today counted as a day of use: a new day raises the count, the same day does not.
    static State recordingUse(std::string_view today, const State &state);
    // True when a version is known and not asked for yet, with enough active days and the
    // first use far enough back.
    static bool shouldAsk(const State &state, std::string_view today, std::string_view version);
    // Whole days from the first day to the second (negative when the second is earlier); nothing
    // when either is not a day text. Dates out of range roll over as a calendar does
    // ("2024-01-32" is 2024-02-01).
    static std::optional<std::int64_t> daysBetween(std::string_view from, std::string_view to);
    // A whole text of decimal digits with an optional "+" or "-" in front, as counts are stored;
    // nothing for anything else or a value beyond 64 bits.
    static std::optional<std::int64_t> decimalInteger(std::string_view text);
};

} // namespace moorlane

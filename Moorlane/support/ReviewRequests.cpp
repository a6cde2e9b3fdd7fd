/*
 * Carries the review prompt's state to and from the per-machine store and leaves the rules about
 * days and asking to ReviewPrompt. Both recording a use and taking a moment load the whole state,
 * change it and write all of it back, so nothing is cached between calls.
 */
#include "Moorlane/support/ReviewRequests.h"

#include "Moorlane/support/MachineState.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>

namespace moorlane {

namespace {

using Key = MachineState::Key;

void store(const ReviewPrompt::State &state) {
    MachineState::set(state.firstUseDay, Key::reviewFirstUseDay);
    MachineState::set(state.lastActiveDay, Key::reviewLastActiveDay);
    // The count is kept as decimal text, which load() parses back: 3 is stored as "3".
    MachineState::set(std::optional<std::string>(std::to_string(state.activeDays)),
                      Key::reviewActiveDays);
    MachineState::set(state.askedVersion, Key::reviewAskedVersion);
}

std::string today() {
    const double now = platform::Platform::current().clock->wall();
    // The offset is taken for the same instant as the day, so summer time counts as it applies
    // then.
    return ReviewPrompt::dayString(now, ReviewRequests::localOffset()(now));
}

} // namespace

// Returns a reference to the one stored function, so assigning to it changes what today() uses
// from then on.
std::function<std::int64_t(double)> &ReviewRequests::localOffset() {
    static std::function<std::int64_t(double)> offset = [](double unixSeconds) -> std::int64_t {
        // Written as a negation so that NaN, which fails every comparison, is caught too.
        // Converting it or a huge value to time_t would be undefined.
        if (!(std::abs(unixSeconds) < 1e15)) {
            return 0;
        }
        const auto seconds = static_cast<std::time_t>(unixSeconds);
        std::tm local{};
        if (localtime_r(&seconds, &local) == nullptr) {
            return 0;
        }
        return local.tm_gmtoff;
    };
    return offset;
}

ReviewPrompt::State ReviewRequests::load() {
    return {.firstUseDay = MachineState::string(Key::reviewFirstUseDay),
            .lastActiveDay = MachineState::string(Key::reviewLastActiveDay),
            .activeDays = ReviewPrompt::decimalInteger(
                              MachineState::string(Key::reviewActiveDays).value_or(""))
                              .value_or(0),
            .askedVersion = MachineState::string(Key::reviewAskedVersion)};
}

std::string ReviewRequests::version() {
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    const auto value = bundle ? bundle->info("CFBundleShortVersionString") : std::nullopt;
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

bool ReviewRequests::takeMoment(bool sandboxed) {
    if (!sandboxed || !MachineState::persists()) {
        return false;
    }
    ReviewPrompt::State state = load();
    const std::string current = version();
    if (!ReviewPrompt::shouldAsk(state, today(), current)) {
        return false;
    }
    // Stored before the caller learns the answer, so the version counts as asked whatever the
    // caller then does.
    state.askedVersion = current;
    store(state);
    return true;
}

void ReviewRequests::recordUse() { store(ReviewPrompt::recordingUse(today(), load())); }

} // namespace moorlane

#include "Moorlane/support/ReviewRequests.h"

#include "Moorlane/support/MachineState.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <ctime>

namespace moorlane {

namespace {

using Key = MachineState::Key;

// The whole text as a decimal integer with an optional sign; 0 for anything else.
std::int64_t storedCount(const std::optional<std::string> &text) {
    if (!text || text->empty()) {
        return 0;
    }
    std::string_view digits = *text;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            return 0;
        }
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return 0;
    }
    return value;
}

void store(const ReviewPrompt::State &state) {
    MachineState::set(state.firstUseDay, Key::reviewFirstUseDay);
    MachineState::set(state.lastActiveDay, Key::reviewLastActiveDay);
    MachineState::set(std::optional<std::string>(std::to_string(state.activeDays)),
                      Key::reviewActiveDays);
    MachineState::set(state.askedVersion, Key::reviewAskedVersion);
}

std::string today() {
    const double now = platform::Platform::current().clock->wall();
    return ReviewPrompt::dayString(now, ReviewRequests::localOffset()(now));
}

} // namespace

std::function<std::int64_t(double)> &ReviewRequests::localOffset() {
    static std::function<std::int64_t(double)> offset = [](double unixSeconds) -> std::int64_t {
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
            .activeDays = storedCount(MachineState::string(Key::reviewActiveDays)),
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
    state.askedVersion = current;
    store(state);
    return true;
}

void ReviewRequests::recordUse() { store(ReviewPrompt::recordingUse(today(), load())); }

} // namespace moorlane

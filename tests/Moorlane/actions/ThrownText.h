// The text of the action error a call threw, for the action tests: nothing when it returned.
//
//     EXPECT_EQ(thrownText([&] { controller.toggleMute(); }), "Audio device is unavailable");
#pragma once

#include "Moorlane/actions/DockActionError.h"

#include <functional>
#include <optional>
#include <string>

namespace moorlane::testing {

inline std::optional<std::string> thrownText(const std::function<void()> &call) {
    try {
        call();
    } catch (const DockActionError &error) {
        return error.text();
    }
    return std::nullopt;
}

} // namespace moorlane::testing

// Catching the ControlError a control call throws, for the tests of the control layer.
//
//     const ControlError error = testing::controlErrorOf([&] { resolver.dock("x", "dock"); });
//     EXPECT_EQ(testing::candidatesOf(error), (std::vector<std::string>{"dell/bottom"}));
#pragma once

#include "control/foundation/ControlError.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace moorlane::testing {

// The ControlError the call throws; a failed expectation when it returns, and any other
// exception passes through to fail the test.
template <class Call> ControlError controlErrorOf(Call &&call) {
    try {
        call();
    } catch (const ControlError &error) {
        return error;
    }
    ADD_FAILURE() << "no ControlError was thrown";
    return ControlError(ControlErrorCode::internalError, "none");
}

// The texts of a list in the error's details ("candidates" unless named otherwise).
inline std::vector<std::string> candidatesOf(const ControlError &error,
                                             std::string_view key = "candidates") {
    std::vector<std::string> texts;
    if (const JSONValue *list = error.details[key]; list && list->arrayValue()) {
        for (const JSONValue &value : *list->arrayValue()) {
            texts.push_back(value.stringValue() ? *value.stringValue() : value.serialized());
        }
    }
    return texts;
}

} // namespace moorlane::testing

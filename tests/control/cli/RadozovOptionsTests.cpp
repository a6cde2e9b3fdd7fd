// The options through the built "radozov" link: listing them and setting one, as a user types it.
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::contentsOf;
using testing::Outcome;

struct RadozovOptions : testing::RadozovCommand {};

// Returns a pointer into `result`, so the JSON value must outlive what is found. Null stands for
// both failures: no `options` array at all, or no entry whose `key` is a string equal to `key`.
// With duplicates the first entry wins.
const JSONValue *optionNamed(const JSONValue &result, std::string_view key) {
    const JSONValue *options = result["options"];
    if (options == nullptr || options->arrayValue() == nullptr) {
        return nullptr;
    }
    for (const JSONValue &option : *options->arrayValue()) {
        if (const std::string *name = option["key"]->stringValue(); name && *name == key) {
            return &option;
        }
    }
    return nullptr;
}

TEST_F(RadozovOptions, SetAnOptionAndListThemAll) {
    const Outcome set = run({"set", "iconSize", "64"});
    ASSERT_EQ(set.status, 0) << set.out << set.err;
    // The 52 is the value in force before any change, the same number the listing below gives as
    // the default.
    EXPECT_NE(set.out.find("Set iconSize to 64 (was 52)."), std::string::npos) << set.out;
    EXPECT_NE(contentsOf(ownSettings()).find("\"iconSize\": 64"), std::string::npos)
        << contentsOf(ownSettings());

    const Outcome options = run({"options", "--json"});
    ASSERT_EQ(options.status, 0) << options.err;
    const JSONValue result = json(options);
    EXPECT_EQ(result["ok"]->serialized(), "true");
    ASSERT_NE(result["options"], nullptr) << options.out;
    // An exact count: an option added to or taken from the listing changes this number too.
    EXPECT_EQ(result["options"]->arrayValue()->size(), 44u);
    const JSONValue *size = optionNamed(result, "iconSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ((*size)["value"]->serialized(), "64");
    EXPECT_EQ((*size)["default"]->serialized(), "52");
}

TEST_F(RadozovOptions, RefusalsAreUsageErrorsOrNot) {
    const Outcome outside = run({"set", "iconSize", "200"});
    EXPECT_EQ(outside.status, 2);
    EXPECT_NE(outside.err.find("iconSize 200 is outside the allowed range 24 to 128 (points)."),
              std::string::npos)
        << outside.err;
    // This holds only because the refused call is the first in the test: no earlier command has
    // created the settings file.
    EXPECT_FALSE(std::filesystem::exists(ownSettings()));

    // Set to false first, so that the next call asks to turn it on.
    const Outcome hide = run({"set", "hideSystemDock", "false"});
    ASSERT_EQ(hide.status, 0) << hide.err;
    const Outcome unconfirmed = run({"set", "hideSystemDock", "true"});
    // Status 1, where the value out of range gave 2: the words are well formed, but the change
    // needs a confirmation.
    EXPECT_EQ(unconfirmed.status, 1);
    EXPECT_NE(unconfirmed.err.find("radozov set hideSystemDock true --confirm"), std::string::npos)
        << unconfirmed.err;
    const Outcome confirmed = run({"set", "hideSystemDock", "true", "--confirm"});
    EXPECT_EQ(confirmed.status, 0) << confirmed.err;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Pins what error codes and errors present to a caller: the raw text of a code, its meaning, its
 * flags and the JSON written for an error. One test loops over the list of codes and checks the
 * conversion in both directions; the other compares serialized errors byte for byte, so the order
 * of members counts too.
 */
#include "control/foundation/ControlError.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(ControlErrorCodeTests, RawValuesRoundTripExactlyAndFlagsMatchTheTable) {
    const auto &all = allControlErrorCodes();
    // Adding a code fails here first, a reminder to decide whether it belongs in the usage set or
    // among the retryable names below.
    ASSERT_EQ(all.size(), 37u);
    EXPECT_EQ(all.front(), ControlErrorCode::usageError);
    EXPECT_EQ(all.back(), ControlErrorCode::internalError);
    const std::set<std::string> usage{"usage_error",      "unknown_operation", "unknown_argument",
                                      "missing_argument", "invalid_argument",  "unknown_option",
                                      "invalid_value",    "out_of_range"};
    std::set<std::string> seen;
    for (ControlErrorCode code : all) {
        const std::string raw(rawValue(code));
        // insert reports false for a text already in the set, so two codes sharing one raw value
        // are caught here.
        EXPECT_TRUE(seen.insert(raw).second) << raw;
        EXPECT_EQ(controlErrorCode(raw), code) << raw;
        EXPECT_EQ(isUsageError(code), usage.contains(raw)) << raw;
        EXPECT_FALSE(meaning(code).empty()) << raw;
        const bool retry = raw == "conflict" || raw == "displays_unavailable";
        EXPECT_EQ(ControlError(code, "m").retryable(), retry) << raw;
    }
    EXPECT_EQ(rawValue(ControlErrorCode::macOSDockReadOnly), "macos_dock_read_only");
    // The lookup forgives neither case nor a trailing space.
    EXPECT_EQ(controlErrorCode("Conflict"), std::nullopt);
    EXPECT_EQ(controlErrorCode("conflict "), std::nullopt);
    EXPECT_EQ(controlErrorCode(""), std::nullopt);
    EXPECT_EQ(meaning(ControlErrorCode::sharedListAffected),
              "The dock named shows the shared list, so the change would reach every mirrored "
              "dock. Name \"shared\" if that is meant, or make the dock individual first.");
}

TEST(ControlErrorTests, JSONMergesDetailsInPlaceAndAddsRetryableOnlyWhenTrue) {
    // The details carry a hint of their own. It replaces "Run list_docks." at the hint's usual
    // place after the message, and candidates follows although it was given first.
    const ControlError error(ControlErrorCode::dockNotFound, "No dock \"Work\".", "Run list_docks.",
                             JSONObject{{"candidates", JSONValue::strings({"Work 2"})},
                                        {"hint", "Name the dock by its id."}});
    EXPECT_EQ(error.json().serialized(),
              R"({"code":"dock_not_found","message":"No dock \"Work\".",)"
              R"("hint":"Name the dock by its id.","candidates":["Work 2"]})");

    EXPECT_EQ(ControlError(ControlErrorCode::conflict, "m", "h").json().serialized(),
              R"({"code":"conflict","message":"m","hint":"h","retryable":true})");
    EXPECT_EQ(ControlError(ControlErrorCode::internalError, "m", "h").json().serialized(),
              R"({"code":"internal_error","message":"m","hint":"h"})");

    EXPECT_EQ(ControlError(ControlErrorCode::conflict, "m", "h"),
              ControlError(ControlErrorCode::conflict, "m", "h"));
    // Details take part in equality, not just code, message and hint.
    EXPECT_FALSE(ControlError(ControlErrorCode::conflict, "m", "h") ==
                 ControlError(ControlErrorCode::conflict, "m", "h", JSONObject{{"x", 1}}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

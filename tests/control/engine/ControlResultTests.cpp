/*
 * Pins the JSON that a ControlResult turns into, by comparing whole serialized strings, so the
 * order of the keys counts as much as their values. A result is built either as a success or from
 * a ControlError, and json() picks the form by that; the schema test fixes the description that
 * has to fit both.
 */
#include "control/engine/ControlResult.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(ControlResultTests, SuccessJSONHasOptionalKeysOnlyWhenTheyCarrySomething) {
    // Neither a dry run nor warnings nor a payload, so none of these may appear; changed is
    // written even when false.
    ControlResult plain("get_state", "Read the settings.", false);
    EXPECT_TRUE(plain.ok());
    EXPECT_EQ(
        plain.json().serialized(),
        R"({"ok":true,"operation":"get_state","summary":"Read the settings.","changed":false})");

    // Payload keys go to the top level of the JSON. A new one such as dock is appended at the end,
    // while summary, which exists already, keeps its place and takes the payload's value.
    ControlResult full("add_dock", "Added.", true, true, {"w1", "w2"},
                       JSONObject{{"dock", "A"}, {"summary", "replaced"}});
    EXPECT_EQ(full.json().serialized(),
              R"({"ok":true,"operation":"add_dock","summary":"replaced","changed":true,)"
              R"("dry_run":true,"warnings":["w1","w2"],"dock":"A"})");
}

TEST(ControlResultTests, FailureJSONCarriesOnlyTheErrorEvenAfterWarnings) {
    ControlResult failed("add_dock", ControlError(ControlErrorCode::conflict, "m", "h"));
    // Filled in after the failure was built: both fields keep their values in the object, but
    // json() must leave them out.
    failed.warnings.push_back("earlier warning");
    failed.payload.set("dock", "A");
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.summary.empty());
    EXPECT_EQ(failed.json().serialized(),
              R"({"ok":false,"operation":"add_dock","error":)"
              R"({"code":"conflict","message":"m","hint":"h","retryable":true}})");
}

TEST(ControlResultTests, HandOverFieldsTakePartInEqualityButNotInJSON) {
    ControlResult a("undo", "Restored.", true);
    ControlResult b = a;
    // Equality has to see these two fields even though a reader of the JSON never does.
    b.replacement = Bytes{1, 2, 3};
    b.backupName = "settings.bak";
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.json(), b.json());
}

TEST(ControlResultTests, SchemaRequiresOkAndOperationAndDescribesTheError) {
    const JSONValue &schema = ControlResult::schema();
    // Comparing addresses shows that both calls return the same object, not an equal copy.
    EXPECT_EQ(&schema, &ControlResult::schema());
    // Only ok and operation are required, because a failure has neither summary nor changed.
    // Payload keys such as dock are not described.
    EXPECT_EQ(schema.serialized(),
              R"({"type":"object","properties":{"ok":{"type":"boolean"},)"
              R"("operation":{"type":"string"},"summary":{"type":"string"},)"
              R"("changed":{"type":"boolean"},"dry_run":{"type":"boolean"},)"
              R"("warnings":{"type":"array","items":{"type":"string"}},)"
              R"("error":{"type":"object","properties":{"code":{"type":"string"},)"
              R"("message":{"type":"string"},"hint":{"type":"string"},)"
              R"("retryable":{"type":"boolean"}},"required":["code","message","hint"]}},)"
              R"("required":["ok","operation"]})");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

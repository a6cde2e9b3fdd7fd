/*
 * Builds the result of a control call and turns it into JSON. Whether an error is present decides
 * between the two shapes `json` gives out, and `schema` describes the frame around both. Equality
 * looks further than the JSON, as it also compares the hand-over fields and the desktop notice.
 */
#include "control/engine/ControlResult.h"

#include <utility>

namespace moorlane {

ControlResult::ControlResult(std::string operation, std::string summary, bool changed, bool dryRun,
                             std::vector<std::string> warnings, JSONObject payload)
    : operation(std::move(operation)), summary(std::move(summary)), changed(changed),
      dryRun(dryRun), warnings(std::move(warnings)), payload(std::move(payload)) {}

ControlResult::ControlResult(std::string operation, ControlError error)
    : operation(std::move(operation)), error(std::move(error)) {}

JSONValue ControlResult::json() const {
    JSONObject object{{"ok", ok()}, {"operation", operation}};
    // A failure ends here, so summary, change flag, warnings and payload stay out of its JSON even
    // if they were set.
    if (error) {
        object.set("error", error->json());
        return object;
    }
    object.set("summary", summary);
    object.set("changed", changed);
    // Written only when true, as warnings are only when there are some: a reader takes a missing
    // key as false or none.
    if (dryRun) {
        object.set("dry_run", true);
    }
    if (!warnings.empty()) {
        object.set("warnings", JSONValue::strings(warnings));
    }
    // The payload's keys land at the top level beside the fixed ones, so a payload with "dock"
    // gives "dock" next to "ok", not an object nested under "payload".
    object.merge(payload);
    return object;
}

const JSONValue &ControlResult::schema() {
    static const JSONValue built = [] {
        auto typed = [](const char *type) { return JSONValue(JSONObject{{"type", type}}); };
        JSONObject errorProperties{{"code", typed("string")},
                                   {"message", typed("string")},
                                   {"hint", typed("string")},
                                   {"retryable", typed("boolean")}};
        JSONObject errorSchema{{"type", "object"},
                               {"properties", errorProperties},
                               {"required", JSONValue::strings({"code", "message", "hint"})}};
        JSONObject properties{
            {"ok", typed("boolean")},
            {"operation", typed("string")},
            {"summary", typed("string")},
            {"changed", typed("boolean")},
            {"dry_run", typed("boolean")},
            {"warnings", JSONObject{{"type", "array"}, {"items", typed("string")}}},
            {"error", errorSchema}};
        // Only these two keys occur in both shapes, successes and failures alike, so no other key
        // can be required here.
        return JSONValue(JSONObject{{"type", "object"},
                                    {"properties", properties},
                                    {"required", JSONValue::strings({"ok", "operation"})}});
    }();
    return built;
}

bool operator==(const ControlResult &a, const ControlResult &b) {
    return a.operation == b.operation && a.error == b.error && a.summary == b.summary &&
           a.changed == b.changed && a.dryRun == b.dryRun && a.warnings == b.warnings &&
           a.payload == b.payload && a.replacement == b.replacement &&
           a.backupName == b.backupName && a.documentBytes == b.documentBytes &&
           a.presetTargets == b.presetTargets && a.desktopNotice == b.desktopNotice;
}

} // namespace moorlane

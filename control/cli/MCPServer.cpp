#include "control/cli/MCPServer.h"

#include "control/engine/SelfDescription.h"
#include "control/foundation/JSONParseError.h"
#include "control/foundation/JSONScan.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/TextFold.h"
#include "core/foundation/Unicode.h"

#include <algorithm>
#include <utility>

namespace moorlane {

namespace {

constexpr int parseErrorCode = -32700;
constexpr int invalidRequestCode = -32600;
constexpr int methodNotFoundCode = -32601;
constexpr int invalidParamsCode = -32602;
constexpr int internalErrorCode = -32603;
constexpr int unsupportedVersionCode = -32022;

constexpr const char *versionKey = "io.modelcontextprotocol/protocolVersion";
constexpr const char *capabilitiesKey = "io.modelcontextprotocol/clientCapabilities";
constexpr const char *serverInfoKey = "io.modelcontextprotocol/serverInfo";
constexpr const char *subscriptionKey = "io.modelcontextprotocol/subscriptionId";
// How long a client may keep the tool list and the discovery answer.
constexpr std::int64_t cacheMilliseconds = 3600000;

std::string shown(std::string_view text) { return TextFold::shown(text, MCPServer::echoLimit); }

JSONValue errorResponse(const std::optional<JSONValue> &id, int code, std::string message,
                        std::optional<JSONValue> data = std::nullopt) {
    JSONObject error{{"code", code}, {"message", std::move(message)}};
    if (data) {
        error.set("data", std::move(*data));
    }
    JSONObject response{{"jsonrpc", "2.0"}};
    // An unknown or invalid id leaves the member out rather than writing null.
    if (id) {
        response.set("id", *id);
    }
    response.set("error", std::move(error));
    return response;
}

JSONValue response(const JSONValue &id, JSONValue result) {
    return JSONObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// What a message's "id" member is: absent, usable, or unusable with the kind to name.
struct IDCheck {
    std::optional<JSONValue> valid;
    std::optional<std::string> invalidKind;
};

IDCheck checkID(const JSONValue *id) {
    if (id == nullptr) {
        return {};
    }
    switch (id->kind()) {
    case JSONValue::Kind::integer:
    case JSONValue::Kind::floating:
    case JSONValue::Kind::string:
        return {*id, std::nullopt};
    case JSONValue::Kind::exactNumber:
        if (id->doubleValue()) {
            return {*id, std::nullopt};
        }
        return {std::nullopt, "number"};
    case JSONValue::Kind::array:
        return {std::nullopt, "array"};
    case JSONValue::Kind::object:
        return {std::nullopt, "object"};
    case JSONValue::Kind::null:
        return {std::nullopt, "null"};
    case JSONValue::Kind::boolean:
        return {std::nullopt, "boolean"};
    }
    return {std::nullopt, "null"};
}

// A fractional, exponent or over-long id was read as a double; the reply must carry the client's
// own spelling, which is the only form the client can match.
bool readAsDouble(const JSONObject &message) {
    const JSONValue *id = message["id"];
    return id != nullptr && id->kind() == JSONValue::Kind::floating;
}

bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string withoutTrailingFullStops(std::string text) {
    while (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

std::string joined(const std::vector<std::string> &list) {
    std::string text;
    for (const std::string &item : list) {
        if (!text.empty()) {
            text += ", ";
        }
        text += item;
    }
    return text;
}

// The params object of a message, or nothing when "params" has another type.
std::optional<JSONObject> paramsOf(const JSONValue &message) {
    const JSONValue *params = message["params"];
    if (params == nullptr || params->isNull()) {
        return JSONObject{};
    }
    if (const JSONObject *object = params->objectValue()) {
        return *object;
    }
    return std::nullopt;
}

// "_meta" when it is a non-empty object holding a protocol version.
const JSONObject *versionedMeta(const JSONObject &params) {
    const JSONValue *meta = params["_meta"];
    const JSONObject *object = meta ? meta->objectValue() : nullptr;
    if (object == nullptr || object->isEmpty() || !object->contains(versionKey)) {
        return nullptr;
    }
    return object;
}

JSONValue toolRecord(const OperationSpec &operation, const RuntimeEnvironment &runtime,
                     const MCPServer::Era &era) {
    JSONObject record{{"name", operation.name}};
    if (era.atLeast("2025-06-18")) {
        record.set("title", operation.title);
    }
    record.set("description", operation.description(runtime));
    record.set("inputSchema", operation.inputSchema(runtime));
    if (era.atLeast("2025-06-18")) {
        record.set("outputSchema", ControlResult::schema());
    }
    if (era.atLeast("2025-03-26")) {
        record.set(
            "annotations",
            JSONObject{{"title", operation.title},
                       {"readOnlyHint", operation.effect == OperationSpec::Effect::read},
                       {"destructiveHint", operation.effect == OperationSpec::Effect::destructive},
                       {"idempotentHint", operation.idempotent},
                       {"openWorldHint", false}});
    }
    return record;
}

} // namespace

const std::vector<std::string> &MCPServer::modernVersions() {
    static const std::vector<std::string> versions{"2026-07-28"};
    return versions;
}

const std::vector<std::string> &MCPServer::legacyVersions() {
    static const std::vector<std::string> versions{"2025-11-25", "2025-06-18", "2025-03-26",
                                                   "2024-11-05"};
    return versions;
}

MCPServer::MCPServer(std::string version, RuntimeEnvironment runtime, Log log, Call call)
    : version_(std::move(version)), runtime_(std::move(runtime)), log_(std::move(log)),
      call_(std::move(call)) {}

std::vector<JSONValue> MCPServer::handle(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (isBlank(line)) {
        return {};
    }
    JSONValue message;
    try {
        message = JSONValue::parse(line);
    } catch (const JSONParseError &error) {
        log_("parse error: " + shown(error.description));
        const JSONScan::Result scan = JSONScan::scan(line);
        if (scan.isValid) {
            return {errorResponse(
                JSONScan::topLevelID(line, scan), invalidRequestCode,
                "Invalid Request: the message is valid JSON but cannot be processed (" +
                    withoutTrailingFullStops(error.description) +
                    "). Numbers must fit a 64-bit float and nesting must stay below 512 levels.")};
        }
        return {errorResponse(std::nullopt, parseErrorCode,
                              unicode::isValidUtf8(line)
                                  ? "Parse error: the line is not valid JSON."
                                  : "Parse error: the line is not valid UTF-8.")};
    }
    if (JSONObject *object = message.objectValue()) {
        if (readAsDouble(*object)) {
            if (std::optional<JSONValue> exact = JSONScan::topLevelID(line, JSONScan::scan(line))) {
                object->set("id", std::move(*exact));
            }
        }
        return handleMessage(message);
    }
    if (JSONValue::Array *batch = message.arrayValue()) {
        if (legacyVersion_ != "2025-03-26") {
            return {errorResponse(std::nullopt, invalidRequestCode,
                                  "Invalid Request: JSON-RPC batches are not part of this "
                                  "protocol revision; send one message per line.")};
        }
        if (batch->empty()) {
            return {
                errorResponse(std::nullopt, invalidRequestCode, "Invalid Request: empty batch.")};
        }
        // The messages of a batch echo their ids as written too.
        std::optional<JSONScan::Result> scan;
        for (std::size_t index = 0; index < batch->size(); ++index) {
            JSONObject *element = (*batch)[index].objectValue();
            if (element == nullptr || !readAsDouble(*element)) {
                continue;
            }
            if (!scan) {
                scan = JSONScan::scan(line);
            }
            if (std::optional<JSONValue> exact = JSONScan::elementID(line, *scan, index)) {
                element->set("id", std::move(*exact));
            }
        }
        return handleBatch(*batch);
    }
    return handleMessage(message);
}

std::vector<JSONValue> MCPServer::handleBatch(const JSONValue::Array &batch) {
    JSONValue::Array answers;
    std::vector<JSONValue> others;
    for (const JSONValue &element : batch) {
        for (JSONValue &reply : handleMessage(element)) {
            if (reply["id"] || reply["error"]) {
                answers.push_back(std::move(reply));
            } else {
                others.push_back(std::move(reply));
            }
        }
    }
    std::vector<JSONValue> messages;
    if (!answers.empty()) {
        messages.emplace_back(std::move(answers));
    }
    for (JSONValue &other : others) {
        messages.push_back(std::move(other));
    }
    return messages;
}

std::vector<JSONValue> MCPServer::handleMessage(const JSONValue &message) {
    if (message.objectValue() == nullptr) {
        return {errorResponse(std::nullopt, invalidRequestCode,
                              "Invalid Request: a message must be a JSON object.")};
    }
    const IDCheck id = checkID(message["id"]);
    const JSONValue *jsonrpc = message["jsonrpc"];
    if (jsonrpc == nullptr || jsonrpc->stringValue() == nullptr ||
        *jsonrpc->stringValue() != "2.0") {
        return {errorResponse(id.valid, invalidRequestCode,
                              "Invalid Request: \"jsonrpc\" must be \"2.0\".")};
    }
    const JSONValue *method = message["method"];
    if (method == nullptr) {
        if (message["result"] || message["error"]) {
            log_("ignored a response message from the client");
            return {};
        }
        return {
            errorResponse(id.valid, invalidRequestCode, "Invalid Request: \"method\" is missing.")};
    }
    if (method->stringValue() == nullptr) {
        return {errorResponse(id.valid, invalidRequestCode,
                              "Invalid Request: \"method\" must be a string.")};
    }
    if (id.invalidKind) {
        return {errorResponse(std::nullopt, invalidRequestCode,
                              "Invalid Request: \"id\" must be a string or a number, not " +
                                  *id.invalidKind + ".")};
    }
    const std::optional<JSONObject> params = paramsOf(message);
    if (!id.valid) {
        if (params) {
            notification(*method->stringValue(), *params);
        }
        return {};
    }
    if (!params) {
        return {errorResponse(id.valid, invalidParamsCode,
                              "Invalid params: \"params\" must be a JSON object.")};
    }
    try {
        return request(*method->stringValue(), *id.valid, *params);
    } catch (const RPCError &error) {
        return {errorResponse(id.valid, error.code, error.message, error.data)};
    } catch (const std::exception &error) {
        return {errorResponse(id.valid, internalErrorCode,
                              std::string("Internal error: ") + error.what())};
    }
}

std::vector<JSONValue> MCPServer::request(const std::string &method, const JSONValue &id,
                                          const JSONObject &params) {
    if (method == "initialize") {
        return {response(id, initialize(params))};
    }
    if (method == "ping") {
        const JSONValue *meta = params["_meta"];
        const JSONObject *object = meta ? meta->objectValue() : nullptr;
        // The per-request revision has no ping.
        if (object == nullptr || !object->contains(versionKey)) {
            return {response(id, JSONObject{})};
        }
    } else if (method == "server/discover" || method == "subscriptions/listen") {
        const Era era = this->era(params);
        if (era.isModern()) {
            if (method == "server/discover") {
                return {response(id, discover(era))};
            }
            return listen(id, params);
        }
    } else if (method == "tools/list") {
        return {response(id, toolsList(era(params), params))};
    } else if (method == "tools/call") {
        return {response(id, toolsCall(era(params), params))};
    }
    throw RPCError(methodNotFoundCode, "Method not found: " + shown(method));
}

void MCPServer::notification(const std::string &method, const JSONObject &params) {
    if (method == "notifications/initialized") {
        return;
    }
    if (method == "notifications/cancelled") {
        if (const JSONValue *requestID = params["requestId"]) {
            forgetSubscription(*requestID);
        }
        return;
    }
    log_("ignored notification " + shown(method));
}

MCPServer::Era MCPServer::era(const JSONObject &params) const {
    if (const JSONObject *meta = versionedMeta(params)) {
        const JSONValue &requested = *(*meta)[versionKey];
        const std::string *text = requested.stringValue();
        if (text == nullptr) {
            throw RPCError(invalidParamsCode, "Invalid params: _meta[\"" + std::string(versionKey) +
                                                  "\"] must be a string.");
        }
        const std::vector<std::string> &modern = modernVersions();
        if (std::find(modern.begin(), modern.end(), *text) == modern.end()) {
            throw RPCError(
                unsupportedVersionCode, "Unsupported protocol version",
                JSONObject{{"supported", JSONValue::strings(modern)}, {"requested", shown(*text)}});
        }
        const JSONValue *capabilities = (*meta)[capabilitiesKey];
        if (capabilities == nullptr || capabilities->objectValue() == nullptr) {
            throw RPCError(invalidParamsCode, "Invalid params: _meta[\"" +
                                                  std::string(capabilitiesKey) +
                                                  "\"] is required and must be an object.");
        }
        return Era::modern();
    }
    if (legacyVersion_) {
        return Era::legacy(*legacyVersion_);
    }
    std::vector<std::string> supported = modernVersions();
    supported.insert(supported.end(), legacyVersions().begin(), legacyVersions().end());
    throw RPCError(invalidParamsCode,
                   "Invalid params: the request carries no protocol version. Send _meta[\"" +
                       std::string(versionKey) +
                       "\"] with every request (supported: " + joined(modernVersions()) +
                       "), or begin with initialize (supported: " + joined(legacyVersions()) + ").",
                   JSONObject{{"supported", JSONValue::strings(supported)}});
}

JSONValue MCPServer::initialize(const JSONObject &params) {
    const JSONValue *requested = params["protocolVersion"];
    if (requested == nullptr || requested->stringValue() == nullptr) {
        throw RPCError(invalidParamsCode,
                       "Invalid params: initialize needs \"protocolVersion\" (a string).",
                       JSONObject{{"supported", JSONValue::strings(legacyVersions())}});
    }
    const std::string &asked = *requested->stringValue();
    const std::vector<std::string> &legacy = legacyVersions();
    legacyVersion_ =
        std::find(legacy.begin(), legacy.end(), asked) != legacy.end() ? asked : legacy.front();
    log_("initialize: client asked for " + shown(asked) + ", using " + *legacyVersion_);
    return JSONObject{{"protocolVersion", *legacyVersion_},
                      {"capabilities", JSONObject{{"tools", JSONObject{{"listChanged", false}}}}},
                      {"serverInfo", serverInfo(Era::legacy(*legacyVersion_))},
                      {"instructions", SelfDescription::instructions(runtime_)}};
}

JSONValue MCPServer::discover(const Era &era) const {
    return JSONObject{{"resultType", "complete"},
                      {"supportedVersions", JSONValue::strings(modernVersions())},
                      {"capabilities", JSONObject{{"tools", JSONObject{{"listChanged", false}}}}},
                      {"instructions", SelfDescription::instructions(runtime_)},
                      {"ttlMs", cacheMilliseconds},
                      {"cacheScope", "public"},
                      {"_meta", serverMeta(era)}};
}

JSONValue MCPServer::toolsList(const Era &era, const JSONObject &params) const {
    const JSONValue *cursor = params["cursor"];
    if (cursor && !cursor->isNull()) {
        throw RPCError(
            invalidParamsCode,
            "Invalid params: unknown cursor; tools/list returns everything in one page.");
    }
    JSONValue::Array tools;
    for (const OperationSpec &operation : OperationTable::all()) {
        tools.push_back(toolRecord(operation, runtime_, era));
    }
    JSONObject result{{"tools", std::move(tools)}};
    if (era.isModern()) {
        result.set("resultType", "complete");
        result.set("ttlMs", cacheMilliseconds);
        result.set("cacheScope", "public");
        result.set("_meta", serverMeta(era));
    }
    return result;
}

JSONValue MCPServer::toolsCall(const Era &era, const JSONObject &params) const {
    const JSONValue *name = params["name"];
    if (name == nullptr || name->stringValue() == nullptr) {
        throw RPCError(invalidParamsCode, "Invalid params: tools/call needs \"name\" (a string).");
    }
    const std::string &operation = *name->stringValue();
    if (OperationTable::find(operation) == nullptr) {
        throw RPCError(invalidParamsCode, "Unknown tool: " + shown(operation),
                       JSONObject{{"tools", JSONValue::strings(OperationTable::names())}});
    }
    JSONObject arguments;
    if (const JSONValue *given = params["arguments"]; given && !given->isNull()) {
        const JSONObject *object = given->objectValue();
        if (object == nullptr) {
            throw RPCError(invalidParamsCode,
                           "Invalid params: \"arguments\" must be a JSON object.");
        }
        arguments = *object;
    }
    const ControlResult result = call_(operation, arguments);
    const JSONValue json = result.json();
    JSONObject answer{
        {"content", JSONValue::Array{JSONObject{{"type", "text"}, {"text", json.serialized()}}}}};
    if (era.atLeast("2025-06-18")) {
        answer.set("structuredContent", json);
    }
    answer.set("isError", !result.ok());
    if (era.isModern()) {
        answer.set("resultType", "complete");
        answer.set("_meta", serverMeta(era));
    }
    return answer;
}

std::vector<JSONValue> MCPServer::listen(const JSONValue &id, const JSONObject &params) {
    const JSONValue *notifications = params["notifications"];
    if (notifications == nullptr || notifications->objectValue() == nullptr) {
        throw RPCError(invalidParamsCode,
                       "Invalid params: subscriptions/listen needs \"notifications\" (an object).");
    }
    forgetSubscription(id);
    subscriptions_.push_back(id);
    return {JSONObject{{"jsonrpc", "2.0"},
                       {"method", "notifications/subscriptions/acknowledged"},
                       {"params", JSONObject{{"_meta", JSONObject{{subscriptionKey, id}}},
                                             {"notifications", JSONObject{}}}}}};
}

void MCPServer::forgetSubscription(const JSONValue &id) {
    std::erase_if(subscriptions_, [&](const JSONValue &open) { return open == id; });
}

std::vector<JSONValue> MCPServer::finish() {
    std::vector<JSONValue> messages;
    for (const JSONValue &id : subscriptions_) {
        messages.push_back(response(
            id, JSONObject{{"resultType", "complete"},
                           {"_meta", JSONObject{{subscriptionKey, id},
                                                {serverInfoKey, serverInfo(Era::modern())}}}}));
    }
    subscriptions_.clear();
    return messages;
}

JSONObject MCPServer::serverInfo(const Era &era) const {
    JSONObject info{{"name", "moorlane"}};
    if (era.atLeast("2025-06-18")) {
        info.set("title", "Moorlane");
    }
    info.set("version", version_);
    return info;
}

JSONObject MCPServer::serverMeta(const Era &era) const {
    return JSONObject{{serverInfoKey, serverInfo(era)}};
}

} // namespace moorlane

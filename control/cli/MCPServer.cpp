/*
 * Turns one line of JSON-RPC text into the replies of a Model Context Protocol server. A line is
 * checked whole, split if it is a batch, and each message then goes to request or, without an id,
 * to notification. The shape of many answers depends on the Era: a request that carries a version
 * in "_meta" is judged on its own, otherwise the version settled by an earlier initialize applies.
 * That version and the ids of open subscriptions are what one line leaves behind for the next.
 * Tools themselves run behind call_, and finish answers the subscriptions still open.
 */
#include "control/cli/MCPServer.h"

#include "control/engine/SelfDescription.h"
#include "control/foundation/JSONParseError.h"
#include "control/foundation/JSONScan.h"
#include "control/foundation/OperationTable.h"
#include "control/foundation/TextFold.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <new>
#include <utility>

namespace moorlane {

namespace {

// The first five codes are those JSON-RPC 2.0 itself defines; unsupportedVersionCode lies in the
// range it leaves to servers, -32000 to -32099.
constexpr int parseErrorCode = -32700;
constexpr int invalidRequestCode = -32600;
constexpr int methodNotFoundCode = -32601;
constexpr int invalidParamsCode = -32602;
constexpr int internalErrorCode = -32603;
constexpr int unsupportedVersionCode = -32022;

// Keys used inside "_meta": the first two are read from requests, the last two are written into
// what the server sends.
constexpr const char *versionKey = "io.modelcontextprotocol/protocolVersion";
constexpr const char *capabilitiesKey = "io.modelcontextprotocol/clientCapabilities";
constexpr const char *serverInfoKey = "io.modelcontextprotocol/serverInfo";
constexpr const char *subscriptionKey = "io.modelcontextprotocol/subscriptionId";
// How long a client may keep the tool list and the discovery answer.
constexpr std::int64_t cacheMilliseconds = 3600000;

// Method names, tool names and versions sent by the client are quoted in errors and in the log
// through this helper, so they share one limit.
std::string shown(std::string_view text) { return TextFold::shown(text, MCPServer::echoLimit); }

// The optional data goes inside the error object, beside code and message, and is left out when
// there is none.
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

// Besides answering requests, this closes a subscription in finish, where the id is that of the
// listen request made earlier.
JSONValue response(const JSONValue &id, JSONValue result) {
    return JSONObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// What a message's "id" member is: absent, usable, or unusable with the kind to name.
struct IDCheck {
    // Both fields empty means the message had no id and is a notification. An unusable id must
    // stay distinct from that, because it is answered with an error.
    std::optional<JSONValue> valid;
    std::optional<std::string> invalidKind;
};

// A number keeps the client's own spelling (1.0, 2.50e0, 25 digits), the only form the client can
// match in the reply.
IDCheck checkID(const std::optional<JSONSlice> &id) {
    if (!id) {
        return {};
    }
    switch (id->kind()) {
    case JSONSlice::Kind::number:
    case JSONSlice::Kind::string:
        if (std::optional<JSONValue> value = JSONScan::idWrittenAs(id->text())) {
            return {std::move(value), std::nullopt};
        }
        return {std::nullopt, "number"};
    case JSONSlice::Kind::array:
        return {std::nullopt, "array"};
    case JSONSlice::Kind::object:
        return {std::nullopt, "object"};
    case JSONSlice::Kind::null:
        return {std::nullopt, "null"};
    case JSONSlice::Kind::boolean:
        return {std::nullopt, "boolean"};
    }
    // Not reached for the kinds listed above; it gives the function a value on every path.
    return {std::nullopt, "null"};
}

// The text of a string value; nothing for a missing value or another kind.
std::optional<std::string> stringOf(const std::optional<JSONSlice> &value) {
    if (!value || value->kind() != JSONSlice::Kind::string) {
        return std::nullopt;
    }
    return *value->value().stringValue();
}

// Whether the value is the string `expected` once its escapes are undone (each escape takes at
// most six bytes); a text too long to be it is never built.
bool isString(const std::optional<JSONSlice> &value, std::string_view expected) {
    return value && value->text().size() <= 6 * expected.size() + 2 && stringOf(value) == expected;
}

bool isObject(const std::optional<JSONSlice> &value) {
    return value && value->kind() == JSONSlice::Kind::object;
}

// An empty line counts as blank too, since all_of holds for an empty range.
bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Lets a description stand inside a longer sentence: "too deep." becomes "too deep". A text of
// full stops alone becomes empty.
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

// A member of the params; none of an empty object.
std::optional<JSONSlice> paramOf(const std::optional<JSONSlice> &params, std::string_view key) {
    // Needs no test of the kind: handleObject lets only an object or absent params through to the
    // methods that call this.
    return params ? params->member(key) : std::nullopt;
}

// "_meta" when it is an object holding a protocol version.
std::optional<JSONSlice> versionedMeta(const std::optional<JSONSlice> &params) {
    std::optional<JSONSlice> meta = paramOf(params, "_meta");
    // A "_meta" without a version counts as no "_meta", so such a request falls back to the
    // version from initialize. The type of the version is not tested here; era rejects one that is
    // not a string.
    if (!isObject(meta) || !meta->member(versionKey)) {
        return std::nullopt;
    }
    return meta;
}

// Members are added by revision, so that a client is not sent ones its revision lacks: for
// 2024-11-05 the record is name, description and inputSchema, 2025-03-26 adds the annotations, and
// 2025-06-18 adds title and outputSchema.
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
        // An operation whose effect is neither read nor destructive has both of those hints false.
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

// The arguments of a tool call built as values, except the objects given for the operation's
// document parameters: those stay the text the client wrote (the last member of a repeated key,
// as the reader takes it), so that a document is built only by the operation that reads it, or
// not at all when it is too large. Built or not, the rest is what parsing the whole would give.
JSONObject builtArguments(const OperationSpec &spec, const JSONSlice &given, ArgumentTexts &texts) {
    // Only an object is kept as text. A document parameter given as a string or a number is built
    // like the other arguments, so the operation still sees it. texts must be empty on entry,
    // because the test after this loop takes any entry as a sign that a document was found here.
    for (const ParameterSpec &parameter : spec.parameters) {
        if (parameter.document) {
            const std::optional<JSONSlice> value = given.member(parameter.name);
            if (value && value->kind() == JSONSlice::Kind::object) {
                texts.emplace_back(parameter.name, value->text());
            }
        }
    }
    // Without a document to hold back, the whole object is built in one go. objectValue can be
    // dereferenced because toolsCall has already refused any other kind.
    if (texts.empty()) {
        return std::move(*given.value().objectValue());
    }
    std::vector<JSONObject::Member> members;
    given.forEachMember([&](const JSONSlice &key, const JSONSlice &value) {
        // The key is decoded before it is compared, so a name written with escapes still matches.
        // Each member of a held-back name is dropped, including an earlier repeat of another kind;
        // otherwise that stale value would reach the operation next to the text.
        std::string name = std::move(*key.value().stringValue());
        if (std::ranges::none_of(texts, [&](const auto &text) { return text.first == name; })) {
            members.emplace_back(std::move(name), value.value());
        }
        return true;
    });
    // In the reader's order, by key; a repeated key keeps its last value.
    std::stable_sort(
        members.begin(), members.end(),
        [](const JSONObject::Member &a, const JSONObject::Member &b) { return a.first < b.first; });
    // The sort must be stable: b:1, a:2, b:3 becomes a:2, b:1, b:3, with the repeats still in
    // written order, so b:3 is the one that counts as last.
    return JSONObject(std::move(members));
}

} // namespace

// Versions a request may name in its "_meta". era returns the same Era::modern() whichever entry
// matched, so a second entry would be served exactly like the first.
const std::vector<std::string> &MCPServer::modernVersions() {
    static const std::vector<std::string> versions{"2026-07-28"};
    return versions;
}

// Newest first, and the order matters: initialize offers the front entry to a client that asks for
// a version not in this list.
const std::vector<std::string> &MCPServer::legacyVersions() {
    static const std::vector<std::string> versions{"2025-11-25", "2025-06-18", "2025-03-26",
                                                   "2024-11-05"};
    return versions;
}

// log_ and call_ are invoked without a test, so both must hold something callable.
MCPServer::MCPServer(std::string version, RuntimeEnvironment runtime, Log log, Call call)
    : version_(std::move(version)), runtime_(std::move(runtime)), log_(std::move(log)),
      call_(std::move(call)) {}

// Runs the streaming form and returns its messages as a list, with the answers of a batch gathered
// into one array message.
std::vector<JSONValue> MCPServer::handle(std::string_view line) {
    // Collects what the streaming form hands over.
    class Collected final : public Replies {
      public:
        // True tells the streaming form to go on; this collector never stops it early.
        bool message(JSONValue message) override {
            messages.push_back(std::move(message));
            return true;
        }
        bool batchAnswer(JSONValue answer) override {
            answers.push_back(std::move(answer));
            return true;
        }
        bool endBatch() override {
            // A batch of notifications alone makes no answers, and then nothing is sent rather
            // than an empty array.
            if (!answers.empty()) {
                messages.emplace_back(std::move(answers));
                answers.clear();
            }
            return true;
        }
        std::vector<JSONValue> messages;
        JSONValue::Array answers;
    } collected;
    handle(line, collected);
    // The explicit move is needed: a member of a local object is not moved from by a plain return,
    // so the list would be copied.
    return std::move(collected.messages);
}

// The id is absent when memory ran out before it could be read.
JSONValue MCPServer::outOfMemory(const std::optional<JSONValue> &id) {
    return errorResponse(id, internalErrorCode,
                         std::string("Internal error: ") + std::bad_alloc().what());
}

// Returns false only when replies refused something, which tells the caller to stop. A line that
// is rejected with an error still returns true once that error is delivered, and so does a blank
// line.
bool MCPServer::handle(std::string_view line, Replies &replies) {
    // Removes the carriage return of a CR LF ending. isBlank does not accept that character, so
    // without this an empty line from such a client would be answered with a parse error.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (isBlank(line)) {
        return true;
    }
    try {
        // Checked whole, built nowhere: only the members a method reads are built below.
        JSONValue::check(line);
    } catch (const JSONParseError &error) {
        log_("parse error: " + shown(error.description));
        // The second scan separates broken text from valid JSON that goes beyond the reader's
        // limits. A number such as 1e999 is valid JSON but fits no 64-bit float; it gets "Invalid
        // Request" with the message's id where one can be found, not "Parse error".
        const JSONScan::Result scan = JSONScan::scan(line);
        if (scan.isValid) {
            return replies.message(errorResponse(
                JSONScan::topLevelID(line, scan), invalidRequestCode,
                "Invalid Request: the message is valid JSON but cannot be processed (" +
                    withoutTrailingFullStops(error.description) +
                    "). Numbers must fit a 64-bit float and nesting must stay below 512 levels."));
        }
        // No id is given here, since the line could not be read as a message.
        return replies.message(errorResponse(std::nullopt, parseErrorCode,
                                             unicode::isValidUtf8(line)
                                                 ? "Parse error: the line is not valid JSON."
                                                 : "Parse error: the line is not valid UTF-8."));
    } catch (const std::bad_alloc &) {
        log_("out of memory while reading a line");
        std::optional<JSONValue> id;
        // Finding the id may itself run out of memory. The reply then goes out without one instead
        // of the exception leaving handle.
        try {
            id = JSONScan::topLevelID(line, JSONScan::scan(line));
        } catch (const std::bad_alloc &) {
        }
        return replies.message(outOfMemory(id));
    }
    // Slices can be taken without catching a parse error because the check above has passed for
    // the whole line.
    const JSONSlice message(line);
    if (message.kind() == JSONSlice::Kind::array) {
        return handleBatch(message, replies);
    }
    for (JSONValue &reply : handleMessage(message)) {
        if (!replies.message(std::move(reply))) {
            return false;
        }
    }
    return true;
}

bool MCPServer::handleBatch(const JSONSlice &batch, Replies &replies) {
    // Batches are accepted only after initialize has settled on 2025-03-26. Before any initialize
    // the optional is empty and compares unequal, so a batch that starts with initialize is
    // refused as well. The test is made once, so an initialize inside a batch does not affect the
    // rest of that batch.
    if (legacyVersion_ != "2025-03-26") {
        return replies.message(errorResponse(std::nullopt, invalidRequestCode,
                                             "Invalid Request: JSON-RPC batches are not part of "
                                             "this protocol revision; send one message per line."));
    }
    // Counted before the first message is handled, so a batch that is too large is refused whole
    // and none of its calls are carried out.
    const std::size_t count = batch.elementCount(batchLimit);
    if (count == 0) {
        return replies.message(
            errorResponse(std::nullopt, invalidRequestCode, "Invalid Request: empty batch."));
    }
    if (count > batchLimit) {
        return replies.message(
            errorResponse(std::nullopt, invalidRequestCode,
                          "Invalid Request: a batch holds at most " + std::to_string(batchLimit) +
                              " messages; send the others in further batches or one per line."));
    }
    // Answers go out as they are made; only the few other messages (acknowledgements) wait for
    // the end of the array.
    std::vector<JSONValue> others;
    // Returning false from the callback only ends the walk over the elements; this flag carries
    // the reason out to the code after it.
    bool delivered = true;
    batch.forEachElement([&](const JSONSlice &element) {
        for (JSONValue &reply : handleMessage(element)) {
            // An error counts as an answer even without an id: the element 5 in a batch gives such
            // a reply, and it belongs in the array. An acknowledgement from listen has neither
            // member at its top level.
            if (reply["id"] || reply["error"]) {
                delivered = replies.batchAnswer(std::move(reply));
            } else {
                others.push_back(std::move(reply));
            }
            if (!delivered) {
                return false;
            }
        }
        return true;
    });
    // endBatch is skipped once a delivery has failed, but it is called when no answer was made, so
    // the receiver has to cope with a batch that has none.
    if (!delivered || !replies.endBatch()) {
        return false;
    }
    for (JSONValue &other : others) {
        if (!replies.message(std::move(other))) {
            return false;
        }
    }
    return true;
}

std::vector<JSONValue> MCPServer::handleMessage(const JSONSlice &message) {
    if (message.kind() != JSONSlice::Kind::object) {
        return {errorResponse(std::nullopt, invalidRequestCode,
                              "Invalid Request: a message must be a JSON object.")};
    }
    // Declared outside the try so that the handler can still name the request; handleObject fills
    // it as soon as the id is read.
    std::optional<JSONValue> knownID;
    try {
        return handleObject(message, knownID);
    } catch (const std::bad_alloc &) {
        log_("out of memory while handling a message");
        return {outOfMemory(knownID)};
    }
}

// An empty list means the message gets no reply, as for notifications and for responses sent by
// the client.
std::vector<JSONValue> MCPServer::handleObject(const JSONSlice &message,
                                               std::optional<JSONValue> &knownID) {
    // The indexes used below follow this order: 0 is id, 1 jsonrpc, 2 method, 3 params, 4 result,
    // 5 error. A new name belongs at the end.
    const std::vector<std::optional<JSONSlice>> members =
        message.members({"id", "jsonrpc", "method", "params", "result", "error"});
    const IDCheck id = checkID(members[0]);
    // Set before the other checks, so that running out of memory in one of them is still reported
    // under the right id.
    knownID = id.valid;
    if (!isString(members[1], "2.0")) {
        return {errorResponse(id.valid, invalidRequestCode,
                              "Invalid Request: \"jsonrpc\" must be \"2.0\".")};
    }
    const std::optional<JSONSlice> &method = members[2];
    if (!method) {
        // A message with a result or an error but no method is a response. It is dropped with a
        // log entry, because an error sent in return would answer an answer.
        if (members[4] || members[5]) {
            log_("ignored a response message from the client");
            return {};
        }
        return {
            errorResponse(id.valid, invalidRequestCode, "Invalid Request: \"method\" is missing.")};
    }
    if (method->kind() != JSONSlice::Kind::string) {
        return {errorResponse(id.valid, invalidRequestCode,
                              "Invalid Request: \"method\" must be a string.")};
    }
    // Must come before the notification branch: "id": null leaves id.valid empty and would
    // otherwise pass for a notification, and the client would wait for a reply that never comes.
    if (id.invalidKind) {
        return {errorResponse(std::nullopt, invalidRequestCode,
                              "Invalid Request: \"id\" must be a string or a number, not " +
                                  *id.invalidKind + ".")};
    }
    const std::string name = *stringOf(method);
    Params params = members[3];
    // A null "params" is treated as if the member were absent.
    if (params && params->kind() == JSONSlice::Kind::null) {
        params.reset();
    }
    const bool paramsUsable = !params || params->kind() == JSONSlice::Kind::object;
    // The id is truly absent here, since unusable ones have returned above. A notification gets no
    // answer, so one with unusable params is dropped silently.
    if (!id.valid) {
        if (paramsUsable) {
            notification(name, params);
        }
        return {};
    }
    if (!paramsUsable) {
        return {errorResponse(id.valid, invalidParamsCode,
                              "Invalid params: \"params\" must be a JSON object.")};
    }
    try {
        return request(name, *id.valid, params);
    } catch (const RPCError &error) {
        return {errorResponse(id.valid, error.code, error.message, error.data)};
    } catch (const std::exception &error) {
        // Running out of memory inside request also ends here, as std::bad_alloc is a
        // std::exception. The handler in handleMessage covers the steps before this try and the
        // building of these error replies.
        return {errorResponse(id.valid, internalErrorCode,
                              std::string("Internal error: ") + error.what())};
    }
}

// A branch that does not return falls to the throw at the end, so a method that exists only in the
// other kind of session is reported as not found.
std::vector<JSONValue> MCPServer::request(const std::string &method, const JSONValue &id,
                                          const Params &params) {
    // Does not ask era for a version, since this is the call that settles one; era would throw for
    // a client that has just connected.
    if (method == "initialize") {
        return {response(id, initialize(params))};
    }
    if (method == "ping") {
        // The per-request revision has no ping.
        if (!versionedMeta(params)) {
            return {response(id, JSONObject{})};
        }
    } else if (method == "server/discover" || method == "subscriptions/listen") {
        // A version in "_meta" leads into the branch below. With only an initialize before it, the
        // request falls through to "Method not found", and with neither, era throws an error that
        // lists the supported versions.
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

void MCPServer::notification(const std::string &method, const Params &params) {
    if (method == "notifications/initialized") {
        // Nothing is left to do: initialize has already stored the version, and later requests do
        // not wait for this notification.
        return;
    }
    if (method == "notifications/cancelled") {
        // Subscriptions have a string or a number as id: nothing else can name one.
        const std::optional<JSONSlice> requestID = paramOf(params, "requestId");
        if (requestID && (requestID->kind() == JSONSlice::Kind::number ||
                          requestID->kind() == JSONSlice::Kind::string)) {
            forgetSubscription(requestID->value());
        }
        return;
    }
    log_("ignored notification " + shown(method));
}

// A version in the request wins over the one from initialize and is not stored, so it holds for
// this request alone. Throws RPCError when neither is there or the request's own is unusable.
MCPServer::Era MCPServer::era(const Params &params) const {
    if (const std::optional<JSONSlice> meta = versionedMeta(params)) {
        const std::optional<std::string> text = stringOf(meta->member(versionKey));
        if (!text) {
            throw RPCError(invalidParamsCode, "Invalid params: _meta[\"" + std::string(versionKey) +
                                                  "\"] must be a string.");
        }
        const std::vector<std::string> &modern = modernVersions();
        // Only modern versions are accepted in "_meta". "2025-06-18" is refused here although
        // initialize would take it, and the error lists the modern ones only.
        if (std::find(modern.begin(), modern.end(), *text) == modern.end()) {
            throw RPCError(
                unsupportedVersionCode, "Unsupported protocol version",
                JSONObject{{"supported", JSONValue::strings(modern)}, {"requested", shown(*text)}});
        }
        if (!isObject(meta->member(capabilitiesKey))) {
            throw RPCError(invalidParamsCode, "Invalid params: _meta[\"" +
                                                  std::string(capabilitiesKey) +
                                                  "\"] is required and must be an object.");
        }
        return Era::modern();
    }
    if (legacyVersion_) {
        return Era::legacy(*legacyVersion_);
    }
    // A copy, because the list from modernVersions is shared; the error data names both kinds, as
    // the client may choose either way to begin.
    std::vector<std::string> supported = modernVersions();
    supported.insert(supported.end(), legacyVersions().begin(), legacyVersions().end());
    throw RPCError(invalidParamsCode,
                   "Invalid params: the request carries no protocol version. Send _meta[\"" +
                       std::string(versionKey) +
                       "\"] with every request (supported: " + joined(modernVersions()) +
                       "), or begin with initialize (supported: " + joined(legacyVersions()) + ").",
                   JSONObject{{"supported", JSONValue::strings(supported)}});
}

JSONValue MCPServer::initialize(const Params &params) {
    const std::optional<std::string> asked = stringOf(paramOf(params, "protocolVersion"));
    if (!asked) {
        throw RPCError(invalidParamsCode,
                       "Invalid params: initialize needs \"protocolVersion\" (a string).",
                       JSONObject{{"supported", JSONValue::strings(legacyVersions())}});
    }
    const std::vector<std::string> &legacy = legacyVersions();
    // An unknown version is not an error: a client asking for "2026-07-28" here is offered
    // "2025-11-25" and may accept it or leave. A repeated initialize replaces the stored version,
    // while one without a string version throws above and leaves it as it was.
    legacyVersion_ =
        std::find(legacy.begin(), legacy.end(), *asked) != legacy.end() ? *asked : legacy.front();
    log_("initialize: client asked for " + shown(*asked) + ", using " + *legacyVersion_);
    return JSONObject{{"protocolVersion", *legacyVersion_},
                      {"capabilities", JSONObject{{"tools", JSONObject{{"listChanged", false}}}}},
                      {"serverInfo", serverInfo(Era::legacy(*legacyVersion_))},
                      {"instructions", SelfDescription::instructions(runtime_)}};
}

// Reached only for a modern request, so it lists only the modern versions; a client learns of the
// legacy ones from the error in era.
JSONValue MCPServer::discover(const Era &era) const {
    return JSONObject{{"resultType", "complete"},
                      {"supportedVersions", JSONValue::strings(modernVersions())},
                      {"capabilities", JSONObject{{"tools", JSONObject{{"listChanged", false}}}}},
                      {"instructions", SelfDescription::instructions(runtime_)},
                      {"ttlMs", cacheMilliseconds},
                      {"cacheScope", "public"},
                      {"_meta", serverMeta(era)}};
}

JSONValue MCPServer::toolsList(const Era &era, const Params &params) const {
    const std::optional<JSONSlice> cursor = paramOf(params, "cursor");
    // No reply ever hands out a cursor, so one sent by the client cannot be continued from. Null
    // counts as absent.
    if (cursor && cursor->kind() != JSONSlice::Kind::null) {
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

JSONValue MCPServer::toolsCall(const Era &era, const Params &params) const {
    const std::optional<std::string> operation = stringOf(paramOf(params, "name"));
    if (!operation) {
        throw RPCError(invalidParamsCode, "Invalid params: tools/call needs \"name\" (a string).");
    }
    // Checked before the arguments are looked at; the dereference of find further down relies on
    // it.
    if (OperationTable::find(*operation) == nullptr) {
        throw RPCError(invalidParamsCode, "Unknown tool: " + shown(*operation),
                       JSONObject{{"tools", JSONValue::strings(OperationTable::names())}});
    }
    // Stays empty when "arguments" is absent or null, and the operation is still called.
    JSONObject arguments;
    ArgumentTexts texts;
    if (const std::optional<JSONSlice> given = paramOf(params, "arguments");
        given && given->kind() != JSONSlice::Kind::null) {
        if (given->kind() != JSONSlice::Kind::object) {
            throw RPCError(invalidParamsCode,
                           "Invalid params: \"arguments\" must be a JSON object.");
        }
        // Counted before anything is built: a few bytes of text can make tens of bytes of
        // values.
        if (given->valueCount(argumentValueLimit) > argumentValueLimit) {
            throw RPCError(invalidParamsCode, "Invalid params: \"arguments\" holds more than " +
                                                  std::to_string(argumentValueLimit) +
                                                  " values and keys; no tool takes that many.");
        }
        arguments = builtArguments(*OperationTable::find(*operation), *given, texts);
    }
    // The two containers complement each other: a document given as an object is found in texts
    // and not in arguments, so the callee must look in both.
    const ControlResult result = call_(*operation, arguments, texts);
    const JSONValue json = result.json();
    // The result is sent as serialized text in each revision, and from 2025-06-18 again as
    // structured content, so older clients still get all of it.
    JSONObject answer{
        {"content", JSONValue::Array{JSONObject{{"type", "text"}, {"text", json.serialized()}}}}};
    if (era.atLeast("2025-06-18")) {
        answer.set("structuredContent", json);
    }
    // An operation that fails is still a successful JSON-RPC reply with isError true. RPC errors
    // are kept for calls that never reached the operation.
    answer.set("isError", !result.ok());
    if (era.isModern()) {
        answer.set("resultType", "complete");
        answer.set("_meta", serverMeta(era));
    }
    return answer;
}

std::vector<JSONValue> MCPServer::listen(const JSONValue &id, const Params &params) {
    // Only the kind is checked. What the client asks for is not read, and the acknowledgement
    // names an empty set.
    if (!isObject(paramOf(params, "notifications"))) {
        throw RPCError(invalidParamsCode,
                       "Invalid params: subscriptions/listen needs \"notifications\" (an object).");
    }
    // A second listen with the same id replaces the first, so finish does not answer one id twice.
    forgetSubscription(id);
    subscriptions_.push_back(id);
    // This is a notification without a top-level id; the actual response to the listen request
    // comes from finish. handleBatch relies on this shape to keep it out of the answers.
    return {JSONObject{{"jsonrpc", "2.0"},
                       {"method", "notifications/subscriptions/acknowledged"},
                       {"params", JSONObject{{"_meta", JSONObject{{subscriptionKey, id}}},
                                             {"notifications", JSONObject{}}}}}};
}

// Does nothing when the id is not open, as with a cancellation of some other request.
void MCPServer::forgetSubscription(const JSONValue &id) {
    std::erase_if(subscriptions_, [&](const JSONValue &open) { return open == id; });
}

// Gives each open listen request its final response. Cancelled subscriptions are already gone and
// get none, and as the list is cleared, a second call returns nothing.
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

// Used both as a member of the initialize reply and, through serverMeta, inside "_meta" of the
// modern ones.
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

/*
 * Feeds JSON-RPC lines to an MCPServer and compares the replies, largely as serialized text, so
 * the order of keys and the spelling of numbers count as well as the values. Most tests go through
 * a fixture whose operations are faked and recorded, which shows both what the client hears and
 * whether an operation ran. A request gets its protocol revision either from an earlier
 * initialize, which the server remembers, or from _meta members in its own params. Tests of the
 * first kind must therefore initialize before anything else, and a later initialize replaces the
 * earlier choice. Towards the end a recorder takes the place of the returned replies to watch when
 * the answers of a batch leave.
 */
#include "control/cli/MCPServer.h"

#include "control/engine/SelfDescription.h"
#include "control/foundation/OperationTable.h"
#include "tests/control/foundation/TestRuntimes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// This is a piece of an object, not a whole one: it goes inside the braces of params, after a
// comma if other members come first. Both entries are needed, since a tools/list with the version
// alone is refused with -32602.
constexpr const char *modernMeta =
    R"("_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
    R"("io.modelcontextprotocol/clientCapabilities":{}})";

// A server whose operations are answered by a fake: get_state succeeds, anything else fails
// with dock_not_found, and every call is recorded.
struct ServerFixture {
    std::vector<std::string> logLines;
    // One entry per operation run, in order. Tests compare its size to tell a request refused by
    // the server from one that reached an operation and failed there.
    std::vector<std::pair<std::string, JSONObject>> calls;
    // The arguments handed over as text, copied out of the line.
    std::vector<std::pair<std::string, std::string>> texts;
    // Members are built in the order they are declared. The server comes last so that the vectors
    // its callbacks write to already exist.
    MCPServer server;

    // The callbacks capture this, so a fixture has to stay where it was built: the server in a
    // copy would still write to the vectors of the first one.
    explicit ServerFixture(RuntimeEnvironment runtime = RuntimeEnvironment::unrestricted())
        : server(
              "1.2.3", std::move(runtime),
              [this](const std::string &line) { logLines.push_back(line); },
              [this](const std::string &name, const JSONObject &arguments,
                     const ArgumentTexts &given) {
                  // Recording comes before the name is looked at, so calls that end in
                  // dock_not_found are counted too.
                  calls.emplace_back(name, arguments);
                  for (const auto &[key, text] : given) {
                      // An owned string is stored because the tests read it after the line they
                      // sent, usually a temporary, is gone.
                      texts.emplace_back(key, std::string(text));
                  }
                  if (name == "get_state") {
                      // docks is an extra member of the result. It is serialized after "changed",
                      // and the tests that compare the whole text of a get_state reply depend on
                      // that order.
                      return ControlResult(name, "Read the settings.", false, false, {},
                                           JSONObject{{"docks", JSONValue::Array{}}});
                  }
                  // import_settings lands here as well, so the tests for it look at the recorded
                  // arguments and not at the outcome.
                  return ControlResult(
                      name, ControlError(ControlErrorCode::dockNotFound, "No dock \"X\".", "h"));
              }) {}

    // The replies to one line, one serialized message per element.
    std::vector<std::string> send(std::string_view line) {
        std::vector<std::string> out;
        for (const JSONValue &message : server.handle(line)) {
            out.push_back(message.serialized());
        }
        return out;
    }
    // For lines that must get exactly one reply. With none it returns an empty string, so the
    // caller's comparison fails in the ordinary way and front() is not called on an empty vector.
    std::string one(std::string_view line) {
        std::vector<std::string> out = send(line);
        EXPECT_EQ(out.size(), 1u) << line;
        return out.empty() ? std::string() : out.front();
    }
    // The result member of the one reply, keys in the order the server wrote them.
    JSONValue result(std::string_view line) {
        std::vector<JSONValue> replies = server.handle(line);
        EXPECT_EQ(replies.size(), 1u) << line;
        // An error reply has no "result", so the lookup gives null and the check below fails with
        // the line that was sent. The pointer leads into replies, hence the copy on return.
        const JSONValue *value = replies.empty() ? nullptr : replies.front()["result"];
        EXPECT_NE(value, nullptr) << line;
        return value ? *value : JSONValue();
    }
    // Checks only that one reply came, not which version was agreed. It also leaves an entry in
    // logLines, which matters to a test that counts them.
    void initialize(std::string_view version) {
        one(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")" +
            std::string(version) + R"("}})");
    }
};

// Writes the expected error by hand. id and data are raw JSON, so 4 is passed as "4" and the
// string a as "\"a\"", quotes included; message is plain text and gets escaped here. An empty id
// leaves the member out altogether, it does not write null.
std::string error(std::string_view id, int code, std::string_view message,
                  std::string_view data = {}) {
    std::string text = R"({"jsonrpc":"2.0",)";
    if (!id.empty()) {
        text += R"("id":)" + std::string(id) + ",";
    }
    text += R"("error":{"code":)" + std::to_string(code) + R"(,"message":)" +
            JSONValue(std::string(message)).serialized();
    if (!data.empty()) {
        text += R"(,"data":)" + std::string(data);
    }
    // The two braces close the error object and the message around it.
    return text + "}}";
}

TEST(MCPServerTests, MalformedMessagesGetTheTableErrorWithOrWithoutID) {
    struct Case {
        std::string line;
        std::string reply;
    };
    const std::string noVersion =
        "Invalid params: the request carries no protocol version. Send "
        "_meta[\"io.modelcontextprotocol/protocolVersion\"] with every request (supported: "
        "2026-07-28), or begin with initialize (supported: 2025-11-25, 2025-06-18, 2025-03-26, "
        "2024-11-05).";
    // Rows where several things are wrong show which check comes first. With "jsonrpc" 1.0 and the
    // id [1], the version error is reported and the unusable id is left out. The unknown method
    // "nope" is refused as such without any protocol version, while tools/list is known and gets
    // the missing-version error. ping needs no version, yet a request that names 2026-07-28 finds
    // no such method.
    const std::vector<Case> cases = {
        {"{", error("", -32700, "Parse error: the line is not valid JSON.")},
        {"{\"a\":\"\xff\"}", error("", -32700, "Parse error: the line is not valid UTF-8.")},
        {"[1,2]",
         error("", -32600,
               "Invalid Request: JSON-RPC batches are not part of this protocol revision; send "
               "one message per line.")},
        {"17", error("", -32600, "Invalid Request: a message must be a JSON object.")},
        {R"({"id":4,"method":"ping"})",
         error("4", -32600, "Invalid Request: \"jsonrpc\" must be \"2.0\".")},
        {R"({"jsonrpc":"1.0","id":[1],"method":"ping"})",
         error("", -32600, "Invalid Request: \"jsonrpc\" must be \"2.0\".")},
        {R"({"jsonrpc":"2.0","id":"a"})",
         error(R"("a")", -32600, "Invalid Request: \"method\" is missing.")},
        {R"({"jsonrpc":"2.0","id":5,"method":7})",
         error("5", -32600, "Invalid Request: \"method\" must be a string.")},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
         error("", -32600, "Invalid Request: \"id\" must be a string or a number, not null.")},
        {R"({"jsonrpc":"2.0","id":true,"method":"ping"})",
         error("", -32600, "Invalid Request: \"id\" must be a string or a number, not boolean.")},
        {R"({"jsonrpc":"2.0","id":{},"method":"ping"})",
         error("", -32600, "Invalid Request: \"id\" must be a string or a number, not object.")},
        {R"({"jsonrpc":"2.0","id":6,"method":"ping","params":[1]})",
         error("6", -32602, "Invalid params: \"params\" must be a JSON object.")},
        {R"({"jsonrpc":"2.0","id":7,"method":"nope"})",
         error("7", -32601, "Method not found: nope")},
        {R"({"jsonrpc":"2.0","id":8,"method":"tools/list"})",
         error(
             "8", -32602, noVersion,
             R"({"supported":["2026-07-28","2025-11-25","2025-06-18","2025-03-26","2024-11-05"]})")},
        {R"({"jsonrpc":"2.0","id":9,"method":"initialize","params":{"protocolVersion":3}})",
         error("9", -32602, "Invalid params: initialize needs \"protocolVersion\" (a string).",
               R"({"supported":["2025-11-25","2025-06-18","2025-03-26","2024-11-05"]})")},
        {R"({"jsonrpc":"2.0","id":10,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})",
         error("10", -32602,
               "Invalid params: _meta[\"io.modelcontextprotocol/clientCapabilities\"] is required "
               "and must be an object.")},
        {R"({"jsonrpc":"2.0","id":11,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2030-01-01"}}})",
         error("11", -32022, "Unsupported protocol version",
               R"({"supported":["2026-07-28"],"requested":"2030-01-01"})")},
        {R"({"jsonrpc":"2.0","id":12,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":1}}})",
         error("12", -32602,
               "Invalid params: _meta[\"io.modelcontextprotocol/protocolVersion\"] must be a "
               "string.")},
        {R"({"jsonrpc":"2.0","id":13,"method":"ping","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})",
         error("13", -32601, "Method not found: ping")},
        // A well-formed line beyond the reader's limits keeps its id.
        {R"({"id":14,"x":1e999})",
         error(
             "14", -32600,
             "Invalid Request: the message is valid JSON but cannot be processed (" +
                 [] {
                     // 1e999 is valid JSON but beyond the largest double, about 1.8e308. The
                     // reader's own description is fetched here, so this row follows its wording
                     // if that changes.
                     try {
                         JSONValue::parse(std::string_view(R"({"id":14,"x":1e999})"));
                     } catch (const JSONParseError &e) {
                         std::string d = e.description;
                         // The description is placed in brackets in mid-sentence, so its closing
                         // full stop has to go.
                         while (!d.empty() && d.back() == '.')
                             d.pop_back();
                         return d;
                     }
                     // Reached only if the parse does not throw. The row would then expect empty
                     // brackets.
                     return std::string();
                 }() +
                 "). Numbers must fit a 64-bit float and nesting must stay below 512 levels.")},
    };
    for (const Case &c : cases) {
        // A new fixture for each row keeps a version or subscription from one line out of the
        // next.
        ServerFixture fixture;
        EXPECT_EQ(fixture.send(c.line), std::vector<std::string>{c.reply}) << c.line;
    }
}

TEST(MCPServerTests, QuietLinesAndMessagesGetNoReply) {
    ServerFixture fixture;
    // A notification has no id to answer to, so even one with unusable params such as 5 gets no
    // error reply.
    for (const char *line : {"", "  \t ", "\r", R"({"jsonrpc":"2.0","id":1,"result":{}})",
                             R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                             R"({"jsonrpc":"2.0","method":"other/thing","params":5})",
                             R"({"jsonrpc":"2.0","method":"other/thing"})"}) {
        EXPECT_TRUE(fixture.send(line).empty()) << line;
    }
    // Seven lines leave two entries. The blank lines and notifications/initialized leave none, the
    // response leaves one, and the two other/thing lines leave one between them.
    EXPECT_EQ(fixture.logLines,
              (std::vector<std::string>{"ignored a response message from the client",
                                        "ignored notification other/thing"}));
}

TEST(MCPServerTests, LogLinesShortenClientText) {
    ServerFixture fixture;
    const std::string method(500, 'm');
    fixture.send(R"({"jsonrpc":"2.0","method":")" + method + "\"}");
    // The method name is cut in the error reply just as in the log: the first 80 of its 500
    // characters, an ellipsis and the full length.
    EXPECT_EQ(
        fixture.one(R"({"jsonrpc":"2.0","id":1,"method":")" + method + "\"}"),
        error("1", -32601, "Method not found: " + std::string(80, 'm') + "… (500 characters)"));
    // A size of one also shows that the refused request wrote nothing to the log; the entry
    // belongs to the notification sent first.
    ASSERT_EQ(fixture.logLines.size(), 1u);
    EXPECT_EQ(fixture.logLines[0],
              "ignored notification " + std::string(80, 'm') + "… (500 characters)");
}

TEST(MCPServerTests, PingWorksBeforeAndAfterInitializeAndCarriageReturnIsDropped) {
    ServerFixture fixture;
    // The trailing \r is what remains of a line ended with CR LF once it has been split at the
    // line feed.
    EXPECT_EQ(fixture.one("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\r"),
              R"({"jsonrpc":"2.0","id":1,"result":{}})");
    fixture.initialize("2025-06-18");
    // Null params count as absent here, unlike an array, which is refused with -32602.
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":"p","method":"ping","params":null})"),
              R"({"jsonrpc":"2.0","id":"p","result":{}})");
}

TEST(MCPServerTests, NumericIDsAreEchoedAsWritten) {
    ServerFixture fixture;
    // None of these would survive a trip through a double: 1.0 and 2e3 would lose their spelling,
    // and the 25-digit number its last digits. The reply has to use the text of the id, not its
    // value.
    for (const char *id : {"1.0", "1234567890123456789012345", "2e3", "-0.50"}) {
        EXPECT_EQ(
            fixture.one(R"({"jsonrpc":"2.0","id":)" + std::string(id) + R"(,"method":"ping"})"),
            R"({"jsonrpc":"2.0","id":)" + std::string(id) + R"(,"result":{}})");
    }
}

TEST(MCPServerTests, InitializeNegotiatesALegacyVersion) {
    struct Case {
        std::string asked;
        std::string negotiated;
        // Whether serverInfo carries a title, which it does from 2025-06-18 on.
        bool title;
    };
    // A known legacy version is agreed as asked. Anything else gets the newest legacy one,
    // 2025-11-25, and that includes 2026-07-28, which is not reached through initialize but named
    // in each request.
    for (const Case &c : std::vector<Case>{{"2024-11-05", "2024-11-05", false},
                                           {"2025-03-26", "2025-03-26", false},
                                           {"2025-06-18", "2025-06-18", true},
                                           {"2026-07-28", "2025-11-25", true},
                                           {"1999-01-01", "2025-11-25", true}}) {
        ServerFixture fixture;
        JSONValue result = fixture.result(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":")" +
            c.asked + R"("}})");
        EXPECT_EQ(*result["protocolVersion"], JSONValue(c.negotiated));
        // The reply alone would not show that the server kept the version, and later lines are
        // judged by the kept one.
        EXPECT_EQ(fixture.server.legacyVersion(), c.negotiated);
        JSONObject info{{"name", "moorlane"}};
        // The comparison is between serialized texts, so the title has to be set between name and
        // version, where the server writes it.
        if (c.title) {
            info.set("title", "Moorlane");
        }
        info.set("version", "1.2.3");
        const JSONValue expected = JSONObject{
            {"protocolVersion", c.negotiated},
            {"capabilities", JSONObject{{"tools", JSONObject{{"listChanged", false}}}}},
            {"serverInfo", info},
            {"instructions", SelfDescription::instructions(RuntimeEnvironment::unrestricted())}};
        EXPECT_EQ(result.serialized(), expected.serialized());
        EXPECT_EQ(fixture.logLines.back(),
                  "initialize: client asked for " + c.asked + ", using " + c.negotiated);
    }
}

TEST(MCPServerTests, ToolRecordsFollowTheEra) {
    struct Case {
        // A non-empty version is agreed through initialize before the list is asked for.
        std::string version; // empty: the per-request revision
        std::vector<std::string> keys;
        // Whether the list result itself carries resultType, ttlMs, cacheScope and _meta next to
        // the tools.
        bool listMeta;
    };
    // Records grow with the revision: 2025-03-26 adds annotations, 2025-06-18 adds title and
    // outputSchema, and the per-request revision changes only what surrounds the list.
    const std::vector<Case> cases = {
        {"2024-11-05", {"name", "description", "inputSchema"}, false},
        {"2025-03-26", {"name", "description", "inputSchema", "annotations"}, false},
        {"2025-06-18",
         {"name", "title", "description", "inputSchema", "outputSchema", "annotations"},
         false},
        {"", {"name", "title", "description", "inputSchema", "outputSchema", "annotations"}, true},
    };
    for (const Case &c : cases) {
        ServerFixture fixture;
        std::string params = "{}";
        if (c.version.empty()) {
            params = std::string("{") + modernMeta + "}";
        } else {
            fixture.initialize(c.version);
        }
        JSONValue result = fixture.result(
            R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":)" + params + "}");
        // tools refers into result, so result has to stay alive and unchanged until the loop is
        // done.
        const JSONValue::Array &tools = *result["tools"]->arrayValue();
        // This must stop the test on a mismatch, because the loop uses one index for both the list
        // and the table. It also means the tools must come in table order.
        ASSERT_EQ(tools.size(), OperationTable::all().size());
        for (std::size_t i = 0; i < tools.size(); ++i) {
            const OperationSpec &operation = OperationTable::all()[i];
            // keys() is compared as a sequence, so a member in the wrong place fails as a missing
            // one does.
            EXPECT_EQ(tools[i].objectValue()->keys(), c.keys) << c.version;
            EXPECT_EQ(*tools[i]["name"], JSONValue(operation.name));
            EXPECT_EQ(*tools[i]["inputSchema"],
                      operation.inputSchema(RuntimeEnvironment::unrestricted()));
            // Null for 2024-11-05, whose records have no annotations. The key check above has
            // already settled whether they should be there, so skipping hides nothing.
            if (const JSONValue *annotations = tools[i]["annotations"]) {
                EXPECT_EQ(*(*annotations)["readOnlyHint"],
                          JSONValue(operation.effect == OperationSpec::Effect::read));
                EXPECT_EQ(*(*annotations)["destructiveHint"],
                          JSONValue(operation.effect == OperationSpec::Effect::destructive));
                EXPECT_EQ(*(*annotations)["idempotentHint"], JSONValue(operation.idempotent));
                EXPECT_EQ(*(*annotations)["openWorldHint"], JSONValue(false));
            }
            // Every tool declares the same output schema, because all operations answer with a
            // ControlResult.
            if (const JSONValue *schema = tools[i]["outputSchema"]) {
                EXPECT_EQ(*schema, ControlResult::schema());
            }
        }
        const std::vector<std::string> listKeys =
            c.listMeta
                ? std::vector<std::string>{"tools", "resultType", "ttlMs", "cacheScope", "_meta"}
                : std::vector<std::string>{"tools"};
        EXPECT_EQ(result.objectValue()->keys(), listKeys);
    }
}

TEST(MCPServerTests, SandboxedRuntimeDescribesToolsWithTheirSandboxText) {
    ServerFixture fixture(sandboxedRuntime());
    fixture.initialize("2025-11-25");
    JSONValue result = fixture.result(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
    bool sawSandboxText = false;
    for (std::size_t i = 0; i < OperationTable::all().size(); ++i) {
        const OperationSpec &operation = OperationTable::all()[i];
        // An operation without a text of its own for the sandbox keeps its ordinary description.
        const std::string expected = operation.sandboxText.value_or(operation.text);
        sawSandboxText = sawSandboxText || operation.sandboxText.has_value();
        EXPECT_EQ(*(*(*result["tools"])[i])["description"], JSONValue(expected));
    }
    // If no operation had a sandbox text, the loop would compare ordinary descriptions only and
    // pass without testing anything. This catches that.
    EXPECT_TRUE(sawSandboxText);
}

TEST(MCPServerTests, ToolsListRefusesACursor) {
    ServerFixture fixture;
    fixture.initialize("2025-11-25");
    // The list is never split into pages, so no cursor can be one that the server handed out.
    EXPECT_EQ(
        fixture.one(R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"cursor":"x"}})"),
        error("3", -32602,
              "Invalid params: unknown cursor; tools/list returns everything in one page."));
    // A null cursor counts as no cursor and gets the ordinary list. The parsed reply is a
    // temporary, so the whole chain has to stay within this one expression.
    EXPECT_EQ(
        JSONValue::parse(fixture.one(
            R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"cursor":null}})"))["result"]
            ->objectValue()
            ->keys(),
        std::vector<std::string>{"tools"});
}

TEST(MCPServerTests, ToolCallsRunTheOperationAndReportFailuresAsResults) {
    ServerFixture fixture;
    fixture.initialize("2024-11-05");
    // Leaving out "arguments" is allowed. Under 2024-11-05 the operation's result travels only as
    // JSON text inside a content block, hence the doubled escaping and no structuredContent.
    EXPECT_EQ(
        fixture.one(
            R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"get_state"}})"),
        R"({"jsonrpc":"2.0","id":4,"result":{"content":[{"type":"text","text":)"
        R"("{\"ok\":true,\"operation\":\"get_state\",\"summary\":\"Read the settings.\",)"
        R"(\"changed\":false,\"docks\":[]}"}],"isError":false}})");

    // The same server is moved to a revision that has structuredContent; the calls recorded so far
    // remain.
    fixture.initialize("2025-06-18");
    JSONValue failed = fixture.result(
        R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"update_dock","arguments":{"dock":"X"}}})");
    EXPECT_EQ(failed.objectValue()->keys(),
              (std::vector<std::string>{"content", "structuredContent", "isError"}));
    EXPECT_EQ(*failed["isError"], JSONValue(true));
    EXPECT_EQ(*(*failed["structuredContent"])["ok"], JSONValue(false));
    EXPECT_EQ(*(*(*failed["structuredContent"])["error"])["code"], JSONValue("dock_not_found"));
    // The text block must say the same as structuredContent, so a client that reads only one of
    // them misses nothing.
    EXPECT_EQ(JSONValue::parse(*(*(*failed["content"])[0])["text"]->stringValue()),
              *failed["structuredContent"]);
    // The count is asserted first because calls[1] is read next; calls[0] is the get_state from
    // the start of the test.
    ASSERT_EQ(fixture.calls.size(), 2u);
    EXPECT_EQ(fixture.calls[1].first, "update_dock");
    EXPECT_EQ(fixture.calls[1].second, (JSONObject{{"dock", "X"}}));

    // The version in _meta wins for this one request although 2025-06-18 was agreed before, so the
    // result gains resultType and _meta. Null arguments are accepted like missing ones.
    JSONValue modern = fixture.result(
        std::string(
            R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"get_state","arguments":null,)") +
        modernMeta + "}}");
    EXPECT_EQ(modern.objectValue()->keys(),
              (std::vector<std::string>{"content", "structuredContent", "isError", "resultType",
                                        "_meta"}));
    EXPECT_EQ(
        modern["_meta"]->serialized(),
        R"({"io.modelcontextprotocol/serverInfo":{"name":"moorlane","title":"Moorlane","version":"1.2.3"}})");
}

TEST(MCPServerTests, ToolCallParamsAreChecked) {
    ServerFixture fixture;
    fixture.initialize("2025-11-25");
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":3}})"),
              error("1", -32602, "Invalid params: tools/call needs \"name\" (a string)."));
    EXPECT_EQ(
        fixture.one(
            R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_state","arguments":[]}})"),
        error("2", -32602, "Invalid params: \"arguments\" must be a JSON object."));
    // Tool names are matched with their case, so Get_State is not get_state. The error data lists
    // the names that would work, in table order.
    EXPECT_EQ(
        fixture.one(
            R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"Get_State"}})"),
        error("3", -32602, "Unknown tool: Get_State",
              JSONValue(JSONObject{{"tools", JSONValue::strings(OperationTable::names())}})
                  .serialized()));
    // All three requests were refused by the server itself. An unknown tool is thus a protocol
    // error, unlike an operation that fails and is reported as a result.
    EXPECT_TRUE(fixture.calls.empty());
}

TEST(MCPServerTests, ModernOnlyMethodsAreUnknownToLegacyClients) {
    ServerFixture fixture;
    fixture.initialize("2025-11-25");
    // The params hold what subscriptions/listen asks for, so the refusal comes from the revision
    // and not from a missing member.
    for (const char *method : {"server/discover", "subscriptions/listen"}) {
        EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":1,"method":")" + std::string(method) +
                              R"(","params":{"notifications":{}}})"),
                  error("1", -32601, "Method not found: " + std::string(method)));
    }
    // The same server answers the same method once the request names the newer revision itself.
    JSONValue discovered = fixture.result(
        std::string(R"({"jsonrpc":"2.0","id":2,"method":"server/discover","params":{)") +
        modernMeta + "}}");
    EXPECT_EQ(discovered.objectValue()->keys(),
              (std::vector<std::string>{"resultType", "supportedVersions", "capabilities",
                                        "instructions", "ttlMs", "cacheScope", "_meta"}));
    EXPECT_EQ(*discovered["ttlMs"], JSONValue(3600000));
    // Only the per-request revision is listed here, while the error for a missing version names
    // the legacy ones too.
    EXPECT_EQ(*discovered["supportedVersions"], JSONValue::strings({"2026-07-28"}));
}

TEST(MCPServerTests, SubscriptionsAreAcknowledgedAndClosedAtTheEnd) {
    ServerFixture fixture;
    // Begins with a comma because each request below writes its own id in front of it.
    const std::string listen =
        std::string(R"(,"method":"subscriptions/listen","params":{"notifications":{},)") +
        modernMeta + "}}";
    const std::string ack =
        R"({"jsonrpc":"2.0","method":"notifications/subscriptions/acknowledged","params":)"
        R"({"_meta":{"io.modelcontextprotocol/subscriptionId":ID},"notifications":{}}})";
    // Puts the given id, as raw JSON, in place of the two characters ID. The search is
    // case-sensitive, so it passes over the "Id" in subscriptionId and finds the placeholder.
    auto ackFor = [&](std::string id) {
        return ack.substr(0, ack.find("ID")) + id + ack.substr(ack.find("ID") + 2);
    };
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":1)" + listen), ackFor("1"));
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":"s")" + listen), ackFor("\"s\""));
    // The same id again, written as a float: still one subscription, now last.
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":1.0)" + listen), ackFor("1.0"));
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":2)" + listen), ackFor("2"));
    // Cancelling is a notification and gets no reply. Its effect shows only at the end, where
    // subscription 2 has no closing message.
    EXPECT_TRUE(
        fixture
            .send(
                R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":2}})")
            .empty());
    // A refused request opens no subscription, so id 3 is missing from the closing messages as
    // well.
    EXPECT_EQ(
        fixture.one(
            std::string(R"({"jsonrpc":"2.0","id":3,"method":"subscriptions/listen","params":{)") +
            modernMeta + "}}"),
        error("3", -32602,
              "Invalid params: subscriptions/listen needs \"notifications\" (an object)."));

    std::vector<std::string> closing;
    for (const JSONValue &message : fixture.server.finish()) {
        closing.push_back(message.serialized());
    }
    const std::string info =
        R"("io.modelcontextprotocol/serverInfo":{"name":"moorlane","title":"Moorlane","version":"1.2.3"})";
    // Opened were 1, "s", 1.0 and 2. The id 1.0 replaced 1 and moved behind "s", and 2 was
    // cancelled, which leaves "s" and then 1.0, each spelled as the client last wrote it.
    EXPECT_EQ(
        closing,
        (std::vector<std::string>{
            R"({"jsonrpc":"2.0","id":"s","result":{"resultType":"complete","_meta":{"io.modelcontextprotocol/subscriptionId":"s",)" +
                info + "}}}",
            R"({"jsonrpc":"2.0","id":1.0,"result":{"resultType":"complete","_meta":{"io.modelcontextprotocol/subscriptionId":1.0,)" +
                info + "}}}"}));
    // The first finish has already closed the subscriptions, so a second one has nothing left to
    // send.
    EXPECT_TRUE(fixture.server.finish().empty());
}

TEST(MCPServerTests, BatchesOnlyUnder20250326) {
    ServerFixture fixture;
    fixture.initialize("2025-03-26");
    EXPECT_EQ(fixture.send("[]"),
              std::vector<std::string>{error("", -32600, "Invalid Request: empty batch.")});
    // Four messages give one array with three answers in the order of the batch. The notification
    // has no place in it, and the bare 7 gets an error without an id and does not stop the call
    // after it.
    EXPECT_EQ(
        fixture.send(
            R"([{"jsonrpc":"2.0","id":1,"method":"ping"},)"
            R"({"jsonrpc":"2.0","method":"notifications/initialized"},)"
            R"(7,{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_state"}}])"),
        std::vector<std::string>{
            R"([{"jsonrpc":"2.0","id":1,"result":{}},)"
            R"({"jsonrpc":"2.0","error":{"code":-32600,"message":"Invalid Request: a message must be a JSON object."}},)"
            R"({"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"{\"ok\":true,\"operation\":\"get_state\",)"
            R"(\"summary\":\"Read the settings.\",\"changed\":false,\"docks\":[]}"}],"isError":false}}])"});
    // Only notifications: nothing to send.
    EXPECT_TRUE(
        fixture.send(R"([{"jsonrpc":"2.0","method":"notifications/initialized"}])").empty());
    // A subscription's acknowledgement is a message of its own after the array.
    EXPECT_EQ(
        fixture
            .send(
                std::string(
                    R"([{"jsonrpc":"2.0","id":9,"method":"ping"},{"jsonrpc":"2.0","id":8,"method":"subscriptions/listen","params":{"notifications":{},)") +
                modernMeta + "}}]")
            .size(),
        2u);

    // Every message of a batch echoes its id as the client wrote it.
    EXPECT_EQ(
        fixture.send(R"([{"jsonrpc":"2.0","id":1.0,"method":"ping"},)"
                     R"({"id":1234567890123456789012345,"jsonrpc":"2.0","method":"ping"},)"
                     R"({"jsonrpc":"2.0","id":2.50e0,"method":"ping"}])"),
        std::vector<std::string>{R"([{"jsonrpc":"2.0","id":1.0,"result":{}},)"
                                 R"({"jsonrpc":"2.0","id":1234567890123456789012345,"result":{}},)"
                                 R"({"jsonrpc":"2.0","id":2.50e0,"result":{}}])"});

    // Whether an array is accepted depends on the version agreed last, so the same server now
    // refuses the whole batch with a single error.
    fixture.initialize("2025-06-18");
    EXPECT_EQ(fixture.send(R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])"),
              std::vector<std::string>{error(
                  "", -32600,
                  "Invalid Request: JSON-RPC batches are not part of this protocol revision; send "
                  "one message per line.")});
}

TEST(MCPServerTests, AnOperationThatThrowsIsAnInternalError) {
    // Built by hand because the fixture's operations do not throw. Both paths of the lambda throw,
    // so its return type has to be written out; otherwise it would be deduced as void.
    MCPServer server(
        "1", RuntimeEnvironment::unrestricted(), [](const std::string &) {},
        [](const std::string &name, const JSONObject &, const ArgumentTexts &) -> ControlResult {
            if (name == "get_state") {
                throw std::runtime_error("boom");
            }
            throw std::bad_alloc();
        });
    server.handle(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");
    const std::vector<JSONValue> reply = server.handle(
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_state"}})");
    ASSERT_EQ(reply.size(), 1u);
    // The exception's text reaches the client after a fixed prefix, with the id of the request
    // that failed.
    EXPECT_EQ(reply[0].serialized(), error("1", -32603, "Internal error: boom"));
    // A request that runs out of memory fails alone; the server goes on.
    const std::vector<JSONValue> starved = server.handle(
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_docks"}})");
    ASSERT_EQ(starved.size(), 1u);
    EXPECT_EQ(starved[0].serialized(), error("2", -32603, "Internal error: std::bad_alloc"));
    // An answered ping shows that the two failures left the server able to take further lines.
    const std::vector<JSONValue> pong =
        server.handle(R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    ASSERT_EQ(pong.size(), 1u);
    EXPECT_EQ(pong[0].serialized(), R"({"jsonrpc":"2.0","id":3,"result":{}})");
}

TEST(MCPServerTests, MembersAreReadAsTheReaderReadsThem) {
    ServerFixture fixture;
    // Escaped keys and values, repeated members (the last one counts) and ids inside params.
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"\u0032.0","\u0069d":3,"method":"p\u0069ng"})"),
              R"({"jsonrpc":"2.0","id":3,"result":{}})");
    // The last id and the last method count, so this is a call of x with the id "b" and not a ping
    // with the id 1.
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":1,"method":"ping","id":"b","method":"x"})"),
              error(R"("b")", -32601, "Method not found: x"));
    // The id and jsonrpc inside params are not those of the message. The reply therefore carries
    // 4, and the message counts as having no version.
    EXPECT_EQ(fixture.one(R"({"params":{"id":9,"jsonrpc":"2.0"},"method":"ping","id":4})"),
              error("4", -32600, "Invalid Request: \"jsonrpc\" must be \"2.0\"."));
    // An empty _meta and a version key deeper inside params do not choose the newer revision. If
    // they did, ping would be answered with -32601.
    EXPECT_EQ(fixture.one(R"({"jsonrpc":"2.0","id":5,"method":"ping","params":{"_meta":{},)"
                          R"("x":[{"io.modelcontextprotocol/protocolVersion":1}]}})"),
              R"({"jsonrpc":"2.0","id":5,"result":{}})");
}

// Records what the server hands over, and when: each answer of a batch must leave before the
// next message of the batch runs.
struct BatchRecorder final : MCPServer::Replies {
    // Only a reference is kept, so the recorder must not outlive the fixture.
    explicit BatchRecorder(const ServerFixture &fixture) : fixture(fixture) {}
    bool message(JSONValue message) override {
        messages.push_back(message.serialized());
        return true;
    }
    // Notes how many operations have run when an answer arrives. Answers sent as they are made
    // give 1, 2, 3; answers held back until the end of a batch of three would give 3, 3, 3. With
    // stopAfter at 2 the first answer returns 1 < 2, true, and the second 2 < 2, false.
    bool batchAnswer(JSONValue) override {
        answerAfterCalls.push_back(fixture.calls.size());
        return answerAfterCalls.size() < stopAfter;
    }
    // Counted so that a batch that ran to its end can be told from one that was cut short.
    bool endBatch() override {
        ++ends;
        return true;
    }
    const ServerFixture &fixture;
    // The default is out of reach, so a recorder takes every answer unless a test lowers it.
    std::size_t stopAfter = SIZE_MAX;
    std::vector<std::string> messages;
    std::vector<std::size_t> answerAfterCalls;
    int ends = 0;
};

// The ids run from 0 to count - 1. Each element but the first brings its own comma, so there is
// none at the end, and a count of 0 gives an empty array.
std::string batchOfStateCalls(std::size_t count) {
    std::string batch = "[";
    for (std::size_t i = 0; i < count; ++i) {
        batch += (i == 0 ? "" : ",") + std::string(R"({"jsonrpc":"2.0","id":)") +
                 std::to_string(i) + R"(,"method":"tools/call","params":{"name":"get_state"}})";
    }
    return batch + "]";
}

TEST(MCPServerTests, ABatchIsBoundedAndItsAnswersLeaveOneByOne) {
    ServerFixture fixture;
    fixture.initialize("2025-03-26");
    // One message too many refuses the whole batch with a single error. The expected text spells
    // out 100, so it has to change together with batchLimit.
    EXPECT_EQ(fixture.send(batchOfStateCalls(MCPServer::batchLimit + 1)),
              std::vector<std::string>{error("", -32600,
                                             "Invalid Request: a batch holds at most 100 "
                                             "messages; send the others in further batches or "
                                             "one per line.")});
    // The size is checked before anything runs; otherwise the first hundred calls would be
    // recorded here.
    EXPECT_TRUE(fixture.calls.empty());

    BatchRecorder recorder(fixture);
    EXPECT_TRUE(fixture.server.handle(batchOfStateCalls(MCPServer::batchLimit), recorder));
    // The n-th answer must arrive when exactly n calls have run, which gives the sequence 1, 2, 3
    // up to batchLimit.
    std::vector<std::size_t> expected;
    for (std::size_t call = 1; call <= MCPServer::batchLimit; ++call) {
        expected.push_back(call);
    }
    EXPECT_EQ(recorder.answerAfterCalls, expected);
    EXPECT_EQ(recorder.ends, 1);
    // The answers of a batch go through batchAnswer alone; message is for those that stand by
    // themselves.
    EXPECT_TRUE(recorder.messages.empty());

    // An answer that cannot be delivered ends the batch there.
    BatchRecorder stopped(fixture);
    stopped.stopAfter = 2;
    // Without this the calls of the full batch above would be added to the count checked below.
    fixture.calls.clear();
    // The result tells the caller that delivery failed. The second answer is refused, so the calls
    // with ids 2 to 4 do not run and endBatch is not reached.
    EXPECT_FALSE(fixture.server.handle(batchOfStateCalls(5), stopped));
    EXPECT_EQ(fixture.calls.size(), 2u);
    EXPECT_EQ(stopped.ends, 0);
}

TEST(MCPServerTests, AToolCallIsRefusedBeforeItsArgumentsWouldBuildTooManyValues) {
    ServerFixture fixture;
    fixture.initialize("2025-11-25");
    // The arguments object, its key and its array count too.
    const auto callWith = [](std::size_t zeros) {
        // Starts as all commas and then turns every second one into a zero: for 3 zeros, five
        // commas become 0,0,0. At least one zero is needed, because for none the unsigned length
        // would wrap round to a huge number.
        std::string commas(2 * zeros - 1, ',');
        for (std::size_t i = 0; i < commas.size(); i += 2) {
            commas[i] = '0';
        }
        return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
               R"({"name":"import_settings","arguments":{"document":[)" +
               commas + "]}}}";
    };
    // Two zeros fewer than the limit, plus the object, its key and the array, come to one more
    // than the limit: 2199998 + 3 = 2200001.
    EXPECT_EQ(fixture.one(callWith(MCPServer::argumentValueLimit - 2)),
              error("1", -32602,
                    "Invalid params: \"arguments\" holds more than 2200000 values and keys; no "
                    "tool takes that many."));
    EXPECT_TRUE(fixture.calls.empty());
    // The fake answers import_settings with a failure, but that is still a result, so this check
    // passes and shows that a moderate document gets through.
    fixture.result(callWith(1000));
    ASSERT_EQ(fixture.calls.size(), 1u);
    EXPECT_EQ(fixture.calls[0].second["document"]->arrayValue()->size(), 1000u);
}

TEST(MCPServerTests, AnImportsDocumentIsHandedOverAsTheTextTheClientWroteNotBuilt) {
    ServerFixture fixture;
    fixture.initialize("2025-11-25");
    // Takes the arguments as raw text, so that repeated members and odd spacing reach the server
    // just as they are written.
    const auto call = [](std::string_view arguments) {
        return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
               R"({"name":"import_settings","arguments":)" +
               std::string(arguments) + "}}";
    };
    // The last of repeated members, as the reader takes it; the rest built as parsing would.
    fixture.result(call(R"({"dry_run":true,"document":{"b":1},"display_map":{"A":"drop"},)"
                        R"("document":{ "a" : [1] },"confirm":false,"dry_run":false})"));
    ASSERT_EQ(fixture.calls.size(), 1u);
    // The document is missing here because it was handed over separately. dry_run has its last
    // value, false, and the keys come out in alphabetical order, not in the order sent.
    EXPECT_EQ(JSONValue(fixture.calls[0].second).serialized(),
              R"({"confirm":false,"display_map":{"A":"drop"},"dry_run":false})");
    // The spaces inside the braces survive, which shows that the text was cut from the line and
    // not serialized again. The earlier document {"b":1} has left no trace.
    EXPECT_EQ(fixture.texts,
              (std::vector<std::pair<std::string, std::string>>{{"document", R"({ "a" : [1] })"}}));

    // A document that is no object is built, for the operation to refuse as such; so is an
    // object under another tool's parameter.
    fixture.texts.clear();
    // The last document is a string, so it decides: the object before it is neither built nor
    // handed over as text.
    fixture.result(call(R"({"document":{"a":1},"document":"text"})"));
    ASSERT_EQ(fixture.calls.size(), 2u);
    EXPECT_EQ(JSONValue(fixture.calls[1].second).serialized(), R"({"document":"text"})");
    // The separate handling belongs to import_settings, so get_state receives the same member as
    // an ordinary built value.
    fixture.result(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":)"
                   R"({"name":"get_state","arguments":{"document":{"a":1}}}})");
    ASSERT_EQ(fixture.calls.size(), 3u);
    EXPECT_EQ(JSONValue(fixture.calls[2].second).serialized(), R"({"document":{"a":1}})");
    // Covers both calls since the list was cleared: neither handed over any text.
    EXPECT_TRUE(fixture.texts.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

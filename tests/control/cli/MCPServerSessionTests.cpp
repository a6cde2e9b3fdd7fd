// The server over a real control session: tool calls change the settings file exactly as the
// command line would, and a failed operation stays a result.
#include "control/cli/MCPServer.h"

#include "control/engine/ControlSession.h"
#include "tests/control/store/FakeControlEnvironment.h"
#include "tests/control/store/StoreMachine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The calls share one session and build on each other: get_state lists the dock that add_dock
// made, and the file is read after both have run.
TEST(MCPServerSessionTests, ToolCallsRunThroughTheSessionAndChangeTheFile) {
    StoreMachine machine;
    auto environment = std::make_shared<FakeControlEnvironment>();
    environment->displays_ = {FakeControlEnvironment::display("DISPLAY-1", "Studio", true)};
    ControlSession session(machine.store("settings.tabs-v4.json"), environment, false);
    // The replaced sleep returns at once, and random below yields its lower bound, so draws
    // through these hooks are the same in each run.
    session.sleep = [](std::chrono::microseconds) {};
    session.random = [](std::int64_t low, std::int64_t) { return low; };
    std::vector<std::string> log;
    MCPServer server(
        "1.0", environment->runtime(), [&](const std::string &line) { log.push_back(line); },
        [&](const std::string &name, const JSONObject &arguments, const ArgumentTexts &texts) {
            return session.run(name, arguments, texts);
        });

    // Name and arguments are spliced in as raw text, so arguments must already be JSON and name
    // must need no escaping. An error reply has no "result" and fails here, which is how the
    // refused list_items call is shown to be a result as well.
    auto call = [&](std::string_view name, std::string_view arguments) {
        const std::vector<JSONValue> replies =
            server.handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" +
                          std::string(name) + R"(","arguments":)" + std::string(arguments) + "}}");
        EXPECT_EQ(replies.size(), 1u);
        const JSONValue *result = replies.empty() ? nullptr : replies[0]["result"];
        EXPECT_NE(result, nullptr) << (replies.empty() ? "" : replies[0].serialized());
        // result points into replies, which ends with this lambda, so the value is copied out.
        return result ? *result : JSONValue();
    };
    // The calls carry no protocol version of their own, so one has to be agreed before the first
    // tools/call.
    server.handle(
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");

    // The display is named "Studio" but asked for as "studio"; the new dock's ref is then
    // "studio/left".
    const JSONValue added = call("add_dock", R"({"display":"studio","edge":"left"})");
    EXPECT_EQ(*added["isError"], JSONValue(false)) << added.serialized();
    EXPECT_EQ(*(*added["structuredContent"])["changed"], JSONValue(true));

    const JSONValue state = call("get_state", "{}");
    EXPECT_EQ(*state["isError"], JSONValue(false));
    const JSONValue *docks = (*state["structuredContent"])["docks"];
    ASSERT_NE(docks, nullptr);
    // The default document's dock and the added one.
    ASSERT_EQ(docks->arrayValue()->size(), 2u);
    EXPECT_EQ(*(*(*docks)[1])["ref"], JSONValue("studio/left")) << docks->serialized();

    const JSONValue failed = call("list_items", R"({"dock":"nowhere/top"})");
    EXPECT_EQ(*failed["isError"], JSONValue(true));
    EXPECT_EQ(*(*(*failed["structuredContent"])["error"])["code"], JSONValue("display_not_found"))
        << failed.serialized();

    // Reading the file itself, not asking the session again, shows that the change reached the
    // disk.
    std::ifstream file((machine / "settings.tabs-v4.json").string());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("\"left\""), std::string::npos);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The MCP server's own share of a request: answering tools/list (27 tool records with their
// schemas, built per request) and the protocol work around one tools/call, with an operation
// that returns at once, so the time is the server's and not the settings file's.
#include "control/cli/MCPServer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moorlane {
namespace {

MCPServer quietServer() {
    MCPServer server(
        "1.0", RuntimeEnvironment::unrestricted(), [](const std::string &) {},
        [](const std::string &name, const JSONObject &) {
            return ControlResult(name, "Read the settings.", false);
        });
    server.handle(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":)"
                  R"({"protocolVersion":"2025-11-25"}})");
    return server;
}

void mcpToolsList(benchmark::State &state) {
    MCPServer server = quietServer();
    const std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
    for (auto _ : state) {
        benchmark::DoNotOptimize(server.handle(line).front().serialized());
    }
}
BENCHMARK(mcpToolsList)->Unit(benchmark::kMicrosecond);

void mcpToolCallOverhead(benchmark::State &state) {
    MCPServer server = quietServer();
    const std::string line = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":)"
                             R"({"name":"get_state","arguments":{}}})";
    for (auto _ : state) {
        benchmark::DoNotOptimize(server.handle(line).front().serialized());
    }
}
BENCHMARK(mcpToolCallOverhead)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moorlane

// The MCP server's own share of a request: answering tools/list (27 tool records with their
// schemas, built per request) and the protocol work around one tools/call, with an operation
// that returns at once, so the time is the server's and not the settings file's. Then the whole
// of it: 1,000 tools/call of get_state in one server run over a real settings file, through the
// transport, against 1,000 direct calls of the same control session ("xDirect" is the ratio of
// the two, "us_per_call" the server's time per call).
#include "bench/BenchDocuments.h"
#include "bench/BenchStore.h"
#include "bench/BenchTiming.h"
#include "control/cli/MCPServer.h"
#include "control/cli/MCPStdio.h"
#include "control/engine/ControlSession.h"
#include "core/store/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

MCPServer quietServer() {
    MCPServer server(
        "1.0", RuntimeEnvironment::unrestricted(), [](const std::string &) {},
        [](const std::string &name, const JSONObject &, const ArgumentTexts &) {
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

constexpr int callsPerRun = 1000;

void mcpThousandGetStateCalls(benchmark::State &state) {
    bench::StoreBench machine;
    DockSettings document;
    document.sharedTabs = bench::mixedSet(2, 20);
    for (const DockEdge edge : {DockEdge::bottom, DockEdge::left}) {
        document.docks.push_back(
            DockConfig({.id = Uuid::random(), .displayUUID = "DISPLAY-0", .edge = edge}));
    }
    const Bytes bytes = SettingsStore::encode(document);
    std::ofstream(machine.file, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ControlSession session(*machine.store, std::make_shared<bench::QuietEnvironment>(), false);
    const auto run = [&](const std::string &name, const JSONObject &arguments,
                         const ArgumentTexts &texts) {
        return session.run(name, arguments, texts);
    };

    const std::string input = machine.folder.path() + "/input.jsonl";
    {
        std::ofstream lines(input, std::ios::binary);
        lines << R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":)"
                 R"({"protocolVersion":"2025-11-25"}})"
              << '\n';
        for (int i = 1; i <= callsPerRun; ++i) {
            lines << R"({"jsonrpc":"2.0","id":)" << i
                  << R"(,"method":"tools/call","params":{"name":"get_state","arguments":{}}})"
                  << '\n';
        }
    }
    const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const auto quiet = [](const std::string &) {};

    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
                MCPServer server("1.0", RuntimeEnvironment::unrestricted(), quiet, run);
                MCPStdio::run(server, in, output, quiet, MCPStdio::maximumLineLength);
                ::close(in);
            },
            [&] {
                for (int i = 0; i < callsPerRun; ++i) {
                    if (!session.run("get_state", JSONObject{}).ok()) {
                        state.SkipWithError("get_state failed");
                    }
                }
            });
    }
    ::close(output);
    state.counters["us_per_call"] = times.firstMedian() / callsPerRun * 1e6;
    state.counters["xDirect"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(mcpThousandGetStateCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// Reading and writing a settings-sized JSON document (about 4 MiB) with the control layer's
// reader and writer, against nlohmann::json on the same bytes; and the store's reader of
// settings documents (parseDocument) against nlohmann on the near-limit settings document. The
// Ratio benchmarks time each in its own runs, taking turns, and report "speedup" as the ratio of
// nlohmann's median time to ours (above 1: we are faster).
#include "bench/BenchDocuments.h"
#include "bench/BenchTiming.h"
#include "control/foundation/JSONValue.h"
#include "foundation/Coding.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <random>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

constexpr std::size_t targetBytes = 4 * 1024 * 1024;

std::string uuid(std::mt19937_64 &random) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            text += '-';
        }
        text += hex[random() % 16];
    }
    return text;
}

JSONValue item(std::mt19937_64 &random, int index) {
    const std::string name =
        (index % 7 == 0 ? "Caf\u00e9 \u65e5\u672c " : "Application ") + std::to_string(index);
    return JSONObject{
        {"bundleIdentifier", "com.example.application" + std::to_string(index)},
        {"groupClickMode", index % 3 == 0 ? "expand" : "open"},
        {"iconAssetID", uuid(random)},
        {"id", uuid(random)},
        {"kind", index % 5 == 0 ? "folder" : "app"},
        {"name", name},
        {"path", "/Applications/" + name + ".app"},
        {"showsRunning", index % 2 == 0},
        {"sortOrder", static_cast<double>(random() % 100000) / 64.0},
        {"spacerSize", static_cast<int>(random() % 200)},
        {"tint", JSONObject{{"alpha", 1.0},
                            {"blue", static_cast<double>(random() % 1000) / 1000.0},
                            {"green", static_cast<double>(random() % 1000) / 1000.0},
                            {"red", static_cast<double>(random() % 1000) / 1000.0}}},
        {"members", JSONValue::Array{uuid(random), uuid(random)}},
        {"note", "Line one\nline two\t\"quoted\" \\ path/with/solidus"},
    };
}

// A document shaped like settings: docks of tabs of items, written pretty with sorted keys.
const std::string &documentText() {
    static const std::string text = [] {
        std::mt19937_64 random(42);
        JSONValue::Array docks;
        std::size_t estimate = 0;
        std::size_t dockBytes = 0;
        int index = 0;
        // Docks are added while one more still fits, so the document ends just below the target.
        while (estimate + dockBytes < targetBytes) {
            JSONValue::Array items;
            for (int i = 0; i < 100; ++i) {
                items.push_back(item(random, index++));
            }
            JSONValue dock = JSONObject{
                {"edge", "bottom"},
                {"enabled", true},
                {"id", uuid(random)},
                {"iconSize", 52.5},
                {"magnification", 1.75e-3},
                {"tabs", JSONValue::Array{JSONObject{{"contentRevision", 9007199254740991LL},
                                                     {"items", std::move(items)},
                                                     {"name", "Main"}}}},
            };
            dockBytes = dock.serialized(true).size();
            estimate += dockBytes;
            docks.push_back(std::move(dock));
        }
        // Dock sizes were measured at the top level; nested they are indented further, so
        // docks are dropped until the whole document fits.
        std::string text;
        for (;;) {
            const JSONValue document =
                JSONObject{{"docks", docks}, {"schema", "moorlane-tabs"}, {"version", 3}};
            // Through the reader once, so keys are sorted as a stored document's are.
            text = JSONValue::parse(document.serialized(true)).serialized(true);
            if (text.size() <= targetBytes || docks.size() == 1) {
                return text;
            }
            docks.pop_back();
        }
    }();
    return text;
}

void setBytes(benchmark::State &state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(documentText().size()));
    state.counters["document_bytes"] = static_cast<double>(documentText().size());
}

void ReadMoorlane(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        JSONValue value = JSONValue::parse(text);
        benchmark::DoNotOptimize(value);
    }
    setBytes(state);
}

void ReadNlohmann(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    setBytes(state);
}

void WriteMoorlane(benchmark::State &state) {
    const JSONValue value = JSONValue::parse(documentText());
    const bool pretty = state.range(0) != 0;
    for (auto _ : state) {
        std::string text = value.serialized(pretty);
        benchmark::DoNotOptimize(text);
    }
    setBytes(state);
}

void WriteNlohmann(benchmark::State &state) {
    const nlohmann::json value = nlohmann::json::parse(documentText());
    const int indent = state.range(0) != 0 ? 2 : -1;
    for (auto _ : state) {
        std::string text = value.dump(indent);
        benchmark::DoNotOptimize(text);
    }
    setBytes(state);
}

// Each iteration is one block of three timed runs of ours, then three of theirs; the counters
// are the medians of single runs and "speedup", the ratio of the medians (above 1: we are
// faster).
template <class Ours, class Theirs> void ratio(benchmark::State &state, Ours ours, Theirs theirs) {
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, ours, theirs);
    }
    state.counters["moorlane_ms"] = times.firstMedian() * 1000;
    state.counters["nlohmann_ms"] = times.secondMedian() * 1000;
    state.counters["speedup"] = times.secondMedian() / times.firstMedian();
}

void RatioRead(benchmark::State &state) {
    const std::string &text = documentText();
    ratio(
        state,
        [&] {
            JSONValue value = JSONValue::parse(text);
            benchmark::DoNotOptimize(value);
        },
        [&] {
            nlohmann::json value = nlohmann::json::parse(text);
            benchmark::DoNotOptimize(value);
        });
}

// Both build the same nlohmann::json tree.
void RatioReadSettings(benchmark::State &state) {
    const Bytes bytes = SettingsStore::encode(bench::nearLimitDocument());
    const std::string_view text = textOf(bytes);
    ratio(
        state,
        [&] {
            nlohmann::json value = parseDocument(text);
            benchmark::DoNotOptimize(value);
        },
        [&] {
            nlohmann::json value = nlohmann::json::parse(text.begin(), text.end());
            benchmark::DoNotOptimize(value);
        });
    state.counters["document_bytes"] = static_cast<double>(bytes.size());
}

void RatioWrite(benchmark::State &state) {
    const JSONValue ours = JSONValue::parse(documentText());
    const nlohmann::json theirs = nlohmann::json::parse(documentText());
    const bool pretty = state.range(0) != 0;
    ratio(
        state,
        [&] {
            std::string text = ours.serialized(pretty);
            benchmark::DoNotOptimize(text);
        },
        [&] {
            std::string text = theirs.dump(pretty ? 2 : -1);
            benchmark::DoNotOptimize(text);
        });
}

BENCHMARK(ReadMoorlane)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteMoorlane)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteNlohmann)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RatioRead)->Unit(benchmark::kMillisecond);
BENCHMARK(RatioReadSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(RatioWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The application's strict reading of 10,000 check replies of every outcome (offers with notes
// and download addresses, offline and invalid words, broken texts), against a bare JSON parse of
// the same texts.
#include "bench/BenchTiming.h"

#include "updates/UpdateReply.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Writes the reply texts once, checks that the first is read as available, then times the strict
// reading and the plain JSON parse over the same list. The count sets only how many texts are
// made; both timed loops walk the finished vector, so they handle the same texts in the same
// order. The quotient of the two medians is reported as "ratio".
constexpr int repliesPerRun = 10000;
constexpr const char *replyHost = "updates.moorlane.app";

std::vector<std::string> variedReplies() {
    std::vector<std::string> replies;
    replies.reserve(repliesPerRun);
    for (int i = 0; i < repliesPerRun; ++i) {
        nlohmann::json reply;
        // The remainder picks the shape: of 10,000 replies 4,000 carry an offer's fields, and
        // offline, invalid and upToDate get 2,000 each.
        switch (i % 5) {
        case 0:
        case 1:
            // For i = 6 this gives "unsupported", version 1.6, build 506 and 206 letters of notes.
            // The newline and tab after the letters are escaped by dump, so both readers have
            // escapes to undo.
            reply = {
                {"outcome", i % 5 == 0 ? "available" : "unsupported"},
                {"version", "1." + std::to_string(i % 100)},
                {"build", 500 + i},
                {"minimumSystemVersion", "13.0"},
                {"download", "https://updates.moorlane.app/Moorlane-" + std::to_string(i) + ".zip"},
                {"notes", std::string(200 + i % 300, 'n') + "\n\tmore"},
                {"host", replyHost}};
            break;
        case 2:
            // The values of i that land here are 2, 7, 12 and so on, alternately even and odd, so
            // the two reasons take turns.
            reply = {{"outcome", "offline"}, {"reason", i % 2 == 0 ? "dns" : "timeout"}};
            break;
        case 3:
            reply = {{"outcome", "invalid"}, {"reason", "signature"}};
            break;
        default:
            reply = {{"outcome", "upToDate"}, {"userAgent", "Moorlane-UpdateCheck/1"}};
            break;
        }
        replies.push_back(reply.dump());
    }
    return replies;
}

void BM_UpdateReplyParseOfVariedReplies(benchmark::State &state) {
    const std::vector<std::string> replies = variedReplies();
    // Reply 0 is an offer with build 500 and the expected host. If it were not read as available,
    // the loop would be timing refusals, so the benchmark stops.
    if (UpdateReply::parse(replies[0], replyHost, 412).kind != UpdateResult::Kind::available) {
        throw std::logic_error("the first reply is not read as available");
    }
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (const std::string &reply : replies) {
                    benchmark::DoNotOptimize(UpdateReply::parse(reply, replyHost, 412));
                }
            },
            [&] {
                for (const std::string &reply : replies) {
                    benchmark::DoNotOptimize(nlohmann::json::parse(reply));
                }
            });
    }
    // Both sides read each text once per block, so a ratio of 2 means the strict reading takes
    // twice as long as the bare parse.
    state.counters["ratio"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_UpdateReplyParseOfVariedReplies)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

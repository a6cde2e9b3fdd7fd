// The helper link's hot paths, each against the least work of its kind:
// - encoding and decoding a window list of 64 windows, against a bare JSON parse of the same
//   bytes ("xBareParse");
// - one request's round trip over a socketpair through the helper connection (frames, peer
//   checks done once, the reader thread) to a helper answering in a thread of its own, against a
//   bare echo of the same frame over another socketpair ("xBareEcho").
#include "bench/BenchTiming.h"
#include "core/coexistence/HelperProtocol.h"
#include "foundation/JSONParser.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/UnixHelperConnection.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

HelperReply sixtyFourWindows() {
    std::vector<HelperWindow> windows;
    // The values vary so the reply is not one window repeated: window 7 lies at (70, 32.5), every
    // seventh has the first flag set (9 of the 64), and only window 1 has the second. The dash in
    // the titles puts text beyond ASCII through the encoder.
    for (std::uint32_t i = 1; i <= 64; ++i) {
        windows.push_back({i,
                           "Document " + std::to_string(i) + " — Editor",
                           {{10.0 * i, 25.5 + i}, {800, 600}},
                           i % 7 == 0,
                           i == 1,
                           1000 + i});
    }
    return HelperReply::windows(std::move(windows));
}

void BM_HelperWindowsReply(benchmark::State &state) {
    const HelperReply reply = sixtyFourWindows();
    const Bytes encoded = HelperProtocol::encode(reply);
    // A view of the encoded bytes, which have to stay alive and unchanged as long as it is parsed.
    const std::string_view text(reinterpret_cast<const char *>(encoded.data()), encoded.size());
    const auto ours = [&] {
        // Both directions count here, while the baseline only parses, so the ratio includes the
        // cost of writing the JSON.
        benchmark::DoNotOptimize(HelperProtocol::decodeReply(HelperProtocol::encode(reply)));
    };
    const auto bare = [&] { benchmark::DoNotOptimize(parseJSON(text, 128)); };
    for (auto _ : state) {
        ours();
    }
    // The loop above gives the benchmark's own time; the ratio comes from separate rounds, where
    // both sides are run.
    bench::TimedApart times;
    for (int i = 0; i < 20; ++i) {
        times.block(10, ours, bare);
    }
    state.counters["bytes"] = static_cast<double>(encoded.size());
    state.counters["xBareParse"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_HelperWindowsReply);

// Reads whole frames from the socket and answers each with `answer` (echo: the frame itself).
void serveFrames(int fd, bool echo) {
    // Kept across reads, because one read of a stream may bring part of a frame or several at
    // once. Only the answering side uses it.
    platform::HelperFrameReader reader(platform::HelperFrameReader::Side::helper);
    std::vector<std::uint8_t> buffer(65536);
    const std::string done = R"({"done":{}})";
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // Zero means that the other end was shut down, which is how the benchmark ends this
        // thread; an error ends it as well.
        if (n <= 0) {
            return;
        }
        if (echo) {
            // Bytes go back as they came, whole frames or not. MSG_NOSIGNAL turns a vanished peer
            // into an error instead of a SIGPIPE that would end the process.
            static_cast<void>(::send(fd, buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL));
            continue;
        }
        std::vector<platform::HelperFrame> frames;
        reader.feed(std::span(buffer.data(), static_cast<std::size_t>(n)), frames);
        for (const auto &frame : frames) {
            // A hello is met with the hello's own answer and every other frame with "done". Both
            // carry the caller's ID back, which ties an answer to its call.
            const Bytes answer =
                frame.kind == platform::HelperFrameKind::hello
                    ? platform::encodeHelperFrame(platform::HelperFrameKind::helloReply,
                                                  frame.callID,
                                                  platform::encodeHelloAnswer({4, {"badges"}, {}}))
                    : platform::encodeHelperFrame(platform::HelperFrameKind::reply, frame.callID,
                                                  Bytes(done.begin(), done.end()));
            static_cast<void>(::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL));
        }
    }
}

void BM_HelperPerformRoundTrip(benchmark::State &state) {
    int linked[2];
    int echoed[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, linked) != 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, echoed) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    std::thread helper([fd = linked[1]] { serveFrames(fd, false); });
    std::thread echo([fd = echoed[1]] { serveFrames(fd, true); });
    platform::LinuxProcesses processes;
    platform::HelperPeerRequirement ourselves;
    // The helper is a thread of this very process, so the peer to be expected on the socket is our
    // own executable.
    ourselves.executable = *processes.executable(processes.currentProcessID());
    // The connection takes over linked[0], which is why the closes at the end leave it out.
    auto connection = platform::UnixHelperConnection::adopt(
        linked[0], ourselves, platform::HelperPeerFacts::system(processes));
    const Bytes request = HelperProtocol::encode(HelperRequest::badges());
    // A failure counts as an answer too, so an error cannot leave the benchmark waiting. The
    // promise lives on this stack and is captured by reference; the wait keeps it alive until a
    // callback has run.
    const auto ours = [&] {
        std::promise<void> answered;
        connection->perform(
            request, [&](Bytes) { answered.set_value(); },
            [&](platform::HelperError) { answered.set_value(); });
        answered.get_future().wait();
    };
    // The same request in the same kind of frame as the connection sends, so both sockets carry
    // like loads.
    const Bytes frame = platform::encodeHelperFrame(platform::HelperFrameKind::perform, 1, request);
    std::vector<std::uint8_t> back(frame.size());
    const auto bare = [&] {
        static_cast<void>(::send(echoed[0], frame.data(), frame.size(), MSG_NOSIGNAL));
        std::size_t got = 0;
        // A stream may return the echo in pieces; the round trip is over only when as many bytes
        // are back as were sent.
        while (got < back.size()) {
            const ssize_t n = ::read(echoed[0], back.data() + got, back.size() - got);
            if (n <= 0) {
                return;
            }
            got += static_cast<std::size_t>(n);
        }
    };
    ours(); // connects and checks the peer once
    for (auto _ : state) {
        ours();
    }
    bench::TimedApart times;
    for (int i = 0; i < 20; ++i) {
        times.block(10, ours, bare);
    }
    state.counters["xBareEcho"] = times.firstMedian() / times.secondMedian();
    connection.reset();
    ::shutdown(echoed[0], SHUT_RDWR);
    ::shutdown(linked[1], SHUT_RDWR);
    // Both threads sit in a blocking read, so the joins have to come after the shutdowns that wake
    // them. The descriptors are closed only after the joins, when no thread can still be reading
    // from them.
    helper.join();
    echo.join();
    ::close(linked[1]);
    ::close(echoed[0]);
    ::close(echoed[1]);
}
BENCHMARK(BM_HelperPerformRoundTrip);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The information tiles' two hot paths. Reading the end of the Codex assistant's log: 512 KiB of
// 2,000 lines, 50 of them with rate limits, against a bare memmem scan of the same bytes for the
// key, which any reader has to make. And one refresh tick: the faces of all 14 kinds in the
// locale's formats, against writing the same numbers with snprintf.
#include "bench/BenchTiming.h"
#include "core/widgets/WidgetContent.h"
#include "core/widgets/icu/IcuLocaleFormat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string codexLog() {
    std::string log;
    const std::string filler(200, 'x');
    for (int line = 0; line < 2000; ++line) {
        const std::string time = "2025-03-01T10:" + std::to_string(10 + line / 60) + ":" +
                                 std::to_string(10 + line % 50) + ".123Z";
        if (line % 40 == 7) {
            log +=
                R"({"timestamp":")" + time +
                R"(","type":"event_msg","payload":{"type":"token_count","info":{"total":)" +
                std::to_string(line) +
                R"(},"rate_limits":{"limit_id":"codex","primary":{"used_percent":)" +
                std::to_string(line % 100) +
                R"(,"window_minutes":300,"resets_at":1740830000},"secondary":{"used_percent":12,)"
                R"("window_minutes":10080}}}})";
        } else {
            log += R"({"timestamp":")" + time +
                   R"(","type":"response_item","payload":{"type":"message","text":")" + filler +
                   R"("}})";
        }
        log += '\n';
    }
    // Padded to 512 KiB with the same kind of lines, as the reader passes the log's last 512 KiB.
    while (log.size() < 512 * 1024) {
        log += R"({"type":"response_item","payload":{"text":")" + filler + "\"}}\n";
    }
    log.resize(512 * 1024);
    return log;
}

void BM_CodexReadingOf512KiBLog(benchmark::State &state) {
    const std::string log = codexLog();
    static constexpr char key[] = "\"rate_limits\"";
    double seen = 0;
    const auto read = [&] { seen += AIUsage::codexReading(log)->observedAt; };
    const auto scan = [&] {
        const char *at = log.data();
        const char *end = log.data() + log.size();
        while (const void *hit = memmem(at, static_cast<std::size_t>(end - at), key, 13)) {
            at = static_cast<const char *>(hit) + 13;
            seen += 1;
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, read, scan);
    }
    benchmark::DoNotOptimize(seen);
    state.counters["xMemmem"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_CodexReadingOf512KiBLog)->Iterations(20);

void BM_FacesOfAllKindsAtOneTick(benchmark::State &state) {
    // With ICU's locale data, as the application has it once its module is loaded.
    LocaleFormat::install(&icuLocaleFormat());
    const CalendarSetting calendar{.identifier = "gregorian", .timeZone = "Europe/Berlin"};
    const double now = 1741041720;
    const BatteryReading battery(57, false);
    const SystemLoadReading load(42, 63);
    const AIUsageReading usage{.windows = {AIUsageWindow(12.5)}, .observedAt = now};
    std::size_t length = 0;
    const auto faces = [&] {
        for (const auto &entry : rawEnumEntries<DockWidget>()) {
            length += WidgetContent::face(entry.value, now, calendar, "de_DE", battery, load, usage)
                          .key()
                          .size();
        }
    };
    const auto plain = [&] {
        char text[64];
        const int numbers[] = {22, 42, 3, 57, 42, 63, 13, 13};
        for (int i = 0; i < 14; ++i) {
            length +=
                static_cast<std::size_t>(std::snprintf(text, sizeof text, "%d %%", numbers[i % 8]));
        }
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(3, faces, plain);
    }
    benchmark::DoNotOptimize(length);
    state.counters["xSnprintf"] = times.firstMedian() / times.secondMedian();
    LocaleFormat::install(nullptr);
}
BENCHMARK(BM_FacesOfAllKindsAtOneTick)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// 10,000 shortcut texts through WindowShortcutLabel with the keyboard layout's names (a key's
// name looked up in the layout each time), against the same texts with every key's name taken
// beforehand ("xPreparedNames").
#include "Moorlane/settings/windows/WindowShortcutLabel.h"
#include "bench/BenchPlatform.h"
#include "bench/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

void BM_WindowShortcutLabel(benchmark::State &state) {
    // The texts are looked up in the installed platform's tables.
    bench::BenchPlatform sim;
    // Letters, digits, punctuation and the fixed keys, with every combination of modifiers.
    std::vector<WindowSwitcherShortcut> shortcuts;
    for (int i = 0; i < 10000; ++i) {
        shortcuts.push_back(
            WindowSwitcherShortcut{static_cast<std::uint32_t>(i % 128),
                                   ShortcutModifiers(static_cast<std::uint8_t>(i % 16))});
    }
    std::array<std::optional<std::string>, 128> names;
    for (std::uint32_t code = 0; code < names.size(); ++code) {
        names[code] = WindowShortcutLabel::layoutKeyName(code);
    }
    const WindowShortcutLabel::KeyName prepared = [&names](std::uint32_t code) {
        return code < names.size() ? names[code] : std::nullopt;
    };
    bench::TimedApart times;
    for (auto _ : state) {
        times.block(
            1,
            [&] {
                for (const WindowSwitcherShortcut &shortcut : shortcuts) {
                    benchmark::DoNotOptimize(WindowShortcutLabel::string(shortcut));
                }
            },
            [&] {
                for (const WindowSwitcherShortcut &shortcut : shortcuts) {
                    benchmark::DoNotOptimize(WindowShortcutLabel::string(shortcut, prepared));
                }
            });
    }
    state.counters["xPreparedNames"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_WindowShortcutLabel)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// One change of the switcher's shortcut as a transaction (register the new hot key, commit,
// release the old one) on the simulated hot-key centre, against one registration alone.
#include "bench/BenchTiming.h"

#include "Moorlane/keyboard/HotKeyRegistry.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedHotKeyCenter.h"
#include "platform/sim/VirtualTime.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <variant>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Ten iterations of 50 runs give 500 pairs of times, each a transaction followed directly by a
// single registration. The locals depend on those above them and are destroyed in reverse, so the
// controller goes before the registry and the centre it works through.
void BM_ShortcutTransaction(benchmark::State &state) {
    platform::sim::VirtualTime time;
    platform::sim::CallLog log;
    platform::sim::SimulatedHotKeyCenter center{time.mainLoop(), log};
    HotKeyRegistry registry(center);
    const HotKey::ScopedRegistry installed(registry);
    WindowSwitcherShortcutController controller(WindowHotKeyBackend::system(), [] {});
    const WindowSwitcherShortcut first{.keyCode = 0, .modifiers = {ShortcutModifiers::option}};
    const WindowSwitcherShortcut second{.keyCode = 11, .modifiers = {ShortcutModifiers::option}};
    // A key code of its own keeps this registration apart from the two the controller switches
    // between.
    const WindowSwitcherShortcut alone{.keyCode = 12, .modifiers = {ShortcutModifiers::option}};
    // The first shortcut is in place before any timing, so even the first transaction has an old
    // one to replace.
    controller.reconcile(first, true);
    bool onFirst = true;
    int commits = 0;
    bench::TimedApart times;
    for (auto _ : state) {
        for (int run = 0; run < 50; ++run) {
            const double transaction = bench::TimedApart::timed([&] {
                // Flipped before use: the first run asks for `second`, the next for `first`, and
                // so on, so no transaction asks for the shortcut already set.
                onFirst = !onFirst;
                controller.transact(onFirst ? first : second, true, true, [&] {
                    ++commits;
                    return true;
                });
            });
            // Declared outside the timed lambda so that the lease is still there to be released
            // afterwards.
            DynamicHotKeyResult lease;
            const double registration =
                bench::TimedApart::timed([&] { lease = HotKey::registerDynamic(alone, [] {}); });
            // Released outside the timing, and before the next run registers the same shortcut
            // again.
            if (const auto *held = std::get_if<DynamicHotKeyLease>(&lease)) {
                HotKey::unregisterDynamic(*held);
            }
            times.add(transaction, registration);
        }
    }
    // Checked once after all runs; 50 is even, so the last shortcut asked for is `first`.
    if (controller.status().kind != WindowShortcutStatus::Kind::active) {
        throw std::runtime_error("the shortcut transaction benchmark's hot key is not active");
    }
    benchmark::DoNotOptimize(commits);
    state.counters["transaction_us"] = times.firstMedian() * 1e6;
    state.counters["xOneRegistration"] = times.firstMedian() / times.secondMedian();
}
BENCHMARK(BM_ShortcutTransaction)->Unit(benchmark::kMicrosecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// A resolved tree as it stands: components keep what they expanded to and build nothing more,
// so hosting the copy measures hosting alone against building the page.
#pragma once

#include "bench/BenchTiming.h"
#include "platform/ui/Host.h"
#include "platform/ui/Node.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace moorlane {

inline ui::Node standingNodes(const ui::Node &node) {
    ui::Node copy = node;
    if (copy.handlers && (copy.handlers->body || copy.handlers->task)) {
        auto handlers = std::make_shared<ui::Handlers>(*copy.handlers);
        handlers->body = nullptr;
        handlers->task = nullptr;
        copy.handlers = std::move(handlers);
    }
    for (ui::Node &child : copy.children) {
        child = standingNodes(child);
    }
    return copy;
}

// Builds the page's tree through a Host in `rounds` blocks of 10, against hosting the same
// resolved nodes as they stand, and sets the counter "xPreparedNodes" to the ratio.
template <class Page, class Loop, class Fonts>
void benchPageTree(benchmark::State &state, const Page &page, Loop &loop, const Fonts &fonts,
                   int rounds) {
    const auto built = [&](ui::Node root) {
        ui::Host host(std::move(root), loop, fonts);
        benchmark::DoNotOptimize(host.tree().children.size());
    };
    ui::Host resolved(page, loop, fonts);
    const ui::Node prepared = standingNodes(resolved.tree());
    bench::TimedApart times;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            times.block(
                10, [&] { built(page); }, [&] { built(prepared); });
        }
    }
    state.counters["xPreparedNodes"] = times.firstMedian() / times.secondMedian();
}

} // namespace moorlane

// Timers for the ratios the benchmarks print between two operations.
//
//     bench::TimedApart times;
//     for (auto _ : state) times.block(3, ours, theirs);
//     state.counters["ratio"] = times.firstMedian() / times.secondMedian();
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace moorlane::bench {

// The mean wall time of `runs` calls, for counters that compare two operations.
template <class F> double secondsPerRun(int runs, F &&run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        run();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// Wall times of single runs of two operations, gathered apart: each run is timed on its own,
// and the two take turns in blocks, so that neither order nor the other's caches favour one.
class TimedApart {
  public:
    // One block: `runs` timed runs of the first, then `runs` of the second.
    template <class A, class B> void block(int runs, A &&first, B &&second) {
        for (int i = 0; i < runs; ++i) {
            first_.push_back(timed(first));
        }
        for (int i = 0; i < runs; ++i) {
            second_.push_back(timed(second));
        }
    }
    // One pair timed by the caller, for runs that need work between them that is not timed.
    void add(double firstSeconds, double secondSeconds) {
        first_.push_back(firstSeconds);
        second_.push_back(secondSeconds);
    }
    double firstMedian() const { return median(first_); }
    double secondMedian() const { return median(second_); }

    // The wall time of one run.
    template <class F> static double timed(F &&run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

  private:
    static double median(std::vector<double> samples) {
        if (samples.empty()) {
            return 0;
        }
        const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
        std::nth_element(samples.begin(), middle, samples.end());
        return *middle;
    }

    std::vector<double> first_;
    std::vector<double> second_;
};

} // namespace moorlane::bench

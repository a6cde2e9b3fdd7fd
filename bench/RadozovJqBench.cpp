// One "radozov item add … --json" call against what a script would do with jq: append the same
// item to the shared list's first tab and write the file through a temporary file and a rename.
// Both run as processes on their own copy of the same settings file, restored before each run
// (outside the timing), and take turns; the ratio is of the median times ("xJq", goal: at most
// 0.5, on a typical file and near the 4 MiB limit, of items or of known displays). "startup_ms" is
// a radozov call that reads no settings ("radozov help"), the share of the time that is starting
// the program; "dry_run_ms" the same item add with --dry-run, which loads, changes and checks but
// writes nothing, so that the rest of radozov_ms is the commit.
#include "bench/BenchDocuments.h"
#include "bench/BenchFiles.h"
#include "bench/BenchProcesses.h"
#include "bench/BenchTiming.h"
#include "core/store/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Three docks on two displays, a shared list of two tabs and one preset: a settings file as a
// user who has set Moorlane up keeps it.
DockSettings typicalDocument() {
    DockSettings settings;
    settings.sharedTabs = bench::mixedSet(2, 20);
    settings.knownDisplays = {{"DISPLAY-1", "Studio"}, {"DISPLAY-2", "Side"}};
    settings.docks.emplace_back(DockConfig::Init{.id = Uuid::random(), .displayUUID = "DISPLAY-1"});
    settings.docks.emplace_back(
        DockConfig::Init{.id = Uuid::random(), .displayUUID = "DISPLAY-2", .edge = DockEdge::left});
    DockConfig own({.id = Uuid::random(), .displayUUID = "DISPLAY-1", .edge = DockEdge::right});
    own.usesOwnItems = true;
    own.ownTabs = OwnTabs::initialized(bench::mixedSet(1, 12));
    settings.docks.push_back(std::move(own));
    settings.presets.push_back(DockPreset{
        1, "Office", {{"DISPLAY-1", "DISPLAY-2"}}, PresetContent::capturing(settings), {}});
    settings.didInitialImport = true;
    settings.normalize();
    return settings;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Flushed to disk as well: the restore is outside the timing, and left to the system, writing it
// back would fall into the timed call after it, whose own flushes wait for it.
void writeFile(const std::string &path, const std::string &bytes) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        bench::check(static_cast<bool>(out), "write");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    bench::check(fd >= 0 && ::fsync(fd) == 0, "fsync");
    ::close(fd);
}

struct Home {
    // `earlier`: the recovery copy a call finds beside the file, as an earlier edit left it
    // (empty: the one this home's first call makes, which holds the file's own bytes).
    explicit Home(const Bytes &document, const Bytes &earlier = {}) {
        std::filesystem::create_directories(config() + "/Moorlane");
        std::filesystem::create_directories(folder.path() + "/Documents");
        original.assign(document.begin(), document.end());
        recovery.assign(earlier.begin(), earlier.end());
        restore();
        variables = bench::environmentWithHome(folder.path(), config());
    }

    std::string config() const { return folder.path() + "/.config"; }
    std::string settings() const { return config() + "/Moorlane/settings.tabs-v4.json"; }
    std::string out() const { return folder.path() + "/out.txt"; }
    std::string err() const { return folder.path() + "/err.txt"; }
    void restore() const {
        writeFile(settings(), original);
        if (!recovery.empty()) {
            writeFile(settings() + ".bak", recovery);
            std::filesystem::permissions(settings() + ".bak",
                                         std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write);
        }
    }

    int radozov(std::vector<std::string> words) const {
        words.insert(words.begin(), bench::radozovProgram());
        return bench::runProgram(std::move(words), variables, out(), err());
    }
    std::vector<std::string> addItem() const {
        return {"item", "add", "--dock", "shared", folder.path() + "/Documents", "--json"};
    }

    bench::BenchFolder folder;
    std::string original;
    std::string recovery;
    std::vector<std::string> variables;
};

void radozovAgainstJq(benchmark::State &state, const DockSettings &document,
                      const Bytes &earlier = {}) {
    const Bytes bytes = SettingsStore::encode(document);
    Home ours(bytes, earlier);
    Home theirs(bytes);

    // The item exactly as radozov stores it, for jq to append.
    if (ours.radozov(ours.addItem()) != 0) {
        state.SkipWithError(
            ("radozov item add failed: " + readFile(ours.out()) + readFile(ours.err())).c_str());
        return;
    }
    const nlohmann::json added = nlohmann::json::parse(readFile(ours.settings()));
    const std::string item = added["sharedTabs"]["tabs"][0]["layout"]["items"].back().dump();
    const std::string temporary = theirs.settings() + ".tmp";
    const std::vector<std::string> jq{"jq",
                                      "--argjson",
                                      "item",
                                      item,
                                      ".sharedTabs.tabs[0].layout.items += [$item]",
                                      theirs.settings()};

    bench::TimedApart times;
    std::vector<double> startup;
    std::vector<double> dryRun;
    for (auto _ : state) {
        ours.restore();
        const double radozov = bench::TimedApart::timed([&] {
            if (ours.radozov(ours.addItem()) != 0) {
                state.SkipWithError("radozov item add failed");
            }
        });
        theirs.restore();
        const double script = bench::TimedApart::timed([&] {
            if (bench::runProgram(jq, theirs.variables, temporary) != 0 ||
                std::rename(temporary.c_str(), theirs.settings().c_str()) != 0) {
                state.SkipWithError("jq failed");
            }
        });
        times.add(radozov, script);
        startup.push_back(bench::TimedApart::timed([&] { ours.radozov({"help"}); }));
        ours.restore();
        std::vector<std::string> dry = ours.addItem();
        dry.emplace_back("--dry-run");
        dryRun.push_back(bench::TimedApart::timed([&] { ours.radozov(dry); }));
    }
    const auto median = [](std::vector<double> &samples) {
        const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
        std::ranges::nth_element(samples, middle);
        return *middle;
    };
    state.counters["radozov_ms"] = times.firstMedian() * 1000;
    state.counters["jq_ms"] = times.secondMedian() * 1000;
    state.counters["xJq"] = times.firstMedian() / times.secondMedian();
    state.counters["startup_ms"] = median(startup) * 1000;
    state.counters["dry_run_ms"] = median(dryRun) * 1000;
    state.counters["MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}

void radozovItemAddTypical(benchmark::State &state) { radozovAgainstJq(state, typicalDocument()); }

// The document near the 4 MiB limit with room for one more item in the shared list.
void radozovItemAddNearLimit(benchmark::State &state) {
    DockSettings document = bench::nearLimitDocument();
    document.sharedTabs.tabs.back().layout.items.pop_back();
    radozovAgainstJq(state, document);
}

// The same after an earlier edit, as a second call in a row finds the file: its recovery copy
// holds the document before that edit (one item fewer), which the call checks before it
// replaces it.
void radozovItemAddNearLimitAfterAnEdit(benchmark::State &state) {
    DockSettings document = bench::nearLimitDocument();
    document.sharedTabs.tabs.back().layout.items.pop_back();
    DockSettings earlier = document;
    earlier.sharedTabs.tabs.back().layout.items.pop_back();
    radozovAgainstJq(state, document, SettingsStore::encode(earlier));
}

// The other document near the limit: some 41,000 known displays of one model, which the call
// lists, names and gives aliases, with room for one more item in the shared list.
void radozovItemAddNearLimitDisplays(benchmark::State &state) {
    DockSettings document = bench::nearLimitDisplaysDocument();
    for (int i = 0; i < 8 && !document.knownDisplays.empty(); ++i) {
        document.knownDisplays.erase(std::prev(document.knownDisplays.end()));
    }
    state.counters["displays"] = static_cast<double>(document.knownDisplays.size());
    radozovAgainstJq(state, document);
}

BENCHMARK(radozovItemAddTypical)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(radozovItemAddNearLimit)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(radozovItemAddNearLimitAfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(radozovItemAddNearLimitDisplays)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// Reading a settings document just below the 4 MiB the store writes at most, against a bare
// nlohmann parse of the same bytes. The "xBare" counter is the time of the full read (parse with
// its checks, strict and lenient decoding, normalisation of the options) divided by the time of
// the bare parse. The file read goes the whole way of the settings reader, from the file on
// disk to a ready value (read with its binding, header, decoding, validation and the proof that
// it can be written again), against reading the same file and a bare parse.
#include "bench/BenchDocuments.h"
#include "core/model/DecodeLedger.h"
#include "core/store/SettingsReader.h"
#include "platform/linux/LinuxFiles.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The bytes the settings store writes for the shared near-limit document.
const std::string &documentText() {
    static const std::string text = [] {
        const Bytes bytes = SettingsStore::encode(bench::nearLimitDocument());
        return std::string(bytes.begin(), bytes.end());
    }();
    return text;
}

DockSettings readDocument(const std::string &text) {
    DecodeLedger ledger;
    return decodeValue<DockSettings>(parseDocument(text), {&ledger});
}

void settingsRead(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readDocument(text));
    }
    const double ours =
        bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(readDocument(text)); });
    const double bare =
        bench::secondsPerRun(5, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    state.counters["xBare"] = ours / bare;
    state.counters["MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void settingsBareParse(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The near-limit document as the application's settings file in a fresh folder.
class SettingsFolder {
  public:
    SettingsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "moorlane-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        root_ = pattern;
        std::filesystem::create_directory(root_ / "Moorlane");
        std::ofstream(file(), std::ios::binary) << documentText();
    }
    ~SettingsFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path file() const { return root_ / "Moorlane" / "settings.tabs-v4.json"; }
    const std::filesystem::path &root() const { return root_; }

  private:
    std::filesystem::path root_;
};

void settingsFileRead(benchmark::State &state) {
    const SettingsFolder folder;
    platform::LinuxFiles files;
    const SettingsLocation location = SettingsLocation::bind(
        files, SettingsLocation::Request::defaultSettings(Path(folder.root().native())));
    const auto readSettings = [&] { return SettingsReader::read(files, location, "General"); };
    if (readSettings().outcome != SettingsRead::Outcome::ready()) {
        state.SkipWithError("the document does not read as ready");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(readSettings());
    }
    const auto bareRead = [&] {
        std::ifstream in(folder.file(), std::ios::binary);
        return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    };
    const double ours = bench::secondsPerRun(3, [&] { benchmark::DoNotOptimize(readSettings()); });
    const double bare = bench::secondsPerRun(3, [&] { benchmark::DoNotOptimize(bareRead()); });
    state.counters["xBareReadAndParse"] = ours / bare;
    state.counters["MiB"] = static_cast<double>(documentText().size()) / (1024.0 * 1024.0);
}

BENCHMARK(settingsRead)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsFileRead)->Unit(benchmark::kMillisecond);

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The windows behind a dock that shows one tile per open window: the records a window source
// delivers, kept in a stable order across fetches, and the entries one dock draws from them.
//
//     auto model = WindowViewModel::create({.fetch = readWindows, .activate = raiseWindow});
//     model->onChange = [&] { scheduleRebuild(); };
//     model->refresh();                                    // coalesced: one fetch in flight
//     auto entries = model->entries(WindowViewGrouping::app, display.uuid);
//
// A window keeps its place while it stays open; new windows are appended. The model never reads
// a window itself, and a fetch answered after reset() or after the model was released changes
// nothing. Main thread only.
#pragma once

#include "core/model/DockOptions.h"
#include "core/model/WindowViewEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockConfig;
class DockMetrics;
class RuntimeEnvironment;

struct WindowViewRecord {
    // Unique within one fetch and stable across fetches for the same window.
    std::string id{};
    std::int32_t pid = 0;
    std::string appName{};
    std::string title{};
    bool isMinimized = false;
    bool isFocused = false;
    // None when the source cannot tell.
    std::optional<std::string> displayUUID{};

    bool operator==(const WindowViewRecord &) const = default;
};

class WindowViewModel : public std::enable_shared_from_this<WindowViewModel> {
  public:
    struct Source {
        // Reads the current windows and calls the completion exactly once, on the main thread,
        // now or later.
        std::function<void(std::function<void(std::vector<WindowViewRecord>)>)> fetch{};
        // Brings the window with this record id forward; whether that worked.
        std::function<bool(const std::string &)> activate{};
    };

    // Fetch completions hold the model weakly, so it lives in a shared pointer.
    static std::shared_ptr<WindowViewModel> create(Source source);

    // Called after the records changed.
    std::function<void()> onChange;

    const std::vector<WindowViewRecord> &records() const { return records_; }
    // Tags fetches; grows at every reset().
    std::uint64_t generation() const { return generation_; }
    bool isFetching() const { return fetching_; }

    // Asks for fresh records: a fetch now, or one more after the one in flight.
    void refresh();
    // Forgets every record and makes every fetch in flight stale.
    void reset();
    // False, without asking the source, for an id no current record has; otherwise the source's
    // answer, after which the records are refreshed whatever it was.
    bool activate(const std::string &id);

    // The records of one dock: those on the display or on no known display (all of them when no
    // display is given), grouped, with their texts made fit to show.
    std::vector<WindowViewEntry> entries(WindowViewGrouping grouping,
                                         const std::optional<std::string> &displayUUID) const;

  private:
    explicit WindowViewModel(Source source);
    void startFetch();
    void fetched(std::uint64_t tag, std::vector<WindowViewRecord> fetched);
    void apply(std::vector<WindowViewRecord> fetched);

    Source source_;
    std::vector<WindowViewRecord> records_;
    std::uint64_t generation_ = 0;
    bool fetching_ = false;
    bool fetchAgain_ = false;
};

// How window entries are sized along a bar.
class WindowViewLayout {
  public:
    WindowViewLayout() = delete;

    struct FactorRange {
        double lowerBound;
        double upperBound;
    };
    // Icon lengths one window entry may take.
    static constexpr FactorRange entryLengthRange{2, 4};

    // The icon lengths one entry takes so that `count` entries fill `available` points, within
    // entryLengthRange; the upper bound when there is nothing to fit, the lower one when the
    // metrics give no number.
    static double entryLengthFactor(std::int64_t count, const DockMetrics &metrics,
                                    double available);
    // Entries are drawn wide on a bottom or top dock of one row.
    static bool usesWideEntries(DockEdge edge, std::int64_t rows);
};

// Whether the dock shows its windows now: it wants to, and the environment lets the
// application read other applications' windows.
bool showsWindowView(const DockConfig &dock, const RuntimeEnvironment &environment);

} // namespace moorlane

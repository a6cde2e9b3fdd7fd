// The local history of dock events: callers record what changed, the
// recorder numbers docks and displays for this run only, stamps the times and
// hands the events in batches to the journal (DockDiagnosticsJournal) on its
// own serial queue, a second after the first event of each batch. The
// journal keeps the last four hours in the folder the recorder was given.
//
//     auto recorder = DockDiagnostics::make(settingsFolder / "diagnostics",
//                                           {files, queues, clock});
//     recorder->record(DockDiagnostics::Kind::application, State::absent, State::active,
//                      Reason::lifecycle);
//     recorder->snapshot(3600, [](diagnostics::Snapshot recent) { ... });   // on its queue
//     recorder->stopAndErase([](bool deleted) { ... });                    // on its queue
//
// Nothing written names a dock, a display, a path or a person. A journal that
// cannot be opened, or that fails, turns the recorder off for good without
// telling anyone; only an erase and a new recorder start again.
//
// Safe on any thread; nothing but flush() waits for the disk. The services
// must outlive the recorder and every block it queued.
#pragma once

#include "foundation/Path.h"
#include "core/transfer/DiagnosticsEvent.h"
#include "platform/runtime/WorkItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Clock;
class Files;
class Queues;
class SerialQueue;
} // namespace platform

class DockDiagnosticsJournal;

class DockDiagnostics : public std::enable_shared_from_this<DockDiagnostics> {
  public:
    using Kind = diagnostics::Kind;
    using State = diagnostics::State;
    using Reason = diagnostics::Reason;
    using Event = diagnostics::Event;
    using Snapshot = diagnostics::Snapshot;

    struct Services {
        platform::Files &files;
        platform::Queues &queues;
        // Wall time stamps the events, uptime their elapsed milliseconds.
        platform::Clock &clock;
    };

    static constexpr std::string_view queueLabel = "Moorlane.diagnostics";
    static constexpr int defaultCapacity = 256;
    static constexpr double drainDelay = 1.0;
    static constexpr double retention = 14400;
    static constexpr std::int64_t maximumBytes = 20971520;
    static constexpr std::int64_t excerptLimit = 16384;
    // Longer identifiers and identifiers past this many get number 0.
    static constexpr std::size_t maxIdentifiers = 256;
    static constexpr std::size_t maxIdentifierBytes = 256;

    // On the queue "Moorlane.diagnostics" with room for 256 pending events.
    // Returns at once; the journal is opened on the queue.
    static std::shared_ptr<DockDiagnostics> make(const Path &directory, Services services);
    // `capacity` is clamped to 1...512.
    static std::shared_ptr<DockDiagnostics> make(const Path &directory, Services services,
                                                 std::shared_ptr<platform::SerialQueue> queue,
                                                 int capacity);
    ~DockDiagnostics();
    DockDiagnostics(const DockDiagnostics &) = delete;
    DockDiagnostics &operator=(const DockDiagnostics &) = delete;

    // Queues one event; dock and display are identifiers (UUID texts) or none.
    void record(Kind kind, State before, State after, Reason reason,
                std::optional<std::string_view> dockID = std::nullopt,
                std::optional<std::string_view> displayID = std::nullopt);
    // Writes what is pending and returns when it is on disk (or the journal
    // failed): the application's last entry at quit must not be lost with the
    // process.
    void flush();
    // The last `seconds` of history, given to `completion` on the recorder's
    // queue; the empty snapshot when there is no journal.
    void snapshot(double seconds, std::function<void(Snapshot)> completion);
    // Stops recording now and deletes the folder on the queue; `completion`
    // (on the queue) learns whether nothing is left at the folder's path.
    void stopAndErase(std::function<void(bool)> completion = {});

    const Path &directory() const { return directory_; }
    const Uuid &session() const { return session_; }
    std::size_t capacity() const { return capacity_; }
    // The events waiting for the next drain, for inspection.
    std::size_t pendingCount() const;

  private:
    DockDiagnostics(const Path &directory, Services services,
                    std::shared_ptr<platform::SerialQueue> queue, int capacity);
    static std::shared_ptr<DockDiagnostics> start(std::shared_ptr<DockDiagnostics> made);
    static std::int64_t alias(std::optional<std::string_view> identifier,
                              std::map<std::string, std::int64_t, std::less<>> &table);
    // These run on the queue.
    void open();
    void drain();
    void armExpiry();
    void disable();

    const Path directory_;
    platform::Files &files_;
    platform::Clock &clock_;
    const std::shared_ptr<platform::SerialQueue> queue_;
    const std::size_t capacity_;
    const Uuid session_;
    const double started_;

    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t, std::less<>> docks_;
    std::map<std::string, std::int64_t, std::less<>> displays_;
    std::vector<Event> pending_;
    bool overflow_ = false;
    bool scheduled_ = false;
    bool stopped_ = false;

    // Only on the queue.
    std::unique_ptr<DockDiagnosticsJournal> journal_;
    platform::WorkItem expiry_;
};

} // namespace moorlane

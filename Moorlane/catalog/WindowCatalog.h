// The window catalogue's core: it holds what the catalogue feature tells it (running processes,
// displays, access, the docks that consume window data), reads other applications' windows in
// rounds for the switcher's panel, joins them with the system window list and publishes the one
// stamped snapshot of the open panel. It also keeps a short-lived reading of the window list for
// docks that show only the applications with windows on their display or desktops, and hands
// out and checks the contexts with which the switcher acts on a window.
//
//     WindowCatalog catalog(sources, clock, schedule, cancelScheduled);
//     catalog.setOnChange([&] { panel.reload(catalog.panelSnapshot()); });
//     catalog.setAccess(environment, true, accessGeneration);
//     catalog.setProcesses(processes);
//     const Uuid panel = catalog.openPanel(frontmost);
//     ... catalog.choose(CatalogAppSelection::page(1), {});
//     if (auto context = catalog.switchContext(token); context && catalog.isCurrent(*context))
//
// Main thread only; nothing here reads the platform. The sources may answer inside the call that
// started a read, and onChange may be called several times within one input and may call back
// into the catalogue: every operation re-checks by identity (round, read, context, generation)
// after it calls out. Late work is recognised by those tags, never cancelled in time, and a reply
// that is dropped hands every token it carries back through releaseTokens.
//
// The stamp's counters and the row ranks never wrap: one at its largest value, or a clock value
// that is not finite where a round or a window-list read is about to start, stops the catalogue
// for good (shutdown), after which nothing reads, schedules or calls onChange.
#pragma once

#include "core/environment/RuntimeEnvironment.h"
#include "core/windows/PanelCatalogSnapshot.h"
#include "core/windows/WindowCatalogProjection.h"
#include "core/windows/WindowSwitchContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace moorlane {

using WindowTokenSet = std::unordered_set<WindowActionToken>;

// The four functions through which the catalogue reads and releases. Each completion runs once,
// on the main thread, possibly before the call that started the read returns.
struct CatalogSources {
    std::function<void(const CatalogQueryContext &, std::function<void(CGQueryResult)>)> readCG;
    std::function<void(const CatalogProcess &, const CatalogQueryContext &,
                       std::function<void(AXQueryResult)>)>
        readAX;
    // Tokens nobody will use: the window readers drop what they hold for them.
    std::function<void(const WindowTokenSet &)> releaseTokens;
    // Ends every read in flight under that owner (a round or a read ID); their completions then
    // never run.
    std::function<void(const Uuid &)> endSession;
};

// Where the catalogue's counters start. Only tests choose other values, to reach the largest.
struct WindowCatalogOrigin {
    CatalogStamp stamp{};
    // The first row rank of every panel opening.
    std::uint64_t firstRank = 0;
};

class WindowCatalog {
  public:
    using Clock = std::function<double()>;
    // Runs the work once on the main thread at or after the time (on the catalogue's clock).
    using Schedule = std::function<Uuid(double, std::function<void()>)>;
    // Cancels a job; the ID of one that already ran or never existed is ignored.
    using CancelScheduled = std::function<void(const Uuid &)>;

    static constexpr std::int64_t pageSize = 64;
    static constexpr std::size_t appWindowAllowance = 64;
    static constexpr std::int64_t roundWindowLimit = 512;
    static constexpr double roundDeadline = 4;
    static constexpr double appDeadline = 3;
    static constexpr double roundSpacing = 1;
    static constexpr double metadataDelay = 0.2;
    static constexpr double metadataSpacing = 1;
    static constexpr double metadataTimeout = 3;
    static constexpr std::size_t metadataRecordLimit = 2048;
    static constexpr double expiryMargin = 2.000001;
    static constexpr std::int64_t nameBytes = 200;

    WindowCatalog(CatalogSources sources, Clock now, Schedule schedule,
                  CancelScheduled cancelScheduled, WindowCatalogOrigin origin = {});
    ~WindowCatalog();
    WindowCatalog(const WindowCatalog &) = delete;
    WindowCatalog &operator=(const WindowCatalog &) = delete;

    const CatalogStamp &stamp() const { return stamp_; }
    const std::optional<PanelCatalogSnapshot> &panelSnapshot() const { return panelSnapshot_; }
    const std::vector<CatalogProcess> &processes() const { return processes_; }
    const std::vector<CatalogDisplay> &displays() const { return displays_; }
    const WindowSpatialFilter &panelFilter() const { return panelFilter_; }
    bool isStopped() const { return stopped_; }
    // The last accepted reading of the window list.
    const std::optional<CGQueryResult> &metadata() const { return metadata_; }
    // The round in progress; whenever there is one, the snapshot carries its ID.
    std::optional<Uuid> roundInProgress() const {
        return round_ ? std::optional<Uuid>(round_->id) : std::nullopt;
    }
    // Called after every change a reader of the catalogue can see.
    void setOnChange(std::function<void()> onChange);
    // The current stamp with the published snapshot's round and selection.
    CatalogQueryContext currentQueryContext() const;

    // The panel of the window switcher. Opening always closes first; without reading allowed the
    // panel gets an ID but no snapshot.
    Uuid openPanel(const std::optional<ProcessInstanceID> &initialFrontmost);
    void closePanel();
    void choose(const CatalogAppSelection &selection, const WindowSpatialFilter &filter);
    // Nothing unless reading is allowed and the token is a row of the snapshot.
    std::optional<WindowSwitchContext> switchContext(const WindowActionToken &token) const;
    // Whether nothing the context names changed since it was built.
    bool isCurrent(const WindowSwitchContext &context) const;
    void removeWindow(const WindowActionToken &token);

    // Dock consumers: the later of two entries for one dock wins.
    void setDockConsumers(const std::vector<CatalogDockConsumer> &consumers);
    bool hasVisibleDockDemand() const;
    RunningAppFilterDecision decision(const ProcessInstanceID &process, const Uuid &dockID) const;

    // Inputs of the catalogue feature.
    void requestMetadata();
    void setProcesses(const std::vector<CatalogProcess> &processes);
    void setDisplays(const std::vector<CatalogDisplay> &displays);
    // A change of environment or of `granted` is a safety invalidation; a change of the access
    // generation alone is not, but it makes earlier switch contexts stale.
    void setAccess(const RuntimeEnvironment &environment, bool granted,
                   std::uint64_t runtimeAccessGeneration);
    void invalidate(const CatalogInvalidation &invalidation);
    // Stops for good: the panel closes (onChange once more), then nothing reads or changes.
    void shutdown();

  private:
    struct Round {
        Uuid id;
        std::vector<CatalogProcess> apps;
        double startedAt = 0;
        std::size_t cursor = 0;
        std::int64_t capturedCount = 0;
        std::optional<ProcessInstanceID> waiting{};
        std::optional<Uuid> deadline{};
        std::optional<Uuid> appDeadline{};
    };
    struct MetadataCall {
        Uuid id;
        CatalogQueryContext context;
        std::optional<Uuid> timeout{};
    };

    bool readingAllowed() const;
    bool presenceAvailable() const;
    bool metadataFresh() const;
    bool metadataWanted() const;
    bool roundIs(const Uuid &id) const { return round_ && round_->id == id; }
    bool hasProcess(const ProcessInstanceID &instance) const;
    // Work that runs only while this catalogue exists.
    std::function<void()> whileAlive(std::function<void(WindowCatalog &)> work);
    void cancel(std::optional<Uuid> &job);
    void changed();
    void release(const WindowTokenSet &tokens);

    // Read rounds.
    void beginRound(const Uuid &panelID, const CatalogAppSelection &selection);
    void prepareRound(const Uuid &roundID);
    void startNextApp(const Uuid &roundID);
    void receiveApp(const AXQueryResult &result, const CatalogQueryContext &expected,
                    const CatalogProcess &process, const Uuid &roundID);
    void finishRound(const Uuid &roundID, std::optional<CatalogIssue> issue);
    void stopRound();
    void addIssue(CatalogIssue issue, const ProcessInstanceID &process);
    // Rows before `ordered` are in order already.
    void orderRows(std::size_t ordered);

    // Panel.
    void releasePanelRows();

    // Window-list reads and expiry.
    void scheduleMetadataStart(double at);
    // `spacingDue`: started by the wake that waited for the spacing.
    void startMetadata(bool spacingDue = false);
    void receiveMetadata(const CGQueryResult &reply, const Uuid &readID);
    // Sets the reading and its records by process, which each reply is joined with.
    void storeMetadata(std::optional<CGQueryResult> reading);
    void clearMetadata();
    // `after`: the time of the wake that just ran; no wake is set again at or before it.
    void updateExpiryWake(std::optional<double> after = std::nullopt);
    void commonEnd(bool clearFirst);

    CatalogSources sources_;
    Clock now_;
    Schedule schedule_;
    CancelScheduled cancelScheduled_;
    std::uint64_t firstRank_;
    CatalogStamp stamp_;
    std::optional<PanelCatalogSnapshot> panelSnapshot_;
    std::vector<CatalogProcess> processes_;
    std::vector<CatalogDisplay> displays_;
    WindowSpatialFilter panelFilter_;
    RuntimeEnvironment environment_;
    bool granted_ = false;
    std::uint64_t runtimeAccessGeneration_ = 0;
    std::unordered_map<Uuid, CatalogDockConsumer> consumers_;
    std::optional<CGQueryResult> metadata_;
    // The records of metadata_ by process: a reply is joined only with its application's.
    std::unordered_map<ProcessInstanceID, std::vector<CGWindowRecord>> metadataByProcess_;
    std::optional<MetadataCall> metadataCall_;
    std::optional<Uuid> metadataWake_;
    bool metadataPending_ = false;
    std::optional<double> lastMetadataStart_;
    std::optional<double> lastAXStart_;
    std::optional<Round> round_;
    std::optional<Uuid> waitingForMetadata_;
    std::optional<Uuid> roundWake_;
    std::optional<Uuid> expiryWake_;
    std::optional<ProcessInstanceID> initialFrontmost_;
    std::optional<WindowActionToken> focusedAtOpen_;
    std::uint64_t nextRank_;
    bool stopped_ = false;
    std::function<void()> onChange_;
    // Scheduled jobs and source completions hold this weakly: they find nothing once the
    // catalogue is gone.
    std::shared_ptr<WindowCatalog *> anchor_;
};

} // namespace moorlane

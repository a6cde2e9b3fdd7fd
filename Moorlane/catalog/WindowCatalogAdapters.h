// The bridge between the window catalogue and the system's two sources of window facts (the
// window list and each application's Accessibility windows), and the guarded sessions through
// which the switch executor acts on a window. Every read is admitted, bound to a 3-second
// deadline and answered exactly once on the main thread with a result, never an error; an owner
// (a read round, a switch request) can end its reads at once, after which their late answers are
// dropped and their tokens given back.
//
//     auto adapters = WindowCatalogAdapters::make({.registry = registry, .admission = admission,
//         .currentContext = [weak] { ... }, .now = clock});
//     WindowCatalog catalog(adapters->sources(), clock, schedule, cancel);
//     WindowActionBackend backend = adapters->makeActionBackend();
//
// Main thread only, like the registry and the admission it shares. Without an `io` or `actionIO`
// the live system is read (the window list on "org.moorlane.catalog.cg", Accessibility through
// the catalogue's window reads); without `schedule` the adapters run their own main-loop timers.
#pragma once

#include "Moorlane/catalog/CatalogSourceAdmission.h"
#include "Moorlane/catalog/CatalogTargetActions.h"
#include "Moorlane/catalog/WindowCatalog.h"
#include "foundation/RawValue.h"
#include "platform/runtime/WorkItem.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace moorlane {

class CatalogProcessRegistry;
class CatalogReadPermit;

// The reads that touch the system. Every completion runs on the main thread.
struct CatalogAdapterIO {
    std::function<RuntimeEnvironment()> environment;
    // The raw list (nothing when the system gave none) and the clock time taken just before the
    // system call.
    std::function<void(std::function<void(std::optional<RawValue>, double)>)> readCG;
    std::function<void(const CatalogProcess &, const CatalogQueryContext &,
                       std::shared_ptr<CatalogReadPermit>, std::function<void(AXQueryResult)>)>
        readAX;
    std::function<void(const WindowTokenSet &)> releaseTokens;
};

// The switch actions that touch the system. Every completion runs on the main thread.
struct CatalogActionIO {
    std::function<void(const WindowSwitchContext &, const CatalogQueryContext &,
                       std::shared_ptr<CatalogReadPermit>,
                       std::function<void(SystemDockWindows::CatalogValidation)>)>
        validate;
    std::function<void(WindowMutation, const WindowSwitchContext &,
                       std::shared_ptr<CatalogReadPermit>, std::function<void(WindowStepResult)>)>
        perform;
    std::function<void(const WindowSwitchContext &, std::shared_ptr<CatalogReadPermit>,
                       std::function<void(WindowFocusResult)>)>
        focused;
};

class WindowCatalogAdapters : public std::enable_shared_from_this<WindowCatalogAdapters> {
  public:
    static constexpr double readTimeout = 3.0;
    static constexpr double validationTimeout = 3.0;
    static constexpr const char *cgQueueLabel = "org.moorlane.catalog.cg";

    struct Parts {
        std::shared_ptr<CatalogProcessRegistry> registry;
        std::shared_ptr<CatalogSourceAdmission> admission;
        // Nothing only once the catalogue itself is gone.
        std::function<std::optional<CatalogQueryContext>()> currentContext;
        std::function<double()> now;
        std::optional<CatalogAdapterIO> io{};
        std::optional<CatalogActionIO> actionIO{};
        std::function<std::vector<CatalogDisplay>()> currentDisplays{};
        WindowCatalog::Schedule schedule{};
        WindowCatalog::CancelScheduled cancelScheduled{};
    };

    static std::shared_ptr<WindowCatalogAdapters> make(Parts parts);
    // The live system's reads and actions.
    static CatalogAdapterIO systemIO(std::shared_ptr<CatalogProcessRegistry> registry,
                                     std::function<double()> now);
    static CatalogActionIO systemActionIO();

    ~WindowCatalogAdapters();
    WindowCatalogAdapters(const WindowCatalogAdapters &) = delete;
    WindowCatalogAdapters &operator=(const WindowCatalogAdapters &) = delete;

    // The catalogue's sources, holding these adapters strongly.
    CatalogSources sources();
    WindowActionBackend makeActionBackend();

    void readCG(const CatalogQueryContext &context, std::function<void(CGQueryResult)> completion);
    void readAX(const CatalogProcess &process, const CatalogQueryContext &context,
                std::function<void(AXQueryResult)> completion);
    void endSession(const Uuid &owner);

    void validateAction(const WindowSwitchContext &context,
                        std::function<void(WindowValidation)> completion);
    void performAction(WindowMutation mutation, const WindowSwitchContext &context,
                       std::function<void(WindowStepResult)> completion);
    void focusedAction(const WindowSwitchContext &context,
                       std::function<void(WindowFocusResult)> completion);
    void endAction(const WindowSwitchContext &context);
    // The contexts of the open action sessions, for ending them all.
    std::vector<WindowSwitchContext> actionContexts() const;

    Uuid schedule(double deadline, std::function<void()> work);
    void cancelScheduled(const Uuid &job);

  private:
    struct ActionSession;
    // What the reply, the time-out and the end call of one read share.
    struct ReadState {
        Uuid id = Uuid::random();
        bool answered = false;
        std::optional<Uuid> timeout{};
    };
    struct EndCall {
        Uuid read;
        std::function<void()> end;
    };

    explicit WindowCatalogAdapters(Parts parts);

    std::optional<CatalogIssue> contextIssue(const CatalogQueryContext &context,
                                             bool checkSelection) const;
    std::optional<WindowValidationFailure>
    actionFailure(const WindowSwitchContext &context,
                  const std::optional<CatalogQueryContext> &query) const;
    // Ends the caller's hold and forgets the session entry when it is still this holding's.
    void releaseLease(const CatalogSourceLease &lease);
    void dropEndCall(const CatalogSourceLease &lease, const Uuid &read);
    void releaseAll(const std::vector<AXWindowRecord> &records);
    bool stillSession(const std::shared_ptr<ActionSession> &session) const;

    void validationReply(const std::shared_ptr<ActionSession> &session,
                         SystemDockWindows::CatalogValidation answer,
                         const std::function<void(WindowValidation)> &completion,
                         std::map<std::int32_t, CatalogProcess> bound);
    void locationProof(const std::shared_ptr<ActionSession> &session,
                       const SystemDockWindows::CatalogValidatedRead &read,
                       const std::optional<RawValue> &list, double capturedAt,
                       const std::map<std::int32_t, CatalogProcess> &bound,
                       const std::function<void(WindowValidation)> &completion);
    void acceptAction(const std::shared_ptr<ActionSession> &session, const ValidatedWindow &window,
                      const std::function<void(WindowValidation)> &completion);

    std::shared_ptr<CatalogProcessRegistry> registry_;
    std::shared_ptr<CatalogSourceAdmission> admission_;
    std::function<std::optional<CatalogQueryContext>()> currentContext_;
    std::function<double()> now_;
    CatalogAdapterIO io_;
    CatalogActionIO actionIO_;
    std::function<std::vector<CatalogDisplay>()> currentDisplays_;
    WindowCatalog::Schedule scheduleOverride_;
    WindowCatalog::CancelScheduled cancelOverride_;
    std::unordered_map<Uuid, platform::WorkItem> jobs_;
    std::map<CatalogSourceKind, CatalogSourceLease> sessions_;
    std::unordered_map<Uuid, EndCall> endCalls_;
    std::unordered_map<Uuid, std::shared_ptr<ActionSession>> actions_;
};

} // namespace moorlane

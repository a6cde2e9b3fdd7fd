// One window switch from start to end: the chosen window is validated through the backend, the
// needed changes are sent one step at a time (unhide, restore, make main, raise, activate), and
// afterwards the window is read back to learn whether it became the focused window of the active
// application. Every phase has a deadline, and every late or stale answer is dropped.
//
//     auto executor = WindowSwitchExecutor::make(backend, isCurrent, now, schedule, cancel);
//     executor->onChange = [&] { panel.show(executor->state()); };
//     executor->start(*catalog.switchContext(token));
//
// An executor runs at most one switch in its life and never touches a window itself. Main thread
// only; the backend, the scheduler and the owner's callbacks answer on the main thread. Dropping
// the last reference to an unfinished executor still cancels its jobs and ends its request.
#pragma once

#include "core/windows/WindowSwitchContext.h"
#include "foundation/Uuid.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace moorlane {

struct WindowSwitchOutcome {
    enum class Kind { confirmedRejection, confirmedSuccess, unknown };

    static WindowSwitchOutcome confirmedRejection(CatalogIssue issue) {
        return {Kind::confirmedRejection, issue};
    }
    static WindowSwitchOutcome confirmedSuccess() { return {Kind::confirmedSuccess, {}}; }
    static WindowSwitchOutcome unknown() { return {Kind::unknown, {}}; }

    Kind kind;
    // Only for confirmedRejection.
    std::optional<CatalogIssue> issue{};

    friend bool operator==(const WindowSwitchOutcome &, const WindowSwitchOutcome &) = default;
};

// How a switch ended.
struct WindowSwitchTerminal {
    enum class Kind {
        // Changes were sent; the outcome says what is known.
        result,
        // Refused before any change was sent.
        validationRefused,
        // Abandoned; didSubmit tells whether a change had been sent.
        cancelled
    };

    static WindowSwitchTerminal result(WindowSwitchOutcome outcome) {
        return {Kind::result, outcome, {}, false};
    }
    static WindowSwitchTerminal validationRefused(WindowValidationFailure failure) {
        return {Kind::validationRefused, {}, failure, false};
    }
    static WindowSwitchTerminal cancelled(bool didSubmit) {
        return {Kind::cancelled, {}, {}, didSubmit};
    }

    Kind kind;
    std::optional<WindowSwitchOutcome> outcome{};
    std::optional<WindowValidationFailure> failure{};
    bool didSubmit = false;

    friend bool operator==(const WindowSwitchTerminal &, const WindowSwitchTerminal &) = default;
};

struct WindowSwitchState {
    enum class Kind { idle, validating, executing, verifying, terminal };

    static WindowSwitchState of(Kind kind) { return {kind, {}}; }
    static WindowSwitchState ended(WindowSwitchTerminal terminal) {
        return {Kind::terminal, terminal};
    }

    bool isTerminal() const { return kind == Kind::terminal; }
    // A switch is under way: the panel refuses other requests meanwhile.
    bool isBusy() const {
        return kind == Kind::validating || kind == Kind::executing || kind == Kind::verifying;
    }

    Kind kind = Kind::idle;
    // Only for terminal.
    std::optional<WindowSwitchTerminal> terminal{};

    friend bool operator==(const WindowSwitchState &, const WindowSwitchState &) = default;
};

class WindowSwitchExecutor : public std::enable_shared_from_this<WindowSwitchExecutor> {
  public:
    using IsCurrent = std::function<bool(const WindowSwitchContext &)>;
    using Now = std::function<double()>;
    // Runs the job at an absolute time on the `now` clock, never inside the call, and answers
    // the job's ID.
    using Schedule = std::function<Uuid(double, std::function<void()>)>;
    using CancelScheduled = std::function<void(const Uuid &)>;

    static constexpr double validationDeadline = 3.0;
    static constexpr double stepDeadline = 1.5;
    static constexpr double firstReadAfter = 0.3;
    static constexpr double secondReadAfter = 1.0;

    static std::shared_ptr<WindowSwitchExecutor> make(WindowActionBackend backend,
                                                      IsCurrent isCurrent, Now now,
                                                      Schedule schedule,
                                                      CancelScheduled cancelScheduled);
    ~WindowSwitchExecutor();
    WindowSwitchExecutor(const WindowSwitchExecutor &) = delete;
    WindowSwitchExecutor &operator=(const WindowSwitchExecutor &) = delete;

    // False, changing nothing, unless idle; otherwise true whatever then happens (an immediate
    // refusal shows in the state).
    bool start(const WindowSwitchContext &context);
    // Abandons a switch under way; nothing otherwise.
    void cancel();

    const WindowSwitchState &state() const { return state_; }
    const std::optional<WindowSwitchContext> &context() const { return context_; }
    bool didSubmitMutation() const { return didSubmitMutation_; }
    // The IDs of scheduled jobs that have neither run nor been cancelled.
    std::size_t outstandingJobs() const { return jobs_.size(); }

    // Called after every change of state(); it may re-enter the executor.
    std::function<void()> onChange;

  private:
    struct PassKey {};

  public:
    WindowSwitchExecutor(PassKey, WindowActionBackend backend, IsCurrent isCurrent, Now now,
                         Schedule schedule, CancelScheduled cancelScheduled);

  private:
    bool isActive(const WindowSwitchContext &context,
                  std::optional<WindowSwitchState::Kind> phase = std::nullopt) const;
    bool clockUsable() const;
    void cancelIfActive();
    void finish(WindowSwitchTerminal terminal);
    void setState(WindowSwitchState state);
    void enqueue(double at, std::function<void(WindowSwitchExecutor &)> job);
    void clearJobs();
    void validated(const WindowSwitchContext &context, const WindowValidation &answer);
    void submit(std::vector<WindowMutation> mutations, const WindowSwitchContext &context);
    void stepAnswered(const WindowSwitchContext &context, const Uuid &step,
                      std::vector<WindowMutation> mutations, double submittedAt,
                      WindowStepResult answer);
    void beginVerification(const WindowSwitchContext &context, const Uuid &step,
                           double submittedAt);
    void verificationRead(const WindowSwitchContext &context, const Uuid &step);
    bool stepStillOn(const WindowSwitchContext &context, const Uuid &step,
                     WindowSwitchState::Kind phase) const;

    WindowActionBackend backend_;
    IsCurrent isCurrent_;
    Now now_;
    Schedule schedule_;
    CancelScheduled cancelScheduled_;
    std::optional<WindowSwitchContext> context_;
    std::unordered_set<Uuid> jobs_;
    std::optional<Uuid> mutationID_;
    WindowSwitchState state_;
    bool didSubmitMutation_ = false;
};

} // namespace moorlane

// The switch requests' sessions: each holds the Accessibility source (and, for a spatial request,
// the window list while validating) for its request ID, guards every call with its permit and
// checks each answer again against the catalogue's current state.
#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/catalog/WindowCatalogAdapters.h"
#include "Moorlane/catalog/WindowListProjection.h"
#include "core/windows/WindowCatalogProjection.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace moorlane {

// One switch request from its reservation to endAction. The map and the callbacks under way share
// it, so a late reply can hold a session that has already left the map; stillSession tells the two
// apart. It moves from reserved to answered to validated, and only a validated one may perform
// steps or ask for the focus.
struct WindowCatalogAdapters::ActionSession {
    ActionSession(WindowSwitchContext context, CatalogQueryContext query, CatalogSourceLease ax,
                  std::optional<CatalogSourceLease> cg)
        : context(std::move(context)), query(std::move(query)), ax(ax), cg(cg) {}

    WindowSwitchContext context;
    // Keeps the stamp from the start of the request, against which later display and space
    // revisions are compared.
    CatalogQueryContext query;
    // Held through validation and all steps, until endAction.
    CatalogSourceLease ax;
    // Set only for a spatial filter. It stays set after locationProof has given the lease back, so
    // endAction reports it ended once more.
    std::optional<CatalogSourceLease> cg;
    // Shared with the reads and steps under way; revoking it tells them that the session is over.
    std::shared_ptr<CatalogReadPermit> permit = std::make_shared<CatalogReadPermit>();
    // The timer for validation alone; empty once the window is accepted or the session ended.
    std::optional<Uuid> deadline{};
    // Set by the first answer, so that a second one is ignored while the window list is still
    // being read.
    bool validationAnswered = false;
    bool validated = false;
};

namespace {

using ValidationKind = WindowValidationFailure::Kind;

// A completion that runs at most once, whichever of its holders calls it first.
template <typename T> std::function<void(T)> once(std::function<void(T)> completion) {
    // Copies of the returned function share this one holder; a plain copy of the completion in
    // each would let both the timer and the reply answer. There is no lock, so all holders must
    // call from the same thread.
    auto held = std::make_shared<std::function<void(T)>>(std::move(completion));
    return [held](T value) {
        if (*held) {
            // Emptied before the call, so a completion that leads back here finds nothing to run.
            const auto run = std::exchange(*held, nullptr);
            run(std::move(value));
        }
    };
}

// Only an ended process keeps its own meaning; a missing permission, an ended selection and an
// unproven filter all become generationEnded.
WindowStepResult rejectedFor(const WindowValidationFailure &failure) {
    return WindowStepResult::rejected(failure.kind == ValidationKind::processEnded
                                          ? CatalogIssue::appEnded
                                          : CatalogIssue::generationEnded);
}

// Checks that an answer fits its request: the target has the requested token and process, each
// record belongs to that process, no token occurs twice, and the target is among the records. For
// target B, records A and B pass, while A and A, A alone, or no records fail.
bool consistent(const SystemDockWindows::CatalogValidatedRead &read,
                const WindowSwitchContext &context) {
    if (read.target.token != context.token || read.target.process != context.process) {
        return false;
    }
    bool hasTarget = false;
    std::unordered_set<WindowActionToken> seen;
    for (const AXWindowRecord &record : read.records) {
        if (record.process != context.process || !seen.insert(record.token).second) {
            return false;
        }
        hasTarget = hasTarget || record.token == context.token;
    }
    return hasTarget;
}

} // namespace

// Each function holds a strong reference, so the adapters live as long as the backend does. They
// must themselves be owned by a shared_ptr, or shared_from_this throws.
WindowActionBackend WindowCatalogAdapters::makeActionBackend() {
    auto self = shared_from_this();
    return WindowActionBackend{
        .validate =
            [self](const WindowSwitchContext &context, std::function<void(WindowValidation)> done) {
                self->validateAction(context, std::move(done));
            },
        .perform =
            [self](WindowMutation mutation, const WindowSwitchContext &context,
                   std::function<void(WindowStepResult)> done) {
                self->performAction(mutation, context, std::move(done));
            },
        .focused =
            [self](const WindowSwitchContext &context,
                   std::function<void(WindowFocusResult)> done) {
                self->focusedAction(context, std::move(done));
            },
        .endRequest = [self](const WindowSwitchContext &context) { self->endAction(context); }};
}

// Includes sessions still validating, not only accepted ones.
std::vector<WindowSwitchContext> WindowCatalogAdapters::actionContexts() const {
    std::vector<WindowSwitchContext> contexts;
    for (const auto &entry : actions_) {
        contexts.push_back(entry.second->context);
    }
    return contexts;
}

// Compares the session and not just its ID: once a request has ended, its ID is free for a new
// session, and a late reply to the old one must not pass for the new.
bool WindowCatalogAdapters::stillSession(const std::shared_ptr<ActionSession> &session) const {
    const auto found = actions_.find(session->context.requestID);
    return found != actions_.end() && found->second == session;
}

// Asked before each call and again after its answer, since permission, process, selection or
// spaces may change while a call is out. The first failure found is the one given.
std::optional<WindowValidationFailure>
WindowCatalogAdapters::actionFailure(const WindowSwitchContext &context,
                                     const std::optional<CatalogQueryContext> &query) const {
    if (!io_.environment().usable(Capability::windowTracking).isAvailable()) {
        return WindowValidationFailure::of(ValidationKind::permissionMissing);
    }
    if (!registry_->contains(context.process)) {
        return WindowValidationFailure::of(ValidationKind::processEnded);
    }
    const std::optional<CatalogQueryContext> current = currentContext_();
    // A catalogue with no context or no selection counts as ended too, just like one that has
    // moved on to another generation or selection.
    if (!current || current->stamp.safetyGeneration != context.safetyGeneration ||
        !current->selectionID || *current->selectionID != context.selectionID) {
        return WindowValidationFailure::of(ValidationKind::safetyEnded);
    }
    // Display and space revisions matter only to a spatial filter, and only once a session has a
    // stamp to compare with; the first check in validateAction has none yet.
    if (!context.filter.isSpatial() || !query) {
        return std::nullopt;
    }
    // Any change of revision is enough: a query begun at display revision 7 fails at 8, even if
    // the window itself has not moved.
    if (current->stamp.displayRevision != query->stamp.displayRevision ||
        current->stamp.spaceRevision != query->stamp.spaceRevision) {
        return WindowValidationFailure::of(ValidationKind::filterNotProven);
    }
    return std::nullopt;
}

// Reserves the sources, registers the session and starts the Accessibility read; validationReply
// and, for a spatial filter, locationProof continue from there. Each refusal before the session is
// registered gives back what was reserved so far.
void WindowCatalogAdapters::validateAction(const WindowSwitchContext &context,
                                           std::function<void(WindowValidation)> completion) {
    if (const auto failure = actionFailure(context, std::nullopt)) {
        completion(*failure);
        return;
    }
    const std::optional<CatalogQueryContext> current = currentContext_();
    const double now = now_();
    // A request ID can have one session at a time, and a clock value that is not finite would make
    // the spacing and the deadline meaningless.
    if (actions_.count(context.requestID) != 0 || !current || !std::isfinite(now)) {
        completion(WindowValidationFailure::of(ValidationKind::sourceBusy));
        return;
    }
    // Free but still spaced from the holding that began last (the panel's read a moment ago): a
    // switch asked for right after the panel opened waits out the rest of that second instead
    // of being refused.
    std::optional<double> spaced = admission_->spacedUntil(CatalogSourceKind::ax, now);
    if (context.filter.isSpatial()) {
        if (const auto cg = admission_->spacedUntil(CatalogSourceKind::cg, now)) {
            // The later of the two times counts: with Accessibility free at 10.4 and the window
            // list at 10.7, the retry comes at 10.7. If only the window list is spaced, value_or
            // supplies its own time.
            spaced = std::max(spaced.value_or(*cg), *cg);
        }
    }
    if (spaced) {
        // A weak reference, so a waiting request does not keep the adapters alive; if they are
        // gone, the caller still gets an answer.
        const std::weak_ptr<WindowCatalogAdapters> weak = weak_from_this();
        schedule(*spaced, [weak, context, completion = std::move(completion)]() mutable {
            if (const auto alive = weak.lock()) {
                // Starts over from the first check, because the selection or the process may have
                // changed during the wait.
                alive->validateAction(context, std::move(completion));
            } else {
                completion(WindowValidationFailure::of(ValidationKind::sourceBusy));
            }
        });
        return;
    }
    const auto ax = admission_->reserve(CatalogSourceKind::ax, context.requestID, now);
    if (!ax) {
        completion(WindowValidationFailure::of(ValidationKind::sourceBusy));
        return;
    }
    std::optional<CatalogSourceLease> cg;
    if (context.filter.isSpatial()) {
        cg = admission_->reserve(CatalogSourceKind::cg, context.requestID, now);
        if (!cg) {
            // A spatial request needs both sources, so the first is given back at once and not
            // held without the second.
            admission_->callerEnded(*ax);
            completion(WindowValidationFailure::of(ValidationKind::sourceBusy));
            return;
        }
    }
    // Marks only the Accessibility call as begun; validationReply marks its return. The window
    // list is marked later, just before it is read.
    if (!admission_->beginPhysicalCall(*ax)) {
        admission_->callerEnded(*ax);
        if (cg) {
            admission_->callerEnded(*cg);
        }
        completion(WindowValidationFailure::of(ValidationKind::sourceBusy));
        return;
    }
    auto session =
        std::make_shared<ActionSession>(context,
                                        CatalogQueryContext{.stamp = current->stamp,
                                                            .roundID = context.requestID,
                                                            .selectionID = context.selectionID},
                                        *ax, cg);
    // Registered before the read starts, because validationReply drops any answer whose session is
    // not in the map, even one that comes at once.
    actions_[context.requestID] = session;
    // The processes as they stood before the read, kept for projecting the window list that
    // arrives later.
    auto bound = registry_->snapshot();
    // Shared by the timer and the reply, so whichever comes first answers the caller.
    auto answer = once(std::move(completion));
    const std::weak_ptr<WindowCatalogAdapters> weak = weak_from_this();
    // Covers the whole validation, including the window list of a spatial request, since validated
    // is set only in acceptAction.
    session->deadline = schedule(now + validationTimeout, [weak, session, answer] {
        const auto alive = weak.lock();
        if (!alive || !alive->stillSession(session) || session->validated) {
            return;
        }
        // Ended before the answer, so that a completion starting another request finds this
        // session gone and its leases given back.
        alive->endAction(session->context);
        answer(WindowValidationFailure::notConfirmed(CatalogIssue::responseMissing));
    });
    auto self = shared_from_this();
    actionIO_.validate(context, session->query, session->permit,
                       [self, session, answer,
                        bound = std::move(bound)](SystemDockWindows::CatalogValidation reply) {
                           self->validationReply(session, std::move(reply), answer, bound);
                       });
}

// Takes the Accessibility answer through the checks in turn: still wanted, state unchanged, no
// failure, consistent. A failed check ends the session before the caller hears of it.
void WindowCatalogAdapters::validationReply(const std::shared_ptr<ActionSession> &session,
                                            SystemDockWindows::CatalogValidation answer,
                                            const std::function<void(WindowValidation)> &completion,
                                            std::map<std::int32_t, CatalogProcess> bound) {
    // Recorded before any early return, even for a session that has ended, so that each call begun
    // is also marked as returned.
    admission_->physicalCallReturned(session->ax);
    // After a timeout the caller already has its answer, so a late reply is dropped silently.
    if (!stillSession(session) || session->validationAnswered) {
        return;
    }
    session->validationAnswered = true;
    const WindowSwitchContext context = session->context;
    if (const auto failure = actionFailure(context, session->query)) {
        endAction(context);
        completion(*failure);
        return;
    }
    if (const auto *failure = std::get_if<WindowValidationFailure>(&answer)) {
        endAction(context);
        completion(*failure);
        return;
    }
    auto read = std::get<SystemDockWindows::CatalogValidatedRead>(std::move(answer));
    if (!consistent(read, context)) {
        endAction(context);
        completion(WindowValidationFailure::notConfirmed(CatalogIssue::invalidElement));
        return;
    }
    // Without a spatial filter the Accessibility answer is enough; otherwise the window's place
    // must be proven from the window list.
    if (!session->cg) {
        acceptAction(session, read.window, completion);
        return;
    }
    if (!admission_->beginPhysicalCall(*session->cg)) {
        endAction(context);
        completion(WindowValidationFailure::of(ValidationKind::sourceBusy));
        return;
    }
    auto self = shared_from_this();
    io_.readCG([self, session, read = std::move(read), bound = std::move(bound),
                completion](std::optional<RawValue> list, double capturedAt) {
        self->locationProof(session, read, list, capturedAt, bound, completion);
    });
}

// Joins the window list with the Accessibility records and accepts the target only if its place is
// current and fits the filter.
void WindowCatalogAdapters::locationProof(const std::shared_ptr<ActionSession> &session,
                                          const SystemDockWindows::CatalogValidatedRead &read,
                                          const std::optional<RawValue> &list, double capturedAt,
                                          const std::map<std::int32_t, CatalogProcess> &bound,
                                          const std::function<void(WindowValidation)> &completion) {
    // The list is needed just once, so its source is freed before anything else is decided; the
    // Accessibility lease stays for the steps to come.
    admission_->physicalCallReturned(*session->cg);
    admission_->callerEnded(*session->cg);
    if (!stillSession(session)) {
        return;
    }
    const WindowSwitchContext context = session->context;
    if (const auto failure = actionFailure(context, session->query)) {
        endAction(context);
        completion(*failure);
        return;
    }
    const CGQueryResult projected = projectCG(list, session->query, *registry_, capturedAt, bound);
    bool proven = false;
    // A partial list will do, since only the target has to be proven; if the target is missing
    // from it, the search below finds nothing and the request fails.
    if (projected.status == CatalogSourceStatus::complete ||
        projected.status == CatalogSourceStatus::partial) {
        const double now = now_();
        const auto evidence = WindowCatalogProjection::join(
            read.records, projected.records, session->query.stamp, currentDisplays_(), now);
        const auto found = evidence.find(context.token);
        if (found != evidence.end()) {
            // Both are required: evidence that fits the filter but is no longer current proves
            // nothing about where the window is now.
            proven = WindowCatalogProjection::state(found->second, session->query.stamp, now) ==
                         WindowLocationState::current &&
                     WindowCatalogProjection::matches(found->second, context.filter);
        }
    }
    if (!proven) {
        endAction(context);
        completion(WindowValidationFailure::of(ValidationKind::filterNotProven));
        return;
    }
    acceptAction(session, read.window, completion);
}

void WindowCatalogAdapters::acceptAction(const std::shared_ptr<ActionSession> &session,
                                         const ValidatedWindow &window,
                                         const std::function<void(WindowValidation)> &completion) {
    // A session ended in the meantime gets no answer here.
    if (!stillSession(session) || !session->permit->isAllowed()) {
        return;
    }
    if (session->deadline) {
        // From here on no timer ends the session; it lasts until endAction, called by the
        // request's owner or after a failed check.
        cancelScheduled(*session->deadline);
        session->deadline.reset();
    }
    // Set before the completion runs, as the completion may ask for the first step straight away.
    session->validated = true;
    completion(window);
}

// Carries out one step of a validated request, with the state checked before and after. The
// session stays open afterwards, so several steps can follow one validation.
void WindowCatalogAdapters::performAction(WindowMutation mutation,
                                          const WindowSwitchContext &context,
                                          std::function<void(WindowStepResult)> completion) {
    const auto found = actions_.find(context.requestID);
    // The whole context must be equal, not just the request ID, so a step with another token or
    // filter cannot use this session.
    if (found == actions_.end() || !(found->second->context == context) ||
        !found->second->validated || !found->second->permit->isAllowed()) {
        completion(WindowStepResult::rejected(CatalogIssue::generationEnded));
        return;
    }
    const std::shared_ptr<ActionSession> session = found->second;
    if (const auto failure = actionFailure(context, session->query)) {
        endAction(context);
        completion(rejectedFor(*failure));
        return;
    }
    if (!admission_->beginPhysicalCall(session->ax)) {
        // No step is sent in this case, and the session stays as it is.
        completion(WindowStepResult::unknown());
        return;
    }
    auto self = shared_from_this();
    actionIO_.perform(
        mutation, context, session->permit,
        [self, session, answer = once(std::move(completion))](WindowStepResult result) {
            self->admission_->physicalCallReturned(session->ax);
            // A request ended while the step was running gets no result, though the step itself
            // may have taken effect.
            if (!self->stillSession(session)) {
                return;
            }
            // A step that succeeded is still reported as rejected when the state changed under it,
            // so the caller does not build further steps on it.
            if (const auto failure = self->actionFailure(session->context, session->query)) {
                self->endAction(session->context);
                answer(rejectedFor(*failure));
                return;
            }
            answer(result);
        });
}

// Guards its call just as performAction does, but each refusal or failure comes out as
// unavailable, with no reason given.
void WindowCatalogAdapters::focusedAction(const WindowSwitchContext &context,
                                          std::function<void(WindowFocusResult)> completion) {
    const auto found = actions_.find(context.requestID);
    if (found == actions_.end() || !(found->second->context == context) ||
        !found->second->validated || !found->second->permit->isAllowed()) {
        completion(WindowFocusResult::unavailable);
        return;
    }
    const std::shared_ptr<ActionSession> session = found->second;
    if (actionFailure(context, session->query)) {
        endAction(context);
        completion(WindowFocusResult::unavailable);
        return;
    }
    if (!admission_->beginPhysicalCall(session->ax)) {
        completion(WindowFocusResult::unavailable);
        return;
    }
    auto self = shared_from_this();
    actionIO_.focused(
        context, session->permit,
        [self, session, answer = once(std::move(completion))](WindowFocusResult result) {
            self->admission_->physicalCallReturned(session->ax);
            if (!self->stillSession(session)) {
                return;
            }
            // An answer obtained under a state that has since changed is withheld, and the session
            // ends with it.
            if (self->actionFailure(session->context, session->query)) {
                self->endAction(session->context);
                answer(WindowFocusResult::unavailable);
                return;
            }
            answer(result);
        });
}

// Ends a session from any stage. A second call for the same request finds no entry and does
// nothing, so the timer, a failed check and the owner may each call it.
void WindowCatalogAdapters::endAction(const WindowSwitchContext &context) {
    const auto found = actions_.find(context.requestID);
    if (found == actions_.end() || !(found->second->context == context)) {
        return;
    }
    // This copy keeps the session alive past the erase, which drops the map's own reference.
    const std::shared_ptr<ActionSession> session = found->second;
    // Out of the map first, so anything set off by the lines below already sees the session as
    // ended.
    actions_.erase(found);
    // Tells a read or step still under way to stop; its reply then only marks the call as
    // returned.
    session->permit->revoke();
    if (session->deadline) {
        cancelScheduled(*session->deadline);
        session->deadline.reset();
    }
    // Ends the holding, not the call: one still out is marked as returned by its own reply.
    admission_->callerEnded(session->ax);
    if (session->cg) {
        admission_->callerEnded(*session->cg);
    }
}

} // namespace moorlane

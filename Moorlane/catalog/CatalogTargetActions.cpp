/*
 * Resolves the window a switch request names, acts on it, and resolves it again before reporting
 * success where a read took time. catalogActionBinding is the gate: each action passes through it
 * before doing work, and validations and focus checks pass through it a second time once their
 * read has come back. The work then takes one of two routes, a request to the helper or a closure
 * on the catalogue queue, whose answer is posted back to the main loop. Permit, context and
 * completion travel by value in the closures, because the caller's references may be gone by the
 * time they run.
 */
#include "Moorlane/catalog/CatalogTargetActions.h"

#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/support/AppClock.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"

#include <algorithm>

namespace moorlane::SystemDockWindows {

namespace {

using platform::AXClient;
using platform::AXElement;
using platform::AXError;
using platform::AXValue;
using ValidationKind = WindowValidationFailure::Kind;

// The three public actions each ask this once, at their start, so a single action stays on one
// route even if the source changes while its answer is pending.
bool trackingThroughHelper() {
    return AppEnvironment::current().source(Capability::windowTracking) == CapabilitySource::helper;
}

// Runs `work` on the catalogue queue with the installed client, then `done` with its answer on
// the main loop; `fallback` at once without a client.
template <class T>
void onCatalogQueue(std::function<T(AXClient &)> work, std::function<void(T)> done, T fallback) {
    platform::Platform &live = platform::Platform::current();
    AXClient *ax = live.ax.get();
    // Without a client nothing is queued, so `done` runs before this function returns. Callers
    // must not count on the completion coming later.
    if (ax == nullptr) {
        done(fallback);
        return;
    }
    platform::MainLoop *loop = live.mainLoop.get();
    // One serial queue takes the Accessibility work of all three actions, so a slow validation
    // delays a step queued after it instead of running beside it.
    live.queues->serial(catalogQueueLabel)
        ->async([ax, loop, work = std::move(work), done = std::move(done)] {
            // `work` runs here, off the main loop. The answer sits behind a shared pointer so that
            // copying the posted closure copies the pointer and not a T, which for a validation
            // holds a whole list of records.
            auto answer = std::make_shared<T>(work(*ax));
            loop->post([answer, done] { done(*answer); });
        });
}

// The process of a validation read: the binding's instance, the application as it is now.
CatalogProcess readProcess(const CatalogAXBinding &binding) {
    // Dereferences the application without a check, so it takes only bindings that came out of
    // catalogActionBinding, which refuses a null application.
    return {binding.process, binding.application->pid(), "", binding.application->isHidden()};
}

// After the read: resolved again, and the application's hidden flag as it is at this moment.
CatalogValidation confirmed(const WindowSwitchContext &context,
                            const std::shared_ptr<CatalogReadPermit> &permit,
                            CatalogValidation answer) {
    const CatalogResolution again = catalogActionBinding(context, permit);
    // A refusal now replaces whatever the read found, even a success: the request may have lost
    // its permit, token or selection while the read was under way.
    if (const auto *failure = std::get_if<WindowValidationFailure>(&again)) {
        return *failure;
    }
    // Only the hidden flag is refreshed. If the application was hidden when the read began and was
    // shown before it ended, the answer says not hidden, while the minimized flag stays as the
    // read found it. A failed read passes through unchanged.
    if (auto *validated = std::get_if<CatalogValidatedRead>(&answer)) {
        validated->window.isHidden = std::get<CatalogAXBinding>(again).application->isHidden();
    }
    return answer;
}

// Steps report fewer reasons than validations. An ended process becomes appEnded; a missing
// permission, a binding that is gone and a changed safety context or selection all become
// generationEnded.
WindowStepResult refusedStep(const WindowValidationFailure &failure) {
    return WindowStepResult::rejected(failure.kind == ValidationKind::processEnded
                                          ? CatalogIssue::appEnded
                                          : CatalogIssue::generationEnded);
}

// unhide and activate, answered at once; nothing for the other steps.
std::optional<WindowStepResult> applicationStep(WindowMutation mutation,
                                                const CatalogAXBinding &binding) {
    const auto &app = binding.application;
    if (mutation == WindowMutation::unhide) {
        // A false return is reported as unknown, not as a rejection, so the caller cannot take it
        // as proof that nothing happened. Activation below is treated the same way.
        return app->unhide() ? WindowStepResult::accepted() : WindowStepResult::unknown();
    }
    if (mutation == WindowMutation::activate) {
        platform::Platform &live = platform::Platform::current();
        const auto current = live.workspace ? live.workspace->currentApplication() : nullptr;
        // With a current application known, activation is handed over from it; without a workspace
        // or a current application the plain request is used.
        const bool activated = current ? app->activateFrom(*current) : app->activate();
        return activated ? WindowStepResult::accepted() : WindowStepResult::unknown();
    }
    return std::nullopt;
}

// The binding of a step on the window itself; nothing when the step was answered here (a
// refusal, or unhide and activate, which the application carries out at once).
std::optional<CatalogAXBinding>
windowStepBinding(WindowMutation mutation, const WindowSwitchContext &context,
                  const std::shared_ptr<CatalogReadPermit> &permit,
                  const std::function<void(WindowStepResult)> &completion) {
    CatalogResolution resolved = catalogActionBinding(context, permit);
    if (const auto *failure = std::get_if<WindowValidationFailure>(&resolved)) {
        completion(refusedStep(*failure));
        return std::nullopt;
    }
    auto &binding = std::get<CatalogAXBinding>(resolved);
    // Unhide and activate end here for both routes, so the code that follows a returned binding
    // only has to tell raise, setMain and restore apart.
    if (const auto answer = applicationStep(mutation, binding)) {
        completion(*answer);
        return std::nullopt;
    }
    // An engaged result means `completion` has not been called and the caller now owes that call;
    // an empty one means it has been called and the caller must just return.
    return std::move(binding);
}

WindowStepResult helperStepResult(const HelperReply &reply) {
    if (reply.isDone()) {
        return WindowStepResult::accepted();
    }
    // A reply that is neither done nor a failure is read as invalidRequest, which has no case of
    // its own and so ends in the default as a rejection with unavailable.
    switch (reply.failure().value_or(HelperFailure::invalidRequest)) {
    case HelperFailure::targetRefused:
        return WindowStepResult::rejected(CatalogIssue::invalidElement);
    case HelperFailure::systemRefused:
        return WindowStepResult::rejected(CatalogIssue::systemRefused);
    case HelperFailure::noReply:
        // Without a reply the helper may or may not have acted, so the step is neither accepted
        // nor rejected.
        return WindowStepResult::unknown();
    default:
        return WindowStepResult::rejected(CatalogIssue::unavailable);
    }
}

// The binding of a focus check that must look; nothing when it was answered here (refused:
// unavailable; an inactive application: differentOrInactive).
std::optional<CatalogAXBinding>
focusCheckBinding(const WindowSwitchContext &context,
                  const std::shared_ptr<CatalogReadPermit> &permit,
                  const std::function<void(WindowFocusResult)> &completion) {
    CatalogResolution resolved = catalogActionBinding(context, permit);
    if (std::holds_alternative<WindowValidationFailure>(resolved)) {
        completion(WindowFocusResult::unavailable);
        return std::nullopt;
    }
    auto &binding = std::get<CatalogAXBinding>(resolved);
    // An inactive application settles the question without any read, since the positive answer
    // requires both the right window and an active application.
    if (!binding.application->isActive()) {
        completion(WindowFocusResult::differentOrInactive);
        return std::nullopt;
    }
    return std::move(binding);
}

// Fetches the window list from the helper and runs it through the same validateCatalogRead as the
// in-process route, so both routes judge a missing or unreadable window by the same rules.
void helperCatalogValidate(const WindowSwitchContext &context, const CatalogAXBinding &binding,
                           const CatalogQueryContext &query,
                           std::shared_ptr<CatalogReadPermit> permit,
                           std::function<void(CatalogValidation)> completion) {
    // Taken before the request is sent, so the hidden flag in it can be old by the time the reply
    // arrives; confirmed replaces it.
    const CatalogProcess process = readProcess(binding);
    services().perform(HelperRequest::windows(process.pid), [context, binding, query, permit,
                                                             completion,
                                                             process](HelperReply reply) {
        if (const auto failure = reply.failure()) {
            completion(WindowValidationFailure::notConfirmed(catalogIssue(*failure)));
            return;
        }
        // A reply without a failure can still be of another type than a window list, and then it
        // confirms nothing.
        const auto *list = reply.as<HelperReply::Windows>();
        if (list == nullptr) {
            completion(WindowValidationFailure::notConfirmed(CatalogIssue::unavailable));
            return;
        }
        // Passing false for `active` makes the focus lookup return nothing, as a validation has no
        // use for the focused window.
        const auto io = helperCatalogIO(list->windows, process.pid, false, AppClock::now);
        // The read is an argument and so is finished before confirmed resolves the binding again;
        // that order is what makes the second check cover the time of the read.
        completion(
            confirmed(context, permit,
                      validateCatalogRead(binding.identity, context.token, process, query, io)));
    });
}

void helperCatalogPerform(WindowMutation mutation, const WindowSwitchContext &context,
                          std::shared_ptr<CatalogReadPermit> permit,
                          std::function<void(WindowStepResult)> completion) {
    const auto resolved = windowStepBinding(mutation, context, permit, completion);
    if (!resolved) {
        return;
    }
    const CatalogAXBinding &binding = *resolved;
    const std::uint32_t helper = binding.identity.helper;
    // Zero means the binding has no helper window id. Identities listed by catalogList carry zero
    // here, so a window bound through the in-process route cannot be acted on through the helper.
    if (helper == 0) {
        completion(WindowStepResult::rejected(CatalogIssue::invalidElement));
        return;
    }
    // No request is sent for setMain: it is accepted once the binding and its helper id have been
    // checked.
    if (mutation == WindowMutation::setMain) {
        completion(WindowStepResult::accepted());
        return;
    }
    // Only restore and raise can still arrive here, so everything that is not restore is a raise.
    const HelperWindowAction action = mutation == WindowMutation::restore
                                          ? HelperWindowAction::unminimize
                                          : HelperWindowAction::raise;
    services().perform(HelperRequest::windowAction(binding.identity.pid, helper, action),
                       [completion](HelperReply reply) { completion(helperStepResult(reply)); });
}

void helperCatalogFocused(const WindowSwitchContext &context,
                          std::shared_ptr<CatalogReadPermit> permit,
                          std::function<void(WindowFocusResult)> completion) {
    const auto resolved = focusCheckBinding(context, permit, completion);
    if (!resolved) {
        return;
    }
    const CatalogAXBinding &binding = *resolved;
    // Focus is judged by the helper's main window: the first window flagged main in a fresh list
    // is compared with the id in the binding.
    services().perform(HelperRequest::windows(binding.application->pid()),
                       [context, permit, completion](const HelperReply &reply) {
                           std::optional<std::uint32_t> mainID;
                           if (const auto *list = reply.as<HelperReply::Windows>()) {
                               const auto main = std::find_if(
                                   list->windows.begin(), list->windows.end(),
                                   [](const HelperWindow &window) { return window.main; });
                               if (main != list->windows.end()) {
                                   mainID = main->id;
                               }
                           }
                           // A failed reply, a reply of another type and a list with no main
                           // window all end here. None of them shows that another window has the
                           // focus, so the answer is unavailable and not differentOrInactive.
                           if (!mainID) {
                               completion(WindowFocusResult::unavailable);
                               return;
                           }
                           const CatalogResolution again = catalogActionBinding(context, permit);
                           if (std::holds_alternative<WindowValidationFailure>(again)) {
                               completion(WindowFocusResult::unavailable);
                               return;
                           }
                           const auto &now = std::get<CatalogAXBinding>(again);
                           // Activity is asked again because the user can switch applications
                           // while the helper answers. If the main window is 7 and the binding's
                           // id is 7 but the application is no longer active, the result is
                           // differentOrInactive.
                           completion(now.application->isActive() && *mainID == now.identity.helper
                                          ? WindowFocusResult::sameWindowAndActive
                                          : WindowFocusResult::differentOrInactive);
                       });
}

} // namespace

// The checks run in a fixed order and the first that fails names the reason, so a request with an
// ended permit reports safetyEnded even if its process has ended too. Nothing is changed until all
// of them pass.
CatalogResolution catalogActionBinding(const WindowSwitchContext &context,
                                       const std::shared_ptr<CatalogReadPermit> &permit) {
    if (!permit || !permit->isAllowed()) {
        return WindowValidationFailure::of(ValidationKind::safetyEnded);
    }
    if (!AppEnvironment::current().usable(Capability::windowTracking).isAvailable()) {
        return WindowValidationFailure::of(ValidationKind::permissionMissing);
    }
    const auto found = catalogBindings().find(context.token);
    if (found == catalogBindings().end()) {
        return WindowValidationFailure::of(ValidationKind::windowGone);
    }
    const CatalogAXBinding &binding = found->second;
    // The null check stands before isTerminated, which dereferences the pointer. Callers rely on
    // it as well and use the application of a returned binding without checking.
    if (!(binding.process == context.process) || !binding.application ||
        binding.application->isTerminated()) {
        return WindowValidationFailure::of(ValidationKind::processEnded);
    }
    // A binding without a selection is refused like one with a different selection; both are
    // reported as safetyEnded, the same kind as an ended permit.
    if (binding.safetyGeneration != context.safetyGeneration || !binding.selectionID ||
        *binding.selectionID != context.selectionID) {
        return WindowValidationFailure::of(ValidationKind::safetyEnded);
    }
    // Done last, so a refused call binds nothing. The binding is returned as a copy, which later
    // changes to the catalogue's table do not touch.
    catalogActionPermits().bind(permit, context.token);
    return binding;
}

CatalogValidation validateCatalogRead(const WindowIdentity &expected,
                                      const WindowActionToken &token, const CatalogProcess &process,
                                      const CatalogQueryContext &context,
                                      const CatalogAXReadIO &io) {
    // The read hands out fresh tokens, so the window cannot be looked up by the request's token.
    // It is found by identity first, and the fresh token then leads to its record.
    const CatalogAXRead read = readCatalogAXBound(process, context, io);
    std::optional<WindowActionToken> found;
    for (const auto &entry : read.windows) {
        if (identity(entry.second) == expected) {
            found = entry.first;
            break;
        }
    }
    if (!found) {
        // Only a complete read proves that the window is gone. If one of three windows failed with
        // cannotComplete, the read is partial and the expected window may be that one, so the
        // answer is notConfirmed with cannotComplete, the first issue noted.
        if (read.result.status == CatalogSourceStatus::complete) {
            return WindowValidationFailure::of(ValidationKind::windowGone);
        }
        return WindowValidationFailure::notConfirmed(
            read.result.issues.empty() ? CatalogIssue::responseMissing : read.result.issues[0]);
    }
    std::vector<AXWindowRecord> records;
    std::optional<AXWindowRecord> target;
    for (AXWindowRecord record : read.result.records) {
        record.title.clear();
        // Puts the request's own token back on the target, so that the caller meets the window
        // under the token it already holds. The copy is taken after the title is cleared, so the
        // target has no title either.
        if (record.token == *found) {
            record.token = token;
            target = record;
        }
        // The cap stops the collecting but not the loop, so the target is still found if it comes
        // after the last record kept.
        if (records.size() < catalogWindowLimit) {
            records.push_back(std::move(record));
        }
    }
    // The read adds a window and its record under the same token in one pass, so a found token has
    // a record. The check keeps the dereference below from depending on that.
    if (!target) {
        return WindowValidationFailure::notConfirmed(CatalogIssue::invalidElement);
    }
    return CatalogValidatedRead{ValidatedWindow{process.isHidden, target->isMinimized}, *target,
                                std::move(records)};
}

void catalogValidate(const WindowSwitchContext &context, const CatalogQueryContext &query,
                     std::shared_ptr<CatalogReadPermit> permit,
                     std::function<void(CatalogValidation)> completion) {
    const CatalogResolution resolved = catalogActionBinding(context, permit);
    if (const auto *failure = std::get_if<WindowValidationFailure>(&resolved)) {
        completion(*failure);
        return;
    }
    const auto &binding = std::get<CatalogAXBinding>(resolved);
    if (trackingThroughHelper()) {
        helperCatalogValidate(context, binding, query, std::move(permit), std::move(completion));
        return;
    }
    const CatalogProcess process = readProcess(binding);
    // Identity and token are copied out because `binding` points into a local that is gone when
    // the queued work runs.
    const WindowIdentity expected = binding.identity;
    const WindowActionToken token = context.token;
    onCatalogQueue<CatalogValidation>(
        [process, query, permit, expected, token](AXClient &ax) {
            // Replacing the focus callback saves a call to the application. It also keeps a failed
            // focus read from making the result partial, which would turn a clear windowGone into
            // notConfirmed.
            CatalogAXReadIO io = inProcessCatalogIO(ax, process.pid, permit, AppClock::now);
            // A validation asks no focused window.
            io.focus = [] { return CatalogOutcome<std::optional<WindowIdentity>>(std::nullopt); };
            return validateCatalogRead(expected, token, process, query, io);
        },
        [context, permit, completion](CatalogValidation answer) {
            completion(confirmed(context, permit, std::move(answer)));
        },
        WindowValidationFailure::notConfirmed(CatalogIssue::unavailable));
}

// cannotComplete covers an application that did not answer in time and may still carry the request
// out, so it is unknown. Other errors are rejections with their mapped issue.
WindowStepResult catalogStepResult(AXError error) {
    switch (error) {
    case AXError::success:
        return WindowStepResult::accepted();
    case AXError::cannotComplete:
        return WindowStepResult::unknown();
    default:
        return WindowStepResult::rejected(catalogIssue(error));
    }
}

void catalogPerform(WindowMutation mutation, const WindowSwitchContext &context,
                    std::shared_ptr<CatalogReadPermit> permit,
                    std::function<void(WindowStepResult)> completion) {
    // The route is chosen before the binding is resolved, because helperCatalogPerform resolves it
    // itself. Resolving first would carry out unhide or activate twice and call the completion
    // twice.
    if (trackingThroughHelper()) {
        helperCatalogPerform(mutation, context, std::move(permit), std::move(completion));
        return;
    }
    const auto resolved = windowStepBinding(mutation, context, permit, completion);
    if (!resolved) {
        return;
    }
    const CatalogAXBinding &binding = *resolved;
    if (!binding.identity.element) {
        completion(WindowStepResult::rejected(CatalogIssue::invalidElement));
        return;
    }
    const AXElement element = *binding.identity.element;
    const auto app = binding.application;
    onCatalogQueue<WindowStepResult>(
        [mutation, element, app, permit](AXClient &ax) {
            // Sets the call timeout on this element before the step, so that an unresponsive
            // application cannot hold the serial queue for longer than the limit allows.
            const auto limited = catalogLimit(ax, element, *permit);
            if (const auto *issue = std::get_if<CatalogIssue>(&limited)) {
                return WindowStepResult::rejected(*issue);
            }
            // Time has passed in the queue and in the call above, so permit and process are
            // checked once more, directly before the only call that changes the window.
            if (!permit->isAllowed() || app->isTerminated()) {
                return WindowStepResult::rejected(CatalogIssue::generationEnded);
            }
            AXError error = AXError::success;
            if (mutation == WindowMutation::raise) {
                error = ax.performAction(element, "AXRaise");
            } else if (mutation == WindowMutation::setMain) {
                error = ax.setAttribute(element, "AXMain", AXValue(true));
            } else {
                // Restore is what remains: unhide and activate were answered in windowStepBinding
                // before anything was queued.
                error = ax.setAttribute(element, "AXMinimized", AXValue(false));
            }
            return catalogStepResult(error);
        },
        std::move(completion), WindowStepResult::rejected(CatalogIssue::unavailable));
}

void catalogFocused(const WindowSwitchContext &context, std::shared_ptr<CatalogReadPermit> permit,
                    std::function<void(WindowFocusResult)> completion) {
    if (trackingThroughHelper()) {
        helperCatalogFocused(context, std::move(permit), std::move(completion));
        return;
    }
    const auto resolved = focusCheckBinding(context, permit, completion);
    if (!resolved) {
        return;
    }
    const CatalogAXBinding &binding = *resolved;
    const std::int32_t pid = binding.application->pid();
    const std::optional<AXElement> expected = binding.identity.element;
    onCatalogQueue<WindowFocusResult>(
        [pid, expected, permit](AXClient &ax) {
            const AXElement application = ax.application(pid);
            // The permit is checked again after the timeout is set, since that is itself a call
            // during which the request can be stopped.
            if (std::holds_alternative<CatalogIssue>(catalogLimit(ax, application, *permit)) ||
                !permit->isAllowed()) {
                return WindowFocusResult::unavailable;
            }
            const auto read = ax.copyAttribute(application, "AXFocusedWindow");
            const auto *value = std::get_if<AXValue>(&read);
            const auto *focused = value != nullptr ? std::get_if<AXElement>(value) : nullptr;
            // An error, an empty value and a value that is not an element all leave the focused
            // window unknown.
            if (focused == nullptr) {
                return WindowFocusResult::unavailable;
            }
            // This compares windows only. The "active" half of the answer is established
            // afterwards on the main loop; a binding without an element can never match.
            return expected && *expected == *focused ? WindowFocusResult::sameWindowAndActive
                                                     : WindowFocusResult::differentOrInactive;
        },
        [context, permit, completion](WindowFocusResult answer) {
            // The application was active before the read was queued, but may not be now. Without
            // this second look a matching window could be reported as active after the user had
            // moved on.
            const CatalogResolution again = catalogActionBinding(context, permit);
            if (std::holds_alternative<WindowValidationFailure>(again)) {
                completion(WindowFocusResult::unavailable);
            } else if (!std::get<CatalogAXBinding>(again).application->isActive()) {
                completion(WindowFocusResult::differentOrInactive);
            } else {
                completion(answer);
            }
        },
        WindowFocusResult::unavailable);
}

} // namespace moorlane::SystemDockWindows

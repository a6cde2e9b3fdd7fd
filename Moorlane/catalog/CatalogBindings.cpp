/*
 * Reads one application's windows for the catalogue and ties the resulting tokens to the windows
 * they name. A read goes through the helper or, on the catalogue queue, through Accessibility;
 * either way the permit, the capability and the application are checked again once the answer is
 * in, since each may have changed meanwhile. A result that passes goes through bindCatalog, which
 * fills the shared binding table up to its limit, and one that does not is answered with an ended
 * result. Giving tokens back revokes the permits bound to them and then removes their bindings.
 */
#include "Moorlane/catalog/CatalogBindings.h"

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
using platform::RunningApplication;

// The answer for a read that gave nothing: no records and a single issue, with process and context
// filled in so the receiver can tell which read it belongs to.
AXQueryResult endedResult(const CatalogProcess &process, const CatalogQueryContext &context,
                          CatalogIssue issue) {
    return AXQueryResult{.status = CatalogSourceStatus::unavailable,
                         .issues = {issue},
                         .process = process.instance,
                         .context = context};
}

// appEnded while the permit holds, generationEnded once it was withdrawn.
CatalogIssue endedIssue(const CatalogReadPermit &permit) {
    return permit.isAllowed() ? CatalogIssue::appEnded : CatalogIssue::generationEnded;
}

bool stillThere(const std::shared_ptr<RunningApplication> &app) { return !app->isTerminated(); }

void helperCatalogWindows(const std::shared_ptr<RunningApplication> &app,
                          const CatalogProcess &process, const CatalogQueryContext &context,
                          std::shared_ptr<CatalogReadPermit> permit,
                          std::function<void(AXQueryResult)> completion) {
    const std::int32_t pid = app->pid();
    services().perform(HelperRequest::windows(pid), [app, process, context, permit, completion,
                                                     pid](HelperReply reply) {
        const bool usable =
            AppEnvironment::current().usable(Capability::windowTracking).isAvailable();
        // Checked before the reply is looked at, so a withdrawn permit is reported as
        // generationEnded even when the helper failed as well.
        if (!permit->isAllowed() || !usable || !stillThere(app)) {
            completion(endedResult(process, context, endedIssue(*permit)));
            return;
        }
        if (const auto failure = reply.failure()) {
            completion(endedResult(process, context, catalogIssue(*failure)));
            return;
        }
        const auto *list = reply.as<HelperReply::Windows>();
        // A reply can be free of failure and still be of another kind than the window list asked
        // for.
        if (list == nullptr) {
            completion(endedResult(process, context, CatalogIssue::unavailable));
            return;
        }
        // The helper's list goes through the same reader as an Accessibility read, with an IO
        // built on the list, so both routes give bindCatalog the same kind of result.
        CatalogAXRead read = readCatalogAXBound(
            process, context, helperCatalogIO(list->windows, pid, app->isActive(), AppClock::now));
        completion(bindCatalog(std::move(read.result), read.windows, app, process, context));
    });
}

} // namespace

std::unordered_map<WindowActionToken, CatalogAXBinding> &catalogBindings() {
    static std::unordered_map<WindowActionToken, CatalogAXBinding> bindings;
    return bindings;
}

void CatalogActionTokenPermits::bind(const std::shared_ptr<CatalogReadPermit> &permit,
                                     const WindowActionToken &token) {
    auto &members = permits_[token];
    // Permits are held weakly and nothing tells the table when one dies, so dead entries are swept
    // here, on the next bind to the same token.
    std::erase_if(members, [](const auto &member) { return member.second.expired(); });
    // Keyed by address, so binding the same permit twice leaves one entry. The sweep above has
    // already removed a dead permit whose address this one may have been given.
    members[permit.get()] = permit;
}

void CatalogActionTokenPermits::release(const CatalogTokens &tokens) {
    for (const WindowActionToken &token : tokens) {
        const auto found = permits_.find(token);
        if (found == permits_.end()) {
            continue;
        }
        // The members are taken out and the entry erased before any permit is revoked, so the
        // table no longer lists the token by the time its permits end.
        const auto members = std::move(found->second);
        permits_.erase(found);
        for (const auto &member : members) {
            // A permit whose session has already let go of it cannot be locked and needs no
            // revoking.
            if (const auto permit = member.second.lock()) {
                permit->revoke();
            }
        }
    }
}

std::size_t CatalogActionTokenPermits::members(const WindowActionToken &token) const {
    const auto found = permits_.find(token);
    return found == permits_.end() ? 0 : found->second.size();
}

CatalogActionTokenPermits &catalogActionPermits() {
    static CatalogActionTokenPermits permits;
    return permits;
}

CatalogIssue catalogIssue(HelperFailure failure) {
    // There is no default case, so a compiler can warn when a new failure is added without a
    // mapping. The return after the switch covers a value outside the listed ones.
    switch (failure) {
    case HelperFailure::targetRefused:
        return CatalogIssue::invalidElement;
    case HelperFailure::systemRefused:
        return CatalogIssue::systemRefused;
    case HelperFailure::noReply:
        return CatalogIssue::responseMissing;
    case HelperFailure::invalidRequest:
    case HelperFailure::permissionMissing:
    case HelperFailure::unsupported:
        return CatalogIssue::unavailable;
    }
    return CatalogIssue::unavailable;
}

AXQueryResult bindCatalog(AXQueryResult result,
                          const std::unordered_map<WindowActionToken, AppWindow> &windows,
                          const std::shared_ptr<RunningApplication> &app,
                          const CatalogProcess &process, const CatalogQueryContext &context) {
    auto &bindings = catalogBindings();
    // The sizes are unsigned, so subtracting from a table over its limit would wrap round to a
    // huge room; the test gives 0 instead.
    const std::size_t room =
        bindings.size() > maxCatalogBindings ? 0 : maxCatalogBindings - bindings.size();
    if (result.records.size() > room) {
        // Records are cut from the end, so the earlier ones win. With 500 bindings in the table
        // and 20 records, room is 12 and the last 8 go; their tokens are never bound.
        result.records.erase(result.records.begin() + static_cast<std::ptrdiff_t>(room),
                             result.records.end());
        result.status = CatalogSourceStatus::partial;
        // The read may have reported this limit itself, and the issue should stand in the list
        // once.
        if (std::find(result.issues.begin(), result.issues.end(), CatalogIssue::totalWindowLimit) ==
            result.issues.end()) {
            result.issues.push_back(CatalogIssue::totalWindowLimit);
        }
    }
    bool focusedKept = false;
    for (const AXWindowRecord &record : result.records) {
        // Looked at before the binding is made, so a focused record without a matching window
        // still keeps its focus.
        focusedKept = focusedKept || result.focusedToken == record.token;
        const auto window = windows.find(record.token);
        // Such a record stays in the result, but its token gets no binding and cannot be resolved
        // to a window through the table.
        if (window == windows.end()) {
            continue;
        }
        CatalogAXBinding binding{identity(window->second), app, process.instance,
                                 context.stamp.safetyGeneration, context.selectionID};
        bindings.insert_or_assign(record.token, std::move(binding));
    }
    if (!focusedKept) {
        result.focusedToken.reset();
    }
    return result;
}

void releaseCatalogTokens(const CatalogTokens &tokens) {
    // Permits go first, so a switch still acting on a token is told to stop before the token's
    // binding disappears.
    catalogActionPermits().release(tokens);
    for (const WindowActionToken &token : tokens) {
        catalogBindings().erase(token);
    }
}

void catalogWindows(const std::shared_ptr<RunningApplication> &app, const CatalogProcess &process,
                    const CatalogQueryContext &context, std::shared_ptr<CatalogReadPermit> permit,
                    std::function<void(AXQueryResult)> completion) {
    const RuntimeEnvironment &environment = AppEnvironment::current();
    const bool allowed = permit && permit->isAllowed();
    // The process number is compared too, so an application object paired with the wrong process
    // record is refused before anything is read.
    const bool same = app && !app->isTerminated() && app->pid() == process.pid;
    // The source alone picks the branch. When the helper is the source but cannot be used, the
    // request ends below and does not fall back to Accessibility.
    if (environment.source(Capability::windowTracking) == CapabilitySource::helper) {
        if (allowed && same && environment.usable(Capability::windowTracking).isAvailable()) {
            helperCatalogWindows(app, process, context, std::move(permit), std::move(completion));
            return;
        }
    } else {
        platform::Platform &live = platform::Platform::current();
        if (allowed && same && environment.availability(Capability::windowTracking).isAvailable() &&
            live.ax) {
            AXClient *ax = live.ax.get();
            platform::MainLoop *loop = live.mainLoop.get();
            live.queues->serial(catalogQueueLabel)
                ->async([ax, loop, app, process, context, permit, completion] {
                    // The permit goes into the IO as well, so that revoking it on the main thread
                    // can stop a read already under way.
                    const auto io = inProcessCatalogIO(*ax, process.pid, permit, AppClock::now);
                    // Shared so the posted closure carries a pointer. The closure's own captures
                    // are const, but what the pointer leads to is not, so the result can still be
                    // moved out below.
                    auto read =
                        std::make_shared<CatalogAXRead>(readCatalogAXBound(process, context, io));
                    loop->post([read, app, process, context, permit, completion] {
                        const bool available = AppEnvironment::current()
                                                   .availability(Capability::windowTracking)
                                                   .isAvailable();
                        // Bindings belong to the main thread, so they are made here and not on the
                        // queue. A read turned down at this point leaves the table untouched.
                        if (!permit->isAllowed() || !available || !stillThere(app)) {
                            completion(endedResult(process, context, endedIssue(*permit)));
                            return;
                        }
                        completion(bindCatalog(std::move(read->result), read->windows, app, process,
                                               context));
                    });
                });
            return;
        }
    }
    // Reached when no read could begin, whatever the reason, a missing or withdrawn permit
    // included; the issue is appEnded for all of them.
    completion(endedResult(process, context, CatalogIssue::appEnded));
}

} // namespace moorlane::SystemDockWindows

/*
 * Runs window-list and Accessibility reads as guarded asynchronous calls and turns refusals,
 * time-outs and stale replies into empty results that carry an issue. A read passes the capability
 * and context checks, takes a lease from the admission, records itself in sessions_ and endCalls_,
 * arms a time-out, and then calls io_. The reply, the time-out and endSession compete through one
 * shared ReadState, and whichever sets its answered flag first settles the read. A reply is
 * checked against the current context again before it is handed on, because the world may have
 * moved while the system call was out. Ending the caller's hold and reporting the return of the
 * system call are separate steps towards the admission.
 */
#include "Moorlane/catalog/WindowCatalogAdapters.h"

#include "Moorlane/catalog/CatalogBindings.h"
#include "Moorlane/catalog/CatalogProcessRegistry.h"
#include "Moorlane/catalog/CatalogReadPermit.h"
#include "Moorlane/catalog/WindowListProjection.h"
#include "Moorlane/support/AppEnvironment.h"
#include "platform/Platform.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"
#include "platform/runtime/SerialQueue.h"

#include <cmath>
#include <unordered_set>
#include <utility>

namespace moorlane {
namespace {

// The request's context is echoed back, and capturedAt is the moment of refusal, since no list was
// captured.
CGQueryResult emptyCG(CatalogIssue issue, const CatalogQueryContext &context, double now) {
    return CGQueryResult{.status = CatalogSourceStatus::unavailable,
                         .issues = {issue},
                         .capturedAt = now,
                         .context = context};
}

// Echoing the process instance and context matters: readAX compares both with the request, so an
// empty result built by systemIO gets through that comparison with its own issue intact.
AXQueryResult emptyAX(CatalogIssue issue, const CatalogProcess &process,
                      const CatalogQueryContext &context) {
    return AXQueryResult{.status = CatalogSourceStatus::unavailable,
                         .issues = {issue},
                         .process = process.instance,
                         .context = context};
}

// Only an array of dictionaries is a window list.
std::optional<RawValue> asWindowList(std::optional<RawValue> list) {
    if (!list || list->array() == nullptr) {
        return std::nullopt;
    }
    // One entry of another type rejects the whole list. An empty array passes and stays distinct
    // from nullopt: the first means no windows were listed, the second that there was no usable
    // list.
    for (const RawValue &entry : *list->array()) {
        if (entry.dictionary() == nullptr) {
            return std::nullopt;
        }
    }
    return list;
}

} // namespace

WindowCatalogAdapters::WindowCatalogAdapters(Parts parts)
    : registry_(std::move(parts.registry)), admission_(std::move(parts.admission)),
      currentContext_(std::move(parts.currentContext)), now_(std::move(parts.now)),
      currentDisplays_(std::move(parts.currentDisplays)),
      scheduleOverride_(std::move(parts.schedule)),
      cancelOverride_(std::move(parts.cancelScheduled)) {
    // The defaults are built from the members, not from parts, because the initialiser list has
    // already moved the registry and the clock out of parts.
    io_ = parts.io ? std::move(*parts.io) : systemIO(registry_, now_);
    actionIO_ = parts.actionIO ? std::move(*parts.actionIO) : systemActionIO();
    // Calling an empty std::function throws, so a missing display source becomes one that reports
    // no displays.
    if (!currentDisplays_) {
        currentDisplays_ = [] { return std::vector<CatalogDisplay>{}; };
    }
}

WindowCatalogAdapters::~WindowCatalogAdapters() {
    // This covers the built-in timers. Jobs made through scheduleOverride_ are not in jobs_; the
    // read time-outs among them hold a weak pointer and return without answering once the adapters
    // are gone.
    for (auto &job : jobs_) {
        job.second.cancel();
    }
}

std::shared_ptr<WindowCatalogAdapters> WindowCatalogAdapters::make(Parts parts) {
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required, because reads, sources and timers call shared_from_this or weak_from_this.
    return std::shared_ptr<WindowCatalogAdapters>(new WindowCatalogAdapters(std::move(parts)));
}

CatalogAdapterIO WindowCatalogAdapters::systemIO(std::shared_ptr<CatalogProcessRegistry> registry,
                                                 std::function<double()> now) {
    CatalogAdapterIO io;
    io.environment = [] { return AppEnvironment::current(); };
    // Platform pointers are looked up on the calling thread; the serial queue then does the
    // blocking work, one list at a time, and the answer is posted back to the main loop. A missing
    // window server still posts an answer, so the lease taken by readCG is given back in that case
    // too.
    io.readCG = [now](std::function<void(std::optional<RawValue>, double)> completion) {
        platform::Platform &live = platform::Platform::current();
        platform::WindowServer *server = live.windowServer.get();
        platform::MainLoop *main = live.mainLoop.get();
        live.queues->serial(cgQueueLabel)->async([server, main, now, completion] {
            // This runs on the queue, so the clock passed in must be callable off the main thread.
            // Taking the time before the call means the list is no older than its stamp.
            const double startedAt = now();
            std::optional<RawValue> list;
            if (server != nullptr) {
                list = asWindowList(
                    server->windowList(platform::WindowServer::excludingDesktopElements));
            }
            main->post(
                [completion, list = std::move(list), startedAt] { completion(list, startedAt); });
        });
    };
    io.readAX = [registry](const CatalogProcess &process, const CatalogQueryContext &context,
                           std::shared_ptr<CatalogReadPermit> permit,
                           std::function<void(AXQueryResult)> completion) {
        const auto app = registry->application(process.instance);
        if (!app || app->isTerminated()) {
            // This answer arrives before io_.readAX has returned, so a caller must have its
            // bookkeeping in place before making the call.
            completion(emptyAX(CatalogIssue::appEnded, process, context));
            return;
        }
        SystemDockWindows::catalogWindows(app, process, context, std::move(permit),
                                          std::move(completion));
    };
    io.releaseTokens = [](const WindowTokenSet &tokens) {
        SystemDockWindows::releaseCatalogTokens(tokens);
    };
    return io;
}

CatalogActionIO WindowCatalogAdapters::systemActionIO() {
    return CatalogActionIO{.validate = &SystemDockWindows::catalogValidate,
                           .perform = &SystemDockWindows::catalogPerform,
                           .focused = &SystemDockWindows::catalogFocused};
}

CatalogSources WindowCatalogAdapters::sources() {
    // These closures keep the adapters alive for as long as the sources exist. currentContext
    // should therefore refer to its catalogue weakly, or a catalogue that stores the sources and
    // the adapters would keep each other alive.
    auto self = shared_from_this();
    return CatalogSources{
        .readCG =
            [self](const CatalogQueryContext &context, std::function<void(CGQueryResult)> done) {
                self->readCG(context, std::move(done));
            },
        .readAX =
            [self](const CatalogProcess &process, const CatalogQueryContext &context,
                   std::function<void(AXQueryResult)> done) {
                self->readAX(process, context, std::move(done));
            },
        .releaseTokens = [self](const WindowTokenSet &tokens) { self->io_.releaseTokens(tokens); },
        .endSession = [self](const Uuid &owner) { self->endSession(owner); }};
}

Uuid WindowCatalogAdapters::schedule(double deadline, std::function<void()> work) {
    if (scheduleOverride_) {
        // An id from the override is not entered in jobs_, so cancelling it takes the matching
        // cancel override.
        return scheduleOverride_(deadline, std::move(work));
    }
    const Uuid id = Uuid::random();
    double delay = deadline - now_();
    // Written as a negated comparison so that NaN also becomes 0. A deadline of 12.0 at time 12.5
    // gives -0.5, which runs as soon as the loop allows.
    if (!(delay >= 0)) {
        delay = 0;
    }
    std::weak_ptr<WindowCatalogAdapters> weak = weak_from_this();
    jobs_[id] = platform::Platform::current().mainLoop->postAfter(
        delay, [weak, id, work = std::move(work)] {
            if (auto alive = weak.lock()) {
                // The entry goes before the work runs, so jobs_ holds pending timers only, and
                // work that cancels its own id finds nothing. The work runs even if the adapters
                // are gone, and has to check that for itself.
                alive->jobs_.erase(id);
            }
            work();
        });
    return id;
}

void WindowCatalogAdapters::cancelScheduled(const Uuid &job) {
    if (cancelOverride_) {
        cancelOverride_(job);
        return;
    }
    if (const auto found = jobs_.find(job); found != jobs_.end()) {
        found->second.cancel();
        jobs_.erase(found);
    }
}

// Compares a request's context with the current one, the gravest difference first. If both the
// safety generation and the display revision changed, the answer is generationEnded; if just the
// display or space revision changed, it is locationChanged. Window-list reads skip the round and
// selection comparison, while Accessibility reads ask for it.
std::optional<CatalogIssue> WindowCatalogAdapters::contextIssue(const CatalogQueryContext &context,
                                                                bool checkSelection) const {
    const std::optional<CatalogQueryContext> current = currentContext_();
    if (!current || current->stamp.safetyGeneration != context.stamp.safetyGeneration) {
        return CatalogIssue::generationEnded;
    }
    if (checkSelection &&
        (current->roundID != context.roundID || current->selectionID != context.selectionID)) {
        return CatalogIssue::generationEnded;
    }
    if (current->stamp.displayRevision != context.stamp.displayRevision ||
        current->stamp.spaceRevision != context.stamp.spaceRevision) {
        return CatalogIssue::locationChanged;
    }
    return std::nullopt;
}

void WindowCatalogAdapters::releaseLease(const CatalogSourceLease &lease) {
    admission_->callerEnded(lease);
    // sessions_ has one slot per source kind, so a newer lease may have taken it. Comparing
    // tickets keeps the late end of lease A from erasing the entry of lease B.
    if (const auto entry = sessions_.find(lease.kind);
        entry != sessions_.end() && entry->second.ticket == lease.ticket) {
        sessions_.erase(entry);
    }
}

void WindowCatalogAdapters::dropEndCall(const CatalogSourceLease &lease, const Uuid &read) {
    // The read id must match as well as the ticket, so one read cannot remove an end call that
    // another registered under the same ticket.
    if (const auto call = endCalls_.find(lease.ticket);
        call != endCalls_.end() && call->second.read == read) {
        endCalls_.erase(call);
    }
}

void WindowCatalogAdapters::releaseAll(const std::vector<AXWindowRecord> &records) {
    if (records.empty()) {
        return;
    }
    // Collecting into a set gives back a token once even when two records carry it, which is one
    // of the cases readAX rejects.
    WindowTokenSet tokens;
    for (const AXWindowRecord &record : records) {
        tokens.insert(record.token);
    }
    io_.releaseTokens(tokens);
}

void WindowCatalogAdapters::readCG(const CatalogQueryContext &context,
                                   std::function<void(CGQueryResult)> completion) {
    if (!io_.environment().availability(Capability::windowPresence).isAvailable()) {
        completion(emptyCG(CatalogIssue::unavailable, context, now_()));
        return;
    }
    if (const auto issue = contextIssue(context, false)) {
        completion(emptyCG(*issue, context, now_()));
        return;
    }
    // Without a round the owner is a fresh id that no caller knows, so endSession cannot reach
    // this read; its reply or its time-out has to release the lease.
    const Uuid owner = context.roundID ? *context.roundID : Uuid::random();
    const auto lease = admission_->reserve(CatalogSourceKind::cg, owner, now_());
    if (!lease || !admission_->beginPhysicalCall(*lease)) {
        completion(emptyCG(CatalogIssue::responseMissing, context, now_()));
        return;
    }
    sessions_[lease->kind] = *lease;
    auto state = std::make_shared<ReadState>();
    auto self = shared_from_this();
    const std::weak_ptr<WindowCatalogAdapters> weak = self;
    // The time-out copies completion, so it must be created before the reply closure below moves
    // it. It holds the adapters weakly, so a pending timer does not prolong their life. For a read
    // begun at 10.0 it fires at 13.0 and ends the caller's hold, but does not report the system
    // call as returned; a reply at 14.2 does that and then stops at the answered check.
    state->timeout = schedule(now_() + readTimeout, [weak, state, lease, context, completion] {
        const auto alive = weak.lock();
        if (!alive || state->answered) {
            return;
        }
        state->answered = true;
        alive->dropEndCall(*lease, state->id);
        alive->releaseLease(*lease);
        completion(emptyCG(CatalogIssue::responseMissing, context, alive->now_()));
    });
    // A raw this is enough because the adapters own endCalls_; a shared pointer here would make
    // them own themselves. Ending a read marks it answered without calling completion, so the
    // caller hears nothing more from it.
    endCalls_[lease->ticket] = EndCall{state->id, [this, state] {
                                           state->answered = true;
                                           if (state->timeout) {
                                               cancelScheduled(*state->timeout);
                                           }
                                       }};
    // Taken before the list is requested, so the projection can tell which processes were known
    // then from those in the registry at reply time.
    auto bound = registry_->snapshot();
    io_.readCG([self, state, lease, context, completion = std::move(completion),
                bound = std::move(bound)](std::optional<RawValue> list, double capturedAt) {
        // Comes ahead of the answered check because the admission must learn that the system call
        // is over even when the reply is too late to use. The strong self keeps the adapters alive
        // for this.
        self->admission_->physicalCallReturned(*lease);
        if (state->timeout) {
            self->cancelScheduled(*state->timeout);
        }
        self->dropEndCall(*lease, state->id);
        self->releaseLease(*lease);
        if (state->answered) {
            return;
        }
        state->answered = true;
        if (const auto issue = self->contextIssue(context, false)) {
            completion(emptyCG(*issue, context, self->now_()));
            return;
        }
        // The capability was there when the read began, so losing it midway is reported as
        // generationEnded, not as unavailable.
        if (!self->io_.environment().availability(Capability::windowPresence).isAvailable()) {
            completion(emptyCG(CatalogIssue::generationEnded, context, self->now_()));
            return;
        }
        completion(projectCG(list, context, *self->registry_, capturedAt, bound));
    });
}

void WindowCatalogAdapters::readAX(const CatalogProcess &process,
                                   const CatalogQueryContext &context,
                                   std::function<void(AXQueryResult)> completion) {
    if (!io_.environment().usable(Capability::windowTracking).isAvailable()) {
        completion(emptyAX(CatalogIssue::unavailable, process, context));
        return;
    }
    if (const auto issue = contextIssue(context, true)) {
        completion(emptyAX(*issue, process, context));
        return;
    }
    if (!registry_->contains(process.instance)) {
        completion(emptyAX(CatalogIssue::appEnded, process, context));
        return;
    }
    const Uuid owner = context.roundID ? *context.roundID : Uuid::random();
    const auto lease = admission_->reserve(CatalogSourceKind::ax, owner, now_());
    if (!lease || !admission_->beginPhysicalCall(*lease)) {
        completion(emptyAX(CatalogIssue::responseMissing, process, context));
        return;
    }
    sessions_[lease->kind] = *lease;
    // The permit is shared with the system read. Time-out, end call and reply each revoke it, so
    // it does not outlast the read's usefulness.
    auto state = std::make_shared<ReadState>();
    auto permit = std::make_shared<CatalogReadPermit>();
    auto self = shared_from_this();
    const std::weak_ptr<WindowCatalogAdapters> weak = self;
    state->timeout =
        schedule(now_() + readTimeout, [weak, state, permit, lease, process, context, completion] {
            const auto alive = weak.lock();
            if (!alive || state->answered) {
                return;
            }
            state->answered = true;
            permit->revoke();
            alive->dropEndCall(*lease, state->id);
            alive->releaseLease(*lease);
            completion(emptyAX(CatalogIssue::responseMissing, process, context));
        });
    endCalls_[lease->ticket] = EndCall{state->id, [this, state, permit] {
                                           state->answered = true;
                                           permit->revoke();
                                           if (state->timeout) {
                                               cancelScheduled(*state->timeout);
                                           }
                                       }};
    // The session entry, time-out and end call must all exist by now, because the reply may run
    // inside this very call, as it does when the application has already ended.
    io_.readAX(
        process, context, permit,
        [self, state, permit, lease, process, context,
         completion = std::move(completion)](AXQueryResult reply) {
            self->admission_->physicalCallReturned(*lease);
            permit->revoke();
            if (state->timeout) {
                self->cancelScheduled(*state->timeout);
            }
            self->dropEndCall(*lease, state->id);
            // Whoever answered first has already released the lease, but the late records still
            // hold tokens that nobody will receive, so they are given back here.
            if (state->answered) {
                self->releaseAll(reply.records);
                return;
            }
            state->answered = true;
            // The checks run from most to least specific, so an application that ended is reported
            // as appEnded even if the context changed too.
            std::optional<CatalogIssue> failure;
            if (!self->registry_->contains(process.instance)) {
                failure = CatalogIssue::appEnded;
            } else if (const auto issue = self->contextIssue(context, true)) {
                failure = issue;
            } else if (!self->io_.environment().usable(Capability::windowTracking).isAvailable() ||
                       !(reply.context == context) || reply.process != process.instance) {
                failure = CatalogIssue::generationEnded;
            } else {
                std::unordered_set<WindowActionToken> seen;
                for (const AXWindowRecord &record : reply.records) {
                    // A record of another process, or a token seen twice, discards the whole
                    // reply: tokens must identify one window each. With tokens T1, T2, T1 the
                    // third insert fails, and T1 and T2 are both released.
                    if (record.process != process.instance || !seen.insert(record.token).second) {
                        failure = CatalogIssue::generationEnded;
                        break;
                    }
                }
            }
            if (failure) {
                // Tokens and lease go back before completion runs, so a read started from inside
                // it does not meet this one's hold.
                self->releaseAll(reply.records);
                self->releaseLease(*lease);
                completion(emptyAX(*failure, process, context));
                return;
            }
            // A read that belongs to a round keeps its lease and session entry after success,
            // until endSession is called with the round's id. A read without a round has no such
            // owner, so it lets go now.
            if (!context.roundID) {
                self->releaseLease(*lease);
            }
            completion(std::move(reply));
        });
}

void WindowCatalogAdapters::endSession(const Uuid &owner) {
    for (auto entry = sessions_.begin(); entry != sessions_.end();) {
        // Copied because the entry is erased before the loop moves on, while the lease is still
        // needed for the admission.
        const CatalogSourceLease lease = entry->second;
        if (lease.owner != owner) {
            ++entry;
            continue;
        }
        if (const auto call = endCalls_.find(lease.ticket); call != endCalls_.end()) {
            // The function is moved out and its entry erased before it runs, so it does not
            // execute from inside a map element that is being removed. It must leave sessions_
            // alone, since the loop's iterator points there.
            const std::function<void()> end = std::move(call->second.end);
            endCalls_.erase(call);
            end();
        }
        admission_->callerEnded(lease);
        entry = sessions_.erase(entry);
    }
}

} // namespace moorlane

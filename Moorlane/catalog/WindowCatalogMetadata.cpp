// The window catalogue's window-list reads, the inputs that invalidate what it holds, shutdown
// and the expiry wake.
#include "Moorlane/catalog/WindowCatalog.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace moorlane {

namespace {

// A counter that reaches this value shuts the catalogue down instead of wrapping to 0, where an
// old stamp could match a new one and outdated data would pass as current.
constexpr std::uint64_t largestRevision = std::numeric_limits<std::uint64_t>::max();

} // namespace

// A visible dock is reason enough; a round counts only while access is granted and window presence
// can be read.
bool WindowCatalog::metadataWanted() const {
    return hasVisibleDockDemand() || (round_ && granted_ && presenceAvailable());
}

void WindowCatalog::scheduleMetadataStart(double at) {
    // The wake is set at least a spacing after the last start, and every start in between
    // cancels it: when it runs, the scheduler has already waited. Checking the spacing again
    // against a clock that disagrees with the scheduler (rounding, a step back) would set the
    // same wake again and again without time passing.
    metadataWake_ = schedule_(at, whileAlive([](WindowCatalog &self) {
                                  // Cleared before the start: if startMetadata() returns early, a
                                  // leftover handle would make requestMetadata() believe a read is
                                  // still coming and block every later one.
                                  self.metadataWake_.reset();
                                  self.startMetadata(/*spacingDue=*/true);
                              }));
}

// Merges requests. During a read it only notes that another is wanted, with a wake already set it
// adds nothing, and otherwise it sets one.
void WindowCatalog::requestMetadata() {
    if (!metadataWanted()) {
        return;
    }
    if (metadataCall_) {
        metadataPending_ = true;
        return;
    }
    if (metadataWake_) {
        return;
    }
    const double t = now_();
    // Spacing, time-outs and expiry all rest on the clock, so a reading that is not finite ends
    // the catalogue for good.
    if (!std::isfinite(t)) {
        shutdown();
        return;
    }
    // With no earlier start the spacing term comes to t and the delay decides. Suppose a spacing
    // of 1.0 and a delay of 0.1, with the last start at 10.0: a request at 10.3 yields max(10.4,
    // 11.0) = 11.0, one at 15.0 yields max(15.1, 11.0) = 15.1.
    const double previous = lastMetadataStart_.value_or(t - metadataSpacing);
    scheduleMetadataStart(std::max(t + metadataDelay, previous + metadataSpacing));
}

void WindowCatalog::startMetadata(bool spacingDue) {
    if (!metadataWanted() || metadataCall_) {
        return;
    }
    const double t = now_();
    if (!std::isfinite(t)) {
        shutdown();
        return;
    }
    // A direct start that comes too early turns into a wake at the last start plus the spacing,
    // without the extra delay of a request. A wake already set is kept.
    if (!spacingDue && lastMetadataStart_ && t - *lastMetadataStart_ < metadataSpacing) {
        if (!metadataWake_) {
            scheduleMetadataStart(*lastMetadataStart_ + metadataSpacing);
        }
        return;
    }
    cancel(metadataWake_);
    const Uuid readID = Uuid::random();
    const CatalogQueryContext context{.stamp = stamp_};
    // The call and its time-out exist before the read starts: the source may answer inside it.
    metadataCall_ = MetadataCall{.id = readID, .context = context};
    lastMetadataStart_ = t;
    metadataPending_ = false;
    // An overdue read is answered with an empty, unavailable reply under the call's own context.
    // It takes the normal path through receiveMetadata(), so a round waiting for the list moves on
    // instead of hanging.
    const Uuid timeout =
        schedule_(t + metadataTimeout, whileAlive([readID, context, t](WindowCatalog &self) {
                      if (!self.metadataCall_ || self.metadataCall_->id != readID) {
                          return;
                      }
                      self.sources_.endSession(readID);
                      self.receiveMetadata(CGQueryResult{.status = CatalogSourceStatus::unavailable,
                                                         .issues = {CatalogIssue::responseMissing},
                                                         .capturedAt = t,
                                                         .context = context},
                                           readID);
                  }));
    metadataCall_->timeout = timeout;
    // The closure holds the anchor weakly, so an answer that arrives after the catalogue is gone
    // is dropped.
    sources_.readCG(context,
                    [weak = std::weak_ptr<WindowCatalog *>(anchor_), readID](CGQueryResult reply) {
                        if (const auto anchor = weak.lock()) {
                            (*anchor)->receiveMetadata(reply, readID);
                        }
                    });
}

void WindowCatalog::receiveMetadata(const CGQueryResult &reply, const Uuid &readID) {
    // An answer to a read that timed out or was abandoned no longer matches the current call and
    // must not replace newer data.
    if (!metadataCall_ || metadataCall_->id != readID) {
        return;
    }
    // Emptied before anything else happens, because the steps below may start the next read and
    // would be refused while a call is still recorded.
    MetadataCall call = *std::exchange(metadataCall_, std::nullopt);
    cancel(call.timeout);
    sources_.endSession(readID);
    if (stopped_) {
        return;
    }
    // The answer must belong to the very context that was asked, and the location state must not
    // have moved since. Otherwise nothing is kept, not even the previous reading.
    const bool believed =
        reply.context.stamp.sameLocationState(stamp_) && reply.context == call.context;
    if (!believed) {
        storeMetadata(std::nullopt);
    } else {
        if (stamp_.cgRevision == largestRevision) {
            shutdown();
            return;
        }
        ++stamp_.cgRevision;
        CGQueryResult kept = reply;
        // A list that exactly reaches the limit is marked partial too, though nothing is cut; one
        // record fewer and it stays as the source reported it. With three too many, the last three
        // go.
        if (kept.records.size() >= metadataRecordLimit) {
            kept.records.erase(kept.records.begin() + metadataRecordLimit, kept.records.end());
            kept.status = CatalogSourceStatus::partial;
            if (std::find(kept.issues.begin(), kept.issues.end(), CatalogIssue::metadataLimit) ==
                kept.issues.end()) {
                kept.issues.push_back(CatalogIssue::metadataLimit);
            }
        }
        // The query carried the stamp from before the increment; the kept reading gets the new
        // number so that it agrees with stamp_.
        kept.context.stamp.cgRevision = stamp_.cgRevision;
        storeMetadata(std::move(kept));
    }
    // The round goes on even when the answer was not believed, since it waited for the read to
    // end, not for its success. The wait is cleared first so that startNextApp() finds a round
    // that is free to proceed.
    if (waitingForMetadata_ && round_ && *waitingForMetadata_ == round_->id) {
        const Uuid roundID = round_->id;
        waitingForMetadata_.reset();
        startNextApp(roundID);
    }
    // However many requests came in during the read, they lead to a single further one. The flag
    // is cleared beforehand because requestMetadata() may set it again.
    if (std::exchange(metadataPending_, false) && metadataWanted()) {
        requestMetadata();
    }
    // Nobody is left to use the window list, so it is not kept.
    if (!hasVisibleDockDemand() && (!round_ || !presenceAvailable())) {
        clearMetadata();
    }
    updateExpiryWake();
    changed();
}

// Replaces the reading and its index by process together; setting metadata_ directly would leave
// metadataByProcess_ describing the old list. Within a process the records keep the order of the
// reading.
void WindowCatalog::storeMetadata(std::optional<CGQueryResult> reading) {
    metadata_ = std::move(reading);
    metadataByProcess_.clear();
    if (metadata_) {
        for (const CGWindowRecord &record : metadata_->records) {
            metadataByProcess_[record.process].push_back(record);
        }
    }
}

// Drops the reading and abandons a read under way, whose late answer then fails the ID test in
// receiveMetadata(). A round that waits for it is not released here; commonEnd() sees to that.
void WindowCatalog::clearMetadata() {
    if (auto call = std::exchange(metadataCall_, std::nullopt)) {
        cancel(call->timeout);
        sources_.endSession(call->id);
    }
    cancel(metadataWake_);
    storeMetadata(std::nullopt);
    metadataPending_ = false;
    updateExpiryWake();
}

void WindowCatalog::setProcesses(const std::vector<CatalogProcess> &processes) {
    if (stopped_) {
        return;
    }
    std::vector<CatalogProcess> kept;
    kept.reserve(processes.size());
    std::unordered_set<ProcessInstanceID> seen;
    for (const CatalogProcess &process : processes) {
        // The first entry of an instance wins and later duplicates are dropped. The same set then
        // serves to find the ended instances.
        if (!seen.insert(process.instance).second) {
            continue;
        }
        CatalogProcess cleaned = process;
        cleaned.name = TextHygiene::clipped(
            TextHygiene::clean(TextHygiene::display(std::move(cleaned.name))), nameBytes);
        kept.push_back(std::move(cleaned));
    }
    // Equal names fall back to rawValue, so the order does not depend on the order in which the
    // applications were passed in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CatalogProcess &a, const CatalogProcess &b) {
                         if (const int byName = unicode::naturalCompare(a.name, b.name)) {
                             return byName < 0;
                         }
                         return a.instance.rawValue < b.instance.rawValue;
                     });
    // Ended instances are reported in the order of the previous list.
    std::vector<ProcessInstanceID> ended;
    for (const CatalogProcess &old : processes_) {
        if (!seen.count(old.instance)) {
            ended.push_back(old.instance);
        }
    }
    // The new list is in place before the ended instances are reported, so callbacks see it
    // already. The loop runs over a separate vector because invalidate() edits processes_.
    processes_ = std::move(kept);
    for (const ProcessInstanceID &instance : ended) {
        invalidate(CatalogInvalidation::processEnded(instance));
    }
    // Needed when processes were only added and no invalidation asked for a read. After one, this
    // request joins the wake already set.
    if (hasVisibleDockDemand()) {
        requestMetadata();
    }
    changed();
}

void WindowCatalog::setDisplays(const std::vector<CatalogDisplay> &displays) {
    if (stopped_ || displays == displays_) {
        return;
    }
    // Stored before the invalidation, whose change report should find the new displays. An equal
    // list never gets here and so leaves displayRevision alone.
    displays_ = displays;
    invalidate(CatalogInvalidation::displays());
}

void WindowCatalog::setAccess(const RuntimeEnvironment &environment, bool granted,
                              std::uint64_t runtimeAccessGeneration) {
    if (stopped_) {
        return;
    }
    const bool accessChanged = environment != environment_ || granted != granted_;
    // The new values are set before the invalidation, because the follow-up in commonEnd() judges
    // by them whether a read is still wanted.
    environment_ = environment;
    granted_ = granted;
    runtimeAccessGeneration_ = runtimeAccessGeneration;
    if (accessChanged) {
        invalidate(CatalogInvalidation::safety());
    }
}

void WindowCatalog::invalidate(const CatalogInvalidation &invalidation) {
    if (stopped_) {
        return;
    }
    using Kind = CatalogInvalidation::Kind;
    switch (invalidation.kind) {
    case Kind::space:
    case Kind::displays: {
        std::uint64_t &revision =
            invalidation.kind == Kind::space ? stamp_.spaceRevision : stamp_.displayRevision;
        if (revision == largestRevision) {
            shutdown();
            return;
        }
        ++revision;
        // The revision has moved on, so what the running round has collected belongs to a location
        // that no longer holds; it ends rather than mixing old and new.
        if (round_) {
            finishRound(round_->id, CatalogIssue::locationChanged);
        }
        if (panelSnapshot_) {
            // Each process is listed once, in row order: three rows of two processes lead to two
            // issues. The rows themselves stay in the panel.
            std::vector<ProcessInstanceID> shown;
            for (const PanelWindowRow &row : panelSnapshot_->rows) {
                if (std::find(shown.begin(), shown.end(), row.window.process) == shown.end()) {
                    shown.push_back(row.window.process);
                }
            }
            for (const ProcessInstanceID &process : shown) {
                addIssue(CatalogIssue::locationChanged, process);
            }
        }
        commonEnd(true);
        return;
    }
    case Kind::safety:
    case Kind::documentReplaced:
        if (stamp_.safetyGeneration == largestRevision) {
            shutdown();
            return;
        }
        // Harsher than a location change: the panel closes and the window list goes at once, which
        // is why commonEnd() need not clear again.
        ++stamp_.safetyGeneration;
        closePanel();
        clearMetadata();
        commonEnd(false);
        return;
    case Kind::processEnded: {
        if (!invalidation.process) {
            return;
        }
        // Copied, so the ID stays valid while the process list and the rows are edited below.
        const ProcessInstanceID ended = *invalidation.process;
        std::erase_if(processes_,
                      [&](const CatalogProcess &process) { return process.instance == ended; });
        WindowTokenSet tokens;
        // Removes the rows and collects their tokens in one pass, so that they are released
        // together once no row refers to them.
        if (panelSnapshot_) {
            std::erase_if(panelSnapshot_->rows, [&](const PanelWindowRow &row) {
                if (row.window.process != ended) {
                    return false;
                }
                tokens.insert(row.window.token);
                return true;
            });
        }
        release(tokens);
        if (panelSnapshot_) {
            addIssue(CatalogIssue::appEnded, ended);
        }
        // Only a round waiting for this very process ends; one that waits for another application
        // goes on.
        if (round_ && round_->waiting == ended) {
            finishRound(round_->id, CatalogIssue::appEnded);
        }
        commonEnd(true);
        return;
    }
    }
}

// The shared end of an invalidation: drop the list if asked, order a new one for visible docks,
// help a waiting round along and report the change.
void WindowCatalog::commonEnd(bool clearFirst) {
    if (clearFirst) {
        clearMetadata();
        updateExpiryWake();
    }
    if (hasVisibleDockDemand()) {
        requestMetadata();
    }
    // A round that waits for the window list would otherwise wait for the read just abandoned
    // until its deadline.
    if (round_ && waitingForMetadata_ == round_->id && !metadataCall_ && !metadataWake_) {
        startMetadata();
    }
    changed();
}

void WindowCatalog::shutdown() {
    if (stopped_) {
        return;
    }
    // Set first, so the setters and invalidate() return at once if any step below leads back into
    // them.
    stopped_ = true;
    closePanel();
    clearMetadata();
    consumers_.clear();
    processes_.clear();
    displays_.clear();
    onChange_ = nullptr;
}

// Keeps a single wake for the earliest moment at which something shown goes out of date, and works
// it out anew each time. After it runs, the due time comes back as `after`.
void WindowCatalog::updateExpiryWake(std::optional<double> after) {
    cancel(expiryWake_);
    const double t = now_();
    if (!std::isfinite(t)) {
        return;
    }
    std::optional<double> earliest;
    const auto consider = [&](double at) {
        // A time the wake that just ran was due at can only come back from a clock that
        // disagrees with the scheduler: waking for it again would not let time pass.
        if (after && at <= *after) {
            return;
        }
        if (!earliest || at < *earliest) {
            earliest = at;
        }
    };
    if (panelSnapshot_) {
        for (const PanelWindowRow &row : panelSnapshot_->rows) {
            if (WindowCatalogProjection::state(row.location, stamp_, t) ==
                WindowLocationState::current) {
                // A location is only as fresh as the older of its two readings: captured at 20.0
                // and 19.5, it expires at 19.5 plus the margin.
                consider(std::min(row.location->axCapturedAt, row.location->cgCapturedAt) +
                         expiryMargin);
            }
        }
    }
    if (hasVisibleDockDemand() && metadataFresh()) {
        consider(metadata_->capturedAt + expiryMargin);
    }
    // With nothing left to expire no wake is set, so an idle catalogue causes no timer work.
    if (earliest) {
        expiryWake_ = schedule_(*earliest, whileAlive([due = *earliest](WindowCatalog &self) {
            // The handle is cleared before the report, since this wake has already run and there
            // is nothing left to cancel.
            self.expiryWake_.reset();
            self.changed();
            self.updateExpiryWake(due);
        }));
    }
}

} // namespace moorlane

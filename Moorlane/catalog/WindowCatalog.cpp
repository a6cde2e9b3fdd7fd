#include "Moorlane/catalog/WindowCatalog.h"

#include "foundation/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace moorlane {

namespace {

constexpr std::uint64_t largestCount = std::numeric_limits<std::uint64_t>::max();

bool holdsIssue(const std::vector<CatalogIssue> &issues, CatalogIssue issue) {
    return std::find(issues.begin(), issues.end(), issue) != issues.end();
}

} // namespace

WindowCatalog::WindowCatalog(CatalogSources sources, Clock now, Schedule schedule,
                             CancelScheduled cancelScheduled, WindowCatalogOrigin origin)
    : sources_(std::move(sources)), now_(std::move(now)), schedule_(std::move(schedule)),
      cancelScheduled_(std::move(cancelScheduled)), firstRank_(origin.firstRank),
      stamp_(origin.stamp), environment_(RuntimeFacts{}), nextRank_(origin.firstRank),
      anchor_(std::make_shared<WindowCatalog *>(this)) {}

WindowCatalog::~WindowCatalog() = default;

void WindowCatalog::setOnChange(std::function<void()> onChange) {
    if (!stopped_) {
        onChange_ = std::move(onChange);
    }
}

CatalogQueryContext WindowCatalog::currentQueryContext() const {
    CatalogQueryContext context{.stamp = stamp_};
    if (panelSnapshot_) {
        context.roundID = panelSnapshot_->roundID;
        context.selectionID = panelSnapshot_->selectionID;
    }
    return context;
}

bool WindowCatalog::readingAllowed() const {
    return !stopped_ && granted_ && environment_.usable(Capability::windowTracking).isAvailable();
}

bool WindowCatalog::presenceAvailable() const {
    return granted_ && environment_.availability(Capability::windowPresence).isAvailable();
}

bool WindowCatalog::metadataFresh() const {
    return metadata_ && metadata_->context.stamp.sameLocationState(stamp_) &&
           WindowCatalogProjection::isFresh(metadata_->capturedAt, now_());
}

bool WindowCatalog::hasProcess(const ProcessInstanceID &instance) const {
    return std::any_of(processes_.begin(), processes_.end(),
                       [&](const CatalogProcess &process) { return process.instance == instance; });
}

std::function<void()> WindowCatalog::whileAlive(std::function<void(WindowCatalog &)> work) {
    return [weak = std::weak_ptr<WindowCatalog *>(anchor_), work = std::move(work)] {
        if (const auto anchor = weak.lock()) {
            work(**anchor);
        }
    };
}

void WindowCatalog::cancel(std::optional<Uuid> &job) {
    if (const auto id = std::exchange(job, std::nullopt)) {
        cancelScheduled_(*id);
    }
}

void WindowCatalog::changed() {
    // A copy: the callback may replace or drop itself (shutdown) while it runs.
    if (const auto onChange = onChange_) {
        onChange();
    }
}

void WindowCatalog::release(const WindowTokenSet &tokens) {
    if (!tokens.empty()) {
        sources_.releaseTokens(tokens);
    }
}

void WindowCatalog::beginRound(const Uuid &panelID, const CatalogAppSelection &selection) {
    if (!readingAllowed()) {
        return;
    }
    const double t = now_();
    if (!std::isfinite(t)) {
        shutdown();
        return;
    }
    std::vector<CatalogProcess> apps;
    CatalogAppSelection chosen = selection;
    if (const ProcessInstanceID *single = selection.singleProcess()) {
        for (const CatalogProcess &process : processes_) {
            if (process.instance == *single) {
                apps.push_back(process);
            }
        }
    } else {
        // Signed, so that an empty list has the last page 0 rather than a wrapped count.
        const auto count = static_cast<std::int64_t>(processes_.size());
        const std::int64_t lastPage = (count - 1) / pageSize;
        const std::int64_t page = std::clamp<std::int64_t>(*selection.pageNumber(), 0, lastPage);
        chosen = CatalogAppSelection::page(page);
        const std::int64_t first = page * pageSize;
        const std::int64_t end = std::min(count, first + pageSize);
        apps.assign(processes_.begin() + first, processes_.begin() + end);
    }
    const Uuid roundID = Uuid::random();
    panelSnapshot_ = PanelCatalogSnapshot{.panelID = panelID,
                                          .selectionID = Uuid::random(),
                                          .roundID = roundID,
                                          .selection = chosen,
                                          .startedAt = t};
    round_ = Round{.id = roundID, .apps = std::move(apps), .startedAt = t};
    if (static_cast<std::int64_t>(round_->apps.size()) >= pageSize) {
        addIssue(CatalogIssue::appLimit, round_->apps.back().instance);
    }
    const Uuid deadline = schedule_(t + roundDeadline, whileAlive([roundID](WindowCatalog &self) {
                                        self.finishRound(roundID, CatalogIssue::roundDeadline);
                                    }));
    if (!roundIs(roundID)) {
        cancelScheduled_(deadline);
        return;
    }
    round_->deadline = deadline;
    if (round_->apps.empty()) {
        finishRound(roundID, std::nullopt);
        return;
    }
    if (lastAXStart_ && t - *lastAXStart_ < roundSpacing) {
        roundWake_ =
            schedule_(*lastAXStart_ + roundSpacing, whileAlive([roundID](WindowCatalog &self) {
                if (self.roundIs(roundID)) {
                    self.roundWake_.reset();
                    self.prepareRound(roundID);
                }
            }));
    } else {
        prepareRound(roundID);
    }
    changed();
}

void WindowCatalog::prepareRound(const Uuid &roundID) {
    if (!roundIs(roundID) || !readingAllowed()) {
        return;
    }
    if (!presenceAvailable()) {
        // Without the window list the rows carry no locations.
        startNextApp(roundID);
        return;
    }
    waitingForMetadata_ = roundID;
    if (metadataFresh()) {
        waitingForMetadata_.reset();
        startNextApp(roundID);
    } else if (!metadataCall_) {
        startMetadata();
    }
}

void WindowCatalog::startNextApp(const Uuid &roundID) {
    while (roundIs(roundID) && !round_->waiting && readingAllowed()) {
        if (!(now_() - round_->startedAt < roundDeadline)) {
            finishRound(roundID, CatalogIssue::roundDeadline);
            return;
        }
        if (round_->cursor >= round_->apps.size()) {
            finishRound(roundID, std::nullopt);
            return;
        }
        if (round_->capturedCount >= roundWindowLimit) {
            finishRound(roundID, CatalogIssue::totalWindowLimit);
            return;
        }
        const CatalogProcess app = round_->apps[round_->cursor];
        if (!hasProcess(app.instance)) {
            addIssue(CatalogIssue::appEnded, app.instance);
            ++round_->cursor;
            continue;
        }
        // All that the reply is checked against is stored before the read starts: the source
        // may answer inside readAX.
        if (round_->cursor == 0) {
            lastAXStart_ = now_();
        }
        round_->waiting = app.instance;
        const CatalogQueryContext context = currentQueryContext();
        const Uuid appDeadlineJob =
            schedule_(now_() + appDeadline,
                      whileAlive([roundID, instance = app.instance](WindowCatalog &self) {
                          if (self.roundIs(roundID) && self.round_->waiting == instance) {
                              self.finishRound(roundID, CatalogIssue::responseMissing);
                          }
                      }));
        round_->appDeadline = appDeadlineJob;
        std::weak_ptr<WindowCatalog *> weak = anchor_;
        sources_.readAX(
            app, context,
            [weak, release = sources_.releaseTokens, context, app, roundID](AXQueryResult result) {
                if (const auto anchor = weak.lock()) {
                    (*anchor)->receiveApp(result, context, app, roundID);
                    return;
                }
                WindowTokenSet tokens;
                for (const AXWindowRecord &record : result.records) {
                    tokens.insert(record.token);
                }
                if (!tokens.empty() && release) {
                    release(tokens);
                }
            });
        return;
    }
}

void WindowCatalog::receiveApp(const AXQueryResult &result, const CatalogQueryContext &expected,
                               const CatalogProcess &app, const Uuid &roundID) {
    WindowTokenSet tokens;
    for (const AXWindowRecord &record : result.records) {
        tokens.insert(record.token);
    }
    const bool accepted = roundIs(roundID) && round_->waiting == app.instance && panelSnapshot_ &&
                          panelSnapshot_->roundID == roundID && result.context == expected &&
                          expected.stamp.safetyGeneration == stamp_.safetyGeneration &&
                          hasProcess(app.instance) && readingAllowed();
    if (!accepted) {
        release(tokens);
        return;
    }
    cancel(round_->appDeadline);
    round_->waiting.reset();

    const bool consistent =
        result.process == app.instance && tokens.size() == result.records.size() &&
        std::all_of(result.records.begin(), result.records.end(),
                    [&](const AXWindowRecord &record) { return record.process == app.instance; });
    if (!consistent) {
        release(tokens);
        finishRound(roundID, CatalogIssue::invalidElement);
        return;
    }

    for (const CatalogIssue issue : result.issues) {
        addIssue(issue, app.instance);
    }
    if (result.status != CatalogSourceStatus::complete) {
        panelSnapshot_->status = CatalogSourceStatus::partial;
    }
    if (result.records.size() >= appWindowAllowance) {
        addIssue(CatalogIssue::perAppWindowLimit, app.instance);
    }
    const auto allowance = static_cast<std::size_t>(std::clamp<std::int64_t>(
        roundWindowLimit - round_->capturedCount, 0, std::int64_t{appWindowAllowance}));
    const std::size_t keptCount = std::min(allowance, result.records.size());
    round_->capturedCount += static_cast<std::int64_t>(keptCount);
    if (round_->capturedCount >= roundWindowLimit || allowance < result.records.size()) {
        addIssue(CatalogIssue::totalWindowLimit, app.instance);
    }
    if (metadata_ && metadata_->status != CatalogSourceStatus::complete) {
        for (const CatalogIssue issue : metadata_->issues) {
            addIssue(issue, app.instance);
        }
        panelSnapshot_->status = CatalogSourceStatus::partial;
    }

    const std::vector<AXWindowRecord> kept(
        result.records.begin(), result.records.begin() + static_cast<std::ptrdiff_t>(keptCount));
    std::unordered_map<WindowActionToken, WindowLocationEvidence> located;
    const double t = now_();
    if (expected.stamp.sameLocationState(stamp_) && metadata_ &&
        metadata_->context.stamp.sameLocationState(expected.stamp) &&
        (metadata_->status == CatalogSourceStatus::complete ||
         metadata_->status == CatalogSourceStatus::partial) &&
        WindowCatalogProjection::isFresh(metadata_->capturedAt, t)) {
        // Only records of the replying application can match its windows.
        static const std::vector<CGWindowRecord> none;
        const auto own = metadataByProcess_.find(app.instance);
        located = WindowCatalogProjection::join(
            kept, own == metadataByProcess_.end() ? none : own->second, stamp_, displays_, t);
    }

    WindowTokenSet shown;
    // The rows so far are in order: only the new ones are sorted and merged in, unless this
    // reply brings the focused window, which goes before all of them.
    const std::size_t ordered = panelSnapshot_->rows.size();
    const bool hadFocus = focusedAtOpen_.has_value();
    const bool spatial = panelFilter_.isSpatial();
    for (const AXWindowRecord &window : kept) {
        const auto found = located.find(window.token);
        const WindowLocationEvidence *evidence = found == located.end() ? nullptr : &found->second;
        const bool passes =
            !spatial || (evidence && WindowCatalogProjection::matches(*evidence, panelFilter_));
        if (!passes) {
            const bool undecided = !evidence ||
                                   (panelFilter_.displayUUID && !evidence->displayUUID) ||
                                   (panelFilter_.onCurrentDesktops && !evidence->isOnScreen);
            if (undecided) {
                ++panelSnapshot_->unknownLocationCount;
            }
            continue;
        }
        if (initialFrontmost_ == app.instance && result.focusedToken == window.token &&
            !focusedAtOpen_) {
            focusedAtOpen_ = window.token;
        }
        if (nextRank_ == largestCount) {
            WindowTokenSet unshown;
            for (const WindowActionToken &token : tokens) {
                if (!shown.count(token)) {
                    unshown.insert(token);
                }
            }
            release(unshown);
            shutdown();
            return;
        }
        panelSnapshot_->rows.push_back(PanelWindowRow{
            .window = window,
            .appName = app.name,
            .location = evidence ? std::optional<WindowLocationEvidence>(*evidence) : std::nullopt,
            .stableRank = nextRank_++});
        shown.insert(window.token);
    }
    WindowTokenSet unshown;
    for (const WindowActionToken &token : tokens) {
        if (!shown.count(token)) {
            unshown.insert(token);
        }
    }
    release(unshown);
    if (!roundIs(roundID)) {
        return;
    }
    orderRows(hadFocus == focusedAtOpen_.has_value() ? ordered : 0);
    updateExpiryWake();
    ++round_->cursor;
    const std::int64_t captured = round_->capturedCount;
    changed();
    if (holdsIssue(result.issues, CatalogIssue::responseMissing)) {
        finishRound(roundID, CatalogIssue::responseMissing);
    } else if (captured < roundWindowLimit) {
        startNextApp(roundID);
    } else {
        finishRound(roundID, CatalogIssue::totalWindowLimit);
    }
}

void WindowCatalog::finishRound(const Uuid &roundID, std::optional<CatalogIssue> issue) {
    if (!roundIs(roundID)) {
        return;
    }
    if (issue && panelSnapshot_) {
        panelSnapshot_->status = CatalogSourceStatus::partial;
        const Round &round = *round_;
        std::optional<ProcessInstanceID> blamed = round.waiting;
        if (!blamed && round.cursor < round.apps.size()) {
            blamed = round.apps[round.cursor].instance;
        }
        if (blamed) {
            addIssue(*issue, *blamed);
        }
        panelSnapshot_->unqueriedApps.clear();
        for (std::size_t index = round.cursor; index < round.apps.size(); ++index) {
            panelSnapshot_->unqueriedApps.push_back(round.apps[index].instance);
        }
    }
    if (panelSnapshot_) {
        panelSnapshot_->endedAt = now_();
    }
    stopRound();
    updateExpiryWake();
    if (!hasVisibleDockDemand()) {
        clearMetadata();
    }
    changed();
}

void WindowCatalog::stopRound() {
    // Taken out first, so that whatever endSession sets off finds no round.
    if (auto round = std::exchange(round_, std::nullopt)) {
        cancel(round->deadline);
        cancel(round->appDeadline);
        sources_.endSession(round->id);
    }
    cancel(roundWake_);
    waitingForMetadata_.reset();
}

void WindowCatalog::addIssue(CatalogIssue issue, const ProcessInstanceID &process) {
    if (!panelSnapshot_) {
        return;
    }
    panelSnapshot_->status = CatalogSourceStatus::partial;
    auto &issues = panelSnapshot_->perAppIssues.try_emplace(process).first->second;
    if (!holdsIssue(issues, issue)) {
        issues.push_back(issue);
    }
}

void WindowCatalog::orderRows(std::size_t ordered) {
    if (!panelSnapshot_) {
        return;
    }
    const auto &focused = focusedAtOpen_;
    const auto before = [&](const PanelWindowRow &x, const PanelWindowRow &y) {
        const bool xFocused = focused == x.window.token;
        const bool yFocused = focused == y.window.token;
        if (xFocused || yFocused) {
            return xFocused && !yFocused;
        }
        if (const int byName = unicode::naturalCompare(x.appName, y.appName)) {
            return byName < 0;
        }
        if (const int byTitle = unicode::naturalCompare(x.window.title, y.window.title)) {
            return byTitle < 0;
        }
        // The order of the bytes is the order of the upper-case texts.
        return x.window.token.rawValue < y.window.token.rawValue;
    };
    auto &rows = panelSnapshot_->rows;
    ordered = std::min(ordered, rows.size());
    const auto middle = rows.begin() + static_cast<std::ptrdiff_t>(ordered);
    // Both steps are stable, so the result is that of one stable sort of all rows.
    std::stable_sort(middle, rows.end(), before);
    std::inplace_merge(rows.begin(), middle, rows.end(), before);
}

} // namespace moorlane

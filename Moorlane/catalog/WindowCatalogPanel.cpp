// The window catalogue's panel operations and dock consumers.
#include "Moorlane/catalog/WindowCatalog.h"

#include <algorithm>

namespace moorlane {

// Closing first means the old rows are released and changed() has run before a new round starts.
// The returned id is fresh each time and comes back even when reading is not allowed; in that case
// no round begins under it.
Uuid WindowCatalog::openPanel(const std::optional<ProcessInstanceID> &initialFrontmost) {
    closePanel();
    const Uuid panelID = Uuid::random();
    if (readingAllowed()) {
        initialFrontmost_ = initialFrontmost;
        focusedAtOpen_.reset();
        nextRank_ = firstRank_;
        panelFilter_ = WindowSpatialFilter{};
        beginRound(panelID, CatalogAppSelection::page(0));
    }
    return panelID;
}

void WindowCatalog::closePanel() {
    stopRound();
    releasePanelRows();
    initialFrontmost_.reset();
    focusedAtOpen_.reset();
    nextRank_ = firstRank_;
    // Metadata outlives the panel only while a visible dock with a spatial filter still needs it.
    if (!hasVisibleDockDemand()) {
        clearMetadata();
    }
    changed();
}

void WindowCatalog::releasePanelRows() {
    WindowTokenSet tokens;
    // The exchange empties panelSnapshot_ before release() runs, while the moved-out snapshot
    // still supplies the tokens. Without a snapshot the token set stays empty.
    if (auto snapshot = std::exchange(panelSnapshot_, std::nullopt)) {
        for (const PanelWindowRow &row : snapshot->rows) {
            tokens.insert(row.window.token);
        }
    }
    release(tokens);
    updateExpiryWake();
}

void WindowCatalog::choose(const CatalogAppSelection &chosen, const WindowSpatialFilter &filter) {
    if (!panelSnapshot_ || !readingAllowed()) {
        return;
    }
    // A copy: a refresh may pass the snapshot's own selection, which is released below.
    const CatalogAppSelection selection = chosen;
    // Read before releasePanelRows() empties the snapshot. Reusing the id keeps the new round in
    // the same panel, and initialFrontmost_ and nextRank_ are not reset here as they are in
    // openPanel().
    const Uuid panelID = panelSnapshot_->panelID;
    stopRound();
    releasePanelRows();
    panelFilter_ = filter;
    beginRound(panelID, selection);
}

std::optional<WindowSwitchContext>
WindowCatalog::switchContext(const WindowActionToken &token) const {
    if (!readingAllowed() || !panelSnapshot_) {
        return std::nullopt;
    }
    for (const PanelWindowRow &row : panelSnapshot_->rows) {
        if (row.window.token == token) {
            // Captures the panel, selection, generations and filter in force now, so that
            // isCurrent() can later tell whether one of them has moved on. requestID is new per
            // call and takes no part in that comparison.
            return WindowSwitchContext{.requestID = Uuid::random(),
                                       .panelID = panelSnapshot_->panelID,
                                       .selectionID = panelSnapshot_->selectionID,
                                       .token = token,
                                       .process = row.window.process,
                                       .safetyGeneration = stamp_.safetyGeneration,
                                       .runtimeAccessGeneration = runtimeAccessGeneration_,
                                       .filter = panelFilter_};
        }
    }
    return std::nullopt;
}

bool WindowCatalog::isCurrent(const WindowSwitchContext &context) const {
    if (!readingAllowed() || !panelSnapshot_ || panelSnapshot_->panelID != context.panelID ||
        panelSnapshot_->selectionID != context.selectionID ||
        stamp_.safetyGeneration != context.safetyGeneration ||
        runtimeAccessGeneration_ != context.runtimeAccessGeneration ||
        panelFilter_ != context.filter || !hasProcess(context.process)) {
        return false;
    }
    // Matching ids and generations are not enough: removeWindow() takes a row out without changing
    // either id, so the row itself must still be listed.
    return std::any_of(
        panelSnapshot_->rows.begin(), panelSnapshot_->rows.end(), [&](const PanelWindowRow &row) {
            return row.window.token == context.token && row.window.process == context.process;
        });
}

void WindowCatalog::removeWindow(const WindowActionToken &shownToken) {
    // A copy: the caller may pass the token of a row itself, which the removal moves over.
    const WindowActionToken token = shownToken;
    if (!panelSnapshot_) {
        return;
    }
    auto &rows = panelSnapshot_->rows;
    const auto removed = std::remove_if(rows.begin(), rows.end(), [&](const PanelWindowRow &row) {
        return row.window.token == token;
    });
    // A token that is not shown ends here: nothing is released and changed() is not called.
    if (removed == rows.end()) {
        return;
    }
    rows.erase(removed, rows.end());
    release({token});
    updateExpiryWake();
    changed();
}

void WindowCatalog::setDockConsumers(const std::vector<CatalogDockConsumer> &consumers) {
    if (stopped_) {
        return;
    }
    consumers_.clear();
    for (const CatalogDockConsumer &consumer : consumers) {
        // When a dock id occurs twice, the later entry wins.
        consumers_.insert_or_assign(consumer.dockID, consumer);
    }
    // Tested after the map is rebuilt, because the demand is read from consumers_. Without demand,
    // metadata is kept only while a round exists and presence is available.
    if (hasVisibleDockDemand()) {
        requestMetadata();
    } else if (!round_ || !presenceAvailable()) {
        clearMetadata();
    }
    updateExpiryWake();
}

bool WindowCatalog::hasVisibleDockDemand() const {
    if (stopped_ || !granted_ || !presenceAvailable()) {
        return false;
    }
    return std::any_of(consumers_.begin(), consumers_.end(), [](const auto &entry) {
        return entry.second.visible && entry.second.filter.isSpatial();
    });
}

RunningAppFilterDecision WindowCatalog::decision(const ProcessInstanceID &process,
                                                 const Uuid &dockID) const {
    const auto found = consumers_.find(dockID);
    // Comes before the state checks, so a dock that is not registered, or whose filter is not
    // spatial, includes the app even when the catalogue is stopped.
    if (found == consumers_.end() || !found->second.filter.isSpatial()) {
        return RunningAppFilterDecision::include;
    }
    if (stopped_ || !granted_ || !presenceAvailable() || !metadata_ || !metadataFresh()) {
        return RunningAppFilterDecision::fallbackUnknown;
    }
    return WindowCatalogProjection::runningApp(process, metadata_->records, metadata_->status,
                                               stamp_, displays_, found->second.filter, now_());
}

} // namespace moorlane

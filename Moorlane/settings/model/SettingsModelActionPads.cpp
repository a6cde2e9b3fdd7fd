// The settings model's Action Pad editing: the action kinds the picker offers, tiles appended to a
// pad, the editor's request and its end (Cancel takes back what the editor changed), and the
// pad's orientation. Each change is one step of its own.
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "core/model/TabError.h"

namespace moorlane {

std::vector<DockActionKind> SettingsModelState::availableStreamDeckActions() const {
    // The backend's environment: the published copy follows it only a turn of the loop later.
    const RuntimeEnvironment environment = backend_.environment();
    std::vector<DockActionKind> kinds;
    for (const auto &entry : RawEnumTable<DockActionKind>::entries) {
        if (availability(entry.value, environment).kind() != Availability::Kind::unavailable) {
            kinds.push_back(entry.value);
        }
    }
    return kinds;
}

bool SettingsModelState::appendStreamDeckItem(const DockItem &item, const Uuid &dockID,
                                              const std::optional<ContentContext> &context) {
    const std::optional<DockConfig> dock = backend_.settings()->dock(dockID);
    if (!dock || !dock->isActionPad()) {
        return false;
    }
    if (item.action && availability(item.action->kind, backend_.environment()).kind() ==
                           Availability::Kind::unavailable) {
        return false;
    }
    return updateLayout(context, dockID, std::nullopt, [&item](DockLayout &layout) {
        const auto count = static_cast<std::int64_t>(layout.items.size());
        // A tile whose target the pad holds already adds nothing; only a full list refuses.
        if (!layout.insert(item.canonicalized(), count)) {
            throw TabError::capacityExceeded("items", DockLayout::maxItemsPerList, count + 1);
        }
    });
}

void SettingsModelState::setActionPadEditor(std::optional<ActionPadEditorRequest> request) {
    objectWillChange.send();
    actionPadEditor_ = std::move(request);
}

void SettingsModelState::openActionPadEditor(const Uuid &dockID) {
    const std::shared_ptr<const DockSettings> now = backend_.settings();
    const std::optional<DockConfig> dock = now->dock(dockID);
    if (!dock || !dock->isActionPad()) {
        return;
    }
    history_.sealLastStep();
    setActionPadEditor(ActionPadEditorRequest{.id = Uuid::random(),
                                              .dockID = dockID,
                                              .before = *now,
                                              .isNew = false,
                                              .beforeContent = shownContent(dockID)});
}

void SettingsModelState::finishActionPadEditor(bool cancelled) {
    if (!actionPadEditor_) {
        return;
    }
    const ActionPadEditorRequest request = std::move(*actionPadEditor_);
    setActionPadEditor(std::nullopt);
    history_.sealLastStep();
    if (!cancelled) {
        return;
    }
    const std::shared_ptr<const DockSettings> now = backend_.settings();
    if (request.isNew) {
        if (*now != request.before && !history_.undoSteps(request.before, *now)) {
            history_.mutate(std::nullopt,
                            [&](DockSettings &settings) { settings.removeDock(request.dockID); });
        }
        // The pad taken away, the dock chosen before it was added is the one shown again, not
        // whichever dock took the pad's place in the list.
        if (!backend_.settings()->dock(request.dockID) && request.selectedBefore &&
            backend_.settings()->dock(*request.selectedBefore)) {
            select(request.selectedBefore);
        }
        return;
    }
    if (*now == request.before || history_.undoSteps(request.before, *now)) {
        return;
    }
    // The list goes back by the tab the pad showed then: it may show another tab by now, whose
    // items must not be replaced by the first one's. A tab that is gone, or an address that no
    // longer holds, leaves the lists as they are.
    if (request.beforeContent) {
        const ContentContext &was = *request.beforeContent;
        try {
            const ContentContext following =
                now->context(was.setID, was.tabID, was.arrangement, was.store.effectiveURL,
                             was.arrangementGeneration);
            backend_.validate(following);
            const DockLayout earlier = request.before.layout(was);
            updateLayout(following, request.dockID, std::nullopt,
                         [&earlier](DockLayout &layout) { layout = earlier; });
        } catch (const std::exception &) {
            // The lists stay as they are; edge and rows still go back below.
        }
    }
    const std::optional<DockConfig> was = request.before.dock(request.dockID);
    if (!was) {
        return;
    }
    const std::optional<DockConfig> is = backend_.settings()->dock(request.dockID);
    if (!is || is->edge != was->edge || is->rows != was->rows) {
        history_.mutate(std::nullopt, [&](DockSettings &settings) {
            settings.updateDock(request.dockID, [&was](DockConfig &dock) {
                dock.edge = was->edge;
                dock.rows = was->rows;
            });
        });
    }
}

void SettingsModelState::setActionPadVertical(bool vertical, const Uuid &dockID) {
    const std::optional<DockConfig> dock = backend_.settings()->dock(dockID);
    if (!dock || !dock->isActionPad()) {
        return;
    }
    const bool isVertical = !isHorizontal(dock->edge);
    if (isVertical == vertical && !(dock->rows && *dock->rows > 1)) {
        return;
    }
    history_.mutate(std::nullopt, [&](DockSettings &settings) {
        settings.updateDock(dockID, [vertical](DockConfig &config) {
            config.edge = vertical ? DockEdge::left : DockEdge::bottom;
            config.rows.reset();
        });
    });
}

} // namespace moorlane

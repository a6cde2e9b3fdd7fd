// The settings model's operations for the Action Pad's views: which actions may be offered, and
// additions and orientation changes, each one undo step through the manager.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "core/model/TabError.h"

#include <exception>

namespace moorlane {

DockSettings SettingsModel::settings() const {
    const auto manager = manager_.lock();
    return manager ? manager->settings.value() : DockSettings{};
}

std::vector<DockActionKind> SettingsModel::availableStreamDeckActions() const {
    const auto manager = manager_.lock();
    const RuntimeEnvironment environment =
        manager ? manager->environment() : RuntimeEnvironment::unrestricted();
    std::vector<DockActionKind> kinds;
    for (const auto &entry : RawEnumTable<DockActionKind>::entries) {
        if (availability(entry.value, environment).kind() != Availability::Kind::unavailable) {
            kinds.push_back(entry.value);
        }
    }
    return kinds;
}

std::optional<ContentContext> SettingsModel::shownContent(const Uuid &dockID) const {
    return state_.shownContent(dockID);
}

bool SettingsModel::appendStreamDeckItem(const DockItem &item, const Uuid &dockID,
                                         const std::optional<ContentContext> &context) {
    const auto manager = manager_.lock();
    if (!manager) {
        return false;
    }
    const auto dock = manager->settings->dock(dockID);
    if (!dock || !dock->isActionPad()) {
        return false;
    }
    if (item.action && availability(item.action->kind, manager->environment()).kind() ==
                           Availability::Kind::unavailable) {
        return false;
    }
    if (manager->settings->isMirroringSystemDock(dockID)) {
        explainSystemDockMirror(dockID);
        return false;
    }
    if (!context) {
        manager->reportTabRejection(
            std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)), dockID);
        return false;
    }
    sealLastStep();
    return manager->change(context, dockID, [&item](DockLayout &layout) {
        const auto count = static_cast<std::int64_t>(layout.items.size());
        if (count >= DockLayout::maxItemsPerList) {
            throw TabError::capacityExceeded("items", DockLayout::maxItemsPerList, count + 1);
        }
        layout.items.push_back(item);
    });
}

void SettingsModel::announce(const std::string &text) {
    if (const auto manager = manager_.lock()) {
        manager->announce(text);
    }
}

void SettingsModel::setActionPadVertical(bool vertical, const Uuid &dockID) {
    const auto manager = manager_.lock();
    if (!manager) {
        return;
    }
    const auto dock = manager->settings->dock(dockID);
    if (!dock || !dock->isActionPad()) {
        return;
    }
    const bool isVertical = !isHorizontal(dock->edge);
    if (isVertical == vertical && !(dock->rows && *dock->rows >= 2)) {
        return;
    }
    sealLastStep();
    manager->edit([&](DockSettings &settings) {
        settings.updateDock(dockID, [vertical](DockConfig &config) {
            config.edge = vertical ? DockEdge::left : DockEdge::bottom;
            config.rows.reset();
        });
    });
}

void SettingsModel::explainSystemDockMirror(const Uuid &dockID) {
    state_.explainSystemDockMirror(dockID);
}

void SettingsModel::openActionPadEditor(const Uuid &dockID) {
    const auto manager = manager_.lock();
    if (!manager) {
        return;
    }
    const auto dock = manager->settings->dock(dockID);
    if (!dock || !dock->isActionPad()) {
        return;
    }
    sealLastStep();
    actionPadEditor_ = ActionPadEditorRequest{.id = Uuid::random(),
                                              .dockID = dockID,
                                              .before = manager->settings.value(),
                                              .isNew = false,
                                              .beforeContent = manager->shownContent(dockID)};
    didChange.send();
}

std::optional<Uuid> SettingsModel::addFreeDock(const std::string &displayUUID, const DockZone &zone,
                                               bool actionPad) {
    const auto manager = manager_.lock();
    if (!manager) {
        return std::nullopt;
    }
    const DockSettings kept = manager->settings.value();
    const std::optional<Uuid> added = state_.addFreeDock(displayUUID, zone, actionPad);
    if (!added) {
        return std::nullopt;
    }
    if (actionPad) {
        actionPadEditor_ = ActionPadEditorRequest{
            .id = Uuid::random(), .dockID = *added, .before = kept, .isNew = true};
        didChange.send();
    }
    return added;
}

void SettingsModel::finishActionPadEditor(bool cancelled) {
    if (!actionPadEditor_) {
        return;
    }
    const ActionPadEditorRequest request = std::move(*actionPadEditor_);
    actionPadEditor_.reset();
    sealLastStep();
    didChange.send();
    const auto manager = manager_.lock();
    if (!cancelled || !manager || manager->settings.value() == request.before) {
        return;
    }
    if (undoSteps(request.before, manager->settings.value())) {
        return;
    }
    if (request.isNew) {
        manager->edit([&](DockSettings &settings) { settings.removeDock(request.dockID); });
        return;
    }
    // The list goes back by the tab it belonged to: the pad may show another tab by now, whose
    // items must not be replaced by the first one's.
    if (request.beforeContent) {
        if (const auto now = manager->following(*request.beforeContent)) {
            try {
                const DockLayout earlier = request.before.layout(*request.beforeContent);
                sealLastStep();
                manager->change(now, request.dockID,
                                [&earlier](DockLayout &layout) { layout = earlier; });
            } catch (const std::exception &) {
                // The earlier list cannot be read back: the lists stay as they are.
            }
        }
    }
    const auto was = request.before.dock(request.dockID);
    const auto is = manager->settings->dock(request.dockID);
    if (was && is && (is->edge != was->edge || is->rows != was->rows)) {
        sealLastStep();
        manager->edit([&](DockSettings &settings) {
            settings.updateDock(request.dockID, [&was](DockConfig &config) {
                config.edge = was->edge;
                config.rows = was->rows;
            });
        });
    }
}

bool SettingsModel::updateLayout(const std::optional<ContentContext> &context, const Uuid &dockID,
                                 const std::optional<std::string> &coalescing,
                                 const std::function<void(DockLayout &)> &edit) {
    std::optional<MergeKey> key;
    if (coalescing) {
        key = MergeKey::text(*coalescing);
    }
    return context ? state_.updateLayout(context, dockID, key, edit)
                   : state_.updateShownTab(dockID, key, edit);
}

} // namespace moorlane

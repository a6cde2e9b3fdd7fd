// The settings model's operations for the Action Pad's views: which actions may be offered, and
// additions and orientation changes, each one undo step through the manager.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "core/model/TabError.h"

#include <exception>

namespace moorlane {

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
    const auto manager = manager_.lock();
    return manager ? manager->shownContent(dockID) : std::nullopt;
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
    if (const auto manager = manager_.lock()) {
        manager->explainMirror(dockID);
    }
}

} // namespace moorlane

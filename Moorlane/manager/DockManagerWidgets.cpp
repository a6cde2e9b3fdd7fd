// The information tiles' faces: the widget ticker's hooks, the redraw of faces in place when
// only load-like readings changed, and the refresh of action and weather tiles without a rebuild.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "Moorlane/widgets/WidgetTicker.h"

#include <functional>
#include <map>

namespace moorlane {

namespace {

// Weather and shelf tiles take their faces from their own stores, never from the ticker.
bool facedByStore(DockWidget kind) {
    return kind == DockWidget::weather || kind == DockWidget::shelf;
}

// Walks the tiles of every shown bar with `update`, which says whether it changed the tile, and
// brings each bar that changed in step once; true when any did.
bool updateShownTiles(const std::map<Uuid, std::shared_ptr<DockPanelController>> &controllers,
                      const std::function<bool(Tile &)> &update) {
    bool anyBar = false;
    for (const auto &[dockID, panel] : controllers) {
        if (panel->isParked) {
            continue;
        }
        DockBarView &bar = panel->barView();
        bool changed = false;
        for (Tile &tile : bar.tiles) {
            changed = update(tile) || changed;
        }
        if (changed) {
            bar.syncLayers();
            bar.syncAccessibility(false);
            anyBar = true;
        }
    }
    return anyBar;
}

} // namespace

void DockManager::setWidgetTicker(std::shared_ptr<WidgetTicker> ticker) {
    widgetTicker_ = std::move(ticker);
}

void DockManager::installWidgetHooks() {
    if (!widgetTicker_) {
        widgetTicker_ = WidgetTicker::system();
    }
    if (!widgetTicker_) {
        return;
    }
    const std::weak_ptr<DockManager> weak = weak_from_this();
    widgetTicker_->onChange = [weak] {
        if (const auto self = weak.lock(); self && !self->didShutDown_) {
            ++self->counters_.faceRebuilds;
            self->rebuildPanels();
        }
    };
    widgetTicker_->onLoadChange = [weak] {
        if (const auto self = weak.lock()) {
            self->refreshInformationFacesInPlace();
        }
    };
}

void DockManager::stopWidgetTicker() {
    if (widgetTicker_) {
        widgetTicker_->stop();
        widgetTicker_->onChange = nullptr;
        widgetTicker_->onLoadChange = nullptr;
    }
}

std::set<DockWidget> DockManager::shownWidgetKinds() const {
    std::set<DockWidget> shown;
    for (const auto &[dockID, panel] : controllers_) {
        if (panel->isParked) {
            continue;
        }
        for (const Tile &tile : panel->barView().tiles) {
            if (tile.widgetFace) {
                shown.insert(tile.widgetFace->widget);
            }
        }
    }
    return shown;
}

WidgetFace DockManager::widgetFace(DockWidget kind) const {
    if (widgetTicker_ && !facedByStore(kind)) {
        return widgetTicker_->face(kind);
    }
    return TileBuilder::placeholderFace(kind);
}

void DockManager::refreshInformationFacesInPlace() {
    if (didShutDown_ || !widgetTicker_) {
        return;
    }
    ++counters_.faceRedraws;
    const TileServices services = tileServices();
    updateShownTiles(controllers_, [&](Tile &tile) {
        if (!tile.widgetFace || facedByStore(tile.widgetFace->widget)) {
            return false;
        }
        WidgetFace face = widgetTicker_->face(tile.widgetFace->widget);
        if (face == *tile.widgetFace) {
            return false;
        }
        tile.iconKey = face.key();
        tile.icon = services.widgetImage ? services.widgetImage(face) : nullptr;
        tile.widgetFace = std::move(face);
        return true;
    });
}

void DockManager::refreshInformationTiles() {
    if (didShutDown_) {
        return;
    }
    const TileServices services = tileServices();
    const bool anyBar = updateShownTiles(controllers_, [&](Tile &tile) {
        const DockItem *item = tile.source.item ? &*tile.source.item : nullptr;
        if (item == nullptr ||
            !(item->kind == DockItemKind::action || item->widget == DockWidget::weather)) {
            return false;
        }
        std::optional<Tile> fresh = TileBuilder::informationTile(*item, services);
        if (!fresh || fresh->identity() != tile.identity() || fresh->slot != tile.slot ||
            fresh->signature() == tile.signature()) {
            return false;
        }
        tile = std::move(*fresh);
        return true;
    });
    if (anyBar) {
        barsDidRebuild.send();
    }
}

} // namespace moorlane

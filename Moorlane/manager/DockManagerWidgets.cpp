// The information tiles' faces: the widget ticker's hooks, the weather and shelf stores bound at
// start, the redraw of faces in place when only load-like readings changed, and the refresh of
// action, weather and shelf tiles without a rebuild.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "Moorlane/widgets/DockShelfStore.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "Moorlane/widgets/WidgetTicker.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"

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

// Every tile of the bars of panels that are not parked, bar after bar in dock order.
void forEachShownTile(const std::vector<DockConfig> &docks,
                      const std::map<Uuid, std::shared_ptr<DockPanelController>> &controllers,
                      const std::function<void(const Tile &)> &visit) {
    for (const DockConfig &dock : docks) {
        const auto panel = controllers.find(dock.id);
        if (panel == controllers.end() || panel->second->isParked) {
            continue;
        }
        for (const Tile &tile : panel->second->barView().tiles) {
            visit(tile);
        }
    }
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

void DockManager::setWeatherStore(std::shared_ptr<DockWeatherStore> store) {
    weatherStore_ = std::move(store);
}

void DockManager::setShelfStore(std::shared_ptr<DockShelfStore> store) {
    shelfStore_ = std::move(store);
}

DockShelfStore &DockManager::shelfStore() const {
    return shelfStore_ ? *shelfStore_ : DockShelfStore::shared();
}

void DockManager::bindStores() {
    const std::weak_ptr<DockManager> weak = weak_from_this();
    // Both hooks go quiet once the manager has shut down.
    const auto refresh = [weak] {
        if (const auto self = weak.lock(); self && !self->didShutDown_) {
            self->refreshInformationTiles();
        }
    };
    if (!weatherStore_) {
        weatherStore_ = DockWeatherStore::system();
    }
    if (weatherStore_) {
        DockWeatherStore::setShared(weatherStore_);
        weatherStore_->onChange = refresh;
    }
    DockShelfStore &shelf = shelfStore();
    // Beside the settings file; a file that cannot be read whole is kept, never overwritten.
    shelf.bind(settingsURL_.parent_path() / DockShelfStore::fileName);
    shelf.onChange = refresh;
}

void DockManager::releaseStores() {
    if (weatherStore_) {
        weatherStore_->update({}, false);
        weatherStore_->onChange = nullptr;
    }
    shelfStore().onChange = nullptr;
}

std::vector<DockItem> DockManager::shownItems() const {
    std::vector<DockItem> items;
    forEachShownTile(settings->docks, controllers_, [&](const Tile &tile) {
        if (tile.source.item) {
            items.push_back(*tile.source.item);
        }
    });
    return items;
}

std::set<DockWidget> DockManager::shownWidgetKinds() const {
    std::set<DockWidget> shown;
    forEachShownTile(settings->docks, controllers_, [&](const Tile &tile) {
        if (tile.widgetFace) {
            shown.insert(tile.widgetFace->widget);
        }
    });
    return shown;
}

WidgetFace DockManager::widgetFace(DockWidget kind) const {
    if (widgetTicker_ && !facedByStore(kind)) {
        return widgetTicker_->face(kind);
    }
    return TileBuilder::placeholderFace(kind);
}

WidgetFace DockManager::widgetFace(DockWidget kind, const DockItem &item) const {
    if (kind == DockWidget::weather && weatherStore_) {
        const platform::Clock *clock = platform::Platform::current().clock.get();
        return weatherStore_->face(item, clock != nullptr ? clock->wall() : 0);
    }
    if (kind == DockWidget::shelf) {
        return shelfStore().face(item);
    }
    return widgetFace(kind);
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
        // A shelf tile too, so that files dropped on it show their count at once.
        if (item == nullptr ||
            !(item->kind == DockItemKind::action || item->widget == DockWidget::weather ||
              item->widget == DockWidget::shelf)) {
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

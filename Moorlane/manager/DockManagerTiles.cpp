// The tiles of each dock from the tile builder, and what the builder asks of the manager: the
// icon cache, where items are, the Trash state, badges and the window catalogue's verdicts.
#include "Moorlane/docks/WidgetArtwork.h"
#include "Moorlane/manager/DockManager.h"

#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/manager/GroupIcons.h"
#include "Moorlane/manager/IconCache.h"
#include "Moorlane/manager/ManagerAppIconsHost.h"
#include "Moorlane/previews/WindowViewFeature.h"
#include "Moorlane/stacks/StackIconProvider.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/tiles/FileFactsCache.h"
#include "Moorlane/tiles/LinkArtwork.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/MainLoop.h"
#include "platform/runtime/Queues.h"

namespace moorlane {

// Creates the cache on first use, once files, queues and the main loop all exist. Until then it
// returns null and the next call tries again. The pointer is borrowed: fileFacts_ keeps ownership.
FileFactsCache *DockManager::fileFacts() {
    if (!fileFacts_) {
        platform::Platform &platform = platform::Platform::current();
        if (!platform.files || !platform.queues || !platform.mainLoop) {
            return nullptr;
        }
        // The manager owns the cache, so a strong pointer in its callback could keep the manager
        // alive through its own member. With the weak one, a callback that arrives after the
        // manager is gone does nothing.
        std::weak_ptr<DockManager> weak = weak_from_this();
        fileFacts_ =
            FileFactsCache::make(*platform.files, platform.queues->serial("Moorlane.FileFacts"),
                                 *platform.mainLoop, [weak] {
                                     if (const auto self = weak.lock()) {
                                         self->scheduleRebuild();
                                     }
                                 });
    }
    return fileFacts_.get();
}

// Gives the tile builder its lookups as callbacks, put together anew on each call. Most go to
// shared caches without touching the manager; widgetFace is the one that calls back into it.
TileServices DockManager::tileServices() const {
    TileServices services;
    services.resolvedURL = [](const DockItem &item) { return ItemFactory::resolvedURL(item); };
    services.bundleIdentifier = [](const Path &path) {
        return BundleIdentifiers::identifier(path);
    };
    services.icon = [](const Path &path) { return IconCache::shared().icon(path); };
    services.trashIcon = [](bool full) { return IconCache::trashIcon(full); };
    services.groupIcon = [](const DockItem &group, const DockSettings *appIcons) {
        GroupIcons::CustomIcons custom;
        if (appIcons) {
            // The settings are captured as a bare pointer and custom is a local passed by address,
            // so both serve only the GroupIcons call below and must not be kept after it.
            custom = [appIcons](const DockItem &member) -> std::optional<GroupIcons::CustomIcon> {
                auto icon = cachedCustomIcon(member, *appIcons);
                if (!icon) {
                    return std::nullopt;
                }
                return GroupIcons::CustomIcon{std::move(icon->image), std::move(icon->key)};
            };
        }
        // Null instead of an empty function tells GroupIcons that no custom icons were asked for.
        auto [image, key] = GroupIcons::icon(group, appIcons ? &custom : nullptr);
        return TileServices::KeyedImage{std::move(image), std::move(key)};
    };
    services.stackIcon = [](const Uuid &itemID, const std::optional<ContentContext> &content,
                            const Path &folder) -> std::optional<TileServices::KeyedImage> {
        auto picture = StackIconProvider::shared().icon(itemID, content, folder);
        if (!picture) {
            return std::nullopt;
        }
        return TileServices::KeyedImage{std::move(picture->image), std::move(picture->key)};
    };
    services.customAppIcon = [](const DockItem &item, const DockSettings &settings) {
        return cachedCustomIcon(item, settings);
    };
    services.linkImage = [](const Url &url) { return LinkArtwork::image(url); };
    services.frontmostPID = []() -> std::optional<std::int32_t> {
        // Gives no PID both when there is no workspace service and when no app is frontmost.
        const auto &workspace = platform::Platform::current().workspace;
        const auto front = workspace ? workspace->frontmost() : nullptr;
        return front ? std::optional<std::int32_t>(front->pid()) : std::nullopt;
    };
    // Reads the member directly, because this const method cannot call fileFacts() to create the
    // cache. It is null until that has succeeded once.
    services.files = fileFacts_.get();
    services.actionPresentation = [](const DockAction &action,
                                     std::optional<std::int32_t> targetPID) {
        return DockActionServices::shared().presentation(action, targetPID);
    };
    // Whoever holds the services may outlast the manager; the widget callback then draws a
    // placeholder face.
    const std::weak_ptr<const DockManager> weak = weak_from_this();
    services.widgetFace = [weak](DockWidget kind, const DockItem &item) {
        const auto self = weak.lock();
        return self ? self->widgetFace(kind, item) : TileBuilder::placeholderFace(kind);
    };
    services.widgetImage = [](const WidgetFace &face) { return WidgetArtwork::image(face); };
    services.actionImage = [](const std::string &symbolName, bool available,
                              const std::string &description) {
        return WidgetArtwork::actionImage(symbolName, available, description);
    };
    return services;
}

std::vector<Tile> DockManager::tiles(const Uuid &dockID) const {
    const std::vector<Tile::App> running =
        seams.runningAppsProvider ? seams.runningAppsProvider() : std::vector<Tile::App>{};
    return tiles(dockID, settings.value(), running);
}

// The dock, its appearance and the custom icons come from the settings passed in, while the
// layout, badges, Trash state and tab content are asked of the manager itself. An unknown dock
// yields no tiles.
std::vector<Tile> DockManager::tiles(const Uuid &dockID, const DockSettings &current,
                                     const std::vector<Tile::App> &running) const {
    const auto dock = current.dock(dockID);
    if (!dock) {
        return {};
    }
    // Window tiles need the dock's wish, the window tracking capability and the feature itself. If
    // one is lacking, the dock falls through to its ordinary tiles.
    if (dock->wantsWindowView() && environment().usable(Capability::windowTracking).isAvailable()) {
        if (const std::shared_ptr<WindowViewFeature> view = windowView()) {
            return view->tiles(*dock, tileServices());
        }
    }
    TileBuilder::Input input{.layout = displayedLayout(dockID), .running = running};
    input.showRunning = WindowCatalogFeature::showsRunningApps(current, dockID);
    if (current.effectiveAppearance(dockID).showBadges) {
        input.badges = badges_;
    }
    input.trashFull = trashFull_;
    input.disabledBadgeBundleIDs = current.disabledBadgeBundleIDs;
    // A dock that mirrors the system Dock gets no tab address, so its tiles carry no content to
    // edit against.
    if (dock->mirrorsSystemDock != true) {
        input.content = shownContent(dockID);
    }
    // Borrowed: the input is used up by TileBuilder below, while the settings are still alive.
    input.appIcons = &current;
    const std::shared_ptr<WindowCatalogFeature> catalog = windowCatalogFeature();
    // Without a catalogue each extra running app is let in. The lambda holds a shared pointer, so
    // the catalogue lives as long as the lambda does.
    input.includeRunningExtra = [catalog, dockID](const Tile::App &app) {
        return !catalog || catalog->includeExtra(*app, dockID);
    };
    return TileBuilder::tiles(input, tileServices());
}

} // namespace moorlane

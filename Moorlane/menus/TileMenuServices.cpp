/*
 * Fills the table of functions through which a tile's menu reaches the rest of the application.
 * Group and folder entries ask the manager for its stacks feature at the moment they are called,
 * so the table need not be rebuilt when that feature comes or goes. Without it, opening a folder
 * and making a tile have their own fallback, while the group operations do nothing or answer
 * false. The default functions capture nothing and take the manager as an argument where they need
 * it.
 */
#include "Moorlane/menus/TileMenuServices.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/FamilyOpens.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "Moorlane/widgets/InformationWidgetMenu.h"
#include "Moorlane/widgets/WidgetActions.h"
#include "core/model/DockLayout.h"
#include "foundation/RawEnum.h"
#include "platform/Platform.h"
#include "platform/desktop/Workspace.h"

namespace moorlane {

TileMenuServices TileMenuServices::system() {
    TileMenuServices services;
    services.openInFinder = [](DockManager &manager, const Uuid &dockID, const Path &folder) {
        // The stacks feature's, with the action interceptor and both failure texts.
        if (const auto stacks = manager.stacks()) {
            stacks->openInFinder(folder);
            return;
        }
        // Reached only without the stacks feature. A missing workspace and a refused open end in
        // the same report, which names just the last part of the path: “Work” for /a/Work.
        platform::Workspace *workspace = platform::Platform::current().workspace.get();
        if (!workspace || !workspace->open(Url::fileURL(folder.native()))) {
            manager.report(formatText("Finder could not open “%@”.", {folder.filename().string()}),
                           dockID, false);
        }
    };
    services.addToGroup = [](DockManager &manager, const DragPayload &payload, const Uuid &groupID,
                             const Uuid &dockID, std::optional<std::int64_t> index,
                             const std::optional<ContentContext> &context, bool copy) {
        const auto stacks = manager.stacks();
        return stacks && stacks->add(payload, groupID, dockID, index, context, copy);
    };
    services.editGroup = [](DockManager &manager, const Uuid &groupID, const Uuid &dockID,
                            const std::optional<ContentContext> &context) {
        if (const auto stacks = manager.stacks()) {
            stacks->editGroup(groupID, dockID, context);
        }
    };
    services.openAll = [](DockManager &manager, const DockItem &group, const Uuid &dockID) {
        if (const auto stacks = manager.stacks()) {
            stacks->openAll(group, dockID);
        }
    };
    services.quitAll = [](DockManager &manager, const DockItem &group) {
        if (const auto stacks = manager.stacks()) {
            stacks->quitAll(group);
        }
    };
    services.tile = [](DockManager &manager, const DockItem &item,
                       const std::optional<std::string> &title) {
        if (const auto stacks = manager.stacks()) {
            return stacks->tile(item, title);
        }
        // The layout holds this single item and showRunning is off, which is what lets the front
        // tile below stand for the item.
        TileBuilder::Input input{.layout = DockLayout({item})};
        input.running = manager.seams.runningAppsProvider ? manager.seams.runningAppsProvider()
                                                          : std::vector<Tile::App>{};
        input.showRunning = false;
        std::vector<Tile> tiles = TileBuilder::tiles(input, manager.tileServices());
        // When the builder makes no tile, the caller still gets one that carries the item's
        // source, so it needs no empty case.
        Tile tile = tiles.empty() ? Tile{.source = Tile::Source::ofItem(item)} : tiles.front();
        // Tests for presence, not content: an empty title replaces the tile's own as well.
        if (title) {
            tile.title = *title;
        }
        return tile;
    };
    services.canQuitApps = [](DockManager &manager) {
        const auto stacks = manager.stacks();
        return stacks && stacks->canQuitApps();
    };
    services.widgetEntries = [](DockManager &manager, platform::Menu &menu, DockWidget widget) {
        InformationWidgetMenu::append(menu, widget, manager.widgetTicker());
    };
    services.widgetCanOpen = [](DockWidget widget) { return WidgetActions::canOpen(widget); };
    services.actionPresentation = [](DockManager &manager, const DockAction &action) {
        const TileServices tiles = manager.tileServices();
        // Without a presentation service the raw name of the action's kind serves as the title
        // key.
        if (!tiles.actionPresentation) {
            return DockActionPresentation{.titleKey = std::string(rawValue(action.kind))};
        }
        return tiles.actionPresentation(action,
                                        tiles.frontmostPID ? tiles.frontmostPID() : std::nullopt);
    };
    services.openURL = [](const Url &url) { FamilyOpens::openURL(url); };
    return services;
}

TileMenuServices &TileMenuServices::current() {
    // Built on the first call and shared from then on. Because a reference is returned, an
    // assignment reaches later callers; a copy keeps the functions it was taken with.
    static TileMenuServices services = system();
    return services;
}

} // namespace moorlane

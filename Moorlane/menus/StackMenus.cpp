/*
 * Builds the context menu of a cell in a stack panel and hands the manager the closures that show
 * it and quit applications. An entry gets file commands; a member of a group gets either its
 * running application's windows and actions or a plain "Open", followed by the commands for its
 * file and its place in the group. The handlers made here hold the panel and the manager weakly
 * and carry copies of the cell, context and identifiers, so a choice does nothing once the object
 * it needs is gone.
 */
#include "Moorlane/menus/StackMenus.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/menus/MenuParts.h"
#include "Moorlane/menus/RunningAppEntries.h"
#include "Moorlane/stackpanel/StackCell.h"
#include "Moorlane/stackpanel/StackPanelController.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "core/model/TabError.h"
#include "core/settings/DockSettings.h"
#include "platform/input/Menus.h"

#include <limits>

namespace moorlane::StackMenus {

namespace {

using platform::MenuItemState;

void addAction(platform::Menu &menu, const char *title, bool enabled,
               ActionMenuItem::Handler handler) {
    menu.insert(ActionMenuItem::make(StringTables::lookup(title), MenuItemState::off, enabled,
                                     nullptr, std::move(handler)),
                menu.items.size());
}

ActionMenuItem::Handler opener(const std::weak_ptr<StackPanelController> &panel,
                               const StackCell &cell) {
    return [panel, cell] {
        if (const auto live = panel.lock()) {
            live->activate(cell);
        }
    };
}

ActionMenuItem::Handler revealer(const std::weak_ptr<StackPanelController> &panel,
                                 const StackCell &cell) {
    return [panel, cell] {
        // Locked for the whole closure, so the panel outlives its own closing and its callback can
        // still be called afterwards. Without a location nothing happens, and the panel stays
        // open.
        const auto live = panel.lock();
        if (!live || !cell.url) {
            return;
        }
        // Closed first, so that the viewer comes forward over no panel.
        live->close(StackDismissReason::chosen);
        if (live->revealInFinder) {
            live->revealInFinder(*cell.url);
        }
    };
}

const DockItem *memberOf(const DockItem &group, const Uuid &id) {
    for (const DockItem &member : group.groupMembers()) {
        if (member.id == id) {
            return &member;
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<platform::Menu> entryMenu(const StackCell &cell,
                                          const std::shared_ptr<StackPanelController> &panel,
                                          const DockItem &item, const Uuid &dockID,
                                          const std::shared_ptr<DockManager> &manager) {
    if (cell.role.kind == StackCell::Role::Kind::finder || !panel || !manager) {
        return nullptr;
    }
    auto menu = std::make_shared<platform::Menu>();
    menu->autoenablesItems = false;
    const std::weak_ptr<StackPanelController> weakPanel = panel;
    // Read once while the menu is built, so the commands act on the content the panel showed then,
    // even if the panel has changed or gone by the time of the choice.
    const std::optional<ContentContext> context = panel->contentContext();
    // Held weakly: a menu kept after the manager is gone must not keep it.
    const std::weak_ptr<DockManager> weakManager = manager;

    if (cell.role.kind == StackCell::Role::Kind::entry) {
        addAction(*menu, "Open", true, opener(weakPanel, cell));
        addAction(*menu, "Show in Finder", cell.url.has_value(), revealer(weakPanel, cell));
        if (cell.url && !cell.isBroken) {
            const Path location = *cell.url;
            addAction(*menu, "Add to Dock", true, [weakManager, location, context, dockID] {
                if (const auto owner = weakManager.lock()) {
                    owner->addItems({location}, context, std::numeric_limits<std::int64_t>::max(),
                                    dockID);
                }
            });
        }
        return menu;
    }

    // A member of a group: a running application shows its own items in place of "Open".
    Tile::App running;
    // running stays null when the member is no longer in the group, is not an application, or no
    // provider is set; the plain "Open" is then shown.
    if (const DockItem *member = memberOf(item, cell.role.memberID);
        member && member->kind == DockItemKind::app && manager->seams.runningAppsProvider) {
        running =
            TileBuilder::runningApp(*member, ItemFactory::resolvedURL(*member),
                                    manager->seams.runningAppsProvider(), manager->tileServices());
    }
    if (running) {
        // Windows only: with false the entries getter keeps its empty default, and no late-entries
        // delegate is put on this menu.
        const DockMenus::AppReads reads = DockMenus::startReads(running, false, nullptr);
        DockMenus::addRunningAppWindows(*menu, running, reads);
        DockMenus::addRunningAppActions(*menu, running);
    } else {
        addAction(*menu, "Open", !cell.isBroken, opener(weakPanel, cell));
    }
    MenuParts::addSeparator(*menu);
    // Unlike an entry's command above, this one is also disabled for a broken member that still
    // has a location.
    addAction(*menu, "Show in Finder", cell.url && !cell.isBroken, revealer(weakPanel, cell));
    // Only the identifiers are kept, since item is a reference that may not outlast this call.
    const Uuid memberID = cell.role.memberID;
    const Uuid groupID = item.id;
    addAction(*menu, "Remove from Group", true, [weakManager, context, dockID, memberID, groupID] {
        const auto owner = weakManager.lock();
        // Asked at the choice, since editing may have been refused after the menu was built.
        if (!owner || owner->refusesEditing(dockID)) {
            return;
        }
        if (!context) {
            owner->reportTabRejection(
                std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)), dockID);
            return;
        }
        // A failure of the update is reported for this dock instead of leaving the handler as an
        // exception.
        try {
            owner->updateLayout(*context, [memberID, groupID](DockLayout &layout) {
                layout.removeMember(memberID, groupID);
            });
        } catch (...) {
            owner->reportTabRejection(std::current_exception(), dockID);
        }
    });
    return menu;
}

void install(const std::shared_ptr<DockManager> &manager) {
    // The closure below is stored in the manager itself; a strong pointer in it would form a cycle
    // and keep the manager from being freed.
    const std::weak_ptr<DockManager> weak = manager;
    manager->applicationQuitter = [](const Tile::App &app) { return DockMenus::quitter(app); };
    manager->stackEntryMenu = [weak](const StackCell &cell,
                                     const std::shared_ptr<StackPanelController> &panel,
                                     const DockItem &item, const Uuid &dockID) {
        const auto owner = weak.lock();
        return owner ? entryMenu(cell, panel, item, dockID, owner) : nullptr;
    };
}

} // namespace moorlane::StackMenus

// The tile's own block of its context menu. Everything an entry does is decided by what was known
// when the menu was built (the manager, the dock, the content it showed, the tile and its item),
// captured by value; the list is changed only through the manager's guarded edit on that content.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/DragPayload.h"
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/menus/MenuParts.h"
#include "Moorlane/menus/RunningAppEntries.h"
#include "Moorlane/menus/TileMenuServices.h"
#include "Moorlane/menus/TrashActions.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/ItemChooser.h"
#include "Moorlane/support/ItemFactory.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/LinkActions.h"
#include "Moorlane/tiles/LinkEditor.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "Moorlane/tiles/Tile.h"
#include "Moorlane/tiles/TileBuilder.h"
#include "core/model/DockLayout.h"
#include "foundation/RawEnum.h"
#include "foundation/TextHygiene.h"

#include <utility>

namespace moorlane {

namespace {

using platform::MenuItemState;

// What every entry of one tile block holds: the values of the call that built it. The manager is
// held weakly: a menu a host keeps after it closed must not keep the manager past the platform it
// stands on, and an entry chosen after the manager ended does nothing.
struct TileBlock {
    std::weak_ptr<DockManager> manager;
    Uuid dockID;
    // May be empty. It is passed on as it is, and the manager's edit decides what to do without
    // content.
    std::optional<ContentContext> bound;
    // A copy, not a reference: entries run long after the call that received the tile has
    // returned.
    Tile tile;

    // Runs `action` on the manager while it lives.
    template <typename Action> void with(Action &&action) const {
        // The locked pointer lives until `action` returns, so the manager cannot end in the middle
        // of it, even if the action drops other references to it.
        if (const std::shared_ptr<DockManager> owner = manager.lock()) {
            action(*owner);
        }
    }
    // The guarded edit: refused quietly for a dock that refuses editing, reported without
    // content, and reported when the content changed since the menu was built.
    void edit(const DockSettings::LayoutEdit &layoutEdit) const {
        with([&](DockManager &owner) { owner.change(bound, dockID, layoutEdit); });
    }
    // Changes the item with that ID in place.
    void change(const Uuid &itemID, const DockMenus::ItemEdit &itemEdit) const {
        // The edit is copied into the layout closure together with the ID. The item is looked up
        // again by that ID, because positions and references from build time may no longer fit.
        edit([itemID, itemEdit](DockLayout &layout) { layout.update(itemID, itemEdit); });
    }
    void remove(const Uuid &itemID) const {
        edit([itemID](DockLayout &layout) { layout.remove(itemID); });
    }
    void launch(const Tile &launched) const {
        with([&](DockManager &owner) { owner.launch(launched, dockID, false); });
    }
    // As a click on the tile would, when the dock is shown.
    void activate() const {
        with([&](DockManager &owner) {
            // A dock may exist without a controller, and then nothing happens. The tile is found
            // by its identity, so the bar acts on its own current tile rather than on the copy
            // held here.
            if (const auto controller = owner.controller(dockID)) {
                controller->barView().activateTile(tile.identity(), {},
                                                   ActivationContext::Source::click);
            }
        });
    }
};

// `title` is a key for the string table, not finished text. Titles that carry a name, such as a
// group's or an application's, are made with ActionMenuItem::make instead.
void addTileEntry(platform::Menu &menu, std::string_view title, std::function<void()> handler,
                  bool enabled = true, MenuItemState state = MenuItemState::off) {
    menu.items.push_back(ActionMenuItem::make(StringTables::lookup(title), state, enabled, nullptr,
                                              std::move(handler)));
}

void addRemoveFromDock(platform::Menu &menu, const TileBlock &block, const DockItem &item) {
    addTileEntry(menu, "Remove from Dock", [block, id = item.id] { block.remove(id); });
}

// The item edits of the stack option submenus, bound to this item.
DockMenus::ChangeItem itemChange(const TileBlock &block, const DockItem &item) {
    // Turns an edit of an item into a guarded edit of the layout. The style and tint menus thus
    // need to know neither the manager nor the dock, and a stale menu is still refused.
    return
        [block, id = item.id](const DockMenus::ItemEdit &itemEdit) { block.change(id, itemEdit); };
}

// Serves two cases: a tile with an item in the list, and a tile without one, such as an
// application that is merely running. The presence of `item` decides which entries make sense.
void addApplicationBlock(platform::Menu &menu, const TileBlock &block, DockManager &manager) {
    const Tile &tile = block.tile;
    const std::optional<DockItem> &item = tile.source.item;

    if (tile.runningApp) {
        // Late entries become undo steps of edit mode like the rest of the menu.
        DockMenus::addRunningAppEntries(
            menu, tile.runningApp,
            [weak = block.manager, dockID = block.dockID](platform::Menu &late) {
                const auto manager = weak.lock();
                if (const auto editing = manager ? manager->editMode() : nullptr) {
                    editing->adopt(late, dockID);
                }
            });
    }
    platform::Menu &options = MenuParts::addSubmenu(menu, StringTables::lookup("Options"));
    // The same title works as a switch. For an item in the list it is checked and choosing it
    // removes the item; otherwise it is unchecked and choosing it pins the tile to the dock.
    if (item) {
        addTileEntry(
            options, "Keep in Dock", [block, id = item->id] { block.remove(id); }, true,
            MenuItemState::on);
    } else {
        addTileEntry(options, "Keep in Dock", [block] {
            // Pinning needs the whole tile, since there is no item ID yet. The bound content goes
            // along so that the change is still tied to the list the menu was built for.
            block.with(
                [&](DockManager &owner) { owner.pin(block.tile, block.dockID, block.bound); });
        });
    }
    MenuParts::addSeparator(options);
    // A missing application is passed as having no URL, although the tile may still carry its old
    // path.
    DockMenus::addShowInFinder(options, tile.isMissing ? std::nullopt : tile.url);
    MenuParts::addSeparator(menu);

    // A running application gets its own actions in place of "Open". For one that is not running,
    // "Open" is disabled when its file is missing.
    if (tile.runningApp) {
        DockMenus::addRunningAppActions(menu, tile.runningApp);
    } else {
        addTileEntry(
            menu, "Open", [block] { block.launch(block.tile); }, !tile.isMissing);
    }

    // Everything below addresses an item of the list by its ID, so a tile without an item ends
    // here.
    if (!item) {
        return;
    }
    MenuParts::addSeparator(menu);
    menu.items.push_back(ActionMenuItem::make(
        formatText("New Group with “%@”", {tile.title}), MenuItemState::off, true, nullptr,
        [block, id = item->id] {
            block.edit([id](DockLayout &layout) {
                // A member of a group is no top-level item: nothing to group then.
                if (const auto index = layout.index(id)) {
                    // The group takes the index the item has at the time of the edit. An item
                    // found at index 3 gives a group placed at 3, with that item as its only
                    // member and no name.
                    layout.makeGroup(std::nullopt, {id}, static_cast<std::int64_t>(*index));
                }
            });
        }));
    // The chooser runs first and the edit afterwards. If the list changes while the chooser is
    // open, the edit is refused, because it still carries the content of build time.
    addTileEntry(menu, "Bundle with…", [block, id = item->id] {
        std::vector<DockItem> apps;
        for (const Path &url :
             ItemChooser::chooseItems(StringTables::lookup("Choose Apps to Bundle"))) {
            DockItem chosen = ItemFactory::item(url);
            // Folders and files can be picked too, so only what the factory recognises as an
            // application is kept.
            if (chosen.kind == DockItemKind::app) {
                apps.push_back(std::move(chosen));
            }
        }
        // Covers both a cancelled chooser and a choice without any application; no edit is made,
        // so nothing is added to an undo history.
        if (apps.empty()) {
            return;
        }
        block.edit([id, apps](DockLayout &layout) { layout.makeBundle(id, apps, std::nullopt); });
    });

    std::vector<const DockItem *> groups;
    for (const DockItem &candidate : manager.displayedLayout(block.dockID).items) {
        if (candidate.kind == DockItemKind::group) {
            groups.push_back(&candidate);
        }
    }
    // Checked before the submenu is created, so that no empty "Add to Group" appears.
    if (groups.empty()) {
        return;
    }
    platform::Menu &targets = MenuParts::addSubmenu(menu, StringTables::lookup("Add to Group"));
    // Describes the move as if the tile had been dragged onto the group. The source content is the
    // bound content, the same value that is passed as the target's below, since both ends lie in
    // this dock.
    const DragPayload payload{
        .dockID = block.dockID, .itemID = item->id, .path = item->path, .source = block.bound};
    for (const DockItem *group : groups) {
        // The handler keeps the group's ID and not the pointer, which is valid only while the menu
        // is being built. Groups without a name share the general title.
        targets.items.push_back(ActionMenuItem::make(
            group->name ? *group->name : StringTables::lookup("Group"), MenuItemState::off, true,
            nullptr, [block, payload, groupID = group->id] {
                block.with([&](DockManager &owner) {
                    TileMenuServices::current().addToGroup(owner, payload, groupID, block.dockID,
                                                           std::nullopt, block.bound, false);
                });
            }));
    }
}

void addSortSection(platform::Menu &menu, const TileBlock &block, const DockItem &item) {
    const StackSortKey current = item.effectiveSortKey();
    for (const auto &[key, raw] : RawEnumTable<StackSortKey>::entries) {
        menu.items.push_back(ActionMenuItem::make(title(key), MenuParts::checked(key == current),
                                                  true, nullptr, [block, id = item.id, key = key] {
                                                      // The key's natural direction applies again.
                                                      block.change(id, [key](DockItem &edited) {
                                                          edited.sortKey = key;
                                                          // Without this reset a direction chosen for the old
                                                          // key would carry over to the new one.
                                                          edited.sortAscending.reset();
                                                      });
                                                  }));
    }
    MenuParts::addSeparator(menu);
    // Computed from the item the menu saw, so choosing it twice from one menu does not flip back.
    const bool ascending = item.effectiveSortAscending();
    // The mark means "against the key's natural direction", not "descending". For a naturally
    // ascending key shown ascending, the mark is off and choosing stores false; shown descending,
    // it is on and choosing stores true.
    addTileEntry(
        menu, "Reverse Order",
        [block, id = item.id, ascending] {
            block.change(id, [ascending](DockItem &edited) { edited.sortAscending = !ascending; });
        },
        true, MenuParts::checked(ascending != naturallyAscending(current)));
}

// The sort, style and colour entries change the stored item through the guarded edit, while the
// two Finder entries work only on the tile's URL.
void addFolderBlock(platform::Menu &menu, const TileBlock &block, const DockItem &item) {
    const std::optional<Path> &url = block.tile.url;
    addTileEntry(
        menu, "Open in Finder",
        [block, url] {
            // The entry is disabled without a URL; the test here also keeps the closure from
            // reading an empty value.
            if (url) {
                block.with([&](DockManager &owner) {
                    TileMenuServices::current().openInFinder(owner, block.dockID, *url);
                });
            }
        },
        url.has_value());
    addSortSection(MenuParts::addSubmenu(menu, StringTables::lookup("Sort by")), block, item);

    platform::Menu &display = MenuParts::addSubmenu(menu, StringTables::lookup("Display as"));
    for (const auto &[icon, raw] : RawEnumTable<StackTileIcon>::entries) {
        // Any icon other than the standard one is titled "Stack", so a further value of the
        // enumeration would need its own title here.
        addTileEntry(
            display, icon == StackTileIcon::standard ? "Folder" : "Stack",
            [block, id = item.id, icon = icon] {
                block.change(id, [icon](DockItem &edited) { edited.tileIcon = icon; });
            },
            true, MenuParts::checked(icon == item.effectiveTileIcon()));
    }
    DockMenus::addStyleMenu(menu, item, itemChange(block, item));
    DockMenus::addTintMenu(menu, item, itemChange(block, item));
    DockMenus::addShowInFinder(menu, url);
    addRemoveFromDock(menu, block, item);
}

void addFileBlock(platform::Menu &menu, const TileBlock &block, const DockItem &item) {
    addTileEntry(menu, "Open", [block] {
        // Without a URL the choice has no effect. The file is opened through the manager with the
        // dock's ID, not directly.
        if (block.tile.url) {
            block.with([&](DockManager &owner) { owner.openFile(*block.tile.url, block.dockID); });
        }
    });
    DockMenus::addShowInFinder(menu, block.tile.url);
    addRemoveFromDock(menu, block, item);
}

// The title of a bundle's member: its name, else its file's name without extension.
std::string bundleMemberTitle(const DockItem &member) {
    // A given name is used unchanged. Only a name taken from the file system passes through the
    // text cleaning at the end.
    if (member.name) {
        return *member.name;
    }
    const std::optional<Path> url = ItemFactory::resolvedURL(member);
    // The stem drops the last extension, so "Editor.app" becomes "Editor". A member whose file
    // cannot be resolved yields the cleaned form of an empty text.
    return TextHygiene::display(url ? url->filename().stem().string() : std::string());
}

void addGroupBlock(platform::Menu &menu, const TileBlock &block, DockManager &manager,
                   const DockItem &item) {
    // Used for the bundle's list and to decide whether "Open All" is enabled. The opening itself
    // receives the whole group and not this selection.
    std::vector<DockItem> apps;
    for (const DockItem &member : item.groupMembers()) {
        if (member.kind == DockItemKind::app) {
            apps.push_back(member);
        }
    }
    const bool bundle = item.isBundle();
    if (bundle) {
        MenuParts::addHeading(menu, StringTables::lookup("Apps in this Bundle"));
        // The provider may be unset. The list is then empty and the members are matched against no
        // running application.
        const std::vector<Tile::App> running = manager.seams.runningAppsProvider
                                                   ? manager.seams.runningAppsProvider()
                                                   : std::vector<Tile::App>{};
        const TileServices services = manager.tileServices();
        for (const DockItem &member : apps) {
            // The mark shows the state at build time and is not refreshed while the menu is open.
            // Choosing a marked member launches it like an unmarked one.
            const bool isRunning = TileBuilder::runningApp(member, ItemFactory::resolvedURL(member),
                                                           running, services) != nullptr;
            menu.items.push_back(ActionMenuItem::make(
                bundleMemberTitle(member), MenuParts::checked(isRunning), true, nullptr,
                [block, member] {
                    block.with([&](DockManager &owner) {
                        // The tile is made when the entry is chosen, from the member copied at
                        // build time, so later edits of the group do not change what this entry
                        // opens.
                        owner.launch(TileMenuServices::current().tile(owner, member, std::nullopt),
                                     block.dockID, false);
                    });
                }));
        }
        MenuParts::addSeparator(menu);
    }
    addTileEntry(
        menu, "Open All",
        [block, item] {
            block.with([&](DockManager &owner) {
                TileMenuServices::current().openAll(owner, item, block.dockID);
            });
        },
        !apps.empty());
    addTileEntry(
        menu, "Bundle: Click Opens All",
        [block, id = item.id, bundle] {
            block.change(id, [bundle](DockItem &edited) {
                // The target state is computed from the `bundle` flag of build time. Choosing the
                // entry twice from one menu therefore sets the same value again. Switching off
                // clears the stored mode instead of writing another one.
                edited.groupClick =
                    bundle ? std::nullopt : std::optional<GroupClickMode>(GroupClickMode::openAll);
            });
        },
        true, MenuParts::checked(bundle));
    const TileMenuServices &services = TileMenuServices::current();
    // Where quitting is not possible the entry is left out altogether. Where it is possible but no
    // member was running at build time, the entry is shown disabled.
    if (services.canQuitApps(manager)) {
        addTileEntry(
            menu, "Quit All",
            [block, item] {
                block.with(
                    [&](DockManager &owner) { TileMenuServices::current().quitAll(owner, item); });
            },
            !block.tile.runningMembers.empty());
    }
    DockMenus::addStyleMenu(menu, item, itemChange(block, item));
    DockMenus::addTintMenu(menu, item, itemChange(block, item));
    addTileEntry(menu, "Edit Group…", [block, id = item.id] {
        block.with([&](DockManager &owner) {
            // The editor is given the bound content along with the ID, so that it can tell whether
            // the group it was asked to edit still belongs to the same list.
            TileMenuServices::current().editGroup(owner, id, block.dockID, block.bound);
        });
    });
    addTileEntry(menu, "Ungroup", [block, id = item.id] {
        block.edit([id](DockLayout &layout) { layout.ungroup(id); });
    });
    addRemoveFromDock(menu, block, item);
}

void addLinkBlock(platform::Menu &menu, const TileBlock &block, const DockItem &item) {
    const std::optional<Url> url = item.linkURL();
    // Every entry but the removal needs the URL. Without one the block ends before any entry, and
    // the tile shows only its heading.
    if (!url) {
        return;
    }
    // Opening and copying hold just the URL, so they work even after the manager has ended or the
    // list has changed.
    addTileEntry(menu, "Open", [url = *url] { TileMenuServices::current().openURL(url); });
    addTileEntry(menu, "Copy Link", [url = *url] { LinkActions::copy(url); });
    addTileEntry(menu, "Edit Link…", [block, id = item.id, url = *url, name = item.name] {
        // The editor starts with the values of build time. They cannot overwrite a newer version
        // of the link, because the edit that follows is refused once the content has changed.
        const std::optional<LinkEditor::Link> edited = LinkEditor::run(false, url, name);
        if (!edited) {
            return;
        }
        block.change(id, [edited = *edited](DockItem &link) {
            // The item stores the address as text, so the edited URL is turned back into a string
            // here.
            link.url = edited.url.absoluteString();
            link.name = edited.name;
        });
    });
    addRemoveFromDock(menu, block, item);
}

void addInformationBlock(platform::Menu &menu, const TileBlock &block, DockManager &manager,
                         const DockItem &item) {
    if (!item.widget) {
        return;
    }
    const DockWidget widget = *item.widget;
    const TileMenuServices &services = TileMenuServices::current();
    // The widget's own entries come first, above the general "Open" and the removal.
    services.widgetEntries(manager, menu, widget);
    // For these three kinds "Open" is enabled without asking the service; for the others
    // widgetCanOpen decides.
    const bool opensApp = widget == DockWidget::date || widget == DockWidget::calendar ||
                          widget == DockWidget::weather;
    addTileEntry(
        menu, "Open", [block] { block.activate(); }, opensApp || services.widgetCanOpen(widget));
    addRemoveFromDock(menu, block, item);
}

void addActionBlock(platform::Menu &menu, const TileBlock &block, DockManager &manager,
                    const DockItem &item) {
    if (!item.action) {
        return;
    }
    // Read once while building. The status text and the enabled state of "Run" thus belong to the
    // same moment and do not follow later changes of the action.
    const DockActionPresentation presentation =
        TileMenuServices::current().actionPresentation(manager, *item.action);
    if (presentation.status) {
        // A state text of the action, shown as it comes.
        MenuParts::addHeading(menu, *presentation.status);
    }
    addTileEntry(
        menu, "Run", [block] { block.activate(); }, presentation.available);
    addRemoveFromDock(menu, block, item);
}

void addTrashBlock(platform::Menu &menu, const TileBlock &block, const DockItem &item) {
    addTileEntry(menu, "Open", [] { TrashActions::open(); });
    const RuntimeEnvironment &environment = AppEnvironment::current();
    // Needing a permission still offers it: the system asks when it empties.
    if (environment.usable(Capability::emptyTrash).kind() != Availability::Kind::unavailable &&
        environment.usable(Capability::trash).isAvailable()) {
        // Only the weak manager and the ID are captured, since the answer to the confirmation can
        // come after the menu is gone. A text to report is dropped if the manager has ended by
        // then.
        addTileEntry(menu, "Empty Trash…", [weak = block.manager, dockID = block.dockID] {
            TrashActions::emptyWithConfirmation([weak, dockID](const std::string &text) {
                if (const auto owner = weak.lock()) {
                    owner->report(text, dockID, true);
                }
            });
        });
    }
    addRemoveFromDock(menu, block, item);
}

} // namespace

void DockMenus::addTileItems(platform::Menu &menu, const std::shared_ptr<DockManager> &manager,
                             const Uuid &dockID, const Tile &tile,
                             const std::optional<ContentContext> &bound) {
    MenuParts::addHeading(menu, tile.title);
    // Copied into each handler below. Handlers must not refer to this local block or to the
    // parameters, since both end with this call.
    const TileBlock block{.manager = manager, .dockID = dockID, .bound = bound, .tile = tile};
    // Tiles that do not come from an item of the list are treated as applications. The block then
    // works without an item ID and offers pinning in place of removal.
    if (tile.source.kind != Tile::Source::Kind::item) {
        addApplicationBlock(menu, block, *manager);
        return;
    }
    // A tile that claims to come from an item but carries none keeps only its heading.
    if (!tile.source.item) {
        return;
    }
    // Refers into the caller's tile and is valid only during this call, which is why the blocks
    // copy the ID or the item into their handlers.
    const DockItem &item = *tile.source.item;
    switch (item.kind) {
    case DockItemKind::app:
        addApplicationBlock(menu, block, *manager);
        break;
    case DockItemKind::folder:
        addFolderBlock(menu, block, item);
        break;
    case DockItemKind::file:
        addFileBlock(menu, block, item);
        break;
    case DockItemKind::group:
        addGroupBlock(menu, block, *manager, item);
        break;
    case DockItemKind::link:
        addLinkBlock(menu, block, item);
        break;
    case DockItemKind::widget:
        addInformationBlock(menu, block, *manager, item);
        break;
    case DockItemKind::action:
        addActionBlock(menu, block, *manager, item);
        break;
    case DockItemKind::trash:
        addTrashBlock(menu, block, item);
        break;
    // No entries beyond the heading here. The size and removal entries for these kinds come from
    // addSpacingItems, which contextMenu uses for item tiles outside the icon slot.
    case DockItemKind::separator:
    case DockItemKind::spacer:
        break;
    }
}

} // namespace moorlane

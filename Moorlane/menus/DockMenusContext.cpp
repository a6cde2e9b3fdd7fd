// The whole context menu of a dock, assembled afresh for each request from the tile that was
// hit, the list the dock shows and the settings as they are now. Every entry that edits the list
// carries the shown content of build time, so the manager refuses it once the list changed.
#include "Moorlane/editing/DockEditFeature.h"
#include "Moorlane/kit/BarInteraction.h"
#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/menus/DockMenus.h"
#include "Moorlane/menus/MenuParts.h"
#include "Moorlane/stacks/StacksFeature.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/LinkEditor.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "Moorlane/tiles/Tile.h"
#include "Moorlane/tiles/WidgetKinds.h"
#include "core/widgets/WidgetKinds.h"
#include "foundation/RawEnum.h"

#include <algorithm>

namespace moorlane {

namespace {

// What the list entries of one menu capture: where they insert and which content they address.
struct ListEntryContext {
    // Held weakly, so a menu that outlives the manager does not keep it alive. Each entry locks it
    // when chosen and does nothing once it is gone.
    std::weak_ptr<DockManager> manager;
    Uuid dockID;
    // Taken once in contextMenu and handed to every list edit of that menu. Reading it again at
    // the time of the choice would compare the list with itself, and a stale menu would pass.
    std::optional<ContentContext> shown;
    // Counts within the list that `shown` describes. The two must travel together: after a change
    // of the list the same number may mean another place.
    std::int64_t layoutIndex = 0;

    // Callers make the item inside their handler, so it comes into being when the entry is chosen,
    // not when the menu is built.
    void insert(const DockItem &item) const {
        if (const auto owner = manager.lock()) {
            owner->insert({item}, shown, layoutIndex, dockID);
        }
    }

    // The presenter is a callback that may be unset, and then choosing the entry has no effect.
    void openSettingsWindow() const {
        const auto owner = manager.lock();
        if (owner && owner->settingsWindowPresenter) {
            owner->settingsWindowPresenter(dockID);
        }
    }

    // `title` is a key for the string table. Text that is already translated, such as a spacer
    // size or a widget title, goes to ActionMenuItem::make directly. Entries made here carry no
    // check mark.
    std::shared_ptr<ActionMenuItem> item(std::string_view title, ActionMenuItem::Handler handler,
                                         bool enabled = true) const {
        return ActionMenuItem::make(StringTables::lookup(title), platform::MenuItemState::off,
                                    enabled, nullptr, std::move(handler));
    }
};

// "Remove Separator", or the size and removal of a spacer; nothing for other items.
void addSpacingItems(platform::Menu &menu, const ListEntryContext &context, const DockItem &item) {
    // Shared by both kinds of item. It copies the ID because `item` belongs to the caller's tile,
    // which may be gone by the time the entry is chosen.
    const auto remove = [context, itemID = item.id] {
        if (const auto owner = context.manager.lock()) {
            owner->remove(itemID, context.shown, context.dockID);
        }
    };
    if (item.kind == DockItemKind::separator) {
        menu.items.push_back(context.item("Remove Separator", remove));
    } else if (item.kind == DockItemKind::spacer) {
        platform::Menu &sizes = MenuParts::addSubmenu(menu, StringTables::lookup("Size"));
        for (const auto &[size, raw] : RawEnumTable<SpacerSize>::entries) {
            // The mark follows the effective size, so a spacer with no stored size is compared in
            // the same way as one that has it.
            sizes.items.push_back(ActionMenuItem::make(
                title(size), MenuParts::checked(item.effectiveSpacerSize() == size), true, nullptr,
                [context, itemID = item.id, size = size] {
                    const auto owner = context.manager.lock();
                    if (!owner) {
                        return;
                    }
                    // Only the ID and the chosen size come from build time. The update works on
                    // the item in the layout passed in, so a choice does not write back an old
                    // copy of its other fields.
                    owner->change(context.shown, context.dockID, [&](DockLayout &layout) {
                        layout.update(itemID, [&](DockItem &edited) {
                            // Small is stored as no value, as a new spacer stores it.
                            edited.spacerSize =
                                size == SpacerSize::small ? std::nullopt : std::optional(size);
                        });
                    });
                }));
        }
        menu.items.push_back(context.item("Remove Spacer", remove));
    } else {
        // Leaves before the separator below, which would otherwise follow no entries of this
        // block.
        return;
    }
    MenuParts::addSeparator(menu);
}

void addWidgetMenu(platform::Menu &menu, const ListEntryContext &context,
                   const DockLayout &displayed) {
    platform::Menu &widgets = MenuParts::addSubmenu(menu, StringTables::lookup("Add Widget"));
    const bool stripped = AppEnvironment::current().facts.stripped;
    for (const std::vector<DockWidget> &group : menuGroups()) {
        std::vector<DockWidget> offered;
        // Filtered before anything is appended, so a group that loses all its widgets can be
        // skipped whole, without leaving a separator behind.
        std::copy_if(group.begin(), group.end(), std::back_inserter(offered),
                     [stripped](DockWidget widget) { return !stripped || !showsAIUsage(widget); });
        if (offered.empty()) {
            continue;
        }
        // A line goes before each offered group except the first. With three groups of which the
        // second is filtered out, the menu gets one line, between the first and the third.
        if (!widgets.items.empty()) {
            MenuParts::addSeparator(widgets);
        }
        for (const DockWidget widget : offered) {
            // Handled ahead of the check for duplicates, so this entry stays enabled even when the
            // list already holds a weather widget.
            if (widget == DockWidget::weather) {
                // A weather widget needs a place, which only the settings window asks for.
                widgets.items.push_back(
                    context.item("Weather…", [context] { context.openSettingsWindow(); }));
                continue;
            }
            // A widget already in the list is shown disabled rather than left out. This is decided
            // at build time; a list that changes later is caught by the guard on the insertion.
            const bool present = std::any_of(
                displayed.items.begin(), displayed.items.end(), [widget](const DockItem &item) {
                    return item.kind == DockItemKind::widget && item.widget == widget;
                });
            widgets.items.push_back(ActionMenuItem::make(
                widgetTitle(widget), platform::MenuItemState::off, !present, nullptr,
                [context, widget] { context.insert(DockItem::widgetItem(widget)); }));
        }
    }
}

// Appends to the menu it is given, which may be the context menu itself or its "Add" submenu.
// `manager` is used only while building; the handlers reach it through the weak pointer in
// `context`.
void addListEntries(platform::Menu &menu, const ListEntryContext &context,
                    const DockManager &manager) {
    menu.items.push_back(context.item("Add App or Folder…", [context] {
        if (const auto owner = context.manager.lock()) {
            // The panel receives the index and the content of build time, so what is picked there
            // can still be checked against the list the user clicked on.
            owner->presentAddPanel(context.dockID, context.layoutIndex, context.shown);
        }
    }));
    menu.items.push_back(
        context.item("Add Separator Here", [context] { context.insert(DockItem::separator()); }));
    platform::Menu &spacers = MenuParts::addSubmenu(menu, StringTables::lookup("Add Spacer Here"));
    for (const auto &[size, raw] : RawEnumTable<SpacerSize>::entries) {
        spacers.items.push_back(ActionMenuItem::make(
            title(size), platform::MenuItemState::off, true, nullptr,
            [context, size = size] { context.insert(DockItem::spacer(size)); }));
    }
    // A new empty group at the place of the click, handed to the group editor.
    menu.items.push_back(context.item("Add Group Here…", [context] {
        const auto owner = context.manager.lock();
        // A missing manager and a missing stacks feature both end as null here, so one test covers
        // them.
        if (const auto stacks = owner ? owner->stacks() : nullptr) {
            stacks->addGroup(context.shown, context.dockID, context.layoutIndex);
        }
    }));
    // The list as displayed now. It decides which widgets are disabled and whether the Trash is
    // offered.
    const DockLayout &displayed = manager.displayedLayout(context.dockID);
    if (!AppEnvironment::current().sandboxed()) {
        addWidgetMenu(menu, context, displayed);
    }
    menu.items.push_back(context.item("Add Link…", [context] {
        // A cancelled editor returns no value and inserts nothing. The list may change while the
        // editor is open, which is why the insertion still carries the content of build time.
        if (const auto link = LinkEditor::run(true, std::nullopt, std::nullopt)) {
            context.insert(DockItem::link(link->url, link->name));
        }
    }));
    const bool hasTrash =
        std::any_of(displayed.items.begin(), displayed.items.end(),
                    [](const DockItem &item) { return item.kind == DockItemKind::trash; });
    if (!hasTrash && AppEnvironment::current().availability(Capability::trash).isAvailable()) {
        menu.items.push_back(
            context.item("Add Trash", [context] { context.insert(DockItem::trash()); }));
    }
}

// Every non-empty section of every bar observer, each followed by a separator line.
void addFeatureSections(platform::Menu &menu, DockManager &manager,
                        const BarInteraction &interaction) {
    for (BarObserver *observer : manager.barObservers()) {
        for (const MenuSection &section : observer->menuSections(interaction)) {
            if (section.items.empty()) {
                continue;
            }
            // The entries are appended as the observer made them, and edit mode later adopts them
            // together with the rest of the menu.
            menu.items.insert(menu.items.end(), section.items.begin(), section.items.end());
            MenuParts::addSeparator(menu);
        }
    }
}

} // namespace

std::shared_ptr<platform::Menu> DockMenus::contextMenu(const std::shared_ptr<DockManager> &manager,
                                                       const Uuid &dockID,
                                                       const std::optional<Tile> &tile,
                                                       std::int64_t layoutIndex) {
    auto menu = std::make_shared<platform::Menu>();
    // Keeps the enabled flag each entry was made with, for example on widgets that are already
    // present.
    menu->autoenablesItems = false;
    // Empty for an unknown dock. The menu is still built then: feature sections are told the
    // bottom edge, and addDockItems appends nothing.
    const std::optional<DockConfig> dock = manager->settings->dock(dockID);
    const ListEntryContext context{.manager = manager,
                                   .dockID = dockID,
                                   .shown = manager->shownContent(dockID),
                                   .layoutIndex = layoutIndex};

    // The tile's own block.
    const bool ownEntries = tile && tile->slot == TileSlot::icon &&
                            tile->source.kind != Tile::Source::Kind::tabSelection;
    if (ownEntries) {
        addTileItems(*menu, manager, dockID, *tile, context.shown);
        MenuParts::addSeparator(*menu);
    } else if (tile && tile->source.kind == Tile::Source::Kind::item && tile->source.item) {
        addSpacingItems(*menu, context, *tile->source.item);
    }

    // A dock that shows windows has no list to add to.
    const bool showsWindows =
        dock && dock->wantsWindowView() &&
        manager->environment().usable(Capability::windowTracking).isAvailable();
    // Both the dock's wish and working window tracking are needed to leave the list entries out. A
    // dock set to show windows without usable tracking still gets them.
    if (!showsWindows) {
        // With a tile the list entries move into a submenu, so the tile's own block stays in
        // front. On empty bar space they stand directly in the menu.
        platform::Menu &target =
            tile ? MenuParts::addSubmenu(*menu, StringTables::lookup("Add")) : *menu;
        addListEntries(target, context, *manager);
    }
    MenuParts::addSeparator(*menu);

    // The request has no event and no real rectangle to pass on, so observers must work from the
    // dock, the edge and the tile.
    addFeatureSections(*menu, *manager,
                       BarInteraction{.dockID = dockID,
                                      .edge = dock ? dock->edge : DockEdge::bottom,
                                      .tile = tile,
                                      .screenRect = Rect{},
                                      .event = nullptr});

    // The product's name is not translated.
    platform::Menu &dockMenu = tile ? MenuParts::addSubmenu(*menu, "Moorlane") : *menu;
    addDockItems(dockMenu, manager, dockID);
    MenuParts::addSeparator(dockMenu);
    // Appended outside addDockItems, so the settings can be reached even when that call adds
    // nothing.
    dockMenu.items.push_back(
        context.item("Settings…", [context] { context.openSettingsWindow(); }));

    // Last, so that edit mode sees every entry: while it edits this dock, a change made from the
    // menu is one step of its undo history.
    if (const auto editing = manager->editMode()) {
        // Covers the entries present at this moment. Entries that arrive later, like those of a
        // running application, have to be adopted by the code that adds them.
        editing->adopt(*menu, dockID);
    }
    return menu;
}

void DockMenus::install(const std::shared_ptr<DockManager> &manager) {
    // The closure is stored in the manager itself. A shared pointer in it would form a cycle and
    // the manager would never be freed.
    const std::weak_ptr<DockManager> weak = manager;
    manager->barMenu = [weak](const Uuid &dockID, const std::optional<Tile> &tile,
                              std::int64_t layoutIndex,
                              bool selectingTab) -> std::shared_ptr<platform::Menu> {
        const auto owner = weak.lock();
        if (!owner) {
            return nullptr;
        }
        // When the dock no longer exists the request falls through to the context menu, which
        // copes with an unknown ID.
        if (selectingTab) {
            if (const std::optional<DockConfig> dock = owner->settings->dock(dockID)) {
                return tabSelectionMenu(owner, *dock);
            }
        }
        return contextMenu(owner, dockID, tile, layoutIndex);
    };
}

} // namespace moorlane

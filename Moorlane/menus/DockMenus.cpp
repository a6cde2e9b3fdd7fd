/*
 * Builds the menus for an item's tint and style and for a dock's tabs. Tint and style entries hand
 * an edit function to the caller's change callback. The tab menu is a snapshot: it reads the
 * manager's settings once, while it is built, and its entries carry copies of a small state with
 * the dock's id and render context. When an entry is chosen, that state locks the manager again
 * and passes the command to the settings model, or asks the manager to show the tab.
 */
#include "Moorlane/menus/DockMenus.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/menus/MenuParts.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "Moorlane/tiles/TabCopy.h"
#include "foundation/RawEnum.h"
#include "core/model/TabError.h"

#include <span>

namespace moorlane {

namespace {

using MenuParts::addSeparator;
using MenuParts::addSubmenu;
using MenuParts::checked;
using platform::MenuItemState;

// The colour dot of the tab menu's entries.
std::shared_ptr<const platform::Image> menuDot(TabColor color) {
    return DockTabsView::dot(color, /*ring=*/false, 11);
}

// What the tab menu knew when it was built; every item's closure holds a copy.
struct TabMenuState {
    // Weak, so that a menu left open or kept somewhere doesn't keep the manager alive.
    std::weak_ptr<DockManager> manager;
    Uuid dockID;
    // None when the dock shows no content that tab commands could address.
    std::optional<RenderContext> render;

    // Wraps the error without throwing it, because a menu action has no caller waiting to catch
    // it.
    void reportMissingSet(DockManager &owner) const {
        owner.reportTabRejection(std::make_exception_ptr(TabError::of(TabError::Kind::missingSet)),
                                 dockID);
    }

    // Runs the command through the settings model, made now when the manager has none yet.
    void run(const TabCommand &command) const {
        const std::shared_ptr<DockManager> owner = manager.lock();
        // Checked when the item is chosen, not when the menu is built, since the manager may have
        // gone or the dock may have begun to refuse edits in between.
        if (!owner || owner->refusesEditing(dockID)) {
            return;
        }
        if (!render) {
            reportMissingSet(*owner);
            return;
        }
        owner->settingsModel()->run(command, *render);
    }

    void rename(const std::string &current) const {
        const std::shared_ptr<DockManager> owner = manager.lock();
        if (!owner || owner->refusesEditing(dockID)) {
            return;
        }
        // No name means no command. A given name goes through run, which checks the manager and
        // the refusal again after the question has been answered.
        if (const std::optional<std::string> name = owner->askTabName(current)) {
            run(TabCommand::rename(*name));
        }
    }

    void show(const Uuid &tabID) const {
        if (const std::shared_ptr<DockManager> owner = manager.lock()) {
            // Unlike run, this passes the context on even when it is none, and makes no
            // refusesEditing check of its own.
            owner->showTab(tabID, dockID, render);
        }
    }
};

} // namespace

void DockMenus::addTintMenu(platform::Menu &menu, const DockItem &item, ChangeItem change) {
    platform::Menu &tints = addSubmenu(menu, StringTables::lookup("Color"));
    tints.items.push_back(
        ActionMenuItem::make(StringTables::lookup("No Color"), checked(!item.tint), true, nullptr,
                             [change] { change([](DockItem &edited) { edited.tint.reset(); }); }));
    addSeparator(tints);
    for (const auto &[tint, raw] : RawEnumTable<StackTint>::entries) {
        tints.items.push_back(ActionMenuItem::make(
            title(tint), checked(item.tint == tint), true, swatch(tint),
            [change, tint = tint] { change([tint](DockItem &edited) { edited.tint = tint; }); }));
    }
}

void DockMenus::addStyleMenu(platform::Menu &menu, const DockItem &item, ChangeItem change) {
    platform::Menu &styles = addSubmenu(menu, StringTables::lookup("View content as"));
    // An unset style counts as automatic for the check mark, so Automatic is marked both when
    // nothing is stored and when it was chosen.
    const StackStyle current = item.stackStyle.value_or(StackStyle::automatic);
    for (const auto &[style, raw] : RawEnumTable<StackStyle>::entries) {
        // Automatic is stored as chosen, not cleared.
        styles.items.push_back(ActionMenuItem::make(
            title(style), checked(current == style), true, nullptr, [change, style = style] {
                change([style](DockItem &edited) { edited.stackStyle = style; });
            }));
    }
}

std::shared_ptr<platform::Menu>
DockMenus::tabSelectionMenu(const std::shared_ptr<DockManager> &manager, const DockConfig &dock) {
    auto menu = std::make_shared<platform::Menu>();
    menu->title = StringTables::lookup("Tabs");
    // Keeps the enabled values set below, such as those of the move commands at either end of the
    // list.
    menu->autoenablesItems = false;

    // Must be complete before the first item is made: each closure copies the state, so a context
    // filled in later would not reach it.
    TabMenuState state{.manager = manager, .dockID = dock.id, .render = std::nullopt};
    try {
        state.render = manager->renderContext(dock.id);
    } catch (const TabError &) {
        // Commands report the missing content when chosen.
    }
    const DockSettings &settings = manager->settings.value();
    // Read while the menu is built only; the items keep what they need by value.
    std::span<const DockTab> list;
    // Stays none when the dock shows no tab or the shown tab is not found in the list. Then no tab
    // is marked and the move commands are left out.
    std::optional<std::size_t> currentIndex;
    const auto shown = settings.shownTab(dock.id);
    if (shown) {
        // The shown set's id picks the list: the shared tabs, or else the dock's own set. If it
        // matches neither, the list stays empty and the menu starts without tab entries.
        if (shown->setID == settings.sharedTabs.id) {
            list = settings.sharedTabs.tabs;
        } else if (const DockTabSet *own = dock.ownTabs.set(); own && own->id == shown->setID) {
            list = own->tabs;
        }
        for (std::size_t index = 0; index < list.size(); ++index) {
            if (list[index].id == shown->tabID) {
                currentIndex = index;
                break;
            }
        }
    }
    const DockTab *current = currentIndex ? &list[*currentIndex] : nullptr;

    // The header is for docks that take their tabs from the shared set; one that mirrors the
    // system Dock or uses its own items gets none.
    if (dock.mirrorsSystemDock != true && !dock.usesOwnItems) {
        auto header = std::make_shared<platform::MenuItem>();
        header->title = StringTables::lookup("Shared tabs – choosing one changes this dock only");
        header->enabled = false;
        menu->items.push_back(header);
    }
    for (std::size_t index = 0; index < list.size(); ++index) {
        const DockTab &tab = list[index];
        // A none index equals no position, so no entry is checked without a current tab. The
        // closure keeps the tab's id, which stays right if the tabs are reordered while the menu
        // is open.
        menu->items.push_back(ActionMenuItem::make(tab.name, checked(currentIndex == index), true,
                                                   tab.color ? menuDot(*tab.color) : nullptr,
                                                   [state, tabID = tab.id] { state.show(tabID); }));
    }
    if (!list.empty()) {
        addSeparator(*menu);
    }
    // Captures by reference and so may be used only while the menu is built; the closure it puts
    // in the item copies the state and the command instead.
    const auto command = [&](std::string_view title, TabCommand tabCommand, bool enabled = true,
                             MenuItemState mark = MenuItemState::off,
                             std::shared_ptr<const platform::Image> image = nullptr) {
        return ActionMenuItem::make(StringTables::lookup(title), mark, enabled, std::move(image),
                                    [state, tabCommand] { state.run(tabCommand); });
    };
    menu->items.push_back(command("New Tab", TabCommand::create()));
    // The name offered for editing is the one read at build time, or empty without a current tab.
    menu->items.push_back(ActionMenuItem::make(
        StringTables::lookup("Rename Tab…"), MenuItemState::off, true, nullptr,
        [state, name = current ? current->name : std::string()] { state.rename(name); }));

    platform::Menu &colors = addSubmenu(*menu, StringTables::lookup("Tab Color"));
    colors.autoenablesItems = false;
    // Checked only for a current tab that has no colour. Without a current tab, neither this nor
    // any colour below is marked.
    colors.items.push_back(command("No Color", TabCommand::setColor(std::nullopt), true,
                                   checked(current && !current->color)));
    addSeparator(colors);
    for (const auto &[color, raw] : RawEnumTable<TabColor>::entries) {
        colors.items.push_back(ActionMenuItem::make(
            TabCopy::colorName(color), checked(current && current->color == color), true,
            menuDot(color), [state, color = color] { state.run(TabCommand::setColor(color)); }));
    }

    platform::Menu &running = addSubmenu(*menu, StringTables::lookup("Running Apps"));
    running.autoenablesItems = false;
    const auto choice = [&](RunningAppsChoice value) {
        return checked(current && current->runningApps == value);
    };
    // Made directly and not through command, which would look up its title again after it has been
    // filled in. With running apps shown for all docks, the looked-up form of "Show running apps"
    // goes in the brackets.
    running.items.push_back(ActionMenuItem::make(
        formatText("As set for all docks (%@)",
                   {StringTables::lookup(settings.showRunningApps ? "Show running apps"
                                                                  : "Hide running apps")}),
        choice(RunningAppsChoice::inherit), true, nullptr,
        [state] { state.run(TabCommand::setRunningApps(RunningAppsChoice::inherit)); }));
    addSeparator(running);
    running.items.push_back(command("Show running apps",
                                    TabCommand::setRunningApps(RunningAppsChoice::on), true,
                                    choice(RunningAppsChoice::on)));
    running.items.push_back(command("Hide running apps",
                                    TabCommand::setRunningApps(RunningAppsChoice::off), true,
                                    choice(RunningAppsChoice::off)));

    menu->items.push_back(command("Duplicate Tab", TabCommand::duplicate()));
    if (currentIndex) {
        // Signed, so that the target left of the first tab is -1 and not a huge unsigned number.
        // With three tabs, index 0 gives a disabled left move to -1 and an enabled right move to
        // 1; at index 2 the right move to 3 is disabled, as 2 < 2 is false.
        const auto at = static_cast<std::int64_t>(*currentIndex);
        const auto count = static_cast<std::int64_t>(list.size());
        menu->items.push_back(command("Move Tab Left", TabCommand::move(at - 1), at > 0));
        menu->items.push_back(command("Move Tab Right", TabCommand::move(at + 1), at < count - 1));
    }
    menu->items.push_back(command("Remove Tab…", TabCommand::remove()));
    return menu;
}

void DockMenus::addTabItems(platform::Menu &menu, const std::shared_ptr<DockManager> &manager,
                            const DockConfig &dock) {
    auto holder = std::make_shared<platform::MenuItem>();
    holder->title = StringTables::lookup("Tabs");
    // The submenu is built now and not when it opens, so its marks and context date from this
    // call.
    holder->submenu = tabSelectionMenu(manager, dock);
    menu.items.push_back(holder);
}

} // namespace moorlane

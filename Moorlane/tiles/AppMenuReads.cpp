// The bounded reads of another application's menus and the checked press of one item.
#include "Moorlane/tiles/AppNewWindowCommand.h"
#include "helperkit/WindowReadBudget.h"

#include "foundation/Unicode.h"
#include "platform/desktop/Workspace.h"

#include <algorithm>

namespace moorlane::AppNewWindowCommand {

namespace {

using platform::AXElement;
using Elements = std::vector<AXElement>;

// Takes the place of an item that could not be read. Being blank and disabled, it is never chosen,
// and plan() treats it as a separator.
MenuEntry emptyEntry() { return entryTitled("", false); }

// The items of an element's menu: its first child's children. Any failure: none.
Elements menuItems(platform::AXClient &ax, const AXElement &element,
                   const WindowReadBudget &budget) {
    const auto children = axAttribute<Elements>(ax, element, "AXChildren", budget);
    if (!children || children->empty()) {
        return {};
    }
    return axAttribute<Elements>(ax, children->front(), "AXChildren", budget).value_or(Elements{});
}

// Looks at the letter only, in either case; whether the modifiers fit is decided later by plan().
bool hasNKey(const std::optional<std::string> &key) {
    return key && unicode::uppercased(*key) == "N";
}

bool timeLeft(const WindowReadBudget &budget) { return budget.timeout().has_value(); }

} // namespace

// Title and enabled state are required, and without either there is no entry. A missing shortcut
// is normal and leaves the key empty.
std::optional<MenuEntry> readEntry(platform::AXClient &ax, const Handle &item,
                                   const WindowReadBudget &budget) {
    auto title = axAttribute<std::string>(ax, item, "AXTitle", budget);
    if (!title) {
        return std::nullopt;
    }
    const auto enabled = axAttribute<bool>(ax, item, "AXEnabled", budget);
    if (!enabled) {
        return std::nullopt;
    }
    auto key = axAttribute<std::string>(ax, item, "AXMenuItemCmdChar", budget);
    std::optional<std::int64_t> modifiers;
    // Modifiers mean nothing without a key, so the call is saved. If this read fails they stay
    // none, and the item cannot count as the new-window item.
    if (key && !key->empty()) {
        modifiers = axAttribute<std::int64_t>(ax, item, "AXMenuItemCmdModifiers", budget);
    }
    return entryTitled(std::move(*title), *enabled, std::move(key), modifiers);
}

// Reads up to three menus under one deadline. The first is read with its submenus, because plan()
// looks there for neighbours and nested items; the others give only their N-key items, enough to
// reveal a second candidate.
std::optional<std::vector<std::vector<MenuNode>>>
readMenus(platform::AXClient &ax, std::int32_t pid, const std::function<double()> &uptime) {
    const WindowReadBudget budget(uptime() + menuReadSeconds, perCallSeconds, uptime);
    const auto bar = axAttribute<AXElement>(ax, ax.application(pid), "AXMenuBar", budget);
    if (!bar) {
        return std::nullopt;
    }
    const auto barItems = axAttribute<Elements>(ax, *bar, "AXChildren", budget);
    if (!barItems) {
        return std::nullopt;
    }
    // The system's menu and the application's own menu come first.
    const std::size_t first = std::min<std::size_t>(2, barItems->size());
    // A bar of seven items is read at positions 2, 3 and 4, a bar of three only at 2. With two or
    // fewer the list stays empty, and plan() finds nothing.
    const std::size_t last = std::min<std::size_t>(first + 3, barItems->size());
    std::vector<std::vector<MenuNode>> menus;
    for (std::size_t m = first; m < last; ++m) {
        const bool isMain = m == first;
        Elements items = menuItems(ax, (*barItems)[m], budget);
        // The minimum means this only ever shortens the list, which bounds the reads that follow.
        items.resize(std::min(items.size(), readItems));
        std::vector<MenuNode> nodes;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!timeLeft(budget)) {
                return std::nullopt;
            }
            const AXElement &item = items[i];
            if (!isMain) {
                // One read sorts out most items before the fuller readEntry. Dropping items loses
                // their positions, but plan() uses positions only in the first menu.
                if (hasNKey(axAttribute<std::string>(ax, item, "AXMenuItemCmdChar", budget))) {
                    nodes.push_back({readEntry(ax, item, budget).value_or(emptyEntry()), item, {}});
                }
                continue;
            }
            MenuNode node{readEntry(ax, item, budget).value_or(emptyEntry()), item, {}};
            // The index counts separators and unread items too. Blank ones are not asked for a
            // submenu.
            if (i < readSubmenus && !unicode::trimWhitespaceAndNewlines(node.entry.title).empty()) {
                Elements children = menuItems(ax, item, budget);
                children.resize(std::min(children.size(), readItems));
                for (const AXElement &child : children) {
                    node.children.push_back(
                        {readEntry(ax, child, budget).value_or(emptyEntry()), child, {}});
                }
            }
            nodes.push_back(std::move(node));
        }
        menus.push_back(std::move(nodes));
    }
    // A read that ran out of time, even on its last item, is no read: a partial menu could
    // make a second Command-N item look like the only one.
    if (!timeLeft(budget)) {
        return std::nullopt;
    }
    return menus;
}

// The menu may have changed since it was planned, so the item is read again and pressed only if it
// still matches. A failed check or call ends in a beep.
void press(platform::AXClient &ax, const DockPlan::Item &item, bool isNewWindow,
           const PressServices &services) {
    if (!services.windowListAvailable() || services.applicationTerminated()) {
        services.beep();
        return;
    }
    // Activation is requested before the item is read again, so the check comes as close to the
    // press as it can.
    services.activate();
    const WindowReadBudget budget(services.uptime() + pressCheckSeconds, perCallSeconds,
                                  services.uptime);
    const std::optional<MenuEntry> current = readEntry(ax, item.handle, budget);
    bool same = false;
    if (isNewWindow) {
        // The new-window item must still qualify as one, not merely have the same title.
        same = isStillAvailable(item.entry, current);
    } else if (current && current->enabled && current->rawTitle == item.entry.rawTitle) {
        // Other items may have any shortcut or none. The letter is compared without regard to
        // case, and the modifiers only when there is a letter, as readEntry leaves them unread
        // otherwise.
        const std::string planned = unicode::uppercased(item.entry.commandChar.value_or(""));
        same = planned == unicode::uppercased(current->commandChar.value_or("")) &&
               (planned.empty() || item.entry.modifiers == current->modifiers);
    }
    const std::optional<double> seconds = budget.timeout();
    // The order matters: the remaining time becomes the element's timeout before the press, and a
    // mismatch, spent budget or failed timeout call stops before AXPress is sent.
    if (!same || !seconds ||
        ax.setMessagingTimeout(item.handle, *seconds) != platform::AXError::success ||
        ax.performAction(item.handle, "AXPress") != platform::AXError::success) {
        services.beep();
    }
}

// Without a running application, readable menus or a clear plan the result is DockEntries::none().
DockEntries entries(platform::AXClient &ax,
                    const std::shared_ptr<platform::RunningApplication> &app,
                    const EntryServices &services) {
    if (!app || app->isTerminated()) {
        return DockEntries::none();
    }
    const auto menus = readMenus(ax, app->pid(), services.uptime);
    if (!menus) {
        return DockEntries::none();
    }
    const auto planned = plan(*menus);
    if (!planned) {
        return DockEntries::none();
    }
    // The lambdas share ownership of the application, so it lives as long as the actions that may
    // press its items.
    const PressServices pressing{services.windowListAvailable,
                                 [app] { return app->isTerminated(); }, [app] { app->activate(); },
                                 services.beep, services.uptime};
    // The actions keep `ax` by reference, so it must outlive the returned entries; the press
    // services are copied in.
    return DockEntries::make(*planned,
                             [&ax, pressing](const DockPlan::Item &item, bool isNewWindow) {
                                 press(ax, item, isNewWindow, pressing);
                             });
}

} // namespace moorlane::AppNewWindowCommand

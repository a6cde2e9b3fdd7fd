// An application's own commands for a new window, taken from its menu bar: the one item with
// Command-N, or the submenu of choices it sits in, with similar items next to it. The rules
// here are pure: the menus come in as read (through Accessibility, off the main thread), the
// plan and the commands go out.
//
//     auto plan = AppNewWindowCommand::plan(menus);          // nothing: no single Command-N
//     auto entries = AppNewWindowCommand::DockEntries::make(*plan, press);
//
// Titles read from another process are cleaned (white space runs folded, controls and format
// characters removed, at most 200 bytes) before anything shows or measures them; the raw title
// is kept only to check, before a press, that the item is still the one that was read.
#pragma once

#include "platform/desktop/AXClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {
class WindowReadBudget;
}
namespace moorlane::platform {
class RunningApplication;
}

namespace moorlane::AppNewWindowCommand {

using Handle = platform::AXElement;

struct MenuEntry {
    // Cleaned for showing and measuring.
    std::string title{};
    bool enabled = false;
    std::optional<std::string> commandChar{};
    // 0 is the Command key alone.
    std::optional<std::int64_t> modifiers{};
    // The title as the application gave it, for the check before a press.
    std::string rawTitle{};
    bool operator==(const MenuEntry &) const = default;
};

// The entry of a read title: cleaned title and raw title.
MenuEntry entryTitled(std::string raw, bool enabled,
                      std::optional<std::string> commandChar = std::nullopt,
                      std::optional<std::int64_t> modifiers = std::nullopt);
// White space runs (line breaks included) folded to one space, then TextHygiene::display.
std::string cleanedTitle(std::string_view raw);

struct MenuNode {
    MenuEntry entry{};
    Handle handle{};
    std::vector<MenuNode> children{};
};

struct DockPlan {
    struct Item {
        std::string title;
        Handle handle{};
        MenuEntry entry{};
    };
    struct Choices {
        std::string title;
        std::vector<Item> items;
    };
    Item newWindow;
    std::optional<Choices> choices{};
    std::vector<Item> others{};
};

struct Command {
    std::string title;
    std::function<void()> action;
};

struct DockEntries {
    struct Choices {
        std::string title;
        std::vector<Command> commands;
    };
    std::optional<Command> newWindow{};
    std::optional<Choices> choices{};
    std::vector<Command> others{};

    static DockEntries none() { return {}; }
    bool isNone() const { return !newWindow && !choices && others.empty(); }
    // One command per planned item; each calls `perform` with its item and true for the
    // new-window item only.
    static DockEntries make(const DockPlan &plan,
                            const std::function<void(const DockPlan::Item &, bool)> &perform);
};

// Limits of the planner's look into submenus.
inline constexpr std::size_t searchedParents = 12;
inline constexpr std::size_t searchedChildren = 20;
inline constexpr std::size_t maxChoices = 40;
inline constexpr std::size_t maxNeighbours = 6;

// The position, in the menus concatenated, of the single enabled Command-N entry with a
// title; nothing when there is none or more than one.
std::optional<std::size_t> pick(const std::vector<std::vector<MenuEntry>> &menus);
// Whether the item read again is still the single Command-N entry with the same raw title.
bool isStillAvailable(const MenuEntry &entry, const std::optional<MenuEntry> &current);
// The first word, lower-cased.
std::string firstWord(std::string_view text);
// The words of the title before one of the choices, cut at a separator (white space, "-", "–",
// "—", ":"); nothing when no choice ends the title that way.
std::optional<std::string> choicesTitle(std::string_view title,
                                        const std::vector<std::string> &choices);
// The application's new-window entries; nothing when there is no single Command-N item.
std::optional<DockPlan> plan(const std::vector<std::vector<MenuNode>> &menus);

// ---- Reading another application and pressing its items (these block: never the main
// thread for the reads) ----

// The limits of one read of the menus.
inline constexpr double menuReadSeconds = 0.5;
inline constexpr double perCallSeconds = 0.02;
inline constexpr double pressCheckSeconds = 0.1;
inline constexpr std::size_t readItems = 40;
inline constexpr std::size_t readSubmenus = 12;

// One item's entry, each attribute read within the budget; nothing without a title or an
// enabled flag.
std::optional<MenuEntry> readEntry(platform::AXClient &ax, const Handle &item,
                                   const WindowReadBudget &budget);
// The three menus after the application's own menu, as the planner takes them: the first in
// full with the submenus of its first 12 items, the others only their Command-N items. Nothing
// when the menu bar cannot be read or the 0.5 s of uptime run out before the read ends.
std::optional<std::vector<std::vector<MenuNode>>>
readMenus(platform::AXClient &ax, std::int32_t pid, const std::function<double()> &uptime);

// What a press needs of the system, so that it runs without the platform in tests.
struct PressServices {
    std::function<bool()> windowListAvailable;
    std::function<bool()> applicationTerminated;
    std::function<void()> activate;
    std::function<void()> beep;
    std::function<double()> uptime;
};
// Activates the application, reads the item again within 0.1 s and presses it only when it is
// still what was planned; otherwise, or when the press fails, the system beep.
void press(platform::AXClient &ax, const DockPlan::Item &item, bool isNewWindow,
           const PressServices &services);

// What the application's entries need of the system besides the application itself.
struct EntryServices {
    std::function<bool()> windowListAvailable;
    std::function<void()> beep;
    std::function<double()> uptime;
};
// The application's new-window entries, read and planned; none when it has terminated, its
// menus cannot be read in time or nothing is planned. Each command presses its item after the
// check of `press`. Blocks for up to about half a second: never on the main thread. The client
// must outlive the commands.
DockEntries entries(platform::AXClient &ax,
                    const std::shared_ptr<platform::RunningApplication> &app,
                    const EntryServices &services);

} // namespace moorlane::AppNewWindowCommand

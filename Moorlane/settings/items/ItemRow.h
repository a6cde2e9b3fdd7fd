// One tile of an item list on the Docks page: grip, icon, title, details, the warnings for a
// missing application and an unreadable custom icon, an options button and a remove button that
// shows on hover, with its context menu and accessibility actions. The row changes nothing
// itself: moves, removal, options and icon commands are what its host hands it.
//
//     ui::Node row = ItemRow{.entry = entry, .position = 2, .count = 5, .canMoveUp = true,
//                            .moveUp = up, .moveDown = down, .remove = remove};
//
// Texts are looked up when the row is drawn. Main thread only.
#pragma once

#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

// What a row's options button does: open a popover with a view, or run a function at once.
struct ItemOptions {
    enum class Kind { popover, action };
    Kind kind = Kind::action;
    std::function<ui::Node()> popover{};
    std::function<void()> action{};

    static ItemOptions inPopover(std::function<ui::Node()> content) {
        return {.kind = Kind::popover, .popover = std::move(content)};
    }
    static ItemOptions run(std::function<void()> action) {
        return {.kind = Kind::action, .action = std::move(action)};
    }
};

// The custom-icon commands of a row: choose one, bring back the standard icon (none without a
// custom icon), and whether the custom icon cannot be read.
struct ItemIconActions {
    std::function<void()> choose{};
    std::function<void()> reset{};
    bool isUnreadable = false;
};

struct ItemRow {
    DockEntry entry;
    std::int64_t position = 1;
    std::int64_t count = 1;
    bool isDragged = false;
    bool isCursor = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    std::function<void()> moveUp{};
    std::function<void()> moveDown{};
    std::function<void()> remove{};
    std::optional<ItemOptions> options{};
    // Placed first in the context menu.
    std::vector<ui::MenuItem> contextExtras{};
    std::optional<ItemIconActions> iconActions{};

    // "Separator" for a separator, else the entry's title.
    static std::string title(const DockEntry &entry);
    // What the row is called aloud: "%@, not found", "%@, %@" with the detail, or the title;
    // with an unreadable custom icon followed by its explanation.
    static std::string accessibilityName(const DockEntry &entry,
                                         const std::optional<ItemIconActions> &iconActions);
    // The warning colour of the missing and unreadable labels.
    static platform::Color warningColor(platform::Appearance scheme);
    // The icon of the entry's kind, 20 points square at most, in the environment's colours.
    static ui::Node icon(const DockEntry &entry, const ui::Environment &environment);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// The "Options" accessibility action: for an action the action, for a popover `showPopover`;
// nothing added without options.
ui::Node optionsAccessibilityAction(ui::Node content, const std::optional<ItemOptions> &options,
                                    std::function<void()> showPopover);
// "Choose Icon…" and, with a custom icon to reset, "Use Standard Icon"; nothing added without
// icon actions.
ui::Node iconAccessibilityActions(ui::Node content, const std::optional<ItemIconActions> &actions);

} // namespace moorlane

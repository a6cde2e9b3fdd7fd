/*
 * Draws the options of one folder tile and turns each choice into an edit of the stored tile. A
 * draw looks the tile up by its ID and gives the controls fixed copies of the values found, so a
 * control shows a new value only once the view is drawn again. The setters carry just the two IDs
 * and a weak model, and all of them go through the one `change` function, which hands the edit to
 * StackListActions. The captions and hints are chosen from the same copy of the tile as the
 * controls beside them.
 */
#include "Moorlane/settings/tilelist/FolderOptionsView.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/tilelist/LabeledRow.h"
#include "Moorlane/settings/tilelist/StackListActions.h"
#include "Moorlane/settings/tilelist/TintPicker.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "QuilletUI/SettingsStyles.h"
#include "core/settings/DockSettings.h"
#include "core/stacks/StackRules.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

using Edit = std::function<void(DockItem &)>;

// The English wording is itself the lookup key, so rewording a literal passed here also changes
// which table entry is asked for.
std::string folderText(std::string_view key) { return StringTables::lookup(key); }

ui::Node folderNote(std::string note, const ui::Environment &environment) {
    return settingsFont(ui::text(std::move(note)), 11.5)
        .foreground(SettingsSecondaryStyle::resolve(environment))
        .fixedSize(false, true);
}

// Depends on the sort key alone, not on the stored direction: it describes the unchecked state
// even while the box is checked.
std::string reverseHint(const DockItem &item) {
    return folderText(naturallyAscending(item.effectiveSortKey())
                          ? "Without the check mark: A to Z."
                          : "Without the check mark: newest first.");
}

} // namespace

// The automatic limit is filled in from StackRules, so that line follows the constant; the twelve
// of the fan line is part of the text itself.
std::optional<std::string> FolderOptionsView::caption(StackStyle style) {
    switch (style) {
    case StackStyle::automatic:
        return formatText("Automatic shows a fan for up to %d items and a grid for more.",
                          {StackRules::automaticFanLimit});
    case StackStyle::fan:
        return folderText("Fan: up to twelve items in an arc; the last row leads to Finder.");
    case StackStyle::menu:
        return folderText("Menu: a classic menu with submenus for folders.");
    case StackStyle::grid:
    case StackStyle::list:
        return std::nullopt;
    }
    // Reached only by a value outside the named styles; it keeps every path returning something.
    return std::nullopt;
}

// Matches by ID alone, without a look at the tile's kind. The result is a copy, so it stays usable
// when the settings change afterwards.
std::optional<DockItem> FolderOptionsView::item(const DockSettings &settings, const Uuid &dockID,
                                                const Uuid &itemID) {
    const DockLayout &layout = settings.layout(dockID);
    const auto found = std::find_if(layout.items.begin(), layout.items.end(),
                                    [&](const DockItem &each) { return each.id == itemID; });
    if (found == layout.items.end()) {
        return std::nullopt;
    }
    return *found;
}

// The component's function keeps a copy of the view, because it runs after the temporary it was
// made from may be gone.
ui::Node FolderOptionsView::body() const {
    return ui::component("FolderOptionsView", [view = *this](ui::Context &ctx) {
        // Comes before the early return below, so that a popover whose tile is missing still
        // observes the model.
        observeSettingsModel(ctx, *view.model);
        // The qualified name is needed: inside its own initializer, a plain `item` would mean the
        // variable being declared.
        const std::optional<DockItem> item =
            FolderOptionsView::item(view.model->state().settings(), view.dockID, view.itemID);
        if (!item) {
            return ui::empty();
        }
        // The setters hold the model weakly, so one that runs after the model is gone does
        // nothing.
        const std::weak_ptr<SettingsModel> weak = view.model;
        const Uuid dockID = view.dockID;
        const Uuid itemID = view.itemID;
        // Every change goes to the list the dock shows when it runs, as a step of its own.
        const auto change = [weak, dockID, itemID](Edit edit) {
            if (const auto live = weak.lock()) {
                // The first nullopt is the coalescing key, the second the content: with neither,
                // changes do not merge and the list is the dock's current one.
                StackListActions::update(itemID, dockID, *live, std::nullopt, std::nullopt, edit);
            }
        };

        std::vector<ui::Node> column;
        column.push_back(
            settingsFont(ui::text(folderText("Folder options")), 13, platform::FontWeight::semibold)
                .accessibilityHeading());

        const std::string displayAs = folderText("Display as");
        column.push_back(LabeledRow::view(
            displayAs, ChoiceBar<StackTileIcon>{displayAs,
                                                {{StackTileIcon::standard, folderText("Folder")},
                                                 {StackTileIcon::stack, folderText("Stack")}},
                                                item->effectiveTileIcon(),
                                                [change](StackTileIcon icon) {
                                                    change([icon](DockItem &tile) {
                                                        tile.tileIcon = icon;
                                                    });
                                                }}));

        // The optional tint is passed as it is stored, because no tint is a choice too; choosing
        // it clears the field.
        column.push_back(TintPicker{folderText("Color"),
                                    folderText("A light tint of the icon in the dock. It stays "
                                               "see-through."),
                                    item->tint, [change](std::optional<StackTint> tint) {
                                        change([tint](DockItem &tile) { tile.tint = tint; });
                                    }});

        const StackStyle style = item->stackStyle.value_or(StackStyle::automatic);
        std::vector<SettingsChoice<StackStyle>> styles;
        // The order here is the order in the menu, and a style missing from this list cannot be
        // chosen.
        for (const StackStyle each : {StackStyle::automatic, StackStyle::fan, StackStyle::grid,
                                      StackStyle::list, StackStyle::menu}) {
            styles.push_back(SettingsChoice<StackStyle>::option(each, title(each)));
        }
        const std::string viewAs = folderText("View content as");
        std::vector<ui::Node> styleParts;
        styleParts.push_back(LabeledRow::view(
            viewAs, ui::Node(SettingsPicker<StackStyle>{viewAs,
                                                        {[style] { return style; },
                                                         [change](StackStyle chosen) {
                                                             change([chosen](DockItem &tile) {
                                                                 tile.stackStyle = chosen;
                                                             });
                                                         }},
                                                        std::move(styles)})
                        .fixedSize()));
        // Grid and list have no caption, so for them the picker stands alone without an empty
        // line.
        if (const std::optional<std::string> line = caption(style)) {
            styleParts.push_back(folderNote(*line, ctx.environment()));
        }
        // The picker and its caption form a stack of their own, which keeps them 4 apart while the
        // rows around them are 12 apart.
        column.push_back(
            ui::vstack({.align = ui::Alignment::leading, .spacing = 4}, std::move(styleParts)));

        const StackSortKey key = item->effectiveSortKey();
        std::vector<SettingsChoice<StackSortKey>> keys;
        for (const StackSortKey each :
             {StackSortKey::name, StackSortKey::dateAdded, StackSortKey::dateModified,
              StackSortKey::dateCreated, StackSortKey::kind}) {
            keys.push_back(SettingsChoice<StackSortKey>::option(each, title(each)));
        }
        const std::string sortBy = folderText("Sort by");
        column.push_back(LabeledRow::view(
            sortBy, ui::Node(SettingsPicker<StackSortKey>{sortBy,
                                                          {[key] { return key; },
                                                           [change](StackSortKey chosen) {
                                                               // A new key sorts in its own natural
                                                               // direction.
                                                               change([chosen](DockItem &tile) {
                                                                   // Both fields change in one edit and so in one undo
                                                                   // step. A kept direction would change its meaning:
                                                                   // false is reversed for a key that naturally
                                                                   // ascends, but natural for one that descends.
                                                                   tile.sortKey = chosen;
                                                                   tile.sortAscending =
                                                                       std::nullopt;
                                                               });
                                                           }},
                                                          std::move(keys)})
                        .fixedSize()));

        // Checked means the opposite of the key's natural direction, whichever key is chosen.
        const bool reversed = item->effectiveSortAscending() != naturallyAscending(key);
        column.push_back(ui::toggle(folderText("Reverse order"),
                                    {[reversed] { return reversed; },
                                     [change](bool on) {
                                         change([on](DockItem &tile) {
                                             // Works from the tile's key at the moment of the
                                             // edit, not the one drawn. For a naturally ascending
                                             // key, checking stores false, which differs from true
                                             // and so draws as checked; unchecking clears the
                                             // field, so the natural direction applies again.
                                             tile.sortAscending =
                                                 on ? std::optional<bool>(!naturallyAscending(
                                                          tile.effectiveSortKey()))
                                                    : std::nullopt;
                                         });
                                     }}));
        column.push_back(folderNote(reverseHint(*item), ctx.environment()));

        // The padding is applied before the frame and so counts towards the width: of 330, 16 on
        // each side go to the padding and 298 are left for the column.
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 12}, std::move(column))
            .padding(16)
            .frame({.width = FolderOptionsView::width, .align = ui::Alignment::leading});
    });
}

} // namespace moorlane

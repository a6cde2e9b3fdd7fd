/*
 * Draws the size choice for one spacer tile, with a sentence on what the current size does. Each
 * draw reads the tile from the model's settings, and a choice goes back through
 * StackListActions::update, so the stored tile is the only state. Nothing chosen is kept in the
 * view itself.
 */
#include "Moorlane/settings/tilelist/SpacerOptionsView.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/tilelist/FolderOptionsView.h"
#include "Moorlane/settings/tilelist/LabeledRow.h"
#include "Moorlane/settings/tilelist/StackListActions.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tiles/StackOptionTitles.h"
#include "QuilletUI/SettingsStyles.h"

#include <optional>
#include <utility>
#include <vector>

namespace moorlane {

std::string SpacerOptionsView::explanation(SpacerSize size) {
    switch (size) {
    case SpacerSize::small:
        return StringTables::lookup("A gap half an icon wide.");
    case SpacerSize::large:
        return StringTables::lookup("A gap one icon wide.");
    case SpacerSize::flexible:
        return StringTables::lookup(
            "A flexible spacer makes this dock as long as its screen edge and pushes the items "
            "apart. The alignment setting then has no effect.");
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new size is left unhandled.
    return {};
}

ui::Node SpacerOptionsView::body() const {
    return ui::component("SpacerOptionsView", [view = *this](ui::Context &ctx) {
        // Comes before the early return, so a draw that finds no tile has observed the model too.
        observeSettingsModel(ctx, *view.model);
        const std::optional<DockItem> item =
            FolderOptionsView::item(view.model->state().settings(), view.dockID, view.itemID);
        if (!item) {
            return ui::empty();
        }
        // The choice handler runs long after this draw. It holds the model weakly and the IDs by
        // value, so it neither prolongs the model's life nor refers to this view.
        const std::weak_ptr<SettingsModel> weak = view.model;
        const Uuid dockID = view.dockID;
        const Uuid itemID = view.itemID;
        // This one value sets both the selected choice and the explanation below, so the two agree
        // even for a tile with no stored size.
        const SpacerSize size = item->spacerSize.value_or(SpacerSize::small);
        const std::string sizeTitle = StringTables::lookup("Size");

        std::vector<ChoiceBar<SpacerSize>::Option> sizes;
        for (const SpacerSize each : {SpacerSize::small, SpacerSize::large, SpacerSize::flexible}) {
            sizes.push_back({each, title(each)});
        }
        std::vector<ui::Node> column;
        column.push_back(settingsFont(ui::text(StringTables::lookup("Spacer")), 13,
                                      platform::FontWeight::semibold)
                             .accessibilityHeading());
        column.push_back(LabeledRow::view(
            sizeTitle, ChoiceBar<SpacerSize>{sizeTitle, std::move(sizes), size,
                                             [weak, dockID, itemID](SpacerSize chosen) {
                                                 // A choice made after the model is gone does
                                                 // nothing. The first nullopt gives no merge key, so
                                                 // each choice is its own undo step; the second
                                                 // addresses the list shown at the moment of
                                                 // choosing, where update refuses a tile that has
                                                 // left it.
                                                 if (const auto live = weak.lock()) {
                                                     StackListActions::update(
                                                         itemID, dockID, *live, std::nullopt,
                                                         std::nullopt, [chosen](DockItem &tile) {
                                                             tile.spacerSize = chosen;
                                                         });
                                                 }
                                             }}));
        // Fixed in height only, so the longer text for a flexible spacer wraps within the
        // popover's width instead of being cut off.
        column.push_back(settingsFont(ui::text(explanation(size)), 11.5)
                             .foreground(SettingsSecondaryStyle::resolve(ctx.environment()))
                             .fixedSize(false, true));
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 10}, std::move(column))
            .padding(16)
            .frame({.width = FolderOptionsView::width, .align = ui::Alignment::leading});
    });
}

} // namespace moorlane

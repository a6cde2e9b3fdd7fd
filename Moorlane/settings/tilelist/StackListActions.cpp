#include "Moorlane/settings/tilelist/StackListActions.h"

#include "Moorlane/manager/SettingsModel.h"
#include "core/model/TabError.h"

#include <algorithm>
#include <utility>

namespace moorlane {

ItemChooser::Choose &StackListActions::chooseItems = ItemChooser::chooseItems;

bool StackListActions::update(const Uuid &itemID, const Uuid &dockID, SettingsModel &model,
                              const std::optional<std::string> &coalescing,
                              const std::optional<ContentContext> &context,
                              const std::function<void(DockItem &)> &edit) {
    return model.updateLayout(context, dockID, coalescing, [&](DockLayout &layout) {
        const auto found =
            std::find_if(layout.items.begin(), layout.items.end(),
                         [&itemID](const DockItem &item) { return item.id == itemID; });
        if (found == layout.items.end()) {
            throw TabError::of(TabError::Kind::staleContent);
        }
        edit(*found);
    });
}

ui::Node LabeledRow::view(std::string title, ui::Node content) {
    return ui::hstack({.align = ui::Alignment::center, .spacing = 10},
                      ui::text(std::move(title)).font(ui::TextStyle::body).fixedSize(),
                      ui::spacer(8), std::move(content));
}

} // namespace moorlane

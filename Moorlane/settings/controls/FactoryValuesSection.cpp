/*
 * Draws one settings row whose explanation and button both follow a single question to the model:
 * is this page at its factory values? The drawing closure and the button's action hold the model
 * weakly and lock it for each use, so neither keeps it alive. Pressing the button only files a
 * request with the model's state.
 */
#include "Moorlane/settings/controls/FactoryValuesSection.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsForm.h"

#include <string>

namespace moorlane {

ui::Node FactoryValuesSection::body() const {
    return ui::component(
        "FactoryValuesSection",
        [weak = std::weak_ptr<SettingsModel>(model), page = page](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                // With the model gone there is nothing to describe or restore, so the section
                // draws nothing.
                return ui::empty();
            }
            // Without this the text and the disabled button would stay as first drawn after a
            // change.
            observeSettingsModel(ctx, *live);
            const bool atFactory = live->state().isAtFactoryValues(page);
            ui::Node restore = ui::button(StringTables::lookup("Restore Defaults…"), [weak, page] {
                                   if (const std::shared_ptr<SettingsModel> model = weak.lock()) {
                                       model->state().requestFactoryValues(page);
                                   }
                               }).disabled(atFactory);
            return SettingsSection{
                std::nullopt,
                std::nullopt,
                {SettingsRow{
                    StringTables::lookup("Restore the defaults of this page"),
                    StringTables::lookup(
                        atFactory ? "Everything on this page is at the values Moorlane came with."
                                  : "Sets everything on this page back to the values Moorlane "
                                    "came with. Your docks and lists stay as they are."),
                    std::move(restore)}}};
        });
}

} // namespace moorlane

/*
 * Puts the Windows page together on each drawing: first the sections found in the registry, then
 * the page's own four, all handed to a scaffold with the page's title and subtitle.
 */
#include "Moorlane/settings/windows/WindowsPage.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/FactoryValuesSection.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/PageHeader.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/model/SettingsPage.h"
#include "Moorlane/settings/windows/WindowFeatureSections.h"
#include "Moorlane/settings/windows/WindowPlacementSection.h"
#include "QuilletUI/LayoutProbe.h"

#include <vector>

namespace moorlane {

ui::Node WindowsPage::body() const {
    // The component holds the model weakly and draws nothing once it is gone. The registry is
    // captured as a plain pointer, so one passed in must outlive the component.
    return ui::component(
        "WindowsPage",
        [weak = std::weak_ptr<SettingsModel>(model),
         registry = registry ? registry
                             : &SettingsExtensionRegistry::shared()](ui::Context &ctx) -> ui::Node {
            const std::shared_ptr<SettingsModel> live = weak.lock();
            if (!live) {
                return ui::empty();
            }
            observeSettingsModel(ctx, *live);
            std::vector<ui::Node> sections;
            // The features' sections come first, in the order they were registered.
            for (const SettingsExtension &extension : registry->sections(SettingsPage::windows)) {
                // An extension without a maker is skipped, since calling an empty function would
                // throw. With three registered extensions, one of them lacking a maker, the page
                // has two plus four, six sections.
                if (extension.makeSection) {
                    sections.push_back(extension.makeSection(*live).id(extension.id));
                }
            }
            sections.push_back(probeFrame(WindowPlacementSection{live}, "windows.placement"));
            sections.push_back(probeFrame(MagicSwitchSection{live}, "windows.magicSwitch"));
            sections.push_back(probeFrame(WindowAvoidanceSection{live}, "windows.avoidance"));
            sections.push_back(
                probeFrame(FactoryValuesSection{live, SettingsPage::windows}, "windows.defaults"));
            return PageScaffold{title(SettingsPage::windows), subtitle(SettingsPage::windows),
                                std::move(sections)};
        });
}

} // namespace moorlane

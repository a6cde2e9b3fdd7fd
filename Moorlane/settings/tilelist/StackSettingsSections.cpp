/*
 * Builds two settings sections for folders and groups and registers a factory for each. install()
 * puts a callback into the stacks feature's registration hook; when it runs, both factories go
 * into the shared registry, from where they are called with a SettingsModel. Each section builds
 * its rows inside a ui::component, reads the model there and writes through bindings made from a
 * DockSettings member pointer and a name. The sections hold a plain model pointer, so the model
 * has to outlive the nodes built from it.
 */
#include "Moorlane/settings/tilelist/StackSettingsSections.h"

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/controls/ModelObservation.h"
#include "Moorlane/settings/controls/SettingsChoices.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/stacks/StackSections.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/LayoutProbe.h"
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DockSettings.h"

#include <string>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

std::string stacksText(std::string_view key) { return StringTables::lookup(key); }

// A switch bound to the field, or in its place the reason the capability is not there.
ui::Node capabilityRow(SettingsModel &model, Capability capability, std::string title,
                       std::string availableSubtitle, std::string unavailableSubtitle,
                       SettingsField<bool> field) {
    // Asked each time the row is built, so the choice between switch and reason follows the
    // environment at that moment.
    const Availability availability = model.state().environment().availability(capability);
    // Just this one kind takes the switch away; with any other kind the row stays a working toggle
    // bound to the field.
    if (availability.kind() == Availability::Kind::unavailable) {
        return AvailabilityRow{std::move(title), std::move(unavailableSubtitle), availability,
                               std::nullopt};
    }
    return ToggleRow{std::move(title), std::move(availableSubtitle), std::nullopt,
                     model.binding(field)};
}

} // namespace

void StackSettingsSections::registerOnce() { registerOnce(SettingsExtensionRegistry::shared()); }

void StackSettingsSections::registerOnce(SettingsExtensionRegistry &registry) {
    // The factory captures nothing and takes the model as an argument, so one registration serves
    // any number of models.
    registry.add({appearanceID, SettingsPage::appearance,
                  [](SettingsModel &model) { return ui::Node(StackAppearanceSection{&model}); }});
    registry.add({behaviourID, SettingsPage::behaviour,
                  [](SettingsModel &model) { return ui::Node(StackBehaviourSection{&model}); }});
}

void StackSettingsSections::install() {
    // Assigned, not appended: a second install() puts an equal callback in place of the first. The
    // shared registry is not touched until the hook is called.
    StackSections::registration() = [] { StackSettingsSections::registerOnce(); };
}

ui::Node StackAppearanceSection::body() const {
    // Captures a copy of the pointer and not `this`: the section is usually a temporary that is
    // gone once it has been converted to a node.
    return ui::component("StackAppearanceSection", [model = model](ui::Context &ctx) {
        observeSettingsModel(ctx, *model);
        std::vector<ui::Node> rows;
        // The limits come from DockSettings, so the slider follows the field's range when that
        // changes.
        const auto range = DockSettings::stackIconSizeRange;
        rows.push_back(SliderRow{
            .title = stacksText("Icon size in folders and groups"),
            .subtitle = stacksText(
                "Applies to the grid that opens when you click a folder or a group in a dock."),
            .value = model->binding(
                SettingsField<double>{&DockSettings::stackIconSize, "stackIconSize"}),
            .lower = range.lower,
            .upper = range.upper,
            .step = 1,
            .sliderWidth = 200,
            .valueWidth = 48,
            .format = [](double value) { return SettingsFormat::points(value); }});
        const std::string previews = stacksText("Show previews of pictures and documents");
        const std::string previewsSubtitle =
            stacksText("Otherwise every file shows the icon of its kind.");
        // The same subtitle goes in twice, because the sentence holds in both cases; when previews
        // are unavailable, the row also gets the availability itself.
        rows.push_back(capabilityRow(
            *model, Capability::folderThumbnails, previews, previewsSubtitle, previewsSubtitle,
            SettingsField<bool>{&DockSettings::stackThumbnails, "stackThumbnails"}));
        return probeFrame(
            SettingsSection{stacksText("Folders and groups"), std::nullopt, std::move(rows)},
            "appearance.stacks");
    });
}

ui::Node StackBehaviourSection::body() const {
    return ui::component("StackBehaviourSection", [model = model](ui::Context &ctx) {
        observeSettingsModel(ctx, *model);
        std::vector<ui::Node> rows;
        // Here the two subtitles differ: the first explains the switch, the second tells what a
        // drop does when there is no switch to turn.
        rows.push_back(capabilityRow(
            *model, Capability::dropIntoFolders,
            stacksText("Dropping files on a folder puts them into it"),
            stacksText(
                "Moves on the same disk, copies to another disk; hold Option to copy. Nothing "
                "is ever replaced. Off: the file is added to the dock instead."),
            stacksText("In this edition a file dropped on a folder is added to the dock."),
            SettingsField<bool>{&DockSettings::dropIntoFolders, "dropIntoFolders"}));
        return probeFrame(
            SettingsSection{stacksText("Folders and groups"), std::nullopt, std::move(rows)},
            "behaviour.stacks");
    });
}

} // namespace moorlane

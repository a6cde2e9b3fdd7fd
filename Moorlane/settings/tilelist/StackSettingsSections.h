// The folder-and-group sections the stacks feature adds to the settings pages: on the
// appearance page the icon size of the grid that opens for a folder or group and the file
// previews, on the behaviour page whether files dropped on a folder go into it.
//
//     StackSettingsSections::install();       // at start: the stacks feature's start registers
//     StackSettingsSections::registerOnce();  // "stacks.appearance", then "stacks.behaviour"
//     ui::Node section = StackAppearanceSection{&model};
//
// Each registration is kept once by its id. The sections keep nothing: they draw from the model
// and write through its bindings, whose writes merge by key path. Main thread.
#pragma once

#include "platform/ui/Node.h"

namespace moorlane {

class SettingsModel;
class SettingsExtensionRegistry;

struct StackSettingsSections {
    StackSettingsSections() = delete;

    static constexpr const char *appearanceID = "stacks.appearance";
    static constexpr const char *behaviourID = "stacks.behaviour";

    // Adds the two sections, in that order, to the registry (the shared one by default), each
    // unless a section with its id is there.
    static void registerOnce();
    static void registerOnce(SettingsExtensionRegistry &registry);
    // Makes the stacks feature's start register them in the shared registry.
    static void install();
};

struct StackAppearanceSection {
    SettingsModel *model = nullptr;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct StackBehaviourSection {
    SettingsModel *model = nullptr;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane

// The Presets page's section "Load automatically": the switch for loading presets when the
// connected displays change, the question first, the row that takes the last preset load back,
// the displays connected now with the preset they belong to, and per preset the display setups it
// loads with and the button that binds the connected displays to it.
//
//     PresetSwitchingSection::registerOnce();   // the presets feature's start
//     ui::Node section = PresetSwitchingSection::makeSection(model);
//
// The section keeps no state: it reads the model, its backend and the connected displays at every
// drawing, and every change is one step of the model. Main thread.
#pragma once

#include "core/settings/DisplayArrangements.h"
#include "core/settings/DockPreset.h"
#include "platform/graphics/Appearance.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;
class SettingsExtensionRegistry;

struct PresetSwitchingSection {
    static constexpr const char *id = "presets.switching";

    // Appends the section to the registry (the shared one by default) unless one with its id is
    // there.
    static void registerOnce();
    static void registerOnce(SettingsExtensionRegistry &registry);
    static ui::Node makeSection(SettingsModel &model);

    // The claim button's title and spoken label for a preset, given the connected set.
    static std::string buttonTitle(const SettingsModel &model, const DockPreset &preset,
                                   const DisplaySet::Fingerprint &connected);
    static std::string accessibilityTitle(const SettingsModel &model, const DockPreset &preset,
                                          const DisplaySet::Fingerprint &connected);
    // "Belongs to: …" for a stable set some preset owns, else the text that none does.
    static std::string status(const SettingsModel &model, const DisplaySet::Fingerprint &connected);
};

// One display setup of a preset, with the button that removes it.
struct DisplaySetChip {
    std::string text;
    bool isConnected = false;
    std::string removeLabel;
    std::function<void()> remove;

    // The background's opacity of the primary colour.
    static double fillOpacity(platform::Appearance scheme);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane

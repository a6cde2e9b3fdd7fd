// The settings window's pages in sidebar order, by the raw values the user defaults store.
#pragma once

#include <optional>
#include <string_view>

namespace moorlane {

enum class SettingsPage {
    docks,
    appearance,
    behaviour,
    windows,
    presets,
    systemDock,
    general,
    automation
};

std::string_view rawValue(SettingsPage page);
std::optional<SettingsPage> settingsPage(std::string_view raw);

} // namespace moorlane

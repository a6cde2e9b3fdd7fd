#include "Moorlane/settings/model/SettingsPage.h"

#include <array>
#include <utility>

namespace moorlane {

namespace {

constexpr std::array<std::pair<SettingsPage, std::string_view>, 8> pageNames{{
    {SettingsPage::docks, "docks"},
    {SettingsPage::appearance, "appearance"},
    {SettingsPage::behaviour, "behaviour"},
    {SettingsPage::windows, "windows"},
    {SettingsPage::presets, "presets"},
    {SettingsPage::systemDock, "systemDock"},
    {SettingsPage::general, "general"},
    {SettingsPage::automation, "automation"},
}};

} // namespace

std::string_view rawValue(SettingsPage page) {
    for (const auto &[value, name] : pageNames) {
        if (value == page) {
            return name;
        }
    }
    return "docks";
}

std::optional<SettingsPage> settingsPage(std::string_view raw) {
    for (const auto &[value, name] : pageNames) {
        if (name == raw) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace moorlane

// The settings window's pages in sidebar order, by the raw values the user defaults store, with
// the title and subtitle looked up in the text bundle on every read, the symbol they are drawn
// with and their tint (the light values in either appearance).
//
//     settingsPage("general");             // SettingsPage::general
//     title(SettingsPage::automation);     // "AI & Automation", in the user's language
#pragma once

#include "platform/graphics/Color.h"

#include <array>
#include <optional>
#include <string>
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

inline constexpr std::array<SettingsPage, 8> allSettingsPages{
    SettingsPage::docks,   SettingsPage::appearance, SettingsPage::behaviour,
    SettingsPage::windows, SettingsPage::presets,    SettingsPage::systemDock,
    SettingsPage::general, SettingsPage::automation};

std::string_view rawValue(SettingsPage page);
std::optional<SettingsPage> settingsPage(std::string_view raw);
std::string title(SettingsPage page);
std::string subtitle(SettingsPage page);
// The system symbol's name.
std::string_view symbol(SettingsPage page);
platform::Color tint(SettingsPage page);

} // namespace moorlane

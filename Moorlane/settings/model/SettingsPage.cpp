/*
 * Answers every question about a settings page from one constant table: its stored raw value,
 * title, subtitle, symbol and tint. The functions that take a page share one linear search over
 * the rows, and the way back from a raw value searches the same rows by text. Titles and subtitles
 * sit in the table as lookup keys and are translated only when asked for, so the table itself
 * never depends on the language.
 */
#include "Moorlane/settings/model/SettingsPage.h"

#include "Moorlane/support/StringTables.h"
#include "platform/graphics/SystemColors.h"

namespace moorlane {

namespace {

struct PageRow {
    SettingsPage page;
    // The views point at string literals, so what rawValue() and symbol() return stays valid for
    // the whole run.
    std::string_view raw;
    std::string_view title;
    std::string_view subtitle;
    std::string_view symbol;
    // Nothing: the fixed grey.
    std::optional<platform::SystemColor> tint;
};

// Rows are found by their page field, not by position; only the first one has a special role, as
// the fallback of row(). A ninth row does not compile until the size is raised, but a size larger
// than the number of rows leaves an empty row whose page reads as docks.
constexpr std::array<PageRow, 8> pageRows{{
    {SettingsPage::docks, "docks", "Docks",
     "Place docks on your displays and choose what each one shows.", "dock.rectangle",
     platform::SystemColor::blue},
    {SettingsPage::appearance, "appearance", "Appearance",
     "Size, background and details of all docks.", "paintbrush.pointed.fill",
     platform::SystemColor::pink},
    {SettingsPage::behaviour, "behaviour", "Behaviour",
     "Showing and hiding, apps and keyboard shortcuts.", "switch.2", platform::SystemColor::green},
    {SettingsPage::windows, "windows", "Windows",
     "Window previews, click actions and window placement.", "macwindow",
     platform::SystemColor::teal},
    {SettingsPage::presets, "presets", "Presets",
     "Save up to three arrangements and bring one back with a click.", "square.stack.3d.up.fill",
     platform::SystemColor::orange},
    {SettingsPage::systemDock, "systemDock", "macOS Dock",
     "How Moorlane and the Dock of macOS get along, and the permissions.", "menubar.dock.rectangle",
     std::nullopt},
    {SettingsPage::general, "general", "General",
     "Startup, menu bar, messages and app information.", "gearshape.fill",
     platform::SystemColor::gray},
    {SettingsPage::automation, "automation", "AI & Automation",
     "Optional: let an assistant such as Claude or the ChatGPT desktop app set up your docks.",
     "sparkles", platform::SystemColor::indigo},
}};

const PageRow &row(SettingsPage page) {
    for (const PageRow &candidate : pageRows) {
        if (candidate.page == page) {
            return candidate;
        }
    }
    // Reached only for a page without a row; the first row is returned so that the reference is
    // always valid.
    return pageRows.front();
}

} // namespace

std::string_view rawValue(SettingsPage page) { return row(page).raw; }

// The match is exact and case-sensitive: "systemDock" gives its page, "systemdock" gives none.
std::optional<SettingsPage> settingsPage(std::string_view raw) {
    for (const PageRow &candidate : pageRows) {
        if (candidate.raw == raw) {
            return candidate.page;
        }
    }
    return std::nullopt;
}

std::string title(SettingsPage page) { return StringTables::lookup(row(page).title); }

std::string subtitle(SettingsPage page) { return StringTables::lookup(row(page).subtitle); }

std::string_view symbol(SettingsPage page) { return row(page).symbol; }

platform::Color tint(SettingsPage page) {
    const PageRow &found = row(page);
    // The light appearance's value in either appearance, so a page keeps its colour in the dark.
    return found.tint ? platform::systemColor(*found.tint, platform::Appearance::light)
                      : platform::Color{0.3, 0.3, 0.3, 1};
}

} // namespace moorlane

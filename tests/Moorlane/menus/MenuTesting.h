// Test support for the docks' menus: a menu as lines of text, so that a test states a whole menu
// at once ("-" for a separator line, "✓" before a marked title, " (off)" after a disabled one and
// " ▸" after a submenu holder when asked); a manager fixture that chooses from a menu through the
// simulated menus; and one for the context menus, started on the shared tabs with the settings
// window's requests recorded.
#pragma once

#include "Moorlane/support/AppEnvironment.h"
#include "platform/input/Menus.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <string>
#include <vector>

namespace moorlane::testing {

inline std::vector<std::string> menuLines(const platform::Menu &menu, bool markSubmenus = false) {
    std::vector<std::string> out;
    for (const auto &item : menu.items) {
        std::string line = item->separator ? "-" : item->title;
        if (item->state == platform::MenuItemState::on) {
            line = "✓" + line;
        }
        if (!item->separator && !item->enabled) {
            line += " (off)";
        }
        if (markSubmenus && item->submenu) {
            line += " ▸";
        }
        out.push_back(line);
    }
    return out;
}

class MenuFixture : public ManagerFixture {
  protected:
    platform::sim::SimulatedMenuHost &menus() {
        return static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);
    }
    // Pops the menu up and chooses the item at the path, as the user would.
    void choose(const std::shared_ptr<platform::Menu> &menu, std::vector<std::string> path) {
        menus().play(platform::sim::MenuScript().choose(std::move(path)));
        menus().popUp(menu, {100, 40});
        app.time.runUntilIdle();
    }
};

class ContextMenuFixture : public MenuFixture {
  protected:
    void SetUp() override {
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
        dock = startOnSharedTabs();
        manager->settingsWindowPresenter = [this](const Uuid &id) { settingsWindow.push_back(id); };
    }
    // Process-wide: the next test starts unrestricted.
    void TearDown() override { AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted()); }

    Uuid dock;
    // The docks the settings window was asked to open at, in order.
    std::vector<Uuid> settingsWindow;
};

} // namespace moorlane::testing

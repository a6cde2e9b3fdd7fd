// Test support: a started manager with the settings window shown over it, and keys sent to the
// window as the window server sends them.
#pragma once

#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/window/SettingsPanelWindow.h"
#include "Moorlane/settings/window/SettingsWindow.h"
#include "Moorlane/systemdock/SystemDock.h"
#include "platform/input/Event.h"
#include "platform/ui/HostingView.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <string>
#include <vector>

namespace moorlane::testing {

class SettingsWindowRig : public ManagerFixture {
  protected:
    void SetUp() override {
        SystemDock::reset();
        dock = startOnSharedTabs();
        original = manager->settings->iconSize;
        manager->seams.postAnnouncement = [this](const std::string &text) {
            spoken.push_back(text);
        };
    }
    void TearDown() override {
        SettingsWindow::reset();
        SystemDock::reset();
    }

    SettingsModel &model() { return *manager->settingsModel(); }
    SettingsModelState &state() { return model().state(); }
    SettingsPanelWindow &panel() { return *SettingsWindow::window(); }
    ui::Host &host() { return panel().content()->host(); }
    void show(std::optional<Uuid> selecting = std::nullopt) {
        SettingsWindow::show(*manager, selecting);
        settle();
    }
    void settle() {
        app.time.runUntilIdle();
        if (SettingsWindow::window()) {
            host().layout({SettingsWindow::contentWidth, SettingsWindow::contentHeight});
        }
    }
    // A key-down sent to the window; the characters as typed without modifiers.
    void key(std::uint16_t code, std::string characters = {},
             platform::ModifierFlags modifiers = {}) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.characters = characters;
        event.charactersIgnoringModifiers = characters;
        event.modifiers = modifiers;
        event.window = &panel().window();
        panel().window().sendEvent(event);
        settle();
    }
    // An edit through the model, as one undo step.
    void editIconSize(double size) {
        model().mutate(std::nullopt, [size](DockSettings &s) { s.iconSize = size; });
        settle();
    }

    Uuid dock;
    // The icon size the settings began with.
    double original = 0;
    std::vector<std::string> spoken;
};

} // namespace moorlane::testing

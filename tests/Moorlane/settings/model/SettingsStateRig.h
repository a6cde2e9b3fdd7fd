// The settings model's state over the fake backend, with its history and messages, and user
// defaults in memory.
#pragma once

#include "Moorlane/settings/model/SettingsModelState.h"
#include "platform/sim/SimulatedUserDefaults.h"
#include "tests/Moorlane/settings/model/SettingsFakeBackend.h"

#include <memory>

namespace moorlane::testing {

struct SettingsStateRig {
    platform::Platform bare;
    platform::ScopedPlatform installed{bare};
    SettingsFakeBackend backend;
    SettingsMessages messages{backend};
    StoredPresetSlot slot;
    SettingsEditHistory history{backend, messages, slot.storage()};
    SettingsModelState state{backend, history, messages, slot};
    platform::sim::SimulatedUserDefaults defaults;
    int announcements = 0;
    platform::Subscription counting;

    SettingsStateRig() {
        backend.history = &history;
        history.refresh = [this] { state.refresh(); };
        counting = state.objectWillChange.subscribe([this] { ++announcements; });
    }
    void start(bool withDefaults = true) { state.start(withDefaults ? &defaults : nullptr); }
    // A dock added to the backend's document without telling the model.
    Uuid addDockUnseen(const std::string &display, DockEdge edge) {
        DockSettings copy = *backend.document;
        const std::optional<Uuid> id = copy.addDock(display, edge);
        backend.document = std::make_shared<const DockSettings>(std::move(copy));
        return *id;
    }
    void removeDockUnseen(const Uuid &id) {
        DockSettings copy = *backend.document;
        copy.removeDock(id);
        backend.document = std::make_shared<const DockSettings>(std::move(copy));
    }
};

} // namespace moorlane::testing

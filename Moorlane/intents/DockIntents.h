// The ten Shortcuts actions, the Focus filter and the app shortcuts, each performed on the
// running dock manager: show, hide or toggle the docks, list them, report their status, switch
// one dock or its automatic hiding, load a preset, show a tab, run an Action Pad tile.
//
//     platform::IntentOutcome shown = DockIntents::toggleDocks(manager);
//     DockIntents::switchDock(manager, entity, DockSwitchChoice::off);   // "%@ is off"
//     DockFocusFilter::perform(manager, /*hideDocks=*/true, preset);
//
// Each runs in one stretch on the main thread and throws DockIntentFailure, whose message
// Shortcuts shows; the dialogs of show, hide and toggle are keys the host looks up, every other
// dialog a text looked up here and filled, shown unchanged.
#pragma once

#include "Moorlane/intents/DockEntities.h"
#include "platform/system/IntentHost.h"

#include <array>
#include <optional>
#include <string>

namespace moorlane {

class DockManager;

class DockIntents {
  public:
    DockIntents() = delete;

    static platform::IntentOutcome showDocks(DockManager &manager);
    static platform::IntentOutcome hideDocks(DockManager &manager);
    // The value: true when the docks are shown afterwards.
    static platform::IntentOutcome toggleDocks(DockManager &manager);
    // The value: the dock labels without the off mark.
    static platform::IntentOutcome listDocks(DockManager &manager);
    static platform::IntentOutcome status(DockManager &manager);
    static platform::IntentOutcome switchDock(DockManager &manager, const DockEntity &dock,
                                              DockSwitchChoice state);
    static platform::IntentOutcome setDockAutohide(DockManager &manager, const DockEntity &dock,
                                                   DockSwitchChoice state);

    static platform::IntentOutcome loadPreset(DockManager &manager, const DockPresetEntity &preset);
    static platform::IntentOutcome switchTab(DockManager &manager, const DockTabEntity &tab);
    static platform::IntentOutcome triggerActionTile(DockManager &manager,
                                                     const ActionTileEntity &tile);
};

class DockFocusFilter {
  public:
    DockFocusFilter() = delete;

    // The preset first (a slot outside 1 to 3 counts as none), then hiding or showing.
    static void perform(DockManager &manager, bool hideDocks,
                        const std::optional<DockPresetEntity> &preset);
    static platform::FocusFilterRepresentation
    representation(bool hideDocks, const std::optional<DockPresetEntity> &preset);
};

struct MoorlaneShortcuts {
    static const std::array<platform::AppShortcut, 4> &appShortcuts();
};

} // namespace moorlane

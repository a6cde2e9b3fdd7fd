// What carries the Shortcuts actions that change the docks into the running application: it
// reads the manager's state, decides with the intent plan and applies the decision through the
// manager, in one stretch on the main thread, and turns every refusal into one DockIntentFailure
// whose message Shortcuts shows.
//
//     const bool hidden = DockIntentRunner::setVisibility(manager, DockVisibilityRequest::toggle);
//     auto [title, on] = DockIntentRunner::switchDock(manager, entity, DockSwitchSetting::enabled,
//                                                     DockSwitchChoice::off);
//
// Main thread only; both throw DockIntentFailure. Nothing a failed call did stays: the plan works
// on a copy, and the manager saves a change before it takes it over.
#pragma once

#include "Moorlane/intents/DockEntities.h"
#include "Moorlane/tiles/TileActivation.h"
#include "control/intents/DockIntentPlan.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace moorlane {

class ControlEnvironment;
class DockManager;

class DockIntentRunner {
  public:
    DockIntentRunner() = delete;

    // The three shared failures (looked up once, at first use).
    static const std::string &notReady() { return DockIntentFailure::notReadyText(); }
    static const std::string &presetNotLoaded() { return DockIntentFailure::presetNotLoadedText(); }
    static const std::string &notSaved() { return DockIntentFailure::notSavedText(); }

    // A new view of the machine for each switch, read lazily.
    using EnvironmentMaker = std::function<std::shared_ptr<ControlEnvironment>()>;
    static std::shared_ptr<ControlEnvironment> systemEnvironment();

    // True when the docks are hidden afterwards; notReady once the manager has shut down.
    static bool setVisibility(DockManager &manager, DockVisibilityRequest request);
    // The title "%@ on %@" of the dock as it is afterwards (else the entity's name) and its new
    // value.
    static std::pair<std::string, bool>
    switchDock(DockManager &manager, const DockEntity &dock, DockSwitchSetting setting,
               DockSwitchChoice choice, const EnvironmentMaker &environment = systemEnvironment);
};

} // namespace moorlane

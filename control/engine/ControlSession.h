// One control call from an operation name and its arguments to a finished ControlResult: bind and
// load the settings file, run the engine on a copy of the document, commit a change under the
// settings folder lock and record the state before it for undo, then open what a loaded preset
// asks for. When another writer changed the file between load and commit, the whole call runs
// again on the new state after a short random pause, up to `attempts` times; a call bound to a
// tab's revision and a lock that stays busy fail at once.
//
//     ControlSession session(store, environment, /*dryRun=*/false);
//     session.style = CallStyle::commandLine;
//     ControlResult result = session.run("add_item", arguments);   // never throws
//
// run blocks its thread for the whole call, pauses included; `sleep` and `random` are the
// pause's seams, which tests replace. The session holds no lock of its own: exclusion from
// other writers is the lock the commit takes, inside which the history entry is recorded, so
// history numbers follow the order of the commits of every control process.
#pragma once

#include "control/engine/ControlResult.h"
#include "control/engine/OperationHandlers.h"
#include "control/foundation/Arguments.h"
#include "control/foundation/CallStyle.h"
#include "control/foundation/JSONObject.h"
#include "control/store/ControlEnvironment.h"
#include "control/store/ControlStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace moorlane {

class EnvironmentSnapshot;
class SettingsHistory;

class ControlSession {
  public:
    ControlSession(ControlStore store, std::shared_ptr<ControlEnvironment> environment,
                   bool dryRun);

    ControlStore store;
    // The live machine; preset targets are opened through it, never through a call's snapshot.
    std::shared_ptr<ControlEnvironment> environment;
    bool dryRun;
    CallStyle style = CallStyle::tool;
    // Most attempts of one call; below 1 counts as 1.
    int attempts = 3;
    // Handed to every commit for the settings folder lock.
    double lockTimeout = 5.0;
    // Waits between attempts.
    std::function<void(std::chrono::microseconds)> sleep;
    // A uniformly drawn integer from `low` to `high`, both included.
    std::function<std::int64_t(std::int64_t low, std::int64_t high)> random;
    // The operations the engine runs.
    std::shared_ptr<const OperationHandlers> handlers = OperationHandlers::builtIn();

    // Runs one call. Every failure is a result carrying its ControlError; the result's operation
    // is the displayed name (a name of more than 80 characters is shortened).
    // `texts`: arguments given as the JSON text the caller wrote (Arguments).
    ControlResult run(std::string_view operation, const JSONObject &arguments,
                      const ArgumentTexts &texts = {}) const;

  private:
    struct Call;

    ControlResult attempt(const std::string &operation, const JSONObject &arguments,
                          const ArgumentTexts &texts) const;
    ControlResult attemptOnce(Call &call, const JSONObject &arguments,
                              const ArgumentTexts &texts) const;
    // What a commit writes of the file as read, started while the operation checks its change.
    struct Ahead;

    ControlResult commitAndRecord(Call &call, const ControlStore::Snapshot &snapshot,
                                  DockSettings changed, ControlResult result, Ahead &ahead) const;
    ControlResult openingPresetTargets(ControlResult result) const;
};

} // namespace moorlane

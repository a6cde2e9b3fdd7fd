// What the application registers with the Shortcuts host: its ten actions, four entity types,
// the state choice, the Focus filter and the four app shortcuts. Every action and query posts
// its work to the main loop and completes from there, in one stretch on the manager.
//
//     sim::IntentHost host(bundle, *record.queues);
//     MoorlaneIntents::registerAll(host, *record.mainLoop, [] { return DockManager::shared(); });
#pragma once

#include "platform/system/IntentHost.h"

#include <functional>
#include <memory>

namespace moorlane {

namespace platform {
class MainLoop;
}

class DockManager;

class MoorlaneIntents {
  public:
    MoorlaneIntents() = delete;

    using ManagerSource = std::function<std::shared_ptr<DockManager>()>;
    static void registerAll(platform::IntentHost &host, platform::MainLoop &loop,
                            ManagerSource manager);
};

} // namespace moorlane

/*
 * Loads a module from the running executable's folder through the current platform record and
 * looks up one entry point in it. A module that has the entry is kept in a process-wide list under
 * a mutex.
 */
#include "platform/system/ModuleBeside.h"

#include "platform/Platform.h"
#include "platform/system/PluginLoader.h"
#include "platform/system/Processes.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace moorlane::platform {

void *moduleEntryBesideExecutable(std::string_view fileName, std::string_view entryName) {
    Platform &record = Platform::current();
    if (!record.plugins || !record.processes) {
        return nullptr;
    }
    const Path executable = record.processes->executable(record.processes->currentProcessID())
                                .value_or(Path("/proc/self/exe"));
    std::shared_ptr<Plugin> plugin =
        record.plugins->load(executable.parent_path() / std::string(fileName));
    void *entry = plugin ? plugin->symbol(entryName) : nullptr;
    if (entry == nullptr) {
        return nullptr;
    }
    // Never destroyed, so that no static destructor closes a module whose code still runs.
    static auto *lock = new std::mutex();
    static auto *kept = new std::vector<std::shared_ptr<Plugin>>();
    const std::lock_guard guard(*lock);
    // The list shares ownership of the plugin, so the entry's address does not depend on the local
    // pointer, which ends with this call.
    kept->push_back(std::move(plugin));
    return entry;
}

} // namespace moorlane::platform

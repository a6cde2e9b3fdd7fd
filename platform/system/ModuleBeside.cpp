#include "platform/system/ModuleBeside.h"

#include "platform/Platform.h"
#include "platform/system/PluginLoader.h"
#include "platform/system/Processes.h"

#include <mutex>
#include <vector>

namespace moorlane::platform {

void *entryBesideExecutable(const char *fileName, const char *entryName) {
    Platform &record = Platform::current();
    if (!record.plugins || !record.processes) {
        return nullptr;
    }
    const Path executable = record.processes->executable(record.processes->currentProcessID())
                                .value_or(Path("/proc/self/exe"));
    std::shared_ptr<Plugin> plugin = record.plugins->load(executable.parent_path() / fileName);
    void *entry = plugin ? plugin->symbol(entryName) : nullptr;
    if (entry == nullptr) {
        return nullptr;
    }
    static std::mutex keptMutex;
    static auto *kept = new std::vector<std::shared_ptr<Plugin>>();
    const std::lock_guard lock(keptMutex);
    kept->push_back(std::move(plugin));
    return entry;
}

} // namespace moorlane::platform

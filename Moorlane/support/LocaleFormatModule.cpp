#include "Moorlane/support/LocaleFormatModule.h"

#include "platform/Platform.h"
#include "platform/system/PluginLoader.h"
#include "platform/system/Processes.h"

#include <memory>
#include <mutex>
#include <utility>

namespace moorlane::LocaleFormatModule {

const LocaleFormatEntryPoints *loadBesideExecutable() {
    platform::Platform &record = platform::Platform::current();
    if (!record.plugins || !record.processes) {
        return nullptr;
    }
    const Path executable = record.processes->executable(record.processes->currentProcessID())
                                .value_or(Path("/proc/self/exe"));
    auto plugin = record.plugins->load(executable.parent_path() / LocaleFormat::moduleFileName);
    if (!plugin) {
        return nullptr;
    }
    using Entry = const LocaleFormatEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(plugin->symbol(LocaleFormat::entryName));
    const LocaleFormatEntryPoints *points = entry ? entry() : nullptr;
    if (!points || !points->usable()) {
        return nullptr;
    }
    // The entry points live in the module's code, and ICU keeps its caches in its own globals:
    // the module stays mapped until the process has ended (never closed by a static destructor,
    // while a face may still be formatting on another thread).
    static std::mutex lock;
    static auto *kept = new std::shared_ptr<platform::Plugin>();
    const std::lock_guard guard(lock);
    *kept = std::move(plugin);
    return points;
}

} // namespace moorlane::LocaleFormatModule

#include "platform/net/HttpModule.h"

#include "platform/Platform.h"
#include "platform/system/PluginLoader.h"
#include "platform/system/Processes.h"

#include <mutex>

namespace moorlane::platform::HttpModule {

namespace {

struct ModuleState {
    std::mutex mutex;
    Loader loader = nullptr;
    const HttpEntryPoints *installed = nullptr;
    bool asked = false;
};

ModuleState &moduleState() {
    // Never destroyed: a client may still be made on another thread while the process ends.
    static auto *state = new ModuleState();
    return *state;
}

} // namespace

void setLoader(Loader loader) {
    ModuleState &state = moduleState();
    const std::lock_guard lock(state.mutex);
    state.loader = loader;
    state.asked = false;
}

void install(const HttpEntryPoints *points) {
    ModuleState &state = moduleState();
    const std::lock_guard lock(state.mutex);
    state.installed = points != nullptr && points->usable() ? points : nullptr;
    state.asked = points != nullptr;
}

std::shared_ptr<HttpClient> makeClient() {
    ModuleState &state = moduleState();
    const HttpEntryPoints *points = nullptr;
    {
        const std::lock_guard lock(state.mutex);
        if (!state.asked && state.loader != nullptr) {
            state.asked = true;
            const HttpEntryPoints *loaded = state.loader();
            state.installed = loaded != nullptr && loaded->usable() ? loaded : nullptr;
        }
        points = state.installed;
    }
    return points != nullptr ? points->makeClient(nullptr) : nullptr;
}

const HttpEntryPoints *loadBesideExecutable() {
    Platform &record = Platform::current();
    if (!record.plugins || !record.processes) {
        return nullptr;
    }
    const Path executable = record.processes->executable(record.processes->currentProcessID())
                                .value_or(Path("/proc/self/exe"));
    std::shared_ptr<Plugin> plugin =
        record.plugins->load(executable.parent_path() / moduleFileName);
    if (!plugin) {
        return nullptr;
    }
    using Entry = const HttpEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(plugin->symbol(entryName));
    const HttpEntryPoints *points = entry != nullptr ? entry() : nullptr;
    if (points == nullptr || !points->usable()) {
        return nullptr;
    }
    // libcurl keeps its global state and the clients' threads run its code: the module stays
    // mapped until the process has ended.
    static auto *kept = new std::shared_ptr<Plugin>();
    *kept = std::move(plugin);
    return points;
}

} // namespace moorlane::platform::HttpModule

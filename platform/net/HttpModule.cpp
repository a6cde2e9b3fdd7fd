#include "platform/net/HttpModule.h"

#include "platform/system/ModuleBeside.h"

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
    // libcurl keeps its global state and the clients' threads run its code: the module stays
    // mapped until the process has ended.
    using Entry = const HttpEntryPoints *(*)();
    const auto entry =
        reinterpret_cast<Entry>(moduleEntryBesideExecutable(moduleFileName, entryName));
    const HttpEntryPoints *points = entry != nullptr ? entry() : nullptr;
    return points != nullptr && points->usable() ? points : nullptr;
}

} // namespace moorlane::platform::HttpModule

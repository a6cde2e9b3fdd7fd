/*
 * Keeps one process-wide table of file-kind entry points behind a mutex, filled either directly by
 * install or by the loader on the first call to current. A table that is null or not usable is
 * stored as null, so callers of current have to handle null.
 */
#include "platform/files/FileKinds.h"

#include "platform/system/ModuleBeside.h"

#include <mutex>

namespace moorlane::platform::FileKinds {

namespace {

struct KindsState {
    std::mutex mutex;
    Loader loader = nullptr;
    const FileKindEntryPoints *installed = nullptr;
    bool asked = false;
};

KindsState &kindsState() {
    // Never destroyed: a folder may still be read on another thread while the process ends.
    static auto *state = new KindsState();
    return *state;
}

const FileKindEntryPoints *usableOrNone(const FileKindEntryPoints *points) {
    return points != nullptr && points->usable() ? points : nullptr;
}

} // namespace

void setLoader(Loader loader) {
    KindsState &state = kindsState();
    const std::lock_guard lock(state.mutex);
    state.loader = loader;
    state.asked = false;
}

void install(const FileKindEntryPoints *points) {
    KindsState &state = kindsState();
    const std::lock_guard lock(state.mutex);
    state.installed = usableOrNone(points);
    // Installing null re-arms the loader for the next current(), while an unusable table counts as
    // an answer and leaves null in place.
    state.asked = points != nullptr;
}

const FileKindEntryPoints *current() {
    KindsState &state = kindsState();
    const std::lock_guard lock(state.mutex);
    if (!state.asked && state.loader != nullptr) {
        // Set before the call, so a loader that yields nothing is not asked again until setLoader
        // or install(nullptr). It runs with the mutex held and must not call back into these
        // functions.
        state.asked = true;
        state.installed = usableOrNone(state.loader());
    }
    return state.installed;
}

const FileKindEntryPoints *loadBesideExecutable() {
    using Entry = const FileKindEntryPoints *(*)();
    const auto entry =
        reinterpret_cast<Entry>(moduleEntryBesideExecutable(moduleFileName, entryName));
    return usableOrNone(entry != nullptr ? entry() : nullptr);
}

} // namespace moorlane::platform::FileKinds

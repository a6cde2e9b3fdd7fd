// The one C entry point of a module built beside the running executable, loaded through the
// current platform record's plug-in loader: the door through which the application reaches the
// libraries a radozov call (the same executable) must never map.
//
//     const HttpEntryPoints *points = entryPointsBesideExecutable<HttpEntryPoints>(
//         HttpModule::moduleFileName, HttpModule::entryName);
//
//     ModuleDoor<HttpEntryPoints> door;   // what tests install, else what the loader gives
//     door.setLoader(&HttpModule::loadBesideExecutable);
//     if (const HttpEntryPoints *points = door.current()) ...
//
// A module found stays mapped for the life of the process: its code may still run on other
// threads while the process ends. Any thread may call.
#pragma once

#include <mutex>
#include <string_view>

namespace moorlane::platform {

// nullptr when the record has no plug-in loader or processes, or the module is missing or refused,
// or has no entry point of that name.
void *moduleEntryBesideExecutable(std::string_view fileName, std::string_view entryName);

// The entry points a module's `const Points *(*)()` gives, when they are `usable()`.
template <typename Points>
const Points *entryPointsBesideExecutable(std::string_view fileName, std::string_view entryName) {
    using Entry = const Points *(*)();
    const auto entry = reinterpret_cast<Entry>(moduleEntryBesideExecutable(fileName, entryName));
    const Points *points = entry != nullptr ? entry() : nullptr;
    return points != nullptr && points->usable() ? points : nullptr;
}

// Where a facility's entry points come from: the installed ones, else what the loader gives,
// asked once on first use (a module that is missing stays missing). Ones that are not `usable()`
// count as none.
template <typename Points> class ModuleDoor {
  public:
    using Loader = const Points *(*)();

    void setLoader(Loader loader) {
        const std::lock_guard guard(mutex_);
        loader_ = loader;
        asked_ = false;
    }
    // nullptr forgets the installed entry points, and the loader is asked again on next use.
    void install(const Points *points) {
        const std::lock_guard guard(mutex_);
        installed_ = usableOrNone(points);
        asked_ = points != nullptr;
    }
    const Points *current() {
        const std::lock_guard guard(mutex_);
        if (!asked_ && loader_ != nullptr) {
            asked_ = true;
            installed_ = usableOrNone(loader_());
        }
        return installed_;
    }

  private:
    static const Points *usableOrNone(const Points *points) {
        return points != nullptr && points->usable() ? points : nullptr;
    }

    std::mutex mutex_;
    Loader loader_ = nullptr;
    const Points *installed_ = nullptr;
    bool asked_ = false;
};

} // namespace moorlane::platform

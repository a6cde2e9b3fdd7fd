#include "platform/system/FileKinds.h"

#include "platform/system/ModuleBeside.h"

namespace moorlane::platform::FileKinds {

namespace {

ModuleDoor<FileKindEntryPoints> &door() {
    // Never destroyed: a folder may still be read on another thread while the process ends.
    static auto *kinds = new ModuleDoor<FileKindEntryPoints>();
    return *kinds;
}

} // namespace

void setLoader(Loader loader) { door().setLoader(loader); }

void install(const FileKindEntryPoints *points) { door().install(points); }

const FileKindEntryPoints *current() { return door().current(); }

const FileKindEntryPoints *loadBesideExecutable() {
    return entryPointsBesideExecutable<FileKindEntryPoints>(moduleFileName, entryName);
}

} // namespace moorlane::platform::FileKinds

#include "platform/net/HttpModule.h"

#include "platform/system/ModuleBeside.h"

namespace moorlane::platform::HttpModule {

namespace {

ModuleDoor<HttpEntryPoints> &door() {
    // Never destroyed: a client may still be made on another thread while the process ends.
    static auto *clients = new ModuleDoor<HttpEntryPoints>();
    return *clients;
}

} // namespace

void setLoader(Loader loader) { door().setLoader(loader); }

void install(const HttpEntryPoints *points) { door().install(points); }

std::shared_ptr<HttpClient> makeClient() {
    const HttpEntryPoints *points = door().current();
    return points != nullptr ? points->makeClient(nullptr) : nullptr;
}

const HttpEntryPoints *loadBesideExecutable() {
    // libcurl keeps its global state and the clients' threads run its code: the module stays
    // mapped until the process has ended.
    return entryPointsBesideExecutable<HttpEntryPoints>(moduleFileName, entryName);
}

} // namespace moorlane::platform::HttpModule

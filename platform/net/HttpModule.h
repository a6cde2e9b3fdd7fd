// Where the real HTTP client comes from. It is built over libcurl, which a radozov call (the
// same executable as the application) must never map: the client lives in a module beside the
// executable (platform/linux/curl), loaded on first use through the loader the application
// names once. Tests link the module's code and `install` it.
//
//     HttpModule::setLoader(&HttpModule::loadBesideExecutable);   // Moorlane/main.cpp
//     std::shared_ptr<HttpClient> client = HttpModule::makeClient();
//     if (!client) ...   // no module: every request must fail
//
// Any thread may call.
#pragma once

#include "platform/net/HttpClient.h"

#include <memory>

namespace moorlane::platform {

// What the module offers. It is built from the same sources by the same compiler, so the C++
// types passed through it are the same; nothing thrown crosses it.
struct HttpEntryPoints {
    static constexpr int currentVersion = 1;
    int version = currentVersion;
    // A new client with its own thread; a route only for tests (nullptr in production).
    std::shared_ptr<HttpClient> (*makeClient)(const HttpTestRoute *route) = nullptr;

    bool usable() const { return version == currentVersion && makeClient != nullptr; }
};

namespace HttpModule {

inline constexpr const char *moduleFileName = "moorlane-http.so";
inline constexpr const char *entryName = "moorlane_http_entry";

using Loader = const HttpEntryPoints *(*)();
// The loader is asked once, on first use; a module that is missing stays missing.
void setLoader(Loader loader);
// nullptr forgets the installed implementation, and the loader is asked again on next use.
void install(const HttpEntryPoints *points);
// A new real client without a test route; nullptr without a usable module.
std::shared_ptr<HttpClient> makeClient();

// The module's entry points, loaded through the current record's plug-in loader from beside the
// executable and kept loaded for the life of the process; nullptr when the record has no loader
// or the module is missing, refused or of another version.
const HttpEntryPoints *loadBesideExecutable();

} // namespace HttpModule

} // namespace moorlane::platform

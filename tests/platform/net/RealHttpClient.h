// The real HTTP client for tests of code that may not name its implementation: the test program
// links the client's code (moorlane_http_curl) and asks its entry point, as the application asks
// the module it loads.
//
//     std::shared_ptr<HttpClient> client = testing::realHttpClient({server.port(),
//     server.caFile()});
#pragma once

#include "platform/net/HttpModule.h"

#include <memory>
#include <stdexcept>

extern "C" const moorlane::platform::HttpEntryPoints *moorlane_http_entry();

namespace moorlane::testing {

inline std::shared_ptr<platform::HttpClient> realHttpClient(const platform::HttpTestRoute &route) {
    const platform::HttpEntryPoints *points = moorlane_http_entry();
    if (points == nullptr || !points->usable()) {
        throw std::logic_error("the HTTP client's code is not linked");
    }
    return points->makeClient(&route);
}

} // namespace moorlane::testing

// The HTTP module's entry point: what moorlane-http.so shows to the application that loads it,
// and what the tests, which link the client's code, ask for a real client.
#include "platform/linux/curl/LinuxHttpClient.h"
#include "platform/net/HttpModule.h"

namespace {

std::shared_ptr<moorlane::platform::HttpClient>
makeClient(const moorlane::platform::HttpTestRoute *route) {
    if (route != nullptr) {
        return std::make_shared<moorlane::platform::LinuxHttpClient>(*route);
    }
    return std::make_shared<moorlane::platform::LinuxHttpClient>();
}

const moorlane::platform::HttpEntryPoints entryPoints{.makeClient = &makeClient};

} // namespace

extern "C" __attribute__((visibility("default"))) const moorlane::platform::HttpEntryPoints *
moorlane_http_entry() {
    return &entryPoints;
}

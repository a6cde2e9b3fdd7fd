// What the tests of the weather and shelf stores and of their popovers set up alike: the weather
// service over a scripted HTTP client on the virtual clock, and the platform a shelf's files live
// on.
#pragma once

#include "platform/linux/LinuxBookmarks.h"
#include "platform/linux/LinuxTrash.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/SimulatedHttpClient.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "weather/DockWeatherService.h"
#include "weather/DockWeatherTransport.h"

#include <memory>

namespace moorlane::testing {

// Forecasts asked of a scripted HTTP client; both queues and the service's clock are virtual.
struct WeatherServiceRig {
    explicit WeatherServiceRig(platform::sim::VirtualTime &time)
        : http(std::make_shared<platform::sim::SimulatedHttpClient>(
              time.queues().serial("Moorlane.http"))),
          service(DockWeatherService::make(
              std::make_shared<URLSessionDockWeatherTransport>(http, 20),
              time.queues().serial("Moorlane.weather"), [&time] { return time.clock().wall(); })) {}

    std::shared_ptr<platform::sim::SimulatedHttpClient> http;
    std::shared_ptr<DockWeatherService> service;
};

// Real bookmark records and a real Trash under the application's temporary folder, over files a
// test can make fail: answers those files.
inline platform::sim::FaultyFiles &installShelfPlatform(SimulatedApplication &app) {
    auto faulty = std::make_unique<platform::sim::FaultyFiles>();
    platform::sim::FaultyFiles &files = *faulty;
    app.record->files = std::move(faulty);
    app.record->bookmarks = std::make_unique<platform::LinuxBookmarks>();
    app.record->trash = std::make_unique<platform::LinuxTrash>(
        app.temp / "share/Trash", platform::LinuxTrash::Options{.uid = 1000});
    return files;
}

} // namespace moorlane::testing

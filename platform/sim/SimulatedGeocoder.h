// A place search that never leaves the machine: answers scripted per searched text, arriving
// after a delay on the main loop's clock (virtual time in tests), and a log of what was asked.
//
//     sim::SimulatedGeocoder geocoder(time.mainLoop());
//     geocoder.script("Bergen", {.places = {{.location = {{60.39, 5.32}}, .locality = "Bergen"}},
//                                .delay = 0.3});
//     geocoder.geocode("Bergen", done);   // `done` 0.3 s later
//     geocoder.searches();                // {"Bergen"}
//
// A text without a script finds nothing (an empty list). `cancel` ends the running search at
// once with GeocodeError::cancelled. Main thread only.
#pragma once

#include "platform/machine/Geocoder.h"
#include "platform/runtime/WorkItem.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {
class MainLoop;
}

namespace moorlane::platform::sim {

struct ScriptedGeocode {
    std::vector<Placemark> places{};
    // Instead of places.
    std::optional<GeocodeError> error{};
    // Seconds before the answer arrives.
    double delay = 0;
};

class SimulatedGeocoder final : public Geocoder {
  public:
    explicit SimulatedGeocoder(MainLoop &loop) : loop_(loop) {}
    ~SimulatedGeocoder() override;
    SimulatedGeocoder(const SimulatedGeocoder &) = delete;
    SimulatedGeocoder &operator=(const SimulatedGeocoder &) = delete;

    void script(const std::string &address, ScriptedGeocode answer);
    // The texts searched, in order.
    const std::vector<std::string> &searches() const { return searches_; }

    void geocode(const std::string &address, std::function<void(GeocodeResult)> done) override;
    void cancel() override;

  private:
    MainLoop &loop_;
    std::map<std::string, ScriptedGeocode> scripts_{};
    std::vector<std::string> searches_{};
    WorkItem running_{};
    std::function<void(GeocodeResult)> done_{};
};

} // namespace moorlane::platform::sim

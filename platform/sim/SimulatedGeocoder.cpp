#include "platform/sim/SimulatedGeocoder.h"

#include "platform/runtime/MainLoop.h"

#include <utility>

namespace moorlane::platform::sim {

SimulatedGeocoder::~SimulatedGeocoder() { running_.cancel(); }

void SimulatedGeocoder::script(const std::string &address, ScriptedGeocode answer) {
    scripts_[address] = std::move(answer);
}

void SimulatedGeocoder::geocode(const std::string &address,
                                std::function<void(GeocodeResult)> done) {
    searches_.push_back(address);
    ScriptedGeocode answer;
    if (const auto found = scripts_.find(address); found != scripts_.end()) {
        answer = found->second;
    }
    // A search still running is replaced: its caller hears nothing more, as with one geocoder
    // object of the platform.
    running_.cancel();
    done_ = std::move(done);
    GeocodeResult result =
        answer.error ? GeocodeResult(*answer.error) : GeocodeResult(std::move(answer.places));
    running_ = loop_.postAfter(answer.delay, [this, result = std::move(result)]() mutable {
        auto done = std::exchange(done_, nullptr);
        if (done) {
            done(std::move(result));
        }
    });
}

void SimulatedGeocoder::cancel() {
    if (!running_.pending()) {
        return;
    }
    running_.cancel();
    // Told on a later turn, as the platform's completion handler would be, never inside cancel.
    running_ = loop_.postAfter(0, [this] {
        auto done = std::exchange(done_, nullptr);
        if (done) {
            done(GeocodeError{GeocodeError::Kind::cancelled, "The search was cancelled."});
        }
    });
}

} // namespace moorlane::platform::sim

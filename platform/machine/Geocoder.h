// The platform's place search: a typed address in, the places it may name out, each with what
// is known of it. Only the text leaves the caller; nothing about the user is sent.
//
//     geocoder.geocode("Bergen", [](GeocodeResult result) {
//         if (auto *places = std::get_if<std::vector<Placemark>>(&result)) ...
//     });
//     geocoder.cancel();   // the running search answers GeocodeError::cancelled
//
// One search runs at a time per geocoder; `done` runs once, on the main loop. Linux has no such
// service: the application's geocoder is the simulated, offline one (platform/sim), which
// answers only what it was given.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace moorlane::platform {

struct Placemark {
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
        bool operator==(const Coordinate &) const = default;
    };
    // None: the place has no position.
    std::optional<Coordinate> location{};
    std::optional<std::string> locality{};
    std::optional<std::string> name{};
    // State, province or region.
    std::optional<std::string> administrativeArea{};
    std::optional<std::string> country{};

    bool operator==(const Placemark &) const = default;
};

struct GeocodeError {
    enum class Kind { cancelled, notFound, network, other };
    Kind kind = Kind::other;
    std::string description{};

    bool operator==(const GeocodeError &) const = default;
};

using GeocodeResult = std::variant<std::vector<Placemark>, GeocodeError>;

class Geocoder {
  public:
    virtual ~Geocoder() = default;
    virtual void geocode(const std::string &address, std::function<void(GeocodeResult)> done) = 0;
    // Ends the running search, which then answers `cancelled`; nothing when none runs.
    virtual void cancel() = 0;
};

} // namespace moorlane::platform

/*
 * Checks, compares and serialises a named pair of coordinates. Decoding builds the value first and
 * then applies the same validity check that callers can use, while encoding makes no such check
 * itself.
 */
#include "core/model/DockWeatherLocation.h"

#include "foundation/Unicode.h"

#include <cmath>

namespace moorlane {

bool DockWeatherLocation::isValid() const {
    // The limits are inclusive: latitude -90 with longitude 180 passes, latitude 90.5 does not.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90 &&
           std::fabs(longitude) <= 180;
}

bool operator==(const DockWeatherLocation &a, const DockWeatherLocation &b) {
    return a.latitude == b.latitude && a.longitude == b.longitude &&
           unicode::textEquals(a.name, b.name);
}

void DockWeatherLocation::encode(Encoder &encoder) const {
    // In the order the names are stored in, which then needs no sorting.
    encoder.encode("latitude", latitude);
    encoder.encode("longitude", longitude);
    encoder.encode("name", name);
}

DockWeatherLocation DockWeatherLocation::decode(const Decoder &decoder) {
    // The initialisers follow the member order; latitude and longitude are both doubles, so
    // swapping them would go unnoticed by the compiler.
    DockWeatherLocation location{decoder.decode<std::string>("name"),
                                 decoder.decode<double>("latitude"),
                                 decoder.decode<double>("longitude")};
    if (!location.isValid()) {
        throw decoder.dataCorrupted("latitude",
                                    "a weather location needs finite geographic coordinates");
    }
    return location;
}

} // namespace moorlane

// The place whose forecast a weather tile shows: a name for display and a pair of geographic
// coordinates. The city search returns it, the weather client is handed it, and an item stores
// it in the settings document.
//
//     DockWeatherLocation oslo{"Oslo", 59.91, 10.75};
//     oslo.isValid();                                  // true
//     encodeValue(oslo);  // {"latitude":59.91,"longitude":10.75,"name":"Oslo"}
//
// Reading refuses a place whose coordinates lie outside the globe, so a stored location is
// always one the weather service can be asked about.
#pragma once

#include "foundation/Coding.h"

#include <string>

namespace moorlane {

struct DockWeatherLocation {
    std::string name;     // any text, the empty text included
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive

    // Both coordinates finite, |latitude| <= 90 and |longitude| <= 180. The name plays no part.
    bool isValid() const;

    // Names by canonical equivalence, coordinates numerically (NaN equals nothing).
    friend bool operator==(const DockWeatherLocation &a, const DockWeatherLocation &b);

    void encode(Encoder &encoder) const;
    static DockWeatherLocation decode(const Decoder &decoder);
};

} // namespace moorlane

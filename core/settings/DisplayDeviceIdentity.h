// What the hardware says about one display, kept per display UUID in the settings document so
// that a display can be recognised when it comes back under another display UUID.
//
//     DisplayDeviceIdentity identity(0x610, 0xA050, 0, screenName, 5120, 2880);
//     identity.name    // the screen name cleaned and clipped to 200 bytes
//
// The caller reads the numbers and the name from the system; nothing here asks it.
#pragma once

#include "foundation/Coding.h"

#include <cstdint>
#include <string>

namespace moorlane {

struct DisplayDeviceIdentity {
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0; // 0 when the display reports none
    std::string name;         // the display's localized name
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;

    DisplayDeviceIdentity() = default;
    // Stores the name in its limited form (TextHygiene::limited); the numbers as given.
    DisplayDeviceIdentity(std::uint32_t vendor, std::uint32_t model, std::uint32_t serial,
                          std::string name, std::int64_t pixelWidth, std::int64_t pixelHeight);

    // The names compare by canonical equivalence.
    bool operator==(const DisplayDeviceIdentity &other) const;

    // {"vendor", "model", "serial", "name", "pixelWidth", "pixelHeight"}, all required. Reading
    // keeps the stored name as it is: cleaning stored values is the normalisation's business.
    void encode(Encoder &encoder) const;
    static DisplayDeviceIdentity decode(const Decoder &decoder);
};

} // namespace moorlane

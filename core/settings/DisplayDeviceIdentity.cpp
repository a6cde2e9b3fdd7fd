/*
 * Builds, compares and serialises the hardware facts of one display. Cleaning happens only in the
 * value-taking constructor, so a decoded record can differ from one freshly built for the same
 * screen.
 */
#include "core/settings/DisplayDeviceIdentity.h"

#include "foundation/TextHygiene.h"
#include "foundation/Unicode.h"

namespace moorlane {

// Sizes are not range-checked; a stored width or height below 1 merely keeps sameDevice from
// matching by name and size.
DisplayDeviceIdentity::DisplayDeviceIdentity(std::uint32_t vendor, std::uint32_t model,
                                             std::uint32_t serial, std::string name,
                                             std::int64_t pixelWidth, std::int64_t pixelHeight)
    : vendor(vendor), model(model), serial(serial), name(TextHygiene::limited(std::move(name))),
      pixelWidth(pixelWidth), pixelHeight(pixelHeight) {}

// Stricter than sameDevice: serials 0 and 7 make two records unequal even when everything else
// agrees.
bool DisplayDeviceIdentity::operator==(const DisplayDeviceIdentity &other) const {
    return vendor == other.vendor && model == other.model && serial == other.serial &&
           pixelWidth == other.pixelWidth && pixelHeight == other.pixelHeight &&
           unicode::textEquals(name, other.name);
}

// These keys must stay identical to those in decode, or documents already written become
// unreadable.
void DisplayDeviceIdentity::encode(Encoder &encoder) const {
    encoder.encode("vendor", vendor);
    encoder.encode("model", model);
    encoder.encode("serial", serial);
    encoder.encode("name", name);
    encoder.encode("pixelWidth", pixelWidth);
    encoder.encode("pixelHeight", pixelHeight);
}

DisplayDeviceIdentity DisplayDeviceIdentity::decode(const Decoder &decoder) {
    // Starts from the default constructor because the other one would alter the stored name.
    DisplayDeviceIdentity identity;
    identity.vendor = decoder.decode<std::uint32_t>("vendor");
    identity.model = decoder.decode<std::uint32_t>("model");
    identity.serial = decoder.decode<std::uint32_t>("serial");
    identity.name = decoder.decode<std::string>("name");
    identity.pixelWidth = decoder.decode<std::int64_t>("pixelWidth");
    identity.pixelHeight = decoder.decode<std::int64_t>("pixelHeight");
    return identity;
}

} // namespace moorlane

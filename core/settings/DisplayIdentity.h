// How the connected screens get their display UUIDs, the one text by which the settings document
// names a display (a dock's display, the keys of knownDisplays and displayIdentities, the members
// of a display set), and which of those texts can be trusted to come back unchanged.
//
//     std::vector<DisplayIdentity::Probe> probes = ...;   // one per connected screen
//     std::vector<std::string> uuids = DisplayIdentity::names(probes);
//     DisplayIdentity::isStable(uuids[0])   // false for "display-5" or "A#2"
//
// A screen with a usable system UUID is named by that UUID in its limited form, the same form
// the document stores, so a dock registered under it matches the connected display again. A
// screen without one gets a fallback beginning "display-": from vendor, model and serial when it
// reports a serial, else from its numeric display ID. Screens that would share a name are told
// apart by their place on the desktop ("A", "A#2", ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DisplayIdentity {
  public:
    DisplayIdentity() = delete;

    // The facts about one connected screen, gathered by the caller for one enumeration of the
    // screens; never stored.
    struct Probe {
        std::optional<std::string> uuid; // the system's UUID string; absent when it gives none
        std::uint32_t vendor = 0;
        std::uint32_t model = 0;
        std::uint32_t serial = 0; // 0 when none
        std::uint32_t displayID = 0;
        // Origin of the screen's bounds in the global display space (y grows downward).
        double originX = 0;
        double originY = 0;

        // The UUIDs compare by canonical equivalence.
        bool operator==(const Probe &other) const;
    };

    // Begins every display UUID the application makes itself.
    static constexpr std::string_view fallbackPrefix = "display-";

    // The display UUID the probe would get if it were the only screen.
    static std::string baseName(const Probe &probe);
    // One display UUID per probe, in the probes' order; screens sharing a base name are ordered
    // by originX, originY and displayID, the first keeping the base name and the k-th getting
    // "#k" appended.
    static std::vector<std::string> names(const std::vector<Probe> &probes);
    // Whether the display UUID can be expected to be the same the next time the display is
    // connected: a system UUID, or a fallback from vendor, model and a non-zero serial.
    static bool isStable(std::string_view name);
};

} // namespace moorlane

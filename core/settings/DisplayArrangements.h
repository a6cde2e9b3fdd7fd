// Where every dock stood for each combination of connected displays, and the canonical form of a
// set of displays. The same fingerprint is what presets are bound to.
//
//     auto print = DisplaySet::fingerprint({"A", std::nullopt});   // set {"A"}, stable false
//     settings.displayArrangements.remember(settings.docks);       // positions for the active set
#pragma once

#include "foundation/Coding.h"
#include "foundation/Uuid.h"
#include "core/model/DockFloat.h"
#include "core/model/DockOptions.h"
#include "core/model/DockZone.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockConfig;

class DisplaySet {
  public:
    DisplaySet() = delete;

    static constexpr std::size_t maxDisplays = 16;

    struct Fingerprint {
        std::vector<std::string> set; // canonical
        // Every display had a usable UUID and none was lost to the cap.
        bool stable = true;
        bool operator==(const Fingerprint &) const = default;
    };

    // Limited (cleaned, at most 200 bytes), without empty texts or duplicates, sorted, at most 16.
    static std::vector<std::string> canonical(std::vector<std::string> texts);
    // One optional UUID per connected display (absent for an unusable one); repeated UUIDs are
    // told apart as "A", "A#2", ...
    static Fingerprint fingerprint(const std::vector<std::optional<std::string>> &displays);
};

struct DisplayArrangements {
    static constexpr std::int64_t limit = 32;
    static constexpr std::int64_t maxPositions = 64;

    struct Position {
        Uuid dockID;
        std::string displayUUID;
        DockEdge edge = DockEdge::bottom;
        DockAlignment alignment = DockAlignment::center;
        std::optional<DockFloat> floating;
        std::optional<DockZone> zone;

        bool operator==(const Position &) const = default;
        void encode(Encoder &encoder) const;
        static Position decode(const Decoder &decoder);
    };

    struct Arrangement {
        std::vector<std::string> displays;
        std::vector<Position> positions;

        bool operator==(const Arrangement &) const = default;
        void encode(Encoder &encoder) const;
        static Arrangement decode(const Decoder &decoder);
    };

    // The display set whose arrangement the docks follow now; absent without a usable fingerprint.
    std::optional<std::vector<std::string>> active;
    // One entry per display set seen, in the order first remembered.
    std::vector<Arrangement> saved;

    bool operator==(const DisplayArrangements &) const = default;

    // Stores the docks' current positions under the active set (in place when the set has an
    // entry, else appended); nothing without an active set. No limit is applied here.
    void remember(const std::vector<DockConfig> &docks);
    // Throws TabError for the first fault.
    void validate() const;

    void encode(Encoder &encoder) const;
    static DisplayArrangements decode(const Decoder &decoder);
};

} // namespace moorlane

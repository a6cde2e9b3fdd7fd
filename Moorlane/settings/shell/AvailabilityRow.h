// The reason text of a capability that is unavailable, as the settings window shows it under a
// locked control.
//
//     AvailabilityRow::reasonText(Availability::unavailable(Unavailability::sandbox));
//
// Texts are looked up in the text bundle each time.
#pragma once

#include "core/environment/Availability.h"

#include <optional>
#include <string>

namespace moorlane {

class AvailabilityRow {
  public:
    AvailabilityRow() = delete;

    // Nothing for an available capability and for one that needs a permission.
    static std::optional<std::string> reasonText(const Availability &availability);
};

} // namespace moorlane

// Finding the option a caller names, and refusing what this process cannot do.
//
//     const ControlOption &size = OptionLookup::option("ICON-SIZE", false, runtime, style);
//     OptionLookup::candidates("magnificaton")   // {"magnification", "magnifiedSize"}
//     throw OptionLookup::unavailable("hideSystemDock", availability, style);
//
// Names are folded as OptionTable::fold folds them. An unknown name fails with unknown_option,
// whose hint offers the likely keys (or all of them); "assistantAccess" gets a refusal of its
// own, since only the user may switch it. Everything here is pure: the runtime and the call style
// come in as arguments.
#pragma once

#include "control/foundation/CallStyle.h"
#include "control/foundation/ControlError.h"
#include "control/foundation/ControlOption.h"
#include "core/environment/Availability.h"

#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class RuntimeEnvironment;

class OptionLookup {
  public:
    OptionLookup() = delete;

    // The option the name folds to. With `forChange` an option that is unavailable in this
    // runtime (needing a permission is not unavailable) is refused with `unavailable`.
    // Throws ControlError: unknown_option, unavailable.
    static const ControlOption &option(std::string_view name, bool forChange,
                                       const RuntimeEnvironment &runtime, CallStyle style);
    // The keys, in table order, that the name may mean: a folded key containing the folded name
    // or contained in it, one beginning with its first four characters, or one at most two edits
    // away (names of at most 40 characters, lengths at most 2 apart). None for an empty name.
    static std::vector<std::string> candidates(std::string_view name);
    // The refusal of a subject ("hideSystemDock", or "scrollOnIcon = showHide" for one value)
    // that the availability does not allow. Built, not thrown.
    // Why a capability is unavailable, in one sentence: the words every report and refusal uses.
    static const std::string &unavailabilityText(Unavailability reason);
    static ControlError unavailable(std::string_view subject, const Availability &availability,
                                    CallStyle style);
};

} // namespace moorlane

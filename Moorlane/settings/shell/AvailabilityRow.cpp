#include "Moorlane/settings/shell/AvailabilityRow.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::optional<std::string> AvailabilityRow::reasonText(const Availability &availability) {
    if (availability.kind() != Availability::Kind::unavailable || !availability.reason()) {
        return std::nullopt;
    }
    switch (*availability.reason()) {
    case Unavailability::sandbox:
        return StringTables::lookup(
            "Not available in this edition from the Mac App Store: the App Sandbox does not "
            "allow it.");
    case Unavailability::strippedBuild:
        return StringTables::lookup(
            "Not available in this edition: it does not contain the code for it.");
    case Unavailability::systemRefused:
        return StringTables::lookup("Not available: macOS refused it to Moorlane.");
    case Unavailability::notVerifiedInSandbox:
        return StringTables::lookup("Not yet available in this edition from the Mac App Store: "
                                    "it has not been verified there.");
    }
    return std::nullopt;
}

} // namespace moorlane

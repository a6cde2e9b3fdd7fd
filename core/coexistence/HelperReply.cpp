/*
 * Writes and reads the macOS Dock state under fixed member names and checks the process list of an
 * event. The names in encode and decode must stay in step.
 */
#include "core/coexistence/HelperReply.h"

#include "foundation/Coding.h"

namespace moorlane {

void HelperSystemDock::encode(Encoder &encoder) const {
    encoder.encode("hiddenByMoorlane", hiddenByMoorlane);
    encoder.encode("hiddenByHelper", hiddenByHelper);
    encoder.encode("autohide", autohide);
    encoder.encode("hiddenTimeModifier", hiddenTimeModifier);
    encoder.encodeIfPresent("orientation", orientation);
}

HelperSystemDock HelperSystemDock::decode(const Decoder &decoder) {
    HelperSystemDock dock;
    // The four flags are required: a missing one throws instead of keeping the default. Only the
    // orientation may be absent.
    dock.hiddenByMoorlane = decoder.decode<bool>("hiddenByMoorlane");
    dock.hiddenByHelper = decoder.decode<bool>("hiddenByHelper");
    dock.autohide = decoder.decode<bool>("autohide");
    dock.hiddenTimeModifier = decoder.decode<bool>("hiddenTimeModifier");
    dock.orientation = decoder.decodeIfPresent<std::string>("orientation");
    return dock;
}

std::optional<std::string> HelperEvent::problem() const {
    // An empty list is refused as well as one of 129 entries.
    if (pids.empty() || pids.size() > maxWatchedApps) {
        return "invalid event";
    }
    // One bad entry spoils the whole event: {501, 0} is refused, not trimmed to 501.
    for (std::int32_t pid : pids) {
        if (pid < 1) {
            return "invalid event";
        }
    }
    return std::nullopt;
}

} // namespace moorlane

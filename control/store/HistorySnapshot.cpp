/*
 * Formats the save time as UTC text and yields empty text when iso8601UTC reports it out of range.
 */
#include "control/store/HistorySnapshot.h"

#include "foundation/Time.h"

#include <stdexcept>

namespace moorlane {

std::string HistorySnapshot::savedAtText() const {
    try {
        return iso8601UTC(std::chrono::duration<double>(savedAt.time_since_epoch()).count());
    } catch (const std::out_of_range &) {
        return {};
    }
}

} // namespace moorlane

/*
 * Refuses non-string JSON values for the header's option decoders; must always throw, being
 * declared [[noreturn]].
 */
#include "core/model/DockOptions.h"

namespace moorlane::internal {

void throwNotAnOptionText(const Decoder &decoder) {
    throw decoder.dataCorrupted("Cannot initialize enumeration from a value that is not a String");
}

} // namespace moorlane::internal

/*
 * Numbers text revisions from one atomic counter shared by the whole process, starting at 1.
 */
#include "platform/system/AppBundle.h"

#include <atomic>

namespace moorlane::platform {

std::uint64_t AppBundle::freshTextsRevision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace moorlane::platform

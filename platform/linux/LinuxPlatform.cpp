// The one place that chooses the real implementations.
#include "platform/Platform.h"

#include "platform/linux/LinuxFiles.h"

namespace moorlane::platform {

std::unique_ptr<Platform> makeLinuxPlatform() {
    auto platform = std::make_unique<Platform>();
    platform->files = std::make_unique<LinuxFiles>();
    return platform;
}

} // namespace moorlane::platform

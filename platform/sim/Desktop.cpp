#include "platform/sim/Desktop.h"

#include "platform/sim/DesktopFile.h"

namespace moorlane::platform::sim {

std::shared_ptr<Desktop> Desktop::of(DesktopWorld world) {
    return std::make_shared<Desktop>([world = std::move(world)] { return world; });
}

std::shared_ptr<Desktop> Desktop::described(std::shared_ptr<Files> files, Path file) {
    return std::make_shared<Desktop>([files = std::move(files), file = std::move(file)] {
        return DesktopFile::read(*files, file);
    });
}

} // namespace moorlane::platform::sim

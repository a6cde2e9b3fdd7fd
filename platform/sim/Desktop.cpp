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

std::shared_ptr<const DesktopWorld> Desktop::read() const {
    auto world = std::make_shared<DesktopWorld>(source_());
    world->indexDisplays();
    return world;
}

std::shared_ptr<const DesktopWorld> Desktop::world() const {
    Held &held = *held_;
    {
        const std::lock_guard lock(held.mutex);
        if (held.holds > 0 && held.world) {
            return held.world;
        }
    }
    auto reading = read();
    const std::lock_guard lock(held.mutex);
    if (held.holds == 0) {
        return reading;
    }
    // Two threads may both have read; the first to arrive is the one every later question of
    // the hold sees.
    if (!held.world) {
        held.world = std::move(reading);
    }
    return held.world;
}

Subscription Desktop::hold() {
    {
        const std::lock_guard lock(held_->mutex);
        ++held_->holds;
    }
    return Subscription([held = held_] {
        const std::lock_guard lock(held->mutex);
        if (--held->holds == 0) {
            held->world.reset();
        }
    });
}

} // namespace moorlane::platform::sim

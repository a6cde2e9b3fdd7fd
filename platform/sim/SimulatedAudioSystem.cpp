#include "platform/sim/SimulatedAudioSystem.h"

namespace moorlane::platform::sim {

SimulatedAudioDevice &SimulatedAudioSystem::addDevice(SimulatedAudioDevice device) {
    if (device.id == 0) {
        device.id = nextID_++;
    }
    const std::uint32_t id = device.id;
    return devices_[id] = std::move(device);
}

void SimulatedAudioSystem::removeDevice(std::uint32_t id) { devices_.erase(id); }

SimulatedAudioDevice *SimulatedAudioSystem::device(std::uint32_t id) {
    const auto found = devices_.find(id);
    return found == devices_.end() ? nullptr : &found->second;
}

bool SimulatedAudioSystem::reachable(std::uint32_t object, std::uint32_t selector) {
    ++accesses;
    return !unresponsive && !failing.contains({object, selector}) &&
           (object == audio::systemObject || devices_.contains(object));
}

bool SimulatedAudioSystem::has(std::uint32_t object, AudioAddress address) {
    if (!reachable(object, address.selector)) {
        return false;
    }
    if (object == audio::systemObject) {
        return address.selector == audio::devices || address.selector == audio::defaultOutput ||
               address.selector == audio::defaultInput;
    }
    const SimulatedAudioDevice &device = devices_.at(object);
    switch (address.selector) {
    case audio::volume:
        return address.scope == audio::output && device.volumes.contains(address.element);
    case audio::mute:
        return address.scope == audio::output && device.mutes.contains(address.element);
    case audio::streams:
    case audio::deviceUID:
    case audio::name:
    case audio::streamConfiguration:
        return true;
    default:
        return false;
    }
}

std::optional<bool> SimulatedAudioSystem::isSettable(std::uint32_t object, AudioAddress address) {
    if (!has(object, address)) {
        return std::nullopt;
    }
    if (object == audio::systemObject) {
        return address.selector != audio::devices && !fixedDefaults;
    }
    const SimulatedAudioDevice &device = devices_.at(object);
    if (address.selector == audio::volume) {
        return !device.fixedVolumes.contains(address.element);
    }
    if (address.selector == audio::mute) {
        return !device.fixedMutes.contains(address.element);
    }
    return false;
}

std::optional<std::uint32_t> SimulatedAudioSystem::dataSize(std::uint32_t object,
                                                            AudioAddress address) {
    if (!reachable(object, address.selector)) {
        return std::nullopt;
    }
    if (object == audio::systemObject && address.selector == audio::devices) {
        return static_cast<std::uint32_t>(devices_.size() * 4);
    }
    if (object != audio::systemObject && address.selector == audio::streams) {
        const SimulatedAudioDevice &device = devices_.at(object);
        return 4 * (address.scope == audio::input ? device.inputs : device.outputs);
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint32_t>> SimulatedAudioSystem::readObjects(std::uint32_t object,
                                                                            AudioAddress address) {
    if (object != audio::systemObject || address.selector != audio::devices ||
        !reachable(object, address.selector)) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> ids;
    for (const auto &entry : devices_) {
        ids.push_back(entry.first);
    }
    return ids;
}

std::optional<std::string> SimulatedAudioSystem::readString(std::uint32_t object,
                                                            AudioAddress address) {
    if (object == audio::systemObject || !reachable(object, address.selector)) {
        return std::nullopt;
    }
    const SimulatedAudioDevice &device = devices_.at(object);
    if (address.selector == audio::deviceUID) {
        return device.uid;
    }
    if (address.selector == audio::name) {
        return device.name;
    }
    return std::nullopt;
}

std::optional<float> SimulatedAudioSystem::readFloat(std::uint32_t object, AudioAddress address) {
    if (address.selector != audio::volume || !has(object, address) ||
        devices_.at(object).unreadableVolumes.contains(address.element)) {
        return std::nullopt;
    }
    return devices_.at(object).volumes.at(address.element);
}

std::optional<std::uint32_t> SimulatedAudioSystem::readUInt32(std::uint32_t object,
                                                              AudioAddress address) {
    if (object == audio::systemObject && reachable(object, address.selector)) {
        if (address.selector == audio::defaultOutput) {
            return defaultOutput_;
        }
        if (address.selector == audio::defaultInput) {
            return defaultInput_;
        }
        return std::nullopt;
    }
    if (address.selector != audio::mute || !has(object, address)) {
        return std::nullopt;
    }
    return devices_.at(object).mutes.at(address.element);
}

std::optional<std::vector<std::uint32_t>>
SimulatedAudioSystem::readBufferChannels(std::uint32_t object, AudioAddress address) {
    if (object == audio::systemObject || address.selector != audio::streamConfiguration ||
        address.scope != audio::output || !reachable(object, address.selector)) {
        return std::nullopt;
    }
    return devices_.at(object).buffers;
}

bool SimulatedAudioSystem::writeFloat(std::uint32_t object, AudioAddress address, float value) {
    if (address.selector != audio::volume || !has(object, address) ||
        refusingWrites.contains({object, address.selector})) {
        return false;
    }
    devices_.at(object).volumes[address.element] = value;
    return true;
}

bool SimulatedAudioSystem::writeUInt32(std::uint32_t object, AudioAddress address,
                                       std::uint32_t value) {
    if (!has(object, address) || refusingWrites.contains({object, address.selector})) {
        return false;
    }
    if (object == audio::systemObject) {
        if (address.selector != audio::defaultOutput && address.selector != audio::defaultInput) {
            return false;
        }
        if (value != audio::noObject && !devices_.contains(value)) {
            return false;
        }
        if (!keepsDefaults) {
            (address.selector == audio::defaultOutput ? defaultOutput_ : defaultInput_) = value;
        }
        return true;
    }
    if (address.selector != audio::mute) {
        return false;
    }
    devices_.at(object).mutes[address.element] = value;
    return true;
}

} // namespace moorlane::platform::sim

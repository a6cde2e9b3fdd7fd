// What the action services ask of the audio hardware: the devices of one direction, the default
// devices, the default output's volume and mute, and steps and choices on them. Every operation
// throws DockActionError.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct DockAudioDevice {
    // The device's persistent identity, which action tiles store.
    std::string uid{};
    std::string name{};
    // Listed as an input device.
    bool isInput = false;

    bool operator==(const DockAudioDevice &) const = default;
};

// The default output device now.
struct DockAudioState {
    // The mean of the channel volumes that could be read (0 ... 1).
    std::optional<float> volume{};
    // True only when every mute channel read says muted.
    std::optional<bool> muted{};
    bool volumeSettable = false;
    bool muteSettable = false;

    bool operator==(const DockAudioState &) const = default;
};

class DockAudioControlling {
  public:
    virtual ~DockAudioControlling() = default;

    // Sorted by name as the file viewer sorts.
    virtual std::vector<DockAudioDevice> devices(bool input) = 0;
    // Nothing when there is no default device of that direction.
    virtual std::optional<std::string> currentDeviceUID(bool input) = 0;
    virtual DockAudioState state() = 0;
    virtual void adjustVolume(float step) = 0;
    virtual void toggleMute() = 0;
    virtual void select(const std::string &uid, bool input) = 0;
};

} // namespace moorlane

// The audio hardware of the simulated desktop: devices with streams, names, volume and mute
// controls on the main element or per channel, settable flags, and scripted failures. The
// application's audio where no sound server answers, and the tests' everywhere.
//
//     SimulatedAudioSystem audio;
//     auto &speakers = audio.addDevice({.uid = "speakers", .name = "Speakers", .outputs = 1,
//                                       .volumes = {{1, 0.5f}, {2, 0.5f}}});
//     audio.setDefaultOutput(speakers.id);
//     audio.failing.insert({speakers.id, audio::volume});      // every access to it fails
//     audio.unresponsive = true;                               // as a server that timed out
//
// Main thread only.
#pragma once

#include "platform/machine/AudioSystem.h"

#include <map>
#include <set>
#include <utility>

namespace moorlane::platform::sim {

struct SimulatedAudioDevice {
    std::uint32_t id = 0;
    std::string uid{};
    std::string name{};
    // Streams per direction.
    std::uint32_t inputs = 0;
    std::uint32_t outputs = 0;
    // The output stream configuration's buffers (their channel counts).
    std::vector<std::uint32_t> buffers{};
    // Output controls by element (0: the main element).
    std::map<std::uint32_t, float> volumes{};
    std::map<std::uint32_t, std::uint32_t> mutes{};
    // Elements whose control answers "not settable".
    std::set<std::uint32_t> fixedVolumes{};
    std::set<std::uint32_t> fixedMutes{};
    // Elements whose volume cannot be read (nor written).
    std::set<std::uint32_t> unreadableVolumes{};
};

class SimulatedAudioSystem final : public AudioSystem {
  public:
    // A device with the next free ID (from 100) unless it names its own.
    SimulatedAudioDevice &addDevice(SimulatedAudioDevice device);
    void removeDevice(std::uint32_t id);
    SimulatedAudioDevice *device(std::uint32_t id);
    void setDefaultOutput(std::uint32_t id) { defaultOutput_ = id; }
    void setDefaultInput(std::uint32_t id) { defaultInput_ = id; }
    std::uint32_t defaultOutputID() const { return defaultOutput_; }
    std::uint32_t defaultInputID() const { return defaultInput_; }

    // (object, selector) pairs whose every access fails.
    std::set<std::pair<std::uint32_t, std::uint32_t>> failing;
    // Writes to these (object, selector) pairs fail; reads still answer.
    std::set<std::pair<std::uint32_t, std::uint32_t>> refusingWrites;
    // The defaults accept a write and keep the old device.
    bool keepsDefaults = false;
    // The defaults answer "not settable".
    bool fixedDefaults = false;
    // Every access fails, as against a server that stopped answering.
    bool unresponsive = false;
    // Accesses so far, for the benchmark's and the tests' counts.
    std::uint64_t accesses = 0;

    bool has(std::uint32_t object, AudioAddress address) override;
    std::optional<bool> isSettable(std::uint32_t object, AudioAddress address) override;
    std::optional<std::uint32_t> dataSize(std::uint32_t object, AudioAddress address) override;
    std::optional<std::vector<std::uint32_t>> readObjects(std::uint32_t object,
                                                          AudioAddress address) override;
    std::optional<std::string> readString(std::uint32_t object, AudioAddress address) override;
    std::optional<float> readFloat(std::uint32_t object, AudioAddress address) override;
    std::optional<std::uint32_t> readUInt32(std::uint32_t object, AudioAddress address) override;
    std::optional<std::vector<std::uint32_t>> readBufferChannels(std::uint32_t object,
                                                                 AudioAddress address) override;
    bool writeFloat(std::uint32_t object, AudioAddress address, float value) override;
    bool writeUInt32(std::uint32_t object, AudioAddress address, std::uint32_t value) override;

  private:
    bool reachable(std::uint32_t object, std::uint32_t selector);

    std::map<std::uint32_t, SimulatedAudioDevice> devices_;
    std::uint32_t nextID_ = 100;
    std::uint32_t defaultOutput_ = audio::noObject;
    std::uint32_t defaultInput_ = audio::noObject;
};

} // namespace moorlane::platform::sim

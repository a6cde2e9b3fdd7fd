// The machine's audio over libpulse: PulseAudio, or PipeWire's PulseAudio service. Sinks are
// output devices and sources (without the sinks' monitors) input devices; a device's UID is the
// server's name for it and its name the description; the system object's defaults are the
// server's default sink and source. Volume channels are the elements 1 ... n of a sink's channel
// volumes (a share of the normal volume, 0 ... 1); mute is one flag, on the main element.
//
//     PulseAudioSystem audio(std::nullopt);                 // the user's default server
//     audio.dataSize(audio::systemObject, {audio::devices});  // nothing without a server
//
// Every round trip to the server, the connection included, is bounded by the time-out on a
// threaded main loop; a time-out or a lost server reads as a failed access and drops the
// connection, which is tried again on a later call, at most once per retry interval, so a hung
// server stalls a caller for at most one time-out per interval.
#pragma once

#include "platform/machine/AudioSystem.h"

#include <chrono>
#include <optional>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

namespace moorlane::platform {

class PulseAudioSystem final : public AudioSystem {
  public:
    // How long an answer may take before the server counts as hung. A dead server fails at once
    // (its socket closes); this only bounds one that is alive but slow, as on a busy machine,
    // which must not read as a missing device.
    static constexpr std::chrono::milliseconds timeout{1000};
    static constexpr std::chrono::seconds retryInterval{2};

    // `server`: the server's address; nothing for the user's default.
    explicit PulseAudioSystem(std::optional<std::string> server);
    ~PulseAudioSystem() override;
    PulseAudioSystem(const PulseAudioSystem &) = delete;
    PulseAudioSystem &operator=(const PulseAudioSystem &) = delete;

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

    // What one device is, read from the server.
    struct Device;

  private:
    class Locked;
    bool connect();
    void disconnect();
    // Waits for the operation under the main loop's lock; false after the time-out (the
    // operation is then cancelled) or when the connection failed meanwhile.
    bool await(pa_operation *operation, const bool &done);
    std::optional<Device> device(std::uint32_t object);
    std::optional<std::vector<std::uint32_t>> deviceIDs();
    std::optional<std::pair<std::string, std::string>> defaults();
    std::optional<std::uint32_t> objectNamed(const std::string &name, bool sink);

    std::optional<std::string> server_;
    pa_threaded_mainloop *loop_ = nullptr;
    pa_context *context_ = nullptr;
    std::chrono::steady_clock::time_point retryAfter_{};
};

} // namespace moorlane::platform

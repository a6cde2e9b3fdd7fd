// The machine's audio hardware as objects with addressed properties: the system object lists the
// devices and names the default output and input; each device has streams per direction, a UID,
// a name, a stream configuration, and volume and mute controls on its main element or per
// channel (elements 1 ... n).
//
//     using namespace audio;
//     auto size = system.dataSize(systemObject, {devices, global, mainElement});
//     auto ids = system.readObjects(systemObject, {devices, global, mainElement});
//     system.has(id, {volume, output, 1}) ... system.readFloat(id, {volume, output, 1});
//
// The selectors and scopes are four-character codes. Every call is a short round trip: a real
// backend bounds each by a time-out, and a time-out or a lost connection reads as a failed
// access (nothing, false), never a wait. Safe on any one thread at a time; the callers use the
// main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

namespace audio {

constexpr std::uint32_t code(const char (&text)[5]) {
    return (std::uint32_t(std::uint8_t(text[0])) << 24) |
           (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

// The object of the hardware-wide properties.
inline constexpr std::uint32_t systemObject = 1;
// No object (a default device that is not set).
inline constexpr std::uint32_t noObject = 0;
inline constexpr std::uint32_t mainElement = 0;

inline constexpr std::uint32_t devices = code("dev#");
inline constexpr std::uint32_t streams = code("stm#");
inline constexpr std::uint32_t deviceUID = code("uid ");
inline constexpr std::uint32_t name = code("lnam");
inline constexpr std::uint32_t defaultOutput = code("dOut");
inline constexpr std::uint32_t defaultInput = code("dIn ");
inline constexpr std::uint32_t streamConfiguration = code("slay");
inline constexpr std::uint32_t volume = code("volm");
inline constexpr std::uint32_t mute = code("mute");

inline constexpr std::uint32_t global = code("glob");
inline constexpr std::uint32_t input = code("inpt");
inline constexpr std::uint32_t output = code("outp");

} // namespace audio

struct AudioAddress {
    std::uint32_t selector = 0;
    std::uint32_t scope = audio::global;
    std::uint32_t element = audio::mainElement;

    bool operator==(const AudioAddress &) const = default;
};

class AudioSystem {
  public:
    virtual ~AudioSystem() = default;

    virtual bool has(std::uint32_t object, AudioAddress address) = 0;
    // Nothing when the question itself failed.
    virtual std::optional<bool> isSettable(std::uint32_t object, AudioAddress address) = 0;
    // The size of the value in bytes; nothing when it cannot be read.
    virtual std::optional<std::uint32_t> dataSize(std::uint32_t object, AudioAddress address) = 0;
    // Object lists (devices) and object IDs (the defaults).
    virtual std::optional<std::vector<std::uint32_t>> readObjects(std::uint32_t object,
                                                                  AudioAddress address) = 0;
    virtual std::optional<std::string> readString(std::uint32_t object, AudioAddress address) = 0;
    virtual std::optional<float> readFloat(std::uint32_t object, AudioAddress address) = 0;
    virtual std::optional<std::uint32_t> readUInt32(std::uint32_t object, AudioAddress address) = 0;
    // A stream configuration: the channel count of each of its buffers.
    virtual std::optional<std::vector<std::uint32_t>> readBufferChannels(std::uint32_t object,
                                                                         AudioAddress address) = 0;
    // Each false when the write failed.
    virtual bool writeFloat(std::uint32_t object, AudioAddress address, float value) = 0;
    virtual bool writeUInt32(std::uint32_t object, AudioAddress address, std::uint32_t value) = 0;
};

} // namespace moorlane::platform

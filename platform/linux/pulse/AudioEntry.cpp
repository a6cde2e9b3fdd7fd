// The audio module's entry point: what moorlane-audio.so shows to the application that loads it,
// and what the tests, which link the client's code, ask for a real client.
#include "platform/linux/pulse/PulseAudioSystem.h"
#include "platform/machine/AudioModule.h"

namespace {

std::unique_ptr<moorlane::platform::AudioSystem> makeAudioSystem(const char *server) {
    return std::make_unique<moorlane::platform::PulseAudioSystem>(
        server != nullptr ? std::optional<std::string>(server) : std::nullopt);
}

const moorlane::platform::AudioEntryPoints audioEntryPoints{.makeSystem = &makeAudioSystem};

} // namespace

extern "C" __attribute__((visibility("default"))) const moorlane::platform::AudioEntryPoints *
moorlane_audio_entry() {
    return &audioEntryPoints;
}

/*
 * Puts off loading the audio module until an audio object is first used. A deferred system does
 * nothing when it is made; its first call goes through the shared door to the entry points, builds
 * the real client and keeps it, and later calls are forwarded to that client. The loader is stored
 * in the same door, so it has to be set before the first access.
 */
#include "platform/machine/AudioModule.h"

#include "platform/system/ModuleBeside.h"

namespace moorlane::platform {

namespace {

// Allocated on first use and never deleted, so the door stays valid even for code that runs during
// static destruction.
ModuleDoor<AudioEntryPoints> &audioDoor() {
    static auto *door = new ModuleDoor<AudioEntryPoints>();
    return *door;
}

class DeferredAudioSystem final : public AudioSystem {
  public:
    bool has(std::uint32_t object, AudioAddress address) override {
        AudioSystem *real = system();
        // False covers both a missing system and a missing property; isSettable keeps the two
        // apart by returning nothing for the first.
        return real != nullptr && real->has(object, address);
    }
    std::optional<bool> isSettable(std::uint32_t object, AudioAddress address) override {
        AudioSystem *real = system();
        return real != nullptr ? real->isSettable(object, address) : std::nullopt;
    }
    std::optional<std::uint32_t> dataSize(std::uint32_t object, AudioAddress address) override {
        AudioSystem *real = system();
        return real != nullptr ? real->dataSize(object, address) : std::nullopt;
    }
    std::optional<std::vector<std::uint32_t>> readObjects(std::uint32_t object,
                                                          AudioAddress address) override {
        AudioSystem *real = system();
        return real != nullptr ? real->readObjects(object, address) : std::nullopt;
    }
    std::optional<std::string> readString(std::uint32_t object, AudioAddress address) override {
        AudioSystem *real = system();
        return real != nullptr ? real->readString(object, address) : std::nullopt;
    }
    std::optional<float> readFloat(std::uint32_t object, AudioAddress address) override {
        AudioSystem *real = system();
        return real != nullptr ? real->readFloat(object, address) : std::nullopt;
    }
    std::optional<std::uint32_t> readUInt32(std::uint32_t object, AudioAddress address) override {
        AudioSystem *real = system();
        return real != nullptr ? real->readUInt32(object, address) : std::nullopt;
    }
    std::optional<std::vector<std::uint32_t>> readBufferChannels(std::uint32_t object,
                                                                 AudioAddress address) override {
        AudioSystem *real = system();
        return real != nullptr ? real->readBufferChannels(object, address) : std::nullopt;
    }
    bool writeFloat(std::uint32_t object, AudioAddress address, float value) override {
        AudioSystem *real = system();
        return real != nullptr && real->writeFloat(object, address, value);
    }
    bool writeUInt32(std::uint32_t object, AudioAddress address, std::uint32_t value) override {
        AudioSystem *real = system();
        return real != nullptr && real->writeUInt32(object, address, value);
    }

  private:
    AudioSystem *system() {
        if (!made_) {
            // Set before the attempt, so a failure is final for this object: if the first call
            // finds no entry points, the tenth returns null without asking the door again.
            made_ = true;
            if (const AudioEntryPoints *points = audioDoor().current()) {
                real_ = points->makeSystem(nullptr);
            }
        }
        return real_.get();
    }

    // A null real_ alone could not tell "not tried yet" from "tried and failed".
    bool made_ = false;
    // Its destructor is the module's code, so the module must still be mapped when this object
    // goes.
    std::unique_ptr<AudioSystem> real_;
};

} // namespace

namespace AudioModule {

void setLoader(Loader loader) { audioDoor().setLoader(loader); }

// Each deferred system has its own flag and client, so two of them in use make two clients through
// the one door.
std::unique_ptr<AudioSystem> makeDeferred() { return std::make_unique<DeferredAudioSystem>(); }

const AudioEntryPoints *loadBesideExecutable() {
    // The client's main loop thread runs the module's code: it stays mapped for good.
    return entryPointsBesideExecutable<AudioEntryPoints>(moduleFileName, entryName);
}

} // namespace AudioModule

} // namespace moorlane::platform

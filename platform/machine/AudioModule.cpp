#include "platform/machine/AudioModule.h"

#include "platform/system/ModuleBeside.h"

#include <mutex>

namespace moorlane::platform {

namespace {

struct AudioLoaderState {
    std::mutex mutex;
    AudioModule::Loader loader = nullptr;
    bool asked = false;
    const AudioEntryPoints *points = nullptr;
};

AudioLoaderState &audioLoaderState() {
    static auto *state = new AudioLoaderState();
    return *state;
}

const AudioEntryPoints *audioEntryPoints() {
    AudioLoaderState &state = audioLoaderState();
    const std::lock_guard lock(state.mutex);
    if (!state.asked && state.loader != nullptr) {
        state.asked = true;
        const AudioEntryPoints *loaded = state.loader();
        state.points = loaded != nullptr && loaded->usable() ? loaded : nullptr;
    }
    return state.points;
}

class DeferredAudioSystem final : public AudioSystem {
  public:
    bool has(std::uint32_t object, AudioAddress address) override {
        AudioSystem *real = system();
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
            made_ = true;
            if (const AudioEntryPoints *points = audioEntryPoints()) {
                real_ = points->makeSystem(nullptr);
            }
        }
        return real_.get();
    }

    bool made_ = false;
    std::unique_ptr<AudioSystem> real_;
};

} // namespace

namespace AudioModule {

void setLoader(Loader loader) {
    AudioLoaderState &state = audioLoaderState();
    const std::lock_guard lock(state.mutex);
    state.loader = loader;
    state.asked = false;
    state.points = nullptr;
}

std::unique_ptr<AudioSystem> makeDeferred() { return std::make_unique<DeferredAudioSystem>(); }

const AudioEntryPoints *loadBesideExecutable() {
    // The client's main loop thread runs the module's code: it stays mapped for good.
    using Entry = const AudioEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(entryBesideExecutable(moduleFileName, entryName));
    const AudioEntryPoints *points = entry != nullptr ? entry() : nullptr;
    return points != nullptr && points->usable() ? points : nullptr;
}

} // namespace AudioModule

} // namespace moorlane::platform

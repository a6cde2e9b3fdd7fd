/*
 * Reads and changes the machine's audio devices through the platform's audio properties. Calls
 * fetch the device list or the default output afresh, as no device id is kept between calls.
 * Volume and mute share one path: find the output elements that carry the control, check that each
 * can be set, then read or write them one by one. Failures leave as DockActionError with a text to
 * show.
 */
#include "Moorlane/actions/CoreAudioDockController.h"

#include "Moorlane/actions/DockActionError.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/machine/AudioSystem.h"

#include <algorithm>

namespace moorlane {

namespace {

namespace au = platform::audio;
using platform::AudioAddress;
using platform::AudioSystem;

constexpr const char *deviceUnavailable = "Audio device is unavailable";
constexpr const char *controlUnsupported = "This audio device does not support this control";
constexpr const char *changeRejected = "Audio device rejected the change";

// Stands in for a platform without audio: every access fails.
class AbsentAudio final : public AudioSystem {
  public:
    bool has(std::uint32_t, AudioAddress) override { return false; }
    std::optional<bool> isSettable(std::uint32_t, AudioAddress) override { return {}; }
    std::optional<std::uint32_t> dataSize(std::uint32_t, AudioAddress) override { return {}; }
    std::optional<std::vector<std::uint32_t>> readObjects(std::uint32_t, AudioAddress) override {
        return {};
    }
    std::optional<std::string> readString(std::uint32_t, AudioAddress) override { return {}; }
    std::optional<float> readFloat(std::uint32_t, AudioAddress) override { return {}; }
    std::optional<std::uint32_t> readUInt32(std::uint32_t, AudioAddress) override { return {}; }
    std::optional<std::vector<std::uint32_t>> readBufferChannels(std::uint32_t,
                                                                 AudioAddress) override {
        return {};
    }
    bool writeFloat(std::uint32_t, AudioAddress, float) override { return false; }
    bool writeUInt32(std::uint32_t, AudioAddress, std::uint32_t) override { return false; }
};

AudioAddress systemAddress(std::uint32_t selector) {
    return {selector, au::global, au::mainElement};
}

// The elements that carry a control of the device's output.
std::vector<std::uint32_t> controlChannels(AudioSystem &audio, std::uint32_t device,
                                           std::uint32_t selector) {
    if (audio.has(device, {selector, au::output, au::mainElement})) {
        return {au::mainElement};
    }
    const auto buffers =
        audio.readBufferChannels(device, {au::streamConfiguration, au::output, au::mainElement});
    if (!buffers || buffers->empty()) {
        return {};
    }
    // Wider than the channel counts, so the sum does not wrap at 32 bits.
    std::int64_t count = 0;
    for (const std::uint32_t channels : *buffers) {
        count += channels;
    }
    std::vector<std::uint32_t> elements;
    for (std::int64_t element = 1; element <= count; ++element) {
        if (audio.has(device, {selector, au::output, static_cast<std::uint32_t>(element)})) {
            elements.push_back(static_cast<std::uint32_t>(element));
        }
    }
    return elements;
}

bool controlSettable(AudioSystem &audio, std::uint32_t device, std::uint32_t selector,
                     const std::vector<std::uint32_t> &channels) {
    // The check for empty is needed because all_of is true for an empty range, which would make a
    // device without the control look settable.
    return !channels.empty() &&
           std::all_of(channels.begin(), channels.end(), [&](std::uint32_t element) {
               return audio.isSettable(device, {selector, au::output, element}).value_or(false);
           });
}

void requireSettable(AudioSystem &audio, std::uint32_t device, AudioAddress address) {
    if (!audio.isSettable(device, address).value_or(false)) {
        throw DockActionError(controlUnsupported);
    }
}

} // namespace

// The source asks for the current platform at each access, so a replaced platform record is picked
// up without making a new controller.
CoreAudioDockController::CoreAudioDockController(std::uint32_t system)
    : CoreAudioDockController(system, [] { return platform::Platform::current().audio.get(); }) {}

CoreAudioDockController::CoreAudioDockController(std::uint32_t system, Source source)
    : system_(system), source_(std::move(source)) {}

// Falls back to the absent system when there is no source or it gives null, so callers can use the
// reference without a check and see ordinary read failures.
AudioSystem &CoreAudioDockController::audio() const {
    static AbsentAudio absent;
    AudioSystem *audio = source_ ? source_() : nullptr;
    return audio != nullptr ? *audio : absent;
}

// The size is in bytes, with 4 for each id. A size of zero means no devices and is not an error;
// an unreadable size or list is.
std::vector<std::uint32_t> CoreAudioDockController::deviceList(AudioSystem &audio) const {
    const auto size = audio.dataSize(system_, systemAddress(au::devices));
    if (!size) {
        throw DockActionError(deviceUnavailable);
    }
    if (*size == 0) {
        return {};
    }
    auto ids = audio.readObjects(system_, systemAddress(au::devices));
    if (!ids) {
        throw DockActionError(deviceUnavailable);
    }
    // The list is read after its size and may have grown in between. Only as many ids as the size
    // announced are kept: a size of 8 with three ids read leaves two.
    if (ids->size() > *size / 4) {
        ids->resize(*size / 4);
    }
    return std::move(*ids);
}

// Keeps the devices that have streams in the wanted direction and both a uid and a name. One that
// cannot be read is skipped, so it does not spoil the list; only a failure of the list itself
// throws.
std::vector<DockAudioDevice> CoreAudioDockController::devices(bool input) {
    AudioSystem &audio = this->audio();
    std::vector<DockAudioDevice> kept;
    for (const std::uint32_t device : deviceList(audio)) {
        const auto streams =
            audio.dataSize(device, {au::streams, input ? au::input : au::output, au::mainElement});
        if (!streams || *streams == 0) {
            continue;
        }
        auto uid = audio.readString(device, systemAddress(au::deviceUID));
        if (!uid || uid->empty()) {
            continue;
        }
        auto name = audio.readString(device, systemAddress(au::name));
        if (!name || name->empty()) {
            continue;
        }
        kept.push_back({std::move(*uid), std::move(*name), input});
    }
    // Natural order puts \"Output 2\" before \"Output 10\"; devices with equal names keep the
    // system's order.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
        return unicode::naturalCompare(a.name, b.name) < 0;
    });
    return kept;
}

std::optional<std::string> CoreAudioDockController::currentDeviceUID(bool input) {
    AudioSystem &audio = this->audio();
    const auto device =
        audio.readUInt32(system_, systemAddress(input ? au::defaultInput : au::defaultOutput));
    if (!device) {
        throw DockActionError(deviceUnavailable);
    }
    // The system answered that there is no default device, which is a valid result here, whereas a
    // failed read throws. defaultOutput throws in both cases, since its callers need a device to
    // work on.
    if (*device == au::noObject) {
        return std::nullopt;
    }
    auto uid = audio.readString(*device, systemAddress(au::deviceUID));
    if (!uid) {
        throw DockActionError(deviceUnavailable);
    }
    return uid;
}

std::uint32_t CoreAudioDockController::defaultOutput(AudioSystem &audio) const {
    const auto device = audio.readUInt32(system_, systemAddress(au::defaultOutput));
    if (!device) {
        throw DockActionError(deviceUnavailable);
    }
    if (*device == au::noObject) {
        throw DockActionError("No audio output device");
    }
    return *device;
}

DockAudioState CoreAudioDockController::state() {
    AudioSystem &audio = this->audio();
    const std::uint32_t device = defaultOutput(audio);
    DockAudioState state;
    const auto volumes = controlChannels(audio, device, au::volume);
    double sum = 0;
    int read = 0;
    for (const std::uint32_t element : volumes) {
        // A channel that cannot be read is left out of both the sum and the divisor. Readings of
        // 0.4 and 0.6 give 0.5; with no reading at all the volume stays unset.
        if (const auto value = audio.readFloat(device, {au::volume, au::output, element})) {
            sum += *value;
            ++read;
        }
    }
    if (read > 0) {
        state.volume = static_cast<float>(sum / read);
    }
    const auto mutes = controlChannels(audio, device, au::mute);
    for (const std::uint32_t element : mutes) {
        if (const auto value = audio.readUInt32(device, {au::mute, au::output, element})) {
            // Starts from true at the first reading, so the result is muted only if every channel
            // read is muted: 1 and 0 give false. With no reading it stays unset, which toggleMute
            // takes as no support for mute.
            state.muted = state.muted.value_or(true) && *value != 0;
        }
    }
    state.volumeSettable = controlSettable(audio, device, au::volume, volumes);
    state.muteSettable = controlSettable(audio, device, au::mute, mutes);
    return state;
}

// All channels are checked before the first write, so a device with a fixed channel is refused
// with nothing changed.
void CoreAudioDockController::adjustVolume(float step) {
    AudioSystem &audio = this->audio();
    const std::uint32_t device = defaultOutput(audio);
    const auto channels = controlChannels(audio, device, au::volume);
    if (!controlSettable(audio, device, au::volume, channels)) {
        throw DockActionError("This audio device does not support volume control");
    }
    // Each channel moves by itself, so the balance stays until one reaches a bound; channels
    // written before a later one fails stay written.
    for (const std::uint32_t element : channels) {
        const AudioAddress address{au::volume, au::output, element};
        const auto value = audio.readFloat(device, address);
        if (!value) {
            throw DockActionError(deviceUnavailable);
        }
        requireSettable(audio, device, address);
        // Clamped for each channel: a step of 0.1 takes 0.5 and 0.95 to 0.6 and 1.0, and a step
        // back gives 0.5 and 0.9, with the difference between them now smaller.
        if (!audio.writeFloat(device, address, std::clamp(*value + step, 0.0f, 1.0f))) {
            throw DockActionError(changeRejected);
        }
    }
}

void CoreAudioDockController::toggleMute() {
    AudioSystem &audio = this->audio();
    const std::uint32_t device = defaultOutput(audio);
    const auto channels = controlChannels(audio, device, au::mute);
    if (!controlSettable(audio, device, au::mute, channels)) {
        throw DockActionError("This audio device does not support mute");
    }
    // One value is derived for the whole device and written to every channel. If only some
    // channels are muted this is false, so the toggle mutes all of them, and the next one unmutes
    // all.
    const std::optional<bool> muted = state().muted;
    if (!muted) {
        throw DockActionError("This audio device does not support mute");
    }
    for (const std::uint32_t element : channels) {
        const AudioAddress address{au::mute, au::output, element};
        requireSettable(audio, device, address);
        if (!audio.writeUInt32(device, address, *muted ? 0 : 1)) {
            throw DockActionError(changeRejected);
        }
    }
}

// Makes the device with this uid the default of one direction. The uid is matched to a current
// device id on every call, since it is the uid that identifies the device to callers.
void CoreAudioDockController::select(const std::string &uid, bool input) {
    constexpr const char *disconnected = "The selected audio device is disconnected";
    // Checked against the filtered list first, so a device without streams in this direction is
    // refused even though the search below, over all devices, would find it.
    const auto listed = devices(input);
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const DockAudioDevice &device) { return device.uid == uid; })) {
        throw DockActionError(disconnected);
    }
    AudioSystem &audio = this->audio();
    const auto ids = deviceList(audio);
    const auto found = std::find_if(ids.begin(), ids.end(), [&](std::uint32_t device) {
        // A uid that cannot be read is an empty optional and compares unequal, so that device is
        // passed over.
        return audio.readString(device, systemAddress(au::deviceUID)) == uid;
    });
    if (found == ids.end()) {
        throw DockActionError(disconnected);
    }
    const AudioAddress address = systemAddress(input ? au::defaultInput : au::defaultOutput);
    requireSettable(audio, system_, address);
    if (!audio.writeUInt32(system_, address, *found)) {
        throw DockActionError(changeRejected);
    }
    // An accepted write is not taken as proof: the default is read back, and another device or
    // none at all counts as a rejection.
    if (currentDeviceUID(input) != uid) {
        throw DockActionError(changeRejected);
    }
}

} // namespace moorlane

#include "Moorlane/actions/DockActionServices.h"

#include "Moorlane/actions/CachedDockVolumes.h"
#include "Moorlane/actions/CoreAudioDockController.h"
#include "Moorlane/actions/DockActionError.h"
#include "Moorlane/actions/FileManagerDockVolumes.h"
#include "Moorlane/actions/IOKitDockBrightness.h"
#include "Moorlane/actions/PIDBoundDockKeyboard.h"
#include "Moorlane/support/StringTables.h"
#include "control/store/EnvironmentProbe.h"
#include "platform/Platform.h"
#include "platform/machine/AudioSystem.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace moorlane {

namespace {

struct KindLook {
    std::string_view title;
    std::string_view symbol;
};

// In the order of the kinds.
constexpr std::array<KindLook, 14> kindLooks = {{
    {"Volume Up", "speaker.plus.fill"},
    {"Volume Down", "speaker.minus.fill"},
    {"Mute / Unmute", "speaker.slash.fill"},
    {"Brightness Up", "sun.max.fill"},
    {"Brightness Down", "sun.min.fill"},
    {"Copy", "doc.on.doc"},
    {"Paste", "doc.on.clipboard"},
    {"Undo", "arrow.uturn.backward"},
    {"Redo", "arrow.uturn.forward"},
    {"Audio Output", "hifispeaker.fill"},
    {"Audio Input", "mic.fill"},
    {"Eject Drives", "eject.fill"},
    {"Multiple Actions", "list.bullet.rectangle"},
    {"Launcher", "magnifyingglass.circle.fill"},
}};

constexpr const char *controlNotSupported = "This audio device does not support this control";

void refuse(DockActionPresentation &look, std::string_view text) {
    look.status = StringTables::lookup(text);
    look.available = false;
}

void refuse(DockActionPresentation &look, const DockActionError &error) {
    look.status = error.what();
    look.available = false;
}

} // namespace

std::optional<std::string_view> keyboardRefusal(const RuntimeEnvironment &environment) {
    switch (environment.usable(Capability::keyboardCommands).kind()) {
    case Availability::Kind::needsPermission:
        return "Enable Accessibility for Moorlane in System Settings to send keyboard commands";
    case Availability::Kind::unavailable:
        return "Keyboard commands are unavailable in this installation";
    case Availability::Kind::available:
        break;
    }
    return std::nullopt;
}

void NoDockVolumes::eject(const DockVolume &,
                          std::function<void(std::optional<std::string> error)> completion) {
    if (completion) {
        completion(StringTables::lookup("No drive to eject"));
    }
}

std::string_view titleKey(DockActionKind kind) {
    return kindLooks.at(static_cast<std::size_t>(kind)).title;
}

std::string_view symbolName(DockActionKind kind) {
    return kindLooks.at(static_cast<std::size_t>(kind)).symbol;
}

DockActionServices::Runtime DockActionServices::probedRuntime() {
    return [] { return EnvironmentProbe::shared().runtime(); };
}

DockActionServices::DockActionServices(std::unique_ptr<DockAudioControlling> audio,
                                       std::unique_ptr<DockBrightnessControlling> brightness,
                                       std::unique_ptr<DockKeyboardControlling> keyboard,
                                       std::unique_ptr<DockVolumeControlling> volumes,
                                       Runtime runtime)
    : audio_(std::move(audio)), brightness_(std::move(brightness)), keyboard_(std::move(keyboard)),
      volumes_(std::move(volumes)), runtime_(std::move(runtime)) {}

DockActionServices &DockActionServices::shared() {
    // Never destroyed: tiles may still be drawn while the process ends.
    static auto *services = new DockActionServices(
        std::make_unique<CoreAudioDockController>(platform::audio::systemObject),
        std::make_unique<IOKitDockBrightness>(IOKitDockBrightness::Services::system()),
        std::make_unique<PIDBoundDockKeyboard>(std::make_unique<NativeDockKeyboardEnvironment>()),
        std::make_unique<CachedDockVolumes>(
            std::make_shared<FileManagerDockVolumes>(FileManagerDockVolumes::localMountPoints,
                                                     FileManagerDockVolumes::describe, 2.0),
            30.0));
    return *services;
}

namespace {

// One eject of several volumes: each answer is taken once, and the result is handed on once,
// when the last answered or the deadline passed, whichever came first.
struct EjectRound {
    std::mutex lock;
    std::vector<DockVolume> volumes;
    std::vector<bool> answered;
    std::vector<bool> failed;
    std::size_t remaining = 0;
    bool reported = false;
    std::function<void(std::optional<std::string>)> completion;
    platform::MainLoop *loop = nullptr;

    // Under the lock: whether this call is the one that reports.
    bool takeReport() {
        if (reported) {
            return false;
        }
        reported = true;
        return true;
    }

    std::optional<std::string> message() {
        std::string names;
        for (std::size_t i = 0; i < volumes.size(); ++i) {
            if (failed[i]) {
                names += (names.empty() ? "" : ", ") + volumes[i].name;
            }
        }
        if (names.empty()) {
            return std::nullopt;
        }
        return formatText("“%@” could not be ejected. It may still be in use – quit the apps "
                          "using it and try again.",
                          {names});
    }

    void report(std::optional<std::string> text) {
        loop->post([completion = completion, text = std::move(text)] {
            if (completion) {
                completion(text);
            }
        });
    }
};

} // namespace

void DockActionServices::eject(const std::vector<DockVolume> &volumes,
                               std::function<void(std::optional<std::string> message)> completion) {
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (volumes.empty()) {
        loop->post([completion = std::move(completion)] {
            if (completion) {
                completion(StringTables::lookup("No drive to eject"));
            }
        });
        return;
    }
    auto round = std::make_shared<EjectRound>();
    round->volumes = volumes;
    round->answered.assign(volumes.size(), false);
    round->failed.assign(volumes.size(), false);
    round->remaining = volumes.size();
    round->completion = std::move(completion);
    round->loop = loop;
    // An eject that never answers must not hold the others' report forever: at the deadline it
    // counts as failed, and its late answer changes nothing.
    loop->postAfter(ejectDeadline, [round] {
        std::optional<std::string> text;
        {
            const std::lock_guard guard(round->lock);
            if (!round->takeReport()) {
                return;
            }
            for (std::size_t i = 0; i < round->volumes.size(); ++i) {
                if (!round->answered[i]) {
                    round->failed[i] = true;
                }
            }
            text = round->message();
        }
        round->report(std::move(text));
    });
    for (std::size_t index = 0; index < volumes.size(); ++index) {
        volumes_->eject(volumes[index], [round, index](std::optional<std::string> error) {
            std::optional<std::string> text;
            {
                const std::lock_guard guard(round->lock);
                if (round->answered[index]) {
                    return;
                }
                round->answered[index] = true;
                round->failed[index] = error.has_value();
                if (--round->remaining != 0 || !round->takeReport()) {
                    return;
                }
                text = round->message();
            }
            round->report(std::move(text));
        });
    }
}

void DockActionServices::execute(const DockAction &action, std::optional<std::int32_t> targetPID) {
    if (requiresKeyboardCommands(action.kind)) {
        if (const auto refusal = keyboardRefusal(runtime_())) {
            throw DockActionError(std::string(*refusal));
        }
    }
    switch (action.kind) {
    case DockActionKind::volumeUp:
        return audio_->adjustVolume(step);
    case DockActionKind::volumeDown:
        return audio_->adjustVolume(-step);
    case DockActionKind::toggleMute:
        return audio_->toggleMute();
    case DockActionKind::brightnessUp:
        return brightness_->adjust(step);
    case DockActionKind::brightnessDown:
        return brightness_->adjust(-step);
    case DockActionKind::copy:
    case DockActionKind::paste:
    case DockActionKind::undo:
    case DockActionKind::redo:
        if (!targetPID) {
            throw DockActionError("Select the target application before using this action");
        }
        return keyboard_->send(action.kind, *targetPID);
    case DockActionKind::audioOutput:
    case DockActionKind::audioInput:
        if (!action.deviceUID || action.deviceUID->empty()) {
            throw DockActionError("Choose an audio device first");
        }
        return audio_->select(*action.deviceUID, action.kind == DockActionKind::audioInput);
    case DockActionKind::ejectVolumes:
        throw DockActionError("Choose a drive in the tile’s menu");
    case DockActionKind::sequence:
        throw DockActionError("Multiple actions run only from their tile");
    case DockActionKind::launcher:
        throw DockActionError("The launcher opens only from its tile");
    }
}

DockActionPresentation DockActionServices::presentation(const DockAction &action,
                                                        std::optional<std::int32_t> targetPID) {
    DockActionPresentation look{.titleKey = std::string(titleKey(action.kind)),
                                .symbolName = std::string(symbolName(action.kind))};
    switch (action.kind) {
    case DockActionKind::copy:
    case DockActionKind::paste:
    case DockActionKind::undo:
    case DockActionKind::redo:
        if (const auto refusal = keyboardRefusal(runtime_())) {
            refuse(look, *refusal);
        } else if (const auto reason = keyboard_->unavailableReason(targetPID)) {
            refuse(look, *reason);
        }
        break;
    case DockActionKind::ejectVolumes: {
        if (!moorlane::availability(action.kind, runtime_()).isAvailable()) {
            refuse(look, "Ejecting drives is not available in this edition");
            break;
        }
        const std::vector<DockVolume> volumes = volumes_->ejectableVolumes();
        if (volumes.empty()) {
            refuse(look, "No drive to eject");
        } else if (volumes.size() == 1) {
            look.status = volumes.front().name;
        } else {
            look.status = formatText("%d drives", {volumes.size()});
        }
        break;
    }
    case DockActionKind::volumeUp:
    case DockActionKind::volumeDown:
    case DockActionKind::toggleMute:
    case DockActionKind::audioOutput:
    case DockActionKind::audioInput:
        audioPresentation(action, look);
        break;
    case DockActionKind::brightnessUp:
    case DockActionKind::brightnessDown:
        if (brightness_->isAvailable()) {
            look.status = StringTables::lookup("Main display");
        } else {
            refuse(look, "Brightness control is not supported by this display. Use the display "
                         "controls or System Settings.");
        }
        break;
    case DockActionKind::sequence: {
        const std::size_t count = action.sequenceSteps().size();
        if (count == 0) {
            refuse(look, "No steps yet");
        } else {
            look.status =
                count == 1 ? StringTables::lookup("1 step") : formatText("%d steps", {count});
        }
        break;
    }
    case DockActionKind::launcher:
        break;
    }
    return look;
}

void DockActionServices::audioPresentation(const DockAction &action, DockActionPresentation &look) {
    try {
        if (action.kind == DockActionKind::audioOutput ||
            action.kind == DockActionKind::audioInput) {
            const bool input = action.kind == DockActionKind::audioInput;
            const std::vector<DockAudioDevice> devices = audio_->devices(input);
            const auto found = std::find_if(devices.begin(), devices.end(), [&](const auto &d) {
                return action.deviceUID && d.uid == *action.deviceUID;
            });
            if (found == devices.end()) {
                refuse(look, "The selected audio device is disconnected");
                return;
            }
            look.status = audio_->currentDeviceUID(input) == found->uid
                              ? found->name + " \u00b7 " + StringTables::lookup("Selected")
                              : found->name;
            return;
        }
        const DockAudioState state = audio_->state();
        if (action.kind == DockActionKind::toggleMute) {
            look.symbolName = state.muted == true ? "speaker.slash.fill" : "speaker.wave.2.fill";
            if (!state.muted || !state.muteSettable) {
                refuse(look, controlNotSupported);
            } else {
                look.status = StringTables::lookup(*state.muted ? "Muted" : "Unmuted");
            }
            return;
        }
        if (!state.volume || !state.volumeSettable) {
            refuse(look, controlNotSupported);
            return;
        }
        look.status = std::to_string(static_cast<long>(std::round(*state.volume * 100.0))) + " %";
    } catch (const DockActionError &error) {
        refuse(look, error);
    }
}

} // namespace moorlane

// The one service that runs an action tile's action and says how the tile is to look now. It
// holds no state: it composes four controllers (sound, brightness, keystrokes, ejectable
// volumes) and asks for the runtime environment afresh at every use.
//
//     DockActionServices &actions = DockActionServices::shared();
//     actions.execute(DockAction(DockActionKind::volumeUp), frontmostPID);    // throws
//     DockActionPresentation look = actions.presentation(action, frontmostPID); // never throws
//
// `execute` refuses the kinds its callers handle themselves (a sequence, the launcher, the eject
// menu). Every refusal and failure is a DockActionError; `presentation` turns each into a status
// with `available` false. Texts are looked up in the text bundle, except the volume percentage
// and the names of devices and drives. Main thread.
#pragma once

#include "Moorlane/actions/DockAudioControlling.h"
#include "Moorlane/tiles/TileServices.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/model/DockAction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Image;
}

class DockBrightnessControlling {
  public:
    virtual ~DockBrightnessControlling() = default;
    virtual bool isAvailable() = 0;
    // Throws DockActionError.
    virtual void adjust(float step) = 0;
};

class DockKeyboardControlling {
  public:
    virtual ~DockKeyboardControlling() = default;
    // Throws DockActionError.
    virtual void send(DockActionKind kind, std::int32_t targetPID) = 0;
    // The English source text of why no keystroke can go out now; nothing when one can.
    virtual std::optional<std::string> unavailableReason(std::optional<std::int32_t> targetPID) = 0;
};

// An ejectable volume: its mount point (raw bytes), the name shown, and its icon for menus.
// Two volumes are equal when mount point and name are; the icon is not compared.
struct DockVolume {
    Path mountPoint{};
    std::string name{};
    std::shared_ptr<const platform::Image> icon{};

    bool operator==(const DockVolume &other) const {
        return mountPoint.native() == other.mountPoint.native() && name == other.name;
    }
};

class DockVolumeControlling {
  public:
    virtual ~DockVolumeControlling() = default;
    // The cached list; never waits.
    virtual std::vector<DockVolume> ejectableVolumes() = 0;
    virtual void eject(const DockVolume &volume,
                       std::function<void(std::optional<std::string> error)> completion) = 0;
};

// Until the drives are built: no ejectable volume, and an eject that fails at once.
class NoDockVolumes final : public DockVolumeControlling {
  public:
    std::vector<DockVolume> ejectableVolumes() override { return {}; }
    void eject(const DockVolume &,
               std::function<void(std::optional<std::string> error)> completion) override;
};

// The refusal of the keyboard kinds' capability (the English source text); nothing while it is
// usable, possibly through the helper.
std::optional<std::string_view> keyboardRefusal(const RuntimeEnvironment &environment);

// The English title of an action kind (a lookup key) and the symbol drawn on its tile.
std::string_view titleKey(DockActionKind kind);
std::string_view symbolName(DockActionKind kind);

class DockActionServices {
  public:
    using Runtime = std::function<RuntimeEnvironment()>;

    static constexpr float step = 0.0625f;

    // The default runtime: the process's probed facts at each call.
    static Runtime probedRuntime();

    DockActionServices(std::unique_ptr<DockAudioControlling> audio,
                       std::unique_ptr<DockBrightnessControlling> brightness,
                       std::unique_ptr<DockKeyboardControlling> keyboard,
                       std::unique_ptr<DockVolumeControlling> volumes,
                       Runtime runtime = probedRuntime());

    // Made on first use over the live controllers, which reach the installed platform at each
    // call.
    static DockActionServices &shared();

    // Throws DockActionError.
    void execute(const DockAction &action, std::optional<std::int32_t> targetPID);
    DockActionPresentation presentation(const DockAction &action,
                                        std::optional<std::int32_t> targetPID);

    // Ejects the volumes side by side and calls `completion` once on the main loop: nothing when
    // every one went, else the text naming those that did not (in the order given). An eject
    // that does not answer within `ejectDeadline` counts as failed.
    void eject(const std::vector<DockVolume> &volumes,
               std::function<void(std::optional<std::string> message)> completion);
    static constexpr double ejectDeadline = 60.0;

    DockAudioControlling &audio() { return *audio_; }
    DockBrightnessControlling &brightness() { return *brightness_; }
    DockKeyboardControlling &keyboard() { return *keyboard_; }
    DockVolumeControlling &volumes() { return *volumes_; }

  private:
    void audioPresentation(const DockAction &action, DockActionPresentation &look);

    std::unique_ptr<DockAudioControlling> audio_;
    std::unique_ptr<DockBrightnessControlling> brightness_;
    std::unique_ptr<DockKeyboardControlling> keyboard_;
    std::unique_ptr<DockVolumeControlling> volumes_;
    Runtime runtime_;
};

} // namespace moorlane

// The live audio controller of the action tiles, over the platform's audio objects: it lists the
// devices with streams in a direction, reads and steps the default output's volume channel by
// channel, toggles its mute, and makes a device the default and checks that it took. It keeps no
// state between calls; each call reads the hardware afresh.
//
//     CoreAudioDockController audio(platform::audio::systemObject);   // over Platform::current()
//     audio.adjustVolume(0.0625f);
//
// Channels of a control: the main element alone when the device has the control there, else the
// elements 1 ... n of the output stream configuration's channels that have it. Main thread; the
// calls return before they do (the platform bounds each property access).
#pragma once

#include "Moorlane/actions/DockAudioControlling.h"

#include <cstdint>
#include <functional>

namespace moorlane {

namespace platform {
class AudioSystem;
} // namespace platform

class CoreAudioDockController final : public DockAudioControlling {
  public:
    // The audio system to use at each call; null: none (every access fails).
    using Source = std::function<platform::AudioSystem *()>;

    // Over the installed platform's audio.
    explicit CoreAudioDockController(std::uint32_t system);
    CoreAudioDockController(std::uint32_t system, Source source);

    std::vector<DockAudioDevice> devices(bool input) override;
    std::optional<std::string> currentDeviceUID(bool input) override;
    DockAudioState state() override;
    void adjustVolume(float step) override;
    void toggleMute() override;
    void select(const std::string &uid, bool input) override;

  private:
    platform::AudioSystem &audio() const;
    std::vector<std::uint32_t> deviceList(platform::AudioSystem &audio) const;
    std::uint32_t defaultOutput(platform::AudioSystem &audio) const;

    std::uint32_t system_;
    Source source_;
};

} // namespace moorlane

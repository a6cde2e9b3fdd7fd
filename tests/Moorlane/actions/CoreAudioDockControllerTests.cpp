// The audio controller over the simulated audio hardware: the channels of a control, stepping
// and clamping the volume, mute, the device lists and their order, choosing a default device,
// and every failure text.
#include "Moorlane/actions/CoreAudioDockController.h"
#include "Moorlane/actions/DockActionError.h"
#include "platform/sim/SimulatedAudioSystem.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/actions/ThrownText.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace au = platform::audio;
using platform::sim::SimulatedAudioDevice;

// Each test starts with a two-channel device as the default output. The controller acts on the
// default device, and the tests check either what it returns or what it left in the simulated
// hardware.
class CoreAudioDockControllerTest : public ::testing::Test {
  protected:
    // The two volumes differ on purpose: their mean of 0.5 is neither channel's value, so a
    // controller that read just one channel would be caught.
    CoreAudioDockControllerTest() {
        // Separate left and right volumes, one mute on the main element.
        speakers = audio
                       .addDevice({.uid = "spk",
                                   .name = "Speakers",
                                   .outputs = 1,
                                   .buffers = {2},
                                   .volumes = {{1, 0.25f}, {2, 0.75f}},
                                   .mutes = {{0, 0}}})
                       .id;
        audio.setDefaultOutput(speakers);
    }

    // Looks the device up at each call, so it also works after the failure test has replaced the
    // audio system. The id must belong to a device that is present.
    SimulatedAudioDevice &device(std::uint32_t id) { return *audio.device(id); }

    // The texts are looked up through the installed platform's bundle.
    SimulatedApplication app;
    platform::sim::SimulatedAudioSystem audio;
    // The controller gets the address of the member above each time it asks. Assigning a new
    // system to audio keeps that address, so the same controller then works on the new state.
    CoreAudioDockController controller{au::systemObject, [this] { return &audio; }};
    std::uint32_t speakers = 0;
};

TEST_F(CoreAudioDockControllerTest, StateReadsChannelsOrTheMainElement) {
    // The volume is the mean of the channels, (0.25 + 0.75) / 2 = 0.5, while the mute comes from
    // the single control on the main element.
    EXPECT_EQ(controller.state(),
              (DockAudioState{
                  .volume = 0.5f, .muted = false, .volumeSettable = true, .muteSettable = true}));
    // A control on the main element is the only channel, whatever the stream configuration.
    const std::uint32_t mono = audio
                                   .addDevice({.uid = "mono",
                                               .name = "Mono",
                                               .outputs = 1,
                                               .buffers = {2},
                                               .volumes = {{0, 0.4f}, {1, 0.9f}}})
                                   .id;
    audio.setDefaultOutput(mono);
    const DockAudioState state = controller.state();
    // The main element's 0.4 is returned as it is. Averaging it with channel 1 would give 0.65.
    EXPECT_EQ(state.volume, 0.4f);
    // Without any mute control the state is unknown rather than false, so a caller can tell "not
    // muted" from "cannot be muted".
    EXPECT_EQ(state.muted, std::nullopt);
    EXPECT_FALSE(state.muteSettable);

    // A channel not settable makes the control not settable; one that fails to read is skipped.
    audio.setDefaultOutput(speakers);
    // Channel 1 can still be set, but one fixed channel is enough to make the whole volume count
    // as not settable.
    device(speakers).fixedVolumes = {2};
    EXPECT_FALSE(controller.state().volumeSettable);
    // The device counts as muted only when all its channels are: 1 and 0 read as false, 1 and 1 as
    // true.
    device(speakers).mutes = {{1, 1}, {2, 0}};
    EXPECT_EQ(controller.state().muted, false);
    device(speakers).mutes = {{1, 1}, {2, 1}};
    EXPECT_EQ(controller.state().muted, true);
}

TEST_F(CoreAudioDockControllerTest, VolumeStepsEachChannelAndClampsAtTheBounds) {
    // Each channel takes the step from its own value, 0.25 to 0.3125 and 0.75 to 0.8125, so the
    // balance between left and right is kept. Writing the mean to both would lose it.
    controller.adjustVolume(0.0625f);
    EXPECT_FLOAT_EQ(device(speakers).volumes[1], 0.3125f);
    EXPECT_FLOAT_EQ(device(speakers).volumes[2], 0.8125f);

    // 0.97 + 0.0625 is 1.0325 and is cut to 1, and further down 0.03 - 0.0625 is -0.0325 and is
    // cut to 0. The clamp stores the bound itself, so exact comparison works here.
    device(speakers).volumes = {{1, 0.97f}, {2, 0.97f}};
    controller.adjustVolume(0.0625f);
    EXPECT_EQ(device(speakers).volumes, (std::map<std::uint32_t, float>{{1, 1.0f}, {2, 1.0f}}));
    device(speakers).volumes = {{1, 0.03f}, {2, 0.03f}};
    controller.adjustVolume(-0.0625f);
    EXPECT_EQ(device(speakers).volumes, (std::map<std::uint32_t, float>{{1, 0.0f}, {2, 0.0f}}));
}

TEST_F(CoreAudioDockControllerTest, MuteTogglesEveryChannelAndNeedsAControl) {
    controller.toggleMute();
    EXPECT_EQ(device(speakers).mutes[0], 1u);
    controller.toggleMute();
    EXPECT_EQ(device(speakers).mutes[0], 0u);
    // Mixed channels read as not muted: one run mutes them all.
    device(speakers).mutes = {{1, 1}, {2, 0}};
    controller.toggleMute();
    EXPECT_EQ(device(speakers).mutes, (std::map<std::uint32_t, std::uint32_t>{{1, 1}, {2, 1}}));

    // With no mute control left, toggling throws, while state() still answers and just leaves the
    // mute empty.
    device(speakers).mutes.clear();
    EXPECT_EQ(testing::thrownText([&] { controller.toggleMute(); }),
              "This audio device does not support mute");
    EXPECT_EQ(controller.state().muted, std::nullopt);
}

TEST_F(CoreAudioDockControllerTest, DevicesOfADirectionInNaturalOrder) {
    audio.addDevice({.uid = "s10", .name = "Speaker 10", .outputs = 2});
    audio.addDevice({.uid = "s9", .name = "speaker 9", .outputs = 1});
    audio.addDevice({.uid = "mic", .name = "Microphone", .inputs = 1});
    audio.addDevice({.uid = "", .name = "No UID", .outputs = 1});
    audio.addDevice({.uid = "nameless", .name = "", .outputs = 1});
    // Case is ignored and digits compare as numbers, so 9 comes before 10. A plain character
    // comparison would put "Speaker 10" before "speaker 9". Devices with an empty UID or an empty
    // name are left out, and the microphone is missing because it has no outputs.
    EXPECT_EQ(controller.devices(false),
              (std::vector<DockAudioDevice>{{"s9", "speaker 9", false},
                                            {"s10", "Speaker 10", false},
                                            {"spk", "Speakers", false}}));
    EXPECT_EQ(controller.devices(true),
              (std::vector<DockAudioDevice>{{"mic", "Microphone", true}}));
    EXPECT_EQ(controller.currentDeviceUID(false), "spk");
    // No default input was set, and that is an empty result here, not an error. state() differs:
    // without a default output it throws.
    EXPECT_EQ(controller.currentDeviceUID(true), std::nullopt);
}

TEST_F(CoreAudioDockControllerTest, SelectMakesTheDeviceTheDefaultAndChecksIt) {
    // The device has both directions, so the same UID can become the default output and the
    // default input independently.
    const std::uint32_t usb =
        audio.addDevice({.uid = "usb", .name = "USB Speakers", .inputs = 1, .outputs = 1}).id;
    controller.select("usb", false);
    EXPECT_EQ(audio.defaultOutputID(), usb);
    controller.select("usb", true);
    EXPECT_EQ(audio.defaultInputID(), usb);

    // The speakers are connected but have no inputs. A device that lacks the wanted direction is
    // reported in the same way as one that is gone.
    EXPECT_EQ(testing::thrownText([&] { controller.select("spk", true); }),
              "The selected audio device is disconnected");
    // Unplugged after the list was shown.
    audio.setDefaultOutput(speakers);
    audio.removeDevice(usb);
    EXPECT_EQ(testing::thrownText([&] { controller.select("usb", false); }),
              "The selected audio device is disconnected");
    // The system keeps its old default after the write.
    audio.setDefaultOutput(platform::audio::noObject);
    // The default was cleared just before. Had the speakers still been the default, a dropped
    // write would look like a successful one when the default is read back.
    audio.keepsDefaults = true;
    EXPECT_EQ(testing::thrownText([&] { controller.select("spk", false); }),
              "Audio device rejected the change");
    // Switched off again so that the next failure comes from fixedDefaults alone.
    audio.keepsDefaults = false;
    audio.fixedDefaults = true;
    EXPECT_EQ(testing::thrownText([&] { controller.select("spk", false); }),
              "This audio device does not support this control");
}

TEST_F(CoreAudioDockControllerTest, EveryFailureHasItsText) {
    const auto up = [&] { controller.adjustVolume(0.0625f); };
    // script breaks one thing in a fresh audio system, call is the controller method that runs
    // into it, and text is the exact message expected.
    struct Case {
        const char *what;
        std::function<void()> script;
        std::function<void()> call;
        const char *text;
    };
    const std::vector<Case> cases = {
        {"no server", [&] { audio.unresponsive = true; }, up, "Audio device is unavailable"},
        {"device list",
         [&] {
             // Failures are keyed by object and property. The device list belongs to the system
             // object, whereas the UID in the next case belongs to the device itself.
             audio.failing.insert({au::systemObject, au::devices});
         },
         [&] { controller.devices(false); }, "Audio device is unavailable"},
        {"default's UID",
         [&] {
             audio.failing.insert({speakers, au::deviceUID});
         },
         [&] { controller.currentDeviceUID(false); }, "Audio device is unavailable"},
        {"no default", [&] { audio.setDefaultOutput(au::noObject); }, [&] { controller.state(); },
         "No audio output device"},
        {"no volume", [&] { device(speakers).volumes.clear(); }, up,
         "This audio device does not support volume control"},
        {"fixed channel", [&] { device(speakers).fixedVolumes = {2}; }, up,
         "This audio device does not support volume control"},
        {"write refused",
         [&] {
             // Reading still works and the channels count as settable, so the failure appears only
             // at the write. That is why the text differs from the fixed channel's, which is
             // turned down as unsupported.
             audio.refusingWrites.insert({speakers, au::volume});
         },
         up, "Audio device rejected the change"},
        {"mute write refused",
         [&] {
             audio.refusingWrites.insert({speakers, au::mute});
         },
         [&] { controller.toggleMute(); }, "Audio device rejected the change"},
    };
    for (const Case &c : cases) {
        // Starts each case from a new system so that earlier failures do not pile up. The scripts
        // read speakers when they run, after it has been given the new device's id.
        audio = platform::sim::SimulatedAudioSystem();
        speakers = audio
                       .addDevice({.uid = "spk",
                                   .name = "Speakers",
                                   .outputs = 1,
                                   .buffers = {2},
                                   .volumes = {{1, 0.5f}, {2, 0.5f}},
                                   .mutes = {{0, 0}}})
                       .id;
        audio.setDefaultOutput(speakers);
        c.script();
        EXPECT_EQ(testing::thrownText(c.call), c.text) << c.what;
    }
}

TEST_F(CoreAudioDockControllerTest, ChannelsWrittenBeforeAFailureStayWritten) {
    // Only channel 2 fails to read. state() passes over it and reports 0.25 from channel 1, but
    // adjustVolume() treats the same failure as an error.
    device(speakers).unreadableVolumes = {2};
    // The channel that cannot be read is left out of the mean.
    EXPECT_EQ(controller.state().volume, 0.25f);
    EXPECT_EQ(testing::thrownText([&] { controller.adjustVolume(0.0625f); }),
              "Audio device is unavailable");
    // Channel 1 was stepped from 0.25 to 0.3125 before channel 2 failed, and it is not put back.
    // After an error from adjustVolume() a caller must not assume that the volume is unchanged.
    EXPECT_FLOAT_EQ(device(speakers).volumes[1], 0.3125f);
    EXPECT_FLOAT_EQ(device(speakers).volumes[2], 0.75f);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The action services over scripted controllers and injected environments: the kinds' titles and
// symbols, what `execute` runs or refuses for every kind, and the presentation of every kind in
// every state, with texts looked up in the text bundle.
#include "Moorlane/actions/DockActionError.h"
#include "Moorlane/actions/DockActionServices.h"
#include "QuilletUI/QuilletText.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Throws its error when set, records what it was asked.
struct ScriptedAudio final : DockAudioControlling {
    // Holds input and output devices together; `devices` picks by `isInput`, so a test can check
    // that a device of one direction is not found in the other.
    std::vector<DockAudioDevice> listed;
    // Stands for both directions, because `currentDeviceUID` ignores its argument.
    std::optional<std::string> current;
    DockAudioState audioState;
    // Looked at on each call, so a test can set it halfway through and turn a working controller
    // into a refusing one.
    std::optional<DockActionError> error;
    std::vector<std::string> calls;

    // Throws a copy and leaves `error` set, so later calls keep failing until the test clears it.
    void fail() const {
        if (error) {
            throw *error;
        }
    }
    std::vector<DockAudioDevice> devices(bool input) override {
        fail();
        std::vector<DockAudioDevice> out;
        for (const auto &device : listed) {
            if (device.isInput == input) {
                out.push_back(device);
            }
        }
        return out;
    }
    std::optional<std::string> currentDeviceUID(bool) override {
        fail();
        return current;
    }
    DockAudioState state() override {
        fail();
        return audioState;
    }
    void adjustVolume(float step) override {
        // Recorded before `fail`, so a refused change still leaves an entry and an empty `calls`
        // proves the controller was not asked for a change. `std::to_string` writes six decimals:
        // 0.0625 becomes "adjust 0.062500".
        calls.push_back("adjust " + std::to_string(step));
        fail();
    }
    void toggleMute() override {
        calls.push_back("mute");
        fail();
    }
    void select(const std::string &uid, bool input) override {
        // The suffix keeps the direction visible, since a UID alone would not show which one was
        // asked for.
        calls.push_back("select " + uid + (input ? " in" : " out"));
        fail();
    }
};

struct ScriptedBrightness final : DockBrightnessControlling {
    bool available = true;
    std::vector<float> steps;
    bool isAvailable() override { return available; }
    void adjust(float step) override { steps.push_back(step); }
};

struct ScriptedKeyboard final : DockKeyboardControlling {
    std::optional<std::string> reason;
    // Keeps the pid beside the kind, so a test can tell that the command went to the right
    // application.
    std::vector<std::pair<DockActionKind, std::int32_t>> sent;
    void send(DockActionKind kind, std::int32_t pid) override { sent.emplace_back(kind, pid); }
    // Independent of `send`, which accepts commands even while a reason is set.
    std::optional<std::string> unavailableReason(std::optional<std::int32_t>) override {
        return reason;
    }
};

struct ScriptedVolumes final : DockVolumeControlling {
    std::vector<DockVolume> volumes;
    std::vector<DockVolume> ejectableVolumes() override { return volumes; }
    // Never calls the completion. The tests using this double look only at the listing; ejecting
    // is tested with other sources.
    void eject(const DockVolume &, std::function<void(std::optional<std::string>)>) override {}
};

constexpr const char *unsupportedControl = "This audio device does not support this control";

class DockActionServicesTest : public ::testing::Test {
  protected:
    // Hands the four doubles to the services and keeps plain pointers to them, so tests can script
    // and inspect what the services own.
    DockActionServicesTest() {
        auto a = std::make_unique<ScriptedAudio>();
        auto b = std::make_unique<ScriptedBrightness>();
        auto k = std::make_unique<ScriptedKeyboard>();
        auto v = std::make_unique<ScriptedVolumes>();
        // These pointers must be taken before the moves below, which leave `a`, `b`, `k` and `v`
        // null.
        audio = a.get();
        brightness = b.get();
        keyboard = k.get();
        volumes = v.get();
        // Lets keyboard kinds run by default; the capability test switches it off itself.
        facts.accessibilityTrusted = true;
        // The last argument builds a new environment from `facts` on each call. A test can
        // therefore change `facts` after construction and see the next `look` or `refusal` follow
        // it.
        services = std::make_unique<DockActionServices>(
            std::move(a), std::move(b), std::move(k), std::move(v),
            [this] { return RuntimeEnvironment(facts); });
    }

    // The default pid supplies a target application, so keyboard kinds are not turned down merely
    // for lacking one.
    DockActionPresentation look(DockAction action, std::optional<std::int32_t> pid = 42) {
        return services->presentation(action, pid);
    }
    // The English text `execute` refused with; nothing when it ran.
    std::optional<std::string> refusal(const DockAction &action,
                                       std::optional<std::int32_t> pid = 42) {
        // Catches only the action error; another exception type would escape and fail the test
        // instead of passing as a refusal.
        try {
            services->execute(action, pid);
        } catch (const DockActionError &error) {
            return error.text();
        }
        return std::nullopt;
    }

    // The texts are looked up through the installed platform's bundle.
    SimulatedApplication app;
    RuntimeFacts facts;
    // Not owned: these four point into `services` and are valid only as long as it lives.
    ScriptedAudio *audio = nullptr;
    ScriptedBrightness *brightness = nullptr;
    ScriptedKeyboard *keyboard = nullptr;
    ScriptedVolumes *volumes = nullptr;
    // Declared last and so destroyed first, while `facts`, which its environment function reads
    // through `this`, still exists.
    std::unique_ptr<DockActionServices> services;
};

// The table's order is part of the test: a row's position is the numeric value of its kind, so a
// kind inserted in the enumeration needs its row at the same place.
TEST(DockActionKindLook, EveryKindHasItsTitleAndSymbol) {
    const std::vector<std::pair<std::string, std::string>> expected = {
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
        {"Launcher", "magnifyingglass.circle.fill"}};
    for (std::size_t index = 0; index < expected.size(); ++index) {
        // Row 0 becomes the first enumerator, row 1 the second, and so on. The titles compared are
        // lookup keys, so no application or bundle is needed here.
        const auto kind = static_cast<DockActionKind>(index);
        EXPECT_EQ(titleKey(kind), expected[index].first) << rawValue(kind);
        EXPECT_EQ(symbolName(kind), expected[index].second) << rawValue(kind);
    }
}

// `std::nullopt` from `refusal` means that `execute` returned without throwing; the recorded calls
// then show where the action went.
TEST_F(DockActionServicesTest, ExecuteRunsEachKindOnItsControllerWithTheStep) {
    EXPECT_EQ(refusal(DockAction(DockActionKind::volumeUp)), std::nullopt);
    EXPECT_EQ(refusal(DockAction(DockActionKind::volumeDown)), std::nullopt);
    EXPECT_EQ(refusal(DockAction(DockActionKind::toggleMute)), std::nullopt);
    EXPECT_EQ(refusal(DockAction(DockActionKind::audioOutput, "speakers")), std::nullopt);
    EXPECT_EQ(refusal(DockAction(DockActionKind::audioInput, "mic")), std::nullopt);
    // Comparing the whole list checks order, sign and direction at once, and also that no
    // additional change was made.
    EXPECT_EQ(audio->calls, (std::vector<std::string>{"adjust 0.062500", "adjust -0.062500", "mute",
                                                      "select speakers out", "select mic in"}));
    EXPECT_EQ(refusal(DockAction(DockActionKind::brightnessUp)), std::nullopt);
    EXPECT_EQ(refusal(DockAction(DockActionKind::brightnessDown)), std::nullopt);
    // Exact comparison of floats works here because 0.0625 is 1/16, which binary floating point
    // holds without rounding.
    EXPECT_EQ(brightness->steps, (std::vector<float>{0.0625f, -0.0625f}));
    // A pid other than the default 42 shows that the argument itself reaches the controller.
    EXPECT_EQ(refusal(DockAction(DockActionKind::redo), 77), std::nullopt);
    ASSERT_EQ(keyboard->sent.size(), 1u);
    EXPECT_EQ(keyboard->sent[0], std::pair(DockActionKind::redo, std::int32_t{77}));

    // A controller's refusal passes through unchanged.
    audio->error = DockActionError("Audio device rejected the change");
    EXPECT_EQ(refusal(DockAction(DockActionKind::volumeUp)), "Audio device rejected the change");
}

// Covers the refusals decided by the services themselves; the doubles have no error or reason set,
// so none of these texts can come from a controller.
TEST_F(DockActionServicesTest, ExecuteRefusesWhatItCannotRunAndChangesNothing) {
    struct Case {
        DockAction action;
        std::optional<std::int32_t> pid;
        const char *text;
    };
    // The first three kinds are refused even with a target. Paste fails for lack of a pid, and the
    // audio kinds fail alike for an empty UID and for none.
    const std::vector<Case> cases = {
        {DockAction(DockActionKind::ejectVolumes), 42, "Choose a drive in the tile’s menu"},
        {DockAction(DockActionKind::sequence), 42, "Multiple actions run only from their tile"},
        {DockAction(DockActionKind::launcher), 42, "The launcher opens only from its tile"},
        {DockAction(DockActionKind::paste), std::nullopt,
         "Select the target application before using this action"},
        {DockAction(DockActionKind::audioOutput, ""), 42, "Choose an audio device first"},
        {DockAction(DockActionKind::audioInput), 42, "Choose an audio device first"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(refusal(c.action, c.pid), c.text) << rawValue(c.action.kind);
    }
    // The doubles record a change even when they refuse it, so empty lists mean the refusal came
    // before the controller was reached.
    EXPECT_TRUE(audio->calls.empty());
    EXPECT_TRUE(keyboard->sent.empty());
}

// The stages build on each other: facts set in one stay in force in the next, so their order
// matters.
TEST_F(DockActionServicesTest, KeyboardKindsFollowTheCapabilityAndTheTarget) {
    const DockAction copy(DockActionKind::copy);
    const std::string permission =
        "Enable Accessibility for Moorlane in System Settings to send keyboard commands";
    const std::string unavailable = "Keyboard commands are unavailable in this installation";

    // Outside the sandbox the missing permission is named, and `presentation` and `execute` give
    // the same text.
    facts.accessibilityTrusted = false;
    EXPECT_EQ(look(copy), (DockActionPresentation{"Copy", "doc.on.doc", permission, false}));
    EXPECT_EQ(refusal(copy), permission);

    // The permission is still missing, yet the text changes: being in the sandbox without a helper
    // takes precedence over the permission hint.
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    EXPECT_EQ(look(copy).status, unavailable);
    EXPECT_EQ(refusal(copy), unavailable);

    // The helper serves the keystrokes in the sandbox.
    facts.helperOperations = {HelperOperation::keyCommand};
    // `accessibilityTrusted` is still false, so the helper route does not depend on the
    // application's own permission.
    EXPECT_EQ(look(copy), (DockActionPresentation{"Copy", "doc.on.doc", std::nullopt, true}));

    // With the environment now allowing the command, the controller has its say, and its reason
    // becomes the status word for word.
    keyboard->reason = "Select the target application before using this action";
    EXPECT_EQ(look(copy), (DockActionPresentation{"Copy", "doc.on.doc", keyboard->reason, false}));
    // The refused `execute` calls above never reached `send`, and `look` only asks.
    EXPECT_TRUE(keyboard->sent.empty());
}

// The status depends on the number of drives, but the edition is decided first.
TEST_F(DockActionServicesTest, EjectShowsTheEditionTheDrivesOrNone) {
    const DockAction eject(DockActionKind::ejectVolumes);
    EXPECT_EQ(look(eject),
              (DockActionPresentation{"Eject Drives", "eject.fill", "No drive to eject", false}));
    // A single drive is shown by its name; from the second on, the status gives a count instead.
    volumes->volumes = {{"/media/stick", "Stick"}};
    EXPECT_EQ(look(eject).status, "Stick");
    EXPECT_TRUE(look(eject).available);
    volumes->volumes.push_back({"/media/disk", "Disk"});
    EXPECT_EQ(look(eject).status, "2 drives");
    // Two drives are still listed here, so the edition's text wins over the drives. Inherited
    // sandbox evidence is enough for this.
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    EXPECT_EQ(look(eject), (DockActionPresentation{"Eject Drives", "eject.fill",
                                                   "Ejecting drives is not available in this "
                                                   "edition",
                                                   false}));
}

TEST_F(DockActionServicesTest, VolumeShowsTheRoundedMeanOrWhyNot) {
    struct Case {
        DockAudioState state;
        std::optional<std::string> status;
        bool available;
    };
    // 0.125 is 12.5 percent and shows as 13: halves go up, where cutting off or rounding to even
    // would give 12. A tile is available only with both a readable level and a settable one.
    const std::vector<Case> cases = {
        {{.volume = 0.5f, .volumeSettable = true}, "50 %", true},
        {{.volume = 0.125f, .volumeSettable = true}, "13 %", true},
        {{.volume = 1.0f, .volumeSettable = true}, "100 %", true},
        {{.volume = std::nullopt, .volumeSettable = true}, unsupportedControl, false},
        {{.volume = 0.5f, .volumeSettable = false}, unsupportedControl, false},
    };
    for (const Case &c : cases) {
        audio->audioState = c.state;
        // Both directions show the same level, and Volume Up stays available even at 100 %.
        for (const auto kind : {DockActionKind::volumeUp, DockActionKind::volumeDown}) {
            const DockActionPresentation shown = look(DockAction(kind));
            EXPECT_EQ(shown.status, c.status);
            EXPECT_EQ(shown.available, c.available);
        }
    }
    // An error thrown while the state is read becomes the status and does not escape from
    // `presentation`; title and symbol stay.
    audio->error = DockActionError("Audio device is unavailable");
    EXPECT_EQ(look(DockAction(DockActionKind::volumeUp)),
              (DockActionPresentation{"Volume Up", "speaker.plus.fill",
                                      "Audio device is unavailable", false}));
}

// Unlike the fixed symbol of the kind, the symbol shown here follows the current state.
TEST_F(DockActionServicesTest, MuteShowsItsStateAndSymbol) {
    const DockAction mute(DockActionKind::toggleMute);
    audio->audioState = {.muted = true, .muteSettable = true};
    EXPECT_EQ(look(mute),
              (DockActionPresentation{"Mute / Unmute", "speaker.slash.fill", "Muted", true}));
    audio->audioState = {.muted = false, .muteSettable = true};
    EXPECT_EQ(look(mute),
              (DockActionPresentation{"Mute / Unmute", "speaker.wave.2.fill", "Unmuted", true}));
    // A device that cannot be switched still shows its real state in the symbol; only the text and
    // the availability change.
    audio->audioState = {.muted = true, .muteSettable = false};
    EXPECT_EQ(look(mute), (DockActionPresentation{"Mute / Unmute", "speaker.slash.fill",
                                                  unsupportedControl, false}));
    // An unknown state gets the unmuted symbol, and being settable does not make up for it.
    audio->audioState = {.muted = std::nullopt, .muteSettable = true};
    EXPECT_EQ(look(mute), (DockActionPresentation{"Mute / Unmute", "speaker.wave.2.fill",
                                                  unsupportedControl, false}));
}

TEST_F(DockActionServicesTest, BrightnessAndLauncher) {
    EXPECT_EQ(look(DockAction(DockActionKind::brightnessUp)),
              (DockActionPresentation{"Brightness Up", "sun.max.fill", "Main display", true}));
    // Read again on each `look`, so the same services now give the other answer.
    brightness->available = false;
    EXPECT_EQ(look(DockAction(DockActionKind::brightnessDown)),
              (DockActionPresentation{"Brightness Down", "sun.min.fill",
                                      "Brightness control is not supported by this display. Use "
                                      "the display controls or System Settings.",
                                      false}));
    // `available` speaks for the tile, not for `execute`: the launcher is shown as usable although
    // `execute` refuses it.
    EXPECT_EQ(
        look(DockAction(DockActionKind::launcher)),
        (DockActionPresentation{"Launcher", "magnifyingglass.circle.fill", std::nullopt, true}));
}

TEST_F(DockActionServicesTest, AudioDeviceTilesShowTheDeviceAndWhetherItIsSelected) {
    audio->listed = {{"spk", "Speakers", false}, {"mic", "Microphone", true}};
    audio->current = "spk";
    // The tile's UID equals the current one, so the device name is followed by the middle dot and
    // the selection mark.
    EXPECT_EQ(look(DockAction(DockActionKind::audioOutput, "spk")),
              (DockActionPresentation{"Audio Output", "hifispeaker.fill",
                                      "Speakers \u00b7 Selected", true}));
    // A device that is listed but not current loses the mark and keeps its name.
    audio->current = "other";
    EXPECT_EQ(look(DockAction(DockActionKind::audioOutput, "spk")).status, "Speakers");
    // An output device's UID on an input tile, an empty and a missing UID: disconnected.
    for (const DockAction &action :
         {DockAction(DockActionKind::audioInput, "spk"),
          DockAction(DockActionKind::audioOutput, ""), DockAction(DockActionKind::audioOutput)}) {
        // `presentation` treats an empty or missing UID as a device it cannot find, whereas
        // `execute` asks the user to choose one first.
        EXPECT_EQ(look(action).status, "The selected audio device is disconnected");
        EXPECT_FALSE(look(action).available);
    }
    // The microphone is listed and would be found, so this status can come only from the failing
    // controller.
    audio->error = DockActionError("Audio device is unavailable");
    EXPECT_EQ(look(DockAction(DockActionKind::audioInput, "mic")).status,
              "Audio device is unavailable");
}

TEST_F(DockActionServicesTest, SequencesCountTheirSteps) {
    const auto sequence = [](std::size_t count) {
        // Makes `count` equal steps; a count of 0 gives an empty sequence.
        std::vector<DockActionStep> steps(count, DockActionStep(DockAction(DockActionKind::copy)));
        return DockAction(DockActionKind::sequence, std::nullopt, steps);
    };
    // An empty sequence has nothing to run and is therefore not available.
    EXPECT_EQ(look(sequence(0)),
              (DockActionPresentation{"Multiple Actions", "list.bullet.rectangle", "No steps yet",
                                      false}));
    // One step has its own wording; the plural begins at two.
    EXPECT_EQ(look(sequence(1)).status, "1 step");
    EXPECT_EQ(look(sequence(2)).status, "2 steps");
    EXPECT_TRUE(look(sequence(2)).available);
}

// Separates translated words from values: the level and the device name must come through
// unchanged while the words around them are German.
TEST_F(DockActionServicesTest, TextsAreLookedUpButNumbersAndNamesAreNot) {
    auto german = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    german->setPreferredLocalizations({"de"});
    // The table holds only the keys whose translation is checked below.
    german->setTable("de", "Localizable",
                     {{"Muted", "Stumm"},
                      {"%d drives", "%d Laufwerke"},
                      {"Selected", "Ausgewählt"},
                      {"Choose an audio device first", "Zuerst ein Audiogerät wählen"}});
    // Replaces the bundle for the whole process, not just for this fixture, hence the reset at the
    // end.
    QuilletText::setBundle(german);
    audio->audioState = {
        .volume = 0.5f, .muted = true, .volumeSettable = true, .muteSettable = true};
    audio->listed = {{"spk", "Speakers", false}};
    audio->current = "spk";
    volumes->volumes = {{"/a", "A"}, {"/b", "B"}, {"/c", "C"}};
    EXPECT_EQ(look(DockAction(DockActionKind::toggleMute)).status, "Stumm");
    EXPECT_EQ(look(DockAction(DockActionKind::volumeUp)).status, "50 %");
    // The key is looked up with its placeholder, then the number is filled in: "%d drives" gives
    // "%d Laufwerke", and three drives give "3 Laufwerke".
    EXPECT_EQ(look(DockAction(DockActionKind::ejectVolumes)).status, "3 Laufwerke");
    EXPECT_EQ(look(DockAction(DockActionKind::audioOutput, "spk")).status,
              "Speakers \u00b7 Ausgewählt");
    // Written out instead of using `refusal`, because the error object itself is examined.
    try {
        services->execute(DockAction(DockActionKind::audioOutput), 1);
        // Reached only when `execute` returns without throwing, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "no refusal";
    } catch (const DockActionError &error) {
        // `what` carries the translated text, while equality still holds against an error made
        // from the English key, so code can compare errors in any language.
        EXPECT_STREQ(error.what(), "Zuerst ein Audiogerät wählen");
        EXPECT_EQ(error, DockActionError("Choose an audio device first"));
    }
    // Without this, later tests in the same process would get German texts. The checks above do
    // not end the test when they fail, so this line is still reached.
    QuilletText::setBundle(nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

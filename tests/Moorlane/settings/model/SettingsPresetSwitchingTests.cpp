// The settings model's side of automatic preset loading over a fake backend: the connected
// display set from a switching backend and without one, display-set titles, the mode as separate
// steps, claims and releases (moved between presets, refused, undone, spoken only when the funnel
// took them) and taking the last preset load back.
#include "Moorlane/settings/model/SettingsModelState.h"
#include "platform/sim/SimulatedUserDefaults.h"
#include "tests/Moorlane/settings/model/SettingsFakeBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsFakeBackend;

// The fake funnel with the manager's preset services: the connected displays as set by the
// test, and a kept copy from before a load that undoing writes back as a replacement.
class SwitchingBackend final : public SettingsFakeBackend, public PresetSwitchingBackend {
  public:
    // An entry without a value is a display that cannot be identified; it is left out of the
    // fingerprint and makes it unstable.
    std::vector<std::optional<std::string>> connected;
    std::optional<DockSettings> backup;
    // Counts calls that reached the backend, including those it then refuses, so a test can tell
    // "not asked" from "asked and refused".
    int undos = 0;

    bool loadPreset(std::int64_t) override { return false; }
    DisplaySet::Fingerprint connectedDisplaySet() const override {
        return DisplaySet::fingerprint(connected);
    }
    bool canUndoPresetLoad() const override { return backup.has_value(); }
    // The copy is dropped only after it has been applied. A refused undo leaves it in place, so
    // canUndoPresetLoad() stays true and the same undo can be tried again.
    void undoPresetLoad() override {
        ++undos;
        if (backup && !refuses) {
            applyChecked(*backup, true, SettingsChange::replacement);
            backup.reset();
        }
    }
};

// The member order matters: the platform is installed first, and backend, messages, slot and
// history must exist before the members that take references to them. Destruction runs the other
// way round, so the state goes before what it refers to.
template <class Backend> struct Rig {
    platform::Platform bare;
    platform::ScopedPlatform installed{bare};
    Backend backend;
    SettingsMessages messages{backend};
    StoredPresetSlot slot;
    SettingsEditHistory history{backend, messages, slot.storage()};
    SettingsModelState state{backend, history, messages, slot};
    platform::sim::SimulatedUserDefaults defaults;

    // The backend and the history need each other, so the links back are set once both exist. The
    // lambda captures this, so a rig must stay where it was built.
    Rig() {
        backend.history = &history;
        history.refresh = [this] { state.refresh(); };
    }
    // The presets and mode stored before the model starts, the screens named.
    void start(const std::function<void(DockSettings &)> &setUp = {}) {
        // The document is put straight into the backend and not through the history, so what setUp
        // stores is no undo step and the step counts in the tests begin at 0. It has to be
        // normalized before it becomes const and before the model starts on it.
        DockSettings document;
        if (setUp) {
            setUp(document);
        }
        document.normalize();
        backend.document = std::make_shared<const DockSettings>(std::move(document));
        state.start(&defaults);
    }
};

DisplaySnapshot screen(std::string uuid, std::string name) {
    DisplaySnapshot snapshot;
    snapshot.uuid = std::move(uuid);
    snapshot.name = std::move(name);
    return snapshot;
}

// No name is given, so such a preset is spoken of by its slot, as in “Preset 1”.
void storePresets(DockSettings &document, std::initializer_list<std::int64_t> slots) {
    for (const std::int64_t slot : slots) {
        document.savePreset(slot, std::nullopt);
    }
}

const std::string A = "11111111-1111-1111-1111-111111111111";
const std::string B = "22222222-2222-2222-2222-222222222222";

TEST(SettingsPresetSwitching, TheConnectedSetComesFromTheSwitchingBackendOrTheSnapshots) {
    Rig<SwitchingBackend> switching;
    switching.backend.screens = {screen(A, "Studio")};
    // The snapshots hold only A and the backend reports B and an unidentified display, so the two
    // sources cannot give the same answer.
    switching.backend.connected = {B, std::nullopt};
    switching.start();
    // The backend's answer wins over the snapshots.
    EXPECT_EQ(switching.state.connectedDisplaySet(), (DisplaySet::Fingerprint{{B}, false}));

    struct Case {
        std::vector<std::string> uuids;
        DisplaySet::Fingerprint expected;
    };
    // The expected value is the sorted set followed by whether it is stable. The first case lists
    // B before A to show that the order of the displays does not matter.
    const std::vector<Case> cases = {
        {{B, A}, {{A, B}, true}},
        // A display without a UUID of its own is unidentified: left out, and not stable.
        {{A, "display-2"}, {{A}, false}},
        {{"display-1"}, {{}, false}},
        // Two displays with one UUID count as two.
        {{A, A}, {{A, A + "#2"}, true}},
        {{}, {{}, true}},
    };
    // Seventeen displays: the 16 that sort first, not stable.
    Case seventeen;
    for (int n = 0; n < 17; ++n) {
        seventeen.uuids.push_back("D" + std::to_string(10 + n));
    }
    // The names run from D10 to D26, with two digits throughout so that text order is also number
    // order. The first 16 end at D25, and D26 is left out.
    seventeen.expected.set.assign(seventeen.uuids.begin(), seventeen.uuids.begin() + 16);
    seventeen.expected.stable = false;
    std::vector<Case> all = cases;
    all.push_back(seventeen);
    for (const Case &c : all) {
        // This backend has no preset services, so the state has to work the set out from the
        // snapshots.
        Rig<SettingsFakeBackend> plain;
        for (const std::string &uuid : c.uuids) {
            plain.backend.screens.push_back(screen(uuid, "Screen"));
        }
        plain.start();
        EXPECT_EQ(plain.state.connectedDisplaySet(), c.expected) << c.uuids.size();
    }
}

TEST(SettingsPresetSwitching, DisplaySetTitlesSortNamesNaturallyAndJoinThemWithPlus) {
    Rig<SettingsFakeBackend> rig;
    rig.backend.screens = {screen("u10", "Display 10"), screen("u2", "Display 2"),
                           screen("ub", "Built-in")};
    rig.start([](DockSettings &document) { document.knownDisplays["gone"] = "Projector"; });
    EXPECT_EQ(rig.state.displaySetTitle({}), "");
    EXPECT_EQ(rig.state.displaySetTitle({"u10"}), "Display 10");
    // Plain text order would put "Display 10" before "Display 2"; the numbers are compared as
    // numbers.
    EXPECT_EQ(rig.state.displaySetTitle({"u10", "u2", "ub"}), "Built-in + Display 2 + Display 10");
    // A display that is not connected takes its name from knownDisplays, and one that is not found
    // there either becomes "Unknown display".
    EXPECT_EQ(rig.state.displaySetTitle({"gone", "nobody"}), "Projector + Unknown display");
}

TEST(SettingsPresetSwitching, ModeSwitchesAreStepsOfTheirOwn) {
    Rig<SettingsFakeBackend> rig;
    rig.start([](DockSettings &document) { document.presetSwitching = PresetSwitching::ask; });
    rig.state.setPresetSwitching(PresetSwitching::automatic);
    rig.state.setPresetSwitching(PresetSwitching::ask);
    // The second switch returns to the starting mode. Were the two merged, one undo could not
    // bring back automatic.
    EXPECT_EQ(rig.history.undoStepCount(), 2U);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(rig.backend.document->presetSwitching, PresetSwitching::automatic);
    // The same mode again changes nothing and records nothing.
    rig.state.setPresetSwitching(PresetSwitching::automatic);
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
}

TEST(SettingsPresetSwitching, AClaimMovesTheSetFromItsOwnerAsOneStepAndIsSpoken) {
    Rig<SwitchingBackend> rig;
    rig.backend.screens = {screen(A, "Studio"), screen(B, "Laptop")};
    rig.backend.connected = {A, B};
    // Preset 1 already has a set of its own, which must survive the claim, and preset 2 owns the
    // connected set, which must leave it.
    rig.start([](DockSettings &document) {
        storePresets(document, {1, 2});
        document.renamePreset(1, "Desk");
        document.claimDisplaySet(DisplaySet::fingerprint({"C"}), 1);
        document.claimDisplaySet(DisplaySet::fingerprint({A, B}), 2);
    });
    const DockSettings before = *rig.backend.document;
    rig.state.claimConnectedDisplays(1);
    const std::vector<std::vector<std::string>> desk = {{"C"}, {A, B}};
    EXPECT_EQ(rig.backend.document->preset(1)->displaySets, desk);
    EXPECT_TRUE(rig.backend.document->preset(2)->displaySets.empty());
    // The names are sorted for the title, so Laptop comes first although its UUID sorts after that
    // of Studio.
    const std::string said = "“Desk” now loads with: Laptop + Studio";
    EXPECT_EQ(std::count(rig.backend.spoken.begin(), rig.backend.spoken.end(), said), 1);
    // Taking the set from preset 2 and giving it to preset 1 share one step, so a single undo
    // restores both presets and the set is never left without an owner.
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(*rig.backend.document, before);

    // Already listed: no step, but said again.
    rig.history.redo();
    // The redo has put the set back under preset 1, so this claim has nothing to change.
    rig.state.claimConnectedDisplays(1);
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    EXPECT_EQ(std::count(rig.backend.spoken.begin(), rig.backend.spoken.end(), said), 2);
}

TEST(SettingsPresetSwitching, RefusedClaimsChangeNothingAndSayNothing) {
    struct Case {
        const char *name;
        std::vector<std::optional<std::string>> connected;
        std::int64_t slot;
        // How many sets preset 1 holds before the claim; 8 is the case in which there is no room
        // for another.
        int presetSets;
    };
    const std::vector<Case> cases = {
        {"unidentified display", {A, std::nullopt}, 1, 0},
        {"nothing connected", {}, 1, 0},
        {"empty slot", {A}, 3, 0},
        {"eight sets already", {A}, 1, 8},
    };
    for (const Case &c : cases) {
        Rig<SwitchingBackend> rig;
        rig.backend.connected = c.connected;
        rig.start([&c](DockSettings &document) {
            storePresets(document, {1});
            // The sets are S0 to S7, different from one another and from A, so the claim can be
            // neither a set already listed nor a move.
            for (int n = 0; n < c.presetSets; ++n) {
                document.claimDisplaySet(DisplaySet::fingerprint({"S" + std::to_string(n)}), 1);
            }
        });
        const DockSettings before = *rig.backend.document;
        rig.state.claimConnectedDisplays(c.slot);
        EXPECT_EQ(*rig.backend.document, before) << c.name;
        EXPECT_EQ(rig.history.undoStepCount(), 0U) << c.name;
        EXPECT_TRUE(rig.backend.spoken.empty()) << c.name;
    }
}

TEST(SettingsPresetSwitching, AReleaseIsUndoneInPlaceAndSpokenEvenForAnUnlistedSet) {
    Rig<SwitchingBackend> rig;
    rig.backend.screens = {screen(A, "Studio")};
    // Three sets are stored so that the released one sits in the middle: an undo that merely
    // appended it would give X, Z, Y.
    rig.start([](DockSettings &document) {
        storePresets(document, {1});
        for (const char *set : {"X", "Y", "Z"}) {
            document.claimDisplaySet(DisplaySet::fingerprint({std::string(set)}), 1);
        }
    });
    rig.state.releaseDisplaySet({"Y"}, 1);
    EXPECT_EQ(rig.backend.document->preset(1)->displaySets,
              (std::vector<std::vector<std::string>>{{"X"}, {"Z"}}));
    EXPECT_EQ(rig.backend.spoken.back(), "“Preset 1” no longer loads with: Unknown display");
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(rig.backend.document->preset(1)->displaySets,
              (std::vector<std::vector<std::string>>{{"X"}, {"Y"}, {"Z"}}));

    // A was never claimed, so there is no step to record. The count is 0 because the earlier
    // release was undone, yet the message is still spoken, here with the name of the connected
    // display.
    rig.state.releaseDisplaySet({A}, 1);
    EXPECT_EQ(rig.history.undoStepCount(), 0U);
    EXPECT_EQ(rig.backend.spoken.back(), "“Preset 1” no longer loads with: Studio");
}

TEST(SettingsPresetSwitching, ClaimsAndReleasesTheFunnelRefusesAreNeverSpoken) {
    for (const bool shutDown : {false, true}) {
        Rig<SwitchingBackend> rig;
        rig.backend.connected = {A};
        rig.start([](DockSettings &document) {
            storePresets(document, {1, 2});
            document.claimDisplaySet(DisplaySet::fingerprint({B}), 2);
        });
        // Read-only mode throws from the funnel; after shutdown nothing is applied at all.
        rig.backend.refuses = !shutDown;
        rig.backend.shutDown = shutDown;
        const DockSettings before = *rig.backend.document;
        // Both calls would change the document if they were let through: A is not yet claimed, and
        // B is listed under preset 2. Silence here therefore comes from the funnel and not from a
        // lack of work.
        rig.state.claimConnectedDisplays(1);
        rig.state.releaseDisplaySet({B}, 2);
        EXPECT_EQ(*rig.backend.document, before) << shutDown;
        EXPECT_TRUE(rig.backend.spoken.empty()) << shutDown;
        // A refusal is counted once per call, so the claim and the release make 2; after shutdown
        // nothing is thrown and nothing is counted.
        EXPECT_EQ(rig.backend.failures, shutDown ? 0 : 2) << shutDown;
    }
}

TEST(SettingsPresetSwitching, TheLastLoadIsTakenBackOnlyWhenThereIsSomethingToTakeBack) {
    // A backend that does not switch presets never takes a load back.
    Rig<SettingsFakeBackend> plain;
    plain.start();
    EXPECT_FALSE(plain.state.canUndoPresetLoad());
    plain.state.undoPresetLoad();
    EXPECT_FALSE(plain.messages.toast());

    Rig<SwitchingBackend> rig;
    rig.start();
    rig.state.undoPresetLoad();
    // The state asks canUndoPresetLoad() first, so without a kept copy the call does not reach the
    // backend.
    EXPECT_EQ(rig.backend.undos, 0);

    DockSettings earlier = *rig.backend.document;
    earlier.iconSize = 40;
    earlier.normalize();
    rig.backend.backup = earlier;
    EXPECT_TRUE(rig.state.canUndoPresetLoad());
    rig.backend.refuses = true;
    rig.state.undoPresetLoad();
    // This time the backend was asked and refused: no toast claims success, and the offer to undo
    // stays.
    EXPECT_EQ(rig.backend.undos, 1);
    EXPECT_FALSE(rig.messages.toast());
    EXPECT_TRUE(rig.state.canUndoPresetLoad());

    rig.backend.refuses = false;
    rig.state.undoPresetLoad();
    EXPECT_EQ(rig.backend.document->iconSize, 40);
    ASSERT_TRUE(rig.messages.toast());
    EXPECT_EQ(rig.messages.toast()->text, "Preset load undone");
    EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::undo);
    // Taking the load back is itself recorded as a step, which is what the undo action in the
    // toast can act on.
    EXPECT_EQ(rig.history.undoStepCount(), 1U);
    // The copy was used up by the successful undo, so the same load cannot be taken back twice.
    EXPECT_FALSE(rig.state.canUndoPresetLoad());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

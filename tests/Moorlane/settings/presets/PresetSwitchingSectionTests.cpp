// The section "Load automatically" on the Presets page over a running manager: what each mode
// shows, the two switches, claim rows with their titles, labels and chips, the warning for a
// display that cannot be identified, the limit of display setups, the undo row with its toast,
// and one section however often it is registered.
#include "Moorlane/settings/presets/PresetSwitchingSection.h"

#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/settings/presets/PresetsPage.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Runs the Presets page with its switching section in a ui::Host over a started manager. open
// comes first in each test: it fetches the model and the feature, feeds the feature the display
// list in connected, and builds the page from the registry. Changes then enter through edit, a
// click or a manager call, and settle brings the page up to date before it is read. Results are
// checked on both sides, in the drawn nodes and in the manager's settings.
class PresetSwitchingSectionTest : public ManagerFixture {
  protected:
    // The order matters: start has to run before the model and the feature are fetched, and the
    // display provider and the section are in place before the host is built, so the first drawing
    // already has both.
    ui::Host &open() {
        start();
        model = manager->settingsModel();
        feature = manager->presetSwitcher();
        EXPECT_TRUE(feature);
        // Reads the member anew on every call, so a test changes the connected displays by
        // assigning connected.
        feature->displaySetProvider = [this] { return connected; };
        PresetSwitchingSection::registerOnce(registry);
        host = std::make_unique<ui::Host>(PresetsPage{model, &registry}, app.time.mainLoop(),
                                          *app.record->fonts);
        settle();
        return *host;
    }
    // The second run handles work that the layout itself has queued.
    void settle() {
        app.time.runUntilIdle();
        host->layout({720, 4000});
        app.time.runUntilIdle();
    }
    bool shows(const std::string &text) { return host->find(ui::Query::text(text)) != nullptr; }
    const ui::Node *labelled(const std::string &label) {
        return host->find(ui::Query::label(label));
    }
    // A refused change fails the test but leaves only this method: the page is not settled and the
    // calling test goes on.
    void edit(const std::function<void(DockSettings &)> &change) {
        ASSERT_TRUE(manager->edit(change));
        settle();
    }
    // Two presets named and saved apart, displays A and B named in the settings.
    void twoPresets(PresetSwitching mode) {
        // Slot 1 is saved before the icon size becomes 40 and slot 2 after it, so their contents
        // differ and slot 2 matches what is on screen. The empty name gives slot 2 the title
        // “Preset 2”.
        edit([this, mode](DockSettings &s) {
            s.knownDisplays[A] = "Studio";
            s.knownDisplays[B] = "Laptop";
            s.savePreset(1, std::string("Desk"));
            s.iconSize = 40;
            s.savePreset(2, std::string());
            s.presetSwitching = mode;
        });
    }
    // A missing toggle returns false but also fails the expectation, so a check for “off” cannot
    // pass just because the switch is not there.
    bool isOn(const std::string &title) {
        const ui::Node *toggle = labelled(title);
        EXPECT_NE(toggle, nullptr) << title;
        const ui::Value *on = toggle ? toggle->prop("isOn") : nullptr;
        return on && std::get<bool>(*on);
    }
    // Holds at most the latest announcement, so a comparison says nothing about earlier ones.
    std::vector<std::string> spoken() {
        return manager->lastAnnouncement() ? std::vector<std::string>{*manager->lastAnnouncement()}
                                           : std::vector<std::string>{};
    }

    const std::string A = "AAAAAAAA-0000-0000-0000-000000000001";
    const std::string B = "BBBBBBBB-0000-0000-0000-000000000002";
    // An entry without a value is a display that cannot be identified.
    std::vector<std::optional<std::string>> connected{A, B};
    SettingsExtensionRegistry registry;
    std::shared_ptr<SettingsModel> model;
    std::shared_ptr<PresetsFeature> feature;
    // Declared after the registry and so destroyed before it; the page in the host points to the
    // registry.
    std::unique_ptr<ui::Host> host;
};

constexpr const char *loadAutomatically = "Load a preset automatically when the displays change";
constexpr const char *alwaysAsk = "Always ask before loading";
constexpr const char *footer = "A preset you load yourself stays until the connected displays "
                               "change the next time. A display that only mirrors another one "
                               "does not count.";

TEST_F(PresetSwitchingSectionTest, EachModeShowsItsRowsAndTheSwitchesSetTheMode) {
    open();
    twoPresets(PresetSwitching::manual);
    EXPECT_NE(host->find(ui::Query::probe("presets.switching")), nullptr);
    EXPECT_FALSE(isOn(loadAutomatically));
    EXPECT_FALSE(shows("How to set it up"));
    EXPECT_EQ(labelled(alwaysAsk), nullptr);
    EXPECT_FALSE(shows(footer));
    EXPECT_EQ(host->find(ui::Query::probe("presets.claim.1")), nullptr);

    ASSERT_TRUE(host->click(ui::Query::label(loadAutomatically)));
    settle();
    EXPECT_EQ(manager->settings->presetSwitching, PresetSwitching::automatic);
    EXPECT_TRUE(shows("How to set it up"));
    EXPECT_TRUE(shows("Connected right now"));
    EXPECT_TRUE(shows(footer));
    EXPECT_FALSE(isOn(alwaysAsk));
    ASSERT_TRUE(host->click(ui::Query::label(alwaysAsk)));
    settle();
    EXPECT_EQ(manager->settings->presetSwitching, PresetSwitching::ask);
    // The first switch is on for both automatic and ask; the second one tells the two apart.
    EXPECT_TRUE(isOn(loadAutomatically));
    // Off and on again: automatic, not the question.
    ASSERT_TRUE(host->click(ui::Query::label(loadAutomatically)));
    settle();
    EXPECT_EQ(manager->settings->presetSwitching, PresetSwitching::manual);
    ASSERT_TRUE(host->click(ui::Query::label(loadAutomatically)));
    settle();
    EXPECT_EQ(manager->settings->presetSwitching, PresetSwitching::automatic);
    // Three separate steps back to ask.
    ASSERT_TRUE(model->undo());
    // The modes went manual, automatic, ask, manual, automatic. The first undo leads back to
    // manual and this one to ask.
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(manager->settings->presetSwitching, PresetSwitching::ask);
}

TEST_F(PresetSwitchingSectionTest, WithoutPresetsANoteStandsWhereTheClaimRowsWould) {
    open();
    edit([](DockSettings &s) { s.presetSwitching = PresetSwitching::automatic; });
    EXPECT_TRUE(shows("Save an arrangement in a slot above first; then assign it to your "
                      "displays here."));
    EXPECT_TRUE(shows("No preset belongs to these displays yet."));
}

TEST_F(PresetSwitchingSectionTest, AClaimTakesTheDisplaysFromTheirOwnerAndChipsMarkThem) {
    open();
    twoPresets(PresetSwitching::automatic);
    edit([this](DockSettings &s) { s.claimDisplaySet(DisplaySet::fingerprint({A, B}), 2); });
    // Laptop is B and Studio is A, so the text does not follow the order of the ids, which the
    // stored set keeps as A, B.
    EXPECT_TRUE(shows("Laptop + Studio"));
    EXPECT_TRUE(shows("Belongs to: “Preset 2”"));
    // The label names the present owner, so the same button has a different label once the
    // displays belong to nobody else.
    const ui::Node *claimOne = labelled(
        "Load “Desk” when exactly the displays connected now are connected, instead of “Preset 2”");
    ASSERT_NE(claimOne, nullptr);
    EXPECT_TRUE(claimOne->enabled);
    EXPECT_TRUE(shows("Use with These Displays (instead of “Preset 2”)"));
    // The owner's own button is plain and disabled.
    const ui::Node *claimTwo =
        labelled("Load “Preset 2” when exactly the displays connected now are connected");
    ASSERT_NE(claimTwo, nullptr);
    EXPECT_FALSE(claimTwo->enabled);
    EXPECT_TRUE(shows("Laptop + Studio (connected now)"));

    ASSERT_TRUE(host->click(*claimOne));
    settle();
    EXPECT_EQ(manager->settings->preset(1)->displaySets,
              (std::vector<std::vector<std::string>>{{A, B}}));
    // A set has one owner: claiming it for slot 1 has taken it out of slot 2.
    EXPECT_TRUE(manager->settings->preset(2)->displaySets.empty());
    EXPECT_TRUE(shows("Belongs to: “Desk”"));
    EXPECT_EQ(spoken(), (std::vector<std::string>{"“Desk” now loads with: Laptop + Studio"}));
    EXPECT_TRUE(shows("Not assigned to any displays – it only loads when you load it yourself."));

    // The chip's button releases the set again.
    ASSERT_TRUE(host->click(ui::Query::label("Stop loading “Desk” with Laptop + Studio")));
    settle();
    EXPECT_TRUE(manager->settings->preset(1)->displaySets.empty());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"“Desk” no longer loads with: Laptop + Studio"}));
}

TEST_F(PresetSwitchingSectionTest, AnUnidentifiedDisplayWarnsAndDisablesEveryClaim) {
    open();
    twoPresets(PresetSwitching::ask);
    edit([this](DockSettings &s) { s.claimDisplaySet(DisplaySet::fingerprint({A}), 1); });
    connected = {A, std::nullopt};
    settle();
    // Assigning connected notifies nobody, so the host is told to draw again and the new list is
    // asked for.
    host->invalidate();
    settle();
    EXPECT_TRUE(shows("One of the connected displays does not tell macOS who it is, so Moorlane "
                      "cannot recognise this setup again. While it is connected, nothing is "
                      "loaded automatically and no preset can be assigned."));
    // Slot 1 has the set of A alone. A together with an unidentified display does not count as
    // that set, so there is no owner, and the chip below stays “Studio” without the connected
    // mark.
    EXPECT_TRUE(shows("No preset belongs to these displays yet."));
    EXPECT_FALSE(
        labelled("Load “Desk” when exactly the displays connected now are connected")->enabled);
    EXPECT_FALSE(
        labelled("Load “Preset 2” when exactly the displays connected now are connected")->enabled);
    EXPECT_TRUE(shows("Studio"));
    EXPECT_FALSE(shows("Studio (connected now)"));
}

TEST_F(PresetSwitchingSectionTest, EightSetsDisableTheClaimWithACaptionUnlessOneIsConnected) {
    open();
    twoPresets(PresetSwitching::automatic);
    // S0 to S7 are eight different sets of one display, which fills slot 1. The connected pair A
    // and B is not among them and would be the ninth.
    edit([](DockSettings &s) {
        for (int n = 0; n < 8; ++n) {
            s.claimDisplaySet(DisplaySet::fingerprint({"S" + std::to_string(n)}), 1);
        }
    });
    const std::string limit = "A preset can belong to at most 8 display setups. Remove one first.";
    EXPECT_TRUE(shows(limit));
    EXPECT_FALSE(
        labelled("Load “Desk” when exactly the displays connected now are connected")->enabled);
    // Releasing S0 first makes room: 8 less 1 plus 1 is 8 again. The slot is as full as before,
    // but the connected pair is now one of its sets, so the caption has no claim to explain.
    edit([this](DockSettings &s) {
        s.releaseDisplaySet({"S0"}, 1);
        s.claimDisplaySet(DisplaySet::fingerprint({A, B}), 1);
    });
    EXPECT_EQ(manager->settings->preset(1)->displaySets.size(), 8U);
    EXPECT_FALSE(shows(limit));
}

TEST_F(PresetSwitchingSectionTest, TheUndoRowShowsWhileALoadCanBeTakenBack) {
    open();
    twoPresets(PresetSwitching::manual);
    EXPECT_EQ(host->find(ui::Query::probe("presets.undoLoad")), nullptr);
    // Slot 1 was saved before the size became 40, so this load changes the size and the undo has
    // to bring 40 back.
    ASSERT_TRUE(manager->loadPreset(1, DockManager::PresetLoadOrigin::user));
    settle();
    ASSERT_TRUE(manager->canUndoPresetLoad());
    ASSERT_NE(host->find(ui::Query::probe("presets.undoLoad")), nullptr);
    EXPECT_TRUE(shows("Take back the last preset load"));
    // Clears the message there may be from the load, so the toast read below comes from the undo.
    model->dismissToast();
    ASSERT_TRUE(host->click(ui::Query::text("Undo Preset Load")));
    settle();
    EXPECT_EQ(manager->settings->iconSize, 40);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Preset load undone");
    // The load has been taken back, so the row goes with it.
    EXPECT_EQ(host->find(ui::Query::probe("presets.undoLoad")), nullptr);
}

TEST_F(PresetSwitchingSectionTest, RegisteringTwiceLeavesOneSectionAndTheFeatureRegistersIt) {
    open();
    // open has registered the section once already; this is the second time.
    PresetSwitchingSection::registerOnce(registry);
    settle();
    EXPECT_EQ(registry.sections(SettingsPage::presets).size(), 1U);
    EXPECT_EQ(host->findAll(ui::Query::probe("presets.switching")).size(), 1U);

    // The presets feature's start runs the hook the application installs.
    int registered = 0;
    // The hook is shared by the features started below and counts its calls in a local variable.
    PresetsFeature::registerSettingsSection() = [&registered] { ++registered; };
    for (int n = 0; n < 2; ++n) {
        const auto fresh = std::make_shared<PresetsFeature>();
        fresh->start(manager);
        fresh->shutdown();
    }
    // The hook outlives this test while the counter does not, so it is emptied before the test
    // ends.
    PresetsFeature::registerSettingsSection() = nullptr;
    // Every start runs the hook again. Keeping the section single is therefore up to what the hook
    // calls, as registerOnce does above.
    EXPECT_EQ(registered, 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

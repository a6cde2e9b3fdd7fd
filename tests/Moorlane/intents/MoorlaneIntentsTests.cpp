/*
 * Performs the Shortcuts actions by identifier and text values on a simulated host, over a started
 * dock manager, and checks the outcomes and the settings they leave. The fixture registers the
 * actions after its base has started the manager. Outcomes come back through callbacks, so the
 * simulated loop is drained before they are compared. The last two tests cover the development
 * options: parse turns command-line words into runs, and run performs such runs and hands back
 * JSON lines.
 */
#include "Moorlane/intents/IntentDevelopment.h"
#include "Moorlane/intents/MoorlaneIntents.h"

#include "platform/sim/IntentHost.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/intents/IntentsFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::IntentOutcome;

class MoorlaneIntentsHost : public testing::IntentsFixture {
  protected:
    // The base goes first because it starts the manager that the actions work on. The lambda reads
    // the manager member when it is called, not at registration.
    void SetUp() override {
        IntentsFixture::SetUp();
        // Two titles get a German text, each from a different table. Titles without an entry stay
        // English, which is why the catalogue test expects both languages.
        bundle.setPreferredLocalizations({"de"});
        bundle.setTable("de", "Localizable", {{"Toggle Docks", "Docks umschalten"}});
        bundle.setTable("de", "Presets", {{"Load Preset", "Preset laden"}});
        bundle.setInfo("CFBundleName", "Moorlane");
        MoorlaneIntents::registerAll(host, *app.record->mainLoop, [this] { return manager; });
    }
    // Collects outcomes in a vector, so a missing or repeated callback changes the size and fails
    // a comparison with a one-element vector. The callback refers to this local vector, so the
    // loop has to run until idle before returning.
    std::vector<IntentOutcome> perform(std::string intent, platform::IntentValues values) {
        std::vector<IntentOutcome> outcomes;
        host.perform(intent, std::move(values),
                     [&outcomes](IntentOutcome outcome) { outcomes.push_back(outcome); });
        app.time.runUntilIdle();
        return outcomes;
    }

    // Declared before the host, whose constructor takes it: members are initialised in declaration
    // order.
    platform::sim::SimulatedAppBundle bundle{400, 0};
    platform::sim::IntentHost host{bundle, *app.record->queues};
};

TEST_F(MoorlaneIntentsHost, TheCatalogueListsWhatTheApplicationOffers) {
    const nlohmann::json catalogue = host.catalogue();
    std::vector<std::string> intents;
    for (const nlohmann::json &intent : catalogue["intents"]) {
        intents.push_back(intent["id"]);
    }
    // The order counts too: the indexes below rely on it, with 2 for ToggleDocksIntent, 5 for
    // SwitchDockIntent and 7 for LoadPresetIntent.
    EXPECT_EQ(intents,
              (std::vector<std::string>{"ShowDocksIntent", "HideDocksIntent", "ToggleDocksIntent",
                                        "ListDocksIntent", "GetStatusIntent", "SwitchDockIntent",
                                        "SetDockAutohideIntent", "LoadPresetIntent",
                                        "SwitchTabIntent", "TriggerActionTileIntent"}));
    EXPECT_EQ(catalogue["intents"][2]["title"], "Docks umschalten");
    EXPECT_EQ(catalogue["intents"][7]["title"], "Preset laden");
    // Parameter 1 is the state, after the dock; this default applies when a stored action leaves
    // the state out.
    EXPECT_EQ(catalogue["intents"][5]["parameters"][1]["default"], "toggle");
    EXPECT_EQ(catalogue["entityTypes"].size(), 4u);
    EXPECT_EQ(catalogue["entityTypes"][3]["displayName"], "Action Pad tile");
    EXPECT_EQ(catalogue["enumerations"][0]["cases"].size(), 3u);
    EXPECT_EQ(catalogue["focusFilters"].size(), 1u);
    EXPECT_EQ(catalogue["focusFilters"][0]["title"], "Set Docks");
    ASSERT_EQ(catalogue["shortcuts"].size(), 4u);
    // The braces make a JSON array holding one phrase, not a plain string.
    EXPECT_EQ(catalogue["shortcuts"][0]["phrases"], (nlohmann::json{"Toggle docks in Moorlane"}));
    EXPECT_EQ(catalogue["shortcuts"][3]["symbol"], "list.bullet");
}

TEST_F(MoorlaneIntentsHost, StoredIdentifiersAreResolvedAndEachOutcomeComesOnce) {
    // Taken as text while the dock exists; once the list is cleared, dock(0) would throw.
    const std::string id = dock(0).id.text();
    // The value is the dock's enabled state after the action, so switching off gives false and
    // toggling back gives true.
    const IntentOutcome off{
        false, platform::IntentDialog::ready("Bottom dock on Simulated Display is off")};
    EXPECT_EQ(perform("SwitchDockIntent", {{"dock", id}, {"state", "off"}}),
              std::vector<IntentOutcome>{off});
    EXPECT_FALSE(dock(0).enabled);
    // The default state toggles it back.
    EXPECT_EQ(perform("SwitchDockIntent", {{"dock", id}}).at(0).value, platform::IntentValue(true));
    // Gone since: named by the identifier Shortcuts kept.
    change([](DockSettings &s) { s.docks.clear(); });
    EXPECT_EQ(perform("SetDockAutohideIntent", {{"dock", id}}),
              std::vector<IntentOutcome>{IntentOutcome::failed(
                  "The dock “" + id + "” no longer exists. Nothing was changed.")});
    std::vector<platform::IntentEntity> suggested;
    host.suggestedEntities(
        "DockEntity", [&](std::vector<platform::IntentEntity> e) { suggested = std::move(e); });
    app.time.runUntilIdle();
    EXPECT_TRUE(suggested.empty());
}

TEST_F(MoorlaneIntentsHost, TheFocusFilterRunsWithItsStoredValues) {
    std::vector<IntentOutcome> outcomes;
    host.runFocusFilter({{"hideDocks", "true"}},
                        [&outcomes](IntentOutcome outcome) { outcomes.push_back(outcome); });
    app.time.runUntilIdle();
    // Equal to a default outcome: the filter succeeds without a value or dialog, and its effect
    // shows in the manager's flag.
    EXPECT_EQ(outcomes, std::vector<IntentOutcome>{IntentOutcome{}});
    EXPECT_TRUE(manager->docksHiddenByShortcut.value());
}

// Parsing needs no application, so this is a plain test without the fixture.
TEST(IntentDevelopmentOptions, AreReadInOrderAndTheRestLeftAlone) {
    using Run = IntentDevelopment::Run;
    // An --intent-arg joins the run opened before it, split at the equals sign: dock=X becomes
    // dock and X. The focus filter takes the words after it, and hide=on becomes hideDocks with
    // the value true.
    const std::vector<std::string> words = {
        "--render-docks", "/tmp/out",  "--run-intent", "SwitchDockIntent",
        "--intent-arg",   "dock=X",    "--intent-arg", "state=off",
        "--list-intents", "--pointer", "1,2",          "--run-focus-filter",
        "hide=on",        "preset=2"};
    const auto parsed = IntentDevelopment::parse(words);
    ASSERT_TRUE(std::holds_alternative<IntentDevelopment::Parsed>(parsed));
    const auto &read = std::get<IntentDevelopment::Parsed>(parsed);
    EXPECT_EQ(read.runs,
              (std::vector<Run>{
                  {Run::Kind::intent, "SwitchDockIntent", {{"dock", "X"}, {"state", "off"}}},
                  {Run::Kind::list},
                  {Run::Kind::focusFilter, "", {{"hideDocks", "true"}, {"preset", "2"}}}}));
    // Foreign options keep their order and their own values, even when they stood between two
    // runs.
    EXPECT_EQ(read.rest,
              (std::vector<std::string>{"--render-docks", "/tmp/out", "--pointer", "1,2"}));
    struct Case {
        std::vector<std::string> words;
        std::string refusal;
    };
    // In turn: no identifier follows, no run is open to take the argument, the argument has no
    // equals sign, and the hide value is neither on nor off.
    for (const Case &c :
         {Case{{"--run-intent"}, "--run-intent needs the identifier of an action"},
          Case{{"--intent-arg", "a=b"}, "--intent-arg belongs after --run-intent"},
          Case{{"--run-intent", "X", "--intent-arg", "a"}, "--intent-arg needs NAME=VALUE"},
          Case{{"--run-focus-filter", "hide=maybe"},
               "--run-focus-filter takes hide=on|off and preset=N, not "
               "\"hide=maybe\""}}) {
        const auto refused = IntentDevelopment::parse(c.words);
        ASSERT_TRUE(std::holds_alternative<std::string>(refused));
        EXPECT_EQ(std::get<std::string>(refused), c.refusal);
    }
}

TEST_F(MoorlaneIntentsHost, TheDevelopmentRunPrintsOneLinePerOutcome) {
    std::vector<std::string> lines;
    bool finished = false;
    // Nothing here registers actions on this second host, so the ten listed below come from the
    // run itself.
    auto shortcuts = std::make_shared<platform::sim::IntentHost>(bundle, *app.record->queues);
    IntentDevelopment::run(
        {{IntentDevelopment::Run::Kind::intent, "ToggleDocksIntent"},
         {IntentDevelopment::Run::Kind::intent, "NoSuchIntent"},
         {IntentDevelopment::Run::Kind::list}},
        manager, *shortcuts, shortcuts,
        [&lines](std::string_view line) { lines.emplace_back(line); },
        [&finished] { finished = true; });
    app.time.runUntilIdle();
    EXPECT_TRUE(finished);
    // The unknown action in the middle yields a failure line and does not stop the listing after
    // it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(lines[0]), (nlohmann::json{{"intent", "ToggleDocksIntent"},
                                                               {"ok", true},
                                                               {"value", false},
                                                               {"dialog", "Docks hidden"}}));
    EXPECT_EQ(nlohmann::json::parse(lines[1])["failure"], "There is no action \"NoSuchIntent\".");
    const nlohmann::json listing = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(listing["catalogue"]["intents"].size(), 10u);
    // The outer list is the array, the next one an object and the inner ones its pairs. Hiding the
    // docks left the dock in the settings, so it is still suggested.
    EXPECT_EQ(listing["suggested"]["DockEntity"],
              (nlohmann::json::array(
                  {{{"id", dock(0).id.text()}, {"title", "Bottom dock on Simulated Display"}}})));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

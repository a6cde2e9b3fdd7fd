/*
 * Exercises an IntentHost end to end: registered types, an action and a shortcut go in, and the
 * tests read back its catalogue, suggested entities and outcomes. One fixture supplies a German
 * bundle, virtual time and an action that records its arguments and the queue it ran on. Entity
 * answers are posted to the main loop, so a test has to drain virtual time before it looks at
 * results that depend on them.
 */
#include "platform/sim/IntentHost.h"

#include "platform/runtime/MainLoop.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/sim/VirtualTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

struct IntentHostTest : ::testing::Test {
    VirtualTime time;
    SimulatedAppBundle bundle{400, 0};
    // Declared after the bundle and the time because members are initialised in declaration order
    // and the host is built from both.
    IntentHost host{bundle, time.queues()};
    std::vector<IntentArguments> performed;
    std::vector<std::string> queues;

    IntentHostTest() {
        bundle.setPreferredLocalizations({"de"});
        bundle.setTable("de", "Localizable",
                        {{"Switch", "Schalten"}, {"Thing", "Ding"}, {"On", "An"}});
        // The same key has another translation here, so a looked-up title shows which table was
        // used: "Anders" from Other, "Schalten" from Localizable.
        bundle.setTable("de", "Other", {{"Switch", "Anders"}});
        bundle.setTable("de", "AppShortcuts", {{"Switch in ", "Schalten in "}});
        bundle.setInfo("CFBundleName", "Moorlane");
        host.registerEnumType({"Choice", "State", {{"on", "On"}, {"off", "Off"}}});
        // Things the main loop answers for, as the application's queries do.
        host.registerEntityType(
            {"Thing", "Thing",
             [this](IntentEntitiesCompletion done) {
                 time.mainLoop().post([done] { done({{"A", "Alpha"}, {"B", "Beta", "b"}}); });
             },
             [this](const std::vector<std::string> &ids, IntentEntitiesCompletion done) {
                 std::vector<IntentEntity> found;
                 for (const std::string &id : ids) {
                     if (id == "A") {
                         found.push_back({"A", "Alpha"});
                     }
                 }
                 // The found entities are captured by value, since the local vector is gone when
                 // the loop runs this. Unknown identifiers are left out, so asking for "Z" answers
                 // with an empty list.
                 time.mainLoop().post([done, found] { done(found); });
             }});
        IntentType intent{"SwitchIntent", "Switch", "Other"};
        // Only "state" has a default; leaving out "thing" is therefore an error, while leaving out
        // "state" yields "off".
        intent.parameters = {{"thing", "Thing", "Thing"}, {"state", "On", "Choice", "off"}};
        // Completes twice: Shortcuts must hear of it once.
        intent.perform = [this](const IntentArguments &arguments, IntentCompletion done) {
            performed.push_back(arguments);
            queues.push_back(time.queues().serial("Moorlane.intents")->isCurrent() ? "intents"
                                                                                   : "other");
            done({true, IntentDialog::key("On")});
            done(IntentOutcome::failed("again"));
        };
        host.registerIntent(std::move(intent));
        host.registerShortcut({"SwitchIntent", "Switch in ", "Switch", "eye"});
    }

    std::vector<IntentOutcome> perform(IntentValues values) {
        std::vector<IntentOutcome> outcomes;
        host.perform("SwitchIntent", std::move(values),
                     [&outcomes](IntentOutcome outcome) { outcomes.push_back(outcome); });
        // Draining here lets the outcomes arrive while the vector that the completion refers to
        // still exists.
        time.runUntilIdle();
        return outcomes;
    }
};

TEST_F(IntentHostTest, TheCatalogueIsListedWithTitlesLookedUp) {
    const nlohmann::json catalogue = host.catalogue();
    EXPECT_EQ(catalogue["intents"][0]["title"], "Anders");
    EXPECT_EQ(catalogue["intents"][0]["parameters"][1],
              (nlohmann::json{
                  {"name", "state"}, {"title", "An"}, {"type", "Choice"}, {"default", "off"}}));
    EXPECT_EQ(catalogue["entityTypes"][0]["displayName"], "Ding");
    EXPECT_EQ(catalogue["enumerations"][0]["cases"][0],
              (nlohmann::json{{"value", "on"}, {"title", "An"}}));
    // The phrase joins the translated "Switch in " with the bundle's name. The short title stays
    // "Switch": AppShortcuts has no such key, and the entry in Localizable is not used.
    EXPECT_EQ(catalogue["shortcuts"][0], (nlohmann::json{{"intent", "SwitchIntent"},
                                                         {"phrases", {"Schalten in Moorlane"}},
                                                         {"shortTitle", "Switch"},
                                                         {"symbol", "eye"}}));
    std::vector<IntentEntity> suggested;
    host.suggestedEntities("Thing", [&](std::vector<IntentEntity> e) { suggested = e; });
    time.runUntilIdle();
    EXPECT_EQ(suggested, (std::vector<IntentEntity>{{"A", "Alpha"}, {"B", "Beta", "b"}}));
}

TEST_F(IntentHostTest, AnActionRunsOnItsQueueWithStoredValuesResolvedAndAnswersOnce) {
    const std::vector<IntentOutcome> outcomes = perform({{"thing", "A"}});
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], (IntentOutcome{true, IntentDialog::key("On")}));
    EXPECT_EQ(host.shown(*outcomes[0].dialog), "An");
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0].values, (IntentValues{{"thing", "A"}, {"state", "off"}}));
    // Just the entity gets a title; the enumeration's value "off" is passed without one.
    EXPECT_EQ(performed[0].titles, (IntentValues{{"thing", "Alpha"}}));
    EXPECT_EQ(queues, std::vector<std::string>{"intents"});

    // An identifier that names nothing any more keeps itself as its title.
    perform({{"thing", "Z"}, {"state", "on"}});
    EXPECT_EQ(performed.at(1).titles, (IntentValues{{"thing", "Z"}}));
}

TEST_F(IntentHostTest, MistakenValuesFailBeforeTheActionRuns) {
    struct Case {
        IntentValues values;
        std::string failure;
    };
    // "On" is the title key of the case whose value is "on", so the second row also shows that
    // values are matched by exact case.
    for (const Case &c :
         {Case{{}, "\"thing\" needs a value."},
          Case{{{"thing", "A"}, {"state", "On"}}, "\"On\" is no value of \"state\"."},
          Case{{{"thing", "A"}, {"colour", "red"}}, "There is no parameter \"colour\"."}}) {
        EXPECT_EQ(perform(c.values), std::vector<IntentOutcome>{IntentOutcome::failed(c.failure)});
    }
    std::vector<IntentOutcome> unknown;
    // Time is not run before the check, so an unknown action has to be answered before the call
    // returns.
    host.perform("NoIntent", {}, [&](IntentOutcome outcome) { unknown.push_back(outcome); });
    EXPECT_EQ(unknown, std::vector<IntentOutcome>{
                           IntentOutcome::failed("There is no action \"NoIntent\".")});
    EXPECT_TRUE(performed.empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim

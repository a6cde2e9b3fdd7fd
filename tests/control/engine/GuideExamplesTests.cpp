// The guide tells the truth: every operation's example, after its setup calls, and every worked
// example, call after call, succeed through a control session on a real settings file, on a
// machine like the one the examples talk about.
#include "control/engine/ControlSession.h"
#include "control/engine/SelfDescription.h"
#include "control/foundation/OperationTable.h"
#include "core/store/SettingsStore.h"
#include "tests/control/engine/ItemTestSupport.h"
#include "tests/control/store/StoreMachine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

class GuideExamples : public ::testing::Test {
  protected:
    GuideExamples() {
        ControlDisplay studio = FakeControlEnvironment::display(
            "11111111-1111-4111-8111-111111111111", "Studio Display", true);
        ControlDisplay dell = FakeControlEnvironment::display(
            "22222222-2222-4222-8222-222222222222", "DELL U2720Q", false, {1920, 0, 2560, 1440});
        ControlDisplay laptop = FakeControlEnvironment::display(
            "33333333-3333-4333-8333-333333333333", "Built-in Retina Display", false,
            {-1512, 0, 1512, 982});
        laptop.isBuiltIn = true;
        machine->displays_ = {studio, dell, laptop};
        // Dock control is available, so the guide offers its examples for hiding the macOS Dock.
        machine->facts.systemDockPreferencesReadable = true;
        for (const char *name : {"Slack", "Calendar", "Notes"}) {
            machine->applications.push_back({std::string("/Applications/") + name + ".app",
                                             std::string("com.example.") + name, name});
        }
        for (const ControlDisplay &display : machine->displays_) {
            document.docks.emplace_back(
                DockConfig::Init{.id = Uuid::random(), .displayUUID = display.uuid});
            document.knownDisplays[display.uuid] = display.name;
        }
        document.didInitialImport = true;
        document.normalize();
    }

    // The examples speak of a user who has docks on all three displays and Safari, Mail, the
    // Downloads folder and the Trash in the shared list, put there by earlier calls (so that
    // there is a change to undo). Those calls run once, in a folder of their own; each example
    // then starts on a fresh copy of that folder (the settings file and its undo history), so
    // that one example's changes never make another succeed.
    struct Prepared {
        StoreMachine files{};
        Prepared(const std::shared_ptr<FakeControlEnvironment> &machine,
                 const DockSettings &document) {
            ControlSession session(files.store("settings.tabs-v4.json"), machine, false);
            const Bytes bytes = SettingsStore::encode(document);
            files.temp.write("settings.tabs-v4.json", std::string(bytes.begin(), bytes.end()));
            for (const JSONObject &item :
                 {JSONObject{{"target", "Safari"}}, JSONObject{{"target", "Mail"}},
                  JSONObject{{"target", "~/Downloads"}}, JSONObject{{"kind", "trash"}}}) {
                JSONObject arguments = item;
                arguments.set("dock", JSONValue("shared"));
                const ControlResult added = session.run("add_item", arguments);
                EXPECT_TRUE(added.ok()) << failure(added);
            }
        }
    };
    struct Run {
        StoreMachine files{};
        ControlSession session;
        Run(const std::shared_ptr<FakeControlEnvironment> &machine, const Prepared &prepared)
            : session(files.store("settings.tabs-v4.json"), machine, false) {
            // Modes come along: the history folder and its files keep theirs.
            std::filesystem::copy(prepared.files.temp.path(), files.temp.path(),
                                  std::filesystem::copy_options::recursive);
        }
    };

    static std::string failure(const ControlResult &result) { return result.json().serialized(); }

    std::shared_ptr<FakeControlEnvironment> machine = testing::itemMachine();
    DockSettings document{};
};

TEST_F(GuideExamples, EveryOperationsExampleSucceedsAfterItsSetup) {
    const Prepared prepared(machine, document);
    for (const OperationSpec &operation : OperationTable::all()) {
        SCOPED_TRACE(operation.name);
        Run run(machine, prepared);
        for (const OperationSpec::SetupCall &setup : operation.exampleSetup) {
            const ControlResult result = run.session.run(setup.operation, setup.arguments);
            ASSERT_TRUE(result.ok()) << "setup " << setup.operation << ": " << failure(result);
        }
        const ControlResult result = run.session.run(operation.name, operation.example.arguments);
        EXPECT_TRUE(result.ok()) << operation.example.request << ": " << failure(result);
    }
}

TEST_F(GuideExamples, EveryWorkedExampleSucceedsCallAfterCall) {
    const Prepared prepared(machine, document);
    for (const auto &example :
         SelfDescription::workedExamples(RuntimeEnvironment::unrestricted())) {
        SCOPED_TRACE(example.request);
        Run run(machine, prepared);
        for (const auto &step : example.steps) {
            const ControlResult result = run.session.run(step.operation, step.arguments);
            EXPECT_TRUE(result.ok()) << step.operation << ": " << failure(result);
        }
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// Calls of the item operations through the engine on documents built with the settings
// fixture, checked to leave the stored document as it was when they fail.
//
//     struct MyTest : testing::ItemCalls {};
//     fixture.shared({SettingsFixture::app("Mail")}).dock(studio, DockEdge::bottom);
//     build();
//     ok("add_item", {{"dock", "shared"}, {"target", "Safari"}});
//     refused("remove_item", {{"dock", "shared"}, {"item", "Nope"}});
#pragma once

#include "control/engine/ControlEngine.h"
#include "core/store/SettingsStore.h"
#include "tests/control/SettingsFixture.h"
#include "tests/control/engine/ItemTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::testing {

// Calls of the item operations through the engine, on a document built with the fixture: two
// displays, "Studio" (main, alias studio) and "Side" (alias side), and applications installed
// as SettingsFixture::app makes them.
struct ItemCalls : ::testing::Test {
    static constexpr const char *studio = "AAAAAAAA-0000-4000-8000-000000000001";
    static constexpr const char *side = "AAAAAAAA-0000-4000-8000-000000000002";

    std::shared_ptr<FakeControlEnvironment> machine = itemMachine();
    SettingsFixture fixture;
    DockSettings settings;
    CallStyle style = CallStyle::tool;
    ControlContext context{std::string("/home/tester/.config/Moorlane/settings.tabs-v4.json"), true,
                           false};

    ItemCalls() {
        machine->displays_ = {
            FakeControlEnvironment::display(studio, "Studio", true),
            FakeControlEnvironment::display(side, "Side", false, {1920, 0, 1920, 1080})};
        machine->applications.clear();
        for (const char *name : {"Finder", "Mail", "Safari", "Pages", "Numbers", "Keynote"}) {
            const DockItem app = SettingsFixture::app(name);
            machine->applications.push_back({*app.path, app.bundleID, name});
        }
        machine->applications.push_back(
            {"/home/tester/Downloads/Tool.app", "org.example.tool", "Tool"});
        fixture.display(studio, "Studio").display(side, "Side");
    }

    // Takes the document as the fixture holds it now.
    void build() { settings = fixture.settings(); }

    ControlResult call(std::string_view operation, const JSONObject &arguments) {
        ControlEngine engine(machine, style);
        return engine.execute(operation, arguments, settings, context);
    }
    // A call that must succeed.
    ControlResult ok(std::string_view operation, const JSONObject &arguments) {
        ControlResult result = call(operation, arguments);
        EXPECT_TRUE(result.ok()) << (result.error ? result.error->message : "");
        return result;
    }
    // A call that must fail and leave the stored document as it was, byte for byte.
    ControlError refused(std::string_view operation, const JSONObject &arguments) {
        const Bytes before = SettingsStore::encode(settings);
        const ControlResult result = call(operation, arguments);
        EXPECT_FALSE(result.ok()) << result.summary;
        EXPECT_EQ(SettingsStore::encode(settings), before) << operation;
        return result.error.value_or(ControlError(ControlErrorCode::internalError, "none"));
    }

    // Installs applications "App 0", "App 1", … in /Applications; their names.
    std::vector<std::string> installApps(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.push_back("App " + std::to_string(i));
            machine->applications.push_back(
                {"/Applications/" + names.back() + ".app", std::nullopt, names.back()});
        }
        return names;
    }

    // The tab set of the shared list, or of a dock's own list.
    const DockTabSet &sharedSet() const { return settings.sharedTabs; }
    const DockTabSet *ownSet(std::size_t dock) const {
        return settings.docks.at(dock).ownTabs.set();
    }
    const DockLayout &sharedItems() const { return settings.sharedLayout(); }
};

// The names of a payload's "items" (an array of names or of item objects).
inline std::vector<std::string> names(const JSONObject &payload) {
    std::vector<std::string> list;
    for (const JSONValue &item : *payload["items"]->arrayValue()) {
        const std::string *name =
            item.stringValue() != nullptr ? item.stringValue() : item["name"]->stringValue();
        list.push_back(*name);
    }
    return list;
}

} // namespace moorlane::testing

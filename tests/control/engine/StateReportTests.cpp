/*
 * Calls get_state and checks the summary, the payload and the warnings for a full arrangement, for
 * no docks or visible displays, and for different states of the settings file. The arrangement
 * comes from the fixture through build(); other facts are set afterwards on the machine, the
 * settings or the read context. Several states in one test are reached by changing these between
 * calls. Warnings are checked by position, as their order is part of the answer.
 */
#include "control/engine/StateReport.h"

#include "control/foundation/OptionTable.h"
#include "tests/control/engine/ItemCalls.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::ItemCalls;
using testing::SettingsFixture;
using testing::tab;
using Names = std::vector<std::string>;

struct StateReportTest : ItemCalls {
    ControlResult state() { return ok("get_state", {}); }
};

// Numbered names keep the items distinct; a count of 0 gives an empty list.
std::vector<DockItem> apps(int count) {
    std::vector<DockItem> items;
    for (int n = 0; n < count; ++n) {
        items.push_back(SettingsFixture::app("App " + std::to_string(n)));
    }
    return items;
}

TEST_F(StateReportTest, PayloadHoldsTheWholeArrangementInItsOrder) {
    // One dock of each kind, so every count in the brackets of the summary is 1: dock 0 mirrored,
    // dock 1 individual, dock 2 showing the macOS Dock.
    fixture.shared(apps(12))
        .dock(studio, DockEdge::bottom)
        .dock(side, DockEdge::left, {tab("Work", {SettingsFixture::app("Safari")})})
        .systemDockMirror(side, DockEdge::bottom)
        .preset(2, "Desk");
    build();
    machine->running = true;
    const ControlResult result = state();
    EXPECT_EQ(result.summary, "2 displays connected, 3 docks (1 shows the macOS Dock, 1 mirrored, "
                              "1 individual), shared list with 12 items.");
    EXPECT_FALSE(result.changed);
    // Compares the order of the keys as well as their presence, so a new key has to be added at
    // its place here.
    EXPECT_EQ(result.payload.keys(),
              (Names{"app", "assistant_access", "settings_file", "settings_file_exists", "displays",
                     "system_dock", "docks", "shared_items", "shared_shown_by", "shared_tabs",
                     "options", "presets", "shortcuts"}));
    EXPECT_EQ(result.payload["app"]->serialized(),
              R"({"name":"Moorlane","sandboxed":false,"running":true})");
    EXPECT_EQ(result.payload["displays"]->arrayValue()->size(), 2u);
    EXPECT_EQ(result.payload["docks"]->arrayValue()->size(), 3u);
    EXPECT_EQ(result.payload["shared_items"]->arrayValue()->size(), 12u);
    // Lists the mirrored dock alone: side/left has its own list and side/bottom shows the macOS
    // Dock.
    EXPECT_EQ(result.payload["shared_shown_by"]->serialized(), R"(["studio/bottom"])");
    // "items" of a tab is a count, unlike "shared_items", which lists the entries. The lookup
    // yields a pointer, hence the operator written out after the arrow.
    EXPECT_EQ((*result.payload["shared_tabs"])[0]->operator[]("items")->intValue(), 12);
    // Measured against the table instead of a fixed number, so an option added there must show up
    // in the state too.
    EXPECT_EQ(result.payload["options"]->objectValue()->count(), OptionTable::all().size());
    // One slot is filled, yet three are reported: the empty ones are listed as well.
    EXPECT_EQ((*result.payload["presets"])["slots"]->arrayValue()->size(), 3u);
    EXPECT_NE((*result.payload["shortcuts"])["focus_docks"], nullptr);
    EXPECT_EQ((*result.payload["system_dock"])["computed_by"]->serialized(), "\"control\"");
}

TEST_F(StateReportTest, SummaryWithoutDocksOrVisibleDisplays) {
    fixture.shared(apps(2));
    build();
    // With 0 docks the summary leaves out the brackets with the modes.
    EXPECT_EQ(state().summary, "2 displays connected, 0 docks, shared list with 2 items.");

    // The displays go from the machine while the settings still know them. The build() below does
    // not bring them back, so the answer speaks of 2 known displays and no visible one.
    machine->displays_.clear();
    fixture.dock(studio, DockEdge::bottom);
    build();
    const ControlResult result = state();
    EXPECT_EQ(result.summary, "No display visible to this process (2 known from the settings "
                              "file), 1 dock (1 mirrored, 0 individual), shared list with 2 "
                              "items.");
    const JSONValue &dock = *(*result.payload["docks"])[0];
    // Null means unknown: without a visible display the state can claim neither true nor false,
    // and the same goes for "connected" below.
    EXPECT_TRUE(dock["shown"]->isNull());
    const JSONValue &display = *(*result.payload["displays"])[0];
    EXPECT_TRUE(display["connected"]->isNull());
    ASSERT_FALSE(result.warnings.empty());
    // rfind with position 0 looks at the very start, so this tests the beginning of the warning.
    EXPECT_EQ(result.warnings[0].rfind("No display is visible to this process", 0), 0u);
}

TEST_F(StateReportTest, WarningsForAMissingFileChangesSwitchedOffAndAnOlderFile) {
    build();
    // Set after build() on the values the call reads.
    settings.assistantAccess = false;
    context.settingsFileExists = false;
    ControlResult result = state();
    EXPECT_EQ(result.payload["settings_file_exists"]->boolValue(), false);
    // Both warnings are due at once, the missing file before the switched-off changes.
    ASSERT_GE(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0].rfind("The settings file does not exist yet;", 0), 0u);
    EXPECT_EQ(result.warnings[1],
              "The user has switched off changes by assistants and the command line (settings "
              "window, \"AI & Automation\"). Reading works; every changing call fails with "
              "disabled_by_user.");
    EXPECT_EQ(result.payload["assistant_access"]->boolValue(), false);
    // Without a read result in the context these keys are absent altogether. Later, with a result
    // but no older file, "legacy_source_file" is there and null.
    for (const char *key : {"effective_settings_file", "legacy_source_file", "migration_pending"}) {
        EXPECT_FALSE(result.payload.contains(key)) << key;
    }

    settings.assistantAccess = true;
    context.settingsFileExists = true;
    // The requested path is the older file itself, while the effective one is its sibling in the
    // form with tabs. That difference and the pending migration produce the warning below.
    context.read = SettingsRead{
        .location = SettingsLocation{.requestedURL = Url::fileURL("/home/a/old.json"),
                                     .effectiveURL = Url::fileURL("/home/a/old.tabs-v4.json"),
                                     .legacySourceURL = Url::fileURL("/home/a/old.json"),
                                     .resolvedLegacySourceURL = Url::fileURL("/home/a/old.json")},
        .outcome = SettingsRead::Outcome::migrationPending()};
    result = state();
    EXPECT_EQ(result.payload["effective_settings_file"]->serialized(),
              "\"/home/a/old.tabs-v4.json\"");
    EXPECT_EQ(result.payload["legacy_source_file"]->serialized(), "\"/home/a/old.json\"");
    EXPECT_EQ(result.payload["migration_pending"]->boolValue(), true);
    ASSERT_FALSE(result.warnings.empty());
    EXPECT_EQ(result.warnings[0],
              "These settings come from an older settings file (/home/a/old.json), shown in the "
              "form with tabs. The first change writes /home/a/old.tabs-v4.json next to it; the "
              "older file stays exactly as it is and is not updated any more.");

    // As after a finished migration: the effective file stays, the older source is gone.
    context.read->location.legacySourceURL.reset();
    context.read->outcome = SettingsRead::Outcome::ready();
    result = state();
    EXPECT_TRUE(result.payload["legacy_source_file"]->isNull());
    EXPECT_EQ(result.payload["migration_pending"]->boolValue(), false);
}

TEST_F(StateReportTest, DisplayOptionsShowTheAliasOfAKnownDisplay) {
    build();
    settings.windowPlacementDisplayUUID = side;
    EXPECT_EQ((*state().payload["options"])["windowPlacementDisplay"]->serialized(), "\"side\"");
    // An id no display of the fixture has; it is passed through unchanged where a known one turns
    // into its alias.
    const std::string unknown = "DDDDDDDD-0000-4000-8000-000000000004";
    settings.windowPlacementDisplayUUID = unknown;
    EXPECT_EQ((*state().payload["options"])["windowPlacementDisplay"]->serialized(),
              "\"" + unknown + "\"");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

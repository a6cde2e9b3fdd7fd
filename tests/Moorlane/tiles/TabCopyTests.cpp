// The sentences and names about tabs, each looked up and filled in.
#include "Moorlane/tiles/TabCopy.h"

#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The rows for running apps pair a tab's own choice with the setting for all docks. The second
// argument matters for inherit alone: on with false still says shown, and off with true still says
// hidden.
TEST(TabCopy, SentencesNamesAndTitles) {
    // Stands before the table because the initializers there already look the texts up. It also
    // has to outlive the loop over the color names.
    SimulatedApplication app;
    // The item counts are placed after a colon, as in "Items in “Work”: 3", so the same sentence
    // serves 0, 1 and 3 without a plural form.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {TabCopy::position(2, 5), "Tab 2 of 5."},
        {TabCopy::runningState(RunningAppsChoice::on, false),
         "Running apps are shown in this tab."},
        {TabCopy::runningState(RunningAppsChoice::off, true),
         "Running apps are hidden in this tab."},
        {TabCopy::runningState(RunningAppsChoice::inherit, true),
         "Running apps are shown, as set for all docks."},
        {TabCopy::runningState(RunningAppsChoice::inherit, false),
         "Running apps are hidden, as set for all docks."},
        {TabCopy::removeMessage("Work", 3),
         "Items in “Work”: 3. They leave this dock with the tab; no file is deleted. Right "
         "afterwards, “Undo” takes it back."},
        {TabCopy::removePrimaryMessage("Work", "Play", 0),
         "“Work” is the main tab of this list: commands without a tab name use it. Afterwards "
         "“Play” takes this role. Items in the tab: 0; no file is deleted. Right afterwards, "
         "“Undo” takes it back."},
        {TabCopy::tooLarge("/n.json", 5000000),
         "Your settings would become larger than Moorlane can store (5000000 bytes) when they "
         "move to “/n.json”. Nothing was moved and nothing is changed; the older file stays as "
         "it is. To keep a copy of it exactly as it is, choose “Export…” in the settings window."},
        {TabCopy::replacedArrangement(),
         "The settings were replaced in the meantime – by a preset, an import, “Undo” or another "
         "program – so nothing was changed. Try again."},
        {TabCopy::title(TabStripVisibility::always), "Always"},
        {TabCopy::title(TabStripVisibility::onDemand), "When needed"},
        {TabCopy::title(TabStripVisibility::never), "Never"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
    std::string names;
    // Walks the table of raw values instead of a list written here. A color that is added, removed
    // or moved there changes the joined string and fails the comparison until the expected names
    // follow.
    for (const auto &[color, raw] : RawEnumTable<TabColor>::entries) {
        // The comma comes after each name, the last one included, which is why the expected text
        // ends in one.
        names += TabCopy::colorName(color) + ",";
    }
    EXPECT_EQ(names, "Red,Orange,Yellow,Green,Mint,Teal,Cyan,Blue,Indigo,Purple,Pink,Brown,Gray,");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

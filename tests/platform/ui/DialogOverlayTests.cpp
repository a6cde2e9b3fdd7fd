// The open panel drawn over a page and worked with its keys: the list is a stop of its own, and
// the page's key acts (Up, Down, a name's first letters) choose its entries.
#include "platform/ui/DialogOverlay.h"

#include "platform/desktop/FilePanel.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(DialogOverlay, TheListTakesTheFocusAndItsKeysChooseEntries) {
    platform::TemporaryFolder temp;
    temp.write("alpha.json", "{}");
    temp.write("beta.json", "{}");
    platform::LinuxFiles files;
    platform::FilePanel panel = platform::FilePanel::opening({}, files, temp.path());
    const std::string html = dialogs::panelHtml(panel, 1, {980, 720});
    EXPECT_NE(html.find("role=\"listbox\" tabindex=\"0\""), std::string::npos) << html;
    const auto act = [&](nlohmann::json value) {
        value["panel"] = 1u;
        value["listing"] = panel.listing();
        EXPECT_TRUE(dialogs::panelActValid(value)) << value.dump();
        return dialogs::panelActValid(value) && dialogs::actOnPanel(panel, value);
    };
    const auto key = [&](const char *code, const char *typed, double at) {
        return act({{"act", "key"}, {"code", code}, {"name", typed}, {"at", at}});
    };
    EXPECT_TRUE(key("ArrowDown", "", 0));
    EXPECT_EQ(panel.selection(), std::vector<std::size_t>{0});
    // Letters typed within a second of each other make one name; after a pause, a new one.
    EXPECT_TRUE(key("KeyB", "b", 10));
    EXPECT_TRUE(key("KeyE", "E", 10.4));
    EXPECT_EQ(panel.selection(), std::vector<std::size_t>{1});
    EXPECT_FALSE(key("KeyE", "e", 10.8)) << "no name starts with \"bee\"";
    EXPECT_TRUE(key("KeyA", "a", 12));
    EXPECT_EQ(panel.selection(), std::vector<std::size_t>{0});
    EXPECT_TRUE(key("ArrowDown", "", 13));
    EXPECT_TRUE(key("ArrowUp", "", 13.1));
    EXPECT_EQ(panel.selection(), std::vector<std::size_t>{0});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

// The macOS Dock's badges read from its Accessibility items on the simulated desktop.
#include "helperkit/DockBadges.h"

#include "foundation/Url.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopSystemDock.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/VirtualTime.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AXValue;
using Attributes = std::map<std::string, AXValue>;

class DockBadgesTest : public ::testing::Test {
  protected:
    DockBadgesTest() {
        platform::sim::DesktopWorld world = platform::sim::DesktopWorld::standard();
        world.accessibilityTrusted = true;
        desktop = platform::sim::Desktop::live(world, time.mainLoop(), time.clock());
        ax = std::make_unique<platform::sim::SimulatedAXClient>(desktop, time.queues());
        host = std::make_unique<platform::sim::DesktopSystemDock>(desktop);
    }
    std::int32_t dock() const { return desktop->world()->systemDock->pid; }
    // The macOS Dock's item list holding these items.
    void setItems(const std::vector<Attributes> &items) {
        std::vector<platform::AXElement> elements;
        for (const Attributes &attributes : items) {
            elements.push_back(ax->addElement(dock(), attributes));
        }
        const auto list = ax->addElement(dock(), {{"AXChildren", elements}});
        ax->putAttribute(ax->application(dock()), "AXChildren",
                         std::vector<platform::AXElement>{list});
    }
    static Attributes app(std::string label, std::optional<Url> url) {
        Attributes attributes{{"AXSubrole", std::string("AXApplicationDockItem")},
                              {"AXStatusLabel", std::move(label)}};
        if (url) {
            attributes["AXURL"] = *url;
        }
        return attributes;
    }

    platform::sim::VirtualTime time;
    std::shared_ptr<platform::sim::Desktop> desktop;
    std::unique_ptr<platform::sim::SimulatedAXClient> ax;
    std::unique_ptr<platform::sim::DesktopSystemDock> host;
    platform::TemporaryFolder temp;
};

TEST_F(DockBadgesTest, LabelsOfApplicationItemsUnderTheirStandardisedAndResolvedPaths) {
    const Path real = temp.path() / "Applications/Mail.app";
    std::filesystem::create_directories(real);
    const Path linked = temp.path() / "Linked.app";
    ASSERT_EQ(::symlink(real.c_str(), linked.c_str()), 0);
    Attributes folder = app("9", Url::fileURL((temp.path() / "Downloads").native()));
    folder["AXSubrole"] = std::string("AXFolderDockItem");
    setItems({
        app("3", Url::fileURL(linked.native() + "/")),
        app("", Url::fileURL("/Applications/Empty.app")),
        app("1", std::nullopt),
        folder,
        app("new", Url::fileURL("/Applications/Gone.app/../Notes.app")),
    });
    const auto badges = DockBadges::read(*ax, *host);
    ASSERT_TRUE(badges);
    EXPECT_EQ(*badges, (std::map<std::string, std::string>{
                           {linked.string(), "3"},
                           {std::filesystem::canonical(real).string(), "3"},
                           {"/Applications/Notes.app", "new"},
                       }));
}

TEST_F(DockBadgesTest, NothingWithoutTheMacOSDockOrItsItemList) {
    desktop->script().add({.seam = "ax", .name = "AXChildren", .nthCall = 1, .refuse = true});
    EXPECT_EQ(DockBadges::read(*ax, *host), std::nullopt) << "no children";
    // Its own items, from its domain: none by default.
    EXPECT_EQ(DockBadges::read(*ax, *host), (std::map<std::string, std::string>{}));
    setItems({});
    EXPECT_EQ(DockBadges::read(*ax, *host), (std::map<std::string, std::string>{}));
    desktop->change([](platform::sim::DesktopWorld &world) { world.systemDock->pid = 0; });
    EXPECT_EQ(DockBadges::read(*ax, *host), std::nullopt) << "not running";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The appearance look page over a running manager: it is the docks page's look, asked for the
// appearance page, so the Docks page shows with the defaults unfolded.
#include "Moorlane/settings/appearance/AppearanceLookPage.h"

#include "Moorlane/look/LookPages.h"
#include "Moorlane/manager/SettingsModel.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

class AppearanceLookPageTest : public ManagerFixture {};

TEST_F(AppearanceLookPageTest, ItShowsTheDocksPageWithTheDefaultsUnfolded) {
    startOnSharedTabs();
    LookPages pages;
    addAppearanceLookPage(pages);
    EXPECT_EQ(pages.find("appearance"), nullptr) << "nothing to show without the docks page";

    int made = 0;
    pages.add("docks", [&made](DockManager &) {
        ++made;
        return LookPage{ui::text("docks"), {800, 600}};
    });
    addAppearanceLookPage(pages);
    const LookPages::Entry *appearance = pages.find("appearance");
    ASSERT_NE(appearance, nullptr);
    SettingsModel &model = *manager->settingsModel();
    ASSERT_FALSE(model.state().appearanceDefaultsExpanded());
    const LookPage page = appearance->make(*manager);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(page.size, (Size{800, 600}));
    EXPECT_EQ(model.state().page(), SettingsPage::docks);
    EXPECT_TRUE(model.state().appearanceDefaultsExpanded());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

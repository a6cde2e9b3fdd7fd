// The folder-and-group sections: registered once each by id and in order however often the
// stacks feature starts, shown in the Docks page's inline appearance defaults between the icons
// and the factory values, the icon-size slider held to its range in whole points with its drag
// merged into one step, and the drop switch giving way to its reason in a sandbox.
#include "Moorlane/settings/tilelist/StackSettingsSections.h"

#include "Moorlane/settings/behaviour/BehaviourPage.h"
#include "Moorlane/settings/model/SettingsExtensions.h"
#include "Moorlane/stacks/StackSections.h"
#include "tests/Moorlane/settings/inspector/InspectorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::vector<std::string> ids(const std::vector<SettingsExtension> &sections) {
    std::vector<std::string> out;
    for (const SettingsExtension &section : sections) {
        out.push_back(section.id);
    }
    return out;
}

class StackSettingsSectionsTest : public testing::InspectorFixture {
  protected:
    // The application's wiring: the stacks feature's start registers in the shared registry.
    void SetUp() override {
        saved = StackSections::registration();
        StackSettingsSections::install();
        InspectorFixture::SetUp();
    }
    void TearDown() override {
        InspectorFixture::TearDown();
        StackSections::registration() = saved;
    }
    void show(ui::Node view) {
        host = std::make_unique<ui::Host>(std::move(view), app.time.mainLoop(), *app.record->fonts);
        settle();
    }
    const ui::Node *control(const std::string &label, ui::Kind kind) {
        for (const ui::Node *node : host->findAll(ui::Query::label(label))) {
            if (node->kind == kind) {
                return node;
            }
        }
        return nullptr;
    }
    std::function<void()> saved;
};

TEST_F(StackSettingsSectionsTest, RegisteringAgainAddsNothingAndKeepsTheOrder) {
    SettingsExtensionRegistry registry;
    StackSettingsSections::registerOnce(registry);
    StackSettingsSections::registerOnce(registry);
    EXPECT_EQ(ids(registry.all()),
              (std::vector<std::string>{"stacks.appearance", "stacks.behaviour"}));
    EXPECT_EQ(ids(registry.sections(SettingsPage::appearance)),
              std::vector<std::string>{"stacks.appearance"});
    EXPECT_EQ(ids(registry.sections(SettingsPage::behaviour)),
              std::vector<std::string>{"stacks.behaviour"});

    // The feature started (by the fixture) and started again: one of each in the shared one.
    StackSections::registerSections();
    const std::vector<std::string> shared = ids(SettingsExtensionRegistry::shared().all());
    const auto appearance = std::find(shared.begin(), shared.end(), "stacks.appearance");
    const auto behaviour = std::find(shared.begin(), shared.end(), "stacks.behaviour");
    EXPECT_EQ(std::count(shared.begin(), shared.end(), "stacks.appearance"), 1);
    EXPECT_EQ(std::count(shared.begin(), shared.end(), "stacks.behaviour"), 1);
    EXPECT_LT(appearance, behaviour);

    // An id taken first by another section stays that section's.
    SettingsExtensionRegistry taken;
    taken.add({"stacks.appearance", SettingsPage::general,
               [](SettingsModel &) { return ui::text("earlier"); }});
    StackSettingsSections::registerOnce(taken);
    ASSERT_EQ(taken.all().size(), 2u);
    EXPECT_EQ(taken.all().front().page, SettingsPage::general);
}

TEST_F(StackSettingsSectionsTest, TheDocksPageDefaultsShowTheSectionBetweenIconsAndDefaults) {
    state().setAppearanceDefaultsExpanded(true);
    open();
    std::vector<double> tops;
    for (const char *probe : {"appearance.icons", "appearance.stacks", "appearance.defaults"}) {
        const ui::Node *node = host->find(ui::Query::probe(probe));
        ASSERT_NE(node, nullptr) << probe;
        tops.push_back(node->placedFrame.minY());
    }
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
    EXPECT_TRUE(hasText("Folders and groups"));
    EXPECT_TRUE(hasText("Applies to the grid that opens when you click a folder or a group in a "
                        "dock."));
}

TEST_F(StackSettingsSectionsTest, TheBehaviourPageShowsTheSectionRegisteredForIt) {
    SettingsExtensionRegistry registry;
    show(BehaviourPage{manager->settingsModel(), &registry});
    EXPECT_FALSE(has("behaviour.stacks"));
    StackSettingsSections::registerOnce(registry);
    show(BehaviourPage{manager->settingsModel(), &registry});
    ASSERT_TRUE(has("behaviour.stacks"));
    EXPECT_TRUE(hasText("Dropping files on a folder puts them into it"));
    // The appearance section stays off this page.
    EXPECT_FALSE(has("appearance.stacks"));
}

TEST_F(StackSettingsSectionsTest, TheIconSizeStaysInWholePointsWithinItsRangeOneStepPerDrag) {
    show(StackAppearanceSection{&model()});
    ASSERT_TRUE(has("appearance.stacks"));
    EXPECT_TRUE(hasText("64 pt"));
    const std::size_t steps = model().undoStepCount();
    const struct {
        double written;
        double stored;
        const char *shown;
    } cases[] = {{200, 128, "128 pt"}, {47.6, 48, "48 pt"}, {10, 32, "32 pt"}, {90.5, 91, "91 pt"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(host->set(ui::Query::label("Icon size in folders and groups"), c.written));
        settle();
        EXPECT_EQ(manager->settings->stackIconSize, c.stored) << c.written;
        EXPECT_TRUE(hasText(c.shown)) << c.shown;
    }
    // The writes followed each other closely: one step, merged under the field's key.
    EXPECT_EQ(model().undoStepCount(), steps + 1);

    ASSERT_TRUE(host->set(ui::Query::label("Show previews of pictures and documents"), false));
    settle();
    EXPECT_FALSE(manager->settings->stackThumbnails);
}

TEST_F(StackSettingsSectionsTest, TheDropSwitchGivesWayToItsReasonInASandbox) {
    show(StackBehaviourSection{&model()});
    ASSERT_TRUE(has("behaviour.stacks"));
    const std::string title = "Dropping files on a folder puts them into it";
    ASSERT_NE(control(title, ui::Kind::toggle), nullptr);
    EXPECT_TRUE(hasText("Moves on the same disk, copies to another disk; hold Option to copy. "
                        "Nothing is ever replaced. Off: the file is added to the dock instead."));
    ASSERT_TRUE(host->set(ui::Query::label(title), false));
    settle();
    EXPECT_FALSE(manager->settings->dropIntoFolders);

    sandbox();
    EXPECT_EQ(control(title, ui::Kind::toggle), nullptr);
    EXPECT_TRUE(hasText("In this edition a file dropped on a folder is added to the dock."));
    EXPECT_TRUE(hasText("Not yet available in this edition from the Mac App Store: it has not "
                        "been verified there."));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// Edits of one item through the settings model: a repeated key within 1.2 s is one undo step,
// a sealed step or a pause starts another, and an item gone from the list is refused as stale,
// reported, and reported back as not applied.
#include "Moorlane/settings/tilelist/StackListActions.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include "platform/desktop/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

class StackListActionsTest : public ManagerFixture {
  protected:
    void SetUp() override {
        dock = startOnSharedTabs();
        ASSERT_TRUE(manager->change(manager->shownContent(dock), dock,
                                    [&](DockLayout &layout) { layout.items.push_back(tile); }));
        app.time.runUntilIdle();
    }
    SettingsModel &model() { return *manager->settingsModel(); }
    bool rename(const std::string &name, const std::optional<std::string> &key = "name") {
        return StackListActions::update(tile.id, dock, model(), key, std::nullopt,
                                        [&](DockItem &item) { item.name = name; });
    }
    std::optional<std::string> shownName() {
        for (const DockItem &item : manager->settings->layout(*manager->shownContent(dock)).items) {
            if (item.id == tile.id) {
                return item.name;
            }
        }
        return std::nullopt;
    }

    DockItem tile = DockItem::app("/Applications/Atlas.app", std::nullopt, "Atlas");
    Uuid dock;
};

TEST_F(StackListActionsTest, ARepeatedKeyWithinTheWindowIsOneStep) {
    const std::size_t steps = model().undoStepCount();
    ASSERT_TRUE(rename("W"));
    app.time.advance(0.5);
    ASSERT_TRUE(rename("Wo"));
    app.time.advance(1.0);
    ASSERT_TRUE(rename("Wor")) << "1.0 s after the last letter";
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    EXPECT_EQ(shownName(), "Wor");

    app.time.advance(1.3);
    ASSERT_TRUE(rename("Work"));
    EXPECT_EQ(model().undoStepCount(), steps + 2) << "after a pause";
    model().sealLastStep();
    ASSERT_TRUE(rename("Works"));
    EXPECT_EQ(model().undoStepCount(), steps + 3) << "after a sealed step";
    ASSERT_TRUE(rename("Other", "another key"));
    ASSERT_TRUE(rename("Plain", std::nullopt));
    ASSERT_TRUE(rename("Plain again", std::nullopt));
    EXPECT_EQ(model().undoStepCount(), steps + 6) << "other keys and no key never merge";
}

TEST_F(StackListActionsTest, AnItemGoneFromTheListIsRefusedAsStale) {
    ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [&](DockLayout &layout) {
        std::erase_if(layout.items, [&](const DockItem &item) { return item.id == tile.id; });
    }));
    app.time.runUntilIdle();
    const DockSettings before = manager->settings.value();
    const std::size_t notices = noticeTexts().size();
    EXPECT_FALSE(rename("Gone"));
    EXPECT_TRUE(manager->settings.value() == before);
    EXPECT_GT(noticeTexts().size(), notices) << "the refusal is reported";
}

// Dialogs that keep every open panel's settings and answer each with the next queued choice.
class PanelRecorder final : public platform::Dialogs {
  public:
    platform::AlertAnswer runModal(const platform::Alert &) override { return {}; }
    std::shared_ptr<platform::PresentedAlert>
    present(const platform::Alert &, std::function<void(const platform::AlertAnswer &)>) override {
        return nullptr;
    }
    std::optional<std::vector<Path>>
    chooseFiles(const platform::OpenPanelOptions &options) override {
        panels.push_back(options);
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::optional<Path> chooseSaveLocation(const platform::SavePanelOptions &) override {
        return std::nullopt;
    }
    void beep() override {}

    std::vector<platform::OpenPanelOptions> panels;
    std::vector<std::optional<std::vector<Path>>> answers;
};

TEST_F(StackListActionsTest, TheChooserIsTheSharedOpenPanelInItsOrder) {
    auto owned = std::make_unique<PanelRecorder>();
    PanelRecorder &dialogs = *owned;
    app.record->dialogs = std::move(owned);
    const std::vector<Path> chosen{"/Applications/Zed.app", "/Users/me/Plans", "/tmp/a.txt"};
    dialogs.answers = {chosen, std::nullopt};

    EXPECT_EQ(StackListActions::chooseItems("Add to Group"), chosen);
    EXPECT_EQ(StackListActions::chooseItems("Choose Apps to Bundle"), std::vector<Path>{})
        << "cancelled";
    ASSERT_EQ(dialogs.panels.size(), 2u);
    const platform::OpenPanelOptions &panel = dialogs.panels[0];
    EXPECT_EQ(panel.title, "Add to Group");
    EXPECT_EQ(dialogs.panels[1].title, "Choose Apps to Bundle");
    EXPECT_EQ(panel.prompt, "Add");
    EXPECT_EQ(panel.directory, Path("/Applications"));
    EXPECT_TRUE(panel.allowsFiles);
    EXPECT_TRUE(panel.allowsFolders);
    EXPECT_TRUE(panel.allowsMultiple);
    EXPECT_FALSE(panel.treatsPackagesAsDirectories) << "an application is chosen as one item";

    // One value for every caller: a replacement is what the tile menus' chooser answers too.
    const ItemChooser::Choose saved = StackListActions::chooseItems;
    StackListActions::chooseItems = [](const std::string &title) {
        return std::vector<Path>{Path("/replaced/" + title)};
    };
    const std::vector<Path> replaced = ItemChooser::chooseItems("x");
    StackListActions::chooseItems = saved;
    EXPECT_EQ(replaced, std::vector<Path>{Path("/replaced/x")});
    EXPECT_EQ(dialogs.panels.size(), 2u) << "the replaced chooser opens no panel";
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

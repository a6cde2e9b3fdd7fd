// The keys that open a tile's context menu from keyboard navigation, on one dock panel whose
// host is the test: the arrow into the screen, Space outside type-ahead and the menu key each
// ask the bar's menu for the highlighted tile; the arrow out of the screen is passed on.
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/kit/KeyFocusController.h"
#include "core/settings/DockSettings.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/Menus.h"
#include "platform/sim/Input.h"
#include "platform/windows/Window.h"
#include "tests/Moorlane/docks/PanelFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::KeyCode;

class KeyboardMenuKeys : public testing::PanelFixture {
  protected:
    // The manager as navigation sees it: this test's settings, its one panel, and nothing to
    // edit.
    class Host final : public KeyboardHost {
      public:
        explicit Host(KeyboardMenuKeys &test) : test_(test) {}
        const DockSettings *settings() const override { return &test_.settings; }
        bool navigationAvailable() const override { return true; }
        std::vector<DisplayInfo> displays() const override {
            return {DisplayInfo{.uuid = test_.display,
                                .screen = test_.screen,
                                .displayID = test_.screen.displayID}};
        }
        std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const override {
            return dockID == test_.dockID ? test_.panel_ : nullptr;
        }
        KeyFocusController *keyFocus() override { return &test_.keyFocus; }
        PopoverCoordinator *popovers() override { return &test_.popovers; }
        bool isEditing() const override { return false; }
        bool refusesEditing(const Uuid &) override { return true; }
        ContentContext contentContext(const Uuid &) const override {
            ++test_.contentAsked;
            throw std::logic_error("no content in this test");
        }
        void change(const ContentContext &, const Uuid &,
                    const std::function<void(DockLayout &)> &) override {}
        void reportTabRejection(std::exception_ptr, const Uuid &) override {}

      private:
        KeyboardMenuKeys &test_;
    };

    void SetUp() override {
        PanelFixture::SetUp();
        settings.magnification = false;
        DockPanelHost made = host();
        made.navigationKeyDown = [this](const platform::Event &event, platform::View &view) {
            return feature->keyDown(event, dynamic_cast<DockBarView &>(view));
        };
        made.barMenu = [this](const Uuid &, const std::optional<Tile> &tile, std::int64_t, bool) {
            menus.push_back(tile ? tile->title : "");
            return std::make_shared<platform::Menu>();
        };
        panel_ = std::make_shared<DockPanelController>(dockID, made);
        panel_->update(screen, dock(), tiles, settings, /*parks=*/false);
        app.time.runUntilIdle();
        feature->start(nullptr);
    }
    void TearDown() override { feature->shutdown(); }

    void key(std::uint16_t code, std::string characters = "",
             platform::ModifierFlags modifiers = {}) {
        input.key(code, modifiers, std::move(characters));
        app.time.runUntilIdle();
    }

    KeyFocusController keyFocus;
    PopoverCoordinator popovers{keyFocus};
    std::shared_ptr<DockPanelController> panel_;
    std::shared_ptr<KeyboardFeature> feature = std::make_shared<KeyboardFeature>(
        [this](const std::shared_ptr<DockManager> &) { return std::make_shared<Host>(*this); });
    platform::sim::Input input{*app.record, *app.desktop};
    // The title of the tile each menu was asked for.
    std::vector<std::string> menus;
    int contentAsked = 0;
};

TEST_F(KeyboardMenuKeys, TheMenuKeysOpenTheHighlightedTilesMenu) {
    feature->toggle();
    app.time.runUntilIdle();
    ASSERT_TRUE(feature->state().active);
    ASSERT_EQ(panel_->barView().keyboardSelection(), tiles[0].identity());
    key(KeyCode::rightArrow);

    // Out of the screen on a bottom dock: nothing, and the key goes on.
    key(KeyCode::downArrow);
    EXPECT_TRUE(menus.empty());
    key(KeyCode::upArrow);
    key(KeyCode::space, " ");
    key(KeyCode::menu);
    EXPECT_EQ(menus, (std::vector<std::string>{"App 1", "App 1", "App 1"}));
    EXPECT_TRUE(feature->state().active) << "the menu closed and navigation goes on";
    EXPECT_EQ(panel_->barView().keyboardSelection(), tiles[1].identity());

    // Moving an item of a dock that refuses editing asks for nothing, and the key is spent.
    key(KeyCode::rightArrow, "", platform::Modifier::option);
    EXPECT_EQ(contentAsked, 0);
    EXPECT_EQ(panel_->barView().keyboardSelection(), tiles[1].identity());
    EXPECT_TRUE(feature->state().active);
}

TEST_F(KeyboardMenuKeys, TheArrowIntoTheScreenFollowsTheEdge) {
    settings.docks.front().edge = DockEdge::left;
    panel_->update(screen, dock(), tiles, settings, /*parks=*/false);
    app.time.runUntilIdle();
    feature->toggle();
    app.time.runUntilIdle();
    ASSERT_TRUE(feature->state().active);
    // Along a left dock the arrows are Down and Up; Right points into the screen.
    key(KeyCode::downArrow);
    EXPECT_EQ(panel_->barView().keyboardSelection(), tiles[1].identity());
    key(KeyCode::leftArrow);
    EXPECT_TRUE(menus.empty());
    key(KeyCode::rightArrow);
    EXPECT_EQ(menus, std::vector<std::string>{"App 1"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

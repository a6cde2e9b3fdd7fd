// The undo bar over a running manager's settings model: the buttons follow the history, take
// and restore a step, carry their tooltips and labels, and the key hint gives way to large text.
#include "Moorlane/settings/window/UndoBar.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "QuilletUI/SettingsMetrics.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

const ui::Modifier *modifierOf(const ui::Node &node, ui::ModifierKind kind) {
    return node.modifier(kind);
}

// The host is not built in SetUp, because each test chooses its own text scale or model first.
// Until a test has built one, host is null and settle(), undo() and redo() must not be called.
class UndoBarTest : public ManagerFixture {
  protected:
    void SetUp() override {
        startOnSharedTabs();
        model = manager->settingsModel();
        ASSERT_TRUE(model);
        // Start with an empty history: the test's own start made steps.
        model->history().clear();
    }
    // Each call replaces the host, so a node pointer or reference taken from the previous one is
    // no longer valid. The table test relies on this to get a fresh tree for every scale.
    ui::Host &open(double textScale = 1) {
        host = std::make_unique<ui::Host>(
            ui::Node(UndoBar{model}).environment(settingsTextScaleKey(), textScale),
            app.time.mainLoop(), *app.record->fonts);
        settle();
        return *host;
    }
    // The loop runs again after the layout so that work posted by the layout is done before a test
    // reads the tree.
    void settle() {
        app.time.runUntilIdle();
        host->layout({240, 40});
        app.time.runUntilIdle();
    }
    // Looked up anew on each call, so it reads the tree as the last update left it. The label must
    // be present, since the result is dereferenced at once.
    const ui::Node &undo() { return *host->find(ui::Query::label("Undo the last change")); }
    const ui::Node &redo() { return *host->find(ui::Query::label("Redo the change")); }
    // Goes through mutate() so that the change becomes a step in the history. The host is optional
    // here because a test may change the model before it opens a bar.
    void change(double size) {
        model->mutate(std::nullopt, [size](DockSettings &s) { s.iconSize = size; });
        if (host) {
            settle();
        }
    }

    std::shared_ptr<SettingsModel> model;
    std::unique_ptr<ui::Host> host;
};

TEST_F(UndoBarTest, TheButtonsFollowTheHistoryAndTakeOrRestoreAStep) {
    open();
    ASSERT_TRUE(host->find(ui::Query::label("Undo the last change")));
    ASSERT_TRUE(host->find(ui::Query::label("Redo the change")));
    // Read from the model, so the test holds for whatever size the fixture starts with: from size
    // s it goes to s + 10, back to s, and to s + 10 again.
    const double before = model->settings().iconSize;
    EXPECT_FALSE(undo().enabled);
    EXPECT_FALSE(redo().enabled);
    // A click on a disabled button is refused, which is why click() answers false here and true
    // once there is a step.
    EXPECT_FALSE(host->click(ui::Query::label("Undo the last change")));

    change(before + 10);
    EXPECT_TRUE(undo().enabled);
    EXPECT_FALSE(redo().enabled);

    ASSERT_TRUE(host->click(ui::Query::label("Undo the last change")));
    settle();
    EXPECT_EQ(model->settings().iconSize, before);
    EXPECT_FALSE(undo().enabled);
    EXPECT_TRUE(redo().enabled);

    ASSERT_TRUE(host->click(ui::Query::label("Redo the change")));
    settle();
    EXPECT_EQ(model->settings().iconSize, before + 10);
    EXPECT_TRUE(undo().enabled);
    EXPECT_FALSE(redo().enabled);

    const ui::Modifier *undoTip = modifierOf(undo(), ui::ModifierKind::help);
    const ui::Modifier *redoTip = modifierOf(redo(), ui::ModifierKind::help);
    ASSERT_TRUE(undoTip && redoTip);
    EXPECT_EQ(std::get<std::string>(undoTip->props.at("text")), "Undo the last change (⌘Z)");
    EXPECT_EQ(std::get<std::string>(redoTip->props.at("text")), "Redo the change (⇧⌘Z)");
}

// The table brackets the limit from both sides: 1.37 still counts as normal and 1.4 as large. NaN
// and infinity count as normal too, so a broken scale leaves the usual bar.
TEST_F(UndoBarTest, TheKeyHintShowsOnlyBelowLargeTextAndUndoShrinksOnlyThere) {
    const struct {
        double scale;
        bool large;
    } cases[] = {{1, false}, {1.25, false}, {1.37, false},         {1.4, true},  {1.5, true},
                 {2, true},  {3, true},     {std::nan(""), false}, {0.5, false}, {INFINITY, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(UndoBar::isLargeText(c.scale), c.large);
        open(c.scale);
        // The hint must be missing exactly when the row is large: at 1.4 find() gives null and the
        // comparison is true, at 1.25 it gives a node and the comparison is false.
        EXPECT_EQ(host->find(ui::Query::text("⌘Z")) == nullptr, c.large);
        const ui::Node *title = host->find(ui::Query::text("Undo"));
        ASSERT_TRUE(title);
        const ui::Modifier *shrink = title->modifier(ui::ModifierKind::minimumScaleFactor);
        const ui::Modifier *lines = title->modifier(ui::ModifierKind::lineLimit);
        if (c.large) {
            ASSERT_TRUE(shrink && lines);
            EXPECT_EQ(std::get<double>(shrink->props.at("factor")), 0.75);
            EXPECT_EQ(std::get<double>(lines->props.at("lines")), 1);
        } else {
            EXPECT_FALSE(shrink);
            EXPECT_FALSE(lines);
        }
    }
}

TEST_F(UndoBarTest, WithTheModelGoneBothButtonsAreDisabled) {
    // The fixture's own model has a step to undo, so a bar that looked at any model but the one it
    // was given would enable its button.
    change(model->settings().iconSize + 4);
    ASSERT_TRUE(model->canUndo());
    std::weak_ptr<SettingsModel> gone;
    {
        auto orphan = std::make_shared<SettingsModel>();
        // The block's shared pointer is the only owner, so the model is destroyed at the closing
        // brace and gone has expired before the bar is built.
        gone = orphan;
    }
    host = std::make_unique<ui::Host>(UndoBar{gone}, app.time.mainLoop(), *app.record->fonts);
    settle();
    EXPECT_FALSE(undo().enabled);
    EXPECT_FALSE(redo().enabled);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

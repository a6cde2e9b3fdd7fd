// The settings window's root view: the sidebar column's width, the page table, no room for an
// absent tour, toasts with their expiry (held by hover, focus and VoiceOver), the confirmation
// alert with its buttons and the order of action and dismissal, and one rating request per
// request.
#include "Moorlane/settings/window/SettingsRootView.h"

#include "platform/sim/SimulatedAccessibility.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Mounts a SettingsRootView over the running manager's settings model, in a host fed by the
// simulated application's main loop and fonts. A test changes the model, the state or the clock,
// calls layout(), then reads the node tree through the anchor helpers. The helpers dereference
// root, so open() must come first, or root must be filled by hand as the last test does.
class SettingsRootViewTest : public SettingsWindowRig {
  protected:
    ui::Host &open() {
        root = std::make_unique<ui::Host>(SettingsRootView{.model = manager->settingsModel(),
                                                           .requestReview = [this] { ++reviews; }},
                                          app.time.mainLoop(), *app.record->fonts);
        layout();
        return *root;
    }
    // Idle work runs before the layout, so a change just made to the model or state is in the tree
    // that gets measured. The height of 800 is also the bottom edge the page test expects.
    void layout() {
        app.time.runUntilIdle();
        root->layout({1040, 800});
    }
    bool has(const std::string &anchor) { return root->find(ui::Query::anchor(anchor)) != nullptr; }
    bool toastShown() { return has("settings.toast"); }
    // "Change undone", with its Redo.
    void raiseToast() {
        // The edit gives undo something to take back. A failed assertion here leaves only this
        // helper, not the calling test.
        editIconSize(60);
        ASSERT_TRUE(model().undo());
        layout();
    }
    // Moves the simulated clock, then lays out, so an expiry that came due in the interval shows
    // in the tree.
    void advance(double seconds) {
        app.time.advance(seconds);
        layout();
    }

    std::unique_ptr<ui::Host> root;
    int reviews = 0;
};

TEST_F(SettingsRootViewTest, TheSidebarColumnFollowsTheRawTextScale) {
    // The three values lie on one line, 128 + 86 × scale: 1.25 gives 128 + 107.5 = 235.5, and 1.5
    // gives 128 + 129 = 257.
    EXPECT_DOUBLE_EQ(SettingsRootView::sidebarWidth(1.0), 214);
    EXPECT_DOUBLE_EQ(SettingsRootView::sidebarWidth(1.25), 235.5);
    EXPECT_DOUBLE_EQ(SettingsRootView::sidebarWidth(1.5), 257);
    open();
    const ui::Node *list = root->find(ui::Query::probe("settings.sidebar.list"));
    ASSERT_TRUE(list);
    EXPECT_DOUBLE_EQ(list->placedFrame.width(), 214);
    state().setTextScale(1.5);
    layout();
    // The node is looked up again because the layout may have replaced the one `list` points at.
    EXPECT_DOUBLE_EQ(root->find(ui::Query::probe("settings.sidebar.list"))->placedFrame.width(),
                     257);
}

TEST_F(SettingsRootViewTest, ThePageTableShowsTheModelsPage) {
    open();
    // Each page with the anchor it must show. Appearance is the exception to matching names: it
    // shows the docks anchor.
    const struct {
        SettingsPage page;
        const char *shown;
    } rows[] = {{SettingsPage::general, "settings.page.general"},
                {SettingsPage::presets, "settings.page.presets"},
                {SettingsPage::appearance, "settings.page.docks"},
                {SettingsPage::windows, "settings.page.windows"}};
    for (const auto &row : rows) {
        // Here the page is set in the state directly; the click further down tests the other
        // direction, from sidebar to state.
        state().setPage(row.page);
        layout();
        EXPECT_TRUE(has(row.shown)) << row.shown;
    }
    // Choosing a page in the sidebar shows it.
    ASSERT_TRUE(root->click(ui::Query::anchor("settings.sidebar.title.systemDock")));
    layout();
    EXPECT_EQ(state().page(), SettingsPage::systemDock);
    EXPECT_TRUE(has("settings.page.systemDock"));
    // No tour: no card, and the page reaches the bottom of the column.
    EXPECT_FALSE(has("settings.tour"));
    const ui::Node *page = root->find(ui::Query::anchor("settings.pageArea"));
    const ui::Node *detail = root->find(ui::Query::anchor("settings.detail"));
    ASSERT_TRUE(page && detail);
    EXPECT_DOUBLE_EQ(page->placedFrame.maxY(), detail->placedFrame.maxY());
    // Equal bottoms alone would also hold if both stopped short, so this ties them to the layout
    // height of 800.
    EXPECT_DOUBLE_EQ(detail->placedFrame.maxY(), 800);
}

TEST_F(SettingsRootViewTest, AToastGoesTwelveSecondsAfterNothingHoldsIt) {
    open();
    raiseToast();
    ASSERT_TRUE(model().toast());
    ASSERT_TRUE(toastShown());
    advance(11);
    EXPECT_TRUE(toastShown());
    // The pointer rests on it at second 11: it stays, and leaving starts a new wait.
    ASSERT_TRUE(root->hover(ui::Query::anchor("settings.toast"), true));
    // Now at second 16, past the original deadline of 12, so only the hover can be keeping the
    // toast.
    advance(5);
    EXPECT_TRUE(toastShown());
    ASSERT_TRUE(root->hover(ui::Query::anchor("settings.toast"), false));
    // The pointer left at second 16, so the new wait ends at 28: the toast is still there at 27.5
    // and gone at 28.5.
    advance(11.5);
    EXPECT_TRUE(toastShown());
    advance(1);
    EXPECT_FALSE(toastShown());
    // Expiry clears the toast in the model as well as taking it off the view.
    EXPECT_FALSE(model().toast());
}

TEST_F(SettingsRootViewTest, TheToastsUndoReplacesItWithOneOfItsOwnTwelveSeconds) {
    open();
    raiseToast();
    // Redoing replaces the "Change undone" toast with "Change restored", whose button is Undo.
    ASSERT_TRUE(model().redo());
    layout();
    ASSERT_EQ(model().toast()->text, "Change restored");
    advance(8);
    ASSERT_TRUE(root->click(ui::Query::label("Undo")));
    layout();
    ASSERT_TRUE(model().toast());
    EXPECT_EQ(model().toast()->text, "Change undone");
    // Kept so that a failure below can print whether the toast in the model is still this one.
    const Uuid replaced = model().toast()->id;
    // This is 16 seconds after "Change restored" appeared but 8 after its replacement. A deadline
    // carried over from the first toast would have passed at 12.
    advance(8);
    ASSERT_TRUE(toastShown()) << (model().toast() ? model().toast()->text : "no toast")
                              << (model().toast() && model().toast()->id == replaced);
    // The replacement is now 12.5 seconds old, past its own wait.
    advance(4.5);
    EXPECT_FALSE(toastShown());
}

TEST_F(SettingsRootViewTest, WithVoiceOverRunningAToastStaysUntilDismissed) {
    static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility)
        .setVoiceOverRunning(true);
    open();
    raiseToast();
    // Five times the usual wait of twelve seconds.
    advance(60);
    ASSERT_TRUE(toastShown());
    ASSERT_TRUE(root->click(ui::Query::label("Close message")));
    layout();
    EXPECT_FALSE(model().toast());
}

TEST_F(SettingsRootViewTest, TheConfirmationAlertRunsOnlyItsConfirmButtonsAction) {
    open();
    int ran = 0;
    model().setConfirmation(ConfirmationRequest{"first", "Replace preset?",
                                                "The preset is replaced.", "Replace", false,
                                                [&ran] { ++ran; }});
    layout();
    const ui::Node *alert = root->find(ui::Query::text("Replace preset?"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(root->find(ui::Query::text("The preset is replaced.")));
    // Cancel takes the question out of the model without calling its action, so the count stays at
    // 0.
    ASSERT_TRUE(root->click(ui::Query::text("Cancel")));
    layout();
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(model().confirmation());

    // The confirm button's action may ask again: the newer question stays.
    model().setConfirmation(
        ConfirmationRequest{"first", "Remove this dock?", "", "Remove Dock", true, [this, &ran] {
                                // The action sets a new question while its own alert is closing.
                                // Were the model's confirmation cleared unconditionally after the
                                // action, "second" would be lost and the id check below would
                                // fail.
                                ++ran;
                                model().setConfirmation(ConfirmationRequest{
                                    "second", "Swap places?", "", "Swap Places", false, [] {}});
                            }});
    layout();
    ASSERT_TRUE(root->click(ui::Query::text("Remove Dock")));
    layout();
    EXPECT_EQ(ran, 1);
    ASSERT_TRUE(model().confirmation());
    EXPECT_EQ(model().confirmation()->id, "second");
    EXPECT_TRUE(root->find(ui::Query::text("Swap places?")));
}

TEST_F(SettingsRootViewTest, TheAlertsButtonsCarryTheirRoles) {
    open();
    // The alert's buttons alone: the page behind it has destructive buttons of its own.
    const std::function<const ui::Node *(const ui::Node &)> alertIn =
        [&](const ui::Node &node) -> const ui::Node * {
        // Depth first, the node itself before its children. The lambda calls itself through its
        // captured name, which is why it is a named std::function.
        if (node.kind == ui::Kind::alert) {
            return &node;
        }
        for (const ui::Node &child : node.children) {
            if (const ui::Node *found = alertIn(child)) {
                return found;
            }
        }
        return nullptr;
    };
    const std::function<bool(const ui::Node &)> marked = [&](const ui::Node &node) {
        // A button without the property gives null and counts as not destructive.
        const ui::Value *flag = node.kind == ui::Kind::button ? node.prop("destructive") : nullptr;
        if (flag && std::get<bool>(*flag)) {
            return true;
        }
        return std::any_of(node.children.begin(), node.children.end(), marked);
    };
    // Both values are tried, so a button that was always or never marked would fail one round.
    for (const bool destructive : {true, false}) {
        model().setConfirmation(
            ConfirmationRequest{"q", "Remove?", "", "Remove", destructive, [] {}});
        layout();
        const ui::Node *alert = alertIn(root->tree());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(marked(*alert), destructive) << root->dump();
        // The question is withdrawn between rounds, since both use the id "q".
        model().setConfirmation(std::nullopt);
        layout();
    }
}

TEST_F(SettingsRootViewTest, EachRatingRequestIsMadeOnce) {
    open();
    state().setReviewRequested(true);
    layout();
    EXPECT_EQ(reviews, 1);
    // The view lowers the flag once it has made the request, so the next layout finds nothing to
    // do.
    EXPECT_FALSE(state().reviewRequested());
    layout();
    EXPECT_EQ(reviews, 1);
    state().setReviewRequested(true);
    layout();
    EXPECT_EQ(reviews, 2);
}

TEST_F(SettingsRootViewTest, WithoutAnInjectedRequestThePlatformIsAsked) {
    // Only the model is given, so requestReview keeps its default and the request has to show up
    // in the desktop's workspace log.
    root = std::make_unique<ui::Host>(SettingsRootView{manager->settingsModel()},
                                      app.time.mainLoop(), *app.record->fonts);
    layout();
    state().setReviewRequested(true);
    layout();
    int asked = 0;
    for (const auto &call : app.desktop->log().calls("workspace")) {
        // The comparison adds 1 for a matching call and 0 for another.
        asked += call.name == "requestReview";
    }
    EXPECT_EQ(asked, 1);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

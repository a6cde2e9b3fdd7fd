// The Action Pad's tile grid, its sheets, the collapsible group and the orientation row on the
// view tree, over the settings model of a running dock manager: what is offered in which
// environment, additions and their announcements, refusals, audio device picks with their
// retry, the weather sheet and consent, and the two orientations.
#include "Moorlane/actionpad/StreamDeckTiles.h"

#include "Moorlane/actions/DockActionServices.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/SettingsModel.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/tiles/WidgetKinds.h"
#include "Moorlane/widgets/DockWeatherStore.h"
#include "platform/sim/SimulatedGeocoder.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/manager/ManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Starts from the unrestricted facts and changes only the sandbox evidence, so a difference
// between the two environments in the grid test comes from that one fact.
RuntimeEnvironment sandboxed() {
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    return RuntimeEnvironment(facts);
}

// Each test works on one Action Pad dock of a running manager. Clicks go to the view tree that
// host() builds, settle() runs the work they queue, and the results are read back from the
// manager's settings through config() and shownItems(), not from the view.
class StreamDeckTilesTest : public ManagerFixture {
  protected:
    void SetUp() override {
        // MachineState is reached through static functions, not through the fixture, and the
        // weather test leaves weatherTransferConsent true there. Forgetting it first keeps that
        // answer out of the next test.
        MachineState::forgetMemory();
        // A weather tile added here fetches nothing: this store never sees a consent.
        manager->setWeatherStore(DockWeatherStore::make(
            {.loop = app.record->mainLoop.get(), .consent = [] { return false; }}));
        // The id has to be known before makeActionPad() runs, because that edit finds its dock by
        // it.
        dock = startOnSharedTabs();
        // Announcements are collected in order. The addition test compares the whole list without
        // clearing it first, so nothing that SetUp does after this point may announce anything.
        manager->seams.postAnnouncement = [this](const std::string &text) {
            spoken.push_back(text);
        };
        makeActionPad(true);
    }
    // A failed ASSERT in here ends only this helper, not the test that called it. The loop is run
    // to idle so that the caller goes on with the edit already worked through.
    void makeActionPad(bool pad) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.updateDock(dock, [pad](DockConfig &d) { d.actionPad = pad; });
        }));
        app.time.runUntilIdle();
    }
    // Gives a copy of the settings as they are at the call. A view built from it was handed the
    // values of that moment, which is why tests that edit the dock build a new view afterwards.
    DockConfig config() const { return *manager->settings->dock(dock); }
    std::shared_ptr<SettingsModel> model() { return manager->settingsModel(); }
    // Builds the view on first use and then keeps it, so a sheet opened by one click is still
    // there for the next query. After host_.reset() the next call builds a new tree from the
    // current model and config.
    ui::Host &host() {
        if (!host_) {
            // The listing function stands for the audio hardware. It counts its calls, which is
            // how the audio test sees a retry, and reads the lists at each call, so a test can
            // change them later.
            host_ = std::make_unique<ui::Host>(StreamDeckTiles::view(model(), config(),
                                                                     [this](bool input) {
                                                                         ++listings;
                                                                         return input ? inputs
                                                                                      : outputs;
                                                                     }),
                                               app.time.mainLoop(), *app.record->fonts);
        }
        return *host_;
    }
    // The tiles' titles, in grid order.
    std::vector<std::string> tileTitles() {
        // Finds the first grid depth first, then goes down the first children of each cell to its
        // button, whose first child holds the title. A cell wrapping a button that starts with the
        // text "Shelf" gives "Shelf".
        std::vector<std::string> titles;
        const ui::Node *grid = nullptr;
        // A std::function because the lambda calls itself. The null check keeps the first grid
        // found, although the walk still visits the rest of the tree.
        std::function<void(const ui::Node &)> seek = [&](const ui::Node &node) {
            if (node.kind == ui::Kind::grid && grid == nullptr) {
                grid = &node;
            }
            for (const ui::Node &child : node.children) {
                seek(child);
            }
        };
        seek(host().tree());
        EXPECT_NE(grid, nullptr);
        // Without a grid the loop runs over an empty list, so the test fails on the expectation
        // above and not on a null pointer. The conditional makes a copy that lives as long as the
        // loop, and button points into that copy.
        for (const ui::Node &cell : grid ? grid->children : std::vector<ui::Node>{}) {
            const ui::Node *button = &cell;
            // Stops at a button or at a node without children. The latter adds an empty title, so
            // a cell with no button shows up as a mismatch instead of being dropped.
            while (button->kind != ui::Kind::button && !button->children.empty()) {
                button = &button->children.front();
            }
            titles.push_back(button->children.empty() ? "" : button->children.front().text());
        }
        return titles;
    }
    // Reads the layout the dock shows at the moment, as a copy. Additions land at its end, so the
    // tests look at back().
    std::vector<DockItem> shownItems() {
        return manager->settings->layout(*manager->shownContent(dock)).items;
    }
    // Runs what is due now without reaching a delayed call: in the audio test the listing count
    // stays at 1 here and becomes 2 only once the time is advanced.
    void settle() { app.time.runUntilIdle(); }

    Uuid dock;
    std::vector<std::string> spoken;
    // The UID, the name shown, and false for the output direction. The audio test clicks the name
    // "Studio" and expects the UID "out-2" in the stored action.
    std::vector<DockAudioDevice> outputs{{"out-1", "Speakers", false}, {"out-2", "Studio", false}};
    // Left empty, so an audio input pick finds no device and has to ask again.
    std::vector<DockAudioDevice> inputs;
    int listings = 0;
    // Declared after the lists and the counter that its listing function uses, so it is destroyed
    // before them.
    std::unique_ptr<ui::Host> host_;
};

TEST_F(StreamDeckTilesTest, TheGridOffersWhatTheEnvironmentAllowsThenTheFixedWidgets) {
    // Order matters, since the grid is compared as one whole list: these ten follow the actions in
    // both environments.
    const std::vector<std::string> widgets = {widgetTitle(DockWidget::bluetoothBattery),
                                              widgetTitle(DockWidget::gpu),
                                              widgetTitle(DockWidget::timer),
                                              widgetTitle(DockWidget::ipAddress),
                                              "Battery",
                                              "Shelf",
                                              "Clock",
                                              "Date",
                                              "Calendar",
                                              "Weather"};
    const std::string undoNote =
        "Undo, Redo, Copy and Paste send keystrokes to the active app. That needs the "
        "Accessibility permission and is not available in the App Sandbox (App Store edition), so "
        "these buttons are not offered here.";
    const std::string keyboardNote = "Keyboard actions apply to the active application. "
                                     "Unsupported device controls show why they are unavailable.";
    struct Case {
        const char *name;
        RuntimeEnvironment environment;
        bool keyboard;
        bool eject;
    };
    const Case cases[] = {{"unrestricted", RuntimeEnvironment::unrestricted(), true, true},
                          {"sandboxed", sandboxed(), false, false}};
    for (const Case &c : cases) {
        // Published before the old view is dropped, so that the view tileTitles() builds next
        // starts in the new environment.
        manager->publishedEnvironment.set(c.environment);
        host_.reset();
        std::vector<std::string> expected;
        // The action titles are taken from the model, so this part checks that the grid shows the
        // model's actions in the model's order. Whether the model offers the right ones is checked
        // by the counts below.
        for (const DockActionKind kind : model()->availableStreamDeckActions()) {
            expected.push_back(std::string(titleKey(kind)));
        }
        const auto offered = model()->availableStreamDeckActions();
        // The count is compared with a bool, which becomes 0 or 1. True therefore asks for exactly
        // one copy tile, and a duplicate would fail as well as a missing one.
        EXPECT_EQ(std::count(offered.begin(), offered.end(), DockActionKind::copy), c.keyboard)
            << c.name;
        EXPECT_EQ(std::count(offered.begin(), offered.end(), DockActionKind::ejectVolumes), c.eject)
            << c.name;
        expected.insert(expected.end(), widgets.begin(), widgets.end());
        EXPECT_EQ(tileTitles(), expected) << c.name;
        // The two notes exclude each other: the one about missing buttons appears only where the
        // keyboard actions are not offered, the other only where they are.
        EXPECT_EQ(host().find(ui::Query::text(undoNote)) != nullptr, !c.keyboard) << c.name;
        EXPECT_EQ(host().find(ui::Query::text(keyboardNote)) != nullptr, c.keyboard) << c.name;
        EXPECT_TRUE(host().find(ui::Query::text("Brightness controls apply to the main display.")));
    }
}

TEST_F(StreamDeckTilesTest, AnAdditionIsOneUndoStepAnnouncedOnlyWhenItWasMade) {
    // Only the difference from this count is compared, so steps already made during set-up do not
    // matter. Two clicks must give two steps, not one joined step.
    const std::size_t steps = model()->undoStepCount();
    ASSERT_TRUE(host().click(ui::Query::label("Volume Up")));
    ASSERT_TRUE(host().click(ui::Query::label("Shelf")));
    settle();
    auto items = shownItems();
    // Guards the index below: with fewer than two items, the unsigned size() - 2 would wrap to a
    // huge number.
    ASSERT_GE(items.size(), 2U);
    EXPECT_EQ(items[items.size() - 2].action->kind, DockActionKind::volumeUp);
    EXPECT_EQ(items.back().widget, DockWidget::shelf);
    EXPECT_EQ(model()->undoStepCount(), steps + 2);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Added: Volume Up",
                                                "Added: " + widgetTitle(DockWidget::shelf)}));

    // Refused: not an Action Pad, a dock that mirrors the macOS Dock, and a full list. Nothing
    // is added or announced.
    const struct {
        // The cases run in this order on the same dock, and each arrange step first undoes what
        // the case before it left behind. Moving one means changing its neighbours.
        const char *name;
        std::function<void()> arrange;
    } refusals[] = {
        {"not an Action Pad", [&] { makeActionPad(false); }},
        {"mirroring",
         [&] {
             // The dock is made an Action Pad again first, so that mirroring is the only reason
             // left for a refusal.
             makeActionPad(true);
             ASSERT_TRUE(manager->edit([&](DockSettings &s) {
                 s.updateDock(dock, [](DockConfig &d) { d.mirrorsSystemDock = true; });
             }));
             settle();
             ASSERT_TRUE(manager->settings->isMirroringSystemDock(dock));
         }},
        {"full list",
         [&] {
             ASSERT_TRUE(manager->edit([&](DockSettings &s) {
                 s.updateDock(dock, [](DockConfig &d) { d.mirrorsSystemDock.reset(); });
             }));
             makeActionPad(true);
             // Fills the shown list up to 300 in total, counting what is already there: a list of
             // 12 items gets 288 clocks.
             ASSERT_TRUE(manager->change(manager->shownContent(dock), dock, [](DockLayout &l) {
                 while (l.items.size() < 300) {
                     l.items.push_back(DockItem::widgetItem(DockWidget::clock));
                 }
             }));
             settle();
         }},
    };
    for (const auto &refusal : refusals) {
        refusal.arrange();
        // Cleared after the arrange step, so that only what the click announces is judged.
        spoken.clear();
        // A copy of the whole settings, so a refused click that changed anything else in them
        // would be noticed too, not just an added item.
        const DockSettings before = manager->settings.value();
        host_.reset();
        // The click itself must succeed: the tile can still be pressed in each of these states,
        // and the refusal comes after it.
        ASSERT_TRUE(host().click(ui::Query::label("Volume Down"))) << refusal.name;
        settle();
        EXPECT_TRUE(manager->settings.value() == before) << refusal.name;
        // Other announcements are allowed. rfind with position 0 matches only at the start, so
        // "Added: Volume Down" gives 0 and fails, while a text that merely contains the word later
        // passes.
        for (const std::string &text : spoken) {
            EXPECT_EQ(text.rfind("Added", 0), std::string::npos) << refusal.name << ": " << text;
        }
    }
}

TEST_F(StreamDeckTilesTest, AudioTilesPickADeviceInASheetOfTheirOwn) {
    ASSERT_TRUE(host().click(ui::Query::label("Audio Output")));
    settle();
    const ui::Node *sheet = host().find(ui::Query::anchor("audioDeviceSheet"));
    ASSERT_TRUE(sheet);
    // Copied as a string before the next click, and the sheet is looked up again after it, because
    // the click may replace the nodes of the tree.
    const std::string first = sheet->identity;
    ASSERT_TRUE(host().click(ui::Query::label("Audio Output")));
    settle();
    sheet = host().find(ui::Query::anchor("audioDeviceSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet->identity, first) << "a new pick each click";

    const std::size_t count = shownItems().size();
    // Cleared so that the check at the end covers the pick alone. Unlike a plain tile, a device
    // picked in the sheet is added without an announcement.
    spoken.clear();
    ASSERT_TRUE(host().click(ui::Query::label("Studio")));
    settle();
    EXPECT_FALSE(host().find(ui::Query::anchor("audioDeviceSheet")));
    const auto items = shownItems();
    ASSERT_EQ(items.size(), count + 1);
    EXPECT_EQ(items.back().name, "Studio");
    EXPECT_EQ(items.back().action->kind, DockActionKind::audioOutput);
    EXPECT_EQ(items.back().action->deviceUID, "out-2");
    EXPECT_TRUE(spoken.empty());

    // No input device: asked again 0.15 s later, then only the heading, the note and Cancel.
    listings = 0;
    ASSERT_TRUE(host().click(ui::Query::label("Audio Input")));
    settle();
    EXPECT_EQ(listings, 1);
    // Uses the view's own constant, so the test keeps reaching the second request if the delay is
    // changed.
    app.time.advance(StreamDeckTiles::retryDelay);
    settle();
    EXPECT_EQ(listings, 2);
    ASSERT_TRUE(host().find(ui::Query::anchor("audioDeviceSheet")));
    EXPECT_TRUE(host().find(ui::Query::text("No matching audio devices are connected")));
    // An output device must not turn up in an input pick, even when there is nothing else to show.
    EXPECT_FALSE(host().find(ui::Query::label("Studio")));
    ASSERT_TRUE(host().click(ui::Query::label("Cancel")));
    settle();
    EXPECT_FALSE(host().find(ui::Query::anchor("audioDeviceSheet")));
    EXPECT_EQ(shownItems().size(), count + 1);
}

TEST_F(StreamDeckTilesTest, AWeatherPlaceIsAddedAtTheListShownAtTheClickWithConsent) {
    // A cast to a reference throws if the application runs on another geocoder, so the test stops
    // here and not later at an empty search.
    auto &geocoder = dynamic_cast<platform::sim::SimulatedGeocoder &>(*app.record->geocoder);
    // A search for "Bergen" finds one place. Its locality becomes the label to click and the
    // stored name, and its coordinates are stored unchanged.
    geocoder.script("Bergen", {.places = {{.location = {{60.39, 5.32}}, .locality = "Bergen"}}});
    ASSERT_TRUE(host().click(ui::Query::label("Weather")));
    settle();
    ASSERT_TRUE(host().find(ui::Query::anchor("weatherSheet")));
    ASSERT_TRUE(host().set(ui::Query::label("I agree to this data transfer"), true));
    ASSERT_TRUE(host().set(ui::Query::label("City"), std::string("Bergen")));
    settle();
    ASSERT_TRUE(host().click(ui::Query::label("Search")));
    settle();
    // This is the search result. The text field holds the same word, but its label is "City", so
    // the query does not hit it.
    ASSERT_TRUE(host().click(ui::Query::label("Bergen")));
    settle();
    EXPECT_FALSE(host().find(ui::Query::anchor("weatherSheet")));
    const auto items = shownItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().widget, DockWidget::weather);
    EXPECT_EQ(items.back().weatherLocation, (DockWeatherLocation{"Bergen", 60.39, 5.32}));
    EXPECT_TRUE(MachineState::boolean(MachineState::Key::weatherTransferConsent));
}

TEST_F(StreamDeckTilesTest, TheOrientationRowAsksForTheOtherOrientationOnly) {
    // Each row gives the edge before the click, the orientation shown as selected for it, the one
    // clicked and the edge after. The last two click what is already selected and must leave the
    // dock where it is.
    const struct {
        DockEdge edge;
        const char *selected;
        const char *choose;
        DockEdge after;
    } cases[] = {{DockEdge::top, "Horizontal", "Vertical", DockEdge::left},
                 {DockEdge::right, "Vertical", "Horizontal", DockEdge::bottom},
                 {DockEdge::bottom, "Horizontal", "Horizontal", DockEdge::bottom},
                 {DockEdge::left, "Vertical", "Vertical", DockEdge::left}};
    for (const auto &c : cases) {
        ASSERT_TRUE(manager->edit([&](DockSettings &s) {
            s.updateDock(dock, [&](DockConfig &d) {
                d.edge = c.edge;
                // An explicit row count is needed to tell a cleared value from a kept one.
                d.rows = 2;
            });
        }));
        settle();
        // Built anew for each case, because the row is given the config at construction.
        ui::Host row(ActionPadOrientationRow::view(model(), config()), app.time.mainLoop(),
                     *app.record->fonts);
        const ui::Node *selected = row.find(ui::Query::label(c.selected));
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->accessibility("value"), "selected") << c.selected;
        const auto rows = config().rows;
        ASSERT_TRUE(row.click(ui::Query::label(c.choose)));
        settle();
        EXPECT_EQ(config().edge, c.after) << c.choose;
        // Changing the orientation clears the row count, and clicking the selected one keeps it:
        // top with 2 rows becomes left with none set, while bottom stays bottom with its rows. The
        // std::string makes this a comparison of text, not of pointers.
        EXPECT_EQ(config().rows, std::string(c.selected) == c.choose ? rows : std::nullopt)
            << c.choose;
    }
}

TEST_F(StreamDeckTilesTest, ThePickerStartsCollapsed) {
    ui::Host picker(StreamDeckTiles::picker(model(), config()), app.time.mainLoop(),
                    *app.record->fonts);
    const ui::Node *group = picker.find(ui::Query::text("Actions and information"));
    ASSERT_TRUE(group);
    // While the group is collapsed its tiles are absent from the tree, so a query for one finds
    // nothing.
    EXPECT_FALSE(picker.find(ui::Query::label("Volume Up")));
    // More than one node can carry this label, so the first that has a value is used. If none has
    // one, the empty string fails both comparisons.
    const auto value = [&picker] {
        const auto found = picker.findAll(ui::Query::label("Actions and information"));
        for (const ui::Node *node : found) {
            if (node->accessibility("value")) {
                return *node->accessibility("value");
            }
        }
        return std::string();
    };
    EXPECT_EQ(value(), "Collapsed");
    ASSERT_TRUE(picker.click(ui::Query::label("Actions and information")));
    settle();
    EXPECT_EQ(value(), "Expanded");
    EXPECT_TRUE(picker.find(ui::Query::label("Volume Up")));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

// The window behaviour of application tiles through a recording host and backend: the click
// policy and its press, window cycling, scrolling, and the once-per-run permission notice.
#include "Moorlane/previews/WindowsFeature.h"

#include "Moorlane/kit/WindowSections.h"
#include "Moorlane/previews/WindowImageSource.h"
#include "Moorlane/previews/WindowPictureStatus.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"

#include "core/settings/DockSettings.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using App = WindowBackend::App;
using Window = WindowBackend::Window;

// Feeds presses, clicks and scrolls to a WindowsFeature and compares what it does, noted as short
// strings by the host and the backend. A click that needs the window list has two halves:
// handleClick returns its verdict at once, and the action follows when answerLists delivers the
// list, so a test can change the state in between. A press comes before its click because it notes
// whether the application was active. Gesture times and the age of a press come from the fixture's
// own clock, which moves only when a test changes it. reset replaces host and feature together, so
// settings have to be made after it.
struct RecordingHost final : WindowsHost {
    bool granted = true;
    std::uint64_t generation = 1;
    DockSettings settings_;
    Availability windowList = Availability::available();
    Availability hideOthers = Availability::available();
    std::vector<std::string> launched;
    std::vector<std::string> reports;
    AppActivator activator;

    bool runtimeAccessGranted() const override { return granted; }
    std::uint64_t runtimeAccessGeneration() const override { return generation; }
    const DockSettings *settings() const override { return &settings_; }
    // The feature asks two different questions of the host: hideOtherApps is withdrawn here,
    // windowList in usable. Setting one field leaves the other answer as it was.
    Availability availability(Capability capability) const override {
        return capability == Capability::hideOtherApps ? hideOthers : Availability::available();
    }
    Availability usable(Capability capability) const override {
        return capability == Capability::windowList ? windowList : Availability::available();
    }
    // The suffix lets a comparison with plain "Atlas" also show that the other applications were
    // not hidden.
    void launch(const Tile &tile, const Uuid &, bool hidingOthers) override {
        launched.push_back(tile.title + (hidingOthers ? " hiding others" : ""));
    }
    void report(const std::string &text, const std::optional<Uuid> &) override {
        reports.push_back(text);
    }
    // Keeps whatever is passed, including an empty hook, so a test can see that shutdown cleared
    // it.
    void setAppActivator(AppActivator hook) override { activator = std::move(hook); }
};

struct WindowsFeatureTest : ::testing::Test {
    SimulatedApplication sim;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    double now = 100;
    bool canControl = true;
    bool active = true;
    bool hidden = false;
    // Three answers are possible: yes, no, and an empty value for not known.
    std::optional<bool> onScreen = true;
    std::vector<Window> windows;
    // Window lists asked for and not yet answered.
    std::vector<std::function<void(std::vector<Window>)>> pendingLists;
    // What the backend was told to do, in order. Launches are kept apart in the host's list.
    std::vector<std::string> actions;
    std::shared_ptr<WindowsFeature> feature;
    App app;
    Uuid dockID = Uuid::random();

    void SetUp() override {
        // Launched once and kept across reset, so a tile made before and one made after stand for
        // the same process.
        app = sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        reset();
    }
    // A fresh feature over a fresh host, for each case of a table.
    void reset() {
        // A new host brings default settings and empty reports and launches. The clock and the
        // windows field are not touched here, so a table of cases has to set the windows for each
        // row.
        host = std::make_shared<RecordingHost>();
        active = true;
        hidden = false;
        canControl = true;
        onScreen = true;
        pendingLists.clear();
        actions.clear();
        WindowBackend backend;
        backend.canControlWindows = [this] { return canControl; };
        // Nothing is answered here. The callback waits, which is what lets a test make a list
        // stale before delivering it.
        backend.windows = [this](const App &, std::function<void(std::vector<Window>)> done) {
            pendingLists.push_back(std::move(done));
        };
        backend.raise = [this](const Window &window, const App &) {
            actions.push_back("raise " + window.title);
        };
        backend.setMinimized = [this](const Window &window, bool minimized) {
            actions.push_back((minimized ? "minimize " : "restore ") + window.title);
        };
        backend.close = [this](const Window &window) {
            actions.push_back("close " + window.title);
        };
        backend.isActive = [this](const App &) { return active; };
        backend.isHidden = [this](const App &) { return hidden; };
        // Also changes the state, so the next question about visibility sees the application
        // hidden. A launch does not undo this; tests set hidden back by hand.
        backend.hide = [this](const App &) {
            actions.push_back("hide");
            hidden = true;
        };
        backend.hasOnScreenWindow = [this](const App &) { return onScreen; };
        feature = std::make_shared<WindowsFeature>(
            [this](const std::shared_ptr<DockManager> &) { return host; }, backend,
            [this] { return now; });
        feature->start(nullptr);
    }

    Tile appTile() const {
        return Tile{.source = Tile::Source::ofRunning(app), .title = "Atlas", .runningApp = app};
    }
    // Answers every pending window list with the current windows.
    void answerLists() {
        // The exchange empties the member first, so a list requested while one is being answered
        // waits for the next call.
        auto lists = std::exchange(pendingLists, {});
        for (auto &done : lists) {
            done(windows);
        }
    }
    // The element number tells windows apart when cycling, so the cases that cycle pass distinct
    // ones; the minimise cases leave it at 0.
    static Window window(std::string title, bool minimized = false, bool main = false,
                         std::uint64_t element = 0) {
        Window made{.title = std::move(title), .isMinimized = minimized, .isMain = main};
        made.element = platform::AXElement{.pid = 42, .id = element};
        return made;
    }
    // True means the feature has taken the click, even if the outcome is still open. False leaves
    // it to the manager.
    bool click() {
        return feature->handleClick(appTile(), dockID,
                                    {.dockID = dockID, .source = ActivationContext::Source::click});
    }
    void press() { feature->mouseDown({.dockID = dockID, .tile = appTile()}); }
    // One precise scroll of a whole step; negative scrolls down.
    void scrollBy(double deltaY, const std::optional<Tile> &tile) {
        // The event is stamped with the fixture's clock, so moving the clock between two calls is
        // what makes a pause.
        feature->handleScroll({.deltaY = deltaY, .precise = true, .time = now}, tile, dockID);
    }
};

TEST_F(WindowsFeatureTest, EachClickSettingOnTheActiveApplication) {
    struct Case {
        ActiveAppClickAction action;
        std::vector<Window> windows;
        std::optional<bool> onScreen;
        // True also where the case ends in a launch. With minimise and nothing but the minimised
        // window b, the feature takes the click before it knows the list, finds nothing to
        // minimise and launches the application itself.
        bool handled;
        std::vector<std::string> actions;
        std::vector<std::string> launched;
    };
    const std::vector<Case> cases = {
        {ActiveAppClickAction::activate, {}, true, false, {}, {}},
        {ActiveAppClickAction::hide, {}, true, true, {"hide"}, {}},
        // Unknown whether a window is on screen: hidden all the same.
        {ActiveAppClickAction::hide, {}, std::nullopt, true, {"hide"}, {}},
        // No ordinary window on screen: activated instead.
        {ActiveAppClickAction::hide, {}, false, true, {}, {"Atlas"}},
        {ActiveAppClickAction::minimize,
         {window("a"), window("b", true), window("c")},
         true,
         true,
         {"minimize a", "minimize c"},
         {}},
        {ActiveAppClickAction::minimize, {window("b", true)}, true, true, {}, {"Atlas"}},
        {ActiveAppClickAction::cycleWindows,
         {window("a", false, true, 1), window("b", false, false, 2)},
         true,
         true,
         {"raise b"},
         {}},
        // One open window is not enough to step through.
        {ActiveAppClickAction::cycleWindows,
         {window("a", false, true, 1), window("b", true, false, 2)},
         true,
         true,
         {},
         {"Atlas"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // Comes before the setting, since it replaces the host that holds it.
        reset();
        host->settings_.clickOnActiveApp = c.action;
        windows = c.windows;
        onScreen = c.onScreen;
        press();
        EXPECT_EQ(click(), c.handled);
        // Does nothing in rows where no list was requested, so the same steps serve the whole
        // table.
        answerLists();
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(host->launched, c.launched);
    }
}

// One condition at a time is broken and then repaired, apart from the last, so each refusal has a
// single cause. Each click gets a press of its own, because the active state is taken from there.
TEST_F(WindowsFeatureTest, InactiveHiddenOrIncapableApplicationsAreLeftToTheManager) {
    host->settings_.clickOnActiveApp = ActiveAppClickAction::minimize;
    windows = {window("a")};
    active = false;
    press();
    EXPECT_FALSE(click());
    active = true;
    hidden = true;
    press();
    EXPECT_FALSE(click());
    hidden = false;
    host->windowList = Availability::unavailable(Unavailability::sandbox);
    press();
    EXPECT_FALSE(click());
    // Needing only a permission still counts as possible.
    host->windowList = Availability::needsPermission(Permission::accessibility);
    press();
    EXPECT_TRUE(click());
    host->granted = false;
    press();
    EXPECT_FALSE(click());
    // Of five clicks, one was accepted. Its list is never answered, so one request is pending and
    // nothing has been done to a window.
    EXPECT_TRUE(pendingLists.size() == 1 && actions.empty());
}

TEST_F(WindowsFeatureTest, ThePressDecidesWhetherTheApplicationWasActive) {
    host->settings_.clickOnActiveApp = ActiveAppClickAction::hide;
    press();
    // The state now says inactive, yet the click still hides, because the press noted the
    // application as active.
    active = false; // the click itself brought it forward only now
    EXPECT_TRUE(click());
    EXPECT_EQ(actions, std::vector<std::string>{"hide"});

    // Without a press, after 10 seconds, or for another tile, the state now counts.
    actions.clear();
    // The hide above left the application hidden, which by itself would make the next clicks fail.
    hidden = false;
    press();
    // The application has been inactive since the first click, so the presses and the current
    // state agree on inactive until active is set again below.
    now += WindowsFeature::pressLifetime;
    EXPECT_FALSE(click());
    press();
    Tile other = appTile();
    // A second process gives the tile another identity, so the press on the first tile does not
    // apply to it.
    other.source = Tile::Source::ofRunning(sim.desktop->launch({.pid = 43}));
    EXPECT_FALSE(feature->handleClick(other, dockID, {.source = ActivationContext::Source::click}));
    // The press was used up by the click before.
    EXPECT_FALSE(click());
    active = true;
    press();
    EXPECT_FALSE(
        feature->handleClick(appTile(), dockID, {.source = ActivationContext::Source::keyboard}) &&
        actions.empty());
}

TEST_F(WindowsFeatureTest, MissingWindowControlIsExplainedOnceAtEachVersion) {
    for (const int version : {26, 27}) {
        // A new feature for each version, so its memory of having shown the notice starts empty.
        // Two refused clicks per version then give one report.
        reset();
        platform::Platform::current().systemMajorVersion = version;
        host->settings_.clickOnActiveApp = ActiveAppClickAction::minimize;
        canControl = false;
        press();
        EXPECT_FALSE(click());
        press();
        EXPECT_FALSE(click());
        ASSERT_EQ(host->reports.size(), 1u);
        // The permission goes by another name from version 27 on: 26 expects “Accessibility”, 27
        // the longer name.
        const std::string name =
            version < 27 ? "“Accessibility”" : "“Device Control and Data Access”";
        EXPECT_NE(host->reports[0].find("need the permission " + name + ". Until you grant it"),
                  std::string::npos)
            << host->reports[0];
        // Window control is checked before the list is requested, so no callback is left waiting.
        EXPECT_TRUE(pendingLists.empty());
    }
}

// A list can go stale in three ways between click and answer: the access generation moves on,
// access is withdrawn, or the feature is destroyed. Each is tried with a window that would
// otherwise be minimised.
TEST_F(WindowsFeatureTest, AStaleWindowListIsDropped) {
    host->settings_.clickOnActiveApp = ActiveAppClickAction::minimize;
    windows = {window("a")};
    press();
    ASSERT_TRUE(click());
    // Access is still granted here, so the changed number alone has to invalidate the list. That
    // covers access withdrawn and granted again while the list was on its way.
    host->generation++;
    answerLists();
    press();
    ASSERT_TRUE(click());
    host->granted = false;
    answerLists();
    // Restored because a click without access would be refused and no list requested.
    host->granted = true;
    press();
    ASSERT_TRUE(click());
    // The pending callback outlives the feature, so it must not rely on the feature still being
    // there.
    feature.reset();
    answerLists();
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(host->launched.empty());
}

TEST_F(WindowsFeatureTest, ScrollingStepsThroughWindowsInAFixedOrderAndRestartsAfterAPause) {
    host->settings_.scrollOnIcon = IconScrollAction::cycleWindows;
    windows = {window("a", false, false, 1), window("b", false, true, 2),
               window("c", false, false, 3), window("d", false, false, 4)};
    // Steps are half a second apart, short enough to continue the cycle.
    const auto step = [this] {
        scrollBy(-40, appTile());
        answerLists();
        now += 0.5;
    };
    for (int i = 0; i < 4; ++i) {
        step();
    }
    // The main flag stays on b throughout, so the feature must remember its own place: from b it
    // goes to c, d, a and back to b. Going by the flag alone would raise c four times.
    EXPECT_EQ(actions, (std::vector<std::string>{"raise c", "raise d", "raise a", "raise b"}));
    // After a pause the cycle starts again beside the window that is main then.
    actions.clear();
    // The clock already moved half a second after the last step, so the gap is 2.5 seconds. The
    // cycle forgets b and starts from d, now main; one step down wraps round to a.
    now += 2;
    windows[1].isMain = false;
    windows[3].isMain = true;
    step();
    // Scrolling up steps back.
    scrollBy(40, appTile());
    answerLists();
    EXPECT_EQ(actions, (std::vector<std::string>{"raise a", "raise d"}));
}

TEST_F(WindowsFeatureTest, CyclingUsesMinimisedWindowsAndFirstBringsAnInactiveApplicationForward) {
    // Neither window is open, so the minimised ones are cycled instead, and a step of 1 raises the
    // second.
    feature->cycleWindows(app, {window("a", true, false, 1), window("b", true, false, 2)}, 1);
    EXPECT_EQ(actions, std::vector<std::string>{"raise b"});
    actions.clear();
    active = false;
    // With b as the main window, a normal step of 1 would raise a. While the application is
    // inactive, b itself is raised, and the second call shows that no step was counted.
    const std::vector<Window> list = {window("a", false, false, 1), window("b", false, true, 2)};
    feature->cycleWindows(app, list, 1);
    feature->cycleWindows(app, list, 1);
    EXPECT_EQ(actions, (std::vector<std::string>{"raise b", "raise b"}));
    // An empty list is accepted and leaves the two earlier actions as they were.
    feature->cycleWindows(app, {}, 1);
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(WindowsFeatureTest, ScrollingShowsAndHidesTheApplication) {
    host->settings_.scrollOnIcon = IconScrollAction::showHide;
    scrollBy(-40, appTile());
    now += 1;
    scrollBy(-40, appTile()); // already hidden
    now += 1;
    // The application is hidden from the first scroll, so scrolling up brings it back through the
    // host's launch.
    scrollBy(40, appTile());
    EXPECT_EQ(actions, std::vector<std::string>{"hide"});
    EXPECT_EQ(host->launched, std::vector<std::string>{"Atlas"});
    // Launching through the recording host does not change the flag, so the test makes the
    // application visible itself.
    hidden = false;
    now += 1;
    scrollBy(40, appTile()); // active and visible: left alone
    active = false;
    now += 1;
    // Visible but inactive, so scrolling up launches it again; that is the second "Atlas".
    scrollBy(40, appTile());
    EXPECT_EQ(host->launched, (std::vector<std::string>{"Atlas", "Atlas"}));
    // The application is visible, yet with hideOtherApps reported unavailable a scroll down adds
    // no second "hide".
    host->hideOthers = Availability::unavailable(Unavailability::sandbox);
    now += 1;
    scrollBy(-40, appTile());
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(WindowsFeatureTest, AnotherTileOrAGapDropsTheGatheredScroll) {
    host->settings_.scrollOnIcon = IconScrollAction::showHide;
    Tile spacer = appTile();
    // The copy keeps the running application, so the slot alone makes it a spacer.
    spacer.slot = TileSlot::smallSpacer;
    scrollBy(-30, appTile());
    scrollBy(-30, spacer);
    EXPECT_EQ(feature->barState(dockID)->scrollIdentity, std::nullopt);
    // A step needs 40. Had the first 30 been kept, this would bring the sum to 60 and hide the
    // application; starting afresh it stands at 30, and the 10 below completes the step. The clock
    // does not move, so no pause is involved.
    scrollBy(-30, appTile());
    EXPECT_TRUE(actions.empty());
    scrollBy(-10, appTile());
    EXPECT_EQ(actions, std::vector<std::string>{"hide"});
    // A tab choice or a folder item never acts.
    hidden = false;
    actions.clear();
    // Both tiles name a running application, so it is the kind of source that makes them do
    // nothing. The step goes straight to scroll, without gathering.
    Tile tab{.source = Tile::Source::tabSelection(), .runningApp = app};
    feature->scroll(tab, -1, dockID);
    Tile folder{.source = Tile::Source::ofItem(DockItem{.kind = DockItemKind::folder}),
                .runningApp = app};
    feature->scroll(folder, -1, dockID);
    EXPECT_TRUE(actions.empty());
}

TEST_F(WindowsFeatureTest, StartingRegistersTheWindowSectionsOnce) {
    int registered = 0;
    // SetUp has already started a feature before this hook was in place, so the count covers just
    // the start inside reset.
    WindowSections::registration() = [&registered] { ++registered; };
    reset();
    // The hook is shared beyond this test and refers to a local variable, so it must be removed
    // before the test ends.
    WindowSections::registration() = nullptr;
    EXPECT_EQ(registered, 1);
}

TEST_F(WindowsFeatureTest, TheActivatorIsInstalledAtStartHeldWeaklyAndClearedAtShutdown) {
    host->settings_.clickOnActiveApp = ActiveAppClickAction::hide;
    ASSERT_TRUE(host->activator);
    press();
    // Works like handleClick, including its use of the press before it.
    EXPECT_TRUE(host->activator(appTile(), dockID, {.source = ActivationContext::Source::click}));
    // A copy outlasts the clearing at shutdown. Called once the feature is gone, it has to answer
    // false, which works only if the hook does not depend on the feature's lifetime.
    const auto activator = host->activator;
    feature->shutdown();
    EXPECT_FALSE(host->activator);
    feature.reset();
    EXPECT_FALSE(activator(appTile(), dockID, {.source = ActivationContext::Source::click}));
}

TEST_F(WindowsFeatureTest, PreviewNoticesComeOnceUntilPreviewsAreSwitchedOnAgain) {
    // Two rounds of two notices make four calls but two reports, so each notice has a memory of
    // its own.
    for (int i = 0; i < 2; ++i) {
        feature->explainMissingPreviewSources(dockID, false);
        feature->explainMissingPictures(dockID, false);
    }
    ASSERT_EQ(host->reports.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins.
    EXPECT_EQ(host->reports[0].rfind("Window previews are turned on, but Moorlane has none", 0),
              0u);
    EXPECT_EQ(host->reports[1].rfind("macOS did not deliver the windows of this app", 0), 0u);
    // Asked for explicitly: always answered.
    feature->explainMissingPictures(dockID, true);
    EXPECT_EQ(host->reports.size(), 3u);
    // Another change leaves the flags; switching previews on clears them.
    DockSettings off = host->settings_;
    off.windowPreviews = false;
    DockSettings other = off;
    other.scrollOnIcon = IconScrollAction::showHide;
    // Previews are off before and after, so neither notice is allowed again and the count stays at
    // 3.
    feature->settingsChanged(off, other);
    feature->explainMissingPreviewSources(dockID, false);
    EXPECT_EQ(host->reports.size(), 3u);
    DockSettings on = off;
    on.windowPreviews = true;
    // Going from off to on allows both notices once more: 3 reports become 5.
    feature->settingsChanged(off, on);
    feature->explainMissingPreviewSources(dockID, false);
    feature->explainMissingPictures(dockID, false);
    EXPECT_EQ(host->reports.size(), 5u);
}

TEST_F(WindowsFeatureTest, ATitleIsPutIntoANoticeAsWrittenEachTime) {
    Tile tile = appTile();
    // The title holds what a format string would treat as placeholders. It has to appear in the
    // text unchanged, so it must not be used as a format itself.
    tile.title = "50%@ of %n%d";
    feature->explainNoWindows(tile, dockID);
    feature->explainNoWindows(tile, dockID);
    feature->explainUnansweredWindowList(tile, dockID);
    ASSERT_EQ(host->reports.size(), 3u);
    EXPECT_EQ(host->reports[0], "macOS reported no windows for “50%@ of %n%d”.");
    EXPECT_EQ(host->reports[1], host->reports[0]);
    EXPECT_EQ(host->reports[2], "macOS did not return the window list for “50%@ of %n%d”. Try "
                                "again, or check the permissions under “Window previews” in "
                                "Settings.");
}

// The picture status follows the previews' in-process source: paused only while pictures are
// possible at all, published only on change, and resumed by "Try again".
TEST_F(WindowsFeatureTest, ThePictureStatusFollowsTheInProcessSource) {
    // The status is shared by the whole process, so it is set to a known value before watching and
    // again at the end.
    WindowPictureStatus &status = WindowPictureStatus::shared();
    status.isPaused.set(false);
    std::vector<bool> published;
    const platform::Subscription watching =
        status.isPaused.onChange([&](const bool &paused) { published.push_back(paused); });
    MachineState::forgetMemory();
    // Has to be stored before the source is made below, which then starts out paused.
    MachineState::set(true, MachineState::Key::screenCaptureDeclined);
    bool available = true;
    // Reads the local variable at each refresh, so changing it takes effect at the next refresh
    // and not before.
    feature->picturesAvailable = [&] { return available; };

    // Without the previews' source there is nothing to follow.
    feature->refreshPictureStatus();
    EXPECT_FALSE(status.isPaused.value());

    auto source = std::make_shared<ScreenCaptureKitSource>([this] { return now; });
    // Connecting the source brings the status up to date at once, without a separate refresh.
    feature->usePictureSource(source);
    EXPECT_TRUE(status.isPaused.value());
    // Nothing has changed since the source was connected, so this must not publish a second true.
    feature->refreshPictureStatus();
    available = false;
    feature->refreshPictureStatus();
    EXPECT_FALSE(status.isPaused.value()) << "paused only while pictures are possible";
    available = true;
    feature->refreshPictureStatus();

    // The retry resumes the source and lets the missing-pictures notice come once more.
    feature->explainMissingPictures(dockID, false);
    feature->explainMissingPictures(dockID, false);
    // Does three things: it resumes the source, clears the stored refusal and allows the notice
    // again. Of the three notice calls around it, the first and the last are reported.
    status.retry();
    EXPECT_FALSE(status.isPaused.value());
    EXPECT_FALSE(MachineState::boolean(MachineState::Key::screenCaptureDeclined));
    feature->explainMissingPictures(dockID, false);
    EXPECT_EQ(host->reports.size(), 2u);
    // After the leading false come the source being connected, pictures becoming unavailable,
    // becoming available again, and the retry.
    EXPECT_EQ(published, (std::vector<bool>{false, true, false, true, false}))
        << "each real change once, the unchanged refresh not at all";

    // A change inside the source reaches the status by itself.
    const RuntimeEnvironment saved = AppEnvironment::current();
    // Permission is granted both in the facts and in the simulated desktop, so the pause below
    // comes from the refused request and not from a missing permission.
    RuntimeFacts facts;
    facts.screenRecordingGranted = true;
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    sim.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.screenCaptureGranted = true; });
    sim.desktop->script().add(
        {.seam = "windowPictures", .name = "shareableWindows", .refuse = true});
    // The answer is ignored; what counts is that the refused request pauses the source and the
    // status follows without refreshPictureStatus being called.
    source->windows(42, [](auto) {});
    sim.time.runUntilIdle();
    EXPECT_TRUE(status.isPaused.value());

    // Once the feature is gone, the retry does nothing and the source no longer reaches it.
    feature.reset();
    status.retry();
    EXPECT_TRUE(source->isPaused());
    // The source is running again, but the status still says paused, because the link between them
    // ended with the feature.
    source->resume();
    EXPECT_TRUE(status.isPaused.value());
    status.isPaused.set(false);
    MachineState::forgetMemory();
    // Puts back the environment saved above, since it is shared with the tests that run
    // afterwards.
    AppEnvironment::setCurrent(saved);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

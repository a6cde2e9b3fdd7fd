// Hover previews of an application's windows over a real dock panel, the popover coordinator and
// the simulated desktop on virtual time: the hover timing and its states, blocking, pinned
// previews, dismissals, settings, loading and merging the window list, and the presentation's
// hold and layout.
#include "Moorlane/previews/WindowPreviewPanel.h"

#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/kit/ActionMenuItem.h"
#include "Moorlane/kit/KeyFocusController.h"
#include "Moorlane/previews/WindowPreviewViews.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "Moorlane/previews/WindowsHost.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/widgets/media/AppleEventMediaBridge.h"
#include "Moorlane/widgets/media/MediaBarView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Image.h"
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/AssistiveClient.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Controls.h"
#include "platform/windows/WindowSystem.h"
#include "tests/Moorlane/docks/PanelFixture.h"
#include "tests/Moorlane/previews/RecordingPreviews.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using App = WindowBackend::App;
using Window = WindowBackend::Window;
using Entry = WindowPreviewController::Entry;
using HoverKind = WindowPreviewController::Machine::State::Kind;

// Drives the real preview controller and the feature that routes the pointer to it, with each
// outside answer held back until a test gives it. Pointer moves start a hover or a pinned request,
// the request asks for the window list and the pictures, and the merged answer appears in a panel
// held by the popover coordinator. The doubles keep the callbacks they are given, so a test
// decides the order of the answers and can let one arrive too late. Delays run on virtual time,
// while measured durations come from a separate wall clock. The last part swaps the controller for
// a recording double and checks the routing alone.
struct PreviewHost final : WindowsHost {
    // Points at the fixture's own settings without owning them, so a test that edits those changes
    // what the host reports at once.
    DockSettings *settings_ = nullptr;
    PopoverCoordinator *coordinator = nullptr;
    // The current controller of each dock. Replacing or erasing an entry turns the older
    // controller into one that gets no previews.
    std::map<Uuid, std::shared_ptr<DockPanelController>> bars;
    std::vector<DisplayInfo> displays_;
    // The availability of pictures and of the window list vary separately, because a preview is
    // possible with either of them.
    Availability pictures = Availability::available();
    Availability list = Availability::available();
    std::optional<RenderContext> render;
    // Answers whether the content from the time of the request is still on show; false stands for
    // a tab switch during the load.
    bool stillShowing = true;
    std::vector<std::string> reports;

    bool runtimeAccessGranted() const override { return true; }
    std::uint64_t runtimeAccessGeneration() const override { return 1; }
    const DockSettings *settings() const override { return settings_; }
    Availability availability(Capability) const override { return Availability::available(); }
    // Only the two capabilities that previews draw on can be changed by a test; the others count
    // as available.
    Availability usable(Capability capability) const override {
        if (capability == Capability::windowPictures) {
            return pictures;
        }
        return capability == Capability::windowList ? list : Availability::available();
    }
    std::vector<std::string> launched;
    // The tile's title is the record, and a launch that hides others gets a suffix, so comparing
    // with the plain title also proves that nothing was hidden.
    void launch(const Tile &tile, const Uuid &, bool hidingOthers) override {
        launched.push_back(tile.title + (hidingOthers ? " hiding others" : ""));
    }
    void report(const std::string &text, const std::optional<Uuid> &) override {
        reports.push_back(text);
    }
    void setAppActivator(AppActivator) override {}
    // Gives null for a dock that is not in the map, which is how tests make a bar stale or
    // unknown.
    std::shared_ptr<DockPanelController> controller(const Uuid &dockID) const override {
        const auto found = bars.find(dockID);
        return found == bars.end() ? nullptr : found->second;
    }
    PopoverCoordinator *popovers() const override { return coordinator; }
    std::vector<std::string> pages;
    void showSettingsPage(const std::string &page) override { pages.push_back(page); }
    std::vector<DisplayInfo> displays() const override { return displays_; }
    // Empty unless a test sets it; the test of changed content supplies one.
    std::optional<RenderContext> renderContext(const Uuid &) const override { return render; }
    bool stillShows(const RenderContext &) const override { return stillShowing; }
};

// Lists windows when the test answers.
struct PictureSource final : WindowImageSource {
    using Picture = std::shared_ptr<const platform::Image>;
    // The process ids stay here after an answer, while the callbacks below are used up by it.
    std::vector<std::int32_t> asked;
    std::vector<std::function<void(std::optional<std::vector<ImageSourceWindow>>)>> pending;

    void windows(std::int32_t pid,
                 std::function<void(std::optional<std::vector<ImageSourceWindow>>)> done) override {
        asked.push_back(pid);
        pending.push_back(std::move(done));
    }
    struct Capture {
        WindowImageToken token;
        Size size;
        std::function<void(Picture)> done;
    };
    // Holds running and finished captures alike until drained; a finished one is known by its
    // empty callback.
    std::vector<Capture> captures;

    void image(const WindowImageToken &token, Size size,
               std::function<void(Picture)> done) override {
        captures.push_back({token, size, std::move(done)});
    }
    // The windows asked for, in order.
    std::vector<std::uint32_t> capturedIDs() const {
        // Includes captures that have finished, so the list grows in the order in which they were
        // started.
        std::vector<std::uint32_t> ids;
        for (const Capture &capture : captures) {
            ids.push_back(capture.token.windowID);
        }
        return ids;
    }
    // Marks the capture as finished by taking its callback, and only then calls it. The callback
    // may start the next capture, which adds to the vector and can move its elements, so nothing
    // in the vector is touched after the call.
    void finishCapture(std::size_t at, Picture picture) {
        auto done = std::exchange(captures[at].done, nullptr);
        done(std::move(picture));
    }
    // Every capture still waiting answers without a picture; then they are forgotten.
    void drain() {
        // The size is read again on every round, because an empty answer can start the next
        // waiting capture, which then has to be answered too.
        for (std::size_t i = 0; i < captures.size(); ++i) {
            if (captures[i].done) {
                finishCapture(i, nullptr);
            }
        }
        captures.clear();
    }
    bool isPaused() const override { return false; }
    void resume() override {}
    void answer(std::optional<std::vector<ImageSourceWindow>> listed) {
        // The waiting callbacks are taken out first, so a listing that one of them asks for waits
        // for the next answer instead of joining this loop.
        auto waiting = std::exchange(pending, {});
        for (auto &done : waiting) {
            done(listed);
        }
    }
};

// Answers reads and commands when the test says.
struct MediaDouble final : MediaPlayerBridge {
    std::vector<std::function<void(MediaNowPlaying)>> reads;
    // Each command is kept with its callback, so a test can look at the bar between the command
    // and its confirmation.
    std::vector<std::pair<MediaCommand, std::function<void(std::optional<MediaControlFailure>)>>>
        sent;

    void send(MediaCommand command, MediaPlayer, std::int32_t,
              std::function<void(std::optional<MediaControlFailure>)> done) override {
        sent.emplace_back(command, std::move(done));
    }
    void nowPlaying(MediaPlayer, std::int32_t, std::function<void(MediaNowPlaying)> done) override {
        reads.push_back(std::move(done));
    }
    void read(const MediaNowPlaying &now) {
        // Taken out before the calls, so a read asked for by a callback stays waiting for the
        // test.
        auto waiting = std::exchange(reads, {});
        for (auto &done : waiting) {
            done(now);
        }
    }
};

// Any other tile popover, blocking hover previews.
class OtherPopover final : public DockPopover {
  public:
    DockPopoverPanel &panel() override { return panel_; }
    bool blocksHoverPreviews() const override { return true; }
    void willPresent(const PopoverAnchor &) override {}
    void didDismiss(PopoverDismissReason) override {}
    bool staysOpenAcrossRebuilds() const override { return false; }

  private:
    DockPopoverPanel panel_;
};

// The default frame is the same as that of the picture windows below, so a pair built with
// defaults lies in one place.
Window listedWindow(std::string title, Rect frame = {{0, 0}, {400, 300}}, bool minimized = false) {
    return Window{.title = std::move(title), .isMinimized = minimized, .frame = frame};
}

ImageSourceWindow pictureWindow(std::uint32_t id, std::string title,
                                Rect frame = {{0, 0}, {400, 300}}, bool onScreen = true) {
    return {.token = {id}, .title = std::move(title), .frame = frame, .isOnScreen = onScreen};
}

// Fixture with a laid-out bar, two running applications and a started feature. The switches among
// its members are read by the lambdas when they are called, so a test can flip them at any point.
class WindowPreviewTest : public testing::PanelFixture {
  protected:
    // The order matters: settings and tiles are filled in first, then the host learns of the bar,
    // the pass lays out the changed tiles, and the feature starts last, when all it asks about is
    // in place.
    void SetUp() override {
        PanelFixture::SetUp();
        settings.windowPreviews = true;
        settings.windowPreviewDelay = 0.5;
        atlas = app.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        globe = app.desktop->launch({.pid = 43, .bundleID = "org.example.globe"});
        // The third tile is left without a running application, so tests can use it where no
        // preview is possible.
        tiles[0].runningApp = atlas;
        tiles[1].runningApp = globe;
        // A second tile of the same application as the tile at index 1, but with a source of its
        // own, so the two have different keys.
        tiles[3] =
            Tile{.source = Tile::Source::ofRunning(globe), .title = "Globe 2", .runningApp = globe};
        windowsHost->settings_ = &settings;
        windowsHost->coordinator = &coordinator;
        windowsHost->bars[dockID] = controller();
        pass();
        makeFeature();
    }

    // With `make`, hover previews of the test's own in place of the controller.
    void makeFeature(WindowsFeature::MakePreviews make = {}) {
        WindowBackend backend;
        // Reads the member on each call, so a test can take the window list away after the start.
        backend.canControlWindows = [this] { return canControl; };
        // Nothing answers by itself: the callback is stored, and the size of the store tells how
        // many lists were asked for.
        backend.windows = [this](const App &, std::function<void(std::vector<Window>)> done) {
            lists.push_back(std::move(done));
        };
        backend.isActive = [](const App &) { return false; };
        backend.isHidden = [this](const App &) { return hiddenApp; };
        // Raising, closing and minimising write into one log, so a test sees their order as well
        // as their number.
        backend.raise = [this](const Window &window, const App &) {
            actions.push_back("raise " + window.title);
        };
        backend.close = [this](const Window &window) {
            actions.push_back("close " + window.title);
        };
        backend.setMinimized = [this](const Window &window, bool minimized) {
            actions.push_back((minimized ? "minimize " : "restore ") + window.title);
        };
        // The lambda ignores the manager it is given and returns the test's host, which is why the
        // feature can be started with a null manager.
        feature = std::make_shared<WindowsFeature>(
            [this](const std::shared_ptr<DockManager> &) { return windowsHost; }, backend,
            std::function<double()>{},
            WindowPreviewSources{
                .imageSource = pictures,
                .helperImageSource = helperPictures,
                .wallClock = [this] { return wall; },
                .debugLog = [this](const std::string &line) { debug.push_back(line); },
                .lowPowerMode = [this] { return lowPower; },
                .mediaBridge = media});
        feature->picturesAvailable = [this] { return picturesOK; };
        feature->pressedMouseButtons = [this] { return buttons; };
        // Has to be set before the start, because the start is when the feature makes its
        // previews.
        if (make) {
            feature->makePreviews = std::move(make);
        }
        feature->start(nullptr);
    }

    // The cast holds only while the feature made its own controller. After makeFeature got a maker
    // for other previews, this must not be called.
    WindowPreviewController &previews() {
        return static_cast<WindowPreviewController &>(*feature->previews());
    }
    std::shared_ptr<DockPanelController> bar() { return controller(); }
    std::string keyOf(const Tile &tile) { return WindowPreviewController::key(dockID, tile); }
    // Answers each list request that is waiting, also one that a newer hover has overtaken. A test
    // that wants a single request answered takes the callback out itself.
    void answerLists(const std::vector<Window> &windows) {
        auto waiting = std::exchange(lists, {});
        for (auto &done : waiting) {
            done(windows);
        }
    }
    // Both sources answer with one window each, matched, and the load completes.
    void answer(int windowCount = 2) {
        // The pictures have no titles, so they can only be matched by their frames. Window i lies
        // at x = 100 i, so two windows get x = 0 and x = 100 and the picture ids 10 and 11.
        std::vector<Window> listed;
        std::vector<ImageSourceWindow> listedPictures;
        for (int i = 0; i < windowCount; ++i) {
            const Rect frame{{100.0 * i, 100}, {400, 300}};
            listed.push_back(listedWindow("Window " + std::to_string(i), frame));
            listedPictures.push_back(pictureWindow(static_cast<std::uint32_t>(10 + i), "", frame));
        }
        // The load completes once both sources have answered; the idle run then carries out what
        // was queued for it.
        answerLists(listed);
        pictures->answer(listedPictures);
        app.time.runUntilIdle();
    }
    // Rests on the tile until its preview shows.
    void showHovered(const Tile &tile) {
        // Leaves the preview open with its captures still waiting, so tests about pictures finish
        // or drain those themselves.
        previews().hover(tile, bar());
        app.time.advance(settings.windowPreviewDelay);
        answer();
    }
    // Asks both sides, because the controller's record and the coordinator's current popover have
    // to agree for a panel to count as shown.
    bool isShown() {
        return previews().shown().has_value() && coordinator.current().get() == &previews();
    }
    // Counts holds by their reason, so holds that other features put on the same bar do not
    // disturb the number.
    std::size_t previewHolds() {
        std::size_t held = 0;
        for (const auto &[token, reason] : bar()->extraHolds) {
            held += reason == WindowPreviewController::holdReason ? 1 : 0;
        }
        return held;
    }

    // Declared before the coordinator, which is constructed with it.
    KeyFocusController keyFocus;
    PopoverCoordinator coordinator{keyFocus};
    std::shared_ptr<PreviewHost> windowsHost = std::make_shared<PreviewHost>();
    std::shared_ptr<PictureSource> pictures = std::make_shared<PictureSource>();
    // A source of its own, so that a test can tell which of the two was asked.
    std::shared_ptr<PictureSource> helperPictures = std::make_shared<PictureSource>();
    std::shared_ptr<MediaDouble> media = std::make_shared<MediaDouble>();
    std::shared_ptr<WindowsFeature> feature;
    App atlas;
    App globe;
    bool canControl = true;
    bool picturesOK = true;
    bool hiddenApp = false;
    bool lowPower = false;
    std::vector<std::string> actions;
    std::uint32_t buttons = 0;
    // Seconds on a clock that moves only when a test adds to it, independent of the virtual time.
    // It feeds the durations in the debug lines.
    double wall = 1000;
    std::vector<std::string> debug;
    std::vector<std::function<void(std::vector<Window>)>> lists;
};

// Follows one hover through its states, from pending to showing to lingering and back, and checks
// on the way what the bar is made to hold.
TEST_F(WindowPreviewTest, RestingOnATileShowsItsPreviewAfterTheDelayAndLeavingClosesIt) {
    EXPECT_TRUE(previews().hover(tiles[0], bar()));
    EXPECT_EQ(previews().machine().state().kind, HoverKind::pending);
    EXPECT_TRUE(previews().hasDeadline());
    // The delay is 0.5 s, so at 0.49 s no source may have been asked.
    app.time.advance(0.49);
    EXPECT_TRUE(lists.empty());
    app.time.advance(0.01);
    // Both sources are asked before either answers.
    ASSERT_EQ(lists.size(), 1U);
    EXPECT_EQ(pictures->asked, std::vector<std::int32_t>{42});
    // The in-process source is in use here, so the helper source stays out of it.
    EXPECT_TRUE(helperPictures->asked.empty());
    EXPECT_FALSE(previews().shown());
    answer();
    ASSERT_TRUE(isShown());
    EXPECT_EQ(previews().shown()->key, keyOf(tiles[0]));
    EXPECT_EQ(previews().shown()->entries.size(), 2U);
    // The hold keeps the bar in place under its preview; exactly one is expected, since a second
    // would outlive the panel.
    EXPECT_EQ(previewHolds(), 1U);
    EXPECT_TRUE(bar()->suppressesLabel);
    EXPECT_TRUE(previews().surface().panel.sharedWindow()->isVisible());
    EXPECT_EQ(previews().surface().panel.sharedWindow()->title(), "Windows of App 0");
    EXPECT_EQ(previews().surface().panel.sharedWindow()->sharingType(),
              platform::WindowSharing::readOnly);
    // A hover preview must leave the keyboard where it is, unlike a pinned one.
    EXPECT_FALSE(previews().surface().panel.sharedWindow()->isKey());

    // Off the tiles: the preview lingers 0.3 s, then closes and lets go of the bar.
    const std::uint64_t before = previews().generation();
    previews().hover(std::nullopt, bar());
    EXPECT_EQ(previews().machine().state().kind, HoverKind::lingering);
    app.time.advance(0.29);
    EXPECT_TRUE(isShown());
    app.time.advance(0.01);
    EXPECT_FALSE(previews().shown());
    EXPECT_EQ(coordinator.current(), nullptr);
    EXPECT_FALSE(previews().surface().panel.sharedWindow()->isVisible());
    EXPECT_EQ(previewHolds(), 0U);
    EXPECT_FALSE(bar()->suppressesLabel);
    // The generation has to grow when the preview ends, so that work begun for the old panel can
    // be recognised as outdated.
    EXPECT_GT(previews().generation(), before);

    // Back within 0.6 s of that end: shown without the delay.
    app.time.advance(0.5);
    previews().hover(tiles[0], bar());
    EXPECT_EQ(previews().machine().state().kind, HoverKind::showing);
    // The earlier request was used up by its answer, so this one is new and went out without the
    // delay.
    EXPECT_EQ(lists.size(), 1U);
}

// Three tiles in a row: the first is shown, the second is overtaken while it loads, and the third
// has to win although the second answers before it.
TEST_F(WindowPreviewTest, MovingToAnotherTileSwitchesAtOnceAndDropsTheEarlierAnswer) {
    showHovered(tiles[0]);
    ASSERT_TRUE(isShown());

    previews().hover(tiles[1], bar());
    // The first tile's panel stays until the new list arrives.
    EXPECT_EQ(previews().shown()->key, keyOf(tiles[0]));
    ASSERT_EQ(lists.size(), 1U);
    // Takes the second tile's request out of the store, so that it can be answered on its own
    // after the third hover.
    auto firstList = std::exchange(lists, {});
    // A third tile overtakes the second: only its answer shows.
    previews().hover(tiles[3], bar());
    firstList.front()({listedWindow("Late")});
    // Removes the second tile's unanswered picture request, which leaves the third tile's as the
    // only one for the answer below.
    pictures->pending.erase(pictures->pending.begin());
    answer(3);
    ASSERT_TRUE(isShown());
    EXPECT_EQ(previews().shown()->key, keyOf(tiles[3]));
    // The late list had one window and the third tile's has three, so the number shows whose
    // answer was used.
    EXPECT_EQ(previews().shown()->entries.size(), 3U);
    // One hold, carried over on the same bar.
    EXPECT_EQ(previewHolds(), 1U);
}

// The pointer crosses the gap between bar and panel: 0.2 s of the 0.3 s linger pass before it
// reaches the panel.
TEST_F(WindowPreviewTest, TheTripIntoThePanelKeepsThePreview) {
    showHovered(tiles[0]);
    previews().hover(std::nullopt, bar());
    app.time.advance(0.2);
    previews().panelHover(true);
    // Well past the linger, so only the pointer inside the panel can be what keeps it open.
    app.time.advance(1);
    EXPECT_TRUE(isShown());
    // Leaving the panel starts a full linger of 0.3 s; the earlier 0.2 s do not count.
    previews().panelHover(false);
    app.time.advance(0.3);
    EXPECT_FALSE(previews().shown());
}

TEST_F(WindowPreviewTest, WhatBlocksAPreviewOnABar) {
    // Another popover that blocks previews.
    auto other = std::make_shared<OtherPopover>();
    coordinator.present(other, {.dockID = dockID}, false);
    // Refused before the state machine is involved, which is why its state is still idle below.
    EXPECT_FALSE(previews().hover(tiles[0], bar()));
    EXPECT_EQ(previews().machine().state().kind, HoverKind::idle);
    coordinator.dismiss(PopoverDismissReason::programmatic);

    // A hold of another feature on the bar (a stack panel, edit mode, keyboard navigation).
    const Uuid stack = bar()->hold("stack");
    EXPECT_FALSE(previews().hover(tiles[0], bar()));
    // Ended at once, or it would also block the hover that follows and hide the point of that
    // check.
    bar()->endHold(stack);

    // The preview's own hold does not block the next tile of the bar.
    showHovered(tiles[0]);
    EXPECT_TRUE(previews().hover(tiles[1], bar()));

    // Tiles that are never previewed.
    Tile tabChoice{.source = Tile::Source::tabSelection(), .runningApp = atlas};
    // The application of this tile is running, so the refusal comes from the kind of tile alone.
    EXPECT_FALSE(previews().canPreview(tabChoice));
    Tile folder{.source =
                    Tile::Source::ofItem(DockItem::link(Url::parse("https://example.org").value())),
                .runningApp = atlas};
    EXPECT_FALSE(previews().canPreview(folder));
    EXPECT_FALSE(previews().canPreview(tiles[2])); // not running
    EXPECT_TRUE(previews().canPreview(tiles[3]));  // a running application without an item
}

// Either source is enough, but the setting has to be on in any case.
TEST_F(WindowPreviewTest, PreviewsNeedTheSettingAndOneSource) {
    struct Case {
        bool setting;
        Availability pictures;
        Availability list;
        bool previewable;
    };
    const Availability off = Availability::unavailable(Unavailability::systemRefused);
    // A permission that can still be asked for counts as a possible source, unlike an outright
    // refusal; the fourth row relies on this difference.
    const Availability asks = Availability::needsPermission(Permission::screenRecording);
    const Case cases[] = {
        {true, Availability::available(), Availability::available(), true},
        {false, Availability::available(), Availability::available(), false},
        {true, off, Availability::available(), true},
        {true, asks, off, true},
        {true, off, off, false},
    };
    for (const Case &each : cases) {
        // The host hands out this same settings object, so the change is seen without telling the
        // feature.
        settings.windowPreviews = each.setting;
        windowsHost->pictures = each.pictures;
        windowsHost->list = each.list;
        EXPECT_EQ(previews().canPreview(tiles[0]), each.previewable);
    }
}

// Two bars share one hover, and an empty spot on one of them must not end what began on the other.
TEST_F(WindowPreviewTest, ASpotOfAnotherBarLeavesTheHoverOfTheFirst) {
    const Uuid otherDock = *settings.addDock(display, DockEdge::left);
    auto other = std::make_shared<DockPanelController>(otherDock, host());
    other->update(screen, *settings.dock(otherDock), tiles, settings, false);
    windowsHost->bars[otherDock] = other;

    previews().hover(tiles[0], bar());
    // The second bar does not own the hover, so its empty spot is refused and the first bar's
    // delay runs on.
    EXPECT_FALSE(previews().hover(std::nullopt, other));
    EXPECT_EQ(previews().machine().state().kind, HoverKind::pending);
    EXPECT_EQ(previews().hoverOwner(), bar());

    // A bar that is not the manager's current one for its dock gets no preview: the expected
    // show resets the machine.
    windowsHost->bars.erase(dockID);
    app.time.advance(0.5);
    // The delay ran out, but no list was asked for, because the bar is checked before the loading
    // starts.
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(previews().machine().state().kind, HoverKind::idle);
}

TEST_F(WindowPreviewTest, APinnedPreviewTakesTheKeyboardBlocksOthersAndClosesWhenNoLongerKey) {
    previews().showPinned(tiles[0], bar());
    // A pinned request asks at once, without the hover delay.
    ASSERT_EQ(lists.size(), 1U);
    answer();
    ASSERT_TRUE(isShown());
    EXPECT_TRUE(previews().pinned());
    EXPECT_TRUE(previews().blocksHoverPreviews());
    EXPECT_TRUE(previews().surface().panel.sharedWindow()->isKey());
    // The pointer is ignored.
    EXPECT_FALSE(previews().hover(tiles[1], bar()));
    // For a hover preview this would start the linger; the second that follows is longer than the
    // 0.3 s it would take to close.
    previews().panelHover(false);
    app.time.advance(1);
    EXPECT_TRUE(isShown());

    // Another window takes the key: the preview closes after the key change has settled.
    auto elsewhere = app.record->windows->makeWindow({.level = 0});
    // The window has to agree to become key, or the preview would not lose the keyboard and the
    // test would show nothing.
    elsewhere->setCanBecomeKey([] { return true; });
    elsewhere->setFrame({{500, 500}, {100, 100}}, false);
    elsewhere->orderFrontRegardless();
    elsewhere->makeKey();
    // The closing is put off until the key change is over, so the queue has to run before it can
    // be seen.
    app.time.runUntilIdle();
    EXPECT_FALSE(previews().shown());
    EXPECT_FALSE(previews().pinned());
    // A pinned preview's end suppresses nothing: the tile under the pointer previews again.
    EXPECT_TRUE(previews().hover(tiles[0], bar()));
}

// Goes through reasons of dismissal for hovered and pinned previews. The state left behind must be
// the same for each: nothing shown, nothing pinned, no hold and an idle machine.
TEST_F(WindowPreviewTest, EveryDismissReason) {
    struct Case {
        PopoverDismissReason reason;
        bool pinned;
    };
    const Case cases[] = {{PopoverDismissReason::clickOutside, false},
                          {PopoverDismissReason::escape, true},
                          {PopoverDismissReason::replaced, true},
                          {PopoverDismissReason::dockClosed, false}};
    for (const Case &each : cases) {
        if (each.pinned) {
            previews().showPinned(tiles[0], bar());
            answer();
        } else {
            showHovered(tiles[0]);
        }
        ASSERT_TRUE(isShown());
        coordinator.dismiss(each.reason);
        EXPECT_FALSE(previews().shown());
        EXPECT_FALSE(previews().pinned());
        EXPECT_EQ(previewHolds(), 0U);
        EXPECT_EQ(previews().machine().state().kind, HoverKind::idle);
        // A closed dock takes its bar with it, so here the remembered tile and the bar that owned
        // the hover have to go too.
        if (each.reason == PopoverDismissReason::dockClosed) {
            EXPECT_FALSE(previews().candidate());
            EXPECT_EQ(previews().hoverOwner(), nullptr);
        }
        // Away from the tiles, so that the next case starts afresh.
        previews().hover(std::nullopt, bar());
        // Longer than the 0.6 s in which a new hover shows without delay, so the next round waits
        // its full time again.
        app.time.advance(1);
    }
}

// The key of the preview stays the same while its tile changes place, and that key is how the
// rebuilt bar finds it.
TEST_F(WindowPreviewTest, ARebuiltBarShowsThePreviewAgainOrClosesIt) {
    previews().showPinned(tiles[0], bar());
    answer();
    ASSERT_TRUE(isShown());
    app.time.advance(0.2);
    // The tile moved: shown again at its new place, still pinned, without a fade.
    std::swap(tiles[0], tiles[1]);
    // The bar has to be laid out with the new order before the coordinator hears of the change,
    // since the preview looks for its tile on the bar.
    pass();
    coordinator.barChanged(dockID, false);
    EXPECT_TRUE(isShown());
    EXPECT_TRUE(previews().pinned());
    EXPECT_EQ(previews().surface().panel.sharedWindow()->alpha(), 1);
    // Showing it again must take over the old hold rather than add one.
    EXPECT_EQ(previewHolds(), 1U);

    // The tile is gone: closed.
    tiles.erase(tiles.begin() + 1);
    // The swap above put the previewed tile at index 1, so it was this tile that the erase
    // removed.
    pass();
    coordinator.barChanged(dockID, false);
    EXPECT_FALSE(previews().shown());
    EXPECT_FALSE(previews().pinned());
    EXPECT_EQ(previewHolds(), 0U);
}

// Without this rule a preview dismissed by the user would come straight back, because the pointer
// still rests on its tile.
TEST_F(WindowPreviewTest, ADismissalKeepsTheTileAwayUntilThePointerWasElsewhere) {
    showHovered(tiles[0]);
    previews().dismiss();
    EXPECT_FALSE(previews().shown());
    // Still the candidate, but the machine keeps it away.
    EXPECT_TRUE(previews().hover(tiles[0], bar()));
    EXPECT_EQ(previews().machine().state().kind, HoverKind::idle);
    app.time.advance(1);
    EXPECT_TRUE(lists.empty());
    // An empty spot in between is enough to lift the rule; no time has to pass.
    previews().hover(std::nullopt, bar());
    previews().hover(tiles[0], bar());
    EXPECT_EQ(previews().machine().state().kind, HoverKind::pending);

    // A dismissal with nothing shown drops the load under way.
    app.time.advance(0.5);
    ASSERT_EQ(lists.size(), 1U);
    // The list request is out and nothing is on screen. The dismissal has to make its answer void,
    // which the next two lines check.
    previews().dismiss();
    answer();
    EXPECT_FALSE(previews().shown());
}

TEST_F(WindowPreviewTest, SettingsChangesReachTheHoverAndTheCache) {
    // The feature is told after the edit, so that the delay takes effect for the next hover.
    settings.windowPreviewDelay = 0;
    feature->settingsChanged(settings, settings);
    previews().hover(tiles[0], bar());
    // No delay: the list is asked at once.
    EXPECT_EQ(lists.size(), 1U);
    answer();
    ASSERT_TRUE(isShown());

    // An entry without a picture is enough, since only the number of entries is looked at.
    previews().cache().store(nullptr, {10}, previews().now());
    DockSettings same = settings;
    feature->settingsChanged(settings, same);
    // Settings that are equal must not cost the stored pictures.
    EXPECT_EQ(previews().cache().count(), 1U);
    DockSettings larger = settings;
    larger.windowPreviewSize = 300;
    feature->settingsChanged(settings, larger);
    // Stored pictures were made for the old cell size, so a new size throws them away, while the
    // open panel stays.
    EXPECT_EQ(previews().cache().count(), 0U);
    EXPECT_TRUE(isShown());

    previews().cache().store(nullptr, {10}, previews().now());
    DockSettings off = larger;
    off.windowPreviews = false;
    // The host reads this object, so it has to hold the new value before the feature is told of
    // the change.
    settings = off;
    feature->settingsChanged(larger, off);
    EXPECT_FALSE(previews().shown());
    EXPECT_EQ(previews().cache().count(), 0U);
}

// A list that does not come may hold up a preview for one second; after that the pictures alone
// have to do.
TEST_F(WindowPreviewTest, TheListWaitsOneSecondAtMost) {
    previews().showPinned(tiles[0], bar());
    pictures->answer(std::vector<ImageSourceWindow>{pictureWindow(7, "Only picture")});
    app.time.advance(0.99);
    EXPECT_FALSE(previews().shown());
    app.time.advance(0.01);
    app.time.runUntilIdle();
    ASSERT_TRUE(isShown());
    ASSERT_EQ(previews().shown()->entries.size(), 1U);
    // With no list there is no window to act on, only the token that the picture source gave.
    EXPECT_FALSE(previews().shown()->entries[0].window);
    EXPECT_EQ(previews().shown()->entries[0].token, WindowImageToken{7});
    // The list arriving later changes nothing.
    answerLists({listedWindow("A"), listedWindow("B")});
    app.time.runUntilIdle();
    EXPECT_EQ(previews().shown()->entries.size(), 1U);
    // A single line, so the late list was not counted as another load. It reports -1 for a source
    // that had not answered, and 0.0 ms because the wall clock did not move.
    ASSERT_EQ(debug.size(), 1U);
    EXPECT_EQ(debug[0], "window list: -1 by accessibility, 1 by image source, 0.0 ms");
}

TEST_F(WindowPreviewTest, AnswersForChangedContentAreDropped) {
    // The context is taken at the request and compared at the answer, so it must be set before the
    // preview is asked for.
    windowsHost->render = shownContext();
    previews().showPinned(tiles[0], bar());
    wall += 0.0125;
    windowsHost->stillShowing = false; // a tab switch meanwhile
    answer();
    EXPECT_FALSE(previews().shown());
    // The stale answer is dropped before it is logged, which leaves the log empty for the second
    // half.
    EXPECT_TRUE(debug.empty());

    windowsHost->stillShowing = true;
    previews().showPinned(tiles[0], bar());
    wall += 0.0125;
    answer();
    EXPECT_TRUE(isShown());
    ASSERT_EQ(debug.size(), 1U);
    // The time runs from the request to the answer on the wall clock: 0.0125 s is 12.5 ms.
    EXPECT_EQ(debug[0], "window list: 2 by accessibility, 2 by image source, 12.5 ms");
}

// Covers when an empty result is told to the user. A pinned request was made on purpose and always
// gets an explanation here, whereas a hover stays quiet with one exception.
TEST_F(WindowPreviewTest, EmptyAnswersAreExplainedOnlyToAPinnedRequest) {
    struct Case {
        bool pinned;
        bool canList;
        bool canPicture;
        bool listAnswers;
        bool picturesAnswer;
        // How many notices this row alone should produce; the list of notices is emptied before
        // each row.
        std::size_t reports;
    };
    const Case cases[] = {
        // Answered but empty.
        {false, true, true, true, true, 0},
        {true, true, true, true, true, 1},
        // Nobody answered, pictures asked: told, and for a hover only once.
        {false, true, true, false, false, 1},
        {false, true, true, false, false, 0},
        // Nobody answered, pictures not asked.
        {false, true, false, false, false, 0},
        {true, true, false, false, false, 1},
        // Neither source can be asked.
        {true, false, false, false, false, 1},
    };
    // The rows share one fixture and their order counts. The third and fourth have the same input
    // but expect 1 and then 0, because the hover notice is given once.
    for (const Case &each : cases) {
        windowsHost->reports.clear();
        canControl = each.canList;
        picturesOK = each.canPicture;
        if (each.pinned) {
            previews().showPinned(tiles[0], bar());
        } else {
            previews().hover(tiles[0], bar());
            app.time.advance(0.5);
        }
        // A row without this answer leaves the list waiting until its one-second limit.
        if (each.listAnswers) {
            answerLists({});
        }
        // An empty list means that there are no windows, an absent one that the source could not
        // tell. Where pictures were not asked for, nothing is waiting and the call has no effect.
        pictures->answer(each.picturesAnswer ? std::optional<std::vector<ImageSourceWindow>>(
                                                   std::vector<ImageSourceWindow>{})
                                             : std::nullopt);
        // Covers the one-second limit for a list that was not answered.
        app.time.advance(1);
        // The pointer difference is the index of the row, printed when the expectation fails.
        EXPECT_EQ(windowsHost->reports.size(), each.reports) << &each - cases;
        EXPECT_FALSE(previews().shown());
        EXPECT_FALSE(previews().pinned());
        // Drops a request left unanswered by this row, so the next row does not answer it by
        // mistake.
        lists.clear();
        previews().dismiss();
        previews().hover(std::nullopt, bar());
        app.time.advance(1);
    }
}

// The merge is a static function of two optional lists, so it can be checked without a panel. An
// absent list and an empty one lead to different results.
TEST_F(WindowPreviewTest, MergingTheTwoLists) {
    const Rect a{{0, 0}, {400, 300}};
    const Rect b{{500, 0}, {400, 300}};
    // Lies apart from the other two frames and differs in size, so its pictures cannot be matched
    // with a listed window.
    const Rect c{{0, 500}, {300, 300}};
    struct Case {
        std::optional<std::vector<Window>> listed;
        std::optional<std::vector<ImageSourceWindow>> pictures;
        // title, minimised, has window, token (0: none)
        std::vector<std::tuple<std::string, bool, bool, std::uint32_t>> entries;
    };
    // In the third case picture 1 joins the listed window with its frame, picture 3 is added
    // because it is off screen and has a title, and picture 4 is left out because it has none.
    const std::vector<Case> cases = {
        // The list only.
        {std::vector<Window>{listedWindow("Mail", a), listedWindow("Draft", b, true)},
         std::nullopt,
         {{"Mail", false, true, 0}, {"Draft", true, true, 0}}},
        // Pictures only.
        {std::nullopt,
         std::vector<ImageSourceWindow>{pictureWindow(1, "Mail", a), pictureWindow(2, "", b)},
         {{"Mail", false, false, 1}, {"", false, false, 2}}},
        // Both: a listed window without a picture, and an off-screen picture after the list.
        {std::vector<Window>{listedWindow("Mail", a), listedWindow("", b)},
         std::vector<ImageSourceWindow>{pictureWindow(1, "Mail", a),
                                        pictureWindow(3, "Elsewhere", c, false),
                                        pictureWindow(4, "", c, false)},
         {{"Mail", false, true, 1}, {"", false, true, 0}, {"Elsewhere", false, false, 3}}},
        // An empty list stays a list: pictures on screen are not added.
        {std::vector<Window>{}, std::vector<ImageSourceWindow>{pictureWindow(1, "Mail", a)}, {}},
    };
    for (const Case &each : cases) {
        const std::vector<Entry> merged =
            WindowPreviewController::merge(each.listed, each.pictures);
        // Flattens each entry into the four values that the table states; token 0 stands for an
        // entry without a picture.
        std::vector<std::tuple<std::string, bool, bool, std::uint32_t>> seen;
        for (const Entry &entry : merged) {
            seen.emplace_back(entry.title, entry.isMinimized, entry.window.has_value(),
                              entry.token ? entry.token->windowID : 0);
        }
        EXPECT_EQ(seen, each.entries);
    }

    // More windows than a preview takes, to reach the limit.
    std::vector<Window> many;
    for (int i = 0; i < 80; ++i) {
        many.push_back(listedWindow("W" + std::to_string(i), {{i * 10.0, 0}, {100, 100}}));
    }
    const std::vector<Entry> cut = WindowPreviewController::merge(many, std::nullopt);
    // The cut keeps the first 64 of the 80 in their order, so the last one is number 63, counted
    // from 0.
    ASSERT_EQ(cut.size(), 64U);
    EXPECT_EQ(cut.back().title, "W63");
}

TEST_F(WindowPreviewTest, TheBarRectangleGrowsByTheMagnifiedTiles) {
    // Taken first, because the expectations below all add to this plain rectangle.
    const Rect base = bar()->barFrame;
    bar()->effectiveMagnifiedSize.reset();
    EXPECT_EQ(WindowPreviewController::previewBarFrame(*bar()), base);
    const double icon = bar()->barView().metrics()->iconSize;
    // Set relative to the current icon size, so the rectangle must grow by exactly 30 whatever
    // that size is.
    bar()->effectiveMagnifiedSize = icon + 30;
    EXPECT_EQ(WindowPreviewController::previewBarFrame(*bar()),
              (Rect{base.origin, {base.width(), base.height() + 30}}));
    bar()->effectiveMagnifiedSize.reset();
    // The strip sits directly on the bar's far edge, so joining the two adds its full 20 to the
    // height and nothing to the width.
    bar()->tabStripFrame = Rect{{base.minX(), base.maxY()}, {base.width(), 20}};
    EXPECT_EQ(WindowPreviewController::previewBarFrame(*bar()),
              (Rect{base.origin, {base.width(), base.height() + 20}}));
}

// A preview has one bar at a time: what it holds on the first has to be released when it opens on
// the second.
TEST_F(WindowPreviewTest, APreviewMovingToAnotherBarLetsTheFirstGo) {
    const Uuid otherDock = *settings.addDock(display, DockEdge::left);
    auto other = std::make_shared<DockPanelController>(otherDock, host());
    other->update(screen, *settings.dock(otherDock), tiles, settings, false);
    windowsHost->bars[otherDock] = other;
    showHovered(tiles[0]);
    ASSERT_TRUE(isShown());

    // The pointer leaves the first bar before it enters the other, so the preview is lingering
    // when the new tile takes over.
    previews().hover(std::nullopt, bar());
    previews().hover(tiles[1], other);
    answer();
    ASSERT_TRUE(isShown());
    EXPECT_EQ(previews().shown()->controller.lock(), other);
    EXPECT_EQ(previewHolds(), 0U);
    EXPECT_FALSE(bar()->suppressesLabel);
    // This bar is new and had no holds, so the one found is the preview's.
    EXPECT_EQ(other->extraHolds.size(), 1U);
    // The region leaves out the other dock on the left.
    const Rect visible = screen.visibleFrame;
    const auto region = feature->previewRegion(*bar());
    ASSERT_TRUE(region);
    // The other dock is on the left edge, so the region starts further right by that dock's depth.
    EXPECT_EQ(region->minX(), visible.minX() + other->footprint().depth);
}

// Hovering on a parked bar opens nothing, but a request made on purpose does.
TEST_F(WindowPreviewTest, AParkedBarGetsOnlyPinnedPreviews) {
    controller()->update(screen, dock(), tiles, settings, /*parks=*/true);
    ASSERT_TRUE(bar()->isParked);
    previews().hover(tiles[0], bar());
    app.time.advance(0.5);
    // Harmless when nothing was asked: both stores are then empty and no callback runs.
    answer();
    EXPECT_FALSE(previews().shown());
    previews().showPinned(tiles[0], bar());
    answer();
    EXPECT_TRUE(isShown());
}

TEST_F(WindowPreviewTest, TheCellsOfAPreview) {
    previews().hover(tiles[0], bar());
    app.time.advance(0.5);
    // Twenty windows are more than fit. The first has no title and the second is minimised, so
    // both special cases land among the visible cells.
    std::vector<Window> listed;
    for (int i = 0; i < 20; ++i) {
        listed.push_back(listedWindow(i == 0 ? "" : "W" + std::to_string(i),
                                      {{10.0 * i, 0}, {400, 300}}, i == 1));
    }
    answerLists(listed);
    // Without pictures the cells depend on the window list alone.
    pictures->answer(std::nullopt);
    app.time.runUntilIdle();
    ASSERT_TRUE(isShown());
    const WindowPreviewLayout &layout = previews().shown()->layout;
    // The checks of the last cell make sense only if some windows were left out, so the test stops
    // here otherwise.
    ASSERT_GT(layout.overflow, 0);
    const WindowPreviewView &view = *previews().surface().preview;
    const auto &cells = view.cells();
    // One cell for each shown window and one more that stands for the rest.
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(layout.shownWindows) + 1);
    EXPECT_EQ(layout.shownWindows + layout.overflow, 20);
    // An untitled window shows the tile's title.
    EXPECT_EQ(cells[0].title, "App 0");
    EXPECT_TRUE(cells[1].isMinimized);
    EXPECT_TRUE(cells[1].hasControls);
    EXPECT_EQ(cells.back().title, std::to_string(layout.overflow) + " more windows");
    EXPECT_EQ(cells.back().overflow, layout.overflow);
    // The last cell is no single window, so there is nothing for it to close or minimise.
    EXPECT_FALSE(cells.back().hasControls);
    EXPECT_EQ(view.title(), "Windows of App 0");
    EXPECT_TRUE(view.horizontal());
    // A hover preview never takes the keyboard.
    EXPECT_EQ(view.selectedIndex(), std::nullopt);
    EXPECT_TRUE(previews().surface().hint->hidden);
}

// Only a pinned preview has a selection, because only it takes the keyboard.
TEST_F(WindowPreviewTest, APinnedPreviewSelectsItsFirstCellAndKeepsItWhenShownAgain) {
    previews().showPinned(tiles[0], bar());
    answer(3);
    ASSERT_TRUE(isShown());
    WindowPreviewView &view = *previews().surface().preview;
    EXPECT_EQ(view.selectedIndex(), 0U);
    // The view has to be first responder as well, or key presses would not reach the selection.
    EXPECT_EQ(previews().surface().panel.sharedWindow()->firstResponder(), &view);
    view.select(2);
    // The same preview presented again keeps the selection.
    previews().present(keyOf(tiles[0]), tiles[0], atlas, bar(), previews().shown()->entries);
    EXPECT_EQ(view.selectedIndex(), 2U);
    // Escape in the list closes it.
    platform::Event escape;
    // Sent to the view directly, so the test covers the view's own handling of the key and not the
    // way an event takes to it.
    escape.type = platform::EventType::keyDown;
    escape.keyCode = platform::KeyCode::escape;
    view.keyDown(escape);
    EXPECT_FALSE(previews().shown());
}

TEST_F(WindowPreviewTest, PicturesNeedingThePermissionShowTheHint) {
    // The environment is global, so it is put back on the last line of the test.
    const RuntimeEnvironment saved = AppEnvironment::current();
    // Default facts hold no screen recording permission; the assertion that follows makes sure of
    // that before anything is built on it.
    AppEnvironment::setCurrent(RuntimeEnvironment(RuntimeFacts{}));
    ASSERT_EQ(AppEnvironment::current().usable(Capability::windowPictures),
              Availability::needsPermission(Permission::screenRecording));
    // Pictures are not asked for, so the list alone completes the load.
    picturesOK = false;
    previews().showPinned(tiles[0], bar());
    answerLists({listedWindow("Mail")});
    app.time.runUntilIdle();
    ASSERT_TRUE(isShown());
    EXPECT_TRUE(previews().shown()->layout.mediaBar);
    EXPECT_FALSE(previews().surface().hint->hidden);
    // The hint takes the same strip of the layout that a music player's controls would use.
    EXPECT_EQ(previews().surface().hint->frame(), *previews().shown()->layout.mediaBar);
    EXPECT_EQ(previews().surface().hint->label().text, "Screen Recording: Not granted (optional)");
    // Its button closes the preview and shows the settings about windows.
    previews().surface().hint->button().performClick();
    EXPECT_FALSE(previews().shown());
    EXPECT_EQ(windowsHost->pages, std::vector<std::string>{"windows"});
    AppEnvironment::setCurrent(saved);
}

// ---- Pictures ----

WindowPreviewController::Picture solidPicture(int width, int height) {
    platform::Bitmap bitmap{.width = width, .height = height, .scale = 1};
    // All bytes at 255 give opaque white, for which straight and premultiplied alpha are the same.
    bitmap.rgbaPremultiplied.assign(static_cast<std::size_t>(width * height * 4), 255);
    return platform::Image::fromBitmap(std::move(bitmap));
}

// At most two captures run at once, and each one that ends makes room for the next window in the
// order of the cells.
TEST_F(WindowPreviewTest, TwoCapturesAtATimeInCellOrderAtTheCellsSize) {
    // The size in pixels follows the scale of the display: a cell of width 160 needs 160 x 99 at
    // scale 1 and twice that, 320 x 198, at scale 2.
    EXPECT_EQ(WindowPreviewController::pictureSize(160, 2), (Size{320, 198}));
    EXPECT_EQ(WindowPreviewController::pictureSize(160, 1), (Size{160, 99}));
    settings.windowPreviewSize = 160;
    feature->settingsChanged(settings, settings);
    showHovered(tiles[0]);
    ASSERT_TRUE(isShown());
    // answer() listed two windows: both captured at once.
    EXPECT_EQ(pictures->capturedIDs(), (std::vector<std::uint32_t>{10, 11}));
    // Taken from the bar's own panel, so the expectation holds for whatever scale the fixture's
    // display has.
    const double scale = bar()->panel()->backingScale();
    EXPECT_EQ(pictures->captures[0].size, WindowPreviewController::pictureSize(160, scale));

    // Five windows: two run, each completion starts the next in cell order.
    previews().dismiss();
    // Answers the captures still running for the closed panel; otherwise they would go on using
    // the two places.
    pictures->drain();
    previews().hover(std::nullopt, bar());
    app.time.advance(1);
    previews().showPinned(tiles[1], bar());
    answer(5);
    ASSERT_TRUE(isShown());
    EXPECT_EQ(previews().runningCaptures(), 2);
    EXPECT_EQ(pictures->capturedIDs(), (std::vector<std::uint32_t>{10, 11}));
    wall += 0.004;
    // The second capture ends before the first. The next window in order, 12, starts all the same,
    // so the order of the endings does not matter.
    pictures->finishCapture(1, solidPicture(320, 198));
    EXPECT_EQ(pictures->capturedIDs(), (std::vector<std::uint32_t>{10, 11, 12}));
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back(), "window picture: ok, 320 x 198 px, 4.0 ms");
    EXPECT_TRUE(previews().surface().preview->cells()[1].image);
    EXPECT_EQ(previews().cache().count(), 1U);
    // A capture without a picture frees its place too, so window 13 starts, but nothing is added
    // to the cache.
    pictures->finishCapture(0, nullptr);
    // The wall clock has not moved since the 4 ms were added, so this capture reports the same
    // duration.
    EXPECT_EQ(debug.back(), "window picture: none, 0 x 0 px, 4.0 ms");
    EXPECT_EQ(pictures->capturedIDs(), (std::vector<std::uint32_t>{10, 11, 12, 13}));
    EXPECT_EQ(previews().cache().count(), 1U);

    // A hidden application gets no captures.
    previews().dismiss();
    pictures->drain();
    hiddenApp = true;
    previews().showPinned(tiles[0], bar());
    answer(2);
    EXPECT_TRUE(isShown());
    // The list was emptied just before, so a single capture for the hidden application would show
    // here.
    EXPECT_TRUE(pictures->captures.empty());
}

TEST_F(WindowPreviewTest, RefreshTicksEveryTwoSecondsFifteenTimesAtMost) {
    showHovered(tiles[0]);
    // The pointer stays in the panel, so the hover preview remains open for the whole run of
    // refreshes.
    previews().panelHover(true);
    // Goes by index and reads the size on each round, since an answer may add a further capture to
    // the list.
    const auto answerAll = [&] {
        for (std::size_t i = 0; i < pictures->captures.size(); ++i) {
            if (pictures->captures[i].done) {
                pictures->finishCapture(i, solidPicture(8, 5));
            }
        }
    };
    answerAll();
    ASSERT_EQ(pictures->captures.size(), 2U);
    // Presented again within 2 s: the fresh pictures are not captured again.
    previews().present(keyOf(tiles[0]), tiles[0], atlas, bar(), previews().shown()->entries);
    EXPECT_EQ(pictures->captures.size(), 2U);
    // A tick recaptures every shown window.
    app.time.advance(2);
    EXPECT_EQ(previews().refreshes(), 1);
    EXPECT_EQ(pictures->captures.size(), 4U);
    // Time for twenty more ticks after the first, which is more than the limit allows.
    for (int i = 0; i < 20; ++i) {
        answerAll();
        app.time.advance(2);
    }
    EXPECT_EQ(previews().refreshes(), 15);
    // The first two captures and two more for each of the 15 refreshes: 2 + 15 x 2 = 32.
    EXPECT_EQ(pictures->captures.size(), 32U);
}

TEST_F(WindowPreviewTest, NoRefreshInLowPowerModeNorOfAMinimisedWindowWithAPicture) {
    lowPower = true;
    showHovered(tiles[0]);
    previews().panelHover(true);
    EXPECT_EQ(pictures->captures.size(), 2U);
    // Enough time for five ticks at the normal pace, none of which may happen in low power mode.
    app.time.advance(10);
    EXPECT_EQ(previews().refreshes(), 0);
    EXPECT_EQ(pictures->captures.size(), 2U);

    lowPower = false;
    previews().dismiss();
    pictures->drain();
    // Stored under picture id 10 before the preview opens, so the minimised window already has a
    // picture when it is shown.
    previews().cache().store(solidPicture(8, 5), {10}, previews().now());
    previews().showPinned(tiles[0], bar());
    const Rect frame{{0, 100}, {400, 300}};
    answerLists({listedWindow("Minimised", frame, /*minimized=*/true)});
    pictures->answer(std::vector<ImageSourceWindow>{pictureWindow(10, "Minimised", frame, false)});
    app.time.runUntilIdle();
    ASSERT_TRUE(isShown());
    app.time.advance(6);
    // The ticks themselves go on, three in 6 s; it is the window that is skipped, as the empty
    // list of captures shows.
    EXPECT_EQ(previews().refreshes(), 3);
    EXPECT_TRUE(pictures->captures.empty());
}

// Closing the panel starts a countdown for the stored pictures, and showing a panel again stops
// it.
TEST_F(WindowPreviewTest, PicturesExpireAfterThePanelClosedUnlessItShowsAgain) {
    showHovered(tiles[0]);
    // Puts one picture into the cache, which is what the countdown is about.
    pictures->finishCapture(0, solidPicture(8, 5));
    previews().dismiss();
    EXPECT_TRUE(previews().expiryPending());
    app.time.advance(50);
    // Shown again in time: the expiry is cancelled.
    previews().hover(std::nullopt, bar());
    previews().showPinned(tiles[0], bar());
    answer();
    EXPECT_FALSE(previews().expiryPending());
    // The capture for the new panel has not been answered, so this picture can only come from the
    // cache.
    EXPECT_TRUE(previews().surface().preview->cells()[0].image);
    previews().dismiss();
    // The countdown starts afresh with this second dismissal; the 50 s from before are not
    // counted. The pictures go at 120.9 + 0.1 = 121 s.
    app.time.advance(120.9);
    EXPECT_GE(previews().cache().count(), 1U);
    app.time.advance(0.1);
    EXPECT_EQ(previews().cache().count(), 0U);
}

// A capture may still be running when the cell size changes, and its picture would then have the
// wrong size for the cache.
TEST_F(WindowPreviewTest, APictureTakenBeforeASizeChangeIsNotKept) {
    showHovered(tiles[0]);
    // Both captures were started with the old size and are still waiting when the settings change.
    ASSERT_EQ(pictures->captures.size(), 2U);
    DockSettings larger = settings;
    larger.windowPreviewSize = 300;
    settings = larger;
    feature->settingsChanged(larger, larger);
    pictures->finishCapture(0, solidPicture(8, 5));
    EXPECT_EQ(previews().cache().count(), 0U);
    // A picture asked for after the change is kept.
    previews().dismiss();
    // Clears the captures of the old size, so index 0 below is the first one asked for after the
    // change.
    pictures->drain();
    previews().showPinned(tiles[0], bar());
    answer();
    pictures->finishCapture(0, solidPicture(8, 5));
    EXPECT_EQ(previews().cache().count(), 1U);
}

// ---- Window actions ----

TEST_F(WindowPreviewTest, ActivatingACellRaisesItsWindowOrBringsTheApplication) {
    previews().showPinned(tiles[0], bar());
    answer();
    // Goes through the view's callback, as a click would; the panel is closed and the window with
    // that index is raised.
    previews().surface().preview->onActivate(1);
    EXPECT_FALSE(previews().shown());
    EXPECT_EQ(actions, std::vector<std::string>{"raise Window 1"});

    // Known from a picture only: the application comes forward through the dock.
    canControl = false;
    previews().showPinned(tiles[0], bar());
    // The window list may not be asked for now, so the pictures alone complete the load, without
    // the wait of one second.
    pictures->answer(std::vector<ImageSourceWindow>{pictureWindow(7, "Only picture")});
    app.time.runUntilIdle();
    ASSERT_TRUE(isShown());
    // There is no window behind this cell, so closing and minimising are not offered.
    EXPECT_FALSE(previews().surface().preview->cells()[0].hasControls);
    previews().activate(0);
    EXPECT_FALSE(previews().shown());
    EXPECT_EQ(windowsHost->launched, std::vector<std::string>{"App 0"});
    // Out of range: nothing.
    previews().activate(-1);
    // Still the one raise from the first half: neither the picture-only cell nor the index -1
    // acted on a window.
    EXPECT_EQ(actions.size(), 1U);
}

// Unlike activating, these two actions leave the panel open, and its content is fetched again a
// little later.
TEST_F(WindowPreviewTest, ClosingAndMinimisingKeepThePanelAndReloadIt) {
    previews().showPinned(tiles[0], bar());
    answer();
    previews().surface().preview->onClose(0);
    previews().surface().preview->onMinimize(1);
    EXPECT_EQ(actions, (std::vector<std::string>{"close Window 0", "minimize Window 1"}));
    EXPECT_TRUE(isShown());
    // The reload waits, so that the application has time to carry out the action before it is
    // asked for its windows.
    EXPECT_TRUE(lists.empty());
    app.time.advance(0.4);
    // One reload per action; the newer one wins.
    EXPECT_EQ(lists.size(), 2U);
    // The same frame as in the first answer, so the picture without a title is matched with this
    // window again.
    const Rect frame{{100, 100}, {400, 300}};
    // Answers both reloads with the same content; the older one is out of date and must not show
    // anything.
    answerLists({listedWindow("Window 1", frame, /*minimized=*/true)});
    pictures->answer(std::vector<ImageSourceWindow>{pictureWindow(11, "", frame)});
    app.time.runUntilIdle();
    ASSERT_TRUE(isShown());
    ASSERT_EQ(previews().shown()->entries.size(), 1U);
    EXPECT_TRUE(previews().surface().preview->cells()[0].isMinimized);
    // The selection stays on the same preview.
    EXPECT_TRUE(previews().surface().preview->selectedIndex());
    previews().toggleMinimized(0);
    // The same call minimises or restores, depending on the entry, which the reload has now marked
    // as minimised.
    EXPECT_EQ(actions.back(), "restore Window 1");
    // Entries without a window or outside the list do nothing.
    previews().closeWindow(5);
    // Close, minimise and restore; the index 5 lies outside the list and added nothing.
    EXPECT_EQ(actions.size(), 3U);
}

TEST_F(WindowPreviewTest, TheOverflowMenuListsTheRestAndKeepsAHoverPanelOpenWhileItTracks) {
    previews().hover(tiles[0], bar());
    app.time.advance(0.5);
    std::vector<Window> listed;
    // The last two windows are the special ones, minimised and untitled, so that they end up in
    // the menu and not in the cells.
    for (int i = 0; i < 20; ++i) {
        listed.push_back(listedWindow(i == 19 ? "" : "W" + std::to_string(i),
                                      {{10.0 * i, 0}, {400, 300}}, i == 18));
    }
    answerLists(listed);
    pictures->answer(std::nullopt);
    app.time.runUntilIdle();
    ASSERT_TRUE(isShown());
    const std::int64_t shownWindows = previews().shown()->layout.shownWindows;
    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*app.record->menus);

    // The pointer leaves the panel for the menu, which waits: the panel stays.
    menus.play(platform::sim::MenuScript().wait(1).close());
    // The cells are numbered from 0, so the number of shown windows is also the index of the cell
    // that stands for the rest.
    previews().surface().preview->onActivate(static_cast<std::size_t>(shownWindows));
    ASSERT_EQ(menus.shown().size(), 1U);
    // The menu stayed open for 1 s, longer than the 0.3 s linger, so tracking the menu must have
    // kept the panel from closing.
    EXPECT_TRUE(isShown());
    EXPECT_FALSE(previews().pinned());
    const auto menu = menus.shown().back().menu;
    EXPECT_FALSE(menu->autoenablesItems);
    std::vector<std::string> titles;
    for (const auto &item : menu->items) {
        titles.push_back(item->title);
    }
    // Only the windows without a cell are listed, not all twenty.
    ASSERT_EQ(titles.size(), static_cast<std::size_t>(20 - shownWindows));
    EXPECT_EQ(titles.front(), "W" + std::to_string(shownWindows));
    EXPECT_EQ(titles.back(), "App 0");
    // The last but one is window 18, the minimised one; the mixed state marks it in the menu.
    EXPECT_EQ(menu->items[titles.size() - 2]->state, platform::MenuItemState::mixed);
    EXPECT_EQ(menu->items.front()->state, platform::MenuItemState::off);
    // Afterwards it closes as usual.
    previews().hover(std::nullopt, bar());
    app.time.advance(0.3);
    EXPECT_FALSE(previews().shown());

    // Choosing an item closes the panel, then raises the window.
    previews().showPinned(tiles[0], bar());
    answerLists(listed);
    pictures->answer(std::nullopt);
    app.time.runUntilIdle();
    // The item is chosen by its title, which is that of the first window without a cell.
    menus.play(platform::sim::MenuScript().choose({"W" + std::to_string(shownWindows)}));
    previews().activate(shownWindows);
    EXPECT_FALSE(previews().shown());
    EXPECT_FALSE(previews().pinned());
    // The log holds the one raise, so opening the menu in the first half did nothing to any
    // window.
    EXPECT_EQ(actions, std::vector<std::string>{"raise W" + std::to_string(shownWindows)});
}

TEST_F(WindowPreviewTest, AMusicPlayersPreviewCarriesTransportControls) {
    // The bundle identifier is what makes this application a music player to the preview.
    const App music = app.desktop->launch({.pid = 77, .bundleID = "com.apple.Music"});
    tiles[2] =
        Tile{.source = Tile::Source::ofRunning(music), .title = "Music", .runningApp = music};
    // The bar has to be laid out with the new tile before the pointer can rest on it.
    pass();
    showHovered(tiles[2]);
    ASSERT_TRUE(isShown());
    // Stays valid through the whole test, because the panel's views are reused, and is read once
    // more after the dismissal.
    const MediaBarView &bar = *previews().surface().media;
    ASSERT_TRUE(previews().shown()->layout.mediaBar);
    EXPECT_FALSE(bar.hidden);
    EXPECT_TRUE(previews().surface().hint->hidden);
    EXPECT_EQ(bar.frame(), *previews().shown()->layout.mediaBar);
    EXPECT_EQ(bar.appName(), "Music");
    // Nothing is known until the first read is answered, and the bar says so instead of guessing.
    EXPECT_EQ(bar.nowPlaying(), MediaNowPlaying::unknown());
    ASSERT_EQ(media->reads.size(), 1U);
    media->read(MediaNowPlaying(MediaPlaybackState::stopped, "", ""));

    // Play shows at once; the player's own state 0.35 s after it confirmed.
    previews().mediaCommand(MediaCommand::playPause);
    // Shown before the player has confirmed: from stopped, the command is expected to lead to
    // playing.
    EXPECT_EQ(bar.nowPlaying().state(), MediaPlaybackState::playing);
    ASSERT_EQ(media->sent.size(), 1U);
    EXPECT_EQ(media->sent[0].first, MediaCommand::playPause);
    // The callback is taken out so that it can run only once; an empty optional reports success.
    std::exchange(media->sent[0].second, nullptr)(std::nullopt);
    // The bar waits 0.35 s before it reads the state again, so at 0.34 s no read may be out.
    app.time.advance(0.34);
    EXPECT_TRUE(media->reads.empty());
    app.time.advance(0.01);
    ASSERT_EQ(media->reads.size(), 1U);
    media->read(MediaNowPlaying(MediaPlaybackState::playing, "Song", "Band"));
    EXPECT_EQ(bar.nowPlaying().title(), "Song");

    // Failures: read again at once and told at the dock, every time.
    struct Case {
        MediaControlFailure failure;
        std::string notice;
    };
    // The last failure is listed twice on purpose, to show that a repeated notice is not held
    // back.
    const Case cases[] = {
        {MediaControlFailure::notPermitted,
         "Allow Moorlane to control Music under System Settings › Privacy & Security › "
         "Automation, then try again."},
        {MediaControlFailure::noAnswer, "Music did not respond. Try again in a moment."},
        {MediaControlFailure::noAnswer, "Music did not respond. Try again in a moment."},
    };
    for (const Case &each : cases) {
        windowsHost->reports.clear();
        media->sent.clear();
        previews().mediaCommand(MediaCommand::playPause);
        ASSERT_EQ(media->sent.size(), 1U);
        std::exchange(media->sent[0].second, nullptr)(each.failure);
        // After a failure the read goes out without the 0.35 s wait, so that the state shown too
        // early is corrected at once.
        EXPECT_EQ(media->reads.size(), 1U);
        media->read(MediaNowPlaying::unknown());
        EXPECT_EQ(bar.nowPlaying(), MediaNowPlaying::unknown());
        EXPECT_EQ(windowsHost->reports, std::vector<std::string>{each.notice});
    }

    // A reply for a panel that moved on is dropped.
    previews().refreshMedia();
    // The read is still out when the panel closes, which makes its answer outdated.
    previews().dismiss();
    media->read(MediaNowPlaying(MediaPlaybackState::paused, "Late", ""));
    EXPECT_EQ(bar.nowPlaying(), MediaNowPlaying::unknown());
}

// ---- The windows feature's routing ----

TEST_F(WindowPreviewTest, PointerMovesReachThePreviewsOnceAndNeverWithAButtonHeld) {
    // Sends a pointer move over the bar with the given tile, or with none for a spot that has no
    // tile.
    const auto move = [&](std::optional<Tile> tile) {
        feature->pointerMoved({.dockID = dockID, .tile = std::move(tile)});
    };
    buttons = 1;
    move(tiles[0]);
    EXPECT_EQ(previews().machine().state().kind, HoverKind::idle);
    buttons = 0;
    move(tiles[0]);
    EXPECT_EQ(previews().machine().state().kind, HoverKind::pending);
    // The feature remembers a tile only once its hover was accepted, and leaves out further moves
    // over the same one.
    EXPECT_EQ(feature->barState(dockID)->hoveredIdentity, tiles[0].identity());
    app.time.advance(0.5);
    answer();
    ASSERT_TRUE(isShown());

    // A spacer reports one empty hover; more movement over spacers reports nothing.
    Tile spacer = tiles[2];
    spacer.slot = TileSlot::smallSpacer;
    move(spacer);
    EXPECT_EQ(previews().machine().state().kind, HoverKind::lingering);
    // Puts the machine back to showing, so that a second empty report from the spacer would be
    // visible as lingering.
    previews().panelHover(true);
    move(spacer);
    EXPECT_EQ(previews().machine().state().kind, HoverKind::showing);

    // The first move with a button held closes the visible preview.
    buttons = 1;
    // The tile is the one whose preview was shown before, so it is the held button that closes it.
    move(tiles[0]);
    EXPECT_FALSE(previews().shown());
    buttons = 0;

    // A refused hover is offered again on the next move over the same tile.
    const Uuid stack = bar()->hold("stack");
    move(tiles[1]);
    // Not remembered, because the bar's hold made the previews refuse; this is what lets the next
    // move try again.
    EXPECT_FALSE(feature->barState(dockID)->hoveredIdentity);
    bar()->endHold(stack);
    move(tiles[1]);
    EXPECT_EQ(feature->barState(dockID)->hoveredIdentity, tiles[1].identity());

    // The window switcher closes previews and routes nothing.
    feature->isWindowSwitcherOpen = [] { return true; };
    move(tiles[0]);
    EXPECT_EQ(previews().machine().state().kind, HoverKind::idle);
}

// The routing alone, against previews that only record what they were told.
TEST_F(WindowPreviewTest, RoutingTellsThePreviewsEachTileOnceAndNothingWhileBlocked) {
    // The feature from the setup is shut down before another takes its place, so the two do not
    // run side by side.
    feature->shutdown();
    const auto recorded = std::make_shared<testing::RecordingPreviews>();
    makeFeature(testing::RecordingPreviews::maker(recorded));
    ASSERT_EQ(feature->previews().get(), recorded.get());
    using Calls = std::vector<std::string>;
    // Returns what this one move told the previews and empties the record, so each expectation
    // stands for a single step.
    const auto move = [&](std::optional<Tile> tile) {
        feature->pointerMoved({.dockID = dockID, .tile = std::move(tile)});
        return recorded->take();
    };
    Tile spacer = tiles[2];
    spacer.slot = TileSlot::smallSpacer;

    EXPECT_EQ(move(tiles[0]), Calls{"hover App 0"});
    // The same tile was accepted before, so nothing is told again.
    EXPECT_EQ(move(tiles[0]), Calls{});
    EXPECT_EQ(move(tiles[1]), Calls{"hover App 1"});
    // Leaving the tiles is told once, however long the pointer stays off them.
    EXPECT_EQ(move(spacer), Calls{"hover none"});
    EXPECT_EQ(move(spacer), Calls{});
    EXPECT_EQ(move(std::nullopt), Calls{});

    // A held button closes a visible preview and reports no tile.
    buttons = 1;
    // Set by hand, since the double does not open anything on a hover. Its dismissal sets it back
    // to false, which is why the second move below finds nothing to close.
    recorded->visible = true;
    EXPECT_EQ(move(tiles[0]), Calls{"dismiss"});
    EXPECT_EQ(move(tiles[0]), Calls{});
    buttons = 0;
    // The held button made the feature forget the tile, so the same tile is told again after the
    // release.
    EXPECT_EQ(move(tiles[0]), Calls{"hover App 0"});
    // So does a drag, from its start to its end.
    feature->dragBegan(dockID);
    EXPECT_EQ(recorded->take(), Calls{"dismiss"});
    // During a drag the tile under the pointer is withheld and reported as no tile, once.
    EXPECT_EQ(move(tiles[1]), Calls{"hover none"});
    EXPECT_EQ(move(tiles[1]), Calls{});
    feature->dragEnded(dockID);
    EXPECT_EQ(move(tiles[1]), Calls{"hover App 1"});

    // A refused hover is offered again on the next move; an accepted one is not.
    recorded->acceptsHover = false;
    EXPECT_EQ(move(tiles[0]), Calls{"hover App 0"});
    // The double keeps refusing, so the same tile is offered on every move until it is accepted.
    EXPECT_EQ(move(tiles[0]), Calls{"hover App 0"});
    recorded->acceptsHover = true;
    EXPECT_EQ(move(tiles[0]), Calls{"hover App 0"});
    EXPECT_EQ(move(tiles[0]), Calls{});
    // A configured bar counts the next move afresh; the end of the bar's hover is told.
    feature->barConfigured(dockID, tiles);
    EXPECT_EQ(move(tiles[0]), Calls{"hover App 0"});
    feature->hoverEnded(dockID);
    // The end of the hover counts as the report of no tile, so the spacer that follows adds
    // nothing.
    EXPECT_EQ(recorded->take(), Calls{"hover none"});
    EXPECT_EQ(move(spacer), Calls{});
    // A move over a bar the manager does not know reaches nothing.
    feature->pointerMoved({.dockID = Uuid::random(), .tile = tiles[0]});
    EXPECT_EQ(recorded->take(), Calls{});

    // The shown application quit: the next configuration closes its preview.
    recorded->shown = atlas;
    feature->barConfigured(dockID, tiles);
    // The application is still running, so configuring the bar again leaves its preview alone.
    EXPECT_EQ(recorded->take(), Calls{});
    ASSERT_TRUE(app.desktop->quit(42));
    // The quit has to be worked off before the bar is configured, since that is when the feature
    // looks at the shown application.
    app.time.runUntilIdle();
    feature->barConfigured(dockID, tiles);
    EXPECT_EQ(recorded->take(), Calls{"dismiss"});

    // "Show Windows" only for a tile the previews can show; the menu closes a preview first.
    const auto sections = feature->menuSections({.dockID = dockID, .tile = tiles[1]});
    ASSERT_EQ(sections.size(), 1U);
    std::static_pointer_cast<ActionMenuItem>(sections[0].items.at(0))->run();
    // The first call comes from building the menu and the second from running its item.
    EXPECT_EQ(recorded->take(), (Calls{"dismiss", "pinned App 1"}));
    EXPECT_TRUE(feature->showWindows(dockID, tiles[1].identity()));
    EXPECT_EQ(recorded->take(), Calls{"pinned App 1"});
    recorded->previewable = false;
    EXPECT_TRUE(feature->menuSections({.dockID = dockID, .tile = tiles[1]}).empty());
    EXPECT_FALSE(feature->canShowWindows(dockID, tiles[1].identity()));
    EXPECT_FALSE(feature->showWindows(dockID, tiles[1].identity()));
    // This comes from asking for the menu sections, which closes a preview even when there is
    // nothing to offer; the two calls that were refused left no trace.
    EXPECT_EQ(recorded->take(), Calls{"dismiss"});

    // The window switcher closes previews and routes nothing; so do a press, a tick, settings.
    feature->isWindowSwitcherOpen = [] { return true; };
    EXPECT_EQ(move(tiles[0]), Calls{"dismiss"});
    feature->mouseDown({.dockID = dockID, .tile = tiles[0]});
    feature->tick(0);
    feature->settingsChanged(settings, settings);
    // One call each, in this order: the press dismisses, the tick lets pictures expire, and the
    // settings are passed on.
    EXPECT_EQ(recorded->take(), (Calls{"dismiss", "expire", "settings"}));
}

// The same rule as in the routing test, but with the real controller and a preview that is on
// screen.
TEST_F(WindowPreviewTest, AReconfiguredBarCountsTheNextMoveAfreshAndClosesAQuitApplication) {
    feature->pointerMoved({.dockID = dockID, .tile = tiles[0]});
    app.time.advance(0.5);
    answer();
    ASSERT_TRUE(isShown());
    feature->barConfigured(dockID, tiles);
    // With the remembered tile gone, the next move over it is told to the previews again, although
    // the pointer has not left it.
    EXPECT_FALSE(feature->barState(dockID)->hoveredIdentity);
    EXPECT_FALSE(feature->barState(dockID)->reportedEmpty);
    // Configuring the bar alone is no reason to close, as long as the application runs.
    EXPECT_TRUE(isShown());
    ASSERT_TRUE(app.desktop->quit(42));
    app.time.runUntilIdle();
    feature->barConfigured(dockID, tiles);
    EXPECT_FALSE(previews().shown());
}

TEST_F(WindowPreviewTest, TheTileMenuOffersShowWindowsAndClosesAPreviewFirst) {
    showHovered(tiles[0]);
    const auto sections = feature->menuSections({.dockID = dockID, .tile = tiles[1]});
    // Asking for the menu is enough to close the preview, even though the menu belongs to another
    // tile.
    EXPECT_FALSE(previews().shown());
    ASSERT_EQ(sections.size(), 1U);
    ASSERT_EQ(sections[0].items.size(), 1U);
    auto item = std::static_pointer_cast<ActionMenuItem>(sections[0].items[0]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, "Show Windows");
    item->run();
    // Pinned already, before any window is known; the panel follows with the answer.
    EXPECT_TRUE(previews().pinned());
    answer();
    EXPECT_TRUE(isShown());
    EXPECT_EQ(previews().shown()->key, keyOf(tiles[1]));

    // This tile has no running application and so no windows to offer, but asking still closes the
    // open preview.
    EXPECT_TRUE(feature->menuSections({.dockID = dockID, .tile = tiles[2]}).empty());
    EXPECT_FALSE(previews().shown());
    // A press on the bar closes a preview too.
    previews().showPinned(tiles[0], bar());
    answer();
    feature->mouseDown({.dockID = dockID, .tile = tiles[0]});
    EXPECT_FALSE(previews().shown());
}

// With no other dock in the way, the region is the whole visible frame of the screen.
TEST_F(WindowPreviewTest, PreviewRegionOfADisplayWithoutOtherDocks) {
    EXPECT_EQ(feature->previewRegion(*bar()), screen.visibleFrame);
    // A dock that parks off screen is not counted.
    const Uuid otherDock = *settings.addDock(display, DockEdge::left);
    auto other = std::make_shared<DockPanelController>(otherDock, host());
    other->update(screen, *settings.dock(otherDock), tiles, settings, /*parks=*/true);
    windowsHost->bars[otherDock] = other;
    // The second dock is registered but parked, so it takes nothing from the region, unlike the
    // unparked one in the test of two bars.
    EXPECT_EQ(feature->previewRegion(*bar()), screen.visibleFrame);
}

TEST_F(WindowPreviewTest, AnAssistiveClientShowsWindowsFromATile) {
    // A copy of the fixture's host with the two callbacks that connect a bar to the feature; the
    // fixture's own bar is not changed.
    DockPanelHost made = host();
    made.canShowWindows = [this](const Uuid &dock, const std::string &identity) {
        return feature->canShowWindows(dock, identity);
    };
    made.showWindows = [this](const Uuid &dock, const std::string &identity) {
        return feature->showWindows(dock, identity);
    };
    auto assisted = std::make_shared<DockPanelController>(dockID, made);
    // The new controller has to be registered as the dock's current one, because previews are
    // refused to any other.
    windowsHost->bars[dockID] = assisted;
    assisted->update(screen, dock(), tiles, settings, false);
    auto &accessibility =
        static_cast<platform::sim::SimulatedAccessibility &>(*app.record->accessibility);
    platform::sim::AssistiveClient client(*assisted->panel(), accessibility);
    const auto tree = client.tree();
    ASSERT_EQ(tree.size(), 1U);
    // Collected by tile identity, so the checks do not depend on the order of the children.
    std::map<std::string, std::vector<std::string>> actions;
    for (const auto &child : tree.front().children) {
        actions[child.identifier] = child.customActions;
    }
    EXPECT_EQ(actions[tiles[0].identity()], std::vector<std::string>{"Show Windows"});
    // The tile without a running application must not offer the action, or it would lead nowhere.
    EXPECT_TRUE(actions[tiles[2].identity()].empty());
    EXPECT_TRUE(client.invoke(tiles[0].identity(), "Show Windows"));
    // Answered at once; the preview opens on the next turn.
    EXPECT_TRUE(lists.empty());
    app.time.runUntilIdle();
    EXPECT_TRUE(previews().pinned());
    // The request went out on the following turn and without a hover delay, as for any pinned
    // preview.
    EXPECT_EQ(lists.size(), 1U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Turns presses, moves and scrolls on the bars into window actions and previews. start() comes
 * first: it obtains the host, builds the previews and registers handleClick() as the host's
 * activator. mouseDown() records whether the application was active, and handleClick() uses that
 * record up, so a click is judged by the moment of the press. Clicks and scrolls pass checks of
 * access, settings and capability before withWindows() reads the window list and its callback acts
 * on it. A BarState per dock remembers the hovered tile, the drag and the partial scroll, so that
 * an accepted hover is not repeated with every move.
 */
#include "Moorlane/previews/WindowsFeature.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/kit/ActionMenuItem.h"
#include "Moorlane/kit/WindowSections.h"
#include "Moorlane/previews/WindowImageSource.h"
#include "Moorlane/previews/WindowPictureStatus.h"
#include "Moorlane/previews/WindowPreviewPanel.h"
#include "Moorlane/support/AppClock.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/StringTables.h"
#include "core/settings/DockSettings.h"
#include "core/windows/ClickPolicy.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/Workspace.h"
#include "platform/runtime/Sync.h"

#include <utility>

// With an element the other fields stay out of the hash, as two reads of one window may differ in
// them. The shifts keep equal field hashes from cancelling each other out in the XOR.
std::size_t std::hash<moorlane::SystemDockWindows::WindowIdentity>::operator()(
    const moorlane::SystemDockWindows::WindowIdentity &window) const {
    // Equal identities hash alike: one with an element is equal only to the same element.
    if (window.element) {
        return std::hash<std::uint64_t>()(window.element->id) ^
               (std::hash<std::int32_t>()(window.element->pid) << 1);
    }
    return std::hash<std::int64_t>()(window.fake) ^
           (std::hash<std::uint32_t>()(window.helper) << 1) ^
           (std::hash<std::int32_t>()(window.pid) << 2);
}

namespace moorlane {

namespace {

// Each state other than unavailable passes, so clicks and scrolls are refused only on a definite
// no.
bool notUnavailable(const Availability &availability) {
    return availability.kind() != Availability::Kind::unavailable;
}

// A tile whose application the window behaviour may act on: not the tab choice, not an item of
// another kind than an application, and running.
WindowBackend::App actionableApp(const Tile &tile) {
    if (tile.source.kind == Tile::Source::Kind::tabSelection) {
        return nullptr;
    }
    // A tile without a source item passes; only an item of another kind rules it out.
    if (tile.source.item && tile.source.item->kind != DockItemKind::app) {
        return nullptr;
    }
    // Null when the application is not running, so callers need just one test for both refusals.
    return tile.runningApp;
}

// Keeps the order given. The result can be empty although the application has windows, namely when
// all are minimised.
std::vector<WindowBackend::Window> openWindows(const std::vector<WindowBackend::Window> &windows) {
    std::vector<WindowBackend::Window> open;
    for (const auto &window : windows) {
        if (!window.isMinimized) {
            open.push_back(window);
        }
    }
    return open;
}

} // namespace

// The callbacks set here are defaults that can be replaced; makePreviews is read only in start(),
// so a replacement has to be in place by then. Without screens no mouse button counts as pressed.
WindowsFeature::WindowsFeature(HostFor hostFor, WindowBackend backend,
                               std::function<double()> clock, WindowPreviewSources previewSources)
    : isWindowSwitcherOpen([] { return false; }), pressedMouseButtons([]() -> std::uint32_t {
          platform::Screens *screens = platform::Platform::current().screens.get();
          return screens ? screens->pressedMouseButtons() : 0;
      }),
      makePreviews([](std::shared_ptr<WindowsHost> host, std::weak_ptr<WindowsFeature> feature,
                      WindowPreviewSources sources) -> std::shared_ptr<WindowPreviews> {
          return WindowPreviewController::make(std::move(host), std::move(feature),
                                               std::move(sources));
      }),
      picturesAvailable([] {
          return AppEnvironment::current().usable(Capability::windowPictures).isAvailable();
      }),
      hostFor_(std::move(hostFor)), backend_(std::move(backend)),
      clock_(clock ? std::move(clock) : std::function<double()>([] { return AppClock::now(); })),
      previewSources_(std::move(previewSources)) {
    // Reads clock_ and not the parameter, which has been moved from. The previews then measure
    // time by the same clock as presses and cycles.
    if (!previewSources_.clock) {
        previewSources_.clock = clock_;
    }
}

WindowsFeature::~WindowsFeature() = default;

void WindowsFeature::start(const std::shared_ptr<DockManager> &manager) {
    // Without a host nothing below is set up, which is why the other methods test host_ and
    // previews_ before using them.
    host_ = hostFor_ ? hostFor_(manager) : nullptr;
    if (!host_) {
        return;
    }
    const std::weak_ptr<WindowsFeature> weak = weak_from_this();
    // The previews' own sources unless others were given.
    std::shared_ptr<ScreenCaptureKitSource> inProcess;
    // inProcess stays null when a source was given from outside, and start() then does not connect
    // that source to the picture status.
    if (!previewSources_.imageSource) {
        inProcess = std::make_shared<ScreenCaptureKitSource>(clock_);
        previewSources_.imageSource = inProcess;
    }
    if (!previewSources_.helperImageSource) {
        previewSources_.helperImageSource = std::make_shared<HelperWindowImageSource>();
    }
    // Comes after both sources are filled in, because the factory receives them here. An empty
    // factory leaves the feature without previews, while clicks and scrolls still work.
    previews_ = makePreviews ? makePreviews(host_, weak, previewSources_) : nullptr;
    if (inProcess) {
        usePictureSource(inProcess);
    }
    // The host keeps this function, so it refers to the feature weakly. False, also when the
    // feature is gone, tells the host that the click was not taken over here.
    host_->setAppActivator(
        [weak](const Tile &tile, const Uuid &dockID, const ActivationContext &context) {
            const auto self = weak.lock();
            return self && self->handleClick(tile, dockID, context);
        });
    WindowSections::registerSections();
    // Resumes the source before reading its state again, so that the status shows the result of
    // the retry. Clearing the flag lets a new failure be explained once more.
    WindowPictureStatus::shared().retry = [weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (const auto source = self->pictureSource_.lock()) {
            source->resume();
        }
        self->didExplainMissingPictures_ = false;
        self->refreshPictureStatus();
    };
    refreshPictureStatus();
}

// When the source is gone, the status keeps its last value.
void WindowsFeature::refreshPictureStatus() {
    const auto source = pictureSource_.lock();
    if (!source) {
        return;
    }
    // The source is asked only when pictures are possible at all.
    const bool paused = picturesAvailable && picturesAvailable() && source->isPaused();
    // Called on every tick, so the value is set only when it differs.
    WindowPictureStatus::shared().isPaused.setIfChanged(paused);
}

void WindowsFeature::usePictureSource(const std::shared_ptr<ScreenCaptureKitSource> &source) {
    // Held weakly: this feature watches the source's state but does not keep it alive through this
    // member.
    pictureSource_ = source;
    if (source) {
        source->onStateChange = platform::weakly(
            weak_from_this(), [](WindowsFeature &feature) { feature.refreshPictureStatus(); });
    }
    refreshPictureStatus();
}

void WindowsFeature::shutdown() {
    if (previews_) {
        previews_->dismiss();
    }
    if (host_) {
        // An empty function takes the activator back, so that clicks no longer arrive here.
        host_->setAppActivator({});
    }
}

bool WindowsFeature::accessGranted() const { return host_ && host_->runtimeAccessGranted(); }

// Returns a copy, or nothing for a dock that has had no move, drag or scroll yet. Looking up does
// not create an entry.
std::optional<WindowsFeature::BarState> WindowsFeature::barState(const Uuid &dockID) const {
    const auto found = bars_.find(dockID);
    return found == bars_.end() ? std::nullopt : std::optional<BarState>(found->second);
}

bool WindowsFeature::mouseDown(const BarInteraction &interaction) {
    if (previews_) {
        previews_->dismiss();
    }
    // Cleared before the tile is examined, so that a press beside the tiles leaves no older press
    // for the next click to find.
    pressed_.reset();
    if (interaction.tile) {
        if (const auto app = actionableApp(*interaction.tile)) {
            // The active state is taken now, because it may be different by the time the click is
            // handled.
            pressed_ = Press{.dockID = interaction.dockID,
                             .identity = interaction.tile->identity(),
                             .wasActive = backend_.isActive(app),
                             .time = clock_()};
        }
    }
    return false;
}

void WindowsFeature::dragBegan(const Uuid &dockID) {
    // Creates the entry if the dock has none. Until dragEnded() the flag makes pointerMoved()
    // treat each move as being over no tile.
    bars_[dockID].dragging = true;
    if (previews_) {
        previews_->dismiss();
    }
}

void WindowsFeature::tick(double) {
    if (previews_) {
        previews_->expirePictures();
    }
    // Asked here as well as in the source's callback, since the availability of pictures can
    // change without the source reporting anything.
    refreshPictureStatus();
}

// Reports a hover only when it changes. Going from tile A to tile B clears A, offers B and, if
// accepted, stores B; the next move over B returns early.
void WindowsFeature::pointerMoved(const BarInteraction &interaction) {
    if (isWindowSwitcherOpen && isWindowSwitcherOpen()) {
        if (previews_) {
            previews_->dismiss();
        }
        return;
    }
    const auto bar = host_ && previews_ ? host_->controller(interaction.dockID) : nullptr;
    if (!bar) {
        return;
    }
    const auto found = bars_.find(interaction.dockID);
    // A copy, stored back before the previews are called, so that they find the dock's entry
    // already up to date.
    BarState state = found == bars_.end() ? BarState{} : found->second;
    // A pressed button blocks hovers as a drag does, so no preview opens in the middle of a click.
    const bool blocked = state.dragging || (pressedMouseButtons && pressedMouseButtons() != 0);
    std::optional<Tile> hovered;
    if (blocked) {
        if (previews_->isVisible()) {
            previews_->dismiss();
        }
    } else if (interaction.tile && interaction.tile->slot == TileSlot::icon) {
        hovered = interaction.tile;
    }
    if (!hovered) {
        // After one report of an empty hover the following ones are swallowed, until a tile is
        // hovered or the bar is configured again.
        if (!state.hoveredIdentity && state.reportedEmpty) {
            return;
        }
        state.hoveredIdentity.reset();
        state.reportedEmpty = true;
        bars_[interaction.dockID] = state;
        previews_->hover(std::nullopt, bar);
        return;
    }
    const std::string identity = hovered->identity();
    if (state.hoveredIdentity == identity) {
        return;
    }
    state.hoveredIdentity.reset();
    state.reportedEmpty = false;
    bars_[interaction.dockID] = state;
    // A refused hover is offered again on the next move over the same tile.
    if (previews_->hover(hovered, bar)) {
        // Looks the entry up again instead of storing the local copy, which would undo changes
        // made to it during hover().
        bars_[interaction.dockID].hoveredIdentity = identity;
    }
}

void WindowsFeature::hoverEnded(const Uuid &dockID) {
    if (const auto found = bars_.find(dockID); found != bars_.end()) {
        found->second.hoveredIdentity.reset();
        // The empty hover is reported just below, so the next empty move has nothing to add.
        found->second.reportedEmpty = true;
    }
    if (const auto bar = host_ && previews_ ? host_->controller(dockID) : nullptr) {
        previews_->hover(std::nullopt, bar);
    }
}

std::vector<MenuSection> WindowsFeature::menuSections(const BarInteraction &interaction) {
    if (!host_ || host_->settings() == nullptr || !previews_) {
        return {};
    }
    // Any request for a menu closes the open preview, even when the tile turns out to offer no
    // section.
    previews_->dismiss();
    if (!interaction.tile || !previews_->canPreview(*interaction.tile)) {
        return {};
    }
    const std::weak_ptr<WindowsFeature> weak = weak_from_this();
    // The item keeps a copy of the tile and the dock's id, but not the bar: the controller is
    // looked up when the item is chosen, as the dock may have gone while the menu was open.
    auto item = ActionMenuItem::make(
        StringTables::lookup("Show Windows"), platform::MenuItemState::off, true, nullptr,
        [weak, dockID = interaction.dockID, tile = *interaction.tile] {
            const auto self = weak.lock();
            const auto bar = self && self->host_ ? self->host_->controller(dockID) : nullptr;
            if (bar && self->previews_) {
                self->previews_->showPinned(tile, bar);
            }
        });
    return {MenuSection{{std::move(item)}}};
}

void WindowsFeature::barConfigured(const Uuid &dockID, const std::vector<Tile> &) {
    // The tiles may have changed under a resting pointer, so the remembered hover is dropped and
    // the next move is reported again, whether over a tile or not.
    if (const auto found = bars_.find(dockID); found != bars_.end()) {
        found->second.hoveredIdentity.reset();
        found->second.reportedEmpty = false;
    }
    // A preview must not outlive its application; the new tiles are an occasion to notice that it
    // has ended.
    if (const auto app = previews_ ? previews_->shownApp() : nullptr; app && app->isTerminated()) {
        previews_->dismiss();
    }
}

// Searches the tiles the bar shows now. It finds nothing without previews, so its callers may use
// previews_ untested once they have a result. The tile is returned as a copy, together with the
// controller that showPinned() needs.
std::optional<std::pair<Tile, std::shared_ptr<DockPanelController>>>
WindowsFeature::barTile(const Uuid &dockID, const std::string &identity) const {
    const auto bar = host_ && previews_ ? host_->controller(dockID) : nullptr;
    if (!bar) {
        return std::nullopt;
    }
    for (const Tile &tile : bar->barView().tiles) {
        if (tile.identity() == identity) {
            return std::make_pair(tile, bar);
        }
    }
    return std::nullopt;
}

bool WindowsFeature::canShowWindows(const Uuid &dockID, const std::string &identity) const {
    const auto found = barTile(dockID, identity);
    return found && previews_->canPreview(found->first);
}

bool WindowsFeature::showWindows(const Uuid &dockID, const std::string &identity) {
    const auto found = barTile(dockID, identity);
    // Tests again what canShowWindows() tests, since the bar may have changed between the two
    // calls.
    if (!found || !previews_->canPreview(found->first)) {
        return false;
    }
    previews_->showPinned(found->first, found->second);
    return true;
}

// The part of the screen a preview of this bar may use. The display named in the dock's settings
// comes first, then the screen the bar is on; without either there is no region.
std::optional<Rect> WindowsFeature::previewRegion(const DockPanelController &bar) const {
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    if (settings == nullptr) {
        return std::nullopt;
    }
    const std::optional<DockConfig> dock = settings->dock(bar.dockID());
    const std::optional<std::string> displayUUID =
        dock ? std::optional<std::string>(dock->displayUUID) : std::nullopt;
    std::optional<Rect> visible;
    if (displayUUID) {
        for (const DisplayInfo &display : host_->displays()) {
            if (display.uuid == *displayUUID) {
                visible = display.screen.visibleFrame;
                break;
            }
        }
    }
    if (!visible && bar.screen()) {
        visible = bar.screen()->visibleFrame;
    }
    if (!visible) {
        return std::nullopt;
    }
    std::vector<DockGeometry::Footprint> footprints;
    if (displayUUID) {
        for (const DockConfig &other : settings->docks) {
            // Only other docks on the same display take room; the bar's own dock is left out.
            if (other.displayUUID != *displayUUID || other.id == bar.dockID()) {
                continue;
            }
            const auto controller = host_->controller(other.id);
            // A dock that parks its panel off screen takes no room from the preview.
            if (controller && !controller->parks) {
                footprints.push_back(controller->footprint());
            }
        }
    }
    return DockGeometry::clearArea(*visible, footprints);
}

void WindowsFeature::dragEnded(const Uuid &dockID) {
    // An unknown dock is ignored and gets no entry, unlike in dragBegan().
    if (const auto found = bars_.find(dockID); found != bars_.end()) {
        found->second.dragging = false;
    }
}

bool WindowsFeature::handleClick(const Tile &tile, const Uuid &dockID,
                                 const ActivationContext &context) {
    // The press is used up by whichever activation comes next, even one it does not fit, so it can
    // never decide two clicks.
    const std::optional<Press> press = std::exchange(pressed_, std::nullopt);
    // The press counts only for a real click on the same tile of the same dock within
    // pressLifetime. If the application was active at the press and is no longer, the click still
    // counts as one on the active application.
    if (context.source == ActivationContext::Source::click && press && press->dockID == dockID &&
        press->identity == tile.identity() && clock_() - press->time < pressLifetime) {
        return clickApp(tile, dockID, press->wasActive);
    }
    // Without a fitting press the present state decides; an application that is not running counts
    // as inactive.
    return clickApp(tile, dockID, tile.runningApp && backend_.isActive(tile.runningApp));
}

// Runs then only if the feature and host still exist and access is still the same grant: the
// generation read now must match on arrival, so an answer is dropped even when access was
// withdrawn and given back meanwhile. Callers have to check accessGranted() first, because host_
// is used here without a test.
void WindowsFeature::withWindows(const App &app,
                                 std::function<void(WindowsFeature &, std::vector<Window>)> then) {
    const std::uint64_t generation = host_->runtimeAccessGeneration();
    const std::weak_ptr<WindowsFeature> weak = weak_from_this();
    const std::weak_ptr<WindowsHost> weakHost = host_;
    backend_.windows(
        app, [weak, weakHost, generation, then = std::move(then)](std::vector<Window> windows) {
            const auto self = weak.lock();
            const auto host = weakHost.lock();
            if (!self || !host || !host->runtimeAccessGranted() ||
                host->runtimeAccessGeneration() != generation) {
                return;
            }
            then(*self, std::move(windows));
        });
}

// True means that the click is taken over, not that the action is done, as the window list may
// arrive later. False leaves the click to its usual effect.
bool WindowsFeature::clickApp(const Tile &tile, const Uuid &dockID, bool wasActive) {
    if (!accessGranted()) {
        return false;
    }
    const DockSettings *settings = host_->settings();
    if (settings == nullptr) {
        return false;
    }
    const ActiveAppClickAction action = settings->clickOnActiveApp;
    if (action == ActiveAppClickAction::activate) {
        return false;
    }
    // Hiding is the one action that needs no window list, so it depends on a different capability
    // and works without window control.
    const bool needsWindows = action != ActiveAppClickAction::hide;
    const bool capable = needsWindows
                             ? notUnavailable(host_->usable(Capability::windowList))
                             : notUnavailable(host_->availability(Capability::hideOtherApps));
    if (!capable || !wasActive) {
        return false;
    }
    const App app = tile.runningApp;
    // A hidden application has to come back first, so the click is not taken over.
    if (!app || backend_.isHidden(app)) {
        return false;
    }
    const bool canControl = backend_.canControlWindows();
    // The reason is reported and the click still does its usual work.
    if (needsWindows && !canControl) {
        explainMissingWindowControl(dockID);
        return false;
    }

    // The application was running, active and visible when the click began.
    const auto perform = [tile, dockID, action, canControl, app](
                             WindowsFeature &self, const std::optional<std::vector<Window>> &list) {
        // Filled from the checks above and not read again: the list can arrive after the
        // application's state has changed, and the click is to be judged by how it began.
        ClickPolicy::AppState state{.isRunning = true,
                                    .isActive = true,
                                    .isHidden = false,
                                    .canControlWindows = canControl};
        std::vector<Window> open;
        if (list) {
            open = openWindows(*list);
            // Counts windows that are not minimised: of three windows with one minimised, 2.
            state.openWindows = static_cast<std::int64_t>(open.size());
        } else {
            // Without a list the policy learns only whether the application has some window on
            // screen.
            state.hasOnScreenWindow = self.backend_.hasOnScreenWindow(app);
        }
        switch (ClickPolicy::resolve(action, state)) {
        case AppClickResolution::hide:
            self.backend_.hide(app);
            break;
        case AppClickResolution::minimizeAll:
            for (const auto &window : open) {
                self.backend_.setMinimized(window, true);
            }
            break;
        case AppClickResolution::cycle:
            // Passes the whole list and not just the open windows, since cycleWindows() filters it
            // itself and needs the minimised ones as a fallback.
            self.cycleWindows(app, *list, 1);
            break;
        case AppClickResolution::activate:
            self.host_->launch(tile, dockID, false);
            break;
        }
    };
    if (!needsWindows) {
        // Hiding runs within the click, with no window list to wait for.
        perform(*this, std::nullopt);
        return true;
    }
    withWindows(app, [perform](WindowsFeature &self, std::vector<Window> windows) {
        perform(self, std::optional<std::vector<Window>>(std::move(windows)));
    });
    return true;
}

// Raises the next or previous window, depending on the sign of direction. It checks access itself,
// as it is reached from both clicks and scrolls.
void WindowsFeature::cycleWindows(const App &app, const std::vector<Window> &windows,
                                  int direction) {
    if (!accessGranted() || !app) {
        return;
    }
    std::vector<Window> candidates = openWindows(windows);
    // Minimised windows take part only when there are no others: of A, B (minimised) and C, the
    // candidates are A and C; if all three are minimised, all three are.
    if (candidates.empty()) {
        candidates = windows;
    }
    if (candidates.empty()) {
        return;
    }
    // Points into candidates, which must therefore stay unchanged from here on. Without a main
    // window the first one stands in.
    const Window *current = &candidates.front();
    for (const auto &window : candidates) {
        if (window.isMain) {
            current = &window;
            break;
        }
    }
    if (!backend_.isActive(app) || backend_.isHidden(app)) {
        // The first step only brings the application's main window forward.
        backend_.raise(*current, app);
        return;
    }
    // Drops the cycles of ended applications, so the map does not grow with each application ever
    // cycled. erase() returns the next valid iterator.
    for (auto it = cycles_.begin(); it != cycles_.end();) {
        it = it->second.app && it->second.app->isTerminated() ? cycles_.erase(it) : std::next(it);
    }
    const std::int32_t pid = app->pid();
    Cycle entry;
    // The system can give a pid to a new process, so the application has to match too; otherwise
    // the cycle starts afresh.
    if (const auto found = cycles_.find(pid); found != cycles_.end() && found->second.app == app) {
        entry = found->second;
    }
    entry.app = app;
    std::vector<SystemDockWindows::WindowIdentity> identities;
    identities.reserve(candidates.size());
    for (const auto &window : candidates) {
        // Stays parallel to candidates, so that an identity's index also finds its window below.
        identities.push_back(SystemDockWindows::identity(window));
    }
    const auto next =
        entry.cycle.step(direction, identities, SystemDockWindows::identity(*current), clock_());
    // step() worked on a copy, so the entry is stored back, and before the early return, to keep
    // its progress even when there is no window to raise.
    cycles_[pid] = entry;
    if (!next) {
        return;
    }
    for (std::size_t i = 0; i < identities.size(); ++i) {
        if (identities[i] == *next) {
            backend_.raise(candidates[i], app);
            return;
        }
    }
}

// Adds up scroll samples until they make a step. Leaving the icons or reaching another tile resets
// the stepper, so that scrolling begun on one application does not complete a step on the next.
void WindowsFeature::handleScroll(const ScrollSample &sample, const std::optional<Tile> &tile,
                                  const Uuid &dockID) {
    BarState &state = bars_[dockID];
    if (!tile || tile->slot != TileSlot::icon) {
        state.scrollIdentity.reset();
        state.stepper.reset();
        return;
    }
    const std::string identity = tile->identity();
    if (state.scrollIdentity != identity) {
        state.scrollIdentity = identity;
        state.stepper.reset();
    }
    // 0 means that the samples so far do not make a step.
    if (const int step = state.stepper.feed(sample); step != 0) {
        scroll(*tile, step, dockID);
    }
}

// Acts on one finished step, either cycling through the application's windows or hiding and
// showing it, as the settings choose. Access is checked first, which also guarantees host_ for the
// lines below.
void WindowsFeature::scroll(const Tile &tile, int step, const Uuid &dockID) {
    if (!accessGranted() || step == 0) {
        return;
    }
    const App app = actionableApp(tile);
    const DockSettings *settings = host_->settings();
    if (!app || settings == nullptr) {
        return;
    }
    const IconScrollAction action = settings->scrollOnIcon;
    if (action == IconScrollAction::none) {
        return;
    }
    if (action == IconScrollAction::cycleWindows) {
        if (!notUnavailable(host_->usable(Capability::windowList))) {
            return;
        }
        // Closed only once the action is known to be possible, so a scroll that is refused earlier
        // leaves the preview open.
        if (previews_) {
            previews_->dismiss();
        }
        if (!backend_.canControlWindows()) {
            explainMissingWindowControl(dockID);
            return;
        }
        // Scrolling down steps to the next window.
        const int direction = step <= -1 ? 1 : -1;
        // Only the sign of the step is used: -3 moves one window on, just as -1 does.
        withWindows(app, [app, direction](WindowsFeature &self, std::vector<Window> windows) {
            self.cycleWindows(app, windows, direction);
        });
        return;
    }
    if (!notUnavailable(host_->availability(Capability::hideOtherApps))) {
        return;
    }
    if (previews_) {
        previews_->dismiss();
    }
    // Down hides a visible application, up brings back a hidden or inactive one. Scrolling up on
    // the active, visible application does nothing.
    if (step <= -1) {
        if (!backend_.isHidden(app)) {
            backend_.hide(app);
        }
    } else if (backend_.isHidden(app) || !backend_.isActive(app)) {
        host_->launch(tile, dockID, false);
    }
}

// Reported once, since each click or scroll without the permission comes through here. Unlike the
// two preview flags, this one is not cleared by settingsChanged().
void WindowsFeature::explainMissingWindowControl(const std::optional<Uuid> &dockID) {
    if (didExplainWindowControl_ || !host_) {
        return;
    }
    didExplainWindowControl_ = true;
    // The name of the permission follows the system version, so that the message matches what the
    // user finds there: 26 gives "Accessibility", 27 the longer name.
    const std::string permission = StringTables::lookup(
        platform::Platform::current().systemMajorVersion < 27 ? "Accessibility"
                                                              : "Device Control and Data Access");
    host_->report(formatText("Stepping through the windows of an app and putting them into the "
                             "Dock need the permission “%@”. Until you grant it, a click or "
                             "scroll on the icon works as usual. The settings window (“macOS "
                             "Dock”) shows the steps.",
                             {permission}),
                  dockID);
}

void WindowsFeature::settingsChanged(const DockSettings &from, const DockSettings &to) {
    if (previews_) {
        previews_->settingsChanged(to);
    }
    // Turning previews on, and only that change, lets both explanations appear again. Other
    // settings leave the flags alone.
    if (!from.windowPreviews && to.windowPreviews) {
        didExplainPreviewSources_ = false;
        didExplainMissingPictures_ = false;
    }
}

// With always the message appears even if it was given before. It sets the flag as well, so a
// later call without always stays silent.
void WindowsFeature::explainMissingPreviewSources(const std::optional<Uuid> &dockID, bool always) {
    if (!host_ || (didExplainPreviewSources_ && !always)) {
        return;
    }
    didExplainPreviewSources_ = true;
    host_->report(StringTables::lookup("Window previews are turned on, but Moorlane has none of "
                                       "the permissions it needs for them, so no preview "
                                       "appears. The settings window (“Windows”, “Window "
                                       "previews”) shows the steps."),
                  dockID);
}

// Follows the same once-only rule with a flag of its own, which the retry set up in start() also
// clears.
void WindowsFeature::explainMissingPictures(const std::optional<Uuid> &dockID, bool always) {
    if (!host_ || (didExplainMissingPictures_ && !always)) {
        return;
    }
    didExplainMissingPictures_ = true;
    host_->report(StringTables::lookup("macOS did not deliver the windows of this app, so no "
                                       "preview appears. The settings window (“Windows”, "
                                       "“Window previews”) shows whether Moorlane has stopped "
                                       "asking; “Try again” there lets it ask once more."),
                  dockID);
}

// Has no flag, so each call reports. It is for a list that did not come back, whereas
// explainNoWindows() is for one that came back empty.
void WindowsFeature::explainUnansweredWindowList(const Tile &tile,
                                                 const std::optional<Uuid> &dockID) {
    if (host_) {
        host_->report(formatText("macOS did not return the window list for “%@”. Try again, or "
                                 "check the permissions under “Window previews” in Settings.",
                                 {tile.title}),
                      dockID);
    }
}

void WindowsFeature::explainNoWindows(const Tile &tile, const std::optional<Uuid> &dockID) {
    if (host_) {
        host_->report(formatText("macOS reported no windows for “%@”.", {tile.title}), dockID);
    }
}

} // namespace moorlane

// What the dock panels ask of the manager: its settings, diagnostics, polls, pointer pushes,
// menu keyboard and the interactive edit of a floating move. Every call holds the manager
// weakly and does nothing once it is gone.
#include "Moorlane/docks/DockBarView.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/keyboard/KeyboardFeature.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/IconCache.h"
#include "Moorlane/manager/ManagerDockEditHost.h"
#include "Moorlane/manager/PollScheduler.h"
#include "Moorlane/previews/WindowsFeature.h"
#include "QuilletUI/QuilletAccessibility.h"
#include "platform/InstalledPlatform.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>

namespace moorlane {

// Builds the table of functions through which the panels reach the manager. It starts from the
// controller's default host, replaces entries with callbacks, and lastly adds the drop services
// and the edit mode. Where a callback needs the manager and it is gone, the fallback is an idle
// answer: empty, false, or true for questions such as whether editing is refused. Several entries
// catch exceptions and hand back a value or a report instead. pointerStoppedPushing, one of the
// methods reached this way, ends a push after a delay. The manager must already be owned by a
// shared_ptr, or the weak references are empty from the start.
DockPanelHost DockManager::panelHost() {
    DockPanelHost host = DockPanelController::defaultHost();
    const std::weak_ptr<DockManager> weak = weak_from_this();
    host.observers = [weak] {
        const auto self = weak.lock();
        return self ? self->barObservers() : std::vector<BarObserver *>{};
    };
    host.pointerPushes = [weak](DockEdge edge, const std::string &displayUUID) {
        if (const auto self = weak.lock()) {
            self->pointerPushes(edge, displayUUID);
        }
    };
    host.pointerStoppedPushing = [weak] {
        if (const auto self = weak.lock()) {
            self->pointerStoppedPushing();
        }
    };
    host.systemDockHomeEdge = [weak]() -> std::optional<DockEdge> {
        const auto self = weak.lock();
        return self ? self->systemDockHomeEdge : std::nullopt;
    };
    // Returns a pointer into the manager's live settings. The lock ends with the call, so the
    // pointer must be checked for null, used at once and not stored.
    host.settings = [weak]() -> const DockSettings * {
        const auto self = weak.lock();
        return self ? &self->settings.value() : nullptr;
    };
    // Not simply the reverse of didShutDown below: before the start both answer false. Once the
    // manager has shut down or is gone, this one is false and the other true.
    host.runs = [weak] {
        const auto self = weak.lock();
        return self && self->didStart() && !self->didShutDown();
    };
    host.didShutDown = [weak] {
        const auto self = weak.lock();
        return !self || self->didShutDown();
    };
    host.updatePollConditions = [weak] {
        if (const auto self = weak.lock()) {
            self->updatePollConditions();
        }
    };
    // A dock that comes into view should not show old state until the next regular turn, so four
    // polls are fired at once, the environment first. Without a scheduler nothing happens.
    host.firePollsOnReveal = [weak] {
        const auto self = weak.lock();
        if (!self || !self->polls_) {
            return;
        }
        using Poll = PollPlan::Poll;
        for (const Poll poll : {Poll::environment, Poll::systemDock, Poll::badges, Poll::trash}) {
            self->polls_->fire(poll);
        }
    };
    host.recordEvent = [weak](DockDiagnostics::Kind kind, DockDiagnostics::State before,
                              DockDiagnostics::State after, DockDiagnostics::Reason reason,
                              const std::string &dockID,
                              const std::optional<std::string> &displayID) {
        const auto self = weak.lock();
        if (!self || !self->diagnostics) {
            return;
        }
        // The display identifier is passed as a view of the caller's string and is valid just for
        // the length of this call. An absent one stays absent and does not become an empty text.
        self->diagnostics->record(kind, before, after, reason, dockID,
                                  displayID ? std::optional<std::string_view>(*displayID)
                                            : std::nullopt);
    };
    host.windowTrackingAvailable = [weak] {
        const auto self = weak.lock();
        return self && self->environment().usable(Capability::windowTracking).isAvailable();
    };
    host.renderContext = [weak](const Uuid &dockID) -> std::optional<RenderContext> {
        const auto self = weak.lock();
        if (!self) {
            return std::nullopt;
        }
        try {
            return self->renderContext(dockID);
        } catch (...) {
            // A dock without addressable content shows no tab strip in this pass.
            return std::nullopt;
        }
    };
    // The menu keyboard's functions may be unset, so each is tested before it is called. Without
    // one there is no key window to report.
    host.keyWindow = [weak]() -> std::shared_ptr<platform::Window> {
        const auto self = weak.lock();
        return self && self->menuKeyboard.keyWindow ? self->menuKeyboard.keyWindow() : nullptr;
    };
    // Falls back to ordering the window out directly when the manager is gone or has no function
    // for it. A window on its way out would otherwise stay on screen.
    host.orderOutKeyWindow = [weak](const std::shared_ptr<platform::Window> &window) {
        const auto self = weak.lock();
        if (self && self->menuKeyboard.orderOut) {
            self->menuKeyboard.orderOut(window);
        } else if (window) {
            window->orderOut();
        }
    };
    // The tests run from left to right, so the edited settings are moved on just when a running
    // manager is there to take them. False stands for a rejected edit as well as for a missing
    // manager.
    host.applyEdit = [weak](DockSettings edited) {
        const auto self = weak.lock();
        return self && !self->didShutDown() && self->applyEdited(std::move(edited));
    };
    // One source of the display options for the docks and the settings kit, asked at each use.
    host.reduceMotion = [] { return QuilletAccessibility::reduceMotion(); };
    host.increaseContrast = [] { return QuilletAccessibility::increaseContrast(); };
    // Asks for the installed platform at each use and answers false when there is none or it has
    // no accessibility service.
    host.reduceTransparency = [] {
        const platform::Platform *live = platform::installedPlatform();
        return live && live->accessibility && live->accessibility->reduceTransparency();
    };
    host.iconBitmap = [](const platform::Image &image, std::string_view key, int pixels) {
        return IconCache::shared().bitmap(image, key, pixels);
    };
    // Looks for the exact pixel size among those the cache lists for the key. With 32 and 64 held,
    // asking for 64 gives true and asking for 48 gives false, although a larger bitmap exists.
    host.iconCached = [](std::string_view key, int pixels) {
        const auto sizes = IconCache::shared().bitmapSizes(key);
        return std::find(sizes.begin(), sizes.end(), pixels) != sizes.end();
    };
    host.shownContent = [weak](const Uuid &dockID) -> std::optional<ContentContext> {
        const auto self = weak.lock();
        return self ? self->shownContent(dockID) : std::nullopt;
    };
    host.stepToTab = [weak](const Uuid &dockID, const Uuid &tabID) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // Stays empty if the context cannot be built, and showTab is called all the same, so
        // stepping to a tab fails in the one place that reports it.
        std::optional<RenderContext> render;
        try {
            render = self->renderContext(dockID);
        } catch (...) {
            // Reported by showTab as a missing set.
        }
        self->showTab(tabID, dockID, render);
    };
    host.refusesEditing = [weak](const Uuid &dockID) {
        const auto self = weak.lock();
        // A manager that is gone edits nothing.
        return !self || self->refusesEditing(dockID);
    };
    // Null means that the context is still current. A failure is returned as a value, not thrown,
    // so the panel can hand it to reportTabRejection. A manager that is gone also gives null, so
    // null alone does not prove that it is alive.
    host.requireCurrent = [weak](const RenderContext &context) -> std::exception_ptr {
        const auto self = weak.lock();
        if (!self) {
            return nullptr;
        }
        try {
            self->requireCurrent(context);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    };
    host.reportTabRejection = [weak](std::exception_ptr error, const Uuid &dockID) {
        if (const auto self = weak.lock()) {
            self->reportTabRejection(std::move(error), dockID);
        }
    };
    host.showTab = [weak](const Uuid &tabID, const Uuid &dockID, const RenderContext &context) {
        if (const auto self = weak.lock()) {
            self->showTab(tabID, dockID, context);
        }
    };
    host.runTabCommand = [weak](const TabCommand &command, const RenderContext &context) {
        if (const auto self = weak.lock()) {
            self->settingsModel()->run(command, context);
        }
    };
    // The body runs in either case. Returning without it when the manager is gone would swallow
    // the caller's menu; what falls away is just the tracking around it.
    host.trackMenu = [weak](const std::shared_ptr<platform::Window> &window,
                            const std::function<void()> &body) {
        const auto self = weak.lock();
        if (!self) {
            body();
            return;
        }
        self->withTrackingMenu(window, body);
    };
    // The bar's input: activation, and the separator resize as a direct edit.
    host.activate = [weak](const Tile &tile, const Uuid &dockID,
                           std::shared_ptr<platform::View> view, Rect rect,
                           ActivationContext::Modifiers modifiers,
                           ActivationContext::Source source) {
        const auto self = weak.lock();
        return self && self->activate(tile, dockID, std::move(view), rect, modifiers, source);
    };
    host.windowsScroll = [weak](const platform::Event &event, const std::optional<Tile> &tile,
                                const Uuid &dockID) {
        const auto self = weak.lock();
        // The feature is looked up at each event and is null after shutdown, so a scroll that
        // arrives late is dropped.
        const auto windows = self && !self->didShutDown() ? self->windows() : nullptr;
        if (windows) {
            windows->handleScroll(scrollSample(event), tile, dockID);
        }
    };
    host.canShowWindows = [weak](const Uuid &dockID, const std::string &identity) {
        // Answers without showing anything. Both this and showWindows look the feature up anew, so
        // a true here does not promise that showing succeeds a moment later.
        const auto self = weak.lock();
        const auto windows = self && !self->didShutDown() ? self->windows() : nullptr;
        return windows && windows->canShowWindows(dockID, identity);
    };
    host.showWindows = [weak](const Uuid &dockID, const std::string &identity) {
        const auto self = weak.lock();
        const auto windows = self && !self->didShutDown() ? self->windows() : nullptr;
        return windows && windows->showWindows(dockID, identity);
    };
    // The bar's context menu, as the menus installed it; none after shutdown.
    host.barMenu = [weak](const Uuid &dockID, const std::optional<Tile> &tile,
                          std::int64_t layoutIndex,
                          bool selectingTab) -> std::shared_ptr<platform::Menu> {
        const auto self = weak.lock();
        if (!self || self->didShutDown() || !self->barMenu) {
            return nullptr;
        }
        return self->barMenu(dockID, tile, layoutIndex, selectingTab);
    };
    // ---- Keyboard navigation ----
    host.navigationKeyDown = [weak](const platform::Event &event, platform::View &view) {
        const auto self = weak.lock();
        // Keys are handled for a dock bar alone. For any other view the cast gives null, and false
        // tells the caller that the key was not taken.
        auto *bar = dynamic_cast<DockBarView *>(&view);
        if (!self || bar == nullptr) {
            return false;
        }
        // The first keyboard feature in the list decides, and its answer is returned even when it
        // is false. Later features are not asked.
        for (const auto &feature : self->features()) {
            if (const auto keyboard = std::dynamic_pointer_cast<KeyboardFeature>(feature)) {
                return keyboard->keyDown(event, *bar);
            }
        }
        return false;
    };
    // Differs from applyEdit in that the caller chooses whether to persist, and a failure is
    // reported here. True means that applyChecked returned without throwing.
    host.applySettings = [weak](DockSettings edited, bool persist) {
        const auto self = weak.lock();
        if (!self || self->didShutDown()) {
            return false;
        }
        try {
            self->applyChecked(std::move(edited), persist, self->editKind());
            return true;
        } catch (...) {
            self->reportApplyFailure(std::current_exception());
            return false;
        }
    };
    // Dragging tiles out: the count of drags from the docks, removal off every dock, and the
    // explanation of a dock that mirrors the macOS Dock.
    host.changeInternalDrag = [weak](int delta) {
        if (const auto self = weak.lock()) {
            self->changeInternalDrag(delta);
        }
    };
    host.isInsideAnyDock = [weak](Point screen, double slack) {
        const auto self = weak.lock();
        return self && self->isInsideAnyDock(screen, slack);
    };
    host.removeDraggedItem = [weak](const Uuid &itemID, const std::optional<ContentContext> &source,
                                    const Uuid &dockID) {
        const auto self = weak.lock();
        if (!self || self->didShutDown()) {
            return false;
        }
        // A mirroring dock has no items of its own to remove, so the drag is refused with false.
        // explainMirror merely posts its question, so the refusal reaches the caller before any
        // dialog appears.
        if (self->settings->isMirroringSystemDock(dockID)) {
            self->explainMirror(dockID);
            return false;
        }
        return self->remove(itemID, source, dockID);
    };
    host.explainMirror = [weak](const Uuid &dockID) {
        if (const auto self = weak.lock()) {
            self->explainMirror(dockID);
        }
    };

    // These two come after the callbacks above. connectEditMode receives the host by reference and
    // works on the table as filled so far, so the order matters if both set the same entry.
    host.dropServices = dropServices();
    connectEditMode(host, weak);
    return host;
}

// Starts the delayed end of a push. Nothing is done when no push is under way or an end is already
// waiting, so repeated calls do not extend the delay: calls at 0 and at half of pushEndDelay still
// end the push one full delay after the first.
void DockManager::pointerStoppedPushing() {
    if (!pointerPushingSince_ || pushEnd_.pending()) {
        return;
    }
    // Without a main loop no end can be scheduled, and the push stays marked as under way.
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    // The handle is kept because pending() on it is what makes the next call return early.
    pushEnd_ = loop->postAfter(pushEndDelay, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || self->didShutDown_) {
            return;
        }
        // The handle and the start time are cleared before the poll conditions are updated. The
        // other way round, the update would still see a push in progress and nothing here would
        // run it again.
        self->pushEnd_ = {};
        self->pointerPushingSince_.reset();
        self->updatePollConditions();
    });
}

} // namespace moorlane

/*
 * Lets the user walk through the docks with the keyboard. toggle() remembers where the keyboard
 * was, picks a first dock and calls focus(), which holds that dock visible, makes its panel key
 * and highlights a tile or its tab strip. Keys then arrive through keyDown() for tiles and
 * stripStep() for the strip, and changes to the bars through barConfigured(), barsRebuilt() and
 * barWillClose(). All of them work on state_, the held controller and its tokens, and they leave
 * through end(), which undoes everything. A failed focus() is not undone where it fails: its
 * callers end navigation or try elsewhere. The generation counter makes work posted or handed out
 * earlier recognise that its session is over.
 */
#include "Moorlane/keyboard/KeyboardFeature.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/docks/PopoverCoordinator.h"
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/kit/KeyFocusController.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "foundation/Unicode.h"
#include "core/model/ContentContext.h"
#include "core/model/DockLayout.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/Workspace.h"
#include "platform/input/KeyCodes.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/Processes.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>

namespace moorlane {

namespace {

// The key as the docks read it: by its virtual key code, else the printable text it typed.
DockKey keyboardDockKey(const platform::Event &event) {
    using platform::KeyCode;
    // Named keys are decided by key code before any text is looked at, as several of them also
    // deliver characters. Shift matters for Tab alone here: with it the key is backTab.
    switch (event.keyCode) {
    case KeyCode::returnKey:
    case KeyCode::keypadEnter:
        return DockKey::Kind::returnKey;
    case KeyCode::tab:
        return event.modifiers.contains(platform::Modifier::shift) ? DockKey::Kind::backTab
                                                                   : DockKey::Kind::tab;
    case KeyCode::space:
        return DockKey::Kind::space;
    case KeyCode::escape:
        return DockKey::Kind::escape;
    case KeyCode::menu:
        return DockKey::Kind::menu;
    case KeyCode::home:
        return DockKey::Kind::home;
    case KeyCode::end:
        return DockKey::Kind::end;
    case KeyCode::leftArrow:
        return DockKey::Kind::left;
    case KeyCode::rightArrow:
        return DockKey::Kind::right;
    case KeyCode::downArrow:
        return DockKey::Kind::down;
    case KeyCode::upArrow:
        return DockKey::Kind::up;
    default:
        break;
    }
    if (event.characters.empty()) {
        return DockKey::Kind::other;
    }
    // One control or function-key character anywhere makes the whole text unusable for typing, so
    // every scalar is looked at before the text is passed on.
    std::size_t at = 0;
    char32_t scalar = 0;
    while (unicode::decodeScalar(event.characters, at, scalar)) {
        if (unicode::category(scalar) == unicode::Category::control ||
            platform::FunctionKeyCharacters::contains(scalar)) {
            return DockKey::Kind::other;
        }
    }
    return DockKey::character(event.characters);
}

// The window of the popover shown now; nullptr when none is (or the manager is gone).
platform::Window *keyboardPopoverWindow(PopoverCoordinator *popovers) {
    return popovers != nullptr && popovers->current() ? &popovers->current()->panel().window()
                                                      : nullptr;
}

} // namespace

KeyboardFeature::KeyboardFeature(HostFor hostFor) : hostFor_(std::move(hostFor)) {}

KeyboardFeature::~KeyboardFeature() = default;

// Without a host the feature stays inert, because isAllowed() is then false and toggle() returns
// early. The object must be owned by a shared_ptr, since the callbacks are tied to it through
// weak_from_this().
void KeyboardFeature::start(const std::shared_ptr<DockManager> &manager) {
    host_ = hostFor_ ? hostFor_(manager) : nullptr;
    if (!host_) {
        return;
    }
    PopoverCoordinator *popovers = host_->popovers();
    if (popovers == nullptr) {
        return;
    }
    // Dismissals for other reasons need no answer here. That includes the programmatic one from
    // end(), which has already cleared the active state by the time it is reported.
    popovers->onDismiss = [weak = weak_from_this()](PopoverDismissReason reason) {
        const auto self = weak.lock();
        if (!self || !self->state_.active) {
            return;
        }
        // A click outside ends navigation without restoring the earlier window, so the keyboard is
        // not pulled away from what was clicked.
        if (reason == PopoverDismissReason::clickOutside) {
            self->end(false);
        } else if (reason == PopoverDismissReason::escape) {
            // Back to the tiles of the dock the popover was opened from.
            if (!self->state_.dockID || !self->focus(*self->state_.dockID, Stop::content)) {
                self->end(false);
            }
        }
    };
}

// Ends first, because end() still needs the host to reach the popovers and to give back the key
// focus.
void KeyboardFeature::shutdown() {
    end(false);
    host_.reset();
}

// The condition for navigation to start and to go on: a host with settings, the shortcut switched
// on in them, and navigation reported as available. Most entry points ask again, as any of these
// can change in the middle of a session.
bool KeyboardFeature::isAllowed() const {
    if (!host_) {
        return false;
    }
    const DockSettings *settings = host_->settings();
    return settings != nullptr && settings->focusShortcut && host_->navigationAvailable();
}

// Notices a change in availability that none of the other callbacks announced.
void KeyboardFeature::tick(double /*now*/) {
    if (state_.active && !isAllowed()) {
        end(false);
    }
}

// Judges by the settings passed in, so the result does not depend on whether the host already
// returns the new ones.
void KeyboardFeature::settingsChanged(const DockSettings & /*from*/, const DockSettings &to) {
    if (!to.focusShortcut) {
        end(false);
    }
}

void KeyboardFeature::environmentChanged() {
    if (!isAllowed()) {
        end(false);
    }
}

bool KeyboardFeature::mouseDown(const BarInteraction & /*interaction*/) {
    end(false);
    return false;
}

void KeyboardFeature::dragBegan(const Uuid & /*dockID*/) { end(false); }

// ---- Starting and ending ----

void KeyboardFeature::toggle() {
    if (state_.active) {
        end(true);
        return;
    }
    if (!host_ || host_->isEditing() || !isAllowed()) {
        return;
    }
    const platform::Platform &platform = platform::Platform::current();
    std::optional<Point> pointer;
    if (platform.screens) {
        pointer = platform.screens->pointerLocation();
    }
    // The dock is chosen before anything is recorded or changed, so having no usable dock leaves
    // the feature as it was. The pointer's position is passed along when the platform can tell it.
    const std::optional<Uuid> first = KeyboardNavigation::startBar(bars(), pointer);
    if (!first) {
        return;
    }

    // Where the keyboard was, to hand it back when navigation is left.
    const std::shared_ptr<platform::Window> window =
        platform.windows ? platform.windows->keyWindow() : nullptr;
    previousWindow_ = window;
    previousResponder_.reset();
    previousControl_.reset();
    // Views are remembered weakly, since they may be destroyed during navigation. The control
    // being edited is kept apart from the first responder, because during text editing the
    // responder is the field editor and not the control itself.
    if (window) {
        if (platform::View *responder = window->firstResponder()) {
            previousResponder_ = responder->weak_from_this();
        }
        if (platform::View *control = window->fieldEditorControl()) {
            previousControl_ = control->weak_from_this();
        }
    }
    previousApp_ = platform.workspace ? platform.workspace->frontmost() : nullptr;
    // This application is not remembered as the previous one: its own window is restored directly,
    // and activating it would give nothing back to another application.
    if (previousApp_ && platform.processes &&
        previousApp_->pid() == platform.processes->currentProcessID()) {
        previousApp_.reset();
    }

    KeyFocusController *keyFocus = host_->keyFocus();
    if (keyFocus == nullptr) {
        return;
    }
    // The order matters. focus() refuses to work unless the state is active, and it reads whether
    // key focus is held, so the state and the token must both be in place before it is called.
    ++generation_;
    state_.active = true;
    focusToken_ = keyFocus->push("keyboard");
    installObservers();
    // Also undoes the token and the observers when the chosen dock cannot take the keyboard after
    // all.
    if (!focus(*first, Stop::content)) {
        end(false);
    }
}

// The single way out, safe to call at any time: with no active state and no tokens it returns at
// once. With returnFocus the keyboard goes back to where toggle() found it; without it the
// recorded places are only forgotten.
void KeyboardFeature::end(bool returnFocus) {
    if (!state_.active && !focusToken_ && !visibilityToken_) {
        return;
    }
    // Taken first: every step below still works on the dock that had focus.
    const std::shared_ptr<DockPanelController> held = heldController_.lock();
    // Cleared before anything else is touched, so callbacks set off by the steps below find
    // navigation inactive and don't end it a second time. The new generation invalidates checks
    // that are already posted.
    state_ = State{};
    ++generation_;
    dropPresentation();
    removeObservers();
    // Closes only a popover that belongs to the dock being left; one anchored to another dock
    // stays open.
    if (PopoverCoordinator *popovers = host_ ? host_->popovers() : nullptr; popovers && held) {
        if (popovers->current() && popovers->anchor() &&
            popovers->anchor()->dockID == held->dockID()) {
            popovers->dismiss(PopoverDismissReason::programmatic);
        }
    }
    if (held) {
        releaseDock(*held);
    }
    // releaseDock() has normally used up this token already. It can still be set when the
    // controller is gone, and then there is no hold left to end.
    visibilityToken_.reset();
    heldController_.reset();
    KeyFocusController *keyFocus = host_ ? host_->keyFocus() : nullptr;
    // Popped before isHeld() is asked below, so the answer tells about the other holders only.
    if (focusToken_ && keyFocus != nullptr) {
        keyFocus->pop(*focusToken_);
    }
    focusToken_.reset();
    if (held) {
        // Another holder (edit mode, a popover) keeps the panel able to turn key.
        held->setAllowsKeyFocus(keyFocus != nullptr && keyFocus->isHeld());
    }
    typeAhead_.reset();

    if (returnFocus) {
        const std::shared_ptr<platform::Window> window = previousWindow_.lock();
        // The window may have been hidden or lost the ability to become key in the meantime. The
        // panel being left is excluded, as returning to it would keep the keyboard in the dock.
        if (window && window->isVisible() && window->canBecomeKey() &&
            (!held || window != held->panel())) {
            window->makeKey();
            const std::shared_ptr<platform::View> control = previousControl_.lock();
            // The edited control is preferred, since focusing it starts its editing again, whereas
            // the remembered responder was only the editor working for it.
            const std::shared_ptr<platform::View> target =
                control ? control : previousResponder_.lock();
            if (target) {
                const bool made = window->makeFirstResponder(target.get());
                // A control that takes focus for editing is not itself the first responder
                // afterwards, so the window's field editor control is accepted as proof too.
                const bool holds = window->firstResponder() == target.get() ||
                                   (control && window->fieldEditorControl() == control.get());
                if (!made || !holds) {
                    // Leaves the window without a particular responder when the old one refuses or
                    // does not keep the focus.
                    window->makeFirstResponder(nullptr);
                }
            }
        } else if (previousApp_ && !previousApp_->isTerminated()) {
            previousApp_->activate();
        }
    }
    // Forgotten on every ending, so a later session cannot return to a place recorded by this one.
    previousWindow_.reset();
    previousResponder_.reset();
    previousControl_.reset();
    previousApp_.reset();
}

// Takes the highlight, the strip's keyboard route and the visibility hold off a dock. It must be
// given the dock that visibilityToken_ came from, before that token is replaced; the exchange
// makes sure the hold is ended once only.
void KeyboardFeature::releaseDock(DockPanelController &controller) {
    DockBarView &bar = controller.barView();
    bar.setKeyboardSelection(std::nullopt);
    DockTabsView &strip = bar.tabsView();
    strip.acceptsKeyboardFocus = false;
    strip.keyboardRoute = nullptr;
    if (visibilityToken_) {
        controller.endHold(*std::exchange(visibilityToken_, std::nullopt));
    }
}

void KeyboardFeature::dropPresentation() {
    // The member is emptied before cancel() runs, so anything the cancellation calls back into no
    // longer sees the request.
    if (const auto request = std::exchange(presentation_, nullptr)) {
        request->cancel();
    }
}

// ---- Docks, stops and focus ----

std::vector<KeyboardFeature::Stop> KeyboardFeature::stops(DockPanelController &controller) const {
    std::vector<Stop> found;
    DockBarView &bar = controller.barView();
    if (bar.tabsView().offersKeyboardFocus()) {
        found.push_back(Stop::strip);
    }
    if (std::any_of(bar.tiles.begin(), bar.tiles.end(),
                    [](const Tile &tile) { return tile.slot == TileSlot::icon; })) {
        found.push_back(Stop::content);
    }
    return found;
}

// Describes the docks that can take part right now, built afresh on each call and in the order of
// the settings. The first display in the host's list is taken as the main one.
std::vector<KeyboardNavigation::Bar<Uuid>> KeyboardFeature::bars() const {
    std::vector<KeyboardNavigation::Bar<Uuid>> found;
    const DockSettings *settings = host_ ? host_->settings() : nullptr;
    if (settings == nullptr) {
        return found;
    }
    const std::vector<DisplayInfo> displays = host_->displays();
    if (displays.empty()) {
        return found;
    }
    // Display origins in the global display space: y down from the top of the main display.
    const double mainHeight = displays.front().screen.frame.height();
    for (const DockConfig &dock : settings->docks) {
        // A dock without a visible panel, or with nothing to focus, must not appear here, or the
        // walk would stop at a place focus() cannot use.
        const auto controller = host_->controller(dock.id);
        if (!controller || !controller->panel() || !controller->panel()->isVisible() ||
            stops(*controller).empty()) {
            continue;
        }
        const auto display =
            std::find_if(displays.begin(), displays.end(),
                         [&](const DisplayInfo &info) { return info.uuid == dock.displayUUID; });
        // A dock assigned to a display that is not in the list has no origin to be sorted by.
        if (display == displays.end()) {
            continue;
        }
        // A tab strip beside the bar counts as part of the dock, so the pointer and the ordering
        // see the whole area.
        Rect frame = controller->barFrame;
        if (controller->tabStripFrame) {
            frame = frame.unionWith(*controller->tabStripFrame);
        }
        found.push_back(
            {.id = dock.id,
             .displayIsMain = display == displays.begin(),
             .displayOrigin = platform::toListSpace(display->screen.frame, mainHeight).origin,
             .edge = controller->edge(),
             .frame = frame});
    }
    return found;
}

// Moves the keyboard to one stop of a dock and returns true only when it has really arrived. On
// false some steps may have been taken already, which is why the callers follow a failure with
// end().
bool KeyboardFeature::focus(const Uuid &dockID, Stop stop) {
    if (!state_.active || !isAllowed()) {
        return false;
    }
    const std::shared_ptr<DockPanelController> controller = host_->controller(dockID);
    if (!controller) {
        return false;
    }
    // Runs only when the dock changes. The old dock is released while its token is still in
    // visibilityToken_, and then the new one is held. Staying on the same dock keeps the identity
    // and index, so coming back from the strip finds the same tile.
    if (const auto held = heldController_.lock(); held != controller) {
        dropPresentation();
        if (held) {
            releaseDock(*held);
        }
        visibilityToken_.reset();
        heldController_ = controller;
        visibilityToken_ = controller->hold("keyboard");
        state_.dockID = dockID;
        state_.identity.reset();
        state_.index = 0;
        typeAhead_.reset();
    }
    const std::vector<Stop> available = stops(*controller);
    if (available.empty()) {
        return false;
    }
    // A stop the dock lacks is replaced by its first one: asking for the tiles of a dock that has
    // only a strip lands on the strip.
    const Stop used = std::find(available.begin(), available.end(), stop) != available.end()
                          ? stop
                          : available.front();
    const KeyFocusController *keyFocus = host_->keyFocus();
    // Must come before makeKey(), since the panel is only allowed to turn key while key focus is
    // held.
    controller->setAllowsKeyFocus(keyFocus != nullptr && keyFocus->isHeld());
    const std::shared_ptr<platform::Window> &panel = controller->panel();
    if (!panel) {
        return false;
    }
    panel->makeKey();
    if (used == Stop::strip) {
        return focusStrip(*controller, dockID);
    }

    // Set before select(), which reads it to decide whether the bar shows the highlight.
    state_.onStrip = false;
    DockBarView &bar = controller->barView();
    bar.tabsView().acceptsKeyboardFocus = false;
    bar.tabsView().keyboardRoute = nullptr;
    // Both lists run parallel to bar.tiles, so the index that comes back can be used on the tiles
    // directly.
    std::vector<std::string> identities;
    std::vector<TileSlot> slots;
    for (const Tile &tile : bar.tiles) {
        identities.push_back(tile.identity());
        slots.push_back(tile.slot);
    }
    select(KeyboardNavigation::index(state_.identity, state_.index, identities, slots));
    // Without a highlighted tile the keys would have nothing to act on.
    if (!state_.identity) {
        return false;
    }
    panel->makeFirstResponder(&bar);
    const platform::Platform &platform = platform::Platform::current();
    // Asking for focus does not guarantee it. The panel, its first responder and the window system
    // must all agree before navigation counts as arrived.
    if (panel->firstResponder() != &bar || !panel->isKey() || !platform.windows ||
        platform.windows->keyWindow() != panel) {
        return false;
    }
    // The selection was set before the bar had the keyboard: tell assistive clients now.
    bar.postKeyboardFocus();
    return true;
}

// Gives the keyboard to the selected tab in place of the tiles. The strip accepts focus and has
// its route before it is focused, so no step can be lost; if focus fails, both are taken back.
bool KeyboardFeature::focusStrip(DockPanelController &controller, const Uuid &dockID) {
    state_.onStrip = true;
    DockBarView &bar = controller.barView();
    // The highlighted identity stays in the state, so the tiles take it back.
    bar.setKeyboardSelection(std::nullopt);
    DockTabsView &strip = bar.tabsView();
    strip.acceptsKeyboardFocus = true;
    // The route names its dock, so that a step from a strip that has since been left is recognised
    // and ignored by stripStep().
    strip.keyboardRoute = [weak = weak_from_this(), dockID](DockTabsView::KeyboardStep step) {
        if (const auto self = weak.lock()) {
            self->stripStep(static_cast<int>(step), dockID);
        }
    };
    const std::shared_ptr<platform::Window> &panel = controller.panel();
    const platform::Platform &platform = platform::Platform::current();
    if (strip.focusSelectedTab() && panel && panel->isKey() && platform.windows &&
        platform.windows->keyWindow() == panel) {
        return true;
    }
    strip.acceptsKeyboardFocus = false;
    strip.keyboardRoute = nullptr;
    return false;
}

// Handles the steps by which the strip gives up the keyboard. Steps that arrive after navigation
// ended, moved to another dock or went to the tiles are dropped.
void KeyboardFeature::stripStep(int step, const Uuid &dockID) {
    if (!state_.active || state_.dockID != dockID || !state_.onStrip) {
        return;
    }
    if (!isAllowed()) {
        end(false);
        return;
    }
    const Place here{dockID, Stop::strip};
    switch (static_cast<DockTabsView::KeyboardStep>(step)) {
    case DockTabsView::KeyboardStep::content: {
        // Goes to the tiles of the same dock when it has any, otherwise on to the next stop in the
        // walk, which may be in another dock.
        const auto controller = host_->controller(dockID);
        if (controller) {
            const auto available = stops(*controller);
            if (std::find(available.begin(), available.end(), Stop::content) != available.end()) {
                if (!focus(dockID, Stop::content)) {
                    end(false);
                }
                return;
            }
        }
        if (!move(here, true)) {
            end(false);
        }
        return;
    }
    case DockTabsView::KeyboardStep::back:
        if (!move(here, false)) {
            end(false);
        }
        return;
    case DockTabsView::KeyboardStep::leave:
        end(true);
        return;
    }
}

// The one place where the highlight changes. No index, or one outside the present tiles, leaves
// everything as it was, so callers can pass on a search result without testing it.
void KeyboardFeature::select(std::optional<std::int64_t> index) {
    const auto held = heldController_.lock();
    if (!held || !index) {
        return;
    }
    DockBarView &bar = held->barView();
    if (*index < 0 || static_cast<std::size_t>(*index) >= bar.tiles.size()) {
        return;
    }
    std::string identity = bar.tiles[static_cast<std::size_t>(*index)].identity();
    // A presentation request belongs to the highlighted tile, so it is cancelled when the identity
    // changes but survives a mere change of position.
    if (state_.identity != identity) {
        dropPresentation();
    }
    // The index is kept beside the identity as the fallback for when the tile disappears.
    state_.index = *index;
    state_.identity = identity;
    // On the strip the tile is remembered but not shown as highlighted.
    bar.setKeyboardSelection(state_.onStrip ? std::nullopt
                                            : std::optional<std::string>(std::move(identity)));
}

// Collects docks and stops anew for each move, so that docks which appeared, vanished or lost
// their tiles are taken into account.
bool KeyboardFeature::move(const Place &from, bool forward) {
    if (!host_) {
        return false;
    }
    const auto all = bars();
    std::map<Uuid, std::vector<Stop>> dockStops;
    for (const auto &bar : all) {
        if (const auto controller = host_->controller(bar.id)) {
            dockStops[bar.id] = stops(*controller);
        }
    }
    const auto target = route(from, forward, KeyboardNavigation::focusOrder(all), dockStops);
    return target && focus(target->dockID, target->stop);
}

// Lays all stops out in one line and steps along it, wrapping at both ends. With a first dock
// offering strip and tiles and a second offering tiles, there are 3 places: forward from the last
// is (2 + 1) % 3 = 0, the first strip, and back from there is (0 + 3 - 1) % 3 = 2. A starting
// point that is no longer in the line leads to the first place in either direction.
std::optional<KeyboardFeature::Place>
KeyboardFeature::route(const Place &from, bool forward, const std::vector<Uuid> &order,
                       const std::map<Uuid, std::vector<Stop>> &stops) {
    std::vector<Place> places;
    for (const Uuid &dockID : order) {
        const auto found = stops.find(dockID);
        if (found == stops.end()) {
            continue;
        }
        for (const Stop stop : found->second) {
            places.push_back({dockID, stop});
        }
    }
    if (places.empty()) {
        return std::nullopt;
    }
    const auto at = std::find(places.begin(), places.end(), from);
    if (at == places.end()) {
        return places.front();
    }
    const std::size_t count = places.size();
    const auto here = static_cast<std::size_t>(at - places.begin());
    // The count is added before subtracting because the index is unsigned and 0 - 1 would wrap to
    // a huge number.
    return places[forward ? (here + 1) % count : (here + count - 1) % count];
}

// Moves to the first dock in focus order, or ends when there is none. The exception is for a dock
// about to close, which bars() may still report as visible.
void KeyboardFeature::focusFirst(const std::optional<Uuid> &except) {
    auto all = bars();
    if (except) {
        std::erase_if(all, [&](const auto &bar) { return bar.id == *except; });
    }
    const auto order = KeyboardNavigation::focusOrder(all);
    if (order.empty() || !focus(order.front(), Stop::content)) {
        end(false);
    }
}

// ---- Keys ----

bool KeyboardFeature::keyDown(const platform::Event &event, DockBarView &bar) {
    const auto held = heldController_.lock();
    if (!state_.active || !held || &held->barView() != &bar) {
        return false;
    }
    if (!isAllowed()) {
        // The key that finds navigation no longer allowed counts as used, so it does nothing
        // beyond ending it.
        end(false);
        return true;
    }
    // An open popover or menu has its own use for the keys, so they are passed by.
    if (keyboardPopoverWindow(host_->popovers()) != nullptr || bar.isShowingMenu) {
        return false;
    }
    const platform::Window *window = bar.window();
    if (window == nullptr || window->firstResponder() != &bar || !window->isKey()) {
        return false;
    }
    using platform::Modifier;
    // Combinations with Control or Command are left to others; Shift and Option have meanings
    // here.
    if (event.modifiers.contains(Modifier::control) ||
        event.modifiers.contains(Modifier::command)) {
        return false;
    }
    const std::vector<TileSlot> slots = bar.slots();
    // The dock's edge is passed in because the arrows are read relative to how the dock lies, and
    // the typing state because a key can mean something else in the middle of a typed name.
    const DockKeyAction action = KeyboardNavigation::action(
        keyboardDockKey(event), event.modifiers.contains(Modifier::option), held->edge(),
        typeAhead_.isTyping(event.timestamp));
    if (action.kind() == DockKeyAction::Kind::typeAhead) {
        typeAhead(action.text(), event.timestamp, bar);
        return true;
    }
    // Any other key breaks off the typed text, so the next letter starts a new search.
    typeAhead_.reset();
    switch (action.kind()) {
    case DockKeyAction::Kind::move:
        select(KeyboardNavigation::index(state_.index, action.count(), slots));
        break;
    case DockKeyAction::Kind::shiftItem:
        shiftItem(action.count());
        break;
    case DockKeyAction::Kind::moveToStart:
        select(KeyboardNavigation::firstIndex(slots));
        break;
    case DockKeyAction::Kind::moveToEnd:
        select(KeyboardNavigation::lastIndex(slots));
        break;
    case DockKeyAction::Kind::activate:
        if (state_.identity) {
            // A copy: the activation may rebuild the bar and move the state on.
            const std::string identity = *state_.identity;
            bar.activateTile(identity,
                             {.shift = event.modifiers.contains(Modifier::shift),
                              .control = false,
                              .option = event.modifiers.contains(Modifier::option),
                              .command = false},
                             ActivationContext::Source::keyboard);
        }
        break;
    case DockKeyAction::Kind::showMenu:
        if (state_.identity) {
            // Copied for the same reason as for activation: showing the menu may change the state
            // this text lives in.
            const std::string identity = *state_.identity;
            bar.showMenu(identity);
        }
        break;
    case DockKeyAction::Kind::nextBar:
    case DockKeyAction::Kind::previousBar:
        // The start is always the tiles, because the bar itself was first responder and the strip
        // therefore was not.
        if (state_.dockID &&
            !move({*state_.dockID, Stop::content}, action.kind() == DockKeyAction::Kind::nextBar)) {
            end(false);
        }
        break;
    case DockKeyAction::Kind::leave:
        end(true);
        break;
    // Typed text was handled before the switch, so this pair stands for keys that have no use
    // here.
    case DockKeyAction::Kind::typeAhead:
    case DockKeyAction::Kind::none:
        return false;
    }
    return true;
}

// Adds the text to what was typed shortly before and looks for a title that fits, starting from
// the current index. Titles and slots follow the order of bar.tiles, as select() expects.
void KeyboardFeature::typeAhead(const std::string &text, double now, const DockBarView &bar) {
    const std::string &buffer = typeAhead_.feed(text, now);
    std::vector<std::string> titles;
    std::vector<TileSlot> slots;
    for (const Tile &tile : bar.tiles) {
        titles.push_back(tile.title);
        slots.push_back(tile.slot);
    }
    // No match leaves the highlight where it is.
    select(KeyboardNavigation::typeAheadIndex(buffer, titles, slots, state_.index));
}

// Moves the highlighted item within the dock's stored layout. The highlight is left alone here:
// barConfigured() finds the item again by its identity once the bar has its new tiles.
void KeyboardFeature::shiftItem(std::int64_t step) {
    const auto held = heldController_.lock();
    if (!host_ || !state_.dockID || !state_.identity || !held) {
        return;
    }
    const Tile *tile = held->barView().tileNamed(*state_.identity);
    // Running applications, windows and the tab choice have no place in a list.
    if (tile == nullptr || tile->source.kind != Tile::Source::Kind::item || !tile->source.item) {
        return;
    }
    // Both identifiers are copied out of the tile and the state, as the change may rebuild the bar
    // and leave the tile pointer dangling.
    const Uuid dockID = *state_.dockID;
    const Uuid itemID = tile->source.item->id;
    if (host_->refusesEditing(dockID)) {
        return;
    }
    try {
        const ContentContext context = host_->contentContext(dockID);
        host_->change(context, dockID, [itemID, step](DockLayout &layout) {
            // The position is looked up in the layout and not taken from the highlight, because
            // the bar can also show tiles that are no items. The test for an empty list also
            // protects the size() - 1 below from wrapping.
            const auto from = layout.index(itemID);
            if (!from || layout.items.empty()) {
                return;
            }
            // The target is limited to the last index, so an item at an end stays put. Moving from
            // 1 to 2 passes position 3, the gap behind the old neighbour; moving from 2 to 1
            // passes 1.
            const std::size_t to =
                KeyboardNavigation::clampedStep(*from, step, layout.items.size() - 1);
            if (to == *from) {
                return;
            }
            // A position between the tiles as they were: past the item when it moves forward.
            layout.move(itemID, static_cast<std::int64_t>(to > *from ? to + 1 : to));
        });
    } catch (...) {
        // Getting the context and making the change can both throw. The error is reported for this
        // dock and does not escape into the key handling.
        host_->reportTabRejection(std::current_exception(), dockID);
    }
}

// ---- Bar changes ----

void KeyboardFeature::barConfigured(const Uuid &dockID, const std::vector<Tile> &tiles) {
    if (!state_.active || state_.dockID != dockID) {
        return;
    }
    // The highlighted tile may keep its identity while its item was edited, which select() would
    // not notice, so the request is asked itself.
    if (presentation_ && !presentation_->isCurrent()) {
        dropPresentation();
    }
    std::vector<std::string> identities;
    std::vector<TileSlot> slots;
    for (const Tile &tile : tiles) {
        identities.push_back(tile.identity());
        slots.push_back(tile.slot);
    }
    select(KeyboardNavigation::index(state_.identity, state_.index, identities, slots));
}

// Keeps the focus if its dock can still be used after the rebuild, and otherwise moves to the
// first dock that can.
void KeyboardFeature::barsRebuilt() {
    if (!state_.active) {
        return;
    }
    if (!isAllowed()) {
        end(false);
        return;
    }
    const auto all = bars();
    if (std::any_of(all.begin(), all.end(),
                    [&](const auto &bar) { return state_.dockID == bar.id; })) {
        return;
    }
    focusFirst(std::nullopt);
}

void KeyboardFeature::barWillClose(const Uuid &dockID) {
    if (!state_.active || state_.dockID != dockID) {
        return;
    }
    focusFirst(dockID);
}

// ---- Presentation requests ----

std::shared_ptr<PresentationRequest> KeyboardFeature::presentationRequest(const DockItem &item,
                                                                          const Uuid &dockID) {
    const std::string itemID = item.id.text();
    if (!state_.active || state_.dockID != dockID || state_.identity != itemID) {
        return nullptr;
    }
    dropPresentation();
    const std::uint64_t generation = generation_;
    // Decides later whether the request still holds. The session, dock and highlight must be
    // unchanged, and the tile must still show an equal item, so an edit to the item outdates the
    // request as well.
    presentation_ = std::make_shared<PresentationRequest>(
        [weak = weak_from_this(), generation, dockID, itemID, item] {
            const auto self = weak.lock();
            if (!self || !self->state_.active || self->generation_ != generation ||
                !self->isAllowed() || self->state_.dockID != dockID ||
                self->state_.identity != itemID) {
                return false;
            }
            const auto controller = self->host_->controller(dockID);
            const Tile *tile = controller ? controller->barView().tileNamed(itemID) : nullptr;
            return tile != nullptr && tile->source.kind == Tile::Source::Kind::item &&
                   tile->source.item && *tile->source.item == item;
        });
    return presentation_;
}

// ---- Observers ----

void KeyboardFeature::installObservers() {
    removeObservers();
    const platform::Platform &platform = platform::Platform::current();
    const std::weak_ptr<KeyboardFeature> weak = weak_from_this();
    if (platform.windows) {
        keyObserver_ =
            platform.windows->onKeyChange([weak](platform::Window &window, bool becameKey) {
                const auto self = weak.lock();
                if (!self || !self->state_.active) {
                    return;
                }
                if (!becameKey) {
                    // Losing key status does not yet tell who receives it, so the decision is put
                    // off to a later turn of the main loop.
                    self->resignKeyCheck(self->generation_);
                    return;
                }
                // The news comes a turn late: a window that is no longer key has been overtaken.
                if (!window.isKey()) {
                    return;
                }
                const auto held = self->heldController_.lock();
                // The held panel and the popover belong to navigation; any other window that turns
                // key has taken the keyboard, and navigation ends without claiming it back.
                const bool ours = held && held->panel().get() == &window;
                const bool popover =
                    self->host_ && keyboardPopoverWindow(self->host_->popovers()) == &window;
                if (!ours && !popover) {
                    self->end(false);
                }
            });
    }
    turnAway_.start(
        [weak](const platform::Event &press) {
            const auto self = weak.lock();
            if (!self || !self->host_) {
                return true;
            }
            platform::Window *popover = keyboardPopoverWindow(self->host_->popovers());
            // True for a press in the popover shown now, or for one without a window while no
            // popover is shown. Every other press gives false, including one in the held dock's
            // own panel.
            return (press.window == nullptr && popover == nullptr) || press.window == popover;
        },
        [weak] {
            if (const auto self = weak.lock()) {
                self->end(false);
            }
        });
}

void KeyboardFeature::removeObservers() {
    keyObserver_.reset();
    turnAway_.stop();
}

// Looks, a turn later, at where the keyboard went after a window lost it. The generation passed in
// keeps a check from an earlier session from ending a newer one.
void KeyboardFeature::resignKeyCheck(std::uint64_t generation) {
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    loop->post([weak = weak_from_this(), generation] {
        const auto self = weak.lock();
        if (!self || !self->state_.active || self->generation_ != generation || !self->host_ ||
            keyboardPopoverWindow(self->host_->popovers()) != nullptr) {
            return;
        }
        const auto held = self->heldController_.lock();
        // An open tile menu can take key status for a while without the user having left the dock.
        if (held && held->barView().isShowingMenu) {
            return;
        }
        const platform::Platform &platform = platform::Platform::current();
        const std::shared_ptr<platform::Window> key =
            platform.windows ? platform.windows->keyWindow() : nullptr;
        if (!held && !key) {
            return;
        }
        // Ends when another window, or none, is key while a dock is held; if the held panel has
        // become key again in the meantime, nothing happens.
        if (!held || key != held->panel()) {
            self->end(false);
        }
    });
}

} // namespace moorlane

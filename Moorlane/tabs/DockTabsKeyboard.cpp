// The strip as a stop of keyboard navigation: which control takes focus, the keys while one has
// it, and how focus moves along the controls without wrapping.
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/input/Event.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <memory>

namespace moorlane {

bool DockTabsView::offersKeyboardFocus() const {
    // After clear() each of these conditions fails, so an empty strip is no stop for the keyboard.
    return !hidden && stripLayout_.has_value() && (popUpButton_ || !tabButtons_.empty());
}

platform::View *DockTabsView::focusedControl() const {
    const platform::Window *shownIn = window();
    // The first responder counts only if it is one of the strip's own controls, compared by
    // address. update() and clear() use the answer to learn whether focus has to be looked after.
    platform::View *responder = shownIn != nullptr ? shownIn->firstResponder() : nullptr;
    if (responder == nullptr) {
        return nullptr;
    }
    if (popUpButton_ && responder == popUpButton_.get()) {
        return responder;
    }
    if (overflowButton_ && responder == overflowButton_.get()) {
        return responder;
    }
    const bool isTab = std::any_of(tabButtons_.begin(), tabButtons_.end(),
                                   [&](const auto &button) { return button.get() == responder; });
    return isTab ? responder : nullptr;
}

bool DockTabsView::focusSelectedTab() {
    if (window() == nullptr || hidden) {
        return false;
    }
    // The pop-up stands for every tab, so it takes focus whichever tab is selected. In the other
    // forms the selected tab may have no button, being only in the overflow menu; then there is no
    // target and the answer is false.
    platform::View *target = popUpButton_.get();
    if (target == nullptr) {
        const auto shown =
            std::find_if(tabButtons_.begin(), tabButtons_.end(),
                         [&](const auto &button) { return button->tabID() == selectedTabID_; });
        target = shown != tabButtons_.end() ? shown->get() : nullptr;
    }
    // The first responder is read again at the end, so true means that focus really rests on the
    // target.
    return target != nullptr && giveFocus(*target) && window()->firstResponder() == target;
}

bool DockTabsView::giveFocus(platform::View &control) {
    platform::Window *shownIn = window();
    if (shownIn == nullptr) {
        return false;
    }
    // Noted before the move, because afterwards the comparison could no longer tell. Giving focus
    // to the control that already has it posts no notice.
    const bool moved = shownIn->firstResponder() != &control;
    if (!shownIn->makeFirstResponder(&control)) {
        return false;
    }
    // The platform follows no first responder on its own: a screen reader hears of the move here.
    if (moved) {
        if (platform::AccessibleElement *element = control.accessibilityElement()) {
            postAccessibility(*element, platform::AccessibleNotification::focusedElementChanged);
        }
    }
    return true;
}

std::vector<platform::View *> DockTabsView::arrowControls() const {
    std::vector<platform::View *> controls;
    // One more place than there are tabs, for the overflow button, which comes last. The pop-up is
    // left out because handleKey() returns before asking for this list when it has focus.
    controls.reserve(tabButtons_.size() + 1);
    for (const auto &button : tabButtons_) {
        controls.push_back(button.get());
    }
    if (overflowButton_) {
        controls.push_back(overflowButton_.get());
    }
    return controls;
}

bool DockTabsView::moveFocus(const std::vector<platform::View *> &controls, std::ptrdiff_t index) {
    // Without this return, last would be -1 and the clamp below would have its bounds reversed,
    // which is undefined behaviour.
    if (controls.empty()) {
        return true;
    }
    // With four controls last is 3: a step right from 3 asks for 4 and stays at 3, and a step left
    // from 0 asks for -1 and stays at 0.
    const auto last = static_cast<std::ptrdiff_t>(controls.size()) - 1;
    platform::View &control =
        *controls[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index, 0, last))];
    // A control that refuses focus leaves it where it was; the key still counts as handled.
    giveFocus(control);
    return true;
}

bool DockTabsView::handleKey(const platform::Event &event) {
    using platform::KeyCode;
    using platform::Modifier;
    if (event.type != platform::EventType::keyDown) {
        return false;
    }
    platform::View *focused = focusedControl();
    if (focused == nullptr) {
        return false;
    }
    // Combinations with these modifiers are left to others. Shift is let through because Shift+Tab
    // is handled below.
    if (event.modifiers.contains(Modifier::control) || event.modifiers.contains(Modifier::option) ||
        event.modifiers.contains(Modifier::command)) {
        return false;
    }
    const bool shift = event.modifiers.contains(Modifier::shift);
    // Copies: a callback may replace the strip's callbacks or clear it.
    switch (event.keyCode) {
    // The menu key, Escape and Tab are dealt with before the pop-up is set apart, so they act the
    // same on every control. They count as handled even when no callback is set.
    case KeyCode::menu:
        if (const auto show = onShowMenu) {
            show(nullptr);
        }
        return true;
    case KeyCode::escape:
        if (const auto route = keyboardRoute) {
            route(KeyboardStep::leave);
        }
        return true;
    case KeyCode::tab:
        if (const auto route = keyboardRoute) {
            route(shift ? KeyboardStep::back : KeyboardStep::content);
        } else if (const auto content = focusContent; content && !shift) {
            content();
        }
        return true;
    default:
        break;
    }
    // Shifted keys end here, and so do all remaining keys on the pop-up: its own handling needs
    // Space and the arrows to open its menu.
    if (shift || focused == popUpButton_.get()) {
        return false;
    }
    const std::vector<platform::View *> controls = arrowControls();
    const auto at = std::find(controls.begin(), controls.end(), focused);
    if (at == controls.end()) {
        return false;
    }
    const std::ptrdiff_t index = at - controls.begin();
    switch (event.keyCode) {
    case KeyCode::home:
        return moveFocus(controls, 0);
    case KeyCode::end:
        return moveFocus(controls, static_cast<std::ptrdiff_t>(controls.size()) - 1);
    // Both pairs of arrows work in a row and in a column alike; the form is not consulted.
    case KeyCode::leftArrow:
    case KeyCode::upArrow:
        return moveFocus(controls, index - 1);
    case KeyCode::rightArrow:
    case KeyCode::downArrow:
        return moveFocus(controls, index + 1);
    case KeyCode::returnKey:
    case KeyCode::space:
    case KeyCode::keypadEnter:
        // This test must come first, because the cast in the other branch holds only for tab
        // buttons, the sole other controls in the list. The ID is copied out, so choosing does not
        // depend on a button that the owner's update may drop.
        if (focused == overflowButton_.get()) {
            showAllTabs();
        } else {
            const Uuid tabID = static_cast<DockTabButton *>(focused)->tabID();
            choose(tabID);
        }
        return true;
    default:
        return false;
    }
}

void DockTabsView::keyDown(const platform::Event &event) {
    // Keys pressed on a control arrive through its onKey handler; this is the path for a key sent
    // to the strip itself.
    if (!handleKey(event)) {
        View::keyDown(event);
    }
}

} // namespace moorlane

// What assistive clients see of the tab strip: a tab group of radio buttons (one per shown tab),
// the overflow button, or the one pop-up; the focus where the keyboard is; and the notices the
// strip posts.
#include "Moorlane/support/StringTables.h"
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/DockTabsView.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"
#include "platform/access/AccessibleElement.h"
#include "platform/windows/Window.h"

#include <utility>

namespace moorlane {

namespace {

using platform::AccessibleAction;
using platform::AccessibleElement;
using platform::AccessibleRole;

// The view's bounds on screen; the zero rectangle outside a window.
Rect tabsOnScreen(const platform::View &view) {
    const platform::Window *shown = view.window();
    if (shown == nullptr) {
        return {};
    }
    // Only the origin goes through the window to the screen. The size is taken over unchanged from
    // the rectangle in window coordinates.
    const Rect inWindow = view.convertToView(view.bounds(), nullptr);
    return {shown->convertToScreen(inWindow.origin), inWindow.size};
}

// The element of the nearest view above that shows one: the strip for a control, the bar for the
// strip.
AccessibleElement *tabsParentElement(const platform::View &view) {
    // The walk starts at the superview, so a view is not asked for its own element here. Views
    // that answer null are passed over until one higher up has an element.
    for (platform::View *above = view.superview(); above != nullptr; above = above->superview()) {
        if (AccessibleElement *element = above->accessibilityElement()) {
            return element;
        }
    }
    return nullptr;
}

// Focus is where keys go: the control is its key window's first responder.
bool tabsControlFocused(const platform::View &control) {
    const platform::Window *shown = control.window();
    // All three tests are needed: a window keeps a first responder while it is not key, and a
    // control in such a window must not be reported as focused.
    return shown != nullptr && shown->isKey() && shown->firstResponder() == &control;
}

// Turns empty text into no value, so a client is told there is no label or help rather than given
// a blank one.
std::optional<std::string> tabsUnlessEmpty(const std::string &text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// One control of the strip. It names its control by reference and is owned by it.
class TabsControlElement final : public AccessibleElement {
  public:
    // The kind stands for the control's real class. It is fixed when the element is made and
    // decides which of the casts below may be used.
    enum class Kind { tab, overflow, popUp };

    TabsControlElement(platform::View &control, Kind kind) : control_(control), kind_(kind) {}

    AccessibleRole role() const override {
        // The platform's nearest role for a pop-up is the menu button: both open a menu.
        return kind_ == Kind::tab ? AccessibleRole::radioButton : AccessibleRole::menuButton;
    }
    std::optional<std::string> subrole() const override {
        return kind_ == Kind::tab ? std::optional<std::string>("AXTabButton") : std::nullopt;
    }
    std::optional<std::string> label() const override {
        // A tab gives its whole name even when that is empty, while an empty pop-up label becomes
        // no label. The return after the switch covers only a value outside the enumeration.
        switch (kind_) {
        case Kind::tab:
            return tab().fullName;
        case Kind::overflow:
            return DockTabsView::allTabsTitle();
        case Kind::popUp:
            return tabsUnlessEmpty(popUp().accessibilityLabel);
        }
        return std::nullopt;
    }
    platform::AccessibleValue value() const override {
        // A tab's value is the text "1" while it is on and "0" otherwise. A pop-up's value is the
        // title of its selected item. The overflow button, and a pop-up with nothing selected,
        // have none.
        if (kind_ == Kind::tab) {
            return std::string(tab().isOn ? "1" : "0");
        }
        if (kind_ == Kind::popUp) {
            if (const platform::PopUpButton::Item *item = popUp().selectedItem()) {
                return item->title;
            }
        }
        return std::nullopt;
    }
    std::optional<std::string> help() const override {
        switch (kind_) {
        case Kind::tab:
            return tabsUnlessEmpty(tab().accessibilityDetails);
        case Kind::popUp:
            return tabsUnlessEmpty(popUp().accessibilityHelp);
        case Kind::overflow:
            break;
        }
        return std::nullopt;
    }
    // Read from the control on each call. For a tab button it is the text of the tab's ID, set in
    // makeTabButton().
    std::string identifier() const override { return control_.identifier; }
    bool enabled() const override { return true; }
    // Follows the button's own state. tabPressed() puts that state back after a click, so a tab
    // just pressed is not reported as selected until the owner updates the strip.
    bool selected() const override { return kind_ == Kind::tab && tab().isOn; }
    bool focused() const override { return tabsControlFocused(control_); }
    Rect screenFrame() const override { return tabsOnScreen(control_); }
    AccessibleElement *parent() const override { return tabsParentElement(control_); }

    bool perform(AccessibleAction action) override {
        switch (action) {
        case AccessibleAction::press:
            return pressLater();
        case AccessibleAction::showMenu:
            if (kind_ == Kind::tab && tab().onContextMenu) {
                // The handler is copied before it runs, so the function object lasts through the
                // call even if the call replaces the button's handler. Null stands for a request
                // made without a press.
                const auto show = tab().onContextMenu;
                show(nullptr);
                return true;
            }
            return false;
        case AccessibleAction::increment:
        case AccessibleAction::decrement:
            return false;
        }
        return false;
    }

  private:
    // These two casts are unchecked, so kind_ must be tested before either is used, as each caller
    // above does. A call for the wrong kind would be undefined behaviour.
    DockTabButton &tab() const { return static_cast<DockTabButton &>(control_); }
    DockTabsPopUpButton &popUp() const { return static_cast<DockTabsPopUpButton &>(control_); }

    // A press clicks the control on the next turn of the main loop: a menu it opens never runs
    // inside the client's call, and a control gone by then does nothing.
    bool pressLater() {
        platform::Window *shown = control_.window();
        // A control outside a window has no window to schedule on, so the press is refused. True
        // means that the click is scheduled, not that it has happened.
        if (shown == nullptr) {
            return false;
        }
        // The callback takes the kind by value and the control weakly, never this element: the
        // control owns the element, and both may be gone by then. The window is tested again
        // because an update may have taken the control out of the strip meanwhile.
        shown->afterDelay(0, [weak = control_.weak_from_this(), kind = kind_] {
            const auto view = weak.lock();
            if (!view || view->window() == nullptr) {
                return;
            }
            if (kind == Kind::popUp) {
                static_cast<DockTabsPopUpButton &>(*view).openMenu();
            } else {
                // Tab and overflow buttons share this base class, so one cast serves both kinds.
                static_cast<DockTabsPushButton &>(*view).performClick();
            }
        });
        return true;
    }

    platform::View &control_;
    const Kind kind_;
};

// The strip's own element, owned by the strip.
class TabsStripElement final : public AccessibleElement {
  public:
    explicit TabsStripElement(DockTabsView &strip) : strip_(strip) {}

    AccessibleRole role() const override { return AccessibleRole::tabGroup; }
    std::optional<std::string> label() const override { return StringTables::lookup("Tabs"); }
    std::optional<std::string> help() const override {
        // A scope named "Work" gives "Work. " before the key help. An empty scope adds nothing,
        // which avoids a stray full stop at the start.
        std::string text = strip_.scopeName().empty() ? std::string() : strip_.scopeName() + ". ";
        return text + StringTables::lookup("Arrow keys choose a tab, Return or Space shows it, Tab "
                                           "goes to its items, and Escape returns to your app.");
    }
    std::string identifier() const override { return strip_.identifier; }
    bool enabled() const override { return true; }
    std::optional<platform::AccessibleOrientation> orientation() const override {
        // Only a row is horizontal. A column, the pop-up and a strip without a layout all answer
        // vertical.
        const auto &layout = strip_.stripLayout();
        return layout && layout->form == DockGeometry::TabStripLayout::Form::row
                   ? platform::AccessibleOrientation::horizontal
                   : platform::AccessibleOrientation::vertical;
    }
    Rect screenFrame() const override { return tabsOnScreen(strip_); }
    AccessibleElement *parent() const override { return tabsParentElement(strip_); }
    std::vector<AccessibleElement *> children() const override {
        // The pop-up stands alone, because update() removes the tab and overflow buttons before
        // making it. Otherwise the overflow element follows the tabs, the same order the arrow
        // keys use. The pointers are borrowed from the controls, so the list must not be kept
        // across an update.
        if (const auto &popUp = strip_.popUpButton()) {
            return {popUp->accessibilityElement()};
        }
        std::vector<AccessibleElement *> out = strip_.accessibilityTabs();
        if (const auto &overflow = strip_.overflowButton()) {
            out.push_back(overflow->accessibilityElement());
        }
        return out;
    }
    AccessibleElement *focusedElement() const override {
        platform::View *control = strip_.focusedControl();
        // focusedControl() looks only at the window's first responder. The second test adds the
        // key window, so a strip in any other window has no focused element.
        return control != nullptr && tabsControlFocused(*control) ? control->accessibilityElement()
                                                                  : nullptr;
    }
    AccessibleElement *hitTest(Point screen) override {
        // The first child whose frame holds the point answers. Padding and the gaps between
        // controls fall to the strip itself, and so does any other point, since the strip's own
        // frame is not tested here.
        for (AccessibleElement *child : children()) {
            if (child->screenFrame().standardized().contains(screen)) {
                return child->hitTest(screen);
            }
        }
        return this;
    }

  private:
    DockTabsView &strip_;
};

} // namespace

platform::AccessibleElement *DockTabsView::accessibilityElement() {
    // Made on first use and then kept, so clients meet the same element through every update and
    // clear.
    if (!accessibility_) {
        accessibility_ = std::make_shared<TabsStripElement>(*this);
    }
    return accessibility_.get();
}

std::vector<platform::AccessibleElement *> DockTabsView::accessibilityTabs() const {
    std::vector<platform::AccessibleElement *> out;
    out.reserve(tabButtons_.size());
    for (const auto &button : tabButtons_) {
        // Asking a button for its element makes the element if needed. The order is that of the
        // buttons on show; tabs reached only through the overflow menu are not included.
        out.push_back(button->accessibilityElement());
    }
    return out;
}

void DockTabsView::postAccessibility(platform::AccessibleElement &element,
                                     platform::AccessibleNotification notification) {
    // No assistive client hears a strip outside any window.
    if (window() == nullptr) {
        return;
    }
    // The platform may have no accessibility service, and then the notice is dropped.
    if (const auto &accessibility = platform::Platform::current().accessibility) {
        accessibility->post(element, notification);
    }
}

platform::AccessibleElement *DockTabsPushButton::accessibilityElement() {
    if (!accessibility_) {
        // Any push button that is not a DockTabButton counts as the overflow button, so a further
        // subclass would need a kind of its own. The answer is stored with the element, so this
        // must not be called from the base constructor, where the object is not yet a
        // DockTabButton.
        const bool isTab = dynamic_cast<DockTabButton *>(this) != nullptr;
        accessibility_ = std::make_shared<TabsControlElement>(
            *this, isTab ? TabsControlElement::Kind::tab : TabsControlElement::Kind::overflow);
    }
    return accessibility_.get();
}

platform::AccessibleElement *DockTabsPopUpButton::accessibilityElement() {
    if (!accessibility_) {
        // No test of the class is needed here: the pop-up is final and does not derive from
        // DockTabsPushButton.
        accessibility_ =
            std::make_shared<TabsControlElement>(*this, TabsControlElement::Kind::popUp);
    }
    return accessibility_.get();
}

} // namespace moorlane

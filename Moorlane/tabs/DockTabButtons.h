// The three kinds of control a dock's tab strip is made of: a button per tab shown as a button,
// the overflow button that opens the menu of all tabs, and the pop-up button that lists every tab
// where a column does not fit. They share one set of rules, written once here:
//
// - keyboard focus: a control takes it only while its superview is the tab strip and the strip
//   accepts keyboard focus, so a click outside keyboard navigation leaves focus where it was;
// - first mouse: a click acts at once, even when the dock's panel is not the key window;
// - handlers: a context-menu request goes to `onContextMenu`, a key to `onKey`, which answers
//   whether it handled the key; the strip installs both, holding itself weakly;
// - accessibility: each is an element of the strip's tab group (a tab button a radio button of
//   subrole "AXTabButton", the overflow and pop-up buttons menu buttons); a press of one through
//   an assistive client clicks it on the next turn of the main loop, so a menu it opens never
//   runs inside the client's call.
//
//     auto button = std::make_shared<DockTabButton>(fonts, tab.id);
//     button->configure(tab.name, tab.color, /*selected=*/true, /*reserveDot=*/false);
//     button->action = [] { ... };           // a click that ends inside the button
//     button->onContextMenu = [](const platform::Event *event) { ... };
//
// Main thread only.
#pragma once

#include "foundation/Uuid.h"
#include "core/model/DockTab.h"
#include "platform/input/Menus.h"
#include "platform/windows/Controls.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace moorlane {

namespace platform {
class AccessibleElement;
class Image;
class Symbols;
} // namespace platform

// A menu item with the small image shown before its title (a tab's colour dot).
struct DockTabMenuItem : platform::MenuItem {
    std::shared_ptr<const platform::Image> image{};
};

// The handlers and rules every control of the strip has.
class DockTabsControl {
  public:
    // A context-menu request, with the press that made it (none from the keyboard).
    std::function<void(const platform::Event *event)> onContextMenu{};
    // A key for the strip's key handling; true when it handled it.
    std::function<bool(const platform::Event &event)> onKey{};

    // Whether the control may take keyboard focus now: inside a strip that accepts it.
    static bool mayTakeFocus(const platform::View &control);
    // A primary press with the Control key held: a context click.
    static bool isControlPress(const platform::Event &event);

  protected:
    DockTabsControl() = default;
    ~DockTabsControl() = default;
    // Calls onContextMenu when set; false: the standard handling goes on.
    bool requestContextMenu(const platform::Event &event) const;
    // The key to onKey; false: not handled, the standard handling goes on.
    bool passKey(const platform::Event &event) const;
    // Made on first use; it names the control by reference and so never outlives it.
    std::shared_ptr<platform::AccessibleElement> accessibility_{};
};

// A push button of the strip: the tab buttons and the overflow button. A press that is not a
// context click highlights it; the release inside it clicks it.
class DockTabsPushButton : public platform::PushButton, public DockTabsControl {
  public:
    explicit DockTabsPushButton(const platform::Fonts &fonts);

    bool acceptsFirstMouse(const platform::Event &event) const override;
    bool acceptsFirstResponder() const override { return mayTakeFocus(*this); }
    bool canBecomeKeyView() const { return mayTakeFocus(*this); }
    // Asked before the control becomes the window's first responder.
    bool becomeFirstResponder() const { return mayTakeFocus(*this); }
    void keyDown(const platform::Event &event) override;
    using platform::PushButton::mouseDown;
    using platform::PushButton::mouseUp;
    using platform::PushButton::rightMouseDown;
    void mouseDown(const platform::Event &event) override;
    void mouseUp(const platform::Event &event) override;
    void rightMouseDown(const platform::Event &event) override;
    // The border shows while the pointer is over the button.
    using platform::PushButton::mouseEntered;
    using platform::PushButton::mouseExited;
    void mouseEntered(const platform::Event &event) override;
    void mouseExited(const platform::Event &event) override;
    platform::AccessibleElement *accessibilityElement() override;

    bool isHighlighted() const { return highlighted_; }

  private:
    bool highlighted_ = false;
};

class DockTabButton final : public DockTabsPushButton {
  public:
    DockTabButton(const platform::Fonts &fonts, Uuid tabID);

    const Uuid &tabID() const { return tabID_; }
    // The tab's whole name, however the title is cut when drawn.
    std::string fullName;
    std::string accessibilityDetails;
    // Centred in a row, leading in a column.
    platform::TextAlignment alignment = platform::TextAlignment::center;

    // Title, dot and state: the colour's dot (ringed while on), or an empty dot of the same size
    // when the button reserves one for its title to line up with coloured tabs.
    void configure(const std::string &name, std::optional<TabColor> color, bool selected,
                   bool reserveDot);
    // On: a rounded plate in the control background, outlined in the separator colour.
    void draw(platform::Canvas &canvas) override;

    // The 8-point image that draws nothing, shared by every tab button.
    static const std::shared_ptr<const platform::Image> &emptyDot();
    // A tab colour's 8-point dot, plain or ringed; made once per colour.
    static const std::shared_ptr<const platform::Image> &smallDot(TabColor color, bool ring);

  private:
    const platform::Fonts &fonts_;
    Uuid tabID_;
};

class DockTabsOverflowButton final : public DockTabsPushButton {
  public:
    // The chevron comes from the symbols; without them the button has no image.
    DockTabsOverflowButton(const platform::Fonts &fonts, const platform::Symbols *symbols);
};

// The pop-up of all tabs. A primary press opens its menu (through the platform's menus, with
// the strip's menu delegate); choosing an item selects it and runs `action`.
class DockTabsPopUpButton final : public platform::PopUpButton, public DockTabsControl {
  public:
    explicit DockTabsPopUpButton(const platform::Fonts &fonts);

    std::function<void()> action{};
    // Hears the menu open and close.
    std::shared_ptr<platform::MenuDelegate> menuDelegate{};
    std::string accessibilityLabel;
    std::string accessibilityHelp;

    bool acceptsFirstMouse(const platform::Event &event) const override;
    bool acceptsFirstResponder() const override { return mayTakeFocus(*this); }
    bool canBecomeKeyView() const { return mayTakeFocus(*this); }
    bool becomeFirstResponder() const { return mayTakeFocus(*this); }
    // A key the strip leaves gets a pop-up's own handling: Space and the Up and Down arrows
    // open its menu; any other key goes on up the views.
    void keyDown(const platform::Event &event) override;
    using platform::PopUpButton::mouseDown;
    using platform::PopUpButton::rightMouseDown;
    void mouseDown(const platform::Event &event) override;
    void rightMouseDown(const platform::Event &event) override;
    platform::AccessibleElement *accessibilityElement() override;

    // The menu the press opens: one item per item of the button, the selected one on.
    std::shared_ptr<platform::Menu> makeMenu();
    // Opens that menu over the button, as a press does; nothing outside a window.
    void openMenu();
};

} // namespace moorlane

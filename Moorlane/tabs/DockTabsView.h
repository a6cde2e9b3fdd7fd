// The tab strip of one dock: a flipped view inside the bar that lists the tabs of the list the
// dock shows and lets the user pick one. Its layout (DockGeometry::tabStripLayout) chooses one of
// three forms: a row of tab buttons beside a top or bottom bar, with an "All Tabs" overflow
// button when not all fit; a column of tab buttons beside a side bar; or one pop-up of every tab
// where the column does not fit. Every choice leaves the strip as a selection command for its
// owner; the strip never changes its own selection, the owner's next update shows the result.
//
//     auto layout = DockTabsView::measure(tabs, shownTabID, DockEdge::bottom, {600, 0});
//     strip->onCommand = [](const TabCommand &command, const RenderContext &context) { ... };
//     strip->update({.tabs = tabs, .selectedTabID = shownTabID, .context = context, ...});
//     strip->clear();
//
// Controls are reused by tab ID across updates (the pop-up across updates in its form), and
// measuring uses one sample button and one sample pop-up per call. The strip lays itself out in
// unscaled points; the bar scales its bounds. Callbacks hold the strip weakly.
//
// The strip also draws what it shares with the tab menu: a tab colour's system colour and its
// round colour dot.
//
//     auto dot = DockTabsView::dot(TabColor::mint, /*ring=*/false, 11);   // 11 × 11 points
//
// A dot is drawn on demand in the appearance it is drawn in, so one image serves light and dark
// bars. Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/Uuid.h"
#include "core/layout/TabStripLayout.h"
#include "core/model/ContentContext.h"
#include "core/model/DockOptions.h"
#include "core/model/DockTab.h"
#include "platform/graphics/SystemColors.h"
#include "platform/windows/View.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

namespace platform {
class AccessibleElement;
enum class AccessibleNotification;
class Image;
class Menu;
struct MenuItem;
} // namespace platform

struct TabCommand;
class DockTabButton;
class DockTabsOverflowButton;
class DockTabsPopUpButton;

class DockTabsView final : public platform::View {
  public:
    // What keyboard navigation is asked to do when focus leaves the strip.
    enum class KeyboardStep { content, back, leave };

    struct Content {
        std::vector<DockTab> tabs;
        Uuid selectedTabID{};
        std::string scopeName;
        bool runningAppsByDefault = true;
        RenderContext context;
        DockEdge edge = DockEdge::bottom;
        Size availableSize{};
    };

    using Measurer = std::function<std::optional<DockGeometry::TabStripLayout>(
        const std::vector<DockTab> &tabs, const Uuid &selectedTabID, DockEdge edge,
        Size available)>;

    // The strip's layout for these tabs in the room given; none with fewer than two tabs, a shown
    // tab that is not among them, or no fonts to measure with.
    static std::optional<DockGeometry::TabStripLayout> measure(const std::vector<DockTab> &tabs,
                                                               const Uuid &selectedTabID,
                                                               DockEdge edge, Size available);
    // Tests measure without the strip's controls: a measurer set here answers instead, until it
    // is replaced by an empty one. Returns the one it replaces.
    static Measurer setMeasurer(Measurer measurer);
    // The fixed sizes of the strip's controls (popUpWidth 132), for the platform's fonts.
    static DockGeometry::TabStripSizes sizes();

    // A `diameter` × `diameter` image (not a template): a circle inset by half a point, filled
    // with the colour's system colour; with `ring`, the same circle stroked 1 point wide in white
    // at alpha 0.9. Its accessibility description is the colour's name.
    static std::shared_ptr<const platform::Image> dot(TabColor color, bool ring, double diameter);
    // Each tab colour is the system colour of the same name.
    static platform::SystemColor systemColor(TabColor color);
    // "All Tabs", looked up.
    static std::string allTabsTitle();

    DockTabsView();
    ~DockTabsView() override;

    // ---- Callbacks, set by the owner ----
    // Every tab choice, with the content the strip rendered.
    std::function<void(const TabCommand &command, const RenderContext &context)> onCommand;
    // Moves keyboard focus from the strip to the dock's tiles.
    std::function<void()> focusContent;
    // Keyboard navigation's route out of the strip.
    std::function<void(KeyboardStep step)> keyboardRoute;
    // The strip's controls may take keyboard focus (set by keyboard navigation).
    bool acceptsKeyboardFocus = false;
    // Opens the dock's menu for the strip (a context click; none: from the keyboard).
    std::function<void(const platform::Event *event)> onShowMenu;
    // True when a menu of the strip opens, false when it closes.
    std::function<void(bool tracking)> onMenuTracking;
    // Runs a menu-showing closure inside the owner's menu tracking; unset: directly.
    std::function<void(const std::function<void()> &show)> menuTracker;

    // ---- Updating ----
    // Rebuilds the strip for the content; clears it when no layout results.
    void update(Content content);
    // Removes every control and hides the strip; the last content's values stay.
    void clear();

    // ---- What the strip shows ----
    const std::vector<DockTab> &tabs() const { return tabs_; }
    const std::optional<Uuid> &selectedTabID() const { return selectedTabID_; }
    // Nothing disables choosing.
    const std::optional<RenderContext> &context() const { return context_; }
    const std::string &scopeName() const { return scopeName_; }
    bool runningAppsByDefault() const { return runningAppsByDefault_; }
    DockEdge edge() const { return edge_; }
    // None while the strip is cleared.
    const std::optional<DockGeometry::TabStripLayout> &stripLayout() const { return stripLayout_; }
    const std::vector<std::shared_ptr<DockTabButton>> &tabButtons() const { return tabButtons_; }
    const std::shared_ptr<DockTabsOverflowButton> &overflowButton() const {
        return overflowButton_;
    }
    const std::shared_ptr<DockTabsPopUpButton> &popUpButton() const { return popUpButton_; }

    // ---- Menus and actions ----
    // "Tabs": one item per tab, the shown one on, each with its plain dot of 8 points.
    std::shared_ptr<platform::Menu> allTabsMenu();
    // Shows the menu of all tabs at the overflow button (else the strip); a tab picked in it is
    // chosen once the menu has closed.
    void showAllTabs();
    void tabPressed(DockTabButton &button);
    void popUpChose(DockTabsPopUpButton &popUp);
    void menuChose(const platform::MenuItem &item);
    // The tab picked in the menu of all tabs while it was open.
    const std::optional<Uuid> &chosenInMenu() const { return chosenInMenu_; }

    // ---- Keyboard focus ----
    // Keyboard navigation stops at the strip only when this holds: the strip is shown, laid out,
    // and has a pop-up or at least one tab button. To enter, it sets acceptsKeyboardFocus and
    // keyboardRoute, then calls focusSelectedTab(); it clears both when it leaves.
    //
    //     strip->acceptsKeyboardFocus = true;
    //     strip->keyboardRoute = [](DockTabsView::KeyboardStep step) { ... };
    //     if (!strip->focusSelectedTab()) { ...clear both again... }
    //
    // While a control has focus, arrows, Home and End move it among the tab buttons and the
    // overflow button without wrapping; Return, Space and keypad Enter choose the focused tab or
    // open the menu of all tabs; Tab, Shift-Tab and Escape leave through keyboardRoute; the menu
    // key opens the dock's menu. Moving focus never selects a tab.
    bool offersKeyboardFocus() const;
    // Makes the control of the shown tab (the pop-up in that form) the window's first responder;
    // true when it is the first responder afterwards.
    bool focusSelectedTab();
    // The strip's control that is its window's first responder; nullptr when none is.
    platform::View *focusedControl() const;
    // The key handling of the strip and of its controls; true: handled. Keys with Control,
    // Option or Command held, and keys while no control has focus, are left to the standard
    // handling.
    bool handleKey(const platform::Event &event);
    void keyDown(const platform::Event &event) override;

    // ---- Accessibility ----
    // A tab group labelled "Tabs": the pop-up alone, or the tab buttons and the overflow button.
    platform::AccessibleElement *accessibilityElement() override;
    // The elements of the tab buttons, in shown order.
    std::vector<platform::AccessibleElement *> accessibilityTabs() const;

    // ---- View ----
    bool isFlipped() const override { return true; }
    bool acceptsFirstMouse(const platform::Event &event) const override;
    void layout() override;
    using platform::View::mouseDown;
    using platform::View::rightMouseDown;
    // A press with Control held, and a secondary press, open the dock's menu.
    void mouseDown(const platform::Event &event) override;
    void rightMouseDown(const platform::Event &event) override;

  private:
    std::shared_ptr<DockTabButton> makeTabButton(const Uuid &tabID);
    void makePopUp();
    void removePopUp();
    void removeOverflowButton();
    void choose(const Uuid &tabID);
    std::string accessibilityDetails(const DockTab &tab, std::size_t index) const;
    // The controls arrows move among: the tab buttons, then the overflow button.
    std::vector<platform::View *> arrowControls() const;
    // Focuses the control at the index, held within the list; true even when it refuses.
    bool moveFocus(const std::vector<platform::View *> &controls, std::ptrdiff_t index);
    // Makes the control first responder; tells assistive clients when focus moved to it.
    bool giveFocus(platform::View &control);
    void postAccessibility(platform::AccessibleElement &element,
                           platform::AccessibleNotification notification);

    std::vector<DockTab> tabs_;
    std::optional<Uuid> selectedTabID_;
    std::optional<RenderContext> context_;
    std::string scopeName_;
    bool runningAppsByDefault_ = true;
    DockEdge edge_ = DockEdge::bottom;
    std::optional<DockGeometry::TabStripLayout> stripLayout_;
    std::vector<std::shared_ptr<DockTabButton>> tabButtons_;
    std::shared_ptr<DockTabsOverflowButton> overflowButton_;
    std::shared_ptr<DockTabsPopUpButton> popUpButton_;
    std::optional<Uuid> chosenInMenu_;
    std::shared_ptr<platform::AccessibleElement> accessibility_;
};

} // namespace moorlane

// The strip's controls: update and clear, the layout of the three forms, choosing a tab, the
// menu of all tabs and context clicks; and the colour dots it shares with the tab menu.
#include "Moorlane/tabs/DockTabsView.h"

#include "Moorlane/support/StringTables.h"
#include "Moorlane/tabs/DockTabButtons.h"
#include "Moorlane/tabs/TabCommand.h"
#include "Moorlane/tiles/TabCopy.h"
#include "platform/Platform.h"
#include "platform/access/AccessibleElement.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/input/Event.h"
#include "platform/input/Menus.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <map>
#include <utility>

namespace moorlane {

platform::SystemColor DockTabsView::systemColor(TabColor color) {
    using platform::SystemColor;
    // There is no default case, so a compiler that checks switches can point out a colour added
    // later. The gray after the switch serves only a value outside the enumeration.
    switch (color) {
    case TabColor::red:
        return SystemColor::red;
    case TabColor::orange:
        return SystemColor::orange;
    case TabColor::yellow:
        return SystemColor::yellow;
    case TabColor::green:
        return SystemColor::green;
    case TabColor::mint:
        return SystemColor::mint;
    case TabColor::teal:
        return SystemColor::teal;
    case TabColor::cyan:
        return SystemColor::cyan;
    case TabColor::blue:
        return SystemColor::blue;
    case TabColor::indigo:
        return SystemColor::indigo;
    case TabColor::purple:
        return SystemColor::purple;
    case TabColor::pink:
        return SystemColor::pink;
    case TabColor::brown:
        return SystemColor::brown;
    case TabColor::gray:
        return SystemColor::gray;
    }
    return SystemColor::gray;
}

std::shared_ptr<const platform::Image> DockTabsView::dot(TabColor color, bool ring,
                                                         double diameter) {
    const platform::SystemColor fill = systemColor(color);
    // The colour is looked up inside the drawing function, from the appearance it is given, so it
    // is not fixed when the image is made. An 8-point dot has an oval from 0.5 to 7.5, and the
    // 1-point ring centred on that edge reaches exactly from 0 to 8. The values are captured by
    // copy because the function may outlive this call.
    return platform::Image::drawn(
        {diameter, diameter},
        [fill, ring, diameter](platform::Canvas &canvas, platform::Appearance appearance) {
            // Half a point in, so that the ring's stroke stays inside the image.
            const platform::BezierPath oval =
                platform::BezierPath::ellipse(Rect{{0, 0}, {diameter, diameter}}.insetBy(0.5, 0.5));
            canvas.fill(oval, platform::systemColor(fill, appearance));
            if (ring) {
                canvas.stroke(oval, {.width = 1}, platform::Color::white().withAlpha(0.9));
            }
        },
        TabCopy::colorName(color));
}

std::string DockTabsView::allTabsTitle() { return StringTables::lookup("All Tabs"); }

namespace {

// The strip as a callback holds it: weakly, and nothing once it is gone.
using WeakStrip = std::weak_ptr<platform::View>;

std::shared_ptr<DockTabsView> lockStrip(const WeakStrip &weak) {
    // The cast is unchecked, so a WeakStrip must be made from a DockTabsView, as every use here
    // does. The returned pointer keeps the strip alive while a callback works with it.
    return std::static_pointer_cast<DockTabsView>(weak.lock());
}

// The pop-up's menu tells the strip's owner that a menu of the strip tracks.
class StripMenuDelegate final : public platform::MenuDelegate {
  public:
    explicit StripMenuDelegate(WeakStrip strip) : strip_(std::move(strip)) {}
    void menuWillOpen(platform::Menu & /*menu*/) override { tell(true); }
    void menuDidClose(platform::Menu & /*menu*/) override { tell(false); }

  private:
    void tell(bool tracking) const {
        // Nothing is told once the strip is gone. The menu of the overflow button has no such
        // delegate; showAllTabs() reports its tracking itself.
        const auto strip = lockStrip(strip_);
        if (strip && strip->onMenuTracking) {
            strip->onMenuTracking(tracking);
        }
    }
    WeakStrip strip_;
};

// The handlers every control of the strip gets: a context-menu request opens the dock's menu,
// a key goes to the strip's key handling.
void connectControl(DockTabsControl &control, const WeakStrip &weak) {
    // The strip owns its controls, so handlers that held it strongly would form a cycle and
    // neither side would be released.
    control.onContextMenu = [weak](const platform::Event *event) {
        const auto strip = lockStrip(weak);
        if (strip && strip->onShowMenu) {
            strip->onShowMenu(event);
        }
    };
    control.onKey = [weak](const platform::Event &event) {
        const auto strip = lockStrip(weak);
        // False when the strip is gone, which lets the control go on with its standard handling.
        return strip && strip->handleKey(event);
    };
}

std::optional<Uuid> uuidOf(const std::any &object) {
    // The pointer form of any_cast answers null for an empty value or another type, where the
    // reference form would throw.
    if (const Uuid *id = std::any_cast<Uuid>(&object)) {
        return *id;
    }
    return std::nullopt;
}

} // namespace

// Hidden until an update brings a layout that can be shown.
DockTabsView::DockTabsView() { hidden = true; }

DockTabsView::~DockTabsView() = default;

bool DockTabsView::acceptsFirstMouse(const platform::Event & /*event*/) const { return true; }

// ---- Updating ----

void DockTabsView::update(Content content) {
    // Keyboard focus in the strip survives an update that keeps the shown tab.
    const bool hadFocus = focusedControl() != nullptr;
    // Like the focus test above, this must be read before the members change: the next lines
    // overwrite the selected ID, and later ones may remove the focused control.
    const bool sameTab = selectedTabID_ == content.selectedTabID;
    // The tabs are moved out, so everything below reads tabs_ and not content.tabs. The selected
    // ID is only copied and can still be read from content.
    tabs_ = std::move(content.tabs);
    selectedTabID_ = content.selectedTabID;
    scopeName_ = std::move(content.scopeName);
    runningAppsByDefault_ = content.runningAppsByDefault;
    context_ = std::move(content.context);
    edge_ = content.edge;

    stripLayout_ = measure(tabs_, content.selectedTabID, edge_, content.availableSize);
    const platform::Fonts *fonts = platform::Platform::current().fonts.get();
    // makeTabButton() and makePopUp() dereference the platform's fonts without a test of their own
    // and rely on this one.
    if (!stripLayout_ || fonts == nullptr) {
        clear();
        return;
    }
    hidden = false;
    toolTip = scopeName_;
    const auto count = static_cast<std::int64_t>(tabs_.size());
    // Positions count from 1 among all tabs, not just those shown: index 0 of 5 tabs is position 1
    // of 5, followed by the tab's name. The references it captures are good only within this call.
    const auto tipFor = [&](std::size_t index) {
        return TabCopy::position(static_cast<std::int64_t>(index) + 1, count) + " " +
               tabs_[index].name;
    };

    if (stripLayout_->form != DockGeometry::TabStripLayout::Form::popUp) {
        removePopUp();
        // Buttons are reused by tab ID, so a tab that stays keeps its view, and with it keyboard
        // focus and its accessibility element.
        std::map<Uuid, std::shared_ptr<DockTabButton>> existing;
        for (const auto &button : tabButtons_) {
            existing.emplace(button->tabID(), button);
        }
        const bool column = stripLayout_->form == DockGeometry::TabStripLayout::Form::column;
        // Only a column lines its titles up. If one of three tabs has a colour, the other two get
        // an empty dot of the same size; if none has, no space is reserved. All tabs are asked,
        // not only the shown ones.
        const bool reserveDot =
            column && std::any_of(tabs_.begin(), tabs_.end(),
                                  [](const DockTab &tab) { return tab.color.has_value(); });
        const double height = sizes().controlHeight;
        std::vector<std::shared_ptr<DockTabButton>> buttons;
        buttons.reserve(stripLayout_->shown.size());
        // The two lists run in parallel: shown[i] is an index into tabs_ and widths[i] the width
        // of that button. With shown {0, 1, 4}, the third button would show tabs_[4] at widths[2].
        for (std::size_t i = 0; i < stripLayout_->shown.size(); ++i) {
            const std::int64_t shown = stripLayout_->shown[i];
            // An index outside the tabs, or an entry without a width, is skipped rather than read
            // past the end of a list.
            if (shown < 0 || shown >= count || i >= stripLayout_->widths.size()) {
                continue;
            }
            const auto index = static_cast<std::size_t>(shown);
            const DockTab &tab = tabs_[index];
            std::shared_ptr<DockTabButton> button;
            // Taken out of the index, so that a second tab of the same ID gets its own button.
            if (const auto found = existing.find(tab.id); found != existing.end()) {
                button = std::move(found->second);
                existing.erase(found);
            } else {
                button = makeTabButton(tab.id);
            }
            button->configure(tab.name, tab.color, tab.id == content.selectedTabID, reserveDot);
            button->accessibilityDetails = accessibilityDetails(tab, index);
            button->alignment =
                column ? platform::TextAlignment::left : platform::TextAlignment::center;
            // Only the width matters here. In a row, layout() reads it back from the frame and
            // sets the position; in a column it replaces the width as well.
            button->setFrame({button->frame().origin, {stripLayout_->widths[i], height}});
            button->toolTip = tipFor(index);
            buttons.push_back(std::move(button));
        }
        // Buttons still in the index found no tab in the new layout, so their views leave the
        // strip.
        for (const auto &[id, gone] : existing) {
            gone->removeFromSuperview();
        }
        // The new order is the one that layout(), the arrow keys and the accessibility children
        // all follow.
        tabButtons_ = std::move(buttons);

        if (!stripLayout_->overflow) {
            removeOverflowButton();
        } else if (!overflowButton_) {
            // Made once and kept for as long as the layout has an overflow, so focus on it
            // survives an update.
            overflowButton_ = std::make_shared<DockTabsOverflowButton>(
                *fonts, platform::Platform::current().symbols.get());
            const WeakStrip weak = weak_from_this();
            overflowButton_->action = [weak] {
                if (const auto strip = lockStrip(weak)) {
                    strip->showAllTabs();
                }
            };
            connectControl(*overflowButton_, weak);
            addSubview(overflowButton_);
        }
    } else {
        // The views are taken out before the list is emptied, since the list is what finds them.
        for (const auto &button : tabButtons_) {
            button->removeFromSuperview();
        }
        tabButtons_.clear();
        removeOverflowButton();
        if (!popUpButton_) {
            makePopUp();
        }
        // The items are rebuilt on every update while the button itself stays, so it can keep
        // focus.
        popUpButton_->removeAllItems();
        std::optional<std::size_t> selected;
        for (std::size_t index = 0; index < tabs_.size(); ++index) {
            const DockTab &tab = tabs_[index];
            // One item is added per tab, in the same order, so an item's index is also the tab's
            // index; popUpChose() depends on this. The ID stored with the item is what uuidOf()
            // reads back.
            popUpButton_->addItem(
                {.title = tab.name,
                 .image = tab.color ? DockTabButton::smallDot(*tab.color, false) : nullptr,
                 .representedObject = tab.id});
            // If several tabs share the selected ID, the first one wins.
            if (!selected && tab.id == content.selectedTabID) {
                selected = index;
            }
        }
        // A selected ID that matches no tab falls back to the first item. The lines below read
        // tabs_[index], so a pop-up layout has to come with at least one tab.
        const std::size_t index = selected.value_or(0);
        popUpButton_->selectItem(index);
        popUpButton_->toolTip = tipFor(index);
        std::string help = accessibilityDetails(tabs_[index], index);
        if (!scopeName_.empty()) {
            help += help.empty() ? scopeName_ : " " + scopeName_;
        }
        popUpButton_->accessibilityHelp = std::move(help);
    }
    // Layout is done now rather than on a later pass, so the controls have their new frames when
    // clients hear of the change.
    setNeedsLayout();
    layoutIfNeeded();
    if (platform::AccessibleElement *element = accessibilityElement()) {
        postAccessibility(*element, platform::AccessibleNotification::layoutChanged);
    }
    // Focus is left alone if the shown tab is the same and a control of the strip still has it,
    // even one for another tab. Otherwise, say when the buttons gave way to the pop-up, it goes to
    // the selected tab's control.
    if (hadFocus && !(sameTab && focusedControl() != nullptr)) {
        focusSelectedTab();
    }
}

void DockTabsView::clear() {
    // A control that held keyboard focus hands it on after the controls are gone.
    if (focusedControl() != nullptr) {
        if (platform::MainLoop *loop = platform::Platform::current().mainLoop.get()) {
            // The need is decided while the controls still exist, but the work is posted so that
            // it runs once they are gone. The strip is held weakly because it may itself be gone
            // by that turn. As with the Tab key, the route comes first and focusContent is the
            // fallback.
            loop->post([weak = WeakStrip(weak_from_this())] {
                const auto strip = lockStrip(weak);
                if (!strip) {
                    return;
                }
                if (strip->keyboardRoute) {
                    strip->keyboardRoute(KeyboardStep::content);
                } else if (strip->focusContent) {
                    strip->focusContent();
                }
            });
        }
    }
    for (const auto &button : tabButtons_) {
        button->removeFromSuperview();
    }
    tabButtons_.clear();
    removeOverflowButton();
    removePopUp();
    // Without a layout, layout() does nothing and the strip offers no keyboard focus. Without a
    // context, choose() sends no command. The tabs and the selected ID are kept, so the next
    // update still compares against that ID.
    stripLayout_.reset();
    context_.reset();
    toolTip.clear();
    hidden = true;
}

std::shared_ptr<DockTabButton> DockTabsView::makeTabButton(const Uuid &tabID) {
    auto button = std::make_shared<DockTabButton>(*platform::Platform::current().fonts, tabID);
    // Assistive clients and scripts name a tab's button by the tab.
    button->identifier = tabID.text();
    const WeakStrip weak = weak_from_this();
    // The button owns its action, so a strong pointer to itself in there would keep it alive for
    // good.
    const std::weak_ptr<platform::View> pressed = button;
    button->action = [weak, pressed] {
        const auto strip = lockStrip(weak);
        const auto view = pressed.lock();
        if (strip && view) {
            strip->tabPressed(static_cast<DockTabButton &>(*view));
        }
    };
    // Handlers are installed only when a button is made. A reused button keeps them, and update()
    // refreshes just its contents.
    connectControl(*button, weak);
    addSubview(button);
    return button;
}

void DockTabsView::makePopUp() {
    popUpButton_ = std::make_shared<DockTabsPopUpButton>(*platform::Platform::current().fonts);
    const WeakStrip weak = weak_from_this();
    const std::weak_ptr<platform::View> chosen = popUpButton_;
    // As with a tab button, the action holds both the strip and the pop-up weakly, because the
    // pop-up owns the action.
    popUpButton_->action = [weak, chosen] {
        const auto strip = lockStrip(weak);
        const auto view = chosen.lock();
        if (strip && view) {
            strip->popUpChose(static_cast<DockTabsPopUpButton &>(*view));
        }
    };
    popUpButton_->menuDelegate = std::make_shared<StripMenuDelegate>(weak);
    popUpButton_->accessibilityLabel = StringTables::lookup("Tabs");
    connectControl(*popUpButton_, weak);
    addSubview(popUpButton_);
}

void DockTabsView::removePopUp() {
    if (popUpButton_) {
        // Dropping the pointer alone would not take the view out of the strip, so it is removed
        // from its superview first. Calling this without a pop-up does nothing, which lets
        // update() and clear() call it freely.
        popUpButton_->removeFromSuperview();
        popUpButton_.reset();
    }
}

void DockTabsView::removeOverflowButton() {
    if (overflowButton_) {
        overflowButton_->removeFromSuperview();
        overflowButton_.reset();
    }
}

std::string DockTabsView::accessibilityDetails(const DockTab &tab, std::size_t index) const {
    // The index counts from 0 and the spoken position from 1: index 2 of 5 tabs asks for position
    // 3 of 5. The state of the tab's running apps follows after a space.
    return TabCopy::position(static_cast<std::int64_t>(index) + 1,
                             static_cast<std::int64_t>(tabs_.size())) +
           " " + TabCopy::runningState(tab.runningApps, runningAppsByDefault_);
}

// ---- Layout ----

void DockTabsView::layout() {
    View::layout();
    if (!stripLayout_) {
        return;
    }
    using Form = DockGeometry::TabStripLayout::Form;
    const DockGeometry::TabStripSizes fixed = sizes();
    const double h = fixed.controlHeight;
    const Rect b = bounds();
    const double padding = fixed.padding;
    // Centres a control in the strip's height, on a whole point, but never closer to the edge than
    // the padding. With controls 24 high and a padding of 4, a strip of 40 gives 8, while one of
    // 28 would give 2 and gets 4.
    const double centred = std::max(padding, std::round((b.height() - h) / 2));
    switch (stripLayout_->form) {
    case Form::row: {
        // Each button keeps the width that update() gave it. With padding 4, spacing 2 and widths
        // 80 and 60, the buttons start at 4 and 86, and the overflow button at 148.
        double x = padding;
        for (std::size_t i = 0; i < tabButtons_.size(); ++i) {
            const double width = tabButtons_[i]->frame().width();
            tabButtons_[i]->setFrame({{b.minX() + x, b.minY() + centred}, {width, h}});
            x += width + fixed.spacing;
        }
        if (overflowButton_) {
            overflowButton_->setFrame(
                {{b.minX() + x, b.minY() + centred}, {fixed.overflowWidth, h}});
        }
        break;
    }
    case Form::column: {
        // Every button takes the strip's width less the padding on both sides. The lower bound of
        // 0 avoids a negative width in a strip narrower than twice the padding.
        double y = padding;
        for (const auto &button : tabButtons_) {
            button->setFrame(
                {{b.minX() + padding, b.minY() + y}, {std::max(0.0, b.width() - 2 * padding), h}});
            y += h + fixed.spacing;
        }
        break;
    }
    case Form::popUp:
        // The pop-up fills the width as a column's button does, but is centred in height like a
        // row.
        if (popUpButton_) {
            popUpButton_->setFrame({{b.minX() + padding, b.minY() + centred},
                                    {std::max(0.0, b.width() - 2 * padding), h}});
        }
        break;
    }
}

// ---- Choosing a tab ----

void DockTabsView::choose(const Uuid &tabID) {
    // Choosing only sends a command; the selected ID changes when the owner calls update().
    // Nothing is sent for the tab already shown, for a strip that was cleared and so has no
    // context, or without a receiver.
    if (selectedTabID_ == tabID || !context_ || !onCommand) {
        return;
    }
    // Copies: the owner's update may replace both.
    const RenderContext context = *context_;
    const auto command = onCommand;
    command(TabCommand::select(tabID), context);
}

void DockTabsView::tabPressed(DockTabButton &button) {
    // The click toggled the button; the shown tab stays on until the owner's next update.
    for (const auto &each : tabButtons_) {
        // Every button is set again from the selected ID, the pressed one included, so exactly the
        // shown tab looks on even if the owner declines the command.
        each->isOn = each->tabID() == selectedTabID_;
    }
    const Uuid tabID = button.tabID();
    choose(tabID);
}

void DockTabsView::popUpChose(DockTabsPopUpButton &popUp) {
    const platform::PopUpButton::Item *item = popUp.selectedItem();
    // The ID is copied out before selectItem() below changes the selection that item was read
    // from.
    const std::optional<Uuid> picked = item ? uuidOf(item->representedObject) : std::nullopt;
    if (!picked) {
        return;
    }
    const auto shown = std::find_if(tabs_.begin(), tabs_.end(),
                                    [&](const DockTab &tab) { return tab.id == selectedTabID_; });
    // The pop-up goes back to the shown tab until the owner updates it. With tabs A, B and C and B
    // shown, picking C selects item 1 again and then asks for C; the update that follows selects
    // item 2. With no match it goes to item 0, as in update().
    popUp.selectItem(shown == tabs_.end() ? 0 : static_cast<std::size_t>(shown - tabs_.begin()));
    choose(*picked);
}

// ---- The menu of all tabs ----

std::shared_ptr<platform::Menu> DockTabsView::allTabsMenu() {
    // Built anew for each opening, so names, dots and the mark on the shown tab are current. It
    // lists all tabs, including those that have a button of their own.
    auto menu = std::make_shared<platform::Menu>();
    menu->title = StringTables::lookup("Tabs");
    menu->autoenablesItems = false;
    const WeakStrip weak = weak_from_this();
    for (const DockTab &tab : tabs_) {
        auto item = std::make_shared<DockTabMenuItem>();
        item->title = tab.name;
        item->representedObject = tab.id;
        item->state =
            tab.id == selectedTabID_ ? platform::MenuItemState::on : platform::MenuItemState::off;
        item->image = tab.color ? DockTabButton::smallDot(*tab.color, false) : nullptr;
        // The item owns this handler and so is held weakly, to avoid a cycle. The strip is weak
        // too, so a choice made after it is gone does nothing.
        item->handler = [weak, chosen = std::weak_ptr<platform::MenuItem>(item)] {
            const auto strip = lockStrip(weak);
            const auto picked = chosen.lock();
            if (strip && picked) {
                strip->menuChose(*picked);
            }
        };
        menu->items.push_back(std::move(item));
    }
    return menu;
}

void DockTabsView::menuChose(const platform::MenuItem &item) {
    // The choice is only noted here. showAllTabs() acts on it after the menu has closed, so the
    // owner's update does not run while the menu tracks.
    chosenInMenu_ = uuidOf(item.representedObject);
}

void DockTabsView::showAllTabs() {
    // Held: the owner may clear or replace the strip while its menu tracks.
    const auto self = std::static_pointer_cast<DockTabsView>(shared_from_this());
    const std::shared_ptr<platform::Menu> menu = allTabsMenu();
    // Cleared first, so that a choice left from an earlier menu cannot be taken for this one.
    chosenInMenu_.reset();
    if (onMenuTracking) {
        onMenuTracking(true);
    }
    // The tracker may keep this function without keeping the strip alive, while the menu is held
    // strongly for as long as the function exists. The platform's menus and the anchor are looked
    // up only when it runs, as the strip may have changed by then.
    const std::function<void()> present = [weak = WeakStrip(self), menu] {
        const auto strip = lockStrip(weak);
        platform::MenuHost *menus = platform::Platform::current().menus.get();
        if (!strip || menus == nullptr) {
            return;
        }
        // Without an overflow button the menu opens at the strip itself.
        const platform::View &anchor =
            strip->overflowButton_ ? static_cast<const platform::View &>(*strip->overflowButton_)
                                   : static_cast<const platform::View &>(*strip);
        const Rect b = anchor.bounds();
        // This is the lower left corner. In a flipped view y grows downwards, so for a height of
        // 24 starting at 0 the lower edge is 24; otherwise it is 0.
        const Point corner{b.minX(), anchor.isFlipped() ? b.maxY() : b.minY()};
        const platform::Window *shownIn = anchor.window();
        const Point inWindow = anchor.convertToView(corner, nullptr);
        menus->popUp(menu, shownIn != nullptr ? shownIn->convertToScreen(inWindow) : inWindow);
    };
    // A tracker may wrap the call, but it has to return only once the menu has closed: the lines
    // below report the end of tracking and read the choice straight away.
    if (menuTracker) {
        menuTracker(present);
    } else {
        present();
    }
    if (onMenuTracking) {
        onMenuTracking(false);
    }
    // The choice is taken and cleared in one step, so it is used once. It comes after the end of
    // tracking has been reported, and a menu closed without a choice sends nothing.
    if (const std::optional<Uuid> picked = std::exchange(chosenInMenu_, std::nullopt)) {
        choose(*picked);
    }
}

// ---- Context clicks ----

void DockTabsView::mouseDown(const platform::Event &event) {
    // This serves presses that reach the strip itself; its controls send theirs through
    // onContextMenu. Without a receiver the press gets the standard handling.
    if (DockTabsControl::isControlPress(event) && onShowMenu) {
        onShowMenu(&event);
        return;
    }
    View::mouseDown(event);
}

void DockTabsView::rightMouseDown(const platform::Event &event) {
    // A right press is a context click whatever keys are held, so only the receiver is tested.
    if (onShowMenu) {
        onShowMenu(&event);
        return;
    }
    View::rightMouseDown(event);
}

} // namespace moorlane

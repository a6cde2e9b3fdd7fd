/*
 * Supplies the buttons of the tab strip: tabs, the overflow button and a pop-up that lists items
 * in a menu. They share a control base that offers key presses and context-menu requests to the
 * optional handlers onKey and onContextMenu first, and fall back to the platform's button class
 * when no handler takes the event. Push buttons click on release, while the pop-up opens on the
 * press. A tab is set up through configure(), and its draw() paints the selected look itself.
 */
#include "Moorlane/tabs/DockTabButtons.h"

#include "Moorlane/tabs/DockTabsView.h"
#include "foundation/RawEnum.h"
#include "platform/Platform.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Symbols.h"
#include "platform/graphics/SystemColors.h"
#include "platform/input/Event.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace moorlane {

namespace {

// The point of the event in the control's own coordinates.
bool inside(const platform::View &control, const platform::Event &event) {
    return control.bounds().standardized().contains(
        control.convertFromView(event.locationInWindow, nullptr));
}

} // namespace

// ---- What every control shares ----

bool DockTabsControl::mayTakeFocus(const platform::View &control) {
    // The strip that directly holds the control decides. A control with another parent, or with
    // none, takes no focus.
    const auto *strip = dynamic_cast<const DockTabsView *>(control.superview());
    return strip != nullptr && strip->acceptsKeyboardFocus;
}

bool DockTabsControl::isControlPress(const platform::Event &event) {
    return event.modifiers.contains(platform::Modifier::control);
}

// Returns whether a handler was there to take the event, so that false lets the caller go on with
// its normal handling.
bool DockTabsControl::requestContextMenu(const platform::Event &event) const {
    if (!onContextMenu) {
        return false;
    }
    // The handler gets a pointer to the caller's event and must not keep it beyond the call.
    onContextMenu(&event);
    return true;
}

bool DockTabsControl::passKey(const platform::Event &event) const { return onKey && onKey(event); }

// ---- Push buttons ----

DockTabsPushButton::DockTabsPushButton(const platform::Fonts &fonts) : PushButton(fonts) {
    bezel = Bezel::recessed;
    controlSize = platform::ControlSize::small;
    showsBorderOnlyWhileMouseInside = true;
    // The rectangle can stay empty because inVisibleRect makes the area follow the visible part of
    // the view. The enter and exit events keep mouseInside current, also while the application is
    // inactive.
    addTrackingArea({.rect = {},
                     .options = platform::TrackingArea::enteredAndExited |
                                platform::TrackingArea::activeAlways |
                                platform::TrackingArea::inVisibleRect});
}

void DockTabsPushButton::mouseEntered(const platform::Event & /*event*/) { mouseInside = true; }

void DockTabsPushButton::mouseExited(const platform::Event & /*event*/) { mouseInside = false; }

// Lets the click that brings an inactive window forward press the button as well.
bool DockTabsPushButton::acceptsFirstMouse(const platform::Event & /*event*/) const { return true; }

void DockTabsPushButton::keyDown(const platform::Event &event) {
    if (!passKey(event)) {
        PushButton::keyDown(event);
    }
}

// A Control press without a context-menu handler counts as an ordinary press. Pressing just sets
// the highlight, and mouseUp() decides about the click.
void DockTabsPushButton::mouseDown(const platform::Event &event) {
    if (DockTabsControl::isControlPress(event) && requestContextMenu(event)) {
        return;
    }
    highlighted_ = true;
}

// The highlight is cleared wherever the release happens, so dragging off the button and letting go
// neither clicks nor leaves it highlighted. After a Control press that went to the context menu
// the flag is false, and the release does nothing.
void DockTabsPushButton::mouseUp(const platform::Event &event) {
    // Only a press this button took and a release over it click it.
    const bool clicks = std::exchange(highlighted_, false) && inside(*this, event);
    if (clicks) {
        performClick();
    }
}

void DockTabsPushButton::rightMouseDown(const platform::Event &event) {
    if (!requestContextMenu(event)) {
        PushButton::rightMouseDown(event);
    }
}

// ---- Tab buttons ----

DockTabButton::DockTabButton(const platform::Fonts &fonts, Uuid tabID)
    : DockTabsPushButton(fonts), fonts_(fonts), tabID_(tabID) {
    type = Type::pushOnPushOff;
}

// Draws nothing but takes the room of an 8-point dot, so the titles of tabs without a colour line
// up with those that have one.
const std::shared_ptr<const platform::Image> &DockTabButton::emptyDot() {
    static const std::shared_ptr<const platform::Image> dot =
        platform::Image::drawn({8, 8}, [](platform::Canvas &, platform::Appearance) {});
    return dot;
}

// Keeps the dots in a table with two slots per colour, plain and then ringed, and fills a slot at
// its first request. A colour with the value 3 uses slots 6 and 7.
const std::shared_ptr<const platform::Image> &DockTabButton::smallDot(TabColor color, bool ring) {
    constexpr std::size_t colours = std::size(RawEnumTable<TabColor>::entries);
    static std::array<std::shared_ptr<const platform::Image>, 2 * colours> dots;
    const auto index = static_cast<std::size_t>(color) * 2 + (ring ? 1 : 0);
    // at() throws for an index past the table, so the colour values have to run from 0 without
    // gaps.
    auto &dot = dots.at(index);
    if (!dot) {
        dot = DockTabsView::dot(color, ring, 8);
    }
    return dot;
}

void DockTabButton::configure(const std::string &name, std::optional<TabColor> color, bool selected,
                              bool reserveDot) {
    fullName = name;
    if (title != name) {
        title = name;
    }
    const std::shared_ptr<const platform::Image> none;
    // A colour wins over reserveDot. With neither, both images are empty and draw() leaves no room
    // for a dot.
    image = color ? smallDot(*color, false) : reserveDot ? emptyDot() : none;
    alternateImage = color ? smallDot(*color, true) : reserveDot ? emptyDot() : none;
    isOn = selected;
}

void DockTabButton::draw(platform::Canvas &canvas) {
    if (!isOn) {
        // Off: the standard recessed button, its border only while the pointer is inside.
        PushButton::draw(canvas);
        return;
    }
    const platform::Appearance appearance = effectiveAppearance();
    // The inset of half a point puts the outer edge of the 1-point stroke exactly on the bounds,
    // so the border is not cut off.
    const auto plate = platform::BezierPath::roundedRect(bounds().insetBy(0.5, 0.5), 5);
    canvas.fill(plate, platform::systemColor(platform::SystemColor::controlBackground, appearance));
    canvas.stroke(plate, {.width = 1},
                  platform::systemColor(platform::SystemColor::separator, appearance));

    const platform::Font font = platform::Font::system(platform::Font::systemFontSize(controlSize));
    const double line = fonts_.lineHeight(font);
    const Rect inner = bounds().insetBy(horizontalPadding, 0);
    const auto &shown = alternateImage ? alternateImage : image;
    double imageWidth = 0;
    // Scales the image to the height of the text line and keeps its proportions: an 8 by 8 dot
    // beside a 14-point line is drawn 14 by 14. The check on the height prevents a division by
    // zero.
    if (shown && shown->size().height > 0) {
        imageWidth = shown->size().width * line / shown->size().height;
    }
    const double gap = shown && !title.empty() ? imageSpacing : 0;
    const double textWidth = title.empty() ? 0 : fonts_.measure(title, font).width;
    double x = inner.minX();
    if (alignment == platform::TextAlignment::center) {
        // Centres image, gap and title as one block. With an inner width of 100, an image of 12, a
        // gap of 4 and a text of 60, the block starts 12 points in. If the content is too wide,
        // max() keeps it at the left padding.
        x += std::max(0.0, (inner.width() - imageWidth - gap - textWidth) / 2);
    }
    const double y = bounds().midY() - line / 2;
    if (shown) {
        canvas.drawImage(*shown, {{x, y}, {imageWidth, line}});
        x += imageWidth + gap;
    }
    if (!title.empty()) {
        // The title gets the width that is left, not below zero, and is cut at its end when it is
        // longer.
        canvas.drawText(title, {{x, y}, {std::max(0.0, inner.maxX() - x), line}},
                        {.font = font,
                         .color = platform::systemColor(platform::SystemColor::label, appearance),
                         .truncatesEnd = true});
    }
}

// ---- The overflow button ----

DockTabsOverflowButton::DockTabsOverflowButton(const platform::Fonts &fonts,
                                               const platform::Symbols *symbols)
    : DockTabsPushButton(fonts) {
    const std::string allTabs = DockTabsView::allTabsTitle();
    if (symbols != nullptr) {
        // Without the symbol the button has no image but still gets its tool tip. The drawing
        // function below holds chevron by value, so the symbol is there whenever the new image is
        // drawn.
        if (auto chevron = symbols->image("chevron.down", 9, platform::FontWeight::semibold)) {
            // The same drawing, described for VoiceOver.
            image = platform::Image::drawn(
                chevron->size(),
                [chevron](platform::Canvas &canvas, platform::Appearance appearance) {
                    chevron->draw(canvas, appearance);
                },
                allTabs);
        }
    }
    toolTip = allTabs;
}

// ---- The pop-up button ----

DockTabsPopUpButton::DockTabsPopUpButton(const platform::Fonts &fonts) : PopUpButton(fonts) {
    controlSize = platform::ControlSize::small;
}

bool DockTabsPopUpButton::acceptsFirstMouse(const platform::Event & /*event*/) const {
    return true;
}

// The onKey handler has the first say. Space and the up and down arrows then open the menu if no
// modifier is held and the button is in a window. Other keys go to the base class.
void DockTabsPopUpButton::keyDown(const platform::Event &event) {
    if (passKey(event)) {
        return;
    }
    const bool opens =
        event.type == platform::EventType::keyDown && event.modifiers.empty() &&
        (event.keyCode == platform::KeyCode::space || event.keyCode == platform::KeyCode::upArrow ||
         event.keyCode == platform::KeyCode::downArrow);
    if (opens && window() != nullptr) {
        openMenu();
        return;
    }
    PopUpButton::keyDown(event);
}

// Builds a new menu from the current items for each opening, so titles, images and the mark on the
// selected item are up to date.
std::shared_ptr<platform::Menu> DockTabsPopUpButton::makeMenu() {
    auto menu = std::make_shared<platform::Menu>();
    menu->autoenablesItems = false;
    menu->delegate = menuDelegate;
    // A menu item may outlive the button, so its handler holds a weak reference and does nothing
    // once the button is gone.
    const auto weak = std::weak_ptr<platform::View>(weak_from_this());
    for (std::size_t index = 0; index < items().size(); ++index) {
        const Item &shown = items()[index];
        auto item = std::make_shared<DockTabMenuItem>();
        item->title = shown.title;
        item->image = shown.image;
        item->representedObject = shown.representedObject;
        item->state = indexOfSelectedItem() == index ? platform::MenuItemState::on
                                                     : platform::MenuItemState::off;
        item->handler = [weak, index] {
            const auto view = weak.lock();
            if (!view) {
                return;
            }
            // The weak pointer was made from this very object, so the static cast to its class
            // holds.
            auto &popUp = static_cast<DockTabsPopUpButton &>(*view);
            // Selected before the action runs, so the action sees the new choice.
            popUp.selectItem(index);
            if (popUp.action) {
                // Runs a copy, because the action may replace itself while it runs.
                const auto run = popUp.action;
                run();
            }
        };
        menu->items.push_back(std::move(item));
    }
    return menu;
}

void DockTabsPopUpButton::mouseDown(const platform::Event & /*event*/) { openMenu(); }

// Needs a menu host and a window, and does nothing if either is missing.
void DockTabsPopUpButton::openMenu() {
    platform::MenuHost *menus = platform::Platform::current().menus.get();
    const platform::Window *shownIn = window();
    if (menus == nullptr || shownIn == nullptr) {
        return;
    }
    // Opens over the button, at its top left corner (the button is not flipped).
    const Point corner = convertToView(Point{bounds().minX(), bounds().maxY()}, nullptr);
    // The corner is in window coordinates at this point, and the menu is placed in screen
    // coordinates.
    menus->popUp(makeMenu(), shownIn->convertToScreen(corner));
}

void DockTabsPopUpButton::rightMouseDown(const platform::Event &event) {
    if (!requestContextMenu(event)) {
        PopUpButton::rightMouseDown(event);
    }
}

} // namespace moorlane

// What assistive technologies see of the application's own views: a tree of elements, each with
// a role, a spoken label and value, a frame on screen and the actions a person can take on it.
// A view shows one through View::accessibilityElement(); drawn parts of a view that are no views
// of their own (the tiles of a bar) are standalone elements with the view's element as parent.
//
//     class TileElement final : public AccessibleElement {
//         AccessibleRole role() const override { return AccessibleRole::button; }
//         std::optional<std::string> label() const override { return "Atlas"; }
//         Rect screenFrame() const override { return bar->screenRect(identity); }
//         AccessibleElement *parent() const override { return bar->accessibilityElement(); }
//         bool perform(AccessibleAction action) override { ... }
//     };
//
// An element answers every attribute it does not override with the empty answer (nothing,
// false, no children, no actions). Main thread only.
#pragma once

#include "foundation/Geometry.h"
#include "foundation/RawEnum.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

enum class AccessibleRole {
    list,
    button,
    menuButton,
    tabGroup,
    radioButton,
    group,
    staticText,
    searchField,
    table,
    row,
    checkBox,
    popUpButton
};

enum class AccessibleOrientation { horizontal, vertical };

// The standard actions: the element's default action, its context menu, and a step up or down
// of an element that holds a position (a slider, the choice of a tab).
enum class AccessibleAction { press, showMenu, increment, decrement };

// What an element tells assistive technologies on its own: its children changed, its spoken
// value changed, the keyboard focus moved to it, or it has just appeared (a panel put on screen).
enum class AccessibleNotification { layoutChanged, valueChanged, focusedElementChanged, created };

} // namespace moorlane::platform

// The words that name these in logs and tests: rawValue(AccessibleRole::list) is "list".
namespace moorlane {
template <> struct RawEnumTable<platform::AccessibleRole> {
    using R = platform::AccessibleRole;
    static constexpr RawEnumEntry<R> entries[] = {
        MOORLANE_RAW_CASE(R, list),        MOORLANE_RAW_CASE(R, button),
        MOORLANE_RAW_CASE(R, menuButton),  MOORLANE_RAW_CASE(R, tabGroup),
        MOORLANE_RAW_CASE(R, radioButton), MOORLANE_RAW_CASE(R, group),
        MOORLANE_RAW_CASE(R, staticText),  MOORLANE_RAW_CASE(R, searchField),
        MOORLANE_RAW_CASE(R, table),       MOORLANE_RAW_CASE(R, row),
        MOORLANE_RAW_CASE(R, checkBox),    MOORLANE_RAW_CASE(R, popUpButton)};
};
template <> struct RawEnumTable<platform::AccessibleAction> {
    using A = platform::AccessibleAction;
    static constexpr RawEnumEntry<A> entries[] = {
        MOORLANE_RAW_CASE(A, press), MOORLANE_RAW_CASE(A, showMenu),
        MOORLANE_RAW_CASE(A, increment), MOORLANE_RAW_CASE(A, decrement)};
};
template <> struct RawEnumTable<platform::AccessibleNotification> {
    using N = platform::AccessibleNotification;
    static constexpr RawEnumEntry<N> entries[] = {
        MOORLANE_RAW_CASE(N, layoutChanged), MOORLANE_RAW_CASE(N, valueChanged),
        MOORLANE_RAW_CASE(N, focusedElementChanged), MOORLANE_RAW_CASE(N, created)};
};
} // namespace moorlane

namespace moorlane::platform {

// An action an element offers beyond the standard ones, under a spoken name; the handler answers
// whether it did something.
struct CustomAction {
    std::string name;
    std::function<bool()> handler;
};

// The spoken value: nothing when the element has none.
using AccessibleValue = std::optional<std::string>;

class AccessibleElement {
  public:
    AccessibleElement() = default;
    AccessibleElement(const AccessibleElement &) = delete;
    AccessibleElement &operator=(const AccessibleElement &) = delete;
    virtual ~AccessibleElement() = default;

    virtual AccessibleRole role() const = 0;
    virtual std::optional<std::string> subrole() const { return std::nullopt; }
    virtual std::optional<std::string> label() const = 0;
    virtual AccessibleValue value() const { return std::nullopt; }
    virtual std::optional<std::string> help() const { return std::nullopt; }
    // Names the element for scripts and tests; empty when it has no name.
    virtual std::string identifier() const { return {}; }
    virtual bool enabled() const { return false; }
    virtual bool selected() const { return false; }
    virtual bool focused() const { return false; }
    // For lists and groups laid out along one direction.
    virtual std::optional<AccessibleOrientation> orientation() const { return std::nullopt; }
    // Screen space; the zero rectangle when the element is not on screen.
    virtual Rect screenFrame() const = 0;
    virtual AccessibleElement *parent() const = 0;
    virtual std::vector<AccessibleElement *> children() const { return {}; }
    // The element among this one and its descendants that has the keyboard focus.
    virtual AccessibleElement *focusedElement() const { return nullptr; }
    // Whether the action was taken (or, for a deferred one, will be).
    virtual bool perform(AccessibleAction action) {
        (void)action;
        return false;
    }
    virtual std::vector<CustomAction> customActions() const { return {}; }
    // The deepest element at a point of the screen; nullptr where nothing is.
    virtual AccessibleElement *hitTest(Point screen) {
        (void)screen;
        return this;
    }
};

} // namespace moorlane::platform

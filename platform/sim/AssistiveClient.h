// A screen reader on the simulated desktop, for tests: it reads one window's element tree as an
// assistive application would (each element's attributes, its children, the element under a
// point of the screen, the focused element), takes actions on elements named by their
// identifier, and hears the announcements and notices the application posts from the moment it
// starts listening.
//
//     platform::sim::AssistiveClient client(*panel, accessibility);
//     client.tree()[0].children[1].label;           // "Atlas"
//     client.press("4F3C…");                        // true: the tile will be activated
//     client.invoke("bar", "Move Left");            // the handler's answer
//     client.notices();                             // {layoutChanged for the bar, …}
//
// The window's elements are the content view's, or, for a view that shows none, those of its
// nearest subviews that do. Elements are read afresh on every call. Main thread only.
#pragma once

#include "platform/access/AccessibleElement.h"
#include "platform/sim/SimulatedAccessibility.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform {
class Window;
}

namespace moorlane::platform::sim {

class AssistiveClient {
  public:
    // One element as the client reads it.
    struct Node {
        AccessibleRole role = AccessibleRole::group;
        std::optional<std::string> subrole{};
        std::optional<std::string> label{};
        AccessibleValue value{};
        std::optional<std::string> help{};
        std::string identifier{};
        bool enabled = false;
        bool selected = false;
        bool focused = false;
        std::optional<AccessibleOrientation> orientation{};
        Rect frame{};
        std::vector<std::string> customActions{};
        std::vector<Node> children{};
        bool operator==(const Node &) const = default;
    };

    // A tree deeper than this is cut there: a client must not hang on an element that lists
    // one of its ancestors among its children.
    static constexpr std::size_t maxDepth = 64;

    // Both must outlive the client; it hears what is posted from now on.
    AssistiveClient(const Window &window, const SimulatedAccessibility &accessibility);

    // The window's top elements, front to back as the views are stacked (front last).
    std::vector<AccessibleElement *> roots() const;
    std::vector<Node> tree() const;
    static Node read(const AccessibleElement &element);
    // The first element, depth first, with that identifier; nullptr when none has it.
    AccessibleElement *find(std::string_view identifier) const;
    // The element at a point of the screen: the front-most top element whose frame holds it
    // asks its own hit test. Nothing outside a visible window.
    AccessibleElement *hitTest(Point screen) const;
    // What the top elements say has the keyboard focus.
    AccessibleElement *focusedElement() const;

    // The element's answer; false when no element has the identifier.
    bool perform(std::string_view identifier, AccessibleAction action);
    bool press(std::string_view identifier) { return perform(identifier, AccessibleAction::press); }
    // Runs the element's custom action of that name and answers what its handler answers;
    // false when there is no such element or action.
    bool invoke(std::string_view identifier, std::string_view actionName);

    // Heard since the client started listening or last forgot.
    std::vector<SimulatedAccessibility::Announcement> announcements() const;
    std::vector<SimulatedAccessibility::Notice> notices() const;
    std::vector<SimulatedAccessibility::Notice> notices(AccessibleNotification kind) const;
    void forget();

  private:
    static Node read(const AccessibleElement &element, std::size_t depth);
    static AccessibleElement *find(AccessibleElement &element, std::string_view identifier,
                                   std::size_t depth);

    const Window &window_;
    const SimulatedAccessibility &accessibility_;
    std::size_t announcementsSeen_ = 0;
    std::size_t noticesSeen_ = 0;
};

} // namespace moorlane::platform::sim

/*
 * Reads one window's accessible elements and the posts of a simulated accessibility service,
 * starting again from the window at each question. Reading, searching, hit testing and focus begin
 * with roots(), which walks the views; from there the walk goes through the elements' own
 * children, and perform() and invoke() reach their element through find(). Announcements and
 * notices are not stored here: two counts mark how much of the service's lists was already there,
 * and later questions return what lies beyond them.
 */
#include "platform/sim/AssistiveClient.h"

#include "platform/windows/View.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace moorlane::platform::sim {

namespace {

// A hidden view takes its whole subtree with it. A view with an element of its own ends the
// descent, so no root comes from a view nested inside another root's view.
void collectRoots(View &view, std::vector<AccessibleElement *> &out) {
    if (view.hidden) {
        return;
    }
    if (AccessibleElement *element = view.accessibilityElement()) {
        out.push_back(element);
        return;
    }
    for (const auto &subview : view.subviews()) {
        collectRoots(*subview, out);
    }
}

// The entries after the first `seen`. The start is clamped to the list's length: with 5 seen and a
// list of 3 it is the end, which gives an empty result instead of an iterator out of range.
template <class T> std::vector<T> since(const std::vector<T> &all, std::size_t seen) {
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end()};
}

} // namespace

AssistiveClient::AssistiveClient(const Window &window, const SimulatedAccessibility &accessibility)
    : window_(window), accessibility_(accessibility),
      announcementsSeen_(accessibility.announcements().size()),
      noticesSeen_(accessibility.notices().size()) {}

std::vector<AccessibleElement *> AssistiveClient::roots() const {
    std::vector<AccessibleElement *> out;
    if (const auto content = window_.contentView()) {
        collectRoots(*content, out);
    }
    return out;
}

std::vector<AssistiveClient::Node> AssistiveClient::tree() const {
    std::vector<Node> out;
    for (const AccessibleElement *root : roots()) {
        out.push_back(read(*root));
    }
    return out;
}

AssistiveClient::Node AssistiveClient::read(const AccessibleElement &element) {
    return read(element, 0);
}

// Depth is 0 at the element asked for, so children are read down to depth 63, which makes 64
// levels. A node on the last level comes back without children.
AssistiveClient::Node AssistiveClient::read(const AccessibleElement &element, std::size_t depth) {
    Node node{.role = element.role(),
              .subrole = element.subrole(),
              .label = element.label(),
              .value = element.value(),
              .help = element.help(),
              .identifier = element.identifier(),
              .enabled = element.enabled(),
              .selected = element.selected(),
              .focused = element.focused(),
              .orientation = element.orientation(),
              .frame = element.screenFrame()};
    for (const CustomAction &action : element.customActions()) {
        node.customActions.push_back(action.name);
    }
    if (depth + 1 < maxDepth) {
        for (const AccessibleElement *child : element.children()) {
            if (child != nullptr) {
                node.children.push_back(read(*child, depth + 1));
            }
        }
    }
    return node;
}

AccessibleElement *AssistiveClient::find(AccessibleElement &element, std::string_view identifier,
                                         std::size_t depth) {
    if (element.identifier() == identifier) {
        return &element;
    }
    // The same cut as in read(), so a search ends on a cyclic tree too and reaches the levels that
    // tree() shows.
    if (depth + 1 >= maxDepth) {
        return nullptr;
    }
    for (AccessibleElement *child : element.children()) {
        if (child == nullptr) {
            continue;
        }
        if (AccessibleElement *found = find(*child, identifier, depth + 1)) {
            return found;
        }
    }
    return nullptr;
}

AccessibleElement *AssistiveClient::find(std::string_view identifier) const {
    for (AccessibleElement *root : roots()) {
        if (AccessibleElement *found = find(*root, identifier, 0)) {
            return found;
        }
    }
    return nullptr;
}

AccessibleElement *AssistiveClient::hitTest(Point screen) const {
    if (!window_.isVisible() || !window_.frame().standardized().contains(screen)) {
        return nullptr;
    }
    const auto top = roots();
    // Roots are listed back to front, hence the reversed walk. The first frame that holds the
    // point decides: if that element answers nullptr, the roots behind it are not asked.
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if ((*it)->screenFrame().standardized().contains(screen)) {
            return (*it)->hitTest(screen);
        }
    }
    return nullptr;
}

AccessibleElement *AssistiveClient::focusedElement() const {
    for (const AccessibleElement *root : roots()) {
        if (AccessibleElement *focused = root->focusedElement()) {
            return focused;
        }
    }
    return nullptr;
}

bool AssistiveClient::perform(std::string_view identifier, AccessibleAction action) {
    AccessibleElement *element = find(identifier);
    return element != nullptr && element->perform(action);
}

bool AssistiveClient::invoke(std::string_view identifier, std::string_view actionName) {
    const AccessibleElement *element = find(identifier);
    if (element == nullptr) {
        return false;
    }
    for (const CustomAction &action : element->customActions()) {
        if (action.name == actionName) {
            // The first action of that name decides. One without a handler answers false, since
            // calling an empty function would throw.
            return action.handler && action.handler();
        }
    }
    return false;
}

std::vector<SimulatedAccessibility::Announcement> AssistiveClient::announcements() const {
    return since(accessibility_.announcements(), announcementsSeen_);
}

std::vector<SimulatedAccessibility::Notice> AssistiveClient::notices() const {
    return since(accessibility_.notices(), noticesSeen_);
}

std::vector<SimulatedAccessibility::Notice>
AssistiveClient::notices(AccessibleNotification kind) const {
    std::vector<SimulatedAccessibility::Notice> out;
    std::ranges::copy_if(notices(), std::back_inserter(out),
                         [kind](const auto &notice) { return notice.notification == kind; });
    return out;
}

void AssistiveClient::forget() {
    // Moves both marks to the present ends of the lists; the lists themselves stay as they are.
    announcementsSeen_ = accessibility_.announcements().size();
    noticesSeen_ = accessibility_.notices().size();
}

} // namespace moorlane::platform::sim

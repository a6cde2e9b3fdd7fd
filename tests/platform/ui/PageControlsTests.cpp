/*
 * Draws one page twice, in two hosts, and checks whether an act aimed at a node of the first page
 * may be carried out on the second. The node is found by its anchor in the first tree, its
 * identity is looked up in the second, and the path walked to it there goes to the PageControls
 * taken from the first tree. An identity that is gone counts as a refusal, so a case expecting the
 * same control must pass both steps.
 */
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"
#include "platform/ui/Node.h"
#include "platform/ui/PageControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

// The path from the root to the node of the identity, or nothing.
bool walk(const Node &node, const std::string &identity, std::vector<const Node *> &path) {
    // The node is pushed before its children are searched and popped again if none of them match.
    // On success the path therefore runs from the root to the node, both included; on failure it
    // is left as the caller passed it.
    path.push_back(&node);
    if (node.identity == identity) {
        return true;
    }
    for (const Node &child : node.children) {
        if (walk(child, identity, path)) {
            return true;
        }
    }
    path.pop_back();
    return false;
}

// Searches depth first, a node before its children, and returns the first match or null. The
// pointer leads into the given tree, so it is good for as long as the host keeps that tree.
const Node *anchored(const Node &node, const std::string &name) {
    if (const Modifier *m = node.modifier(ModifierKind::anchor);
        m && std::get<std::string>(m->props.at("name")) == name) {
        return &node;
    }
    for (const Node &child : node.children) {
        if (const Node *found = anchored(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// A page drawn once and then again: an act made on the first page on the node anchored
// "target" reaches the node of that identity in the second when it is the same control there,
// whatever its value became, and not when another control took its place.
TEST(PageControls, AnActMadeOnAnOlderPageMeetsTheSameControlsOrNone) {
    // A constant binding stands for the value at the time of drawing; the second page gets another
    // constant rather than a real click.
    const auto toggleOf = [](bool on) {
        return toggle("Animate opening apps", Binding<bool>::constant(on)).anchor("target");
    };
    const struct {
        const char *what;
        // Called with false for the older page and true for the newer one. The two cases that
        // capture by reference use toggleOf, which lives as long as the table.
        std::function<Node(bool second)> page;
        bool same;
    } cases[] = {
        {"a switch turned on", [&](bool second) { return vstack({}, toggleOf(second)); }, true},
        {"a field's text typed",
         [](bool second) {
             return vstack({},
                           textField("Name", Binding<std::string>::constant(second ? "Ada" : ""))
                               .anchor("target"));
         },
         true},
        {"a text inside the button, under a rebuilt stack",
         [](bool second) {
             // The anchor is on the text, not on the button that takes the click, so the controls
             // above the target matter too. The changed count beside the button must not count
             // against it.
             return vstack({}, text(second ? "Count 1" : "Count 0"),
                           button(text("Add").anchor("target"), [] {}));
         },
         true},
        {"a button whose title changed",
         [](bool second) {
             return vstack({}, button(second ? "Delete" : "Keep", [] {}).anchor("target"));
         },
         false},
        {"a button of another spoken name",
         [](bool second) {
             return vstack({}, button("Go", [] {})
                                   .accessibilityLabel(second ? "Go back" : "Go on")
                                   .anchor("target"));
         },
         false},
        {"a button of another anchor",
         [](bool second) {
             return vstack({}, button("Go", [] {}).anchor(second ? "other" : "target"));
         },
         false},
        {"a control around it that takes the clicks now",
         [&](bool second) {
             // The switch itself is the same on both pages. What differs is the stack above it,
             // which takes taps on the second, so comparing the target alone would miss the
             // change.
             Node around = vstack({}, toggleOf(false));
             return second ? std::move(around).onTap(1, [] {}) : std::move(around);
         },
         false},
        {"another kind of control at its place",
         [&](bool second) {
             // The button carries the switch's title and anchor, which leaves the kind of control
             // as the difference to notice.
             return second ? vstack({}, button("Animate opening apps", [] {}).anchor("target"))
                           : vstack({}, toggleOf(false));
         },
         false},
    };
    platform::sim::VirtualTime time;
    platform::sim::SimulatedFonts fonts;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Host first(c.page(false), time.mainLoop(), fonts);
        Host second(c.page(true), time.mainLoop(), fonts);
        const Node *target = anchored(first.tree(), "target");
        ASSERT_NE(target, nullptr);
        const std::string identity = target->identity;
        std::vector<const Node *> path;
        // Refusing by not finding the identity is as good as refusing by comparison, but it is
        // wrong for a case that expects the same control.
        if (!walk(second.tree(), identity, path)) {
            EXPECT_FALSE(c.same) << "no node of " << identity << " in the second page";
            continue;
        }
        // What the controls were comes from the first page, the path from the second; the call
        // compares the two.
        EXPECT_EQ(PageControls::of(first.tree()).sameOnTheWay(identity, path), c.same);
        // The page an act was made on is the same as itself.
        std::vector<const Node *> own;
        // Without this check, an answer that was false for everything would still pass the cases
        // that expect a refusal.
        ASSERT_TRUE(walk(first.tree(), identity, own));
        EXPECT_TRUE(PageControls::of(first.tree()).sameOnTheWay(identity, own));
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

// A screen reader on the simulated desktop: it finds the elements a window's views show (passing
// through views that show none), reads their attributes, hit-tests screen points, follows the
// focus, takes actions by identifier and hears the notices posted after it started listening,
// as they were when posted.
#include "platform/sim/AssistiveClient.h"

#include "platform/access/AccessibleElement.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedAccessibility.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

// An element whose every answer the test sets.
class ScriptedElement final : public AccessibleElement {
  public:
    // The fields are public so that a test can change an answer at any time. Left alone, they
    // describe a button without label, parent, children, focus or actions.
    AccessibleRole role_ = AccessibleRole::button;
    std::optional<std::string> label_;
    AccessibleValue value_;
    std::string identifier_;
    Rect frame_{};
    // The element pointers own nothing. The fixture keeps its elements as members, so they outlive
    // the client that each test creates.
    AccessibleElement *parent_ = nullptr;
    std::vector<AccessibleElement *> children_;
    AccessibleElement *focused_ = nullptr;
    std::vector<CustomAction> actions_;
    // Every action received, in order, including those that perform() refuses.
    std::vector<AccessibleAction> performed;

    AccessibleRole role() const override { return role_; }
    std::optional<std::string> label() const override { return label_; }
    AccessibleValue value() const override { return value_; }
    std::string identifier() const override { return identifier_; }
    Rect screenFrame() const override { return frame_; }
    AccessibleElement *parent() const override { return parent_; }
    std::vector<AccessibleElement *> children() const override { return children_; }
    AccessibleElement *focusedElement() const override { return focused_; }
    std::vector<CustomAction> customActions() const override { return actions_; }
    // Accepts press alone, which lets a test see both a true and a false answer come back through
    // the client.
    bool perform(AccessibleAction action) override {
        performed.push_back(action);
        return action == AccessibleAction::press;
    }
    // The child whose frame holds the point, else itself.
    AccessibleElement *hitTest(Point screen) override {
        // The first child in list order wins where frames overlap. The element's own frame is not
        // checked, so a point outside it still yields the element itself.
        for (AccessibleElement *child : children_) {
            if (child->screenFrame().contains(screen)) {
                return child->hitTest(screen);
            }
        }
        return this;
    }
};

// A view that shows an element (or none).
class ElementView final : public View {
  public:
    // Not owned; null means that the view has no element of its own, and a reader has to look into
    // its subviews.
    AccessibleElement *shown = nullptr;
    AccessibleElement *accessibilityElement() override { return shown; }
};

// Gives each test a fresh window with a list of two tiles, plus a stray element behind a hidden
// view. Tests change the elements directly and build their own client, so they choose what happens
// before it starts listening.
class AssistiveClientTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    void SetUp() override {
        window = platform->windows->makeWindow({.level = 20});
        // The window covers x 100 to 500 and y 0 to 60; the frames of the list and tiles below are
        // screen coordinates inside that area.
        window->setFrame({{100, 0}, {400, 60}}, true);
        window->orderFrontRegardless();
        // content (shows none) → holder (shows none) → bar (the list); a hidden view's element
        // stays out of reach.
        auto content = std::make_shared<ElementView>();
        auto holder = std::make_shared<ElementView>();
        auto barView = std::make_shared<ElementView>();
        auto hiddenView = std::make_shared<ElementView>();
        barView->shown = &list;
        hiddenView->shown = &stray;
        // Only the view is marked hidden. The stray element itself is an ordinary one, so a search
        // that ignored the view's state would find it.
        hiddenView->hidden = true;
        holder->addSubview(barView);
        content->addSubview(holder);
        content->addSubview(hiddenView);
        window->setContentView(content);

        list.role_ = AccessibleRole::list;
        list.label_ = "Dock on Display";
        list.identifier_ = "bar";
        list.frame_ = {{100, 0}, {400, 60}};
        list.children_ = {&one, &two};
        for (ScriptedElement *item : {&one, &two}) {
            // Links the tiles upward to match children_ above; nothing keeps the two directions in
            // step automatically.
            item->parent_ = &list;
        }
        one.label_ = "Atlas";
        // The second tile gets no value, so the tree is compared with one node that has a value
        // and one that has not.
        one.value_ = "running";
        one.identifier_ = "one";
        one.frame_ = {{110, 5}, {50, 50}};
        two.label_ = "Notes";
        two.identifier_ = "two";
        two.frame_ = {{170, 5}, {50, 50}};
        stray.identifier_ = "stray";
    }

    SimulatedAccessibility &accessibility() {
        // The cast is unchecked, so it relies on the platform under test having been built with
        // the simulated accessibility service.
        return static_cast<SimulatedAccessibility &>(*platform->accessibility);
    }

    std::shared_ptr<Window> window;
    ScriptedElement list, one, two, stray;
};

TEST_F(AssistiveClientTest, ReadsTheTreeOfTheElementsTheWindowsViewsShow) {
    AssistiveClient client(*window, accessibility());
    // The list is a root although its view lies two levels below the content view, since neither
    // view above it shows an element.
    ASSERT_EQ(client.roots(), (std::vector<AccessibleElement *>{&list}));
    // Set after the client was created, yet expected in its tree: the client reads the elements
    // when asked, not when constructed.
    list.actions_ = {{"Move Left", [] { return true; }}, {"Move Right", [] { return true; }}};

    using Node = AssistiveClient::Node;
    const Node atlas{.role = AccessibleRole::button,
                     .label = "Atlas",
                     .value = "running",
                     .identifier = "one",
                     .frame = {{110, 5}, {50, 50}}};
    const Node notes{.role = AccessibleRole::button,
                     .label = "Notes",
                     .identifier = "two",
                     .frame = {{170, 5}, {50, 50}}};
    // A node carries only the titles of the actions, in the element's order; the handlers are
    // reached through invoke().
    const Node bar{.role = AccessibleRole::list,
                   .label = "Dock on Display",
                   .identifier = "bar",
                   .frame = {{100, 0}, {400, 60}},
                   .customActions = {"Move Left", "Move Right"},
                   .children = {atlas, notes}};
    EXPECT_EQ(client.tree(), (std::vector<Node>{bar}));
    EXPECT_EQ(client.find("two"), &two);
    EXPECT_EQ(client.find("stray"), nullptr) << "hidden views show nothing";
    EXPECT_EQ(client.find("nobody"), nullptr);
}

TEST_F(AssistiveClientTest, AnElementAnswersWhatItDoesNotOverrideWithTheEmptyAnswer) {
    // ScriptedElement overrides none of the answers asked for here, so these are the defaults of
    // the base class. An element that is enabled has to say so itself.
    AccessibleElement &plain = two;
    EXPECT_EQ(plain.subrole(), std::nullopt);
    EXPECT_EQ(plain.help(), std::nullopt);
    EXPECT_FALSE(plain.enabled());
    EXPECT_FALSE(plain.selected());
    EXPECT_FALSE(plain.focused());
    EXPECT_EQ(plain.orientation(), std::nullopt);
    EXPECT_EQ(rawValue(AccessibleRole::menuButton), "menuButton");
    EXPECT_EQ(rawValue(AccessibleRole::staticText), "staticText");
    EXPECT_EQ(rawValue(AccessibleNotification::focusedElementChanged), "focusedElementChanged");
}

TEST_F(AssistiveClientTest, HitTestsScreenPointsThroughTheFrontElement) {
    AssistiveClient client(*window, accessibility());
    // The tiles span x 110 to 160 and 170 to 220, both y 5 to 55. So (120, 20) falls in the first,
    // (200, 50) in the second, and (300, 30) in neither but still in the list.
    const struct {
        Point point;
        AccessibleElement *expected;
    } cases[] = {
        {{120, 20}, &one},    // on a tile
        {{200, 50}, &two},    // on the other
        {{300, 30}, &list},   // on the bar between tiles
        {{50, 30}, nullptr},  // beside the window
        {{120, 70}, nullptr}, // above it
    };
    for (const auto &c : cases) {
        EXPECT_EQ(client.hitTest(c.point), c.expected) << c.point.x << ", " << c.point.y;
    }
    // A point of the window where no element lies.
    list.frame_ = {{100, 0}, {200, 60}};
    // The list now ends at x 300 while the window reaches 500. Asked directly, the list would
    // answer with itself, so the client must be the one to rule the point out.
    EXPECT_EQ(client.hitTest({400, 30}), nullptr);
    // A window off screen shows nothing to point at.
    window->orderOut();
    // The same point found the first tile above, so only the window's absence explains the null.
    EXPECT_EQ(client.hitTest({120, 20}), nullptr);
}

TEST_F(AssistiveClientTest, ActsOnElementsByIdentifierAndReturnsTheHandlersAnswer) {
    AssistiveClient client(*window, accessibility());
    bool moved = false;
    list.actions_ = {{"Move Left",
                      [&] {
                          moved = true;
                          return true;
                      }},
                     {"Move Right", [] { return false; }},
                     {"Remove", nullptr}};
    EXPECT_TRUE(client.press("one"));
    // The refusal comes from the element, not from the client: the action still arrives and is
    // recorded, as the check of two.performed shows.
    EXPECT_FALSE(client.perform("two", AccessibleAction::increment));
    EXPECT_EQ(one.performed, (std::vector<AccessibleAction>{AccessibleAction::press}));
    EXPECT_EQ(two.performed, (std::vector<AccessibleAction>{AccessibleAction::increment}));
    // An unknown identifier gives the same false as a refused action, so the result alone does not
    // tell a caller which of them happened.
    EXPECT_FALSE(client.press("nobody"));

    EXPECT_TRUE(client.invoke("bar", "Move Left"));
    EXPECT_TRUE(moved);
    EXPECT_FALSE(client.invoke("bar", "Move Right")) << "the handler declined";
    EXPECT_FALSE(client.invoke("bar", "Remove")) << "no handler";
    EXPECT_FALSE(client.invoke("bar", "Move Up")) << "no such action";
    EXPECT_FALSE(client.invoke("nobody", "Move Left"));
}

TEST_F(AssistiveClientTest, ReadsTheFocusedElementOfTheTopElements) {
    AssistiveClient client(*window, accessibility());
    EXPECT_EQ(client.focusedElement(), nullptr);
    list.focused_ = &two;
    // The list was given the second tile as its focused element, and the client passes that answer
    // on unchanged.
    EXPECT_EQ(client.focusedElement(), &two);
}

TEST_F(AssistiveClientTest, HearsWhatIsPostedFromNowOnAsItWasWhenPosted) {
    // This post and the announcement after it precede the client, which must start with both of
    // its lists empty.
    accessibility().post(list, AccessibleNotification::layoutChanged);
    accessibility().announce("Docks hidden", AnnouncementPriority::high);
    AssistiveClient client(*window, accessibility());
    EXPECT_TRUE(client.notices().empty());
    EXPECT_TRUE(client.announcements().empty());

    accessibility().post(one, AccessibleNotification::valueChanged);
    // Changed after the post, so the expected notice still says "running". A notice that looked
    // the value up later would say "not found".
    one.value_ = "not found";
    {
        // This element is destroyed at the closing brace, before the notices are read, so a notice
        // has to hold copies of the role, identifier and label rather than a pointer.
        ScriptedElement gone;
        gone.identifier_ = "gone";
        gone.label_ = "Maps";
        accessibility().post(gone, AccessibleNotification::focusedElementChanged);
    }
    accessibility().announce("Docks shown", AnnouncementPriority::medium);

    using Notice = SimulatedAccessibility::Notice;
    const Notice valueNotice{.notification = AccessibleNotification::valueChanged,
                             .role = AccessibleRole::button,
                             .identifier = "one",
                             .label = "Atlas",
                             .value = "running"};
    const Notice focusNotice{.notification = AccessibleNotification::focusedElementChanged,
                             .role = AccessibleRole::button,
                             .identifier = "gone",
                             .label = "Maps"};
    EXPECT_EQ(client.notices(), (std::vector<Notice>{valueNotice, focusNotice}));
    EXPECT_EQ(client.notices(AccessibleNotification::valueChanged),
              (std::vector<Notice>{valueNotice}));
    // Only the announcement made after the client started is there, with medium priority held as
    // the number 50.
    EXPECT_EQ(client.announcements(),
              (std::vector<SimulatedAccessibility::Announcement>{{"Docks shown", 50}}));
    const auto posts = desktop->log().calls("accessibility");
    ASSERT_FALSE(posts.empty());
    // The log shares one sequence between posts and announcements. The last entry is the
    // announcement "Docks shown", so the one before it is the final post.
    const LoggedCall &posted = posts[posts.size() - 2];
    EXPECT_EQ(posted.name, "post");
    EXPECT_EQ(posted.arguments, (std::vector<std::string>{"focusedElementChanged", "gone"}));

    client.forget();
    EXPECT_TRUE(client.notices().empty());
    EXPECT_TRUE(client.announcements().empty());
}

TEST_F(AssistiveClientTest, ATreeThatLoopsIsCutAtTheDepthLimit) {
    // The tile becomes its own child, so a walk without a limit would never end.
    two.children_ = {&two};
    AssistiveClient client(*window, accessibility());
    const auto tree = client.tree();
    std::size_t depth = 0;
    // Follows the last child at each level: from the list to its second tile, then to that tile
    // again and again until a node without children marks the cut.
    for (const AssistiveClient::Node *node = &tree.at(0); !node->children.empty();
         node = &node->children.back()) {
        ++depth;
    }
    // The loop counts steps between nodes, so one is added for the list at the top: three levels
    // would be two steps.
    EXPECT_EQ(depth + 1, AssistiveClient::maxDepth);
    // A missing identifier forces the search through the whole looping tree, so it returns only
    // because the search is bounded too.
    EXPECT_EQ(client.find("nobody"), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim

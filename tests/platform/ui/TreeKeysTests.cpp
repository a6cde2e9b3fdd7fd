#include "platform/input/KeyCodes.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

struct KeysFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

const EnvironmentKey<std::string> &tintKey() {
    static const EnvironmentKey<std::string> key{"tint", "plain"};
    return key;
}

// A component that writes what it sees of the tint into a text.
Node tintReader(std::string name) {
    return component(
        name, [name](Context &ctx) { return text(name + "=" + ctx.environment().get(tintKey())); });
}

// A component that writes the four fixed values it reads through their keys.
Node fixedReader(std::string name) {
    return component(name, [name](Context &ctx) {
        const Environment &e = ctx.environment();
        return text(name + ":" +
                    (e.get(colorSchemeKey()) == platform::Appearance::dark ? "dark" : "light") +
                    (e.get(increasedContrastKey()) ? ",contrast" : "") +
                    (e.get(isEnabledKey()) ? ",enabled" : ",disabled") + "," +
                    std::to_string(static_cast<int>(e.get(textScaleKey()) * 10)));
    });
}

TEST_F(KeysFixture, TheFourFixedValuesAreKeysToo) {
    Node root = vstack({}, fixedReader("outer"),
                       vstack({}, fixedReader("inner"), button("Go", [] {}).anchor("go"))
                           .environment(colorSchemeKey(), platform::Appearance::dark)
                           .environment(increasedContrastKey(), true)
                           .environment(isEnabledKey(), false)
                           .environment(textScaleKey(), 2.0),
                       fixedReader("after"));
    Host host(std::move(root), time.mainLoop(), fonts);
    for (const char *line :
         {"outer:light,enabled,10", "inner:dark,contrast,disabled,20", "after:light,enabled,10"}) {
        EXPECT_NE(host.find(Query::text(line)), nullptr) << line;
    }
    // What the host draws and drives follows them.
    const Node *go = host.find(Query::anchor("go"));
    EXPECT_FALSE(go->enabled);
    EXPECT_EQ(go->scheme, platform::Appearance::dark);
    EXPECT_EQ(go->children.front().resolvedFont.size, 26);
    EXPECT_FALSE(host.click(Query::anchor("go")));

    // A key and its field are one value.
    Environment environment;
    environment.textScale = 1.5;
    EXPECT_EQ(environment.get(textScaleKey()), 1.5);
    environment.set(isEnabledKey(), false);
    EXPECT_FALSE(environment.enabled);
    EXPECT_TRUE(environment.keyed.empty());
}

TEST_F(KeysFixture, EnvironmentKeysFlowDownAndTheOuterValueComesBackAfterTheSubtree) {
    Node root = vstack({}, tintReader("default"),
                       vstack({}, tintReader("outer"),
                              vstack({}, tintReader("nested")).environment(tintKey(), "blue"),
                              tintReader("after"))
                           .environment(tintKey(), "red"),
                       tintReader("last"));
    Host host(std::move(root), time.mainLoop(), fonts);
    for (const char *expected :
         {"default=plain", "outer=red", "nested=blue", "after=red", "last=plain"}) {
        EXPECT_NE(host.find(Query::text(expected)), nullptr) << expected;
    }
    EXPECT_NE(host.dump().find(".environment{key=\"tint\"}"), std::string::npos);
}

TEST_F(KeysFixture, DeclaredControlKeysHaveDefaultsAndCompareByValue) {
    Environment a;
    EXPECT_EQ(a.get(controlSizeKey()), ControlSize::regular);
    EXPECT_EQ(a.get(backgroundProminenceKey()), BackgroundProminence::standard);
    Environment b;
    b.set(controlSizeKey(), ControlSize::small);
    EXPECT_FALSE(a == b);
    a.set(controlSizeKey(), ControlSize::small);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.get(controlSizeKey()), ControlSize::small);
}

using Names = std::set<std::string>;

const PreferenceKey<Names> &namesKey() {
    static const PreferenceKey<Names> key{"names", {}, [](Names current, Names next) {
                                              current.insert(next.begin(), next.end());
                                              return current;
                                          }};
    return key;
}

const PreferenceKey<int> &firstKey() {
    static const PreferenceKey<int> key{
        "first", 0, [](int current, int next) { return current ? current : next; }};
    return key;
}

// Siblings and nested nodes give values; `shown` decides what the tree holds.
Node preferenceTree(std::vector<Names> &heardNames, std::vector<int> &heardFirst) {
    return component("root", [&heardNames, &heardFirst](Context &ctx) {
        State<int> step = ctx.state<int>("step", 0);
        const int s = step.get();
        std::vector<Node> rows;
        rows.push_back(text("a").preference(namesKey(), Names{"a"}).preference(firstKey(), 0));
        rows.push_back(vstack({}, text("b").preference(namesKey(), Names{"b"}),
                              text("c").preference(firstKey(), s >= 2 ? 9 : 7)));
        if (s >= 1) {
            rows.push_back(text("d").preference(namesKey(), Names{"d"}).preference(firstKey(), 5));
        }
        rows.push_back(button("Next", [step]() mutable { step.set(step.get() + 1); }));
        rows.push_back(button("Same", [ctx]() { ctx.invalidate(); }));
        return vstack({}, std::move(rows))
            .onPreferenceChange(namesKey(),
                                [&heardNames](const Names &v) { heardNames.push_back(v); })
            .onPreferenceChange(firstKey(),
                                [&heardFirst](const int &v) { heardFirst.push_back(v); });
    });
}

TEST_F(KeysFixture, PreferencesMergeInTreeOrderAndAreDeliveredOncePerChange) {
    std::vector<Names> names;
    std::vector<int> first;
    Host host(preferenceTree(names, first), time.mainLoop(), fonts);
    host.tree();
    EXPECT_EQ(names, (std::vector<Names>{{"a", "b"}}));
    EXPECT_EQ(first, (std::vector<int>{7}));

    // An unchanged rebuild delivers nothing.
    ASSERT_TRUE(host.click(Query::label("Same")));
    time.runUntilIdle();
    EXPECT_EQ(host.rebuildCount(), 2u);
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(first.size(), 1u);

    // A new sibling joins the union; the first non-zero value stays the nested one.
    ASSERT_TRUE(host.click(Query::label("Next")));
    time.runUntilIdle();
    EXPECT_EQ(names, (std::vector<Names>{{"a", "b"}, {"a", "b", "d"}}));
    EXPECT_EQ(first, (std::vector<int>{7}));

    ASSERT_TRUE(host.click(Query::label("Next")));
    time.runUntilIdle();
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(first, (std::vector<int>{7, 9}));
}

TEST_F(KeysFixture, ScrollReadersRecordTheirRequestsOnTheHost) {
    Node root = scrollReader([](ScrollProxy proxy) {
        return vstack(
            {}, text("row").id("row-40"),
            button("Jump",
                   [proxy] { proxy.scrollTo("row-40", UnitPoint::top(), "easeInOut 0.25"); }),
            button("Centre", [proxy] { proxy.scrollTo("row-1"); }));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    EXPECT_TRUE(host.scrollRequests().empty());
    ASSERT_TRUE(host.click(Query::label("Jump")));
    ASSERT_TRUE(host.click(Query::label("Centre")));
    EXPECT_EQ(host.scrollRequests(),
              (std::vector<ScrollRequest>{{"row-40", UnitPoint::top(), "easeInOut 0.25"},
                                          {"row-1", UnitPoint::center(), ""}}));
}

TEST_F(KeysFixture, CommandKReachesTheWindowFirstAndOtherKeysTheFocusedFieldFirst) {
    std::vector<std::string> log;
    Node root = component("window", [&log](Context &ctx) {
        FocusState<int> focus = ctx.focusState<int>("focus");
        State<std::string> query = ctx.state<std::string>("query", "");
        return textField("Search", query.binding())
            .onKey([&log](std::uint16_t code) {
                log.push_back("field " + std::to_string(code));
                return code != platform::KeyCode::tab;
            })
            .focused(focus, 1)
            .anchor("search");
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    host.setWindowKeyHandler([&log](std::uint16_t code, platform::ModifierFlags modifiers) {
        log.push_back("window " + std::to_string(code) +
                      (modifiers.contains(platform::Modifier::command) ? " cmd" : ""));
        return true;
    });
    ASSERT_TRUE(host.focus(Query::anchor("search")));
    time.runUntilIdle();

    EXPECT_TRUE(host.key(platform::KeyCode::k, platform::Modifier::command));
    EXPECT_TRUE(host.key(platform::KeyCode::k));
    EXPECT_TRUE(host.key(platform::KeyCode::tab));
    EXPECT_EQ(log,
              (std::vector<std::string>{"window 40 cmd", "field 40", "field 48", "window 48"}));
}

// The whole-key window handler hears the characters too, and the host says whether the focused
// node is a text field being edited.
TEST_F(KeysFixture, TheWindowsKeyPressHandlerHearsTheWholeKeyAndEditingIsKnown) {
    Node root = component("window", [](Context &ctx) {
        FocusState<int> focus = ctx.focusState<int>("focus");
        State<std::string> query = ctx.state<std::string>("query", "");
        return vstack({}, textField("Search", query.binding()).focused(focus, 1).anchor("search"),
                      button("Go", [] {}).focused(focus, 2).anchor("go"));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    std::vector<std::string> heard;
    host.setWindowKeyPressHandler([&heard](const KeyPress &press) {
        heard.push_back(std::to_string(press.keyCode) + ":" + press.charactersIgnoringModifiers);
        return true;
    });
    host.tree();
    EXPECT_FALSE(host.isEditingText());
    ASSERT_TRUE(host.focus(Query::anchor("search")));
    time.runUntilIdle();
    EXPECT_TRUE(host.isEditingText());
    EXPECT_TRUE(host.key(KeyPress{6, "z", platform::Modifier::command}));
    ASSERT_TRUE(host.focus(Query::anchor("go")));
    time.runUntilIdle();
    EXPECT_FALSE(host.isEditingText());
    EXPECT_TRUE(host.key(KeyPress{platform::KeyCode::escape, "\x1b"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"6:z", "53:\x1b"}));
}

TEST_F(KeysFixture, GeometryReadersHearOfFramesThatChanged) {
    std::vector<Rect> frames;
    Node root = vstack({.spacing = 0}, text("top").frame(100, 20),
                       text("watched").frame(50, 10).onGeometry(
                           [&frames](Rect frame) { frames.push_back(frame); }),
                       spacer());
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({200, 100});
    host.layout({200, 100});
    host.layout({300, 100});
    EXPECT_EQ(frames, (std::vector<Rect>{{{75, 20}, {50, 10}}, {{125, 20}, {50, 10}}}));
}

// A key capture: first responder of its host while it captures, hearing every key before the
// focused control, the default button and the window; an alert's keys stay the alert's; an
// accessibility element only while capturing.
TEST_F(KeysFixture, AKeyCaptureTakesEveryKeyWhileItIsFirstResponder) {
    std::vector<std::string> heard;
    std::vector<std::string> told;
    int pressed = 0;
    int windowKeys = 0;
    std::optional<State<bool>> capturing;
    std::optional<State<bool>> shown;
    std::optional<State<bool>> alerting;
    Node root = component("root", [&](Context &ctx) {
        capturing.emplace(ctx.state<bool>("capturing", false));
        shown.emplace(ctx.state<bool>("shown", true));
        alerting.emplace(ctx.state<bool>("alert", false));
        std::vector<Node> children;
        if (shown->get()) {
            children.push_back(keyCapture(KeyCapture{
                .label = "Record",
                .capturing = capturing->get(),
                .key =
                    [&heard](const KeyPress &press) {
                        heard.push_back(std::to_string(press.keyCode));
                        return true;
                    },
                .help = "Press a key",
                .firstResponderChanged =
                    [&told](bool now) { told.push_back(now ? "gained" : "lost"); },
                .platformView = {},
            }));
        }
        children.push_back(
            button("Go", [&pressed] { ++pressed; }).keyboardShortcut(ShortcutRole::defaultAction));
        if (alerting->get()) {
            children.push_back(alert("Sure?", "", {{"Cancel", [] {}, AlertRole::cancel}}));
        }
        return vstack({}, std::move(children));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    host.setWindowKeyHandler([&windowKeys](std::uint16_t, platform::ModifierFlags) {
        ++windowKeys;
        return true;
    });
    const Node *reported = nullptr;
    int reports = 0;
    host.setOnFirstResponderChange([&](const Node *capture) {
        reported = capture;
        ++reports;
    });

    // Not capturing: no first responder, no element, and the keys go their usual ways.
    host.tree();
    EXPECT_EQ(host.firstResponder(), nullptr);
    EXPECT_TRUE(host.accessibilityElements().size() == 1);
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    EXPECT_EQ(pressed, 1);
    const Node *capture = host.find(Query::label("Record"));
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->modifier(ModifierKind::frame)->props.at("width"), Value(1.0));

    capturing->set(true);
    time.runUntilIdle();
    ASSERT_NE(host.firstResponder(), nullptr);
    EXPECT_EQ(host.firstResponder()->kind, Kind::keyCapture);
    EXPECT_EQ(reported, host.firstResponder());
    EXPECT_EQ(told, (std::vector<std::string>{"gained"}));
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    EXPECT_TRUE(
        host.key(platform::KeyCode::k, platform::ModifierFlags(platform::Modifier::command)));
    EXPECT_TRUE(host.key(platform::KeyCode::tab));
    EXPECT_EQ(heard, (std::vector<std::string>{"36", "40", "48"}));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(windowKeys, 0);
    const std::vector<AccessibleNode> elements = host.accessibilityElements();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].label, "Record");
    EXPECT_EQ(elements[0].traits, (std::vector<AccessibilityTrait>{AccessibilityTrait::group}));

    // An alert's keys are its own: its Escape closes it, the capture hears nothing.
    alerting->set(true);
    time.runUntilIdle();
    ASSERT_TRUE(host.presentsSheet());
    host.key(platform::KeyCode::escape);
    EXPECT_EQ(heard.size(), 3u);
    alerting->set(false);
    time.runUntilIdle();

    // No longer capturing, it stops being first responder; so does one that leaves the tree.
    capturing->set(false);
    time.runUntilIdle();
    EXPECT_EQ(host.firstResponder(), nullptr);
    EXPECT_EQ(reported, nullptr);
    capturing->set(true);
    time.runUntilIdle();
    ASSERT_NE(host.firstResponder(), nullptr);
    shown->set(false);
    time.runUntilIdle();
    EXPECT_EQ(host.firstResponder(), nullptr);
    EXPECT_EQ(told, (std::vector<std::string>{"gained", "lost", "gained", "lost"}));
    EXPECT_EQ(reports, 4);
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    EXPECT_EQ(pressed, 2);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

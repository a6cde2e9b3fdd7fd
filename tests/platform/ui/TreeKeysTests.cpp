/*
 * Runs small trees in a Host on virtual time and simulated fonts and checks how values and input
 * travel through them. Environment values go down into a subtree, while preferences are merged up
 * the tree and handed to listeners when the result changes. Keys and clicks are followed past
 * event monitors, alerts, a key capture, focused controls and the window's handler, with logs
 * showing who heard what. Components keep state through their Context; after a change of state or
 * focus, the tests usually run time until idle so that the rebuild is done before they look.
 */
#include "platform/input/Event.h"
#include "platform/input/KeyCodes.h"
#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedEventMonitors.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

// Hosts are locals of the test bodies, so they are destroyed before the loop and fonts they were
// given.
struct KeysFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

const EnvironmentKey<std::string> &tintKey() {
    // A function-local static gives one key object for the whole run, so setters and readers share
    // it. Where no ancestor sets it, readers get "plain".
    static const EnvironmentKey<std::string> key{"tint", "plain"};
    return key;
}

// A component that writes what it sees of the tint into a text.
Node tintReader(std::string name) {
    // The body runs when the host builds the tree, so it sees environments wrapped round this node
    // after it was made. It captures name by value because this function has returned by then.
    return component(
        name, [name](Context &ctx) { return text(name + "=" + ctx.environment().get(tintKey())); });
}

// A component that writes the four fixed values it reads through their keys.
Node fixedReader(std::string name) {
    return component(name, [name](Context &ctx) {
        const Environment &e = ctx.environment();
        // The scale is written as ten times itself, cut to a whole number: 1.0 reads 10 and 2.0
        // reads 20.
        return text(name + ":" +
                    (e.get(colorSchemeKey()) == platform::Appearance::dark ? "dark" : "light") +
                    (e.get(increasedContrastKey()) ? ",contrast" : "") +
                    (e.get(isEnabledKey()) ? ",enabled" : ",disabled") + "," +
                    std::to_string(static_cast<int>(e.get(textScaleKey()) * 10)));
    });
}

TEST_F(KeysFixture, TheFourFixedValuesAreKeysToo) {
    // The same reader stands before, inside and after the changed subtree, so the last one shows
    // that nothing leaks to later siblings.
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
    // Components are not the only readers: the button takes its enabled state, colour scheme and
    // font from the same values. At scale 2.0 its text is 26, twice 13, and being disabled it
    // refuses the click.
    EXPECT_FALSE(go->enabled);
    EXPECT_EQ(go->scheme, platform::Appearance::dark);
    EXPECT_EQ(go->children.front().resolvedFont.size, 26);
    EXPECT_FALSE(host.click(Query::anchor("go")));

    // A key and its field are one value.
    Environment environment;
    // Written as a field and read through the key, then the other way round. What is set through
    // such a key lands in the field, so keyed stays empty.
    environment.textScale = 1.5;
    EXPECT_EQ(environment.get(textScaleKey()), 1.5);
    environment.set(isEnabledKey(), false);
    EXPECT_FALSE(environment.enabled);
    EXPECT_TRUE(environment.keyed.empty());
}

TEST_F(KeysFixture, EnvironmentKeysFlowDownAndTheOuterValueComesBackAfterTheSubtree) {
    // The nearest ancestor that sets the key wins: nested reads blue, its later sibling reads red
    // again, and last, outside both, reads the default.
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
    // The dump closes the brace right after the key's name, so the value is not printed there.
    EXPECT_NE(host.dump().find(".environment{key=\"tint\"}"), std::string::npos);
}

TEST_F(KeysFixture, DeclaredControlKeysHaveDefaultsAndCompareByValue) {
    // An unset key reads as its default. The two environments are equal once both hold small,
    // though each was set on its own.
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
    // Merges by union. A set holds each name once and sorted, so this result does not show the
    // order of merging; firstKey's does.
    static const PreferenceKey<Names> key{"names", {}, [](Names current, Names next) {
                                              current.insert(next.begin(), next.end());
                                              return current;
                                          }};
    return key;
}

const PreferenceKey<int> &firstKey() {
    // Keeps the first value that is not 0, with 0 standing for none. Order matters: 7 then 5 gives
    // 7, while 5 then 7 would give 5, so the result shows which way the tree was walked.
    static const PreferenceKey<int> key{
        "first", 0, [](int current, int next) { return current ? current : next; }};
    return key;
}

// Siblings and nested nodes give values; `shown` decides what the tree holds.
Node preferenceTree(std::vector<Names> &heardNames, std::vector<int> &heardFirst) {
    // The component and its listeners hold both lists by reference, so the caller must keep them
    // alive as long as the host.
    return component("root", [&heardNames, &heardFirst](Context &ctx) {
        State<int> step = ctx.state<int>("step", 0);
        // Step 0 gives names a and b and first 7. Step 1 adds d, with a 5 that comes too late to
        // win. Step 2 turns the 7 into 9 and leaves the names alone.
        const int s = step.get();
        std::vector<Node> rows;
        rows.push_back(text("a").preference(namesKey(), Names{"a"}).preference(firstKey(), 0));
        rows.push_back(vstack({}, text("b").preference(namesKey(), Names{"b"}),
                              text("c").preference(firstKey(), s >= 2 ? 9 : 7)));
        if (s >= 1) {
            rows.push_back(text("d").preference(namesKey(), Names{"d"}).preference(firstKey(), 5));
        }
        rows.push_back(button("Next", [step]() mutable { step.set(step.get() + 1); }));
        // Asks for a rebuild with no state changed, so that rebuilding can be told apart from
        // changing.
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
    // Asking for the tree is enough to build it and deliver the first values; no time has to run.
    host.tree();
    EXPECT_EQ(names, (std::vector<Names>{{"a", "b"}}));
    EXPECT_EQ(first, (std::vector<int>{7}));

    // An unchanged rebuild delivers nothing.
    ASSERT_TRUE(host.click(Query::label("Same")));
    time.runUntilIdle();
    // Counts the first build and the one just asked for, so the silence below is not for want of a
    // rebuild.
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
    // The keys are compared separately: the 9 is delivered, the unchanged names are not.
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
    // Requests are kept in order, and without a match in the tree: no node here has the id row-1.
    // Arguments left out read as the centre and an empty string.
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
                // True means taken and ends the key's way. Tab alone is let through, so it is the
                // one key that both field and window log.
                return code != platform::KeyCode::tab;
            })
            .focused(focus, 1)
            .anchor("search");
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    // This handler takes whatever it hears. Command-K is offered here first, so the field never
    // logs it.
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

// A click on a row of a list that takes the focus chooses the row and focuses the list; then Up
// and Down choose the row above or below, stopping at the ends, and other keys go on to the
// window. A list without a focus of its own only chooses.
TEST_F(KeysFixture, AListsRowClickFocusesItAndItsArrowsChooseTheNeighbouringRow) {
    // Kept outside the component's state and reached by reference, so the test can change it
    // behind the host's back. Both lists share this selection.
    std::string chosen = "b";
    Node root = component("window", [&chosen](Context &ctx) {
        FocusState<int> focus = ctx.focusState<int>("focus");
        const Binding<std::string> selection{[&chosen] { return chosen; },
                                             [&chosen](const std::string &tag) { chosen = tag; }};
        const auto rows = [] {
            return std::vector<ListRow>{
                {"a", text("Apple")}, {"b", text("Banana")}, {"c", text("Cherry")}};
        };
        return vstack({}, list(selection, rows()).focused(focus, 1).anchor("focusing"),
                      list(selection, rows()).anchor("plain"));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    std::vector<std::uint16_t> window;
    host.setWindowKeyHandler([&window](std::uint16_t code, platform::ModifierFlags) {
        window.push_back(code);
        return true;
    });
    host.layout({300, 400});
    // The row of the list under `anchor` that shows `label`, clicked as a pointer would.
    const auto click = [&](const char *anchor, const std::string &label) {
        const Node *list = host.find(Query::anchor(anchor));
        ASSERT_NE(list, nullptr) << anchor;
        const Node *row = nullptr;
        // A std::function, because the walk calls itself by name. inRow is the closest list row
        // above the node, so a match on text inside a row yields the row. Starting at one list
        // matters, as both show the same labels.
        std::function<void(const Node &, const Node *)> walk = [&](const Node &node,
                                                                   const Node *inRow) {
            const Node *here = node.kind == Kind::listRow ? &node : inRow;
            const Value *shown = node.prop("text");
            if (here && shown && std::get<std::string>(*shown) == label) {
                row = here;
            }
            for (const Node &child : node.children) {
                walk(child, here);
            }
        };
        walk(*list, nullptr);
        // A failed ASSERT leaves this lambda only, not the test that called it.
        ASSERT_TRUE(row && host.click(*row)) << label;
        time.runUntilIdle();
        host.layout({300, 400});
    };

    // Unfocused, the arrows are the window's.
    EXPECT_TRUE(host.key(platform::KeyCode::downArrow));
    EXPECT_EQ(chosen, "b");
    click("plain", "Apple");
    EXPECT_EQ(chosen, "a");
    EXPECT_TRUE(host.key(platform::KeyCode::downArrow));
    EXPECT_EQ(chosen, "a") << "the plain list takes no focus";
    EXPECT_EQ(window.size(), 2u);

    click("focusing", "Banana");
    EXPECT_EQ(chosen, "b");
    // From b, Down goes to c and the next Down stays there; Up goes to b, then a, then stays; the
    // last Down shows that the list still moves after stopping at an end.
    const std::vector<std::pair<std::uint16_t, const char *>> steps = {
        {platform::KeyCode::downArrow, "c"}, {platform::KeyCode::downArrow, "c"},
        {platform::KeyCode::upArrow, "b"},   {platform::KeyCode::upArrow, "a"},
        {platform::KeyCode::upArrow, "a"},   {platform::KeyCode::downArrow, "b"}};
    for (const auto &[key, after] : steps) {
        EXPECT_TRUE(host.key(key));
        time.runUntilIdle();
        host.layout({300, 400});
        EXPECT_EQ(chosen, after) << "key " << key;
    }
    EXPECT_EQ(window.size(), 2u) << "the focused list took its arrows";
    // Cleared with no rebuild asked for, so the key must read the selection through its binding: a
    // remembered b would make Down give c, not a.
    chosen.clear();
    EXPECT_TRUE(host.key(platform::KeyCode::downArrow));
    EXPECT_EQ(chosen, "a") << "with none chosen, Down chooses the first";
    chosen.clear();
    EXPECT_TRUE(host.key(platform::KeyCode::upArrow));
    EXPECT_EQ(chosen, "c") << "and Up the last";
    EXPECT_TRUE(host.key(platform::KeyCode::deleteKey));
    EXPECT_EQ(window.size(), 3u) << "other keys go on to the window";
}

// The whole-key window handler hears the characters too, and the host says whether the focused
// node is a text field being edited.
TEST_F(KeysFixture, TheWindowsKeyPressHandlerHearsTheWholeKeyAndEditingIsKnown) {
    // One focus state with a different value for each control, so focusing the button takes the
    // focus from the field. A focused button does not count as editing.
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
    EXPECT_TRUE(host.key(KeyPress{platform::KeyCode::f, "f", platform::Modifier::command}));
    ASSERT_TRUE(host.focus(Query::anchor("go")));
    time.runUntilIdle();
    EXPECT_FALSE(host.isEditingText());
    EXPECT_TRUE(host.key(KeyPress{platform::KeyCode::escape, "\x1b"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"3:f", "53:\x1b"}));
}

// The text fields' own undo: each change made through the host is a step of the field edited
// last; Command-Z and Shift-Command-Z in the focused field take them back and make them again,
// and never reach the window while a field has the focus.
TEST_F(KeysFixture, AFocusedFieldUndoesAndRedoesItsOwnTyping) {
    Node root = component("window", [](Context &ctx) {
        FocusState<int> focus = ctx.focusState<int>("focus");
        State<std::string> name = ctx.state<std::string>("name", "");
        State<std::string> note = ctx.state<std::string>("note", "");
        return vstack({}, textField("Name", name.binding()).focused(focus, 1).anchor("name"),
                      textField("Note", note.binding()).focused(focus, 2).anchor("note"),
                      button("Go", [] {}).focused(focus, 3).anchor("go"));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    std::vector<std::string> heard;
    host.setWindowKeyPressHandler([&heard](const KeyPress &press) {
        heard.push_back(press.charactersIgnoringModifiers);
        return true;
    });
    // A missing field reads as (none), so it can't be mistaken for an empty one.
    const auto textOf = [&host](const char *anchor) {
        const Node *field = host.find(Query::anchor(anchor));
        return field ? field->text() : std::string("(none)");
    };
    const KeyPress undo{platform::KeyCode::z, "z", platform::Modifier::command};
    // Shift shows in the characters as well as in the flags: redo has undo's key code but a
    // capital Z.
    const KeyPress redo{platform::KeyCode::z, "Z",
                        platform::Modifier::command | platform::Modifier::shift};
    // Runs until idle after the key, so that textOf reads the tree with the new text in it.
    const auto press = [&](const KeyPress &key) {
        const bool taken = host.key(key);
        time.runUntilIdle();
        return taken;
    };

    host.tree();
    ASSERT_TRUE(host.focus(Query::anchor("name")));
    // type adds to the end of the text, set replaces it. This makes three steps: empty to Ad, Ad
    // to Ada, Ada to Ada L. The undos below walk back through them one at a time.
    ASSERT_TRUE(host.type(Query::anchor("name"), "Ad"));
    ASSERT_TRUE(host.type(Query::anchor("name"), "a"));
    ASSERT_TRUE(host.set(Query::anchor("name"), Value(std::string("Ada L"))));
    // Setting the text it already has is no step.
    ASSERT_TRUE(host.set(Query::anchor("name"), Value(std::string("Ada L"))));
    time.runUntilIdle();
    EXPECT_TRUE(host.canUndoText());
    EXPECT_FALSE(host.canRedoText());
    EXPECT_TRUE(press(undo));
    EXPECT_EQ(textOf("name"), "Ada");
    EXPECT_TRUE(press(undo));
    EXPECT_EQ(textOf("name"), "Ad");
    EXPECT_TRUE(host.canRedoText());
    EXPECT_TRUE(press(redo));
    EXPECT_EQ(textOf("name"), "Ada");
    EXPECT_TRUE(press(undo));
    EXPECT_TRUE(press(undo));
    EXPECT_EQ(textOf("name"), "");
    // With nothing left the field still keeps the key from the window.
    EXPECT_FALSE(host.canUndoText());
    EXPECT_TRUE(press(undo));
    EXPECT_EQ(textOf("name"), "");
    EXPECT_TRUE(heard.empty());
    // A new step drops what could be made again.
    EXPECT_TRUE(press(redo));
    ASSERT_TRUE(host.type(Query::anchor("name"), "x"));
    time.runUntilIdle();
    EXPECT_EQ(textOf("name"), "Adx");
    EXPECT_FALSE(host.canRedoText());
    EXPECT_FALSE(host.redoText());

    // Another field's edit starts afresh: the first field's steps are gone.
    ASSERT_TRUE(host.focus(Query::anchor("note")));
    ASSERT_TRUE(host.type(Query::anchor("note"), "hi"));
    time.runUntilIdle();
    EXPECT_TRUE(host.undoText());
    time.runUntilIdle();
    EXPECT_EQ(textOf("note"), "");
    ASSERT_TRUE(host.focus(Query::anchor("name")));
    time.runUntilIdle();
    // Coming back to the first field does not bring its steps back. Command-Z still counts as
    // taken, because a text field has the focus, but the text stays.
    EXPECT_FALSE(host.canUndoText());
    EXPECT_TRUE(press(undo));
    EXPECT_EQ(textOf("name"), "Adx");

    // Steps of a field that has not the focus are not taken back, and the key is the window's.
    ASSERT_TRUE(host.type(Query::anchor("name"), "!"));
    ASSERT_TRUE(host.focus(Query::anchor("go")));
    time.runUntilIdle();
    EXPECT_FALSE(host.canUndoText());
    EXPECT_FALSE(host.undoText());
    EXPECT_TRUE(press(undo));
    EXPECT_EQ(textOf("name"), "Adx!");
    // The single z is the press made on the button; those made while a field had the focus stayed
    // out of this list.
    EXPECT_EQ(heard, std::vector<std::string>{"z"});
}

TEST_F(KeysFixture, GeometryReadersHearOfFramesThatChanged) {
    std::vector<Rect> frames;
    Node root = vstack({.spacing = 0}, text("top").frame(100, 20),
                       text("watched").frame(50, 10).onGeometry(
                           [&frames](Rect frame) { frames.push_back(frame); }),
                       spacer());
    Host host(std::move(root), time.mainLoop(), fonts);
    // Across 200 the 50-wide text starts at (200 - 50) / 2 = 75, below the 20 of the top one.
    // Laying out again at the same size reports nothing; across 300 it moves to 125 and is
    // reported.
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
    // Handles to the component's own state, brought out so that the test can switch it. They are
    // empty until the first build fills them, so the tree must be built before they are used.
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
    // The button is the one element. The capture can be found by its label but is not offered as
    // an element until it captures.
    EXPECT_TRUE(host.accessibilityElements().size() == 1);
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    EXPECT_EQ(pressed, 1);
    const Node *capture = host.find(Query::label("Record"));
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->modifier(ModifierKind::frame)->props.at("width"), Value(1.0));

    // The new state takes hold at the rebuild: the capture becomes first responder, and its own
    // callback and the host's are both told.
    capturing->set(true);
    time.runUntilIdle();
    ASSERT_NE(host.firstResponder(), nullptr);
    EXPECT_EQ(host.firstResponder()->kind, Kind::keyCapture);
    EXPECT_EQ(reported, host.firstResponder());
    EXPECT_EQ(told, (std::vector<std::string>{"gained"}));
    // Return pressed the default button a moment ago. Now it goes to the capture, as do Command-K
    // and Tab, while pressed and windowKeys stand still.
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
    // The alert's Cancel action is empty, so the test takes the alert out of the tree itself.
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
    // Two gains and two losses. The alert came and went without a report, so the capture stayed
    // first responder behind it.
    EXPECT_EQ(reports, 4);
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    EXPECT_EQ(pressed, 2);
}

// The host's own clicks, presses and keys pass the window's local monitors before it dispatches
// them; a monitor may swallow one, and its handler sees the focused field as a field editor.
TEST_F(KeysFixture, TheHostsEventsPassTheLocalMonitorsWhichSeeTheFieldEditor) {
    using platform::EventType;
    platform::sim::CallLog log;
    platform::sim::SimulatedEventMonitors monitors(log);
    int goes = 0;
    Node root = component("window", [&goes](Context &ctx) {
        FocusState<int> focus = ctx.focusState<int>("focus");
        State<std::string> name = ctx.state<std::string>("name", "Ada");
        // Laid out in 100 by 40, the field fills the upper 20 and the button the lower 20.
        return vstack(
            {.spacing = 0},
            textField("Name", name.binding()).focused(focus, 1).frame(100, 20).anchor("name"),
            button("Go", [&goes] { ++goes; })
                .frame(100, 20)
                .contextMenu([] { return std::vector<MenuItem>{{"Clear"}}; })
                .anchor("go"));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    const auto settle = [&] {
        // The pending rebuild runs before the layout, so that the frames belong to the newest
        // tree.
        time.runUntilIdle();
        host.layout({100, 40});
    };
    settle();
    // The monitor adds to all three lists at once, so one index means one event in each, until
    // seen is cleared for the dialog.
    std::vector<platform::Event> seen;
    std::vector<Host *> passers;
    std::vector<std::optional<Host::FieldEditor>> editors;
    bool swallowKeys = false;
    bool swallowPresses = false;
    std::optional<platform::Monitor> monitor =
        monitors.addLocal(EventType::leftDown | EventType::rightDown | EventType::keyDown,
                          [&](const platform::Event &event) -> std::optional<platform::Event> {
                              seen.push_back(event);
                              passers.push_back(Host::passing());
                              editors.push_back(host.fieldEditor());
                              // An empty result swallows the event; returning it lets it go on.
                              // Keys obey one switch, left and right presses the other.
                              if (event.type == EventType::keyDown ? swallowKeys : swallowPresses) {
                                  return std::nullopt;
                              }
                              return event;
                          });
    ASSERT_TRUE(monitor);
    bool windowHeard = false;
    host.setWindowKeyHandler([&windowHeard](std::uint16_t, platform::ModifierFlags) {
        windowHeard = true;
        return true;
    });

    // Without monitors set, events go straight on.
    EXPECT_TRUE(host.click(Query::anchor("go")));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(goes, 1);

    host.setLocalMonitors(&monitors);
    ASSERT_TRUE(host.focus(Query::anchor("name")));
    settle();
    EXPECT_TRUE(host.click(Query::anchor("go")));
    ASSERT_EQ(seen.size(), 1u);
    // At the button's middle, in the window's content coordinates (y up).
    EXPECT_EQ(seen[0].type, EventType::leftDown);
    // The button's middle is 30 down from the top of the tree; in a window 40 high with y going
    // up, that is 40 - 30 = 10. treePoint turns it back.
    EXPECT_EQ(seen[0].locationInWindow, (Point{50, 10}));
    EXPECT_EQ(seen[0].clickCount, 1);
    EXPECT_EQ(host.treePoint(seen[0]), (Point{50, 30}));
    // passing gives the host while its event is with the monitor, and null once the event is done.
    EXPECT_EQ(passers[0], &host);
    EXPECT_EQ(Host::passing(), nullptr);
    ASSERT_TRUE(editors[0]);
    EXPECT_EQ(editors[0]->text, "Ada");
    EXPECT_EQ(editors[0]->frame, (Rect{{0, 0}, {100, 20}}));
    EXPECT_FALSE(editors[0]->composing);
    EXPECT_EQ(goes, 2);

    // A key, whole; swallowed, it is taken and reaches nothing else.
    swallowKeys = true;
    // A swallowed key counts as taken, so key returns true here and below; windowHeard tells the
    // two apart.
    EXPECT_TRUE(host.key(platform::KeyCode::f, platform::Modifier::command));
    EXPECT_EQ(seen.back().type, EventType::keyDown);
    EXPECT_EQ(seen.back().keyCode, platform::KeyCode::f);
    EXPECT_EQ(seen.back().modifiers, platform::ModifierFlags(platform::Modifier::command));
    EXPECT_FALSE(windowHeard);
    swallowKeys = false;
    EXPECT_TRUE(host.key(platform::KeyCode::f, platform::Modifier::command));
    EXPECT_TRUE(windowHeard);

    // Swallowed presses: no action, no gesture, no context menu.
    swallowPresses = true;
    // Marks the place in seen: the next three events are the click, the pointer press and the menu
    // press, in that order.
    const std::size_t before = seen.size();
    EXPECT_TRUE(host.click(Query::anchor("go")));
    EXPECT_TRUE(host.pointer(Host::PointerPhase::press, {10, 35}));
    EXPECT_TRUE(host.openMenuAt({10, 35}));
    EXPECT_EQ(goes, 2);
    EXPECT_FALSE(host.openedMenu());
    ASSERT_EQ(seen.size(), before + 3);
    EXPECT_EQ(seen[before + 1].type, EventType::leftDown);
    EXPECT_EQ(seen[before + 1].locationInWindow, (Point{10, 5}));
    EXPECT_EQ(seen[before + 2].type, EventType::rightDown);
    EXPECT_EQ(seen[before + 2].buttonNumber, 1);
    // Ends the press begun above before presses are let through again. The monitor did not ask for
    // releases, so it hears nothing of this.
    host.pointer(Host::PointerPhase::release, {10, 35});
    swallowPresses = false;
    EXPECT_TRUE(host.openMenuAt({10, 35}));
    EXPECT_TRUE(host.openedMenu());
    host.closeMenu();

    // A composition counts while its field keeps the focus; ending the editing gives it up.
    host.setComposing(true);
    ASSERT_TRUE(host.fieldEditor());
    EXPECT_TRUE(host.fieldEditor()->composing);
    ASSERT_TRUE(host.fieldEditor()->endEditing);
    // Ending the editing takes the focus away, so there is no field editor after settling.
    // Focusing the field again starts without a composition, though setComposing(false) was never
    // called.
    host.fieldEditor()->endEditing();
    settle();
    EXPECT_FALSE(host.fieldEditor());
    EXPECT_FALSE(host.isEditingText());
    ASSERT_TRUE(host.focus(Query::anchor("name")));
    settle();
    ASSERT_TRUE(host.fieldEditor());
    EXPECT_FALSE(host.fieldEditor()->composing);
    // A control pressed by a key or an assistive client makes no mouse down.
    int oks = 0;
    Host dialog(vstack({}, button("OK", [&oks] { ++oks; })
                               .keyboardShortcut(ShortcutRole::defaultAction)
                               .anchor("ok")),
                time.mainLoop(), fonts);
    // Both hosts now feed the one monitor. Its switches are off again, so it passes on what it
    // sees.
    dialog.setLocalMonitors(&monitors);
    dialog.layout({100, 40});
    seen.clear();
    // The button runs twice but one event is seen: Return comes as a key, and the accessibility
    // action passes the monitor by.
    EXPECT_TRUE(dialog.key(platform::KeyCode::returnKey));
    EXPECT_TRUE(dialog.performAccessibilityAction(Query::anchor("ok"), ""));
    EXPECT_EQ(oks, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, EventType::keyDown);
    // Clicked, it does.
    EXPECT_TRUE(dialog.click(Query::anchor("ok")));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].type, EventType::leftDown);
    EXPECT_EQ(oks, 3);

    // Without a focused field there is no composition to open.
    host.fieldEditor()->endEditing();
    settle();
    // Said while no field has the focus, this is dropped and not kept for the field focused next.
    host.setComposing(true);
    ASSERT_TRUE(host.focus(Query::anchor("name")));
    settle();
    EXPECT_FALSE(host.fieldEditor()->composing);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

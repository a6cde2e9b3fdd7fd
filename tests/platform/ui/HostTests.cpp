/*
 * Exercises the building blocks of a tree, property maps and braced child lists, on their own, and
 * then whole trees through a host. A host test describes its tree, acts on it through queries and
 * reads back nodes, sizes, the text dump or a log written by the handlers. Handlers set state at
 * once, but the tree is rebuilt when the virtual loop runs, so a test calls runUntilIdle between a
 * change of state and the tree it expects. Tests that need places, such as those of drops and grid
 * cells, lay the tree out first.
 */
#include "platform/input/KeyCodes.h"
#include "platform/sim/SimulatedFonts.h"
#include "platform/sim/VirtualTime.h"
#include "platform/ui/Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedFonts;
using platform::sim::VirtualTime;

// The loop stands still until a test runs or advances it, so the test decides when a queued
// rebuild, task or timer happens.
struct TreeFixture : ::testing::Test {
    VirtualTime time;
    SimulatedFonts fonts;
};

// A counter whose state lives in its component; the outer component shows or hides it.
Node counterTree(std::vector<std::string> &log) {
    // The button handlers capture their state handles by value, so they stay good after the build
    // that made them has returned; log is held by reference and has to outlive the host. With
    // shown false, empty() takes the counter's place in the stack, and the counter's state is
    // dropped with it.
    return component("outer", [&log](Context &ctx) {
        State<bool> shown = ctx.state<bool>("shown", true);
        Node counter = component("counter", [&log](Context &inner) {
            State<int> count = inner.state<int>("count", 0);
            return vstack({.align = Alignment::leading, .spacing = 4},
                          text("count " + std::to_string(count.get())),
                          button("Add", [count]() mutable { count.set(count.get() + 1); }))
                .onAppear([&log] { log.push_back("appear"); })
                .onDisappear([&log] { log.push_back("disappear"); });
        });
        return vstack({}, shown.get() ? std::move(counter) : empty(),
                      button("Toggle", [shown]() mutable { shown.set(!shown.get()); }));
    });
}

// Props keep one entry per name in name order however they are given: a braced list keeps the
// first of a name given twice, as a map's constructor does, and later insertions find their place.
TEST(Props, ABracedListKeepsTheFirstOfANameAndEveryInsertionKeepsNameOrder) {
    const auto names = [](const Props &props) {
        std::string out;
        for (const auto &[name, value] : props) {
            out += name + "=" + std::to_string(std::get<double>(value)) + " ";
        }
        return out;
    };
    // given refers to an array that lives as long as cases, because the rows are initialised in
    // place; a row copied from a list made elsewhere could be left pointing at a dead array. In
    // the fourth row b comes first with 1 and again with 3: the 1 is kept, as is a's 2, and the
    // names come out as a, b, c.
    const struct {
        std::initializer_list<Props::value_type> given;
        std::string kept;
    } cases[] = {
        {{}, ""},
        {{{"b", 1.0}}, "b=1.000000 "},
        {{{"top", 1.0}, {"leading", 2.0}, {"bottom", 3.0}, {"trailing", 4.0}},
         "bottom=3.000000 leading=2.000000 top=1.000000 trailing=4.000000 "},
        {{{"b", 1.0}, {"a", 2.0}, {"b", 3.0}, {"a", 4.0}, {"c", 5.0}},
         "a=2.000000 b=1.000000 c=5.000000 "},
        {{{"x", 1.0}, {"x", 2.0}, {"x", 3.0}}, "x=1.000000 "},
    };
    for (const auto &row : cases) {
        Props props(row.given);
        EXPECT_EQ(names(props), row.kept);
        // Inserted one at a time past the first room the vector is given, each in its place.
        for (const char *name : {"e", "aa", "z", "0", "m", "d"}) {
            // None of these names is in the lists above, so six entries are added. They fall at
            // different places: "0" sorts before the letters, "aa" between "a" and "b", "z" at the
            // end.
            props[name] = 9.0;
        }
        EXPECT_TRUE(std::is_sorted(props.begin(), props.end(), [](const auto &a, const auto &b) {
            return a.first < b.first;
        })) << names(props);
        EXPECT_FALSE(props.emplace("z", 0.0).second);
        EXPECT_EQ(std::get<double>(props.at("z")), 9.0);
    }
}

// Children in a braced list are taken over when they are temporaries and copied when they are
// named, whichever the container, in the order written.
TEST(BracedChildren, TemporariesMoveNamedNodesStayAndTheOrderHolds) {
    // Being const, this node cannot be moved from, so a list that takes it has to copy it. The
    // checks further down show that its padding stayed with it and was copied as well.
    const Node named = text("named").padding(2);
    const auto texts = [](const Node &parent) {
        std::vector<std::string> seen;
        for (const Node &child : parent.children) {
            seen.push_back(child.text());
        }
        return seen;
    };
    const std::vector<std::string> written{"named", "made", "moved"};
    Node moved = text("moved");
    const Node stacked = vstack({}, {named, text("made"), std::move(moved)});
    EXPECT_EQ(texts(stacked), written);
    EXPECT_EQ(texts(zstack({named, text("made"), text("moved")})), written);
    EXPECT_EQ(texts(viewThatFits(Axis::horizontal, {named, text("made"), text("moved")})), written);
    EXPECT_EQ(texts(viewThatFits({named, text("made"), text("moved")})), written);
    // The named node is left as it was, modifiers and all.
    EXPECT_EQ(named.text(), "named");
    ASSERT_EQ(named.modifiers.size(), 1u);
    EXPECT_EQ(stacked.children.front().modifiers.size(), 1u);
    // Nodes made from other values (anything convertible to a node) are listed as well.
    struct Titled {
        operator Node() const { return text("titled"); }
    };
    EXPECT_EQ(texts(hstack({}, {Titled{}, named})), (std::vector<std::string>{"titled", "named"}));
}

TEST_F(TreeFixture, StateFollowsIdentityAndRebuildsOncePerTurn) {
    std::vector<std::string> log;
    // Making a host builds nothing; the first find does, which is why the count goes from 0 to 1
    // across it.
    Host host(counterTree(log), time.mainLoop(), fonts);
    EXPECT_EQ(host.rebuildCount(), 0u);
    ASSERT_NE(host.find(Query::text("count 0")), nullptr);
    EXPECT_EQ(host.rebuildCount(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"appear"}));

    // No rebuild comes between these clicks, so they run the handler of one build three times. It
    // reads the state when it runs and not when it was made, so the count reaches 3 and not 1.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(host.click(Query::label("Add")));
    }
    host.invalidate();
    // Never inside the call that changed the state.
    EXPECT_NE(host.find(Query::text("count 0")), nullptr);
    time.runUntilIdle();
    EXPECT_EQ(host.rebuildCount(), 2u);
    EXPECT_NE(host.find(Query::text("count 3")), nullptr);

    // Hidden, the counter's identity leaves the tree and its state with it.
    host.click(Query::label("Toggle"));
    time.runUntilIdle();
    EXPECT_EQ(host.find(Query::label("Add")), nullptr);
    // Shown again, the counter starts from its first value, 0, and appears a second time. The
    // rebuild after the clicks on Add logged no appearance, since the node was there before and
    // after it.
    host.click(Query::label("Toggle"));
    time.runUntilIdle();
    EXPECT_NE(host.find(Query::text("count 0")), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"appear", "disappear", "appear"}));
}

TEST_F(TreeFixture, AStateMadeOnceAsksForNoRebuildAndKeepsItsValue) {
    int made = 0;
    Host host(component("observer",
                        [&made](Context &ctx) {
                            // The maker runs when no value is stored under the name, so the second
                            // build reads the stored 5 and made stays 1.
                            State<int> value = ctx.stateOnce<int>("value", [&made] {
                                ++made;
                                return 5;
                            });
                            return text("value " + std::to_string(value.get())).anchor("value");
                        }),
              time.mainLoop(), fonts);
    host.tree();
    time.runUntilIdle();
    EXPECT_EQ(host.rebuildCount(), 1u);
    host.invalidate();
    time.runUntilIdle();
    EXPECT_EQ(host.rebuildCount(), 2u);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(host.find(Query::anchor("value"))->text(), "value 5");
}

// A memo's body runs again only when its key, what flows down to it or a state inside it
// changed; otherwise the rebuilt tree keeps its part as it was, with the state, the appearance
// and the handlers inside it.
TEST_F(TreeFixture, AMemoKeepsItsPartUntilItsKeyFlowOrInnerStateChanges) {
    // The root reads this by reference at each build, while the memo's body copies it. A new key
    // is therefore seen by the memo at the next rebuild, and the text shows the key of the body's
    // last run.
    int key = 1;
    int bodies = 0;
    std::vector<std::string> log;
    Host host(component("root",
                        [&key, &bodies, &log](Context &) {
                            return vstack(
                                {},
                                {text("outside"), memo("kept", key, [&bodies, &log, key] {
                                     ++bodies;
                                     return vstack(
                                         {}, text("key " + std::to_string(key)),
                                         component("counter", [](Context &inner) {
                                             State<int> count = inner.state<int>("count", 0);
                                             return button(
                                                 "count " + std::to_string(count.get()),
                                                 [count]() mutable { count.set(count.get() + 1); });
                                         }).onAppear([&log] { log.push_back("appear"); }));
                                 })});
                        }),
              time.mainLoop(), fonts);
    const auto rebuilt = [&] {
        host.invalidate();
        time.runUntilIdle();
    };
    ASSERT_NE(host.find(Query::text("key 1")), nullptr);
    time.runUntilIdle();
    const std::string first = host.dump();
    rebuilt();
    EXPECT_EQ(bodies, 1);
    EXPECT_EQ(host.rebuildCount(), 2u);
    EXPECT_EQ(host.dump(), first);

    // A state inside: its component is built again at once, and the memo at the next whole
    // rebuild, keeping the state.
    ASSERT_TRUE(host.click(Query::label("count 0")));
    time.runUntilIdle();
    ASSERT_NE(host.find(Query::label("count 1")), nullptr);
    // The click changed a state under the memo, which calls for one more run: bodies goes from 1
    // to 2 here, though the key is the same.
    rebuilt();
    EXPECT_EQ(bodies, 2);
    ASSERT_TRUE(host.click(Query::label("count 1")));
    time.runUntilIdle();
    rebuilt();
    // The second rebuild in a row finds nothing changed, so the two together add one run: 2
    // becomes 3.
    rebuilt();
    EXPECT_EQ(bodies, 3);
    EXPECT_NE(host.find(Query::label("count 2")), nullptr);

    // A new key runs the body again but keeps the identity of what is inside, so the count of 2
    // lives on.
    key = 2;
    rebuilt();
    EXPECT_EQ(bodies, 4);
    EXPECT_NE(host.find(Query::text("key 2")), nullptr);
    EXPECT_NE(host.find(Query::label("count 2")), nullptr);

    // The colour scheme flows down from the host, so a new environment makes the memo run with its
    // key unchanged. The next rebuild has the same environment and adds no run.
    Environment dark;
    dark.colorScheme = platform::Appearance::dark;
    host.setEnvironment(dark);
    time.runUntilIdle();
    EXPECT_EQ(bodies, 5);
    EXPECT_EQ(host.find(Query::label("count 2"))->scheme, platform::Appearance::dark);
    rebuilt();
    EXPECT_EQ(bodies, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"appear"}));
}

// Among a view that fits' candidates the same identity stands twice, so a memo there is built
// as a plain component at every rebuild.
TEST_F(TreeFixture, AMemoAmongCandidatesBuildsEveryTime) {
    int bodies = 0;
    Host host(component("root",
                        [&bodies](Context &) {
                            return viewThatFits(Axis::horizontal,
                                                {memo("kept", 1,
                                                      [&bodies] {
                                                          ++bodies;
                                                          return text("wide").frame(500, 20);
                                                      }),
                                                 text("narrow")});
                        }),
              time.mainLoop(), fonts);
    host.layout({100, 40});
    // The count so far is taken rather than a fixed number, because the test leaves open how often
    // the body runs in one build; it asks for growth though the key stays 1.
    const int before = bodies;
    host.invalidate();
    time.runUntilIdle();
    host.layout({100, 40});
    EXPECT_GT(bodies, before);
    EXPECT_NE(host.find(Query::text("narrow")), nullptr);
}

TEST_F(TreeFixture, TasksStartRestartOnANewIDAndStopWhenTheirNodeGoes) {
    std::vector<std::string> ran;
    Node root = component("tasks", [&ran](Context &ctx) {
        State<int> generation = ctx.state<int>("generation", 1);
        State<bool> shown = ctx.state<bool>("shown", true);
        // The id follows the generation, so a click on Next gives the same node a task with
        // another id, which ends the running one and starts anew. It is copied into both closures,
        // since they run after this build.
        const std::string id = "g" + std::to_string(generation.get());
        Node worker = text("worker").task(id, [&ran, id](TaskScope &scope) {
            ran.push_back("start " + id);
            // The timer belongs to the scope, so it goes with the task: a tick still due when the
            // id changes or the node leaves is not heard.
            scope.after(1.0, [&ran, id] { ran.push_back("tick " + id); });
        });
        return vstack(
            {}, shown.get() ? std::move(worker) : empty(),
            button("Next", [generation]() mutable { generation.set(generation.get() + 1); }),
            button("Hide", [shown]() mutable { shown.set(false); }));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    host.tree();
    EXPECT_TRUE(ran.empty()); // tasks start on the main loop, not inside the build
    time.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"start g1"}));

    // g1 starts at 0 with its tick due at 1. The click at 0.5 replaces it by g2, due at 1.5.
    // Advancing to 1.5 passes both times, and g2 alone ticks.
    time.advance(0.5);
    host.click(Query::label("Next"));
    time.runUntilIdle();
    time.advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"start g1", "start g2", "tick g2"}));

    host.click(Query::label("Next"));
    // This run lets g3 start. Without it the two clicks would fall into one rebuild, and the
    // worker would be gone before its task began.
    time.runUntilIdle();
    host.click(Query::label("Hide"));
    time.runUntilIdle();
    time.advance(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"start g1", "start g2", "tick g2", "start g3"}));
}

TEST_F(TreeFixture, FittingSizeOfStacksPaddingFramesAndText) {
    // Body text is 13 points: 7.8 per character, lines 15.6 high.
    struct Case {
        const char *name;
        Node tree;
        Proposal proposal;
        Size expected;
    };
    // "aaaa bbbb" is 9 × 7.8 = 70.2 wide; offered 40, it breaks at the space into two lines of 4 ×
    // 7.8 = 31.2. Two lines with a spacing of 10 come to 15.6 + 10 + 15.6 = 41.2, with or without
    // an empty() between them. The grid's three cells fill two rows, 15.6 × 2 + 9. At an ideal
    // width of 30 three characters fit (23.4), so eight break into 3, 3 and 2, and the height is 3
    // × 15.6 = 46.8.
    Case cases[] = {
        {"text", text("abcd"), {}, {31.2, 15.6}},
        {"vstack spacing", vstack({.spacing = 10}, text("ab"), text("abcd")), {}, {31.2, 41.2}},
        {"padding", text("ab").padding(18), {}, {15.6 + 36, 15.6 + 36}},
        {"hstack default spacing", hstack({}, text("a"), text("b")), {}, {7.8 * 2 + 8, 15.6}},
        {"fixed frame", text("abcdefgh").frame(20, 30), {}, {20, 30}},
        {"max width takes the offer",
         text("a").frame({.maxWidth = infinity}),
         {{200.0}, {}},
         {200, 15.6}},
        {"wraps to the offer", text("aaaa bbbb"), {{40.0}, {}}, {31.2, 31.2}},
        {"one line is cut", text("aaaa bbbb").lineLimit(1), {{40.0}, {}}, {40, 15.6}},
        {"fixed size ignores the offer", text("aaaa bbbb").fixedSize(), {{40.0}, {}}, {70.2, 15.6}},
        {"headline and caption",
         vstack({.spacing = 0}, text("a").font(TextStyle::caption),
                text("a").font(TextStyle::largeTitle)),
         {},
         {15.6, 12 + 31.2}},
        {"spacer fills the offered width",
         hstack({.spacing = 0}, text("a"), spacer(), text("b")),
         {{100.0}, {}},
         {100, 15.6}},
        {"grid",
         grid({.columns = 2, .minColumnWidth = 10, .spacing = 4, .rowSpacing = 9},
              {text("a"), text("b"), text("c")}),
         {{104.0}, {}},
         {104, 15.6 * 2 + 9}},
        {"bordered button", button("ab", [] {}), {}, {15.6 + 16, 15.6 + 6}},
        {"empty takes no room or spacing",
         vstack({.spacing = 10}, text("a"), empty(), text("a")),
         {},
         {7.8, 41.2}},
        // An ideal length stands where nothing is offered, within the frame's bounds; an offer
        // outweighs it.
        {"ideal height where nothing is offered",
         text("a")
             .frame({.height = 300})
             .frame({.minHeight = 50, .idealHeight = 80, .maxHeight = infinity}),
         {},
         {7.8, 80}},
        {"ideal height below the minimum",
         text("a").frame({.minHeight = 50, .idealHeight = 20}),
         {},
         {7.8, 50}},
        {"an offered height outweighs the ideal",
         text("a").frame({.minHeight = 50, .idealHeight = 80, .maxHeight = infinity}),
         {{}, {500.0}},
         {7.8, 500}},
        // The word, wider than the ideal width, breaks into three lines there.
        {"ideal width where nothing is offered",
         text("abcdefgh").frame({.idealWidth = 30, .maxWidth = 40}),
         {},
         {30, 46.8}},
    };
    for (Case &c : cases) {
        Host host(std::move(c.tree), time.mainLoop(), fonts);
        const Size size = host.fittingSize(c.proposal);
        // Widths and heights are sums of values such as 7.8 that binary numbers do not hold
        // exactly, so they are compared within 1e-9.
        EXPECT_NEAR(size.width, c.expected.width, 1e-9) << c.name;
        EXPECT_NEAR(size.height, c.expected.height, 1e-9) << c.name;
    }
}

// A cell narrower than its column sits where the grid aligns its cells: at the column's start
// for a leading grid, in its middle for a centred one.
TEST_F(TreeFixture, AGridPlacesNarrowCellsByItsAlignment) {
    struct Case {
        Alignment align;
        double x; // of "b", in the second column of 50 from 54
    };
    // 104 less the spacing of 4 leaves two columns of 50, the second from 54 to 104. "b" is 7.8
    // wide, so it starts at 54 leading, at 54 + 21.1 = 75.1 centred and at 104 - 7.8 = 96.2
    // trailing.
    for (const Case c : {Case{Alignment::leading, 54}, Case{Alignment::center, 54 + (50 - 7.8) / 2},
                         Case{Alignment::trailing, 104 - 7.8}}) {
        Host host(grid({.columns = 2, .spacing = 4, .align = c.align},
                       {text("a"), text("b").anchor("b")}),
                  time.mainLoop(), fonts);
        host.layout({104, 40});
        const Node *b = host.find(Query::anchor("b"));
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->placedFrame.origin.x, c.x, 1e-9) << static_cast<int>(c.align);
    }
}

TEST_F(TreeFixture, DrivesClicksFieldsKeysAndMenus) {
    std::vector<std::string> log;
    Node root = component("form", [&log](Context &ctx) {
        State<std::string> name = ctx.state<std::string>("name", "");
        State<bool> on = ctx.state<bool>("on", false);
        FocusState<int> focus = ctx.focusState<int>("focus");
        return vstack({},
                      text("row")
                          .onTap(1, [&log] { log.push_back("single"); })
                          .onTap(2, [&log] { log.push_back("double"); })
                          .contextMenu([&log] {
                              return std::vector<MenuItem>{
                                  {"Open", [&log] { log.push_back("open"); }},
                                  {"Gone", nullptr, false, false}};
                          }),
                      textField("Name", name.binding())
                          .anchor("name")
                          .focused(focus, 1)
                          .onKey([&log](std::uint16_t code) {
                              log.push_back("key " + std::to_string(code));
                              return true;
                          }),
                      toggle("Enabled", on.binding()),
                      text(name.get() + (on.get() ? " on" : " off")).anchor("echo"),
                      button("OK", [&log] { log.push_back("ok"); })
                          .keyboardShortcut(ShortcutRole::defaultAction),
                      button("Cancel", [&log] { log.push_back("cancel"); })
                          .keyboardShortcut(ShortcutRole::cancelAction),
                      button("Off", [&log] { log.push_back("off"); }).disabled());
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    EXPECT_TRUE(host.click(Query::text("row")));
    EXPECT_TRUE(host.click(Query::text("row"), 2));
    EXPECT_FALSE(host.click(Query::label("Off")));
    EXPECT_FALSE(host.click(Query::label("Nothing here")));
    EXPECT_TRUE(host.type(Query::anchor("name"), "Ada"));
    // Typing adds to what the field's binding holds now. No rebuild has run since "Ada", yet the
    // second text follows it: "Ada L".
    EXPECT_TRUE(host.type(Query::anchor("name"), " L"));
    EXPECT_TRUE(host.set(Query::label("Enabled"), true));
    time.runUntilIdle();
    ASSERT_NE(host.find(Query::anchor("echo")), nullptr);
    EXPECT_EQ(host.find(Query::anchor("echo"))->text(), "Ada L on");

    // Return and Escape find the buttons by their shortcut roles without a focus. The field's key
    // handler hears a code once the field is focused, and typing into it through a query did not
    // focus it.
    EXPECT_TRUE(host.key(platform::KeyCode::returnKey));
    EXPECT_TRUE(host.key(platform::KeyCode::escape));
    EXPECT_FALSE(host.key(0)); // nothing focused yet
    EXPECT_TRUE(host.focus(Query::anchor("name")));
    time.runUntilIdle();
    EXPECT_TRUE(host.key(0));
    EXPECT_TRUE(host.chooseMenuItem(Query::text("row"), "Open"));
    EXPECT_FALSE(host.chooseMenuItem(Query::text("row"), "Gone"));
    EXPECT_EQ(log, (std::vector<std::string>{"single", "double", "ok", "cancel", "key 0", "open"}));
}

TEST_F(TreeFixture, DropsTargetTheNodeUnderThePointAndLoadInScriptedOrder) {
    std::vector<std::string> events;
    Node root = component("drop", [&events](Context &ctx) {
        State<bool> targeted = ctx.state<bool>("targeted", false);
        return vstack({.spacing = 0}, text(targeted.get() ? "targeted" : "idle").frame(100, 50),
                      text("well").frame(100, 50).onDrop(
                          {"public.file-url", "public.url"}, targeted.binding(),
                          [&events](std::vector<std::shared_ptr<ItemProvider>> providers) {
                              // The handler answers true before a file has loaded. The answers
                              // come on later turns, when providers is gone, so the inner closure
                              // holds nothing but events, which outlives the host.
                              for (const auto &provider : providers) {
                                  provider->loadFileURL([&events](std::optional<Url> url) {
                                      events.push_back(url ? url->filePath() : "none");
                                  });
                              }
                              return true;
                          }));
    });
    Host host(std::move(root), time.mainLoop(), fonts);
    host.layout({100, 100});
    // Two things have to match: (50, 25) is over the upper text, which takes no drops, and plain
    // text over the well is not among its types. The third call meets both, and the binding given
    // to onDrop turns true.
    EXPECT_FALSE(host.dragEntered({"public.file-url"}, {50, 25}));
    EXPECT_FALSE(host.dragEntered({"public.utf8-plain-text"}, {50, 75}));
    EXPECT_TRUE(host.dragEntered({"public.file-url"}, {50, 75}));
    time.runUntilIdle();
    EXPECT_NE(host.find(Query::text("targeted")), nullptr);
    host.dragExited();
    time.runUntilIdle();
    EXPECT_NE(host.find(Query::text("idle")), nullptr);

    host.layout({100, 100});
    // Latencies are matched to the items in order: /a after 0.3, /b after 0.1, the third item
    // after 0.2. The answers therefore come as /b, the third item, /a, and the third, being no
    // file, gives "none".
    host.setDropLoadLatencies({0.3, 0.1, 0.2});
    ASSERT_TRUE(host.drop(
        {Url::fileURL("/a"), Url::fileURL("/b"), *Url::parse("https://example.com/")}, {50, 75}));
    EXPECT_TRUE(events.empty()); // loads answer on later turns
    time.advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"/b", "none", "/a"}));
    EXPECT_FALSE(host.drop({Url::fileURL("/c")}, {50, 25}));
}

TEST_F(TreeFixture, DumpIsStableSortedAndShowsNoHandlers) {
    // Each call makes a new tree with new closures, so equal dumps show that the text depends on
    // neither addresses nor handlers.
    const auto make = [] {
        return vstack({.align = Alignment::leading, .spacing = 10},
                      text("Title").font(TextStyle::headline).accessibilityHeading(),
                      button("Go", [] {}).keyboardShortcut(ShortcutRole::defaultAction).disabled(),
                      link("Licence", "https://example.com/doc/License"),
                      progress().accessibilityLabel("Loading"))
            .padding(18)
            .frame({.width = 320});
    };
    Host first(make(), time.mainLoop(), fonts);
    Host second(make(), time.mainLoop(), fonts);
    const std::string dump = first.dump();
    EXPECT_EQ(dump, second.dump());
    // Properties stand in name order, so padding starts with bottom, while modifiers keep the
    // order they were applied in. An identity is the parent's path plus the child's index and
    // kind, as in /0.vstack/1.button. The button's disabled state also shows on the text inside
    // it, and the frame lists its centre alignment though the tree gave a width alone.
    EXPECT_EQ(
        dump,
        "vstack /0.vstack {align=\"leading\", spacing=10} .padding{bottom=18, leading=18, top=18, "
        "trailing=18} .frame{align=\"center\", width=320}\n"
        "  text /0.vstack/0.text {text=\"Title\"} .font{index=4, style=\"headline\"} "
        ".accessibility{heading=true}\n"
        "  button /0.vstack/1.button {style=\"bordered\"} disabled "
        ".keyboardShortcut{role=\"defaultAction\"} "
        ".disabled{value=true}\n"
        "    text /0.vstack/1.button/0.text {text=\"Go\"} disabled\n"
        "  link /0.vstack/2.link {address=\"https://example.com/doc/License\", title=\"Licence\"}\n"
        "  progress /0.vstack/3.progress {indeterminate=true} .accessibility{label=\"Loading\"}\n");
}

TEST_F(TreeFixture, TellsOfASizeChangeAfterARebuild) {
    Node root = component("grows", [](Context &ctx) {
        State<int> rows = ctx.state<int>("rows", 1);
        std::vector<Node> list;
        for (int i = 0; i < rows.get(); ++i) {
            list.push_back(text("row"));
        }
        list.push_back(button("More", [rows]() mutable { rows.set(rows.get() + 1); }));
        list.push_back(button("Same", [rows]() mutable { rows.set(rows.get()); }));
        return vstack({}, std::move(list));
    });
    // Told from the first build, or from a tree already measured when the handler comes (as a
    // popover measures its content before it listens).
    for (const bool builtFirst : {false, true}) {
        Host host(root, time.mainLoop(), fonts);
        if (builtFirst) {
            host.fittingSize({});
        }
        int changes = 0;
        host.setOnSizeChange([&changes] { ++changes; });
        host.tree();
        host.click(Query::label("Same"));
        time.runUntilIdle();
        // The first build has no size before it to differ from, and setting an equal count
        // rebuilds a tree of the same size, so the count is still 0. One more row makes the stack
        // higher, and the handler runs once.
        EXPECT_EQ(changes, 0) << builtFirst;
        host.click(Query::label("More"));
        time.runUntilIdle();
        EXPECT_EQ(changes, 1) << builtFirst;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

// A view tree in a window of the simulated desktop: drawn as its opaque placeholder, hit by the
// pointer, clicked through sim::Input, and given files dropped from another application.
#include "platform/ui/HostingView.h"

#include "platform/graphics/RecordingCanvas.h"
#include "platform/input/Event.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Input.h"
#include "platform/sim/SimulatedDrags.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowSystem.h"
#include "tests/platform/SimulatedRecord.h"
#include "tests/platform/drawing/RendererForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::ui {
namespace {
namespace MOORLANE_UNITY_ID {

class HostingViewTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    HostingViewTest() : SimulatedRecord({.drawing = true, .install = true}) {}

    // The view fills a window of 200 x 100 points at (300, 300), in front.
    std::shared_ptr<platform::Window> show(const std::shared_ptr<platform::View> &view) {
        auto window = platform->windows->makeWindow({.level = 30});
        window->setFrame({{300, 300}, {200, 100}}, true);
        view->setFrame({{0, 0}, {200, 100}});
        window->setContentView(view);
        window->orderFrontRegardless();
        return window;
    }

    platform::sim::Input input{*platform, *desktop};
};

TEST_F(HostingViewTest, TheTreeIsDrawnOpaqueClickedAndTakesDrops) {
    int pressed = 0;
    int doubled = 0;
    std::vector<std::string> dropped;
    Node root = component("panel", [&](Context &ctx) {
        State<bool> targeted = ctx.state<bool>("targeted", false);
        return vstack({.spacing = 0}, button("Press", [&pressed] { ++pressed; }).frame(200, 40),
                      text(targeted.get() ? "over" : "well")
                          .frame(200, 60)
                          .onTap(2, [&doubled] { ++doubled; })
                          .onDrop({"public.file-url"}, targeted.binding(),
                                  [&dropped](std::vector<std::shared_ptr<ItemProvider>> items) {
                                      for (const auto &item : items) {
                                          item->loadFileURL([&dropped](std::optional<Url> url) {
                                              dropped.push_back(url ? url->filePath() : "-");
                                          });
                                      }
                                      return true;
                                  }));
    });
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    EXPECT_EQ(view->fittingSize(), (Size{200, 100}));
    auto window = show(view);

    // Opaque everywhere, so the pointer finds the window even where the tree draws nothing.
    EXPECT_GT(platform::Renderer::alphaAt(*window, {190, 5}), 0.99);
    EXPECT_EQ(platform->windows->windowAt({490, 305}), window);

    // Flipped: the button is the top 40 points, at screen y 360 to 400.
    input.moveTo({400, 380});
    input.click();
    input.moveTo({400, 320});
    input.click(1);
    input.click(2);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(doubled, 1);

    input.moveTo({900, 500});
    input.dragFromOutside({platform::PasteboardItem::url(Url::fileURL("/tmp/a.txt"))}, 812);
    input.moveTo({400, 320});
    time.runUntilIdle();
    EXPECT_NE(view->host().find(Query::text("over")), nullptr);
    input.up();
    time.runUntilIdle();
    EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/a.txt"}));
    EXPECT_NE(view->host().find(Query::text("well")), nullptr);
}

// Hands every call to a recording, as a canvas that draws: the tree is painted afresh into it.
class Painted final : public platform::Canvas {
  public:
    platform::RecordingCanvas into;
    void save() override { into.save(); }
    void restore() override { into.restore(); }
    void concat(const platform::Transform &transform) override { into.concat(transform); }
    void fill(const platform::BezierPath &path, platform::Color color,
              platform::FillRule rule) override {
        into.fill(path, color, rule);
    }
    void stroke(const platform::BezierPath &path, const platform::StrokeStyle &style,
                platform::Color color) override {
        into.stroke(path, style, color);
    }
    void clip(const platform::BezierPath &path, platform::FillRule rule) override {
        into.clip(path, rule);
    }
    void linearGradient(const platform::BezierPath &area, Point from, Point to,
                        platform::Color start, platform::Color end) override {
        into.linearGradient(area, from, to, start, end);
    }
    void drawImage(const platform::Image &image, Rect rect, double opacity) override {
        into.drawImage(image, rect, opacity);
    }
    void drawText(std::string_view text, Rect rect, const platform::TextStyle &style) override {
        into.drawText(text, rect, style);
    }
    void setShadow(std::optional<platform::Shadow> shadow) override { into.setShadow(shadow); }
    void setBlendMode(platform::BlendMode mode) override { into.setBlendMode(mode); }
};

// A recording of the tree, kept while nothing it was drawn from changed, is the tree painted
// afresh after every kind of change: a rebuild, a resize, another appearance, the focus ring.
TEST_F(HostingViewTest, ARecordedDrawingIsTheTreePaintedAfreshAfterEveryChange) {
    Node root = component("panel", [](Context &ctx) {
        State<int> count = ctx.state<int>("count", 0);
        return vstack(
            {.spacing = 0},
            button("Press", [count]() mutable { count.set(count.get() + 1); }).frame(200, 40),
            text("pressed " + std::to_string(count.get())).frame(200, 60));
    });
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    auto window = show(view);
    struct Step {
        const char *name;
        std::function<void()> change;
        int pressed;
    };
    const Step steps[] = {
        {"first", [] {}, 0},
        {"unchanged", [] {}, 0},
        {"clicked",
         [&] {
             input.moveTo({400, 380});
             input.click();
             time.runUntilIdle();
         },
         1},
        {"resized",
         [&] {
             view->setFrame({{0, 0}, {180, 100}});
         },
         1},
        {"dark", [&] { view->setAppearance(platform::Appearance::dark); }, 1},
        {"tabbed",
         [&] {
             input.key(48, {}, "\t");
             time.runUntilIdle();
         },
         1},
        {"clicked again",
         [&] {
             input.moveTo({400, 380});
             input.click();
             time.runUntilIdle();
         },
         2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        platform::RecordingCanvas recorded;
        view->draw(recorded);
        Painted painted;
        view->draw(painted);
        EXPECT_EQ(recorded.calls(), painted.into.calls());
        EXPECT_FALSE(recorded.calls().empty());
        // What the clicks counted shows, not the drawing kept from before them.
        const auto texts = recorded.callsOf<platform::RecordingCanvas::DrawText>();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto &text) {
            return text.text == "pressed " + std::to_string(step.pressed);
        }));
    }
}

// A press on a node that gives a file, then a move past the threshold, begins a drag of it;
// a node that gives none begins nothing.
TEST_F(HostingViewTest, ADragOutOfANodeCarriesItsFile) {
    Node root = vstack({.spacing = 0}, text("file").frame(200, 50).onDrag([] {
        return std::optional<Url>(Url::fileURL("/tmp/report.txt"));
    }),
                       text("missing").frame(200, 50).onDrag([] { return std::optional<Url>(); }));
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    auto window = show(view);
    auto &drags = static_cast<platform::sim::SimulatedDrags &>(*platform->drags);

    // The lower half, flipped: "missing".
    input.moveTo({400, 320});
    input.down();
    input.moveTo({420, 330});
    EXPECT_FALSE(drags.active());
    input.up();

    input.moveTo({400, 380});
    input.down();
    input.moveTo({402, 381});
    EXPECT_FALSE(drags.active()) << "below the threshold";
    input.moveTo({430, 390});
    ASSERT_TRUE(drags.active());
    ASSERT_NE(drags.pasteboard(), nullptr);
    EXPECT_EQ(drags.pasteboard()->urls(true), std::vector<Url>{Url::fileURL("/tmp/report.txt")});
    input.moveTo({900, 700});
    input.up();
    time.runUntilIdle();
    EXPECT_FALSE(drags.active());
}

// A node's drag gesture takes the pointer from the press to the release, which arrives even
// outside the window; a press elsewhere is a click as before.
TEST_F(HostingViewTest, ADragGestureFollowsThePointerToAReleaseOutsideTheWindow) {
    std::vector<std::string> heard;
    int pressed = 0;
    Node root =
        vstack({.spacing = 0},
               shape({}).frame(200, 50).gesture(
                   {.space = CoordinateSpace::global(),
                    .changed =
                        [&heard](const DragValue &v) {
                            heard.push_back("changed " + std::to_string(int(v.translation.width)));
                        },
                    .ended =
                        [&heard](const DragValue &v) {
                            heard.push_back("ended " + std::to_string(int(v.location.x)) + "," +
                                            std::to_string(int(v.location.y)));
                        }}),
               button("Press", [&pressed] { ++pressed; }).frame(200, 50));
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    auto window = show(view);

    // Flipped: the gesture's node is the top half, at screen y 350 to 400.
    input.moveTo({320, 380});
    input.down();
    input.moveTo({350, 380});
    input.moveTo({900, 700});
    input.up();
    EXPECT_EQ(heard, (std::vector<std::string>{"changed 30", "changed 580", "ended 600,-300"}));
    input.moveTo({400, 320});
    input.click();
    EXPECT_EQ(pressed, 1);
}

TEST_F(HostingViewTest, ASecondaryClickPopsUpTheNodesMenuAtThePointerAndAClickAPullDown) {
    std::vector<std::string> chosen;
    Node root =
        vstack({.spacing = 0}, text("Dock").frame(200, 50).contextMenu([&chosen] {
            return std::vector<MenuItem>{submenu(
                "Move",
                {MenuItem{.title = "Left", .action = [&chosen] { chosen.push_back("left"); }}})};
        }),
               menu("Actions",
                    {MenuItem{.title = "Open", .action = [&chosen] { chosen.push_back("open"); }}})
                   .frame(200, 50));
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    auto window = show(view);
    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*platform->menus);

    // Unscripted, the menu closes with no choice; scripted, its submenu entry runs.
    input.moveTo({320, 380});
    input.click(1, platform::sim::Input::Button::right);
    menus.play(platform::sim::MenuScript().choose({"Move", "Left"}));
    input.click(1, platform::sim::Input::Button::right);
    ASSERT_EQ(menus.shown().size(), 2u);
    EXPECT_EQ(menus.shown()[0].at, (Point{320, 380}));
    EXPECT_EQ(chosen, (std::vector<std::string>{"left"}));

    // A plain click opens only a pull-down, under its button.
    input.moveTo({320, 390});
    input.click();
    EXPECT_EQ(menus.shown().size(), 2u);
    menus.play(platform::sim::MenuScript().choose({"Open"}));
    input.moveTo({320, 320});
    input.click();
    ASSERT_EQ(menus.shown().size(), 3u);
    EXPECT_EQ(chosen, (std::vector<std::string>{"left", "open"}));
}

// A click on a picker's pop-up opens its options under the pop-up, the chosen one checked; a
// choice selects its tag. A click on its title beside the pop-up opens nothing, nor does one on
// a disabled picker.
TEST_F(HostingViewTest, AClickOnAPickerPopsUpItsOptionsUnderItAndAChoiceSelects) {
    auto chosen = std::make_shared<std::string>("s");
    const Binding<std::string> day{[chosen] { return *chosen; },
                                   [chosen](const std::string &tag) { *chosen = tag; }};
    Node root = vstack({.align = Alignment::leading, .spacing = 0},
                       picker("Day", day, {{"s", "Sun"}, {"w", "Wed"}}).frame(200, 50),
                       picker("Off", day, {{"s", "Sun"}}).disabled().frame(200, 50));
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    auto window = show(view);
    view->layout();
    const Node *first = view->host().find(Query::label("Day"));
    ASSERT_TRUE(first && !first->placedCells.empty());
    const Rect popUp = first->placedCells.front();
    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*platform->menus);

    menus.play(platform::sim::MenuScript().choose({"Wed"}));
    input.moveTo({300 + popUp.midX(), 400 - popUp.midY()});
    input.click();
    ASSERT_EQ(menus.shown().size(), 1u);
    EXPECT_EQ(menus.shown()[0].at, (Point{300 + popUp.minX(), 400 - popUp.maxY()}));
    const auto &items = menus.shown()[0].menu->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->title, "Sun");
    EXPECT_EQ(items[0]->state, platform::MenuItemState::on);
    EXPECT_EQ(items[1]->state, platform::MenuItemState::off);
    EXPECT_EQ(*chosen, "w");

    ASSERT_FALSE(first->placedLines.empty());
    const Rect title = first->placedLines.front().frame;
    input.moveTo({300 + title.midX(), 400 - title.midY()});
    input.click();
    input.moveTo({300 + popUp.midX(), 325});
    input.click();
    EXPECT_EQ(menus.shown().size(), 1u);
}

// A pull-down and a pop-up the key view loop reaches open with Space, Return or Down under
// their buttons, with no click in the window before, and a choice there runs.
TEST_F(HostingViewTest, APullDownAndAPopUpTabReachesOpenWithTheirKeys) {
    std::vector<std::string> chosen;
    auto day = std::make_shared<std::string>("s");
    Node root =
        vstack({.align = Alignment::leading, .spacing = 0},
               menu("Actions",
                    {MenuItem{.title = "Open", .action = [&chosen] { chosen.push_back("open"); }}})
                   .frame(200, 50),
               picker("Day",
                      Binding<std::string>{[day] { return *day; },
                                           [day, &chosen](const std::string &tag) {
                                               *day = tag;
                                               chosen.push_back(tag);
                                           }},
                      {{"s", "Sun"}, {"w", "Wed"}})
                   .frame(200, 50));
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    auto window = show(view);
    ASSERT_TRUE(window->makeFirstResponder(view.get()));
    auto &menus = static_cast<platform::sim::SimulatedMenuHost &>(*platform->menus);
    const auto send = [&](std::uint16_t code) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.window = window.get();
        window->sendEvent(event);
        time.runUntilIdle();
    };
    using K = platform::KeyCode;
    send(K::tab);
    for (const std::uint16_t key : {K::space, K::returnKey, K::downArrow}) {
        SCOPED_TRACE(key);
        // The pull-down first, then the pop-up; Tab goes round between them.
        chosen.clear();
        menus.play(platform::sim::MenuScript().choose({"Open"}));
        send(key);
        send(K::tab);
        menus.play(platform::sim::MenuScript().choose({*day == "w" ? "Sun" : "Wed"}));
        send(key);
        send(K::tab);
        EXPECT_EQ(chosen, (std::vector<std::string>{"open", *day}));
    }
    ASSERT_EQ(menus.shown().size(), 6u);
    // Under its button: the pull-down is the top 50 points, at screen y 350 to 400.
    EXPECT_EQ(menus.shown()[0].at, (Point{300, 350}));
    EXPECT_EQ(menus.shown()[0].title, "Actions");
}

// The wheel scrolls the area under the pointer: a notched wheel by lines of ten points, a
// touchpad by its points, never past either end; the rows are drawn where they moved and a
// click lands on the one drawn under it. A sideways strip passes a vertical wheel on to the
// area around it.
TEST_F(HostingViewTest, TheWheelScrollsTheAreaUnderThePointerAndClicksFollowIt) {
    std::vector<int> clicked;
    std::vector<Node> rows;
    rows.push_back(
        scroll(hstack({.spacing = 0}, text("Wide strip").frame(400, 30)), Axis::horizontal)
            .frame({.height = 30}));
    for (int i = 1; i < 10; ++i) {
        rows.push_back(button("Row " + std::to_string(i), [&clicked, i] { clicked.push_back(i); })
                           .buttonStyle(ButtonStyle::plain)
                           .frame({.height = 30, .maxWidth = infinity}));
    }
    auto view = std::make_shared<HostingView>(
        scroll(vstack({.spacing = 0}, std::move(rows))).anchor("area"), "Test panel");
    auto window = show(view);
    view->layout();
    const Node *area = view->host().find(Query::anchor("area"));
    ASSERT_NE(area, nullptr);
    const std::string identity = area->identity;
    const auto offset = [&] {
        const auto found = view->scrollOffsets().find(identity);
        return found == view->scrollOffsets().end() ? 0.0 : found->second.y;
    };
    const auto picture = [&] {
        const auto drawn = platform::Renderer::render(*window);
        EXPECT_TRUE(drawn.ok());
        return drawn.ok() ? drawn.value() : platform::Bitmap{};
    };
    const platform::Bitmap before = picture();
    const auto wheel = [this](double dy, bool precise) {
        input.scroll(0, dy, platform::ScrollPhase::none, platform::ScrollPhase::none, precise);
    };

    // Over the strip at the top: it cannot scroll down, the area around it does.
    input.moveTo({400, 385});
    wheel(-3, false);
    EXPECT_DOUBLE_EQ(offset(), 30);
    // What was drawn 30 points down is drawn at the top now.
    const platform::Bitmap after = picture();
    ASSERT_EQ(after.width, before.width);
    const int shift = static_cast<int>(30 * after.scale);
    int moved = 0;
    for (int y = 0; y + shift < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            moved +=
                std::equal(after.pixel(x, y), after.pixel(x, y) + 4, before.pixel(x, y + shift))
                    ? 0
                    : 1;
        }
    }
    EXPECT_EQ(moved, 0);
    EXPECT_FALSE(std::equal(after.rgbaPremultiplied.begin(), after.rgbaPremultiplied.end(),
                            before.rgbaPremultiplied.begin()));
    wheel(-40, true);
    EXPECT_DOUBLE_EQ(offset(), 70);
    // 300 points of rows in 100: no further than 200.
    wheel(-50, false);
    EXPECT_DOUBLE_EQ(offset(), 200);
    wheel(14, true);
    EXPECT_DOUBLE_EQ(offset(), 186);
    // 186 points down, the window's middle (50) shows the point 236 of the rows: row 7.
    input.moveTo({400, 350});
    input.click();
    EXPECT_EQ(clicked, (std::vector<int>{7}));
    wheel(100, false);
    EXPECT_DOUBLE_EQ(offset(), 0);
    input.click();
    EXPECT_EQ(clicked, (std::vector<int>{7, 1}));
}

// A view that stands for a key capture in its window, and hears the keys sent to it there.
class CaptureStandIn : public platform::View {
  public:
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const platform::Event &event) override { keys.push_back(event.keyCode); }
    std::vector<std::uint16_t> keys;
};

// While a key capture is the tree's first responder, the window's first responder follows it
// (its own view, placed in the hosting view, or the hosting view) and every key the window gets
// reaches it before the tree's buttons; once it stops, the hosting view takes the keys again.
TEST_F(HostingViewTest, TheWindowsFirstResponderFollowsTheTreesKeyCapture) {
    std::optional<State<bool>> capturing;
    std::optional<State<bool>> ownView;
    std::vector<std::uint16_t> captured;
    int pressed = 0;
    auto standIn = std::make_shared<CaptureStandIn>();
    Node root = component("panel", [&](Context &ctx) {
        capturing.emplace(ctx.state<bool>("capturing", false));
        ownView.emplace(ctx.state<bool>("own", false));
        std::function<std::shared_ptr<platform::View>()> view;
        if (ownView->get()) {
            view = [standIn]() -> std::shared_ptr<platform::View> { return standIn; };
        }
        return vstack({.spacing = 0},
                      keyCapture(KeyCapture{.label = "Record",
                                            .capturing = capturing->get(),
                                            .key =
                                                [&captured](const KeyPress &press) {
                                                    captured.push_back(press.keyCode);
                                                    return true;
                                                },
                                            .help = {},
                                            .firstResponderChanged = {},
                                            .platformView = view}),
                      button("Press", [&pressed] { ++pressed; })
                          .keyboardShortcut(ShortcutRole::defaultAction)
                          .frame(200, 40));
    });
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    auto window = show(view);
    const auto send = [&window](std::uint16_t code, platform::ModifierFlags modifiers = {}) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.modifiers = modifiers;
        event.window = window.get();
        window->sendEvent(event);
    };
    view->host().tree();
    ASSERT_TRUE(window->makeFirstResponder(view.get()));
    send(platform::KeyCode::returnKey);
    EXPECT_EQ(pressed, 1);

    capturing->set(true);
    time.runUntilIdle();
    EXPECT_EQ(window->firstResponder(), view.get());
    send(platform::KeyCode::returnKey);
    send(12, platform::ModifierFlags(platform::Modifier::command));
    EXPECT_EQ(captured, (std::vector<std::uint16_t>{36, 12}));
    EXPECT_EQ(pressed, 1);
    capturing->set(false);
    time.runUntilIdle();
    EXPECT_EQ(window->firstResponder(), view.get());
    send(platform::KeyCode::returnKey);
    EXPECT_EQ(pressed, 2);

    // With a view of its own, that view is placed in the hosting view as first responder while
    // the capture is, and leaves afterwards.
    ownView->set(true);
    capturing->set(true);
    time.runUntilIdle();
    EXPECT_EQ(standIn->superview(), view.get());
    EXPECT_EQ(window->firstResponder(), standIn.get());
    capturing->set(false);
    time.runUntilIdle();
    EXPECT_EQ(standIn->superview(), nullptr);
    EXPECT_EQ(window->firstResponder(), view.get());
}

// The window's key view loop: Tab and Shift-Tab walk the enabled controls in reading order,
// round at the ends (a stepper's hidden buttons included, a disabled button left out), the
// control reached draws the ring and is scrolled into view, and each answers its keys by its
// kind: a slider's run of keys is drawn at once and written as one change when the keys stop.
TEST_F(HostingViewTest, TabWalksTheControlsInReadingOrderAndEachAnswersItsKeys) {
    int pressed = 0;
    int count = 0;
    int writes = 0;
    std::optional<State<bool>> on;
    std::optional<State<double>> level;
    Node root = component("panel", [&](Context &ctx) {
        on.emplace(ctx.state<bool>("on", false));
        level.emplace(ctx.state<double>("level", 5));
        const auto by = [&count](int step) {
            return [&count, step] {
                count += step;
                return true;
            };
        };
        const Binding<double> written{[&] { return level->get(); },
                                      [&](double v) {
                                          ++writes;
                                          level->set(v);
                                      }};
        // The stepper lies below the 100 points shown.
        return scroll(
            vstack({.spacing = 0},
                   {button("One", [&pressed] { ++pressed; }).frame(200, 20),
                    button("Off", [&pressed] { pressed += 100; }).disabled().frame(200, 10),
                    toggle("Switch", on->binding()).frame(200, 20),
                    slider(written, {.minimum = 0, .maximum = 10, .step = 1}).frame(200, 20),
                    text("Gap").frame(200, 80),
                    hstack({.spacing = 0},
                           {button("−", [&count] { --count; }).accessibilityHidden().frame(40, 20),
                            button("+", [&count] { ++count; }).accessibilityHidden().frame(40, 20)})
                        .accessibilityLabel("Count")
                        .accessibilityAction("increment", by(1))
                        .accessibilityAction("decrement", by(-1)),
                    text("End").frame(200, 30)}));
    });
    auto view = std::make_shared<HostingView>(std::move(root), "Test panel");
    auto window = show(view);
    const auto send = [&](std::uint16_t code, platform::ModifierFlags modifiers = {}) {
        platform::Event event;
        event.type = platform::EventType::keyDown;
        event.keyCode = code;
        event.modifiers = modifiers;
        event.window = window.get();
        window->sendEvent(event);
        time.runUntilIdle();
    };
    const auto reached = [&view]() -> std::string {
        const Node *node = view->host().keyViewFocus();
        if (!node) {
            return "-";
        }
        // A button by its title, the text inside it.
        const Node *title = node;
        while (title->text().empty() && !title->children.empty()) {
            title = &title->children.front();
        }
        return node->kind == Kind::button ? title->text() : std::string(kindName(node->kind));
    };
    // How far the area is scrolled, and the value the slider is drawn with.
    const auto offset = [&view] {
        const auto &offsets = view->scrollOffsets();
        return offsets.empty() ? 0.0 : offsets.begin()->second.y;
    };
    const auto drawn = [&view]() -> double {
        view->layout();
        const Node *node = view->host().keyViewFocus();
        const Value value = node && node->kind == Kind::slider && node->handlers->get
                                ? node->handlers->get()
                                : Value{};
        const auto *number = std::get_if<double>(&value);
        return number ? *number : -1;
    };
    view->host().tree();
    ASSERT_TRUE(window->makeFirstResponder(view.get()));
    EXPECT_EQ(reached(), "-");

    using K = platform::KeyCode;
    std::vector<std::pair<std::string, double>> walked;
    for (int i = 0; i < 6; ++i) {
        send(K::tab);
        walked.emplace_back(reached(), offset());
    }
    // The stepper's bottom at 170 shows at the area's bottom with its ring; back at the top, the
    // area is too.
    const double ring = 170 + TreePainter::focusRingOutset - 100;
    EXPECT_EQ(walked,
              (std::vector<std::pair<std::string, double>>{
                  {"One", 0}, {"toggle", 0}, {"slider", 0}, {"−", ring}, {"+", ring}, {"One", 0}}));
    const platform::ModifierFlags shift(platform::Modifier::shift);
    send(K::tab, shift);
    EXPECT_EQ(reached(), "+");
    EXPECT_EQ(offset(), ring);

    // Each kind answers its keys, as the platform's controls do.
    const double settles = Host::slideSettles;
    const struct {
        int tabs;
        std::uint16_t key;
        double wait;
        std::function<bool()> holds;
        const char *what;
    } cases[] = {
        {0, K::space, 0, [&] { return pressed == 1; }, "Space presses the button"},
        {1, K::space, 0, [&] { return on->get(); }, "Space flips the switch"},
        {1, K::rightArrow, 0, [&] { return drawn() == 6 && level->get() == 5 && writes == 0; },
         "Right steps the slider up, drawn at once and not written yet"},
        {0, K::end, 0, [&] { return drawn() == 10; }, "End: its top"},
        {0, K::pageDown, settles * 0.8,
         [&] { return drawn() == 9 && level->get() == 5 && writes == 0; },
         "Page Down: a tenth of the range; the keys go on"},
        {0, K::home, settles, [&] { return drawn() == 0 && level->get() == 0 && writes == 1; },
         "Home: its bottom, written once the keys stop"},
        {0, K::upArrow, 0, [&] { return drawn() == 1 && writes == 1; }, "Up steps it again"},
        {1, K::upArrow, 0, [&] { return count == 1 && level->get() == 1 && writes == 2; },
         "Moving on writes the slider; Up on a stepper's part steps it up"},
        {1, K::space, 0, [&] { return count == 2; }, "Space presses its +"},
    };
    send(K::tab);
    ASSERT_EQ(reached(), "One");
    for (const auto &c : cases) {
        for (int i = 0; i < c.tabs; ++i) {
            send(K::tab);
        }
        send(c.key);
        time.advance(c.wait);
        EXPECT_TRUE(c.holds()) << c.what << " (at " << reached() << ")";
    }
    EXPECT_EQ(pressed, 1) << "the disabled button was never pressed";

    // A click ends the walk: no ring is drawn.
    input.moveTo({400, 390});
    input.click();
    EXPECT_EQ(reached(), "-");
}

// A control Tab reaches is scrolled clear of what the tree lays over the area it is in, and into
// the part of an inner area the areas around it show, its ring whole.
TEST_F(HostingViewTest, TabScrollsTheControlClearOfOverlaysAndIntoWhatTheOuterAreaShows) {
    const auto tall = [](const char *title, double gap) {
        return vstack({.spacing = 0},
                      {button(title, [] {}).frame(200, 20), text("").frame(200, gap)});
    };
    // A button that holds a focus of its own, as a row's control does: the one Tab leaves holds
    // it until the tree is built again.
    const auto own = [](std::string title, double gap) {
        return component(title, [title, gap](Context &ctx) {
            const FocusState<int> focus = ctx.focusState<int>("focus");
            return vstack({.spacing = 0}, {button(title, [] {}).frame(200, 20).focused(focus, 0),
                                           text("").frame(200, gap)});
        });
    };
    const double ring = TreePainter::focusRingOutset;
    const struct {
        const char *what;
        std::function<Node()> tree;
        // Where the second stop is drawn, from the view's top, and the part it must lie in.
        double top;
        double bottom;
    } cases[] = {
        // Under a strip of 30 points laid over the area's foot: the second button at 60 moves up
        // clear of it, its ring too.
        {"overlay",
         [&] {
             return scroll(vstack({.spacing = 0}, {tall("A", 40), tall("B", 100)}))
                 .overlay(shape({.fill = platform::Color::black()}).frame(200, 30),
                          UnitPoint::bottom());
         },
         0, 70},
        // An inner area laid out taller than the outer one has room for: the outer cannot move,
        // so the inner one brings the button into its part that shows.
        {"nested",
         [&] {
             return scroll(vstack({.spacing = 0},
                                  {text("").frame(200, 40),
                                   scroll(vstack({.spacing = 0}, {tall("A", 100), tall("B", 100)}))
                                       .frame(200, 100)})
                               .frame({.width = 200, .height = 100, .align = Alignment::top}));
         },
         40, 100},
        // The second button, below the fold, took the focus from the first by Tab: it is the
        // focus at once and is scrolled to, though the first gives its focus up only at the next
        // build.
        {"own focus",
         [&] { return scroll(vstack({.spacing = 0}, {own("A", 100), own("B", 100)})); }, 0, 100},
    };
    for (const auto &c : cases) {
        auto view = std::make_shared<HostingView>(c.tree(), "Test panel");
        auto window = show(view);
        ASSERT_TRUE(window->makeFirstResponder(view.get()));
        for (int i = 0; i < 2; ++i) {
            platform::Event event;
            event.type = platform::EventType::keyDown;
            event.keyCode = platform::KeyCode::tab;
            event.window = window.get();
            window->sendEvent(event);
            time.runUntilIdle();
        }
        view->layout();
        const Node *reached = view->host().keyViewFocus();
        ASSERT_NE(reached, nullptr) << c.what;
        double shift = 0;
        for (const auto &[identity, offset] : view->scrollOffsets()) {
            shift += offset.y;
        }
        const double top = reached->placedFrame.minY() - shift - ring;
        const double bottom = reached->placedFrame.maxY() - shift + ring;
        EXPECT_GE(top, c.top) << c.what;
        EXPECT_LE(bottom, c.bottom) << c.what;
        window->close();
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::ui

// Rows, labels, toggles, notes and badges: side by side or stacked by the text scale, texts that
// wrap, the pending note only while on, the note and badge colours and what assistive technology
// reads, and the marks' fonts following the text scale.
#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/graphics/DrawnSymbols.h"
#include "platform/ui/HtmlRenderer.h"
#include "tests/QuilletUI/KitFixture.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Appearance;
using platform::Color;

// Builds settings rows, notes, badges and sliders in a host, lays them out at chosen sizes and
// text scales, and checks the resulting nodes: placed frames, fonts, colours and accessibility
// values. The controls write through bindings to plain locals of the test, so a test that needs
// the new value drawn invalidates the host and drains the queue before it looks again. Expected
// positions are computed from neighbouring frames, not fixed coordinates, which keeps them
// independent of text heights. Spoken output is gathered by a walk over the tree and compared as a
// whole list.
struct SettingsRows : KitFixture {
    ui::Environment environment(double scale, Appearance scheme = Appearance::light) {
        ui::Environment env;
        // The scale goes in as given, without clamping, because the row test needs layout and font
        // to treat the same raw value differently.
        env.set(settingsTextScaleKey(), scale);
        env.colorScheme = scheme;
        return env;
    }

    const ui::Node &find(ui::Host &host, ui::Query query) {
        const ui::Node *node = host.find(query);
        EXPECT_NE(node, nullptr) << query.value;
        // A miss is reported as a failure, and the caller then gets an empty node instead of a
        // null reference, so the test can run on. The node is static because the returned
        // reference outlives this call.
        static const ui::Node none;
        return node ? *node : none;
    }
};

// What a screen reader says for a subtree: a combined element's label alone, nothing of what is
// hidden, otherwise the texts in order.
void spoken(const ui::Node &node, std::vector<std::string> &out) {
    // Returning here drops the whole subtree, not just the node itself.
    if (node.accessibility("hidden") == "true") {
        return;
    }
    // A combined element without a label does not stop here; its texts are gathered one by one
    // like those of a plain container.
    if (node.accessibility("combine") == "true" && node.accessibility("label")) {
        out.push_back(*node.accessibility("label"));
        return;
    }
    if (node.kind == ui::Kind::text) {
        out.push_back(node.text());
    } else if (node.kind == ui::Kind::image) {
        // The prefix makes a symbol that was not hidden stand out: it adds an entry such as "image
        // circle.fill", and the comparison with the expected list fails.
        out.push_back("image " + std::get<std::string>(*node.prop("symbol")));
    }
    for (const ui::Node &child : node.children) {
        spoken(child, out);
    }
}

TEST_F(SettingsRows, ARowStacksItsControlUnderTheLabelAboveScale125) {
    const struct {
        double scale;
        bool stacked;
    } cases[] = {{1.0, false}, {1.25, false}, {1.3, true}, {1.5, true}, {2.0, true}};
    // The limit is exclusive: 1.25 itself still gives a row side by side, and 1.3 is the first
    // case that stacks.
    for (const auto &c : cases) {
        auto host = makeHost(
            SettingsRow{"Icon size", "Applies to every dock", ui::text("48 pt").anchor("control")},
            environment(c.scale));
        host->layout({400, 200});
        const Rect title = find(*host, ui::Query::text("Icon size")).placedFrame;
        const Rect subtitle = find(*host, ui::Query::text("Applies to every dock")).placedFrame;
        const Rect control = find(*host, ui::Query::anchor("control")).placedFrame;
        EXPECT_EQ(title.origin.x, 0) << c.scale;
        // The gap of 2 between title and subtitle holds in both arrangements, so it is checked
        // before they part ways.
        EXPECT_EQ(subtitle.origin.y, title.maxY() + 2) << c.scale;
        if (c.stacked) {
            // Stacked, the control starts at the row's left edge, 8 below the subtitle.
            EXPECT_EQ(control.origin.x, 0) << c.scale;
            EXPECT_EQ(control.origin.y, subtitle.maxY() + 8) << c.scale;
        } else {
            // Side by side, the control ends at the full layout width of 400 and begins above the
            // subtitle's lower edge, so it shares the label's height.
            EXPECT_EQ(control.maxX(), 400) << c.scale;
            EXPECT_LT(control.origin.y, subtitle.maxY()) << c.scale;
        }
        // The label's font follows the clamped scale; the layout the scale as given.
        EXPECT_DOUBLE_EQ(find(*host, ui::Query::text("Icon size")).resolvedFont.size,
                         13 * SettingsTextScale::clamped(c.scale));
    }
}

TEST_F(SettingsRows, TitlesAndSubtitlesWrapInsteadOfBeingCut) {
    const std::string title = "Show the dock on every display that is connected";
    const std::string subtitle = "Displays added later get a dock of their own as well";
    auto host = makeHost(SettingsRow{title, subtitle, ui::text("On")});
    // A width of 160 is too narrow for either text on one line, while a height of 400 leaves room
    // to wrap.
    host->layout({160, 400});
    for (const std::string &text : {title, subtitle}) {
        const ui::Node &node = find(*host, ui::Query::text(text));
        ASSERT_GT(node.placedLines.size(), 1u) << text;
        std::string joined;
        for (const ui::TextLine &line : node.placedLines) {
            // Lines are put back together with single spaces. A word lost or shortened at a line's
            // end would make the result differ from the full text.
            joined += (joined.empty() ? "" : " ") + line.text;
        }
        EXPECT_EQ(joined, text);
    }
}

TEST_F(SettingsRows, RowsAndTogglesAreJumpTargetsUnderTheirScopedTitles) {
    bool on = false;
    // The binding refers to the local by reference, so that local is declared before the host and
    // outlives it.
    const ui::Binding<bool> binding{[&on] { return on; }, [&on](bool v) { on = v; }};
    auto host = makeHost(ui::vstack({}, SettingsRow{"Size", std::nullopt, ui::text("x")},
                                    ToggleRow{"Magnify", std::nullopt, std::nullopt, binding})
                             .environment(settingsAnchorScopeKey(), std::string("defaults")));
    // The scope is set on the surrounding stack and reaches both rows through the environment. The
    // plain title must then find nothing, or a jump could land on the same title in another scope.
    EXPECT_NE(host->find(ui::Query::anchor("defaults/Size")), nullptr);
    EXPECT_NE(host->find(ui::Query::anchor("defaults/Magnify")), nullptr);
    EXPECT_EQ(host->find(ui::Query::anchor("Size")), nullptr);
}

TEST_F(SettingsRows, APendingNoteShowsWithItsSymbolAndHintOnlyWhileOn) {
    bool on = false;
    const ui::Binding<bool> binding{[&on] { return on; }, [&on](bool v) { on = v; }};
    auto host = makeHost(ui::vstack(
        {},
        ToggleRow{"Hide the system dock", "While Moorlane runs", "After the next login", binding},
        ToggleRow{"Magnify", std::nullopt, std::nullopt, binding}));
    // Each pass checks the current state and then clicks, so the value runs false, true, false and
    // ends true after the third click, as the last line of the test expects.
    for (const bool expectOn : {false, true, false}) {
        const ui::Node *note = host->find(ui::Query::text("After the next login"));
        EXPECT_EQ(note != nullptr, expectOn);
        // The hand symbol stands before the note, in the scaled subheadline size.
        EXPECT_EQ(host->dump().find("symbol=\"hand.raised\"") != std::string::npos, expectOn);
        if (note) {
            EXPECT_EQ(note->resolvedFont.size, 11);
        }
        const ui::Node &toggle = find(*host, ui::Query::label("Hide the system dock"));
        EXPECT_EQ(toggle.kind, ui::Kind::toggle);
        EXPECT_EQ(toggle.accessibility("hint"), expectOn ? "After the next login" : "");
        // Both toggles share the binding, so Magnify is on at the same time; having no pending
        // note, it must not pick up the hint of its neighbour.
        EXPECT_EQ(find(*host, ui::Query::label("Magnify")).accessibility("hint"), "");
        ASSERT_TRUE(host->click(ui::Query::label("Hide the system dock")));
        // The click changes a plain bool rather than a ui::State, so the host is told to rebuild.
        // Without this the next pass could read the old tree.
        host->invalidate();
        time.runUntilIdle();
    }
    EXPECT_TRUE(on);
}

TEST_F(SettingsRows, NotesAndBadgesTakeTheirColoursAndReadAsTheySay) {
    const struct {
        InfoNote::Kind kind;
        Appearance scheme;
        Color tint;
        const char *symbol;
    } notes[] = {
        {InfoNote::Kind::warning,
         Appearance::dark,
         {1.0, 0.7, 0.36, 1},
         "exclamationmark.triangle.fill"},
        {InfoNote::Kind::warning,
         Appearance::light,
         {0.62, 0.28, 0.0, 1},
         "exclamationmark.triangle.fill"},
        {InfoNote::Kind::info, Appearance::dark, accentColor(Appearance::dark), "info.circle.fill"},
    };
    for (const auto &c : notes) {
        EXPECT_EQ(InfoNote::tint(c.kind, c.scheme), c.tint);
        auto host = makeHost(InfoNote{"Some docks are hidden.", c.kind}, environment(1, c.scheme));
        std::vector<std::string> read;
        // The list must hold the note's text alone. A symbol that is read out would add a second
        // entry.
        spoken(host->tree(), read);
        EXPECT_EQ(read, std::vector<std::string>{"Some docks are hidden."}) << c.symbol;
        const ui::Node &note = find(*host, ui::Query::text("Some docks are hidden."));
        const ui::Modifier *colour = note.modifier(ui::ModifierKind::foreground);
        ASSERT_NE(colour, nullptr);
        // The text takes the secondary style, whose alpha depends on the scheme; the tint belongs
        // to the symbol and is checked below.
        EXPECT_EQ(std::get<double>(colour->props.at("alpha")),
                  SettingsSecondaryStyle::resolve(environment(1, c.scheme)).alpha);
        std::string symbol;
        // Only direct children of the first element are searched. If no image is among them, the
        // name stays empty and the comparison after the loop fails.
        for (const ui::Node &child : host->tree().children.at(0).children) {
            if (child.kind == ui::Kind::image) {
                symbol = std::get<std::string>(*child.prop("symbol"));
                const ui::Modifier *m = child.modifier(ui::ModifierKind::foreground);
                ASSERT_NE(m, nullptr);
                EXPECT_EQ(std::get<double>(m->props.at("red")), c.tint.red);
                EXPECT_EQ(std::get<double>(m->props.at("blue")), c.tint.blue);
            }
        }
        EXPECT_EQ(symbol, c.symbol);
    }

    const Color green{0.2, 0.7, 0.3, 1};
    // With a fourth argument the badge is read by that text in place of the visible "3 of 4". The
    // second badge leaves it out and falls back to what is drawn.
    auto spokenBadge =
        makeHost(StatusBadge{"3 of 4", "checkmark.circle.fill", green, "Three docks"});
    std::vector<std::string> read;
    spoken(spokenBadge->tree(), read);
    EXPECT_EQ(read, std::vector<std::string>{"Three docks"});
    auto visibleBadge = makeHost(StatusBadge{"3 of 4", "checkmark.circle.fill", green});
    // The walk appends to the list, so the first badge's entry has to go before the second is
    // read.
    read.clear();
    spoken(visibleBadge->tree(), read);
    EXPECT_EQ(read, std::vector<std::string>{"3 of 4"}); // the symbol is not read
}

TEST_F(SettingsRows, TheMarksTwelvePointFontsGrowWithTheTextScale) {
    for (const double scale : {1.0, 1.5}) {
        auto host =
            makeHost(ui::vstack({}, InfoNote{"Note", InfoNote::Kind::info},
                                StatusBadge{"Badge", "circle.fill", Color::black(), std::nullopt}),
                     environment(scale));
        EXPECT_DOUBLE_EQ(find(*host, ui::Query::text("Badge")).resolvedFont.size, 12 * scale);
        std::vector<double> symbolSizes;
        std::vector<const ui::Node *> stack{&host->tree()};
        // The walk uses its own stack and does not keep the drawn order, which is harmless here
        // because both symbols must have the same size.
        while (!stack.empty()) {
            const ui::Node *node = stack.back();
            stack.pop_back();
            if (node->kind == ui::Kind::image) {
                symbolSizes.push_back(node->resolvedFont.size);
            }
            for (const ui::Node &child : node->children) {
                stack.push_back(&child);
            }
        }
        // One symbol comes from the note and one from the badge. Without the count, a missing
        // symbol would pass the loop below unnoticed.
        ASSERT_EQ(symbolSizes.size(), 2u);
        for (const double size : symbolSizes) {
            EXPECT_DOUBLE_EQ(size, 12 * scale);
        }
        // The note's text is the caption look: the subheadline size, scaled.
        EXPECT_DOUBLE_EQ(find(*host, ui::Query::text("Note")).resolvedFont.size, 11 * scale);
    }
}

TEST_F(SettingsRows, TheSlidersBindingSnapsClampsAndWritesOnlyChanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double lower, upper, step, start, written;
        std::optional<double> stored; // nothing: no write reached the binding
    } cases[] = {
        {0, 2, 0.1, 0.5, 0.96, 1.0},
        {0, 2, 0.1, 0.5, 0.04, 0.0},
        {0, 2, 0.1, 0.5, 0.05, 0.1}, // halves away from zero
        {0, 2, 0.1, 0.5, 0.25, 3 * 0.1},
        {0, 2, 0.1, 1.0, 0.98, std::nullopt}, // snaps to what it holds
        {140, 360, 10, 200, 365, 360},
        {140, 360, 10, 360, 370, std::nullopt}, // the stepper up from the top
        {140, 360, 10, 200, 90, 140},
        {0, 2, 0, 0.5, 0.123, 0.123}, // no step: only clamped
        {0, 2, -1, 0.5, 5, 2},
        {0, 2, 0.1, 0.5, nan, std::nullopt},
        {0, 2, 0.1, 0.5, inf, std::nullopt},
        {0, 2, 0, 0.5, -inf, std::nullopt},
    };
    // A value is rounded to a multiple of the step and kept within the bounds: 0.96 at step 0.1 is
    // 9.6 steps, becomes 10 and stores 1.0, while 365 at step 10 ends at the upper bound of 360. A
    // result equal to the held value is not written. Infinities are dropped like NaN, not clamped
    // to a bound.
    for (const auto &c : cases) {
        double held = c.start;
        std::vector<double> writes;
        const ui::Binding<double> snapped = SliderRow::snapped({[&held] { return held; },
                                                                [&held, &writes](double v) {
                                                                    held = v;
                                                                    writes.push_back(v);
                                                                }},
                                                               c.lower, c.upper, c.step);
        snapped.set(c.written);
        // Reading passes the held value through unchanged; only writes are snapped.
        EXPECT_EQ(snapped.get(), held);
        if (c.stored) {
            ASSERT_EQ(writes.size(), 1u) << c.written;
            EXPECT_EQ(writes.front(), *c.stored) << c.written; // exactly, in floating point
        } else {
            EXPECT_TRUE(writes.empty()) << c.written;
        }
    }
    // Three steps of 0.1 do not give the literal 0.3 in floating point. The table therefore writes
    // 3 * 0.1, the value the binding computes for 0.25.
    EXPECT_EQ(3 * 0.1, 0.30000000000000004);
    EXPECT_EQ(SliderRow::stepperIncrement(10), 10);
    // A step of zero or less would leave the stepper standing still or moving backwards, so it
    // falls back to 1.
    EXPECT_EQ(SliderRow::stepperIncrement(0), 1);
    EXPECT_EQ(SliderRow::stepperIncrement(-5), 1);
}

TEST_F(SettingsRows, ASliderRowSitsSideBySideWhenItFitsAndStacksAbove125) {
    const struct {
        double scale;
        double width;
        std::optional<double> stackedSpacing; // nothing: side by side
    } cases[] = {
        {1.25, 700, std::nullopt}, {1.25, 380, 6}, {1.5, 700, 8}, {1.0, 700, std::nullopt}};
    // At scale 1.25 the row stacks only when the width is too small, with a gap of 6 at 380. At
    // 1.5 it stacks even at 700, with a gap of 8.
    for (const auto &c : cases) {
        double size = 48;
        auto host = makeHost(
            SliderRow{
                .title = "Icon size",
                .subtitle = "Points",
                .value = {[&size] { return size; }, [&size](double v) { size = v; }},
                .lower = 16,
                .upper = 128,
                .step = 4,
                .format = [](double v) { return std::to_string(static_cast<int>(v)) + " pt"; }},
            environment(c.scale));
        host->layout({c.width, 300});
        const Rect subtitle = find(*host, ui::Query::text("Points")).placedFrame;
        // Slider and stepper carry the same label, and the slider comes first in the tree, so this
        // lookup finds the slider and index 1 below is the stepper.
        const ui::Node &slider = find(*host, ui::Query::label("Icon size"));
        ASSERT_EQ(slider.kind, ui::Kind::slider);
        EXPECT_EQ(slider.accessibility("value"), "48 pt");
        if (c.stackedSpacing) {
            // The controls' row: slider, value text and stepper, the stepper's buttons tallest.
            const Rect stepper = host->findAll(ui::Query::label("Icon size")).at(1)->placedFrame;
            EXPECT_EQ(slider.placedFrame.origin.x, 0) << c.scale << " " << c.width;
            // The gap is measured to the stepper because it is the tallest control and sets the
            // top of the row. The slider begins somewhere lower, so for it only the order is
            // checked.
            EXPECT_NEAR(stepper.origin.y, subtitle.maxY() + *c.stackedSpacing, 0.001)
                << c.scale << " " << c.width;
            EXPECT_GT(slider.placedFrame.origin.y, subtitle.maxY());
        } else {
            EXPECT_GT(slider.placedFrame.origin.x, subtitle.maxX()) << c.scale;
            EXPECT_LT(slider.placedFrame.origin.y, subtitle.maxY()) << c.scale;
            EXPECT_EQ(slider.placedFrame.size.width, 200);
        }
    }
}

TEST_F(SettingsRows, TheSliderAndTheStepperWriteThroughTheSnappedBinding) {
    double held = 200;
    int writes = 0;
    // Both hosts built from this share the held value and the write count, so the second one
    // starts from where the first stopped.
    const auto row = [&](double step) {
        return SliderRow{.title = "Width",
                         .value = {[&held] { return held; },
                                   [&held, &writes](double v) {
                                       held = v;
                                       ++writes;
                                   }},
                         .lower = 140,
                         .upper = 360,
                         .step = step,
                         .sliderWidth = 40, // counts as 96
                         .format = [](double v) { return std::to_string(static_cast<int>(v)); }};
    };
    auto host = makeHost(row(10));
    host->layout({600, 100});
    EXPECT_EQ(find(*host, ui::Query::label("Width")).placedFrame.size.width, 96);
    // 364 is 36.4 steps of 10 and snaps to 360, the upper bound. That is the first and so far only
    // write.
    ASSERT_TRUE(host->set(ui::Query::label("Width"), 364.0));
    EXPECT_EQ(held, 360);
    host->invalidate();
    time.runUntilIdle();
    // The stepper is the second element named by the title; from the top it stores nothing.
    const std::vector<const ui::Node *> named = host->findAll(ui::Query::label("Width"));
    ASSERT_EQ(named.size(), 2u);
    // The action reports success even though nothing is stored: 370 is brought back to 360, which
    // is already held, so the write count stays at 1.
    EXPECT_TRUE(named[1]->handlers->accessibilityActions.at("increment")());
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(named[1]->handlers->accessibilityActions.at("decrement")());
    EXPECT_EQ(held, 350);

    // Without a step the stepper moves by 1, and the slider stores what it is given.
    auto free = makeHost(row(0));
    const std::vector<const ui::Node *> controls = free->findAll(ui::Query::label("Width"));
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_TRUE(controls[1]->handlers->accessibilityActions.at("increment")());
    // The first host left 350 behind, and one step of 1 makes it 351.
    EXPECT_EQ(held, 351);
    ASSERT_TRUE(free->set(ui::Query::label("Width"), 200.25));
    // A step of 0 turns rounding off, and 200.25 lies within 140 and 360, so it is kept exactly.
    EXPECT_EQ(held, 200.25);
}

TEST_F(SettingsRows, TheSliderValueIsDrawnWithDigitsOfOneWidth) {
    double size = 48;
    auto host = makeHost(
        SliderRow{.title = "Icon size",
                  .value = {[&size] { return size; }, [&size](double v) { size = v; }},
                  .lower = 16,
                  .upper = 128,
                  .step = 4,
                  .format = [](double v) { return std::to_string(static_cast<int>(v)) + " pt"; }});
    host->layout({700, 300});
    // Digits of equal width keep the value text from changing its width as digits change; the
    // title has no need of that and must not get it.
    EXPECT_TRUE(find(*host, ui::Query::text("48 pt")).monospacedDigits);
    EXPECT_FALSE(find(*host, ui::Query::text("Icon size")).monospacedDigits);
    platform::DrawnSymbols symbols;
    const std::string html = ui::HtmlRenderer{symbols}.render(host->tree()).html;
    // The search finds where the value's opening tag ends, then goes back to the nearest "<span"
    // before it. The piece between is that one tag, so the same style on another element could not
    // satisfy the check.
    const std::size_t value = html.find(">48 pt</span>");
    ASSERT_NE(value, std::string::npos);
    EXPECT_NE(html.substr(html.rfind("<span", value), value - html.rfind("<span", value))
                  .find("font-variant-numeric:tabular-nums;"),
              std::string::npos);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Draws copyable texts and step lists from values that carry all their data. The box and the line
 * share two helpers, one for the block behind the text and one for the button, and each keeps a
 * single flag in its component's state. A press runs the caller's action, sets the flag and posts
 * a delayed task on the main loop that clears it again. The step list has no state and only lines
 * up its markers and texts.
 */
#include "Moorlane/settings/controls/CopyControls.h"

#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"

namespace moorlane {

namespace {

// The box flag gives the wider insets, 10 all round against 7 and 9 for a line, and it allows the
// stronger outline. The text wraps and grows downwards instead of being cut off.
ui::Node copyBlock(const std::string &text, bool monospaced, const ui::Environment &environment,
                   bool box) {
    const CopyBlockLook look =
        CopyBlockLook::of(environment.colorScheme == platform::Appearance::dark, box,
                          OutlineStyle::isIncreased(environment.increasedContrast));
    platform::Color outline = primaryColor(environment.colorScheme);
    // Multiplied, not assigned, so a primary colour that is already translucent stays so: an alpha
    // of 0.8 with an opacity of 0.08 gives 0.064.
    outline.alpha *= look.outlineOpacity;
    const ui::Insets insets = box ? ui::Insets{10, 10, 10, 10} : ui::Insets{7, 9, 7, 9};
    // The tree has no monospaced design: the monospaced text keeps its smaller size.
    return settingsFont(ui::text(text), monospaced ? 11 : 12.5)
        .fixedSize(false, true)
        .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
        .padding(insets)
        .background(ui::Paint{.shape = ui::ShapeKind::roundedRectangle,
                              .cornerRadius = 7,
                              .fill = platform::Color{0, 0, 0, look.fillOpacity},
                              .stroke = outline,
                              .strokeWidth = 1});
}

// The copy button: it copies the whole text, then says "Copied" until its reset runs.
ui::Node copyButton(ui::State<bool> copied, std::string idleTitle, std::string spoken,
                    std::string text, CopyAction copy) {
    // The flag changes the title and the symbol only. The accessibility label is built from the
    // spoken text and stays the same in both states.
    const bool done = copied.get();
    ui::Node face = ui::label(done ? StringTables::lookup("Copied") : std::move(idleTitle),
                              done ? "checkmark" : "doc.on.doc");
    // The press comes after this function has returned, so the callback owns its copies of the
    // text and the action.
    return ui::button(std::move(face),
                      [copied, text = std::move(text), copy = std::move(copy)]() mutable {
                          // The action defaults to an empty function, and calling that would
                          // throw.
                          if (copy) {
                              copy(text);
                          }
                          copied.set(true);
                          // Every press resets on its own; none cancels another.
                          if (platform::MainLoop *loop =
                                  platform::Platform::current().mainLoop.get()) {
                              // Example: presses at 0 and 1 second post resets for 1.6 and 2.6
                              // seconds. The first one brings back the idle title, and the second
                              // finds the flag already cleared.
                              loop->postAfter(CopyBox::copiedSeconds,
                                              [copied]() mutable { copied.set(false); });
                          }
                      })
        .environment(ui::controlSizeKey(), ui::ControlSize::small)
        .accessibilityLabel(formatText("Copy “%@”", {spoken}));
}

} // namespace

// The fill depends on dark mode alone: black needs 0.3 to show on a dark surface, while 0.045 is
// enough on a light one. The outline rises to 0.55 only for a box under increased contrast; in the
// other three combinations it is 0.08.
CopyBlockLook CopyBlockLook::of(bool dark, bool box, bool increasedContrast) {
    return {dark ? 0.3 : 0.045, box && increasedContrast ? 0.55 : 0.08};
}

ui::Node CopyBox::body() const {
    // The drawing function takes a copy of the whole value, since the box is usually a temporary
    // that is gone by the time it is drawn.
    return ui::component("CopyBox", [box = *this](ui::Context &ctx) {
        ui::State<bool> copied = ctx.state<bool>("copied", false);
        ui::Node title = settingsFont(ui::text(box.label), 11.5, platform::FontWeight::medium)
                             .fixedSize(false, true)
                             .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
        // Aligned at the top, so the button stays beside the first line when a long label wraps.
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 5},
                          ui::hstack({.align = ui::Alignment::top, .spacing = 12}, std::move(title),
                                     copyButton(copied, StringTables::lookup("Copy"), box.label,
                                                box.text, box.copy)),
                          copyBlock(box.text, box.monospaced, ctx.environment(), true));
    });
}

ui::Node CopyLine::body() const {
    return ui::component("CopyLine", [line = *this](ui::Context &ctx) {
        ui::State<bool> copied = ctx.state<bool>("copied", false);
        // The button keeps its natural size and the text block takes the remaining width. Having
        // no label, the line passes its own text as the spoken name of the button.
        return ui::hstack(
            {.align = ui::Alignment::center, .spacing = 10},
            copyBlock(line.text, line.monospaced, ctx.environment(), false),
            copyButton(copied, line.copyLabel, line.text, line.text, line.copy).fixedSize());
    });
}

double GuideSteps::markerWidth(double textScale) {
    // 16 at a text scale of 1, growing with the scale only within the limits of the clamp.
    return 16 * SettingsTextScale::clamped(textScale);
}

ui::Node GuideSteps::body() const {
    // Checked before the component is created, so an empty list leaves no component behind.
    if (steps.empty()) {
        return ui::empty();
    }
    return ui::component("GuideSteps", [guide = *this](ui::Context &ctx) {
        // One width for all rows, so the texts start at the same edge whatever their markers are.
        const double width = markerWidth(ctx.environment().get(settingsTextScaleKey()));
        std::vector<ui::Node> rows;
        for (std::size_t i = 0; i < guide.steps.size(); ++i) {
            const std::string &step = guide.steps[i];
            const std::string marker = guide.numbered ? std::to_string(i + 1) + "." : "\u2022";
            // The marker is hidden from accessibility, so the text has to carry the number: the
            // second step, "Paste the entry.", is announced as "Step 2: Paste the entry." A
            // bulleted step is announced as it stands.
            ui::Node text =
                settingsFont(ui::text(step), 13)
                    .fixedSize(false, true)
                    .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading})
                    .accessibilityLabel(
                        guide.numbered ? formatText("Step %d: %@", {static_cast<int>(i + 1), step})
                                       : step);
            // Markers are aligned to their trailing edge, which puts the full stops of "9." and
            // "10." below each other. The id counts from zero, so the step marked "1." is
            // "step-0"; it follows the position, not the text.
            rows.push_back(
                ui::hstack(
                    {.align = ui::Alignment::top, .spacing = 7},
                    settingsFont(ui::text(marker)
                                     .monospacedDigit()
                                     .foreground(SettingsSecondaryStyle::resolve(ctx.environment()))
                                     .accessibilityHidden(),
                                 13)
                        .frame({.width = width, .align = ui::Alignment::trailing}),
                    std::move(text))
                    .id("step-" + std::to_string(i)));
        }
        return ui::vstack({.align = ui::Alignment::leading, .spacing = 6}, std::move(rows));
    });
}

} // namespace moorlane

/*
 * Builds each row or mark as a component that reads its bindings and the environment, such as the
 * text scale, when it is drawn. Toggle and slider rows are then wrapped in a jump anchor under
 * their title. The slider and its stepper write through the same snapped binding, so both obey one
 * set of rules for rounding, range and unchanged values.
 */
#include "QuilletUI/SettingsControls.h"

#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace moorlane {

namespace {

// The size of the notes' and badges' symbols and texts at scale 1.
constexpr double markPoints = 12;
constexpr double minimumSliderWidth = 96;
// What a slider row's label counts for when the row decides whether it fits side by side.
constexpr double sliderLabelIdealWidth = 160;

// Callers multiply point sizes by this clamped scale: a result of 1.5 draws a 12 point mark at 18.
double scaleHere(const ui::Context &ctx) {
    return SettingsTextScale::clamped(ctx.environment().get(settingsTextScaleKey()));
}

} // namespace

ui::Node ToggleRow::body() const {
    // The fields are copied into the closure because it may run after this ToggleRow, often a
    // temporary, is gone.
    ui::Node row = ui::component("ToggleRow", [title = title, subtitle = subtitle,
                                               note = pendingNote, isOn = isOn](ui::Context &ctx) {
        // A binding without a getter counts as off, so the note stays hidden.
        const bool on = isOn.get && isOn.get();
        std::vector<ui::Node> label{SettingsLabel{title, subtitle}};
        if (note && on) {
            // A label: the symbol, then the text.
            label.push_back(
                withFont(ui::hstack({.align = ui::Alignment::center, .spacing = 6},
                                    ui::image("hand.raised").accessibilityHidden(),
                                    ui::text(*note)),
                         platform::Font::system(preferredSize(ui::TextStyle::subheadline) *
                                                scaleHere(ctx)))
                    .foreground(ui::Shade::secondary));
        }
        // The switch names itself for assistive technology; its label stands beside it.
        ui::Node control = ui::toggle("", isOn)
                               .environment(ui::controlSizeKey(), ui::ControlSize::mini)
                               .accessibilityLabel(title)
                               .accessibilityHint(note && on ? *note : std::string());
        return settingsLabeledContent(
            ui::vstack({.align = ui::Alignment::leading, .spacing = 2}, std::move(label)),
            std::move(control));
    });
    return settingsAnchor(std::move(row), title);
}

// Steps are counted from 0, not from lower: with lower 1, upper 10 and step 2, a wanted 3 gives
// round(1.5) * 2 = 4.
ui::Binding<double> SliderRow::snapped(ui::Binding<double> value, double lower, double upper,
                                       double step) {
    const std::function<double()> read = value.get;
    return {read, [value, lower, upper, step](double wanted) {
                // Stops NaN and infinity before the arithmetic; an infinite value would otherwise
                // be clamped to an end of the range and written.
                if (!std::isfinite(wanted)) {
                    return;
                }
                double snapped = wanted;
                if (step > 0) {
                    snapped = std::round(wanted / step) * step;
                }
                // Clamping comes after rounding because rounding can leave the range: with upper
                // 13 and step 5, a wanted 13 rounds to 15 and comes back to 13. The value written
                // at an end of the range may therefore be no multiple of the step.
                const double clamped = std::min(std::max(snapped, lower), upper);
                // A value the binding holds already reports no change.
                if (std::isfinite(clamped) && clamped != value.get()) {
                    value.set(clamped);
                }
            }};
}

double SliderRow::stepperIncrement(double step) { return step > 0 ? step : 1; }

ui::Node SliderRow::body() const {
    ui::Node row = ui::component("SliderRow", [row = *this](ui::Context &ctx) {
        // The value is shown as the binding holds it, even off the step or out of range; snapping
        // affects writes only.
        const double current = row.value.get ? row.value.get() : row.lower;
        const std::string shown = row.format ? row.format(current) : std::string();
        const ui::Binding<double> snapped =
            SliderRow::snapped(row.value, row.lower, row.upper, row.step);
        // Narrower than its least width the slider cannot be: such a width counts as 96.
        const double widest = std::max(minimumSliderWidth, row.sliderWidth);
        const double by = stepperIncrement(row.step);
        ui::Node plain = ui::slider(snapped, {.minimum = row.lower, .maximum = row.upper});
        // The arrow keys step it as the stepper beside it does.
        plain.props["keyStep"] = by;
        // With a sliderWidth of 200 the slider may shrink from 200 to 96; with 50 both bounds are
        // 96 and its width is fixed.
        ui::Node slider = std::move(plain)
                              .accessibilityLabel(row.title)
                              .accessibilityValue(shown)
                              .frame({.width = widest})
                              .frame({.minWidth = minimumSliderWidth, .maxWidth = widest});
        ui::Node text = ui::text(shown)
                            .monospacedDigit()
                            .foreground(ui::Shade::secondary)
                            .lineLimit(1)
                            .fixedSize()
                            .frame({.minWidth = row.valueWidth, .align = ui::Alignment::trailing});
        // The value is read at the press, not at the drawing, and the sum is snapped again: in a
        // range of 0 to 100 with step 5, plus takes 7 to 12 and writes 10, minus takes it to 2 and
        // writes 0. A press beyond an end of the range writes nothing.
        const auto stepBy = [snapped, by](double sign) {
            return [snapped, by, sign] { snapped.set(snapped.get() + sign * by); };
        };
        // Wraps a step for the accessibility actions, which return a result; it is true even if
        // the press changed nothing.
        const auto press = [](std::function<void()> step) {
            return [step] {
                step();
                return true;
            };
        };
        // The two buttons are hidden from assistive technology, and the stack around them carries
        // the label, the value and both actions instead.
        ui::Node stepper =
            ui::hstack({.spacing = 0}, ui::button("−", stepBy(-1)).accessibilityHidden(),
                       ui::button("+", stepBy(1)).accessibilityHidden())
                .accessibilityLabel(row.title)
                .accessibilityValue(shown)
                .accessibilityAction("decrement", press(stepBy(-1)))
                .accessibilityAction("increment", press(stepBy(1)));
        ui::Node controls = ui::hstack({.align = ui::Alignment::center, .spacing = 8},
                                       std::move(slider), std::move(text), std::move(stepper));
        ui::Node label = SettingsLabel{row.title, row.subtitle};
        // The last use takes the label and the controls over.
        const auto stacked = [&label, &controls](double spacing) {
            return ui::vstack({.align = ui::Alignment::leading, .spacing = spacing},
                              std::move(label), std::move(controls))
                .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
        };
        // Above this scale the row is stacked at once, without trying the side by side layout.
        if (ctx.environment().get(settingsTextScaleKey()) > settingsStackingScale) {
            return stacked(8);
        }
        std::vector<ui::Node> candidates;
        candidates.reserve(2);
        // This candidate must be built before stacked(6), which moves the label and the controls
        // away; in the other order it would receive moved-from nodes.
        candidates.push_back(settingsLabeledContent(label, controls, sliderLabelIdealWidth));
        candidates.push_back(stacked(6));
        return ui::viewThatFits(ui::Axis::horizontal, std::move(candidates));
    });
    return settingsAnchor(std::move(row), title);
}

platform::Color InfoNote::tint(Kind kind, platform::Appearance scheme) {
    return kind == Kind::warning ? StatusColor::warning(scheme) : accentColor(scheme);
}

ui::Node InfoNote::body() const {
    return ui::component("InfoNote", [text = text, kind = kind](ui::Context &ctx) {
        const double scale = scaleHere(ctx);
        ui::Node symbol = withFont(ui::image(kind == Kind::warning ? "exclamationmark.triangle.fill"
                                                                   : "info.circle.fill"),
                                   platform::Font::system(markPoints * scale))
                              .foreground(tint(kind, ctx.environment().colorScheme))
                              .accessibilityHidden();
        // Fixed in height but not in width, so a long note wraps and grows downwards instead of
        // being cut off.
        ui::Node note = settingsCaptionStyle(ui::text(text))
                            .fixedSize(false, true)
                            .frame({.maxWidth = ui::infinity, .align = ui::Alignment::leading});
        return ui::hstack({.align = ui::Alignment::top, .spacing = 8}, std::move(symbol),
                          std::move(note));
    });
}

ui::Node StatusBadge::body() const {
    return ui::component("StatusBadge", [text = text, symbol = symbol, tint = tint,
                                         spoken = spokenText](ui::Context &ctx) {
        // The tint colours the symbol only; the text takes the secondary style resolved for the
        // current environment.
        ui::Node badge =
            withFont(ui::hstack({.align = ui::Alignment::center, .spacing = 5},
                                ui::image(symbol).foreground(tint).accessibilityHidden(),
                                ui::text(text).foreground(
                                    SettingsSecondaryStyle::resolve(ctx.environment()))),
                     platform::Font::system(markPoints * scaleHere(ctx)))
                .fixedSize();
        if (spoken) {
            // One element, read as the spoken text alone.
            return std::move(badge).accessibilityCombine().accessibilityLabel(*spoken);
        }
        return badge;
    });
}

} // namespace moorlane

/*
 * Builds a sample settings form whose controls are bound to the page's own states, so nothing here
 * reaches the real settings. Two of those states return to the form through its environment: the
 * chosen text size and the latest jump request. The picker holds its choice as text, which is
 * turned back into a number on each build. The jump works only while the request, the slider's
 * title and the scope given to its section all use the same words.
 */
#include "Moorlane/look/KitLookPage.h"

#include "QuilletUI/SettingsControls.h"
#include "QuilletUI/SettingsForm.h"
#include "QuilletUI/SettingsJump.h"
#include "QuilletUI/SettingsMetrics.h"
#include "foundation/Uuid.h"
#include "platform/graphics/SystemColors.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace moorlane {

namespace {

// Shows a whole number: 48 becomes "48 pt". snprintf cuts off what would not fit in the buffer
// instead of writing past it.
std::string points(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f pt", value);
    return text;
}

} // namespace

LookPage kitLookPage() {
    ui::Node root = ui::component("kitPage", [](ui::Context &ctx) {
        ui::State<std::string> scale = ctx.state<std::string>("scale", "1");
        ui::State<bool> magnify = ctx.state<bool>("magnify", false);
        ui::State<bool> hideSystemDock = ctx.state<bool>("hideSystemDock", false);
        ui::State<double> iconSize = ctx.state<double>("iconSize", 48);
        ui::State<double> spacing = ctx.state<double>("spacing", 0.5);
        // Empty until the button is first pressed; afterwards it keeps the last request.
        ui::State<std::optional<SettingsJumpRequest>> jump =
            ctx.state<std::optional<SettingsJumpRequest>>("jump", std::nullopt);

        std::vector<ui::PickerOption> scales;
        // "%g" drops trailing zeros, so 1.0 gives "1", the very text `scale` starts with, and 1.25
        // gives "1.25". Another format, such as "%f" with its "1.000000", would leave the starting
        // value without a matching tag. The longest text "%g" makes of a finite double, 13
        // characters, fits the buffer.
        for (const double choice : SettingsTextScale::choices) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "%g", choice);
            scales.push_back({tag, std::string(tag) + "×"});
        }
        // The picker's own label is empty because the row already carries the title. In the
        // toggles the second value is the subtitle and the third the pending note, and each toggle
        // here leaves one of them out.
        const ui::Node rows = SettingsSection{
            "Rows",
            "Rows stack their control under the label above a text size of 1.25.",
            {SettingsRow{"Text size", "The size of every text on this page",
                         ui::picker("", scale.binding(), scales)},
             SettingsRow{"Jump", std::nullopt,
                         ui::button("Jump to Icon size",
                                    [jump]() mutable {
                                        // A new random id makes each press a different request,
                                        // even though the target stays the same. The anchor is
                                        // made from the row's title and its scope, "Icon size" and
                                        // "defaults", so renaming either below means changing it
                                        // here too.
                                        jump.set(SettingsJumpRequest{Uuid::random(),
                                                                     {SettingsJumpRequest::anchorID(
                                                                         "Icon size", "defaults")},
                                                                     {},
                                                                     "Icon size"});
                                    })},
             ToggleRow{"Magnify", "Tiles grow under the pointer", std::nullopt, magnify.binding()},
             ToggleRow{"Hide the system dock", std::nullopt, "Takes effect after the next login",
                       hideSystemDock.binding()}}};
        // The scope is set on the whole section, so it covers all three rows. The icon size starts
        // on one of its steps: 16 + 8 × 4 = 48.
        const ui::Node defaults =
            ui::Node(SettingsSection{
                         "Size",
                         std::nullopt,
                         {SettingsRow{"Size", "Under the scope “defaults”", ui::text("Medium")},
                          SliderRow{.title = "Icon size",
                                    .value = iconSize.binding(),
                                    .lower = 16,
                                    .upper = 128,
                                    .step = 4,
                                    .format = points},
                          SliderRow{.title = "Spacing",
                                    .subtitle = "Without a step",
                                    .value = spacing.binding(),
                                    .lower = 0,
                                    .upper = 1,
                                    .step = 0,
                                    .format =
                                        [](double v) {
                                            // Two decimals, since the whole range runs from 0 to
                                            // 1: 0.5 shows as "0.50", where the format of the
                                            // other slider would leave just 0 or 1.
                                            char text[16];
                                            std::snprintf(text, sizeof text, "%.2f", v);
                                            return std::string(text);
                                        }}}})
                .environment(settingsAnchorScopeKey(), std::string("defaults"));
        // The badge colours are looked up for the colour scheme in force during this build, so
        // they are right for another scheme only after the page is built again.
        const ui::Node marks = SettingsSection{
            std::nullopt,
            std::nullopt,
            {InfoNote{"Docks follow the displays they are on.", InfoNote::Kind::info},
             InfoNote{"Two docks share the bottom edge.", InfoNote::Kind::warning},
             ui::hstack({.spacing = 12},
                        StatusBadge{"Running", "checkmark.circle.fill",
                                    platform::systemColor(platform::SystemColor::green,
                                                          ctx.environment().colorScheme),
                                    std::nullopt},
                        StatusBadge{"2 of 3", "exclamationmark.circle.fill",
                                    platform::systemColor(platform::SystemColor::orange,
                                                          ctx.environment().colorScheme),
                                    "Two of three docks shown"})}};
        // The tags are the choices written out; clamped() takes anything else to 1.
        const double chosen = std::strtod(scale.get().c_str(), nullptr);
        // Both values are set around the complete form, so that all three sections lie below them.
        // The jump is passed even when it is empty.
        return ui::Node(SettingsForm{{rows, defaults, marks}})
            .environment(settingsTextScaleKey(), SettingsTextScale::clamped(chosen))
            .environment(settingsJumpKey(), jump.get());
    });
    return {std::move(root), {980, 720}};
}

} // namespace moorlane

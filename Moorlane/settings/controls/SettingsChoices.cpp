/*
 * Draws each choice, menu and button in one of two ways, decided inside its component from the
 * clamped text scale of the environment: a platform control at the standard size, or the scaled
 * look around a plain control above it. The scaled path collects scale, control size and enabled
 * state from the environment, lets the control set its own flags, then turns them into metrics and
 * a bezel. Pickers and radio rows deal in entry indices, which the caller's closure maps back to
 * values. The formatters at the end turn doubles into whole numbers without an overflowing cast.
 */
#include "Moorlane/settings/controls/SettingsChoices.h"

#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsMetrics.h"
#include "QuilletUI/SettingsStyles.h"
#include "platform/graphics/SystemColors.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace moorlane {

namespace {

// Font size before scaling. The regular size leaves the switch and shares the final return with a
// value outside the enumeration.
double baseSize(ui::ControlSize size) {
    switch (size) {
    case ui::ControlSize::mini:
        return 9;
    case ui::ControlSize::small:
        return 11;
    case ui::ControlSize::large:
        return 15;
    case ui::ControlSize::regular:
        break;
    }
    return 13;
}

platform::Color withAlpha(platform::Color color, double alpha) {
    color.alpha *= alpha;
    return color;
}

// Fills in only what the environment knows; pressed, destructive, indicator and prominent stay
// false until the caller sets them.
ScaledControlLook lookHere(const ui::Environment &environment, double scale) {
    return ScaledControlLook{.scale = scale,
                             .controlSize = environment.get(ui::controlSizeKey()),
                             .enabled = environment.enabled};
}

} // namespace

// Clamping happens here, so callers pass this result on to the mode test and the metrics, not the
// raw environment value.
double settingsControlScale(const ui::Environment &environment) {
    return SettingsTextScale::clamped(environment.get(settingsTextScaleKey()));
}

// Strictly above 1: a scale of exactly 1 keeps the platform's controls.
bool isScaledMode(double clampedScale) { return clampedScale > 1; }

// Lengths grow in proportion to the scale, except the outline width, which keeps its default. A
// regular control at scale 1.5 gets font size 19.5, chevron 15.6, margins 12 and 4.5 and corner
// radius 7.5.
ScaledControlLook::Metrics ScaledControlLook::metrics(platform::Appearance scheme) const {
    const double s = scale;
    const double base = baseSize(controlSize);
    Metrics m;
    m.fontSize = base * s;
    m.chevronSize = 0.8 * base * s;
    m.spacing = 4 * s;
    m.marginX = 8 * s;
    m.marginY = 3 * s;
    m.cornerRadius = 5 * s;
    const platform::Color primary = primaryColor(scheme);
    // Prominent is tested before destructive, so a button that is both shows white on the accent
    // colour, not red.
    m.foreground = prominent     ? platform::Color::white()
                   : destructive ? platform::systemColor(platform::SystemColor::red, scheme)
                                 : primary;
    // Pressing works in opposite directions: the prominent fill fades from 1.0 to 0.75, while the
    // faint one strengthens from 0.08 to 0.22.
    m.fill = prominent ? withAlpha(accentColor(scheme), pressed ? 0.75 : 1.0)
                       : withAlpha(primary, pressed ? 0.22 : 0.08);
    m.outline = withAlpha(primary, 0.22);
    m.opacity = enabled ? 1.0 : 0.45;
    return m;
}

// The order of modifiers matters: padding comes before the background so that the bezel encloses
// the margins, and opacity comes last so that a disabled control fades as a whole, bezel included.
ui::Node ScaledControlLook::draw(ui::Node label, platform::Appearance scheme) const {
    const Metrics m = metrics(scheme);
    std::vector<ui::Node> parts{
        withFont(std::move(label), platform::Font::system(m.fontSize)).foreground(m.foreground)};
    if (indicator) {
        // The chevron is decoration, so assistive technology is not told of it.
        parts.push_back(
            withFont(ui::image("chevron.up.chevron.down"),
                     platform::Font::system(m.chevronSize, platform::FontWeight::semibold))
                .foreground(platform::systemColor(platform::SystemColor::secondaryLabel, scheme))
                .accessibilityHidden());
    }
    return ui::hstack({.align = ui::Alignment::center, .spacing = m.spacing}, std::move(parts))
        .padding(
            {.top = m.marginY, .leading = m.marginX, .bottom = m.marginY, .trailing = m.marginX})
        .background(ui::Paint{.shape = ui::ShapeKind::roundedRectangle,
                              .cornerRadius = m.cornerRadius,
                              .fill = m.fill,
                              .stroke = m.outline,
                              .strokeWidth = m.outlineWidth})
        .contentShape("roundedRectangle")
        .opacity(m.opacity);
}

namespace settingschoices {

// An entry is known by its index in the full list, dividers included. Leaving a divider out of the
// platform pop-up therefore renumbers nothing: an option, a divider and an option get the tags "0"
// and "2". The same index reaches the closure in both modes.
ui::Node picker(std::string title, std::vector<PickerEntry> entries,
                std::optional<std::size_t> selected, std::function<void(std::size_t)> pick) {
    return ui::component("SettingsPicker", [title = std::move(title), entries = std::move(entries),
                                            selected, pick = std::move(pick)](ui::Context &ctx) {
        const double s = settingsControlScale(ctx.environment());
        // The selected index is used unchecked, so it must lie within the entries; no selection
        // shows an empty title.
        const std::string shown = selected ? entries[*selected].title : std::string();
        if (!isScaledMode(s)) {
            std::vector<ui::PickerOption> options;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                // The tree's pop-up has no separators: a divider is left out.
                if (!entries[i].divider) {
                    options.push_back({std::to_string(i), entries[i].title});
                }
            }
            // With nothing selected the tag is empty, which equals no option's tag, since those
            // are all digits.
            ui::Binding<std::string> tag{
                [selected] { return selected ? std::to_string(*selected) : std::string(); },
                [pick, count = entries.size()](const std::string &chosen) {
                    // Rejecting non-digits first matters because std::stoul throws on text without
                    // a leading number and would read "2x" as 2.
                    if (chosen.empty() ||
                        chosen.find_first_not_of("0123456789") != std::string::npos) {
                        return;
                    }
                    const std::size_t at = std::stoul(chosen);
                    // An index past the end is ignored, and so is a choice when no closure was
                    // given.
                    if (at < count && pick) {
                        pick(at);
                    }
                }};
            return ui::picker("", std::move(tag), std::move(options)).accessibilityLabel(title);
        }
        // The scaled menu can show separators, so dividers are kept here. Each action captures its
        // own index by value, as the loop variable is gone by the time it runs.
        std::vector<ui::MenuItem> items;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].divider) {
                items.push_back({.title = {}, .separator = true});
            } else {
                items.push_back({.title = entries[i].title, .action = [pick, i] {
                                     if (pick) {
                                         pick(i);
                                     }
                                 }});
            }
        }
        ScaledControlLook look = lookHere(ctx.environment(), s);
        look.indicator = true;
        // The zero minimum lets a narrow window shrink the control, with the title cut at its
        // tail; a long title widens it to 320 at most.
        return look
            .draw(ui::menu(shown, std::move(items))
                      .buttonStyle(ui::ButtonStyle::plain)
                      .lineLimit(1)
                      .truncation(ui::Truncation::tail),
                  ctx.environment().colorScheme)
            .frame({.minWidth = 0, .maxWidth = 320, .align = ui::Alignment::center})
            .accessibilityLabel(title)
            .accessibilityValue(shown);
    });
}

// The help list is read by the options' index and must be at least as long; the choice bar fills
// both in one loop. An option without help uses its title as the tooltip.
ui::Node radioRow(std::string label, std::vector<PickerEntry> options,
                  std::vector<std::optional<std::string>> help, std::optional<std::size_t> selected,
                  std::function<void(std::size_t)> pick) {
    std::vector<ui::Node> buttons;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string &title = options[i].title;
        // An empty selection equals no index, so every option is then drawn unmarked.
        const bool chosen = selected == i;
        // The radio mark is what tells the option in force from the others, on every renderer.
        ui::Node mark = ui::image(chosen ? "largecircle.fill.circle" : "circle")
                            .foreground(chosen ? ui::Shade::accent : ui::Shade::secondary)
                            .accessibilityHidden();
        // The title is also the button's id, so two options with the same title in one row would
        // share it.
        ui::Node button = ui::button(ui::hstack({.align = ui::Alignment::center, .spacing = 5},
                                                std::move(mark), ui::text(title).lineLimit(1)),
                                     [pick, i] {
                                         if (pick) {
                                             pick(i);
                                         }
                                     })
                              .buttonStyle(ui::ButtonStyle::plain)
                              .accessibilityLabel(title)
                              .accessibilityValue(chosen ? "selected" : "")
                              .help(help[i].value_or(title))
                              .id(title);
        if (chosen) {
            static_cast<void>(
                std::move(button).accessibilityAddTraits(ui::AccessibilityTrait::selected));
        }
        buttons.push_back(std::move(button));
    }
    // The fixed size stops the row from compressing its titles, so the choice bar can tell that it
    // does not fit and use the pop-up instead.
    return ui::hstack({.align = ui::Alignment::center, .spacing = 14}, std::move(buttons))
        .accessibilityLabel(std::move(label))
        .fixedSize();
}

} // namespace settingschoices

// The component captures a copy of the whole struct, since it draws later, when a temporary used
// to build the node may be gone.
ui::Node SettingsMenu::body() const {
    return ui::component("SettingsMenu", [menu = *this](ui::Context &ctx) {
        const double s = settingsControlScale(ctx.environment());
        ui::Node node = ui::menu(menu.label, menu.items);
        if (isScaledMode(s)) {
            ScaledControlLook look = lookHere(ctx.environment(), s);
            // A borderless menu loses only its chevron in the scaled look; the bezel is still
            // drawn around it.
            look.indicator = menu.kind != Kind::borderless;
            // The look draws the bezel and the chevron: the menu inside shows its title alone.
            return look.draw(std::move(node).buttonStyle(ui::ButtonStyle::plain),
                             ctx.environment().colorScheme);
        }
        switch (menu.kind) {
        case Kind::automatic:
            return node;
        case Kind::button:
            return std::move(node).buttonStyle(ui::ButtonStyle::bordered);
        case Kind::borderless:
            return std::move(node).buttonStyle(ui::ButtonStyle::borderless);
        }
        // Reached only by a kind outside the enumeration, which is treated as automatic.
        return node;
    });
}

// Role and prominence travel by different routes: at the standard size they become the platform's
// button role and bordered style, above it they become flags of the scaled look.
ui::Node SettingsButton::body() const {
    return ui::component("SettingsButton", [button = *this](ui::Context &ctx) {
        const double s = settingsControlScale(ctx.environment());
        if (!isScaledMode(s)) {
            // The platform's button keeps the role: a destructive one draws its title red.
            ui::Node plain =
                ui::button(button.title, button.action,
                           button.role == Role::destructive ? ui::ButtonRole::destructive
                                                            : ui::ButtonRole::normal);
            return button.prominent ? std::move(plain).buttonStyle(ui::ButtonStyle::bordered)
                                    : plain;
        }
        ScaledControlLook look = lookHere(ctx.environment(), s);
        look.destructive = button.role == Role::destructive;
        look.prominent = button.prominent;
        // The look is drawn inside the button, so the bezel belongs to what is pressed. The title
        // is given again as the accessibility label because the content is now a composed node.
        return ui::button(look.draw(ui::text(button.title), ctx.environment().colorScheme),
                          button.action)
            .buttonStyle(ui::ButtonStyle::plain)
            .accessibilityLabel(button.title);
    });
}

namespace SettingsFormat {

std::string points(double value) {
    // A NaN has to be replaced before the clamp, because comparisons with it are false and would
    // not bring it into range.
    double whole = std::isfinite(value) ? std::round(value) : 0;
    // The clamp is done on doubles, before the cast, as casting a double beyond the range of int
    // is undefined. So 1e12 becomes 2147483647 and -2.5, rounded first, becomes -3.
    whole = std::min(std::max(whole, static_cast<double>(std::numeric_limits<int>::min())),
                     static_cast<double>(std::numeric_limits<int>::max()));
    return formatText("%d pt", {static_cast<int>(whole)});
}

std::string percent(double fraction) {
    // A finite fraction can still overflow when multiplied: 1e307 times 100 is infinite. The
    // comparisons below then catch it and give the end of the range.
    const double whole = std::isfinite(fraction) ? std::round(fraction * 100) : 0;
    // 2^63 is exact as a double; anything from there on would overflow the cast.
    constexpr double limit = 9223372036854775808.0;
    std::int64_t value = 0;
    // The largest 64-bit integer, 2^63 - 1, has no exact double, so the upper test compares with
    // 2^63 and includes it. The lower end, -2^63, is exact and fits, so that test is strict and
    // the value itself goes through the cast.
    if (whole >= limit) {
        value = std::numeric_limits<std::int64_t>::max();
    } else if (whole < -limit) {
        value = std::numeric_limits<std::int64_t>::min();
    } else if (std::isfinite(whole)) {
        value = static_cast<std::int64_t>(whole);
    }
    return formatText("%d %%", {value});
}

} // namespace SettingsFormat

} // namespace moorlane

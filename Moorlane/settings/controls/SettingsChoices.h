// The settings pages' choices, menus and buttons, and how they follow the window's text size:
// at the standard size they are the platform's own controls; above it (clamped scale s > 1)
// they draw the kit's scaled look, whose font, margins and corners grow with s.
//
//     ui::Node edge = ChoiceBar<DockEdge>{"Edge", {{DockEdge::left, "Left"}, ...}, dock.edge,
//                                         [&](DockEdge e) { model.setEdge(e); }};
//     ui::Node size = SettingsPicker<int>{"Size", binding, {SettingsChoice<int>::option(1, "S")}};
//     ui::Node add = SettingsMenu{SettingsMenu::Kind::button, "Add", items};
//     ui::Node remove = SettingsButton{"Remove Dock", remove, SettingsButton::Role::destructive};
//     SettingsFormat::points(47.5);                            // "48 pt"
//     SettingsFormat::percent(0.125);                          // "13 %"
//
// None of them keeps state: the caller's binding or closure holds the choice. Main thread.
#pragma once

#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

// The scaled look of a control, and the numbers it is drawn with.
struct ScaledControlLook {
    double scale = 1;
    ui::ControlSize controlSize = ui::ControlSize::regular;
    bool enabled = true;
    bool pressed = false;
    bool destructive = false;
    // The up-and-down chevron of a pop-up.
    bool indicator = false;
    bool prominent = false;

    struct Metrics {
        double fontSize = 13;
        double chevronSize = 10.4;
        double spacing = 4;
        double marginX = 8;
        double marginY = 3;
        double cornerRadius = 5;
        platform::Color foreground{};
        platform::Color fill{};
        platform::Color outline{};
        double outlineWidth = 0.5;
        double opacity = 1;
    };
    Metrics metrics(platform::Appearance scheme) const;
    // The label inside the look.
    ui::Node draw(ui::Node label, platform::Appearance scheme) const;
};

// The clamped settings text scale here, and whether the controls draw their scaled look.
double settingsControlScale(const ui::Environment &environment);
bool isScaledMode(double clampedScale);

template <class Value> struct SettingsChoice {
    std::optional<Value> value{}; // none: a divider
    std::string title{};

    static SettingsChoice option(Value value, std::string title) {
        return {std::move(value), std::move(title)};
    }
    static SettingsChoice divider() { return {}; }
    bool isDivider() const { return !value.has_value(); }
};

namespace settingschoices {
// The non-generic halves of the picker: entries by index ("0", "1", ...), the selected index.
struct PickerEntry {
    bool divider = false;
    std::string title;
};
ui::Node picker(std::string title, std::vector<PickerEntry> entries,
                std::optional<std::size_t> selected, std::function<void(std::size_t)> pick);
// What every choice bar is found by, in the tree and in the pages.
inline constexpr std::string_view choiceBarAnchor = "choiceBar";
ui::Node radioRow(std::string label, std::vector<PickerEntry> options,
                  std::vector<std::optional<std::string>> help, std::optional<std::size_t> selected,
                  std::function<void(std::size_t)> pick);
} // namespace settingschoices

template <class Value> struct SettingsPicker {
    std::string title;
    ui::Binding<Value> selection{};
    std::vector<SettingsChoice<Value>> choices{};

    // The title of the first option holding the selection; empty when none does.
    std::string selectedTitle() const {
        const std::optional<std::size_t> at = selectedIndex();
        return at ? choices[*at].title : std::string();
    }
    std::optional<std::size_t> selectedIndex() const {
        if (!selection.get) {
            return std::nullopt;
        }
        const Value current = selection.get();
        for (std::size_t i = 0; i < choices.size(); ++i) {
            if (!choices[i].isDivider() && *choices[i].value == current) {
                return i;
            }
        }
        return std::nullopt;
    }

    ui::Node body() const {
        std::vector<settingschoices::PickerEntry> entries;
        for (const SettingsChoice<Value> &choice : choices) {
            entries.push_back({choice.isDivider(), choice.title});
        }
        return settingschoices::picker(title, std::move(entries), selectedIndex(),
                                       [choices = choices, set = selection.set](std::size_t i) {
                                           if (set && i < choices.size() && choices[i].value) {
                                               set(*choices[i].value);
                                           }
                                       });
    }
    operator ui::Node() const { return body(); }
};

template <class Value> struct ChoiceBar {
    struct Option {
        Value value;
        std::string title;
        std::optional<std::string> help{};
    };

    std::string label;
    std::vector<Option> options;
    std::optional<Value> selection{};
    std::function<void(Value)> select{};

    // Picking the option in force, or nothing, calls nothing; any other calls `select` once.
    void pick(const std::optional<Value> &value) const {
        if (!value || value == selection || !select) {
            return;
        }
        select(*value);
    }

    ui::Node body() const {
        std::vector<settingschoices::PickerEntry> entries;
        std::vector<std::optional<std::string>> help;
        std::optional<std::size_t> selected;
        for (std::size_t i = 0; i < options.size(); ++i) {
            entries.push_back({false, options[i].title});
            help.push_back(options[i].help);
            if (!selected && selection && options[i].value == *selection) {
                selected = i;
            }
        }
        const ChoiceBar bar = *this;
        auto chosen = [bar](std::size_t i) {
            if (i < bar.options.size()) {
                bar.pick(bar.options[i].value);
            }
        };
        // The radio row while it fits, else a pop-up titled by the label (without tooltips).
        return ui::viewThatFits(
                   ui::Axis::horizontal,
                   {settingschoices::radioRow(label, entries, std::move(help), selected, chosen),
                    settingschoices::picker(label, entries, selected, chosen)})
            .anchor(std::string(settingschoices::choiceBarAnchor));
    }
    operator ui::Node() const { return body(); }
};

struct SettingsMenu {
    enum class Kind { automatic, button, borderless };

    Kind kind = Kind::automatic;
    // What the closed menu button shows.
    std::string label;
    std::vector<ui::MenuItem> items{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

// A button in the settings button style, or the prominent one.
struct SettingsButton {
    enum class Role { normal, destructive };

    std::string title;
    std::function<void()> action{};
    Role role = Role::normal;
    bool prominent = false;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

namespace SettingsFormat {
// The nearest whole number of points (halves away from zero) in the bundle's "%d pt"; a value
// that is not finite counts as 0 and one beyond the integer range as its end.
std::string points(double value);
// The fraction (1 is a hundred percent) as the nearest whole percent (halves away from zero) in
// the bundle's "%d %%"; a value that is not finite counts as 0 and a percentage beyond the
// 64-bit range as its end.
std::string percent(double fraction);
} // namespace SettingsFormat

} // namespace moorlane

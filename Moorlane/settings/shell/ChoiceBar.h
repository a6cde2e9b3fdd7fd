// A bar of mutually exclusive options, one of them selected: choosing another one calls
// `select` with its value; choosing the selected one calls nothing. A plain composition of the
// view tree until the settings window's controls give it its own look.
//
//     ChoiceBar<bool> bar{.label = "Layout",
//                         .options = {{"Horizontal", false}, {"Vertical", true}},
//                         .selection = vertical,
//                         .select = [&](bool value) { model.setActionPadVertical(value, id); }};
//     bar.view();
//
// Each option is a button named by its title, whose accessibility value says whether it is the
// selected one. Main thread only.
#pragma once

#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

template <class T> struct ChoiceBar {
    struct Option {
        std::string title;
        T value;
        std::optional<std::string> help{};
    };

    std::string label;
    std::vector<Option> options;
    T selection;
    std::function<void(T)> select;

    ui::Node view() const {
        std::vector<ui::Node> buttons;
        for (const Option &option : options) {
            const bool selected = option.value == selection;
            ui::Node button = ui::button(option.title,
                                         [value = option.value, selected, select = select] {
                                             if (!selected && select) {
                                                 select(value);
                                             }
                                         })
                                  .accessibilityValue(selected ? "selected" : "")
                                  .id(option.title);
            if (option.help) {
                button = std::move(button).help(*option.help);
            }
            buttons.push_back(std::move(button));
        }
        return ui::hstack({.spacing = 0}, std::move(buttons)).accessibilityLabel(label);
    }
};

} // namespace moorlane

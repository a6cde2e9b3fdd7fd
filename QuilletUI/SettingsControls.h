// The ready-made rows and marks of the settings pages: a switch with an optional note about a
// change still pending, a slider with its value text and stepper that snaps to its step, an
// information or warning note, and a small symbol-and-text status badge.
//
//     ui::Node toggle = ToggleRow{"Hide the system dock", std::nullopt,
//                                 "Takes effect after the next login", hidden.binding()};
//     ui::Node note = InfoNote{"Some docks are hidden.", InfoNote::Kind::warning};
//
// Texts are shown verbatim; toggles and sliders are jump targets under their titles. Main
// thread.
#pragma once

#include "platform/graphics/Appearance.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <string>

namespace moorlane {

struct ToggleRow {
    // The row's title, the switch's accessibility label and the anchor identifier.
    std::string title;
    std::optional<std::string> subtitle{};
    // Shown (and given as the switch's hint) only while the switch is on.
    std::optional<std::string> pendingNote{};
    ui::Binding<bool> isOn{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct SliderRow {
    // The row's title, the slider's label and the anchor identifier.
    std::string title;
    std::optional<std::string> subtitle{};
    ui::Binding<double> value{};
    double lower = 0;
    double upper = 1;
    // The snapping step; 0 or less: no snapping.
    double step = 1;
    // The slider's ideal and largest width; below 96 it counts as 96.
    double sliderWidth = 200;
    // The value text's least width.
    double valueWidth = 48;
    std::function<std::string(double)> format{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }

    // Writes go through the step (halves away from zero, the whole number times the step in
    // floating point) and the range, and only when they change the value; a value that is not
    // a finite number is never written.
    static ui::Binding<double> snapped(ui::Binding<double> value, double lower, double upper,
                                       double step);
    // What one press of the stepper adds or takes: the step when it is above 0, else 1 (a step
    // of 0 would never move, a negative one the wrong way).
    static double stepperIncrement(double step);
};

struct InfoNote {
    enum class Kind { info, warning };

    std::string text;
    Kind kind = Kind::info;

    // The symbol's colour: the accent colour for information, the warning colour otherwise.
    static platform::Color tint(Kind kind, platform::Appearance scheme);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

struct StatusBadge {
    std::string text;
    // A symbol's name.
    std::string symbol;
    platform::Color tint{};
    // What assistive technology reads for the whole badge; none: the visible text.
    std::optional<std::string> spokenText{};

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane

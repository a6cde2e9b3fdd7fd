// A closed range of numbers, both bounds included: the range of a number parameter of a control
// operation and of a number option.
//
//     NumberRange slot{1, 3};
//     slot.contains(3)     // true
//     slot.contains(3.5)   // false
#pragma once

namespace moorlane {

struct NumberRange {
    double lower = 0;
    double upper = 0;

    constexpr bool contains(double value) const { return value >= lower && value <= upper; }

    bool operator==(const NumberRange &) const = default;
};

} // namespace moorlane

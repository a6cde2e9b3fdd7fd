// The row of colour swatches that chooses a tint or none, under a title and with an optional
// hint below; every option editor that tints a tile uses it, and it knows nothing of tiles.
//
//     ui::Node color = TintPicker{StringTables::lookup("Color"), note, item.tint,
//                                 [&](std::optional<StackTint> tint) { store(tint); }};
//
// Pressing a swatch always calls `choose`, also for the one already selected. Main thread.
#pragma once

#include "core/model/DockItem.h"
#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct TintPicker {
    // Already looked up.
    std::string title;
    std::optional<std::string> note{};
    // Nothing: no tint.
    std::optional<StackTint> selection{};
    std::function<void(std::optional<StackTint>)> choose{};

    struct Choice {
        std::optional<StackTint> tint;
        std::string name;
        bool operator==(const Choice &) const = default;
    };
    // "No Color", then every tint in its declared order with its title, looked up now.
    static std::vector<Choice> choices();

    // Each swatch's side, and the ring around it that marks the selected one.
    static constexpr double swatchSide = 18;
    static constexpr double ringInset = 3;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane

// What one information tile shows at one moment: captions, a main text, a symbol, a meter and
// the text VoiceOver reads. The key names the drawing, so tiles whose faces share a key share
// one picture, and a face whose key did not change needs no new one.
//
//     WidgetFace face{.widget = DockWidget::cpu, .top = "CPU", .value = "42%", .meter = 42,
//                     .spoken = "42%"};
//     face.key();   // "widget:cpu:CPU|42%|||42"
//
// Equal faces are equal in all seven fields; the spoken text is not part of the key.
#pragma once

#include "core/model/DockWidget.h"

#include <cstdint>
#include <optional>
#include <string>

namespace moorlane {

struct WidgetFace {
    DockWidget widget = DockWidget::clock;
    // Small caption above the value ("CPU", an abbreviated weekday).
    std::optional<std::string> top{};
    // The main text; may be empty.
    std::string value{};
    // Small caption below the value (a day period).
    std::optional<std::string> bottom{};
    // The name of a symbol image to draw ("battery.50percent").
    std::optional<std::string> symbol{};
    // Fill level of a meter bar, 0 to 100 in use.
    std::optional<std::int64_t> meter{};
    // What VoiceOver reads; empty lets the drawing side supply its own text.
    std::string spoken{};

    // "widget:<kind>:<top>|<value>|<bottom>|<symbol>", then "|<meter>" only when there is one.
    std::string key() const;

    bool operator==(const WidgetFace &) const = default;
};

} // namespace moorlane

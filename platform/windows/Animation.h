// Animation records: what the bar asks a layer to do ("bounce", "pulse", "spin", "tabSwitch"),
// kept on the layer under a key so that tests read them and the renderer samples them at a time.
// There are no implicit animations: a property set is the model value at once.
//
//     LayerAnimation bounce{.kind = LayerAnimation::Kind::keyframe,
//                           .keyPath = "transform.translation.y",
//                           .values = {0, 12, 0}, .keyTimes = {0, 0.5, 1},
//                           .duration = 0.6, .repeatCount = 3, .beginTime = now};
//     layer->addAnimation("bounce", bounce);
//     bounce.valueAt(now + 0.15);                      // 6: linear between key times
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace moorlane::platform {

enum class Timing { linear, easeIn, easeOut, easeInEaseOut };

struct LayerAnimation {
    enum class Kind {
        // values at keyTimes (fractions of the duration; evenly spread when empty).
        keyframe,
        // from values[0] to values[1].
        basic,
        // the layer's contents cross-fade: opacity from 0 to 1.
        fadeTransition,
    };

    static constexpr const char *translationX = "transform.translation.x";
    static constexpr const char *translationY = "transform.translation.y";
    static constexpr const char *rotationZ = "transform.rotation.z";
    static constexpr const char *opacity = "opacity";

    Kind kind = Kind::keyframe;
    std::string keyPath{};
    std::vector<double> values{};
    std::vector<double> keyTimes{};
    // One per interval between key times; missing ones are linear.
    std::vector<Timing> timing{};
    double duration = 0;
    // How many periods run; infinity: forever.
    double repeatCount = 1;
    // On the clock of the times the renderer is asked for.
    double beginTime = 0;

    // The animated value at `time`: nothing before it begins, after its last period, or for a
    // record without values or a usable duration.
    std::optional<double> valueAt(double time) const;

    bool operator==(const LayerAnimation &) const = default;
};

} // namespace moorlane::platform

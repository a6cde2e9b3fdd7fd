// The accessibility display options that the settings kit's views follow, as settable providers
// asked each time a view is built.
//
//     QuilletAccessibility::setIncreaseContrast([] { return true; });   // a test, or a backend
//     if (QuilletAccessibility::increaseContrast()) border = 0.6;
//
// Linux gives no increased-contrast, reduced-motion or reduced-transparency setting to read yet:
// by default all three are off. Main thread.
#pragma once

#include <functional>

namespace moorlane {

class QuilletAccessibility {
  public:
    QuilletAccessibility() = delete;

    // Whether the user asked for increased contrast, from the provider set last.
    static bool increaseContrast();
    // An empty provider goes back to the default.
    static void setIncreaseContrast(std::function<bool()> provider);
    // Whether the user asked for reduced motion, from the provider set last.
    static bool reduceMotion();
    static void setReduceMotion(std::function<bool()> provider);
    // Whether the user asked for reduced transparency (solid backgrounds instead of materials).
    static bool reduceTransparency();
    static void setReduceTransparency(std::function<bool()> provider);
};

} // namespace moorlane

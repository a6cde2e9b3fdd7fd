// The two accessibility answers the settings kit's styles and animations, and the application's
// animated views, ask at each decision: whether motion is to be reduced and whether contrast is
// to be increased. Each is a settable provider, so that one place can replace the answers.
//
//     if (QuilletAccessibility::reduceMotion()) animation.reset();
//     QuilletAccessibility::ScopedProvider forced(QuilletAccessibility::Option::increaseContrast,
//                                                 [] { return true; });   // a test
//
// By default both ask the installed platform's display options at every call (false without a
// platform), so a change of the setting counts from the next call on. A host replaces a provider
// only at start-up; tests use ScopedProvider, which restores the one before. Main thread.
#pragma once

#include <functional>

namespace moorlane {

class QuilletAccessibility {
  public:
    using Provider = std::function<bool()>;
    enum class Option { reduceMotion, increaseContrast };

    QuilletAccessibility() = delete;

    // The answers of the providers in force.
    static bool increaseContrast();
    static bool reduceMotion();
    // Whether the user asked for reduced transparency (solid backgrounds instead of materials),
    // from the platform's display options.
    static bool reduceTransparency();

    // The providers in force (never empty: the defaults when none was set).
    static Provider increaseContrastProvider();
    static Provider reduceMotionProvider();
    // An empty provider goes back to the default.
    static void setIncreaseContrast(Provider provider);
    static void setReduceMotion(Provider provider);

    // Puts a provider in force for its lifetime, then the one before it back.
    class ScopedProvider {
      public:
        ScopedProvider(Option option, Provider provider);
        ~ScopedProvider();
        ScopedProvider(const ScopedProvider &) = delete;
        ScopedProvider &operator=(const ScopedProvider &) = delete;

      private:
        Option option_;
        Provider previous_;
    };
};

} // namespace moorlane

// Hiding the macOS Dock and giving it back, in process: each operation executes one step of the
// hide plan (core/coexistence/SystemDockPlan.h) against a backend of six functions that reach
// the preferences, the user's saved values and the restart.
//
//     auto backend = SystemDockVisibility::Backend::preferences(host, defaults, [](bool refused) {
//         EnvironmentProbe::shared().noteSystemDockControlRefused(refused);
//     });
//     SystemDockVisibility::apply(/*hidden=*/true, backend);   // remember, write, restart
//     SystemDockVisibility::finishHide(backend);              // once it has hidden
//     SystemDockVisibility::apply(false, backend);             // the user's values back
//
// A step runs in this fixed order: read the current and saved values; remember (the user's
// values are saved before anything changes); the animations; the three auto-hide values; forget;
// restart. A refused write stops the step there: what it remembered stays saved, nothing is
// forgotten and the macOS Dock is not restarted. Nothing throws or shows anything. Runs on the
// caller's thread (the main thread in the application).
#pragma once

#include "core/coexistence/SystemDockPlan.h"

#include <functional>
#include <optional>
#include <string_view>

namespace moorlane::platform {
class SystemDockHost;
class UserDefaults;
} // namespace moorlane::platform

namespace moorlane {

struct SystemDockVisibility {
    SystemDockVisibility() = delete;

    using State = SystemDockPlan::State;
    using Animations = SystemDockPlan::Animations;
    using DelayChange = SystemDockPlan::DelayChange;

    // Where the live backend keeps the user's values while the macOS Dock is hidden. Only the
    // first decides whether anything is saved.
    static constexpr std::string_view savedAutohideKey = "savedSystemDockAutohide";
    static constexpr std::string_view savedDelayKey = "savedSystemDockAutohideDelay";
    static constexpr std::string_view savedTimeModifierKey = "savedSystemDockAutohideTimeModifier";
    static constexpr std::string_view savedAnimationsKey = "savedSystemDockAnimations";

    struct Backend {
        // The macOS Dock's values now.
        std::function<State()> read;
        // Changes the auto-hide values; true when accepted.
        std::function<bool(std::optional<bool> autohide, DelayChange delay,
                           DelayChange timeModifier)>
            write;
        // The user's values saved before hiding; none when nothing is saved.
        std::function<std::optional<State>()> saved;
        // Saves values, or forgets them given none.
        std::function<void(const std::optional<State> &)> setSaved;
        std::function<void()> restartDock;
        // Changes the animation values; true when accepted. By default nothing is accepted.
        std::function<bool(const Animations &)> writeAnimations = [](const Animations &) {
            return false;
        };

        // The live backend: the preferences through the host, the saved values in `defaults`;
        // `noteRefused` hears after every write whether it was refused (so that the latest
        // attempt always shows). Both must outlive the backend.
        static Backend preferences(platform::SystemDockHost &host, platform::UserDefaults &defaults,
                                   std::function<void(bool refused)> noteRefused);
        // This backend reading as it does and changing nothing: both writes call `onRefused` and
        // answer false, a restart is `onRefused` itself, and saving does nothing.
        Backend readOnly(std::function<void()> onRefused) const;
    };

    // The step towards hidden (true) or towards the user's values.
    static void apply(bool hidden, const Backend &backend);
    static void finishHide(const Backend &backend);
    static void restartIgnoredHide(const Backend &backend);
    static void forceVisible(const Backend &backend);
    // Read afresh every time, never kept.
    static bool isHiddenByUs(const Backend &backend);
    static bool isHiddenByThisEdition(const Backend &backend);

    // Carries out one step in the order above; false when a write was refused.
    static bool execute(const SystemDockPlan::Step &step, const Backend &backend);
};

} // namespace moorlane

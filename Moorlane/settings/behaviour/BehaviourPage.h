// The Behaviour page of the settings window: automatic hiding with its two delays and the tab
// bar, the docks while an app is in full screen, the camera housing, running apps, the two fixed
// dock shortcuts, the launcher (outside the sandbox), new displays, the sections features
// register for the page, and the page's restore-defaults section. Its values are the global
// ones; the docks that keep their own automatic hiding or full-screen behaviour are named.
//
//     ui::Node page = BehaviourPage{model};
//     BehaviourPage::slidesAtEdge(settings);   // whether the delays matter anywhere
//
// The page keeps no state: it reads the model on every drawing. Main thread.
#pragma once

#include "core/environment/RuntimeEnvironment.h"
#include "core/model/DockOptions.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockSettings;
class LauncherSettingsBackend;
class SettingsExtensionRegistry;
class SettingsModel;

struct BehaviourPage {
    std::shared_ptr<SettingsModel> model;
    // Where the features' sections are registered; none: the process's registry.
    SettingsExtensionRegistry *registry = nullptr;

    // Some dock can slide in at its edge: automatic hiding or the full-screen reveal, global or
    // a dock's own.
    static bool slidesAtEdge(const DockSettings &settings);
    // The docks with their own automatic hiding, named; none when there are none.
    static std::optional<std::string> ownAutohideNote(const SettingsModel &model);
    // The full-screen section's footer: the docks with their own behaviour, or the hint.
    static std::string ownFullScreenNote(const SettingsModel &model);
    // The global full-screen behaviour as the picker shows it: a stored "Make room" reads as
    // "Always show the docks" while this environment cannot make room.
    static FullScreenBehavior fullScreenChoice(const DockSettings &settings,
                                               const RuntimeEnvironment &environment);
    static std::string choiceTitle(FullScreenBehavior behavior);
    static std::string choiceExplanation(FullScreenBehavior behavior);

    // The "Keyboard shortcut" and "Launcher" sections' rows (BehaviourShortcutSections.cpp); the
    // launcher's over the services given (none: the preview form).
    static std::vector<ui::Node> shortcutSection(const std::shared_ptr<SettingsModel> &model);
    static std::vector<ui::Node> launcherSection(const std::shared_ptr<SettingsModel> &model,
                                                 LauncherSettingsBackend *services);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane

// The Windows page's "Click and scroll on an app icon" section: what a click on the app already
// in front does and what scrolling on a running app's icon does. Each setting offers the choices
// this environment allows, in a picker with the explanation of the choice in effect, and lists
// the withheld ones with their reason; with fewer than two left it shows only that list. At most
// one permission hint follows (the click setting's first), and the footer names the modifier
// clicks outside the sandbox.
//
//     ui::Node section = WindowClickSection{model};
//     WindowClickSection::title(ActiveAppClickAction::hide);   // "Hide the app"
//
// The section keeps no state: every drawing reads the model's settings and environment. Main
// thread.
#pragma once

#include "Moorlane/settings/controls/UnavailableChoices.h"
#include "core/environment/Permission.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/model/ActiveAppClickAction.h"
#include "core/model/IconScrollAction.h"
#include "platform/ui/Node.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class SettingsModel;

struct WindowClickSection {
    std::shared_ptr<SettingsModel> model;
    // Whether the helper link is active; none: the application's link.
    std::optional<bool> helperLinkActive{};

    // One setting's choices: those offered, in case order, and the withheld ones by reason.
    template <class Action> struct Choices {
        std::vector<Action> offered;
        std::vector<UnavailableChoices::Group> withheld;
    };
    static Choices<ActiveAppClickAction> clickChoices(const RuntimeEnvironment &environment,
                                                      bool helperLinkActive);
    static Choices<IconScrollAction> scrollChoices(const RuntimeEnvironment &environment,
                                                   bool helperLinkActive);
    // The one permission the effective choices still wait for, the click setting's first.
    static std::optional<Permission> hintPermission(const RuntimeEnvironment &environment,
                                                    ActiveAppClickAction click,
                                                    IconScrollAction scroll);

    static std::string title(ActiveAppClickAction action);
    static std::string explanation(ActiveAppClickAction action);
    static std::string title(IconScrollAction action);
    static std::string explanation(IconScrollAction action);
    // The section's footer; none in the sandbox.
    static std::optional<std::string> footer(const RuntimeEnvironment &environment);

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane

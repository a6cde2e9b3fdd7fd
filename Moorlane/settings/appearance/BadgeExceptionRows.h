// The applications whose notification badges no dock shows: a row with the "Add App" menu (the
// docks' applications, then any other through an open panel) and one row per hidden application
// with its remove button. Adding and removing go through the settings model, which checks the
// identifiers, keeps the limit, records the step and says what happened in a toast.
//
//     for (ui::Node &row : BadgeExceptionRows{model}.rows()) section.push_back(std::move(row));
//     BadgeExceptionActions::chooseApps = [] { return std::vector<Path>{chosen}; };  // no panel
//
// Both lists are worked out from the current settings on every drawing. Main thread.
#pragma once

#include "Moorlane/settings/model/SettingsModelState.h"
#include "foundation/Path.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moorlane {

class DockSettings;
class SettingsModel;

namespace platform {
class Image;
class Workspace;
struct OpenPanelOptions;
} // namespace platform

using BadgeApp = SettingsModelState::BadgeApp;

struct BadgeExceptionActions {
    BadgeExceptionActions() = delete;

    using ChooseApps = std::function<std::vector<Path>()>;
    // The applications the user picked, in the panel's order; empty when cancelled. Starts as
    // openPanel.
    static ChooseApps chooseApps;

    // The installed platform's modal open panel: applications only, several at once, each
    // chosen as one item, starting in "/Applications". Empty without dialogs or when cancelled.
    static std::vector<Path> openPanel();
    static platform::OpenPanelOptions panelOptions();
};

struct BadgeExceptionRows {
    std::shared_ptr<SettingsModel> model;

    // The "Add App" row, then one row per hidden application.
    std::vector<ui::Node> rows() const;
    ui::Node body() const;
    operator ui::Node() const { return body(); }

    // The hidden identifiers with the names of their installed applications (else the
    // identifier), in the natural order of the names; equal names keep the list's order.
    static std::vector<BadgeApp> hidden(const DockSettings &settings,
                                        const platform::Workspace *workspace);
    // The applications the docks show (each dock's shown list, then the shared list's primary
    // tab, members after their group) with a valid identifier not hidden yet, the first
    // occurrence of each, in the same order.
    static std::vector<BadgeApp> candidates(const DockSettings &settings,
                                            const platform::Workspace *workspace);
    // What the open panel's choices stand for: each bundle's identifier (empty when it has none)
    // and the name of its path.
    static std::vector<BadgeApp> chosenApps(const std::vector<Path> &chosen,
                                            const platform::Workspace *workspace);
    // The installed application's icon, else the generic application icon; none without a
    // workspace.
    static std::shared_ptr<const platform::Image> icon(const std::string &bundleID,
                                                       platform::Workspace *workspace);
    // The name the file viewer shows for the path, without a final ".app".
    static std::string appName(const Path &path, const platform::Workspace *workspace);
};

} // namespace moorlane

// The settings window's guided tour card: under the page while a tour runs, with the step's
// position, title and text and the buttons that move through the tour. The tour's state and
// steps are the settings model's (SettingsModel::startTour and its neighbours).
//
//     model->startTour();
//     ui::Node card = SettingsTourCard{model};      // empty while no tour runs
//
// Main thread.
#pragma once

#include "Moorlane/settings/model/SettingsPage.h"
#include "platform/ui/Node.h"

#include <memory>
#include <vector>

namespace moorlane {

class SettingsModel;
struct SettingsTourStep;

// The steps whose page is offered, in their order: a step of a page the window does not show is
// left out, and the tour's numbering follows what is left.
std::vector<SettingsTourStep> offeredTourSteps(const std::vector<SettingsTourStep> &steps,
                                               const std::vector<SettingsPage> &offered);

struct SettingsTourCard {
    std::shared_ptr<SettingsModel> model;

    static constexpr double maxWidth = 560;
    static constexpr double cornerRadius = 12;

    ui::Node body() const;
    operator ui::Node() const { return body(); }
};

} // namespace moorlane

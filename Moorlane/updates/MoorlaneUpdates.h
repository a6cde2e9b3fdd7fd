// The application's update checker wiring: where its values live (the user defaults, memory only
// in test runs) and how its notices reach the user (the manager's short notice, by no dock and
// without a sound).
//
//     UpdateChecker checker(MoorlaneUpdates::preferences(), moorlaneUpdateTexts, {});
//     checker.notify = MoorlaneUpdates::notices(manager);
//
// Main thread.
#pragma once

#include "Moorlane/updates/MoorlaneUpdateTexts.h"
#include "updates/UpdateChecker.h"

#include <functional>
#include <memory>
#include <string>

namespace moorlane {

class DockManager;

namespace MoorlaneUpdates {

std::unique_ptr<UpdatePreferences> preferences();
std::function<void(std::string)> notices(const std::shared_ptr<DockManager> &manager);

} // namespace MoorlaneUpdates

} // namespace moorlane

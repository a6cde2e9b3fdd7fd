// How one bar event reaches the features' observers: the observers are the non-null barObserver()
// of the features, read again at each delivery, in feature order; for a press the first observer
// that takes it ends the asking.
//
//     if (FeatureCalls::mouseDown(FeatureCalls::observers(features), press)) return;  // taken
#pragma once

#include "Moorlane/kit/DockFeature.h"

#include <memory>
#include <vector>

namespace moorlane::FeatureCalls {

std::vector<BarObserver *> observers(const std::vector<std::shared_ptr<DockFeature>> &features);
// True when an observer took the press; later observers are not asked.
bool mouseDown(const std::vector<BarObserver *> &observers, const BarInteraction &press);

} // namespace moorlane::FeatureCalls

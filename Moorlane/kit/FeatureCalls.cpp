/*
 * Collects the observers the features offer at this moment and passes a press along them until one
 * takes it.
 */
#include "Moorlane/kit/FeatureCalls.h"

namespace moorlane::FeatureCalls {

std::vector<BarObserver *> observers(const std::vector<std::shared_ptr<DockFeature>> &features) {
    // Unowned pointers: the list must not outlive the features or the observers they returned.
    std::vector<BarObserver *> observers;
    for (const auto &feature : features) {
        if (BarObserver *observer = feature->barObserver()) {
            observers.push_back(observer);
        }
    }
    return observers;
}

bool mouseDown(const std::vector<BarObserver *> &observers, const BarInteraction &press) {
    for (BarObserver *observer : observers) {
        if (observer->mouseDown(press)) {
            return true;
        }
    }
    return false;
}

} // namespace moorlane::FeatureCalls

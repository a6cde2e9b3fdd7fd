#include "QuilletUI/QuilletAccessibility.h"

#include <utility>

namespace moorlane {

namespace {

std::function<bool()> &increaseContrastProvider() {
    static std::function<bool()> provider;
    return provider;
}

} // namespace

bool QuilletAccessibility::increaseContrast() {
    const std::function<bool()> &provider = increaseContrastProvider();
    return provider && provider();
}

void QuilletAccessibility::setIncreaseContrast(std::function<bool()> provider) {
    increaseContrastProvider() = std::move(provider);
}

} // namespace moorlane

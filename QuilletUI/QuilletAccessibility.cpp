#include "QuilletUI/QuilletAccessibility.h"

#include <utility>

namespace moorlane {

namespace {

std::function<bool()> &increaseContrastProvider() {
    static std::function<bool()> provider;
    return provider;
}

std::function<bool()> &reduceMotionProvider() {
    static std::function<bool()> provider;
    return provider;
}

std::function<bool()> &reduceTransparencyProvider() {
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

bool QuilletAccessibility::reduceMotion() {
    const std::function<bool()> &provider = reduceMotionProvider();
    return provider && provider();
}

void QuilletAccessibility::setReduceMotion(std::function<bool()> provider) {
    reduceMotionProvider() = std::move(provider);
}

bool QuilletAccessibility::reduceTransparency() {
    const std::function<bool()> &provider = reduceTransparencyProvider();
    return provider && provider();
}

void QuilletAccessibility::setReduceTransparency(std::function<bool()> provider) {
    reduceTransparencyProvider() = std::move(provider);
}

} // namespace moorlane

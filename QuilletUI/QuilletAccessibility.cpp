/*
 * Answers each question from a chosen provider if one is set, otherwise from the installed
 * platform. One static slot per option holds the choice: the setters and ScopedProvider write it,
 * and the getters read it at each call. Reduced transparency has no slot and is asked of the
 * platform directly.
 */
#include "QuilletUI/QuilletAccessibility.h"

#include "platform/InstalledPlatform.h"
#include "platform/Platform.h"
#include "platform/access/Accessibility.h"

#include <utility>

namespace moorlane {

namespace {

// Asked afresh at every call, so that a changed setting shows at the next decision.
bool askPlatform(bool (platform::Accessibility::*option)() const) {
    const platform::Platform *live = platform::installedPlatform();
    return live && live->accessibility && (live->accessibility.get()->*option)();
}

// Returns the slot itself, not a copy, since the setters and ScopedProvider assign through it; an
// empty slot stands for the platform's answer.
QuilletAccessibility::Provider &chosenProvider(QuilletAccessibility::Option option) {
    static QuilletAccessibility::Provider reduceMotion;
    static QuilletAccessibility::Provider increaseContrast;
    return option == QuilletAccessibility::Option::reduceMotion ? reduceMotion : increaseContrast;
}

// The caller gets a copy: a chosen provider handed out here is not replaced by a later set call,
// and a default one keeps asking the platform.
QuilletAccessibility::Provider providerInForce(QuilletAccessibility::Option option) {
    if (const QuilletAccessibility::Provider &chosen = chosenProvider(option)) {
        return chosen;
    }
    if (option == QuilletAccessibility::Option::reduceMotion) {
        return [] { return askPlatform(&platform::Accessibility::reduceMotion); };
    }
    return [] { return askPlatform(&platform::Accessibility::increaseContrast); };
}

} // namespace

bool QuilletAccessibility::increaseContrast() {
    const Provider &chosen = chosenProvider(Option::increaseContrast);
    return chosen ? chosen() : askPlatform(&platform::Accessibility::increaseContrast);
}

bool QuilletAccessibility::reduceMotion() {
    const Provider &chosen = chosenProvider(Option::reduceMotion);
    return chosen ? chosen() : askPlatform(&platform::Accessibility::reduceMotion);
}

QuilletAccessibility::Provider QuilletAccessibility::increaseContrastProvider() {
    return providerInForce(Option::increaseContrast);
}

QuilletAccessibility::Provider QuilletAccessibility::reduceMotionProvider() {
    return providerInForce(Option::reduceMotion);
}

void QuilletAccessibility::setIncreaseContrast(Provider provider) {
    chosenProvider(Option::increaseContrast) = std::move(provider);
}

void QuilletAccessibility::setReduceMotion(Provider provider) {
    chosenProvider(Option::reduceMotion) = std::move(provider);
}

// The exchange saves the old slot content, empty or not, while storing the new one. Nested scopes
// on one option must end in reverse order, or a provider whose scope has ended is put back.
QuilletAccessibility::ScopedProvider::ScopedProvider(Option option, Provider provider)
    : option_(option), previous_(std::exchange(chosenProvider(option), std::move(provider))) {}

QuilletAccessibility::ScopedProvider::~ScopedProvider() {
    chosenProvider(option_) = std::move(previous_);
}

bool QuilletAccessibility::reduceTransparency() {
    return askPlatform(&platform::Accessibility::reduceTransparency);
}

} // namespace moorlane

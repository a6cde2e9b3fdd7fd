#include "QuilletUI/QuilletText.h"

#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <utility>

namespace moorlane {

namespace {

std::shared_ptr<const platform::AppBundle> &chosenBundle() {
    static std::shared_ptr<const platform::AppBundle> chosen;
    return chosen;
}

// The "not found" answer no text can be: a lone U+0001.
constexpr std::string_view missing = "\x01";

} // namespace

const platform::AppBundle *QuilletText::bundle() {
    if (const auto &chosen = chosenBundle()) {
        return chosen.get();
    }
    // The main bundle is the installed record's, found at each use: a test that installs
    // another record reads its bundle, never one that has gone with an earlier record.
    return platform::Platform::current().bundle.get();
}

void QuilletText::setBundle(std::shared_ptr<const platform::AppBundle> bundle) {
    chosenBundle() = std::move(bundle);
}

std::string QuilletText::lookup(std::string_view key) {
    const platform::AppBundle *texts = bundle();
    if (texts == nullptr) {
        return std::string(key);
    }
    std::string text = texts->localizedString(key, missing, "Localizable");
    return text == missing ? std::string(key) : text;
}

QuilletText::ScopedBundle::ScopedBundle(std::shared_ptr<const platform::AppBundle> bundle)
    : previous_(std::exchange(chosenBundle(), std::move(bundle))) {}

QuilletText::ScopedBundle::~ScopedBundle() { chosenBundle() = std::move(previous_); }

} // namespace moorlane

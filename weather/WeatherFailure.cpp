/*
 * Turns weather failures into the text a user reads. Messages worded for the user pass through a
 * replaceable, process-wide localizer, while transport, network and decoding texts are returned as
 * they stand. A mutex guards the localizer, which is copied under the lock and called after its
 * release.
 */
#include "weather/WeatherFailure.h"

#include "platform/Platform.h"
#include "platform/system/AppBundle.h"

#include <mutex>

namespace moorlane {

namespace {

std::mutex localizerMutex;
// Empty means the default lookup in the main bundle.
DockWeatherError::Localizer customLocalizer;

std::string lookUpInMainBundle(std::string_view message) {
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    if (bundle == nullptr) {
        return std::string(message);
    }
    // The message is both the key and the fallback text.
    return bundle->localizedString(message, message, "Localizable");
}

} // namespace

std::string DockWeatherError::localize(std::string_view message) {
    Localizer localizer;
    {
        const std::lock_guard lock(localizerMutex);
        // Because a copy is called, a localizer that has just been replaced may still finish a
        // call on another thread.
        localizer = customLocalizer;
    }
    // Called outside the lock: a localizer may itself set another.
    return localizer ? localizer(message) : lookUpInMainBundle(message);
}

void DockWeatherError::setLocalize(Localizer localizer) {
    const std::lock_guard lock(localizerMutex);
    customLocalizer = std::move(localizer);
}

std::string DockWeatherError::errorDescription() const { return localize(message_); }

std::string_view errorDescription(DockWeatherTransportProblem problem) {
    switch (problem) {
    case DockWeatherTransportProblem::tooLarge:
        return "Weather response was too large";
    case DockWeatherTransportProblem::redirected:
        return "Weather provider redirected unexpectedly";
    case DockWeatherTransportProblem::invalidResponse:
        return "Weather provider returned an invalid response";
    }
    // Reached only by a value outside the enumerators.
    return "Weather provider returned an invalid response";
}

// std::visit needs a matching overload for each alternative, so a new kind of failure that none
// accepts stops the build here.
std::string describe(const WeatherFailure &failure) {
    struct Describer {
        std::string operator()(const WeatherCancelled &) const { return {}; }
        std::string operator()(const DockWeatherError &error) const {
            return error.errorDescription();
        }
        std::string operator()(DockWeatherTransportProblem problem) const {
            return std::string(errorDescription(problem));
        }
        std::string operator()(const platform::UrlError &error) const { return error.description; }
        std::string operator()(const WeatherDecodingFailure &error) const {
            return error.description;
        }
    };
    return std::visit(Describer{}, failure);
}

} // namespace moorlane

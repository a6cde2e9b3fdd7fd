/*
 * Turns a place into a forecast request, and the service's answer into a reading. The request
 * takes its address from a validated location and its identification from a text built once per
 * process. A reply goes through expiry, status, decoding and step selection in that order, and the
 * first of these to fail ends it with a failure value. Apart from the identification text no state
 * is held here: the caller passes in the earlier reading and forecast and receives the new pair.
 */
#include "weather/ForecastExchange.h"

#include "foundation/AsciiCase.h"
#include "foundation/Time.h"
#include "platform/Platform.h"
#include "platform/system/AppBundle.h"
#include "weather/ForecastHost.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace moorlane::ForecastExchange {

namespace {

// "%.2f" in the POSIX locale: rounded to two decimals, a full stop, a minus for negative values
// (-0.001 gives "-0.00").
std::string twoDecimals(double value) {
    // std::to_chars ignores the locale, so a decimal comma cannot slip into the address. A number
    // too long for the buffer comes back as an error and gives an empty text; a coordinate in
    // degrees needs only a few characters.
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::optional<std::string> infoText(const platform::AppBundle *bundle, std::string_view key) {
    if (bundle == nullptr) {
        return std::nullopt;
    }
    const std::optional<nlohmann::json> value = bundle->info(key);
    // A value of another JSON type counts as missing, which also keeps the get below from throwing
    // a type error.
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

// Prefers the shortest period: a step without a one-hour part but with six- and twelve-hour parts
// gives the six-hour one. The pointer refers into the step and is valid only as long as the step
// is.
const Forecast::Period *periodOf(const Forecast::Step &step) {
    if (step.next1Hours) {
        return &*step.next1Hours;
    }
    if (step.next6Hours) {
        return &*step.next6Hours;
    }
    if (step.next12Hours) {
        return &*step.next12Hours;
    }
    return nullptr;
}

} // namespace

std::optional<std::string> address(const DockWeatherLocation &location) {
    if (!location.isValid()) {
        return std::nullopt;
    }
    // A latitude of 59.9139 goes out as 59.91, so places that round to the same hundredths share
    // one address.
    return "https://" + std::string(forecastHost) + std::string(path) +
           "?lat=" + twoDecimals(location.latitude) + "&lon=" + twoDecimals(location.longitude);
}

std::variant<ForecastRequest, DockWeatherError>
request(const DockWeatherLocation &location, const std::optional<std::string> &lastModified) {
    std::optional<std::string> url = address(location);
    if (!url) {
        return DockWeatherError::unavailable("Choose a valid weather location");
    }
    ForecastRequest made{.url = std::move(*url)};
    made.headers.push_back({"User-Agent", userAgent()});
    made.headers.push_back({"Accept", "application/json"});
    if (lastModified) {
        // Byte for byte as the service sent it; never parsed or rewritten.
        made.headers.push_back({"If-Modified-Since", *lastModified});
    }
    return made;
}

// Joins name and version with a slash, then adds in parentheses whichever of site and contact
// passes its check. Without a bundle the result is "Quillet/1.0".
std::string userAgentFrom(const platform::AppBundle *bundle) {
    std::string name = infoText(bundle, "CFBundleExecutable").value_or("");
    if (name.empty()) {
        name = "Quillet";
    }
    const std::string version = infoText(bundle, "CFBundleShortVersionString").value_or("1.0");
    // The maker's addresses are values of the build; what it leaves unset is left out.
    std::optional<std::string> site = infoText(bundle, "MoorlaneWebSite");
    if (site && !startsWithIgnoringASCIICase(*site, "https://")) {
        site.reset();
    }
    std::optional<std::string> contact = infoText(bundle, "MoorlaneSupportEmail");
    // A contact lacking an @, or containing an opening angle bracket, is dropped whole rather than
    // trimmed.
    if (contact &&
        (contact->find('@') == std::string::npos || contact->find('<') != std::string::npos)) {
        contact.reset();
    }
    std::string agent = name + "/" + version;
    if (site && contact) {
        agent += " (" + *site + "; " + *contact + ")";
    } else if (site || contact) {
        agent += " (" + (site ? *site : *contact) + ")";
    }
    return agent;
}

const std::string &userAgent() {
    static std::once_flag once;
    static std::string agent;
    // The first completed call fixes the text for the life of the process, defaults included, so a
    // platform record installed later does not change it. Concurrent first callers wait here until
    // the text is ready.
    std::call_once(once, [] {
        const platform::AppBundle *bundle = nullptr;
        try {
            bundle = platform::Platform::current().bundle.get();
        } catch (const std::logic_error &) {
            // No record installed (a tool or a test without one): the defaults.
        }
        agent = userAgentFrom(bundle);
    });
    return agent;
}

std::optional<double> httpDate(const std::optional<std::string> &text) {
    if (!text) {
        return std::nullopt;
    }
    return parseHTTPDate(*text);
}

std::optional<std::string> keptLastModified(const std::string *text) {
    if (text == nullptr || text->empty() || text->size() > maximumLastModifiedBytes) {
        return std::nullopt;
    }
    for (const char c : *text) {
        // Holds whether char is signed or not: a byte from 0x80 up is either negative, and caught
        // by the first test, or above 0x7e. Line breaks are refused too, so the value cannot split
        // the header it is sent back in.
        if (c < 0x20 || c > 0x7e) {
            return std::nullopt;
        }
    }
    return *text;
}

std::variant<CurrentStep, DockWeatherError> currentStep(const Forecast &forecast, double now) {
    const Forecast::Step *chosen = nullptr;
    double chosenTime = 0;
    double chosenDistance = 0;
    for (const Forecast::Step &step : forecast.timeseries) {
        const std::optional<double> time = parseInternetDateTimeUTC(step.time);
        // A step whose time does not parse is passed over; the others can still be chosen.
        if (!time) {
            continue;
        }
        const double distance = std::fabs(*time - now);
        // Only a strictly nearer step replaces the choice: of two equally near, the earlier in
        // the series stays.
        if (chosen == nullptr || distance < chosenDistance) {
            chosen = &step;
            chosenTime = *time;
            chosenDistance = distance;
        }
    }
    // Written as a negated "less than" so that a distance of exactly 10800 seconds, or one that is
    // not a number, also counts as out of date.
    if (chosen == nullptr || !(chosenDistance < stalenessBound)) {
        return DockWeatherError::unavailable("Weather forecast is out of date");
    }
    if (!std::isfinite(chosen->airTemperature)) {
        return DockWeatherError::unavailable("Weather response is incomplete");
    }
    // The choice rests on time alone: when the nearest step has no period, the result is a failure
    // and no neighbouring step is tried.
    const Forecast::Period *period = periodOf(*chosen);
    if (period == nullptr) {
        return DockWeatherError::unavailable("Weather response is incomplete");
    }
    return CurrentStep{chosenTime, chosen->airTemperature, period->symbolCode};
}

std::variant<Reply, WeatherFailure>
handleReply(const ForecastTransfer &transfer, double now,
            const std::optional<DockWeatherReading> &previousReading,
            const std::shared_ptr<const Forecast> &previousForecast) {
    const ForecastResponse &response = transfer.response;
    // Expiry: the service's date, at least the shortest validity and at most a day ahead.
    const std::optional<std::string> expiresText = response.header("Expires") != nullptr
                                                       ? std::optional(*response.header("Expires"))
                                                       : std::nullopt;
    const double expires = httpDate(expiresText).value_or(now);
    // A missing or unreadable date has become `now`, which gives now + 600. A date 300 seconds
    // ahead is also raised to now + 600, one 7200 ahead is kept, and one 200000 ahead is cut to
    // now + 86400.
    const double expiresAt =
        std::min(std::max(expires, now + shortestValidity), now + longestValidity);

    std::shared_ptr<const Forecast> forecast;
    // A 304 carries no new forecast, so it counts as success only when the earlier one is at hand;
    // otherwise it falls through to the general failure below.
    if (response.status == 304 && previousForecast) {
        forecast = previousForecast;
    } else if (response.status == 200) {
        // Checked before decoding, so an oversized body is never parsed; the number of steps can
        // be checked only afterwards.
        if (transfer.body.size() > URLSessionDockWeatherTransport::maximumBytes) {
            return WeatherFailure(DockWeatherTransportProblem::tooLarge);
        }
        std::variant<Forecast, WeatherFailure> decoded = decodeForecast(transfer.body);
        if (auto *failure = std::get_if<WeatherFailure>(&decoded)) {
            return std::move(*failure);
        }
        auto fresh = std::make_shared<Forecast>(std::move(std::get<Forecast>(decoded)));
        if (fresh->timeseries.size() > maximumForecastEntries) {
            return WeatherFailure(DockWeatherTransportProblem::tooLarge);
        }
        forecast = std::move(fresh);
    } else {
        const std::string_view message = response.status == 203
                                             ? DockWeatherError::providerChangedMessage
                                             : "Weather unavailable. Try again later.";
        return WeatherFailure(DockWeatherError::unavailable(std::string(message)));
    }

    std::optional<std::string> lastModified;
    // A header that is present decides alone: if its text is unusable nothing is kept, even on a
    // 304. Only a 304 without the header carries the earlier value forward.
    if (const std::string *field = response.header("Last-Modified")) {
        lastModified = keptLastModified(field);
    } else if (response.status == 304 && previousReading) {
        lastModified = previousReading->lastModified;
    }

    // Runs for a reused forecast as well, so a 304 can move on to a later step as time passes, or
    // fail once every step is too far from `now`.
    std::variant<CurrentStep, DockWeatherError> step = currentStep(*forecast, now);
    if (auto *error = std::get_if<DockWeatherError>(&step)) {
        return WeatherFailure(std::move(*error));
    }
    CurrentStep &chosen = std::get<CurrentStep>(step);
    // The chosen step holds its own copy of the symbol code, so moving that out leaves the shared
    // forecast untouched.
    return Reply{DockWeatherReading{.temperature = chosen.temperature,
                                    .symbolCode = std::move(chosen.symbolCode),
                                    .forecastTime = chosen.time,
                                    .fetchedAt = now,
                                    .expiresAt = expiresAt,
                                    .lastModified = std::move(lastModified)},
                 std::move(forecast)};
}

} // namespace moorlane::ForecastExchange

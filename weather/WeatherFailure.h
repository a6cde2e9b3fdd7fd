// Every way a weather request can fail, as one value: the caller's cancellation (never shown),
// a failure worded for the user, a refusal of the transport or of the reply, a network failure,
// and a reply that could not be decoded.
//
//     WeatherFailure failure = DockWeatherError::unavailable("Weather unavailable. Try again
//     later."); if (isCancellation(failure)) return; label = describe(failure);   // the user's
//     text
//
// Nothing here throws; the weather client passes failures on as values.
#pragma once

#include "platform/net/UrlError.h"

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace moorlane {

// A failure worded for the user: a full English sentence, translated when it is shown.
class DockWeatherError {
  public:
    static constexpr std::string_view providerChangedMessage =
        "Weather provider changed this API. Update Moorlane.";

    static DockWeatherError unavailable(std::string message) {
        return DockWeatherError(std::move(message));
    }
    const std::string &message() const { return message_; }
    // The message as the user reads it: through `localize`.
    std::string errorDescription() const;

    // Turns an English message into the user's text. The default looks the message up in the
    // main bundle's "Localizable" table and gives the message itself when it has no entry.
    // Process-wide; any thread.
    using Localizer = std::function<std::string(std::string_view)>;
    static std::string localize(std::string_view message);
    // nullptr restores the default.
    static void setLocalize(Localizer localizer);

    bool operator==(const DockWeatherError &) const = default;

  private:
    explicit DockWeatherError(std::string message) : message_(std::move(message)) {}
    std::string message_{};
};

// Refusals of the transport and of reply handling. Their texts are never translated.
enum class DockWeatherTransportProblem { tooLarge, redirected, invalidResponse };
std::string_view errorDescription(DockWeatherTransportProblem problem);

// The caller cancelled: told apart from every other failure and never shown.
struct WeatherCancelled {
    bool operator==(const WeatherCancelled &) const = default;
};

// The reply's JSON could not be read as a forecast.
struct WeatherDecodingFailure {
    std::string description{};
    bool operator==(const WeatherDecodingFailure &) const = default;
};

using WeatherFailure = std::variant<WeatherCancelled, DockWeatherError, DockWeatherTransportProblem,
                                    platform::UrlError, WeatherDecodingFailure>;

inline bool isCancellation(const WeatherFailure &failure) {
    return std::holds_alternative<WeatherCancelled>(failure);
}
// What the user reads for a failure (empty for a cancellation, which is never shown).
std::string describe(const WeatherFailure &failure);

} // namespace moorlane

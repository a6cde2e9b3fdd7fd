/*
 * Checks the texts and the comparison rules of the weather failures, both the localized provider
 * messages and the fixed transport ones. The fixture installs a platform record with a German
 * bundle, so lookups made by DockWeatherError read that table. The localizer set through
 * DockWeatherError::setLocalize outlasts a test body, so the tests that replace it put the default
 * back before they end.
 */
#include "weather/WeatherFailure.h"

#include "platform/Platform.h"
#include "platform/sim/SimulatedAppBundle.h"

#include <gtest/gtest.h>

#include <memory>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A record with only a bundle, whose German table translates one message.
class WeatherFailureTexts : public ::testing::Test {
  protected:
    void SetUp() override {
        auto bundle = std::make_unique<platform::sim::SimulatedAppBundle>(400, 0);
        bundle->setTable("de", "Localizable",
                         {{"Weather unavailable. Try again later.",
                           "Wetter nicht verfügbar. Später erneut versuchen."}});
        bundle->setPreferredLocalizations({"de"});
        // The record is already installed when SetUp runs, since members are built first, so the
        // bundle is in place before a test body looks anything up.
        record.bundle = std::move(bundle);
    }

    // Declared before the guard that uses it, so the record is destroyed after the guard.
    platform::Platform record;
    platform::ScopedPlatform installed{record};
};

TEST_F(WeatherFailureTexts, UnavailableMessagesCompareByTextAndAreLookedUpInTheMainBundle) {
    const auto unavailable = DockWeatherError::unavailable("Weather unavailable. Try again later.");
    // Equality is judged on the message given, whatever translation the bundle would supply.
    EXPECT_EQ(unavailable, DockWeatherError::unavailable("Weather unavailable. Try again later."));
    EXPECT_NE(unavailable, DockWeatherError::unavailable("Weather forecast is out of date"));

    EXPECT_EQ(unavailable.errorDescription(), "Wetter nicht verfügbar. Später erneut versuchen.");
    EXPECT_EQ(describe(unavailable), "Wetter nicht verfügbar. Später erneut versuchen.");
    // No entry: the message itself.
    EXPECT_EQ(DockWeatherError::unavailable("Weather forecast is out of date").errorDescription(),
              "Weather forecast is out of date");
    EXPECT_EQ(DockWeatherError::providerChangedMessage,
              "Weather provider changed this API. Update Moorlane.");
}

TEST_F(WeatherFailureTexts, ASetLocalizerIsUsedUntilTheDefaultIsRestored) {
    DockWeatherError::setLocalize(
        [](std::string_view text) { return "<" + std::string(text) + ">"; });
    EXPECT_EQ(DockWeatherError::unavailable("x").errorDescription(), "<x>");
    DockWeatherError::setLocalize(nullptr);
    // The German table has no entry for "x", so the restored default returns the key unchanged.
    EXPECT_EQ(DockWeatherError::unavailable("x").errorDescription(), "x");
}

TEST_F(WeatherFailureTexts, TransportTextsAreFixedAndNeverTranslated) {
    // A localizer that would change every text it is given shows that the transport texts never
    // pass through it.
    DockWeatherError::setLocalize([](std::string_view) { return std::string("translated"); });
    const std::pair<DockWeatherTransportProblem, const char *> cases[] = {
        {DockWeatherTransportProblem::tooLarge, "Weather response was too large"},
        {DockWeatherTransportProblem::redirected, "Weather provider redirected unexpectedly"},
        {DockWeatherTransportProblem::invalidResponse,
         "Weather provider returned an invalid response"},
    };
    for (const auto &[problem, text] : cases) {
        EXPECT_EQ(errorDescription(problem), text);
        EXPECT_EQ(describe(problem), text);
    }
    DockWeatherError::setLocalize(nullptr);
}

TEST(WeatherFailureKinds, OnlyACancellationCountsAsOne) {
    EXPECT_TRUE(isCancellation(WeatherCancelled{}));
    EXPECT_EQ(describe(WeatherCancelled{}), "");
    // The UrlError is the telling entry: its kind is cancelled, yet only WeatherCancelled counts
    // as a cancellation.
    const WeatherFailure others[] = {
        DockWeatherError::unavailable("Weather unavailable. Try again later."),
        DockWeatherTransportProblem::redirected,
        platform::UrlError{platform::UrlErrorKind::cancelled, "transfer aborted"},
        WeatherDecodingFailure{"properties.timeseries: expected an array"},
    };
    for (const WeatherFailure &failure : others) {
        // The variant index names the failing alternative in the output.
        EXPECT_FALSE(isCancellation(failure)) << failure.index();
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The one strict test of outside web addresses, against a table of good and bad ones, and the
// build's configured address with its legacy key.
#include "Moorlane/legal/PrivacyPolicyURL.h"

#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(PrivacyPolicyURL, ValidatesAddressesStrictly) {
    const std::string longLabel(64, 'a');
    const std::string label63(63, 'a');
    // 2,048 bytes exactly, and one more.
    const std::string base = "https://example.org/";
    const std::string atLimit = base + std::string(2048 - base.size(), 'p');
    const std::string overLimit = atLimit + "p";
    std::string longHost;
    while (longHost.size() < 250) {
        longHost += "abcdefghi.";
    }
    const std::string hostAtLimit = longHost + "org"; // 253 bytes
    longHost += "orgs";

    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"https://example.org", true},
        {"https://example.org?lang=de", true}, // a query right after the host
        {"https://sub.example-site.org/a%20b/c?x=1&y=2", true},
        {"https://xn--bcher-kva.example/", true}, // the ASCII form of a non-ASCII host
        {atLimit, true},
        {"https://" + label63 + ".org/", true},
        {"https://" + hostAtLimit + "/", true},
        {overLimit, false},
        {"http://example.org/privacy", false},
        {"HTTPS://example.org/privacy", false},
        {"ftp://example.org/", false},
        {"https:/example.org/", false},
        {"https://Example.org/", false},
        {"https://example/", false},     // one label
        {"https://192.168.1.1/", false}, // all digits at the end
        {"https://" + longLabel + ".org/", false},
        {"https://-example.org/", false},
        {"https://example-.org/", false},
        {"https://example..org/", false},
        {"https://.example.org/", false},
        {"https://example.org./", false},
        {"https://b\xC3\xBC"
         "cher.example/",
         false}, // non-ASCII letters in the host
        {"https://" + longHost + "/", false},
        {"https://example.org/a b", false},
        {"https://example.org/a\tb", false},
        {"https://example.org/a\xC2\xA0"
         "b",
         false}, // no-break space
        {"https://example.org/a\xE2\x80\xA8"
         "b",
         false}, // line separator
        {"https://example.org/a\x7F"
         "b",
         false},
        {"https://example.org/#top", false},
        {"https://example.org/a\\b", false},
        {"https://user@example.org/", false},
        {"https://user:pw@example.org/", false},
        {"https://example.org:443/", false},
        {"https://example.org:/", false},
        {"https://example.org/%2", false},
        {"https://example.org/%2G", false},
        {"https://example.org/%", false},
        {"https://example.org/\xC3\xA9", false}, // outside ASCII in the path
        {"", false},
        {"https://", false},
    };
    for (const auto &row : cases) {
        const auto url = PrivacyPolicyURL::validated(row.text);
        EXPECT_EQ(url.has_value(), row.valid) << row.text;
        if (url) {
            // Never repaired or rewritten.
            EXPECT_EQ(url->absoluteString(), row.text);
        }
        EXPECT_EQ(PrivacyPolicyURL::validatedValue(nlohmann::json(row.text)).has_value(),
                  row.valid);
    }
    // Only texts are addresses.
    EXPECT_FALSE(PrivacyPolicyURL::validatedValue(nlohmann::json(42)));
    EXPECT_FALSE(
        PrivacyPolicyURL::validatedValue(nlohmann::json::object({{"url", cases[0].text}})));
    EXPECT_FALSE(PrivacyPolicyURL::validatedValue(nlohmann::json()));
}

TEST(PrivacyPolicyURL, TheFirstKeyAloneCountsWhenPresent) {
    SimulatedApplication app;
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    EXPECT_FALSE(PrivacyPolicyURL::configured(bundle));

    bundle.setInfo("DockPrivacyPolicyURL", "https://legacy.example/privacy");
    EXPECT_EQ(PrivacyPolicyURL::configured(bundle)->absoluteString(),
              "https://legacy.example/privacy");

    bundle.setInfo("QuilletPrivacyPolicyURL", "https://maker.example/privacy");
    EXPECT_EQ(PrivacyPolicyURL::configured(bundle)->absoluteString(),
              "https://maker.example/privacy");

    // An invalid first key is not replaced by a valid legacy one.
    bundle.setInfo("QuilletPrivacyPolicyURL", "http://maker.example/privacy");
    EXPECT_FALSE(PrivacyPolicyURL::configured(bundle));
    bundle.setInfo("QuilletPrivacyPolicyURL", 7);
    EXPECT_FALSE(PrivacyPolicyURL::configured(bundle));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

#include "core/model/DockLink.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string acceptedText(const std::string &text) {
    auto url = DockLink::url(text);
    return url ? url->absoluteString() : "<refused>";
}

TEST(DockLink, AcceptsWebAddressesAndStoresTheirExactForm) {
    const struct {
        std::string typed;
        std::string stored;
    } cases[] = {
        {" \t example.com \n", "https://example.com"},
        {"example.com:8080/path?q=1", "https://example.com:8080/path?q=1"},
        {"HTTPS://Example.com/A", "HTTPS://Example.com/A"},
        {"http://example.com", "http://example.com"},
        {"localhost:3000", "https://localhost:3000"},
        {"LocalHost", "https://LocalHost"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"192.168.0.1", "https://192.168.0.1"},
        {"https://\u00e9lan.fr/caf\u00e9", "https://\u00e9lan.fr/caf\u00e9"},
        {"\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444", "https://\u043f\u0440\u0438\u043c"
                                                              "\u0435\u0440.\u0440\u0444"},
        {"a-b.c-d.com", "https://a-b.c-d.com"},
        {std::string(63, 'a') + ".com", "https://" + std::string(63, 'a') + ".com"},
        {"https://[::1]/", "https://[::1]/"},
        {"https://[2001:db8::1]:8080/x", "https://[2001:db8::1]:8080/x"},
        {"https://%65xample.com/a%3Ab", "https://%65xample.com/a%3Ab"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(acceptedText(c.typed), c.stored) << c.typed;
        EXPECT_TRUE(DockLink::isValid(c.stored)) << c.stored;
    }
}

TEST(DockLink, RefusesEverythingButPlainWebAddresses) {
    const std::string refused[] = {
        "",
        " \n ",
        "ftp://example.com",
        "mailto:someone@example.com",
        "javascript:alert(1)",
        "javascript://example.com/%0Aalert(1)",
        "https://intranet",
        "intranet",
        "https://example.com.",
        "https://ex_ample.com",
        "https://user@example.com",
        "https://user:secret@example.com",
        "user:secret@example.com",
        "https://exa mple.com",
        "exa\tmple.com",
        "example.com/\x7f",
        "https://",
        "https:///path",
        "example.com:port",
        "https://" + std::string(64, 'a') + ".com",
        "https://-a.com",
        "https://a-.com",
        "https://a..com",
        "https://" + std::string(250, 'a') + ".com",
        "https://a.b\xff",
        // The host is percent-decoded: a ":" from "%3A" is no IP literal, and would let
        // controls, line breaks and direction overrides into the tile's name.
        "https://%3A/",
        "https://%3A%00/",
        "https://%3A%0A%0D/",
        "https://x%3A%7F/",
        "https://paypal.com%3A443/",
        "https://%3A%E2%80%AEmoc.lapyap/",
        "paypal.com%3A443",
    };
    for (const auto &text : refused) {
        EXPECT_EQ(acceptedText(text), "<refused>") << text;
    }
}

TEST(DockLink, LengthLimitAppliesToTheTrimmedText) {
    const std::string prefix = "https://example.com/";
    const std::string longest = prefix + std::string(DockLink::maxLength - prefix.size(), 'a');
    EXPECT_TRUE(DockLink::url("  " + longest + "  "));
    EXPECT_FALSE(DockLink::url(longest + "a"));
    // The scheme put in front may take the address itself beyond the limit.
    const std::string bare = "example.com/" + std::string(DockLink::maxLength - 12, 'a');
    ASSERT_EQ(bare.size(), DockLink::maxLength);
    const auto url = DockLink::url(bare);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString().size(), DockLink::maxLength + 8);
}

TEST(DockLink, ValidityIsTheExactStoredForm) {
    EXPECT_FALSE(DockLink::isValid(std::nullopt));
    EXPECT_FALSE(DockLink::isValid("example.com"));
    EXPECT_TRUE(DockLink::isValid("https://example.com"));
    EXPECT_FALSE(DockLink::isValid(" https://example.com"));
    EXPECT_FALSE(DockLink::isValid("https://example.com\n"));
}

TEST(DockLink, NameMonogramAndColour) {
    const struct {
        const char *url;
        const char *name;
        const char *monogram;
    } cases[] = {
        {"https://WWW.Example.com/any/path", "example.com", "E"},
        {"https://\u00e9lan.fr", "\u00e9lan.fr", "\u00c9"},
        {"http://[::1]:80", "::1", "1"},
        {"http://[::]", "::", "#"},
        {"https://-.-", "-.-", "#"},
        {"mailto:Ann@Example.com", "mailto:ann@example.com", "M"},
        {"https://www.", "", "#"},
    };
    for (const auto &c : cases) {
        const auto url = Url::parse(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(DockLink::displayName(*url), c.name) << c.url;
        EXPECT_EQ(DockLink::monogram(*url), c.monogram) << c.url;
    }

    const auto example = DockLink::url("www.example.com");
    ASSERT_TRUE(example);
    EXPECT_EQ(DockLink::colorIndex(*example, 8), 6);
    EXPECT_EQ(DockLink::colorIndex(*Url::parse("https://a"), 8), 4);
    EXPECT_EQ(DockLink::colorIndex(*example, 0), 0);
    EXPECT_EQ(DockLink::colorIndex(*example, -3), 0);
    // An empty name hashes to the offset basis.
    EXPECT_EQ(DockLink::colorIndex(*Url::parse("https://www."), 1000),
              static_cast<std::int64_t>(14695981039346656037ull % 1000));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

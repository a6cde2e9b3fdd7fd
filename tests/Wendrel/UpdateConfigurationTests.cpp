/*
 * Checks the rules that decide where updates may come from, starting with the smallest pieces.
 * Host and path are judged on their own, then read from JSON settings as a pair, then joined into
 * an https address; the expected feed address comes from the same pair. Feed entries have rules of
 * their own, with one plain http form let through for the loopback address. The last tests bring
 * this together: the public key must match, and the feed must be the expected one or, in a
 * development build, a loopback one. Refusal shows as false or an empty optional.
 */
#include "Wendrel/UpdateConfiguration.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace moorlane::wendrel {
namespace {
namespace MOORLANE_UNITY_ID {

// Used both as the entry's key and as the expected one, so a test breaks the match by changing one
// side.
constexpr const char *key = "hfOSckpkfBBIRwFlHAFfPwTxkKqu3+EzBINpq6y5xa8=";

TEST(UpdateConfigurationRules, HostsFollowThePlainRule) {
    // Labels hold lower-case letters, digits and inner hyphens, up to 63 characters, and there
    // must be at least two. The last label may contain digits but not consist of them, which rules
    // out numeric addresses.
    const struct {
        std::string host;
        bool valid;
    } cases[] = {
        {"updates.example", true},
        {"a.b", true},
        {"x-1.updates.example", true},
        {"1.example9", true},
        {std::string(63, 'a') + ".example", true},
        {"Updates.example", false},
        {"example", false},
        {"127.0.0.1", false},
        {"updates.123", false},
        {"updates..example", false},
        {".updates.example", false},
        {"updates.example.", false},
        {"-updates.example", false},
        {"updates-.example", false},
        {std::string(64, 'a') + ".example", false},
        {"upd_ates.example", false},
        {"updates.example:443", false},
        {"", false},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(UpdateConfiguration::isValidHost(row.host), row.valid) << row.host;
    }
    // 253 bytes pass, 254 do not.
    std::string longest;
    // Three labels of 63 with their dots make 192; a fourth would reach 256. That leaves 253 - 192
    // - 2 = 59 letters before the final dot and its one-letter label.
    while (longest.size() + 64 <= 253) {
        longest += std::string(63, 'a') + ".";
    }
    longest += std::string(253 - longest.size() - 2, 'b') + ".c";
    ASSERT_EQ(longest.size(), 253U);
    EXPECT_TRUE(UpdateConfiguration::isValidHost(longest));
    EXPECT_FALSE(UpdateConfiguration::isValidHost("a" + longest));
}

TEST(UpdateConfigurationRules, PathsFollowThePlainRule) {
    // Unlike hosts, paths may have capitals. The limit of 200 counts the leading slash, so 199
    // letters pass and 200 do not. Two dots in a row are refused even inside a name.
    const struct {
        std::string path;
        bool valid;
    } cases[] = {
        {"/manifest.txt", true},
        {"/Moorlane/v1/manifest_2-a.txt", true},
        {"/" + std::string(199, 'a'), true},
        {"/" + std::string(200, 'a'), false},
        {"manifest.txt", false},
        {"/moorlane/", false},
        {"/", false},
        {"//manifest.txt", false},
        {"/a//b", false},
        {"/a/../b", false},
        {"/a..b", false},
        {"/a b", false},
        {"/a?b", false},
        {"/a%20b", false},
        {"/a#b", false},
        {"", false},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(UpdateConfiguration::isValidPath(row.path), row.valid) << row.path;
    }
}

TEST(UpdateConfigurationRead, LowerCasesTheHostAndKeepsThePath) {
    const nlohmann::json info = {{"MoorlaneUpdateHost", "Updates.EXAMPLE"},
                                 {"MoorlaneUpdatePath", "/Moorlane/manifest.txt"}};
    // read() lowers the case before it applies the host rule, so a host passes here that
    // isValidHost refuses as written.
    EXPECT_EQ(UpdateConfiguration::read(&info),
              (UpdateConfiguration{"updates.example", "/Moorlane/manifest.txt"}));
    EXPECT_FALSE(UpdateConfiguration::isValidHost("Updates.EXAMPLE"));

    // A number in place of text, a bad path or a missing entry gives no configuration at all, not
    // a half-filled one and not an exception.
    const nlohmann::json missing[] = {
        nlohmann::json::object(),
        {{"MoorlaneUpdateHost", "updates.example"}},
        {{"MoorlaneUpdatePath", "/m.txt"}},
        {{"MoorlaneUpdateHost", 12}, {"MoorlaneUpdatePath", "/m.txt"}},
        {{"MoorlaneUpdateHost", "updates.example"}, {"MoorlaneUpdatePath", "/m/"}},
        {{"MoorlaneUpdateHost", "127.0.0.1"}, {"MoorlaneUpdatePath", "/m.txt"}},
    };
    for (const nlohmann::json &entry : missing) {
        EXPECT_FALSE(UpdateConfiguration::read(&entry)) << entry.dump();
    }
    EXPECT_FALSE(UpdateConfiguration::read(nullptr));
}

TEST(UpdateConfigurationUrl, IsAlwaysHttpsTheHostAndThePath) {
    EXPECT_EQ(UpdateConfiguration::url("updates.example", "/moorlane/manifest.txt"),
              "https://updates.example/moorlane/manifest.txt");
    // Nothing is lowered here: the parts must already be valid as they stand.
    EXPECT_FALSE(UpdateConfiguration::url("Updates.example", "/m.txt"));
    EXPECT_FALSE(UpdateConfiguration::url("updates.example", "m.txt"));
    // The last segment of the path is replaced and the folders before it are kept.
    EXPECT_EQ((UpdateConfiguration{"updates.example", "/a/b/manifest.txt"}.expectedFeedAddress()),
              "https://updates.example/a/b/appcast.xml");
    EXPECT_EQ((UpdateConfiguration{"updates.example", "/manifest.txt"}.expectedFeedAddress()),
              "https://updates.example/appcast.xml");
}

TEST(FeedAddressRules, AcceptsHttpsOnAValidHostAndTheLoopbackDevelopmentAddress) {
    // An https entry may have no port, not even 443, and no user, query or fragment. The http form
    // needs the numeric loopback address and a written port; 1024 and 65535 pass, 80 does not.
    const struct {
        const char *entry;
        bool accepted;
        bool loopback;
    } cases[] = {
        {"https://updates.example/moorlane/appcast.xml", true, false},
        {"http://127.0.0.1:8080/appcast.xml", true, true},
        {"http://127.0.0.1:1024/appcast.xml", true, true},
        {"http://127.0.0.1:65535/appcast.xml", true, true},
        {"http://127.0.0.1/appcast.xml", false, false},
        {"http://127.0.0.1:80/appcast.xml", false, false},
        {"http://127.0.0.2:8080/appcast.xml", false, false},
        {"http://localhost:8080/appcast.xml", false, false},
        {"http://[::1]:8080/appcast.xml", false, false},
        {"http://updates.example/appcast.xml", false, false},
        {"HTTPS://updates.example/appcast.xml", false, false},
        {"https://updates.example:443/appcast.xml", false, false},
        {"https://updates.example/appcast.xml?x=1", false, false},
        {"https://updates.example/appcast.xml#top", false, false},
        {"https://user@updates.example/appcast.xml", false, false},
        {"https://%75pdates.example/appcast.xml", false, false},
        {"https://Updates.example/appcast.xml", false, false},
        {"https://updates.example/", false, false},
        {"https://updates.example/a//b.xml", false, false},
        {"ftp://updates.example/appcast.xml", false, false},
        {"not an address", false, false},
    };
    for (const auto &row : cases) {
        const std::optional<Url> address = FeedAddress::accepted(std::string(row.entry));
        EXPECT_EQ(address.has_value(), row.accepted) << row.entry;
        if (address) {
            EXPECT_EQ(FeedAddress::isLoopback(*address), row.loopback) << row.entry;
        }
    }
    EXPECT_FALSE(FeedAddress::accepted(std::nullopt));
    // The path would be 301 characters with its slash, over the limit of 200.
    EXPECT_FALSE(FeedAddress::accepted("https://updates.example/" + std::string(300, 'a')));
}

TEST(InstallerAvailability, NeedsTheExpectedFeedAndTheBuiltInKeyExactly) {
    const UpdateConfiguration configuration{"updates.example", "/moorlane/manifest.txt"};
    const auto info = [](const char *feed, const char *publicKey) {
        return nlohmann::json{{"UpdaterFeedURL", feed}, {"UpdaterPublicKey", publicKey}};
    };
    const nlohmann::json offered = info("https://updates.example/moorlane/appcast.xml", key);
    EXPECT_TRUE(installerOffered(configuration, &offered, key));
    // The first four differ from the accepted entry in a single value, down to one capital letter;
    // the last two lack one of the keys. The host's case is not evened out here as it is in
    // read().
    const nlohmann::json refused[] = {
        info("https://updates.example/moorlane/Appcast.xml", key),
        info("https://Updates.example/moorlane/appcast.xml", key),
        info("https://updates.example/appcast.xml", key),
        info("https://updates.example/moorlane/appcast.xml", "another key"),
        {{"UpdaterFeedURL", "https://updates.example/moorlane/appcast.xml"}},
        {{"UpdaterPublicKey", key}},
    };
    for (const nlohmann::json &entry : refused) {
        EXPECT_FALSE(installerOffered(configuration, &entry, key)) << entry.dump();
    }
}

TEST(InstallerAvailability, TheDevelopmentFeedCountsOnlyInDevelopmentBuilds) {
    const nlohmann::json development = {{"UpdaterFeedURL", "http://127.0.0.1:8080/appcast.xml"},
                                        {"UpdaterPublicKey", key}};
    const std::optional<Url> feed = developmentFeed(&development, key, true);
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->host(), "127.0.0.1");
    EXPECT_FALSE(developmentFeed(&development, key, false));

    // The development argument is true for both this entry and the next, so the wrong key and the
    // https feed are each refused for their own reason.
    const nlohmann::json otherKey = {{"UpdaterFeedURL", "http://127.0.0.1:8080/appcast.xml"},
                                     {"UpdaterPublicKey", "x"}};
    const nlohmann::json https = {{"UpdaterFeedURL", "https://updates.example/appcast.xml"},
                                  {"UpdaterPublicKey", key}};
    EXPECT_FALSE(developmentFeed(&otherKey, key, true));
    EXPECT_FALSE(developmentFeed(&https, key, true));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::wendrel

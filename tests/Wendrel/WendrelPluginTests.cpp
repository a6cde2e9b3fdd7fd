/*
 * Calls the plug-in's describe, check and writeJSON directly, with everything they need from
 * outside replaced by functions of the test. The fixture builds those seams, signs manifests with
 * its own key and answers requests from a ScriptedTransport, so no network is involved. The
 * transport completes inside send, which lets a test read the reply as soon as check has returned.
 * Most replies are compared as whole strings, so the order of keys, the spacing and the escaping
 * of slashes count too.
 */
#include "Wendrel/UpdateService.h"
#include "Wendrel/WendrelPlugin.h"
#include "tests/Wendrel/WendrelTestKit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace moorlane::wendrel {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::TestSigner;
using testing::validManifestBody;

// Answers every request at once with one scripted result, recording the requests.
class ScriptedTransport final : public UpdateTransport {
  public:
    // The result is kept and copied into each completion, so one transport can answer several
    // checks with the same reply.
    explicit ScriptedTransport(TransportResult result) : result_(std::move(result)) {}
    void send(platform::HttpRequest request,
              std::function<void(TransportResult)> completion) override {
        urls.push_back(request.url);
        completion(result_);
    }
    std::vector<std::string> urls;

  private:
    TransportResult result_;
};

// The host is written with capitals on purpose of the comparison: replies, pinned host and URL are
// all expected in lower case.
const nlohmann::json configuredInfo = {{"MoorlaneUpdateHost", "Updates.Example"},
                                       {"MoorlaneUpdatePath", "/moorlane/manifest.txt"}};

class WendrelPluginTest : public ::testing::Test {
  protected:
    // Seams with the given Info and the fixture's public key. The Info is copied into its
    // function, but the transport function holds this and looks up the member when it is called. A
    // later serve therefore also changes what seams made earlier will get, and the seams must not
    // outlive the fixture.
    WendrelSeams seamsWith(nlohmann::json info) {
        WendrelSeams seams;
        seams.info = [info] { return std::optional<nlohmann::json>(info); };
        seams.transport = [this](const std::string &host) {
            pinnedHosts.push_back(host);
            return transport;
        };
        // Newer than the manifest's usual minimum of 13.0 and older than the 15.1 that
        // AnswersEachOutcome sets.
        seams.systemVersion = [] { return Version3{14, 2, 0}; };
        seams.publicKey = signer.publicKeyText();
        return seams;
    }
    // Replaces the transport, and with it the recorded URLs. The body is signed by the same signer
    // whose key seamsWith hands out, so the signature fits.
    void serve(const nlohmann::json &body, int status = 200) {
        transport = std::make_shared<ScriptedTransport>(TransportResult(
            platform::HttpResponse{status, {}, {}, signer.signedFile(body.dump())}));
    }
    // The one reply of a check, which must come exactly once.
    std::string replyTo(const WendrelSeams &seams, std::string_view request) {
        // The completion writes to this local list by reference, which works because
        // ScriptedTransport answers before check returns.
        std::vector<std::string> replies;
        check(seams, request,
              [&](std::string reply, std::shared_ptr<void>) { replies.push_back(reply); });
        EXPECT_EQ(replies.size(), 1U);
        // A missing reply becomes an empty string, because the expectation above does not stop the
        // test and front on an empty list is undefined.
        return replies.empty() ? "" : replies.front();
    }

    TestSigner signer;
    // Null until a test calls serve or sets it, so that must come before a check which gets as far
    // as the network.
    std::shared_ptr<ScriptedTransport> transport;
    // One entry for each time a transport was asked for, with the host it was asked for.
    std::vector<std::string> pinnedHosts;
};

// offered and otherFeed differ only in the path of the feed: /moorlane/appcast.xml, in the
// manifest's folder, gives an installer, and /appcast.xml does not. The development Info has no
// update host; its plain loopback feed counts only while developmentFeeds is set, and the reply
// then says installerOnly.
TEST_F(WendrelPluginTest, DescribesTheConfigurationByteForByte) {
    const std::string key = signer.publicKeyText();
    nlohmann::json offered = configuredInfo;
    offered["UpdaterFeedURL"] = "https://updates.example/moorlane/appcast.xml";
    offered["UpdaterPublicKey"] = key;
    nlohmann::json otherFeed = offered;
    otherFeed["UpdaterFeedURL"] = "https://updates.example/appcast.xml";
    const nlohmann::json development = {{"UpdaterFeedURL", "http://127.0.0.1:8080/appcast.xml"},
                                        {"UpdaterPublicKey", key}};
    const struct {
        nlohmann::json info;
        bool developmentFeeds;
        const char *text;
    } cases[] = {
        {nlohmann::json::object(), false,
         R"({"configured":false,"userAgent":"Moorlane-UpdateCheck\/1"})"},
        {configuredInfo, false,
         R"({"configured":true,"host":"updates.example","installer":false,)"
         R"("userAgent":"Moorlane-UpdateCheck\/1"})"},
        {offered, false,
         R"({"configured":true,"host":"updates.example","installer":true,)"
         R"("installerCompletion":true,"userAgent":"Moorlane-UpdateCheck\/1"})"},
        {otherFeed, false,
         R"({"configured":true,"host":"updates.example","installer":false,)"
         R"("userAgent":"Moorlane-UpdateCheck\/1"})"},
        {development, true,
         R"({"configured":true,"host":"127.0.0.1","installer":true,"installerCompletion":true,)"
         R"("installerOnly":true,"userAgent":"Moorlane-UpdateCheck\/1"})"},
        {development, false, R"({"configured":false,"userAgent":"Moorlane-UpdateCheck\/1"})"},
    };
    for (const auto &row : cases) {
        WendrelSeams seams = seamsWith(row.info);
        seams.developmentFeeds = row.developmentFeeds;
        EXPECT_EQ(describe(seams), row.text) << row.info.dump();
    }
    // An Info that cannot be read gives the same text as an empty one.
    WendrelSeams unreadable = seamsWith({});
    unreadable.info = [] { return std::optional<nlohmann::json>(); };
    EXPECT_EQ(describe(unreadable),
              R"({"configured":false,"userAgent":"Moorlane-UpdateCheck\/1"})");
}

TEST_F(WendrelPluginTest, AnswersAnAvailableUpdateWithEveryField) {
    serve(validManifestBody());
    const WendrelSeams seams = seamsWith(configuredInfo);
    EXPECT_EQ(
        replyTo(seams, R"({"currentBuild":120})"),
        R"({"build":140,"download":"https:\/\/updates.example\/moorlane\/Moorlane-1.4.0.zip",)"
        R"("host":"updates.example","minimumSystemVersion":"13.0","notes":"Fixes.",)"
        R"("outcome":"available","userAgent":"Moorlane-UpdateCheck\/1","version":"1.4.0"})");
    // Checked before the further checks below, each of which would add an entry.
    EXPECT_EQ(pinnedHosts, std::vector<std::string>{"updates.example"});
    EXPECT_EQ(transport->urls,
              std::vector<std::string>{"https://updates.example/moorlane/manifest.txt"});

    // Asks for the German notes; the unknown member "other" is ignored.
    const nlohmann::json german =
        nlohmann::json::parse(replyTo(seams, R"({"currentBuild":120,"language":"de","other":1})"));
    EXPECT_EQ(german["notes"], "Korrekturen.");
    // With the English notes gone and no language asked for, the notes are empty; the German ones
    // do not step in.
    nlohmann::json withoutEnglish = validManifestBody();
    withoutEnglish["notes"].erase("en");
    serve(withoutEnglish);
    EXPECT_EQ(nlohmann::json::parse(replyTo(seams, R"({"currentBuild":120})"))["notes"], "");
}

// A row with a body is served as a signed manifest and its result is ignored; a row with a null
// body uses its result as the transport's answer. Build 140 against 140 is up to date. A host that
// cannot be found counts as offline, while a refused transport counts as invalid.
TEST_F(WendrelPluginTest, AnswersEachOutcome) {
    nlohmann::json newer = validManifestBody();
    newer["minimumSystemVersion"] = "15.1";
    const struct {
        nlohmann::json body;
        TransportResult result;
        const char *request;
        const char *text;
    } cases[] = {
        {newer, {}, R"({"currentBuild":120})", nullptr},
        {validManifestBody(),
         {},
         R"({"currentBuild":140})",
         R"({"host":"updates.example","outcome":"upToDate","userAgent":"Moorlane-UpdateCheck\/1"})"},
        {{},
         TransportError(platform::UrlError{platform::UrlErrorKind::cannotFindHost, ""}),
         R"({"currentBuild":120})",
         R"({"host":"updates.example","outcome":"offline","reason":"dns",)"
         R"("userAgent":"Moorlane-UpdateCheck\/1"})"},
        {{},
         TransportError(TransportProblem::refused),
         R"({"currentBuild":120})",
         R"({"host":"updates.example","outcome":"invalid","reason":"host",)"
         R"("userAgent":"Moorlane-UpdateCheck\/1"})"},
    };
    for (const auto &row : cases) {
        if (row.body.is_null()) {
            transport = std::make_shared<ScriptedTransport>(row.result);
        } else {
            serve(row.body);
        }
        const std::string text = replyTo(seamsWith(configuredInfo), row.request);
        // The row without a text needs 15.1 while the system is 14.2.0. Only its telling fields
        // are compared; build 140 is still reported.
        if (row.text != nullptr) {
            EXPECT_EQ(text, row.text);
        } else {
            const nlohmann::json reply = nlohmann::json::parse(text);
            EXPECT_EQ(reply["outcome"], "unsupported");
            EXPECT_EQ(reply["minimumSystemVersion"], "15.1");
            EXPECT_EQ(reply["build"], 140);
        }
    }
}

// A good manifest is ready, so a check that got through would answer "available" and leave a URL
// behind. The row "not json" without a configuration shows the order: the missing configuration is
// reported before the request is looked at.
TEST_F(WendrelPluginTest, RefusesBeforeAnyNetworkInTheOrderOfTheCheck) {
    serve(validManifestBody());
    WendrelSeams badKey = seamsWith(configuredInfo);
    badKey.publicKey = "AAAA";
    const struct {
        WendrelSeams seams;
        const char *request;
        const char *text;
    } cases[] = {
        {seamsWith(nlohmann::json::object()), R"({"currentBuild":120})",
         R"({"outcome":"invalid","reason":"notConfigured","userAgent":"Moorlane-UpdateCheck\/1"})"},
        {seamsWith(nlohmann::json::object()), "not json",
         R"({"outcome":"invalid","reason":"notConfigured","userAgent":"Moorlane-UpdateCheck\/1"})"},
        {seamsWith(configuredInfo), R"({"currentBuild":120.0})",
         R"({"host":"updates.example","outcome":"invalid","reason":"ownBuild",)"
         R"("userAgent":"Moorlane-UpdateCheck\/1"})"},
        {seamsWith(configuredInfo), R"({"currentBuild":"120"})", nullptr},
        {seamsWith(configuredInfo), R"({"currentBuild":true})", nullptr},
        {seamsWith(configuredInfo), R"([120])", nullptr},
        {seamsWith(configuredInfo), "\xff", nullptr},
        {badKey, R"({"currentBuild":120})",
         R"({"host":"updates.example","outcome":"invalid","reason":"signature",)"
         R"("userAgent":"Moorlane-UpdateCheck\/1"})"},
    };
    // The text for rows that leave theirs null: a string, a boolean, an array and a byte that is
    // not UTF-8 all count as a missing build number, just as 120.0 does.
    const char *ownBuild = R"({"host":"updates.example","outcome":"invalid","reason":"ownBuild",)"
                           R"("userAgent":"Moorlane-UpdateCheck\/1"})";
    for (const auto &row : cases) {
        EXPECT_EQ(replyTo(row.seams, row.request), row.text != nullptr ? row.text : ownBuild)
            << row.request;
    }
    // Covers the rows above only, as the check with the built-in key comes after it.
    EXPECT_TRUE(transport->urls.empty());
    // The built-in key verifies nothing anyone can sign.
    WendrelSeams builtIn = seamsWith(configuredInfo);
    builtIn.publicKey = builtInPublicKey;
    EXPECT_EQ(nlohmann::json::parse(replyTo(builtIn, R"({"currentBuild":120})"))["reason"],
              "signature");
}

// Keys are sorted at every depth, so a comes before b although it was given second, and y before z
// in the inner object.
TEST(WendrelJsonWriter, SortsKeysWritesCompactlyEscapesSlashesAndRefusesBadText) {
    EXPECT_EQ(writeJSON({{"b", "a/b"}, {"a", 1}, {"c", {{"z", true}, {"y", nullptr}}}}),
              R"({"a":1,"b":"a\/b","c":{"y":null,"z":true}})");
    // The byte C3 opens a two-byte UTF-8 sequence, but "(" cannot continue it. The whole object is
    // then written as "{}", not just without the bad member.
    EXPECT_EQ(writeJSON({{"notes", "\xc3("}}), "{}");
    EXPECT_EQ(writeJSON({{"outcome", "invalid"}, {"reason", "busy"}}),
              R"({"outcome":"invalid","reason":"busy"})");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::wendrel

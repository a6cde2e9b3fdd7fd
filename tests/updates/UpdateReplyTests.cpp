// The strict reading of the update plug-in's texts: check replies, download addresses, versions,
// integers, words, notes and pending-update texts. Nothing is repaired.
#include "updates/UpdateReply.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Twenty characters long, so an address on it starts with 29 characters up to and including the
// first slash of the path; the length cases below are built on that count.
constexpr const char *host = "updates.moorlane.app";

// Starts from a reply that parses as an available offer, so a test names just the field it
// changes. The overrides must be a JSON object, since a merge patch of another kind would replace
// the whole reply, and text that is not JSON throws here.
std::string availableReply(const std::string &overrides) {
    nlohmann::json reply = {{"outcome", "available"},
                            {"version", "1.3"},
                            {"build", 413},
                            {"minimumSystemVersion", "13.0"},
                            {"download", "https://updates.moorlane.app/Moorlane-1.3.zip"},
                            {"notes", "Faster."},
                            {"host", "ignored"}};
    // A null in a merge patch removes the member instead of storing null. An override such as
    // {"build":null} therefore tests a missing field, not a field that holds null.
    reply.merge_patch(nlohmann::json::parse(overrides));
    return reply.dump();
}

// The running build is 412, one below the 413 of the default reply, so that reply is just new
// enough to be an offer.
UpdateResult parsed(const std::string &text) { return UpdateReply::parse(text, host, 412); }

// The default reply also has a "host" member that the offer does not use, which shows that an
// extra member does not spoil a reply.
TEST(UpdateReplyParse, AvailableAndUnsupportedCarryTheOffer) {
    const UpdateResult result = parsed(availableReply("{}"));
    ASSERT_EQ(result.kind, UpdateResult::Kind::available);
    // The ASSERT above leaves the test on another kind, so the offer is not dereferenced when
    // there is none. The reference points into the result, which has to stay alive as long as it
    // is used.
    const UpdateOffer &offer = *result.offer;
    EXPECT_EQ(offer.version, "1.3");
    EXPECT_EQ(offer.build, 413);
    EXPECT_EQ(offer.minimumSystemVersion, "13.0");
    EXPECT_EQ(offer.download.absoluteString(), "https://updates.moorlane.app/Moorlane-1.3.zip");
    EXPECT_EQ(offer.notes, "Faster.");
    // The same fields with the other outcome must give an equal offer, so an unsupported update
    // still tells what was offered.
    EXPECT_EQ(parsed(availableReply(R"({"outcome":"unsupported"})")),
              UpdateResult::unsupported(offer));
    // Notes missing or not a string are empty, not a fault.
    EXPECT_EQ(parsed(availableReply(R"({"notes":null})")).offer->notes, "");
    EXPECT_EQ(parsed(availableReply(R"({"notes":7})")).offer->notes, "");
}

TEST(UpdateReplyParse, EveryBrokenRuleIsAnInvalidReply) {
    // Texts that are not an object or have no known outcome come first; the outcome is matched
    // with its case. The rest differ from a valid reply in one field. Build 412 equals the running
    // one, 413.0 is a floating number although its value is whole, and 18446744073709551615 fits
    // an unsigned 64-bit integer but not a signed one.
    const std::vector<std::string> broken = {
        "", "{}", "[]", R"("available")", "nonsense", R"({"outcome":7})",
        R"({"outcome":"UpToDate"})", R"({"outcome":"uptodate"})", R"({"outcome":"later"})",
        // The offer's fields, one at a time.
        availableReply(R"({"build":412})"), availableReply(R"({"build":"413"})"),
        availableReply(R"({"build":true})"), availableReply(R"({"build":413.5})"),
        availableReply(R"({"build":413.0})"), availableReply(R"({"build":null})"),
        availableReply(R"({"build":18446744073709551615})"),
        availableReply(R"({"version":"1.2.3.4"})"), availableReply(R"({"version":"1..3"})"),
        availableReply(R"({"version":1.3})"), availableReply(R"({"version":null})"),
        availableReply(R"({"minimumSystemVersion":"13.x"})"),
        availableReply(R"({"minimumSystemVersion":null})"),
        availableReply(R"({"download":"http://updates.moorlane.app/M.zip"})"),
        availableReply(R"({"download":null})")};
    for (const std::string &text : broken) {
        EXPECT_EQ(parsed(text), UpdateResult::invalid("reply")) << text;
    }
}

TEST(UpdateReplyParse, OutcomesWithoutOfferTakeTheirReasonAsAWord) {
    // The offer's fields are not checked for this outcome, so a build that is no number does no
    // harm.
    EXPECT_EQ(parsed(R"({"outcome":"upToDate","build":"whatever"})"), UpdateResult::upToDate());
    EXPECT_EQ(parsed(R"({"outcome":"offline","reason":"dns"})"), UpdateResult::offline("dns"));
    EXPECT_EQ(parsed(R"({"outcome":"offline"})"), UpdateResult::offline("reply"));
    // A reason that is not a word is replaced by "reply" while the outcome stays offline; a bad
    // reason does not turn the result into an invalid one.
    EXPECT_EQ(parsed(R"({"outcome":"offline","reason":"dns2"})"), UpdateResult::offline("reply"));
    EXPECT_EQ(parsed(R"({"outcome":"offline","reason":"no_route"})"),
              UpdateResult::offline("reply"));
    EXPECT_EQ(parsed(R"({"outcome":"invalid","reason":"signature"})"),
              UpdateResult::invalid("signature"));
    EXPECT_EQ(parsed(R"({"outcome":"invalid","reason":["x"]})"), UpdateResult::invalid("reply"));
}

// The application's rule is stricter than the plug-in's pinning: replies the plug-in would send
// for such addresses are read as invalid, not repaired.
TEST(UpdateReplyParse, AddressesOnlyThePluginAcceptsAreInvalidReplies) {
    // The dot that starts the last path segment is enough to refuse the address, even in a
    // subfolder.
    EXPECT_EQ(parsed(availableReply(R"({"download":"https://updates.moorlane.app/m/.b.zip"})")),
              UpdateResult::invalid("reply"));
    // The address lies on the very host passed to the parser, so the refusal comes from the host
    // itself: "a.b" is too short to be a plain host.
    const nlohmann::json shortHost = {{"download", "https://a.b/M.zip"}};
    EXPECT_EQ(UpdateReply::parse(availableReply(shortHost.dump()), "a.b", 412),
              UpdateResult::invalid("reply"));
    // The path makes the address 29 + 380 = 409 characters long, above the limit of 400.
    const nlohmann::json longAddress = {
        {"download", "https://updates.moorlane.app/" + std::string(380, 'm')}};
    EXPECT_EQ(parsed(availableReply(longAddress.dump())), UpdateResult::invalid("reply"));
}

// Equal is not enough: with 413 running, 413 is refused and 414 accepted.
TEST(UpdateReplyParse, TheBuildMustBeAboveTheRunningOne) {
    EXPECT_EQ(UpdateReply::parse(availableReply(R"({"build":413})"), host, 413),
              UpdateResult::invalid("reply"));
    EXPECT_EQ(UpdateReply::parse(availableReply(R"({"build":414})"), host, 413).kind,
              UpdateResult::Kind::available);
}

TEST(UpdateReplyValues, PinnedURLAcceptsOnlyAPlainHttpsAddressOnTheHost) {
    struct Case {
        std::string text;
        bool accepted;
    };
    // 29 characters before the path and 371 in it give exactly 400, the longest address accepted;
    // one more letter is refused in the cases below.
    const std::string longPath = "https://updates.moorlane.app/" + std::string(371, 'a');
    // Guards that sum: if the host changed length, the two boundary cases would no longer test the
    // limit.
    ASSERT_EQ(longPath.size(), 400u);
    const std::vector<Case> cases = {
        {"https://updates.moorlane.app/Moorlane-1.3.zip", true},
        {"https://updates.moorlane.app/a/b_c/D-9.e", true},
        {longPath, true},
        {longPath + "a", false},
        {"http://updates.moorlane.app/M.zip", false},
        {"HTTPS://updates.moorlane.app/M.zip", false},
        {"https://other.moorlane.app/M.zip", false},
        {"https://Updates.moorlane.app/M.zip", false},
        {"https://updates.moorlane.app:443/M.zip", false},
        {"https://updates.moorlane.app:/M.zip", false},
        {"https://updates.moorlane.app/M.zip?", false},
        {"https://updates.moorlane.app/M.zip?a=1", false},
        {"https://updates.moorlane.app/M.zip#", false},
        {"https://user@updates.moorlane.app/M.zip", false},
        {"https://user:pw@updates.moorlane.app/M.zip", false},
        {"https://updates.moorlane.app/", false},
        {"https://updates.moorlane.app", false},
        {"https://updates.moorlane.app//M.zip", false},
        {"https://updates.moorlane.app/a/./M.zip", false},
        {"https://updates.moorlane.app/.hidden", false},
        {"https://updates.moorlane.app/M%2Ezip", false},
        {"https://updates.moorlane.app/M zip", false},
        {"https://updates.moorlane.app/M~zip", false},
        {"https://updates%2Emoorlane.app/M.zip", false},
        {"//updates.moorlane.app/M.zip", false},
        {"", false},
    };
    for (const Case &c : cases) {
        const std::optional<Url> url = UpdateReply::pinnedURL(c.text, host);
        EXPECT_EQ(url.has_value(), c.accepted) << c.text;
        if (url) {
            // An accepted address keeps its spelling, so nothing was normalised on the way in.
            EXPECT_EQ(url->absoluteString(), c.text);
        }
    }
    // The host itself must be plain.
    EXPECT_FALSE(UpdateReply::pinnedURL("https://Updates.app/M.zip", "Updates.app"));
    // Address and host agree here as well, so only the rule for plain hosts can refuse it.
    EXPECT_FALSE(UpdateReply::pinnedURL("https://a.b/M.zip", "a.b"));
    EXPECT_TRUE(UpdateReply::pinnedURL("https://127.0.0.1/M.zip", "127.0.0.1"));
}

TEST(UpdateReplyValues, PlainHostsAndDisplayVersions) {
    // 249 letters and ".app" make 253 characters, the longest host accepted; with one more letter
    // it is among the bad ones.
    const std::string longest = std::string(249, 'a') + ".app";
    // The shortest good host has four characters, against three for the refused "a.b". Two dots in
    // a row pass, while a dot at either end does not.
    for (const std::string &good : {std::string("a.bc"), std::string("127.0.0.1"),
                                    std::string("a..b"), std::string("x-y.example"), longest}) {
        EXPECT_TRUE(UpdateReply::isPlainHost(good)) << good;
    }
    for (const std::string &bad :
         {std::string("a.b"), std::string("localhost"), std::string(".abc.de"),
          std::string("abc.de."), std::string("Abc.de"), std::string("ab_c.de"),
          std::string("ab c.de"), std::string("h\xC3\xA9.de"), longest + "p", std::string()}) {
        EXPECT_FALSE(UpdateReply::isPlainHost(bad)) << bad;
    }
    // One to three groups of one to nine digits, with leading zeros allowed. "123456789.0" has
    // nine digits in its first group and passes; the ten of "1234567890" do not.
    for (const char *good : {"1", "1.2", "1.2.3", "01.002.0003", "123456789.0"}) {
        EXPECT_TRUE(UpdateReply::isDisplayVersion(good)) << good;
    }
    for (const char *bad : {"", "1.2.3.4", "1..2", ".1", "1.", "1234567890", "1.a", "1.-2", " 1",
                            "1.2 ", "\xD9\xA1"}) {
        EXPECT_FALSE(UpdateReply::isDisplayVersion(bad)) << bad;
    }
}

TEST(UpdateReplyValues, IntegersAndWords) {
    // The order matters: the first three are integers that fit, and the loop below takes
    // everything from index 3 on as refused. The fourth is one above the largest signed 64-bit
    // value.
    const nlohmann::json values = nlohmann::json::parse(
        R"([7, -7, 9223372036854775807, 9223372036854775808, 7.0, 7.5, "7", true, null])");
    EXPECT_EQ(UpdateReply::integer(&values[0]), 7);
    EXPECT_EQ(UpdateReply::integer(&values[1]), -7);
    EXPECT_EQ(UpdateReply::integer(&values[2]), INT64_MAX);
    for (std::size_t i = 3; i < values.size(); ++i) {
        EXPECT_FALSE(UpdateReply::integer(&values[i])) << values[i].dump();
    }
    // A null pointer gives no value, the same answer as a member of the wrong type.
    EXPECT_FALSE(UpdateReply::integer(nullptr));

    // Forty letters is the longest word; the list of refused words has the same text with one
    // letter more.
    const std::string forty(40, 'x');
    const nlohmann::json words = {"dns", "ownBuild", forty};
    for (const auto &w : words) {
        EXPECT_EQ(UpdateReply::word(&w), w.get<std::string>());
    }
    const nlohmann::json notWords = {"",          forty + "x", "dns1", "no route", "no_route",
                                     "caf\u00e9", 7,           true,   nullptr};
    for (const auto &w : notWords) {
        EXPECT_EQ(UpdateReply::word(&w), "reply") << w.dump();
    }
    EXPECT_EQ(UpdateReply::word(nullptr), "reply");
}

TEST(UpdateReplyValues, PlainTextDropsControlsAndCountsGraphemes) {
    // The literals are split because a hex escape takes in all hex digits that follow: "\x7F"
    // directly before "d" would be read as one longer escape. The line feed stays while the tab
    // and carriage return go, and the zero-width space is kept because it is not a control
    // character.
    EXPECT_EQ(UpdateReply::plainText("a\tb\r\nc\x7F"
                                     "d\xC2\x85"
                                     "e\xE2\x80\x8B"
                                     "f\x01"),
              "ab\ncde\xE2\x80\x8B"
              "f");
    const std::string letters(2500, 'n');
    EXPECT_EQ(UpdateReply::plainText(letters), std::string(2000, 'n'));
    // A family emoji of seven scalars counts as one character.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F"
                               "\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    std::string families;
    for (int i = 0; i < 2001; ++i) {
        families += family;
    }
    const std::string cut = UpdateReply::plainText(families);
    // One family takes 25 bytes, so 2000 of them make 50000 and just the last of the 2001 is cut.
    // Counting scalars would stop after about 285 families and cut one in the middle.
    EXPECT_EQ(cut.size(), family.size() * 2000);
    // Control characters go before the cut, so they take no place of a character kept.
    EXPECT_EQ(UpdateReply::plainText(std::string(10, '\t') + letters).size(), 2000u);
    // Through the reader: a note of 2500 characters comes out as its first 2000.
    const nlohmann::json notes = {{"notes", letters}};
    EXPECT_EQ(parsed(availableReply(notes.dump())).offer->notes.size(), 2000u);
}

TEST(UpdateReplyPending, PendingTextsGiveTheVersionOrClearIt) {
    struct Case {
        const char *text;
        std::optional<std::string> expected;
    };
    // The running version is 1.2 and the running build 412. A pending version equal to the running
    // one gets its build added, as in "1.2 (413)", since the version alone would not tell them
    // apart. The build must be text here, unlike in a check reply: one to nine digits, so
    // "000000413" counts as 413 and a ten-digit one is refused.
    const std::vector<Case> cases = {
        {R"({"version":"1.3","build":"413"})", "1.3"},
        {R"({"version":"1.2","build":"413"})", "1.2 (413)"},
        {R"({"version":"1.3","build":"000000413"})", "1.3"},
        {R"({"version":"1.3","build":413})", std::nullopt},
        {R"({"version":"1.3","build":"412"})", std::nullopt},
        {R"({"version":"1.3","build":"411"})", std::nullopt},
        {R"({"version":"1.3","build":"1234567890"})", std::nullopt},
        {R"({"version":"1.3","build":""})", std::nullopt},
        {R"({"version":"1.3","build":"41a"})", std::nullopt},
        {R"({"version":"1.3.0.1","build":"413"})", std::nullopt},
        {R"({"version":13,"build":"413"})", std::nullopt},
        {R"({"build":"413"})", std::nullopt},
        {"{}", std::nullopt},
        {"[]", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UpdateReply::pendingVersion(c.text, "1.2", 412), c.expected) << c.text;
    }
    // The running build must be known.
    EXPECT_EQ(
        UpdateReply::pendingVersion(R"({"version":"1.3","build":"413"})", "1.2", std::nullopt),
        std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

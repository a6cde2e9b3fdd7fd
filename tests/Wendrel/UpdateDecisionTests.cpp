/*
 * Signs update manifests in memory and checks what UpdateDecision makes of them, with no server
 * involved. The fixture's signer makes the signed file and also supplies the context's public key,
 * so a body edited before signing still passes the signature and its own content decides the
 * result. The fixture tests go through the gates in the order the decision meets them: the split
 * into two parts, the signature, the JSON, the fields, then the current build and the running
 * system. The plain tests after them call the parsing and cleaning functions directly.
 */
#include "Wendrel/UpdateDecision.h"
#include "tests/Wendrel/WendrelTestKit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace moorlane::wendrel {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::contextFor;
using testing::TestSigner;
using testing::validManifestBody;

class UpdateDecisionTest : public ::testing::Test {
  protected:
    // The defaults make an unchanged valid manifest available: build 120 lies under its 140, and
    // system 14.2.0 lies above its minimum of 13.0.0. Signing happens here, after the caller's
    // edits, so an altered body does not trip over the signature.
    UpdateOutcome decideBody(const nlohmann::json &body, std::int64_t currentBuild = 120,
                             Version3 system = {14, 2, 0}) const {
        return UpdateDecision::decide(signer.signedFile(body.dump()),
                                      contextFor(signer, currentBuild, system));
    }
    // Changes one field of an otherwise valid body, so a failure can be put down to that field.
    UpdateOutcome decideWith(const char *key, const nlohmann::json &value) const {
        nlohmann::json body = validManifestBody();
        body[key] = value;
        return decideBody(body);
    }
    UpdateOutcome decideWithout(const char *key) const {
        nlohmann::json body = validManifestBody();
        body.erase(key);
        return decideBody(body);
    }

    // GoogleTest builds a new fixture object for each test, so signatures are not shared between
    // tests.
    TestSigner signer;
};

TEST_F(UpdateDecisionTest, AValidManifestOfANewerBuildIsAvailable) {
    const UpdateOutcome outcome = decideBody(validManifestBody());
    ASSERT_EQ(outcome.kind, UpdateOutcome::Kind::available);
    // The whole manifest is compared, so a field lost or altered on the way fails here even when
    // the kind is right.
    const UpdateManifest expected{"Moorlane",
                                  "1.4.0",
                                  140,
                                  {13, 0, 0},
                                  "https://updates.example/moorlane/Moorlane-1.4.0.zip",
                                  {{"de", "Korrekturen."}, {"en", "Fixes."}}};
    EXPECT_EQ(outcome, UpdateOutcome::available(expected));
}

TEST_F(UpdateDecisionTest, TheFileMustSplitIntoASignatureLineAndABody) {
    const std::string body = validManifestBody().dump();
    const std::string line = Base64::encode(signer.sign(body));
    // One byte either side of 64. Both still encode to proper Base64, so the decoded length is
    // what makes the file a format failure; the signature is not even tried.
    const Bytes sixtyThree(63, 1);
    const Bytes sixtyFive(65, 1);
    // In order: a carriage return left on the signature line, no line feed at all (dump() writes
    // the body on one line), two wrong lengths, a leading space and an empty signature line. The
    // untouched body shows that the split alone is refused.
    const std::string broken[] = {
        line + "\r\n" + body,
        line + body,
        Base64::encode(sixtyThree) + "\n" + body,
        Base64::encode(sixtyFive) + "\n" + body,
        " " + line + "\n" + body,
        "\n" + body,
    };
    for (const std::string &file : broken) {
        EXPECT_EQ(UpdateDecision::decide(file, contextFor(signer)),
                  UpdateOutcome::failed(UpdateFailure::format))
            << file.substr(0, 100);
    }
}

TEST_F(UpdateDecisionTest, TheSignatureCoversExactlyTheBodyUnderTheContextsKey) {
    const std::string body = validManifestBody().dump();
    const std::string file = signer.signedFile(body);
    const TestSigner other;
    // A byte added after signing, the last byte swapped for a space at the same length, and a
    // sound signature by another key. All three split well, so they get past the format gate and
    // fail at the signature.
    const std::string refused[] = {file + "\n", file.substr(0, file.size() - 1) + " ",
                                   other.signedFile(body)};
    for (const std::string &changed : refused) {
        EXPECT_EQ(UpdateDecision::decide(changed, contextFor(signer)),
                  UpdateOutcome::failed(UpdateFailure::signature));
    }
    UpdateContext shortKey = contextFor(signer);
    // A key one byte short has to end as an ordinary signature failure, though the file itself is
    // correctly signed.
    shortKey.publicKey.pop_back();
    EXPECT_EQ(UpdateDecision::decide(file, shortKey),
              UpdateOutcome::failed(UpdateFailure::signature));
    // A trailing line feed that was signed belongs to the body.
    EXPECT_EQ(UpdateDecision::decide(signer.signedFile(body + "\n"), contextFor(signer)).kind,
              UpdateOutcome::Kind::available);
}

TEST_F(UpdateDecisionTest, TheBodyIsReadOnlyAfterTheSignatureVerified) {
    // The bodies are correctly signed, so the JSON gate is reached. Being well-formed is not
    // enough: an array or a bare string is refused as well, because the manifest must be an
    // object, and text after the closing brace is not ignored.
    for (const std::string body : {"[]", "", "\"Moorlane\"", "{", "{\"product\":\"Moorlane\"} x"}) {
        EXPECT_EQ(UpdateDecision::decide(signer.signedFile(body), contextFor(signer)),
                  UpdateOutcome::failed(UpdateFailure::json))
            << body;
    }
    const std::string deep = std::string(129, '[') + std::string(129, ']');
    EXPECT_EQ(UpdateDecision::decide(signer.signedFile(deep), contextFor(signer)),
              UpdateOutcome::failed(UpdateFailure::json));
    // Not JSON and not signed by this key: the signature speaks first.
    EXPECT_EQ(UpdateDecision::decide(TestSigner().signedFile("[]"), contextFor(signer)),
              UpdateOutcome::failed(UpdateFailure::signature));
}

TEST_F(UpdateDecisionTest, EachFieldFailsWithItsReason) {
    const struct {
        const char *key;
        nlohmann::json value;
        UpdateFailure reason;
    } cases[] = {
        {"product", "moorlane", UpdateFailure::product},
        {"product", 1, UpdateFailure::product},
        {"version", "1.2.3.4", UpdateFailure::manifest},
        {"version", "1..2", UpdateFailure::manifest},
        {"version", "1234567890", UpdateFailure::manifest},
        {"version", "1.2a", UpdateFailure::manifest},
        {"version", 1, UpdateFailure::manifest},
        {"notes", {{"en", 3}}, UpdateFailure::manifest},
        {"notes", "Fixes.", UpdateFailure::manifest},
        {"build", 12.0, UpdateFailure::build},
        {"build", "140", UpdateFailure::build},
        {"build", true, UpdateFailure::build},
        {"build", -1, UpdateFailure::build},
        {"build", 18446744073709551615ULL, UpdateFailure::build},
        {"download", 5, UpdateFailure::manifest},
        {"download", "https://updates.example:443/m.zip", UpdateFailure::host},
        {"download", "https://user@updates.example/m.zip", UpdateFailure::host},
        {"download", "https://other.example/m.zip", UpdateFailure::host},
        {"download", "https:///m.zip", UpdateFailure::host},
        {"download", "http://updates.example/m.zip", UpdateFailure::scheme},
        {"download", "https:updates.example/m.zip", UpdateFailure::scheme},
        {"download", "updates.example/m.zip", UpdateFailure::scheme},
        {"download", "https://updates.example", UpdateFailure::manifest},
        {"download", "https://updates.example/m.zip?x=1", UpdateFailure::manifest},
        {"download", "https://updates.example/m.zip#x", UpdateFailure::manifest},
        {"download", "https://updates.example/a%20b.zip", UpdateFailure::manifest},
        {"minimumSystemVersion", "13.a", UpdateFailure::minimumSystemVersion},
        {"minimumSystemVersion", "13..1", UpdateFailure::minimumSystemVersion},
        {"minimumSystemVersion", 13, UpdateFailure::minimumSystemVersion},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(decideWith(row.key, row.value), UpdateOutcome::failed(row.reason))
            << row.key << " " << row.value.dump();
    }
    // A missing field gives the same reason as one of the wrong type. Notes are not in this list:
    // cleanNotes answers a null pointer with an empty map instead of a failure.
    EXPECT_EQ(decideWithout("product"), UpdateOutcome::failed(UpdateFailure::product));
    EXPECT_EQ(decideWithout("version"), UpdateOutcome::failed(UpdateFailure::manifest));
    EXPECT_EQ(decideWithout("build"), UpdateOutcome::failed(UpdateFailure::build));
    EXPECT_EQ(decideWithout("download"), UpdateOutcome::failed(UpdateFailure::manifest));
    EXPECT_EQ(decideWithout("minimumSystemVersion"),
              UpdateOutcome::failed(UpdateFailure::minimumSystemVersion));
    // With all fields missing, the product is the one reported, so it is checked first.
    EXPECT_EQ(decideBody(nlohmann::json::object()), UpdateOutcome::failed(UpdateFailure::product));
}

TEST_F(UpdateDecisionTest, TheFirstFailingFieldDecidesAndAnOldBuildDoesNotHideIt) {
    nlohmann::json body = validManifestBody();
    // Three bad fields at once. The build alone would give build and the download scheme or host,
    // so the reason manifest can come only from the version, which is read before them.
    body["version"] = "x";
    body["build"] = -1;
    body["download"] = "http://other.example/";
    EXPECT_EQ(decideBody(body), UpdateOutcome::failed(UpdateFailure::manifest));
    body = validManifestBody();
    // Build 1 against a current 500 would be up to date if the fields were not all checked first;
    // the unreadable minimum has to win.
    body["build"] = 1;
    body["minimumSystemVersion"] = "";
    EXPECT_EQ(decideBody(body, 500), UpdateOutcome::failed(UpdateFailure::minimumSystemVersion));
}

TEST_F(UpdateDecisionTest, TheDownloadIsPinnedAndWrittenInLowerCase) {
    const UpdateOutcome outcome =
        decideWith("download", "HTTPS://UPDATES.Example/moorlane/Moorlane-1.4.0.zip");
    // Stops the test before the next line reads through an empty manifest.
    ASSERT_TRUE(outcome.manifest);
    // Lower case applies to the scheme and the host. The path keeps its capitals, since a server
    // may tell Moorlane from moorlane there.
    EXPECT_EQ(outcome.manifest->download, "https://updates.example/moorlane/Moorlane-1.4.0.zip");
    // The allowed host is compared without regard to case too. The extra parentheses keep the
    // comma between the template arguments from splitting the macro's arguments.
    EXPECT_EQ(UpdateDecision::pinnedDownload("https://updates.example/A/b.zip", "Updates.Example"),
              (std::variant<std::string, DownloadProblem>("https://updates.example/A/b.zip")));
}

TEST_F(UpdateDecisionTest, DecidesAgainstTheCurrentBuildAndTheRunningSystem) {
    const auto kindFor = [&](std::int64_t currentBuild, Version3 system, const char *minimum) {
        nlohmann::json body = validManifestBody();
        body["minimumSystemVersion"] = minimum;
        return decideBody(body, currentBuild, system).kind;
    };
    using Kind = UpdateOutcome::Kind;
    // Equal builds are up to date even where the system is far too old for the manifest, so the
    // build is compared before the system.
    EXPECT_EQ(kindFor(140, {14, 0, 0}, "99.0"), Kind::upToDate);
    EXPECT_EQ(kindFor(141, {14, 0, 0}, "13.0"), Kind::upToDate);
    // A system equal to the minimum is enough; the next row, one patch step lower, is not.
    EXPECT_EQ(kindFor(139, {14, 2, 1}, "14.2.1"), Kind::available);
    EXPECT_EQ(kindFor(139, {14, 2, 0}, "14.2.1"), Kind::unsupported);
    // A short minimum is filled up with zeros: 14.2 stands for 14.2.0, which 14.1.9 does not
    // reach. The parts are compared from the left, so below 15.0.0 wins over 14.9.9 by its first
    // number.
    EXPECT_EQ(kindFor(139, {14, 1, 9}, "14.2"), Kind::unsupported);
    EXPECT_EQ(kindFor(139, {13, 9, 9}, "14"), Kind::unsupported);
    EXPECT_EQ(kindFor(139, {15, 0, 0}, "14.9.9"), Kind::available);
}

TEST(UpdateDecisionVersions, DisplayVersionsAndSystemVersionsFollowTheirOwnRules) {
    const struct {
        const char *text;
        bool display;
        std::optional<Version3> system;
    } cases[] = {
        {"1", true, Version3{1, 0, 0}},
        {"1.2", true, Version3{1, 2, 0}},
        {"01.002.3", true, Version3{1, 2, 3}},
        {"1.2.3.4", false, Version3{1, 2, 3}},
        {"1234567890", false, Version3{1234567890, 0, 0}},
        {"9223372036854775807", false, Version3{9223372036854775807, 0, 0}},
        {"9223372036854775808", false, std::nullopt},
        {"1.2.3.x", false, std::nullopt},
        {"1.", false, std::nullopt},
        {".1", false, std::nullopt},
        {"", false, std::nullopt},
        {"+1", false, std::nullopt},
        {"1 ", false, std::nullopt},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(UpdateDecision::isDisplayVersion(row.text), row.display) << row.text;
        EXPECT_EQ(UpdateDecision::parseVersion(row.text), row.system) << row.text;
    }
    // A last part of zero is left out of the text, while any other is written.
    EXPECT_EQ((Version3{14, 2, 0}.text()), "14.2");
    EXPECT_EQ((Version3{14, 2, 1}.text()), "14.2.1");
}

TEST(UpdateDecisionIntegers, OnlyJsonIntegersInTheSignedRangeAreExact) {
    // Parsing from text matters: the library picks the number type by how the number is written,
    // and exactInteger goes by that type and not by the value. So 120 passes, while 120.0 and
    // 1.2e2 are the same amount and are refused.
    const auto exact = [](const char *text) {
        const nlohmann::json value = nlohmann::json::parse(text);
        return UpdateDecision::exactInteger(&value);
    };
    EXPECT_EQ(exact("120"), 120);
    EXPECT_EQ(exact("-5"), -5);
    EXPECT_EQ(exact("9223372036854775807"), INT64_MAX);
    // One past the largest signed value; the parser holds it as an unsigned integer, so a plain
    // conversion would turn it negative.
    EXPECT_EQ(exact("9223372036854775808"), std::nullopt);
    EXPECT_EQ(exact("120.0"), std::nullopt);
    EXPECT_EQ(exact("1.2e2"), std::nullopt);
    EXPECT_EQ(exact("1e2"), std::nullopt);
    EXPECT_EQ(exact("true"), std::nullopt);
    EXPECT_EQ(exact("\"120\""), std::nullopt);
    // A null pointer stands for an absent field and gives nullopt as well.
    EXPECT_EQ(UpdateDecision::exactInteger(nullptr), std::nullopt);
}

TEST(UpdateDecisionNotes, AreCleanedCutAndChosenByLanguage) {
    const nlohmann::json notes = {{"en", "Line\none\r\twith\x01 controls\u0085"},
                                  {"de", std::string(2500, 'a')},
                                  {"toolongkey", "dropped"},
                                  {"pt-BR", "Correções"}};
    const auto cleaned = UpdateDecision::cleanNotes(&notes);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->size(), 3U);
    // The line feed stays; the carriage return, the tab and the other controls go without a space
    // in their place, hence "onewith". U+0085 takes two bytes in UTF-8, so a filter for single
    // bytes below 32 would miss it.
    EXPECT_EQ(cleaned->at("en"), "Line\nonewith controls");
    EXPECT_EQ(cleaned->at("de"), std::string(2000, 'a'));
    // Characters are counted as people see them: a letter with its mark is one.
    std::string combined;
    for (int i = 0; i < 2001; ++i) {
        // Each letter is three bytes and two code points. Of 2001 letters 2000 stay, which makes
        // 6000 bytes; a limit on bytes or code points would cut far earlier.
        combined += "e\xcc\x81";
    }
    const nlohmann::json accented = {{"en", combined}};
    EXPECT_EQ(UpdateDecision::cleanNotes(&accented)->at("en").size(), 2000U * 3);
    EXPECT_EQ(UpdateDecision::cleanNotes(nullptr), (std::map<std::string, std::string>{}));

    UpdateManifest manifest;
    manifest.notes = *cleaned;
    EXPECT_EQ(manifest.note("pt-BR"), "Correções");
    // The language has to match exactly: neither the shorter pt nor the capitals of DE find their
    // entry, and both fall back to English.
    EXPECT_EQ(manifest.note("pt"), manifest.note("en"));
    EXPECT_EQ(manifest.note("DE"), manifest.note("en"));
    manifest.notes.erase("en");
    EXPECT_EQ(manifest.note("fr"), "");
}

TEST(UpdateFailureWords, AreTheEighteenReasonsInOrderAndOnlyTheFirstThreeAreOffline) {
    const auto all = allCases<UpdateFailure>();
    // The position in this list decides the kind: indexes 0 to 2, which are dns, unreachable and
    // timeout, are offline and the rest invalid. A reason put in before them would move timeout to
    // index 3 and turn it invalid.
    ASSERT_EQ(all.size(), 18U);
    std::string words;
    for (const UpdateFailure failure : all) {
        words += std::string(rawValue(failure)) + " ";
        EXPECT_EQ(UpdateOutcome::failed(failure).kind, caseIndex(failure) < 3
                                                           ? UpdateOutcome::Kind::offline
                                                           : UpdateOutcome::Kind::invalid);
    }
    // The loop puts a space after each word, so the expected text ends with one too.
    EXPECT_EQ(words, "dns unreachable timeout tls http redirect tooLarge format signature json "
                     "product host scheme build minimumSystemVersion manifest ownBuild "
                     "notConfigured ");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::wendrel

/*
 * Checks the value that a settings read hands back: when its settings may be taken for writing,
 * what text each refusal gives, and how outcomes and whole reads compare. It also checks how
 * coding paths and file errors are worded. No file is opened: readWith builds each read by hand,
 * and refusal turns the throw of requireWritableSettings into text that can be compared.
 */
#include "core/store/SettingsRead.h"

#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Outcome = SettingsRead::Outcome;

// The settings are set apart from the outcome, so a test can pair any outcome with a document or
// with none.
SettingsRead readWith(Outcome outcome, std::optional<DockSettings> settings) {
    const Url file = Url::fileURL("/home/u/.config/Moorlane/settings.tabs-v4.json");
    SettingsRead read{SettingsLocation{file, file, std::nullopt, std::nullopt}, std::move(outcome)};
    read.settings = std::move(settings);
    return read;
}

// Gives "writable" when nothing is thrown, so a read that wrongly hands out its settings shows up
// as a text mismatch. An exception of another type is not caught here and fails the test.
std::string refusal(const SettingsRead &read) {
    try {
        read.requireWritableSettings();
    } catch (const SettingsReadError &error) {
        return error.description();
    }
    return "writable";
}

TEST(SettingsRead, OnlyReadsWithWritableOutcomesGiveTheirSettings) {
    const DockSettings document;
    for (const Outcome &outcome : {Outcome::missing(), Outcome::ready(),
                                   Outcome::migrationPending(), Outcome::upgradePending()}) {
        const SettingsRead read = readWith(outcome, document);
        EXPECT_EQ(read.requireWritableSettings(), document);
        // A writable outcome is not enough by itself: without a document the call throws instead
        // of giving empty settings.
        EXPECT_EQ(refusal(readWith(outcome, std::nullopt)), "No readable settings.");
    }

    // A document carried for showing only still refuses every write.
    const struct {
        Outcome outcome;
        std::string text;
    } refused[] = {
        {Outcome::recoveryRequired("The settings file is damaged."),
         "The settings file is damaged."},
        {Outcome::unsupportedSchema(6),
         "The settings use tabs schema 6 of a later version of Moorlane; they are left as they "
         "are."},
        {Outcome::capacityExceeded(5000000),
         "The settings would be 5000000 bytes; at most 4194304 can be written."},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(refusal(readWith(c.outcome, document)), c.text);
        // The text is the same with and without a document, so the outcome's own reason comes
        // before the general "No readable settings."
        EXPECT_EQ(refusal(readWith(c.outcome, std::nullopt)), c.text);
    }
}

TEST(SettingsRead, OutcomesCarryOnlyTheirOwnPayload) {
    EXPECT_EQ(Outcome::unsupportedSchema(6).version(), 6);
    // The 6 goes to version alone and bytes stays 0. The kind counts in comparisons too, so 6 as a
    // schema and 6 as a size are unequal below.
    EXPECT_EQ(Outcome::unsupportedSchema(6).bytes(), 0);
    EXPECT_EQ(Outcome::capacityExceeded(9).bytes(), 9);
    EXPECT_EQ(Outcome::recoveryRequired("r").reason(), "r");
    EXPECT_NE(Outcome::unsupportedSchema(6), Outcome::capacityExceeded(6));
    EXPECT_NE(Outcome::unsupportedSchema(6), Outcome::unsupportedSchema(7));

    SettingsRead a = readWith(Outcome::ready(), DockSettings());
    SettingsRead b = a;
    EXPECT_EQ(a, b);
    // The outcome and the settings still match after this, so the inequality comes from the audit
    // entry alone.
    b.audit.push_back({"docks[0]", "missing ID supplied deterministically", 0});
    EXPECT_NE(a, b);
}

TEST(SettingsReadIssue, RendersCodingPaths) {
    // An index goes in brackets straight after what precedes it, and a dot comes only before a key
    // that follows something. A path that begins with an index therefore has no leading dot.
    EXPECT_EQ(SettingsReadIssue::renderPath({CodingKey::key("docks"), CodingKey::at(2),
                                             CodingKey::key("items"), CodingKey::at(0)}),
              "docks[2].items[0]");
    EXPECT_EQ(SettingsReadIssue::renderPath({CodingKey::key("docks")}), "docks");
    EXPECT_EQ(SettingsReadIssue::renderPath({CodingKey::at(3), CodingKey::key("id")}), "[3].id");
    EXPECT_EQ(SettingsReadIssue::renderPath({}), "");
}

TEST(SettingsReaderDescribe, WordsFileReadFailuresByTheirCause) {
    EXPECT_EQ(SettingsReader::describe(SettingsStore::FileReadError::opening(ENOENT)),
              "the file does not exist");
    EXPECT_EQ(SettingsReader::describe(SettingsStore::FileReadError::opening(EACCES)),
              "there is no permission to read the file");
    // Errors without wording of their own get the system's message, here in glibc's words, and the
    // number. The number is taken from the constant, as its value differs between platforms.
    EXPECT_EQ(SettingsReader::describe(SettingsStore::FileReadError::opening(ELOOP)),
              "the file could not be read: Too many levels of symbolic links (errno " +
                  std::to_string(ELOOP) + ")");
    EXPECT_EQ(SettingsReader::describe(SettingsStore::FileReadError::reading(EIO)),
              "the file could not be read: Input/output error (errno " + std::to_string(EIO) + ")");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Checks how the bytes of a settings file are sorted by their top-level members, before any
 * settings are decoded from them. SettingsReader::header gives the class and the reason,
 * originalSchema gives the version number found, and SettingsDocumentReader::examine has to give
 * both answers along with the parsed document. These tests work on bytes in memory; the last one
 * makes real files and links to see what counts as present.
 */
#include "core/store/SettingsReader.h"

#include "foundation/Coding.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/foundation/TreeAsJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Header = SettingsReader::Header;
using Kind = Header::Kind;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(SettingsReaderHeader, ClassifiesTheTopLevel) {
    // A version too large to hold becomes this value instead of an error, so it still reads as a
    // tabs document of some later schema. That covers 1e300 and 18446744073709551615, and also
    // 9007199254740992, which is 2^53, from where a double can no longer hold every whole number.
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // The name is judged before the version: {"schemaVersion": 5} is refused for its missing name,
    // and the name "other" settles the class although its version is true. A bare number or text
    // counts as not JSON, while an array is JSON but no object. A "sharedTabs" member without a
    // header is not taken for an older document, unlike "docks" or an empty object.
    const struct {
        const char *text;
        Header expected;
    } cases[] = {
        {"", {Kind::notADocument, "not JSON"}},
        {"{\"schema\":", {Kind::notADocument, "not JSON"}},
        {"5", {Kind::notADocument, "not JSON"}},
        {"\"moorlane-tabs\"", {Kind::notADocument, "not JSON"}},
        {"[1, 2]", {Kind::notADocument, "not a JSON object"}},
        {"{}", {Kind::legacy, ""}},
        {"{\"docks\": [], \"version\": 3}", {Kind::legacy, ""}},
        {"{\"sharedTabs\": {}}", {Kind::unusableTabsHeader, "tab sets without a schema header"}},
        {"{\"schemaVersion\": 5}",
         {Kind::unusableTabsHeader, "the schema name is missing or not text"}},
        {"{\"schema\": null, \"schemaVersion\": 5}",
         {Kind::unusableTabsHeader, "the schema name is missing or not text"}},
        {"{\"schema\": 7}", {Kind::unusableTabsHeader, "the schema name is missing or not text"}},
        {"{\"schema\": \"other\", \"schemaVersion\": true}", {Kind::otherSchema, ""}},
        {"{\"schema\": \"moorlane-tabs\"}",
         {Kind::unusableTabsHeader, "the schema version is missing or not a number"}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": true}",
         {Kind::unusableTabsHeader, "the schema version is missing or not a number"}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": \"5\"}",
         {Kind::unusableTabsHeader, "the schema version is missing or not a number"}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": null}",
         {Kind::unusableTabsHeader, "the schema version is missing or not a number"}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": {\"v\": 5}}",
         {Kind::unusableTabsHeader, "the schema version is missing or not a number"}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 0}",
         {Kind::unusableTabsHeader, "the schema version 0 is not a version number"}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": -1}",
         {Kind::unusableTabsHeader, "the schema version -1 is not a version number"}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 4.5}",
         {Kind::unusableTabsHeader, "the schema version 4.5 is not a version number"}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 5.0}", {Kind::tabs, "", 5}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 6, \"sharedTabs\": 1}",
         {Kind::tabs, "", 6}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 1e300}", {Kind::tabs, "", largest}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 9007199254740992}",
         {Kind::tabs, "", largest}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 18446744073709551615}",
         {Kind::tabs, "", largest}},
        // Only the top level counts; a repeated key keeps its last value.
        {"{\"x\": {\"schema\": \"moorlane-tabs\"}}", {Kind::legacy, ""}},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 4, \"schemaVersion\": \"x\"}",
         {Kind::unusableTabsHeader, "the schema version is missing or not a number"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsReader::header(bytesOf(c.text)), c.expected) << c.text;
    }
}

TEST(SettingsReaderHeader, ANulByteAnywhereMakesTheBytesNotJSON) {
    using namespace std::string_literals;
    const std::string tabs = R"({"schema": "moorlane-tabs", "schemaVersion": 5})";
    const std::string older = R"({"version": 3})";
    // The s suffix keeps a literal's full length. Without it the text would end at the NUL, and
    // the cases would hold only the valid document before it.
    for (const std::string &text :
         {tabs + "\0this is not JSON {{{"s, tabs + "\0"s, older + "\0x"s, "{}\0x"s, "\0"s + tabs,
          R"({"schema": "moorlane-tabs",)" + "\0"s + R"( "schemaVersion": 5})"}) {
        EXPECT_EQ(SettingsReader::header(bytesOf(text)), (Header{Kind::notADocument, "not JSON"}))
            << text;
        // The older document names version 3 before its NUL, yet no number is taken from bytes
        // that are not JSON.
        EXPECT_EQ(SettingsReader::originalSchema(bytesOf(text)), std::nullopt) << text;
    }
}

TEST(SettingsReaderHeader, DeepNestingIsClassifiedWithoutRecursion) {
    std::string deep = "{\"docks\": ";
    // A reader that called itself for each level would need 200000 nested calls and could run out
    // of stack. Only the top-level "docks" key matters for the class.
    deep += std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_EQ(SettingsReader::header(bytesOf(deep)).kind, Kind::legacy);
}

TEST(SettingsReaderHeader, OriginalSchemaIsTheTabsVersionOrTheOlderVersion) {
    // A usable tabs header wins, so the first case gives 4 and not 9. In the last case
    // schemaVersion 0 makes the header unusable, and the older "version" gives 2. A number counts
    // when it is whole, however it is written: 3.0 gives 3, while 3.5 gives nothing.
    const struct {
        const char *text;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 4, \"version\": 9}", 4},
        {"{\"version\": 3}", 3},
        {"{\"version\": 3.0}", 3},
        {"{\"version\": 3.5}", std::nullopt},
        {"{\"version\": \"3\"}", std::nullopt},
        {"{\"version\": {\"major\": 3}}", std::nullopt},
        {"{}", std::nullopt},
        {"[{\"version\": 3}]", std::nullopt},
        {"not json", std::nullopt},
        {"{\"schema\": \"moorlane-tabs\", \"schemaVersion\": 0, \"version\": 2}", 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsReader::originalSchema(bytesOf(c.text)), c.expected) << c.text;
    }
}

// The read path classifies from the parsed document where the bytes parse; every answer is
// the streaming probe's, and the document is there exactly where parseDocument takes the bytes.
TEST(SettingsReaderHeader, ExaminingGivesTheProbesAnswersWithTheDocument) {
    using namespace std::string_literals;
    // Inside the outer object, 127 arrays make 128 levels and 129 make 130. The two texts stand on
    // either side of the 128 levels that the parser's message names as its limit.
    const std::string nested = std::string(127, '[') + std::string(127, ']');
    const std::string tooDeep = std::string(129, '[') + std::string(129, ']');
    const std::vector<std::string> texts = {
        "",
        "5",
        "[1, 2]",
        "{}",
        "\"moorlane-tabs\"",
        "not json",
        "{\"schema\":",
        R"({"sharedTabs": null})",
        R"({"schema": null, "schemaVersion": 5})",
        R"({"schema": "other", "schemaVersion": true})",
        R"({"schema": "moorlane-tabs", "schemaVersion": 5.0, "version": 2})",
        R"({"schema": "moorlane-tabs", "schemaVersion": 0, "version": 2.0})",
        R"({"schema": "moorlane-tabs", "schemaVersion": 4.5})",
        R"({"schema": "moorlane-tabs", "schemaVersion": 18446744073709551615})",
        R"({"schema": "moorlane-tabs", "schemaVersion": -9223372036854775809})",
        R"({"schema": "moorlane-tabs", "schemaVersion": 4, "schemaVersion": "x"})",
        R"({"schema": 1, "schema": "moorlane-tabs", "schemaVersion": [5], "schemaVersion": 5})",
        R"({"version": 3, "version": {"major": 3}})",
        R"({"version": {"a": 1}, "version": 3})",
        R"({"version": 18446744073709551615})",
        R"({"version": -3e0})",
        R"({"x": {"schema": "moorlane-tabs", "schemaVersion": 5}, "docks": []})",
        "\xEF\xBB\xBF{\"version\": 3}",
        R"({"schema": "moorlane-tabs", "schemaVersion": 5, "deep": )" + nested + "}",
        R"({"schema": "moorlane-tabs", "schemaVersion": 5, "deep": )" + tooDeep + "}",
        R"({"version": 2, "deep": )" + tooDeep + "}",
        R"({"schema": "moorlane-tabs", "schemaVersion": 5})" + "\0x"s,
    };
    for (const std::string &text : texts) {
        const Bytes bytes = bytesOf(text);
        const SettingsDocumentReader::Examined examined = SettingsDocumentReader::examine(bytes);
        // The header has to match even for the texts nested too deep to parse, so the class cannot
        // depend on there being a document.
        EXPECT_EQ(examined.header, SettingsReader::header(bytes)) << text;
        EXPECT_EQ(examined.originalSchema, SettingsReader::originalSchema(bytes)) << text;
        // Stays empty when parseDocument throws, and has to equal an absent examined.document. A
        // text that one side takes and the other refuses therefore fails the comparison.
        std::optional<nlohmann::json> parsed;
        try {
            parsed = parseDocument(textOf(bytes));
        } catch (const DecodingError &) {
        }
        EXPECT_EQ(examined.document ? asJson(*examined.document) : std::nullopt, parsed) << text;
    }
}

TEST(SettingsReaderHeader, PresenceCountsEverythingButNothing) {
    namespace fs = std::filesystem;
    // The random ID keeps test runs at the same time from sharing a folder.
    const fs::path folder =
        fs::temp_directory_path() / ("moorlane-presence-" + Uuid::random().text());
    fs::create_directories(folder / "dir");
    fs::create_symlink(folder / "nowhere", folder / "dangling");
    { std::ofstream(folder / "file") << "x"; }
    platform::LinuxFiles files;

    // A failed EXPECT lets the test go on, unlike an ASSERT, so the folder is still removed at the
    // end.
    EXPECT_TRUE(SettingsReader::fileIsPresent(files, folder / "file"));
    EXPECT_TRUE(SettingsReader::fileIsPresent(files, folder / "dir"));
    // The link itself counts, not its target. Following it would make a broken link look like no
    // file at all.
    EXPECT_TRUE(SettingsReader::fileIsPresent(files, folder / "dangling"));
    EXPECT_FALSE(SettingsReader::fileIsPresent(files, folder / "missing"));
    // Nothing can lie below a regular file, and the system reports this with another error than
    // for a missing name. It has to count as absent all the same.
    EXPECT_FALSE(SettingsReader::fileIsPresent(files, folder / "file" / "below"));
    fs::remove_all(folder);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

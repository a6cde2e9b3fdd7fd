// The minimal support report: exactly four text members, keys sorted, pretty-printed, "/" as it
// is and one final line feed; reports differ only in their reference; the system's version from
// os-release and the kernel; the draft's body is the report byte for byte.
#include "Moorlane/support/SupportReport.h"

#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Undoes percent-encoding: "%3A" is read as hexadecimal 58 and becomes ":". A percent sign without
// two characters after it is copied as it is, and two that do not start with a hexadecimal digit
// make std::stoi throw. A "+" stays a "+", so a space encoded that way would show up as a
// difference.
std::string decoded(std::string_view encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            out += static_cast<char>(std::stoi(std::string(encoded.substr(i + 1, 2)), nullptr, 16));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

TEST(SupportReport, FourSortedTextMembersAndOneFinalLineFeed) {
    const Uuid reference = *Uuid::parse("6F1C9A2E-0B7D-4C1E-9E55-3A2B1C0D9E8F");
    const SupportReport report =
        SupportReport::make("1.4", "412", "Debian GNU/Linux 12", reference);
    // The text is spelled out instead of parsed because order, indentation and the closing line
    // feed are what is tested, and parsing would hide all three. The reference goes in through
    // `text()`, so the test assumes nothing about its letter case.
    EXPECT_EQ(report.text, std::string("{\n") +
                               "  \"build\": \"412\",\n"
                               "  \"errorReference\": \"" +
                               reference.text() +
                               "\",\n"
                               "  \"macOS\": \"Debian GNU/Linux 12\",\n"
                               "  \"version\": \"1.4\"\n"
                               "}\n");
    EXPECT_EQ(report.suggestedFileName, "Moorlane Report.txt");
    const Bytes data = report.data();
    EXPECT_EQ(std::string(data.begin(), data.end()), report.text);

    // Missing values are empty texts, and bytes that are not UTF-8 cannot break the report.
    const SupportReport broken = SupportReport::make("", "\xff", "", reference);
    const auto parsed = nlohmann::json::parse(broken.text);
    EXPECT_EQ(parsed.size(), 4U);
    EXPECT_EQ(parsed.at("version"), "");
}

TEST(SupportReport, TwoReportsDifferOnlyInTheirReference) {
    const SupportReport first = SupportReport::make("1.4", "412", "x", Uuid::random());
    const SupportReport second = SupportReport::make("1.4", "412", "x", Uuid::random());
    auto a = nlohmann::json::parse(first.text);
    auto b = nlohmann::json::parse(second.text);
    EXPECT_NE(a.at("errorReference"), b.at("errorReference"));
    // The references are random and have to go before the remaining members can be compared as a
    // whole.
    a.erase("errorReference");
    b.erase("errorReference");
    EXPECT_EQ(a, b);
}

TEST(SupportReport, TheSystemVersionNamesTheReleaseAndTheKernel) {
    struct Case {
        const char *osRelease;
        const char *kernel;
        const char *expected;
    };
    // The kernel follows the release in parentheses, stands alone when there is no PRETTY_NAME,
    // and leaves no empty parentheses when it is missing itself. Backslash escapes are resolved
    // inside double quotes but kept in the bare value, and the quoted row also lacks a final line
    // feed.
    const Case cases[] = {
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "6.1.0-18-amd64", "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"},
        {"PRETTY_NAME='Plain'\n", "", "Plain"},
        {"PRETTY_NAME=Bare \\\"word\\\"\n", "5.4", "Bare \\\"word\\\" (5.4)"},
        {"PRETTY_NAME=\"Quoted \\\"word\\\"\"", "5.4", "Quoted \"word\" (5.4)"},
        {"ID=arch\n", "6.7.1", "6.7.1"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SupportReport::systemVersion(c.osRelease, c.kernel), c.expected) << c.osRelease;
    }
}

TEST(SupportReport, TheDraftCarriesTheReviewedTextAsItsBody) {
    const SimulatedApplication app;
    // "&", "=" and "?" would cut the body short or start another field if they reached the address
    // unencoded.
    const SupportReport report = SupportReport::make("1.4", "4&12", "a=b?c", Uuid::random());
    // Without a recipient there is no draft at all.
    EXPECT_FALSE(SupportReport::emailDraftURL(report, ""));
    const auto url = SupportReport::emailDraftURL(report, "support@maker.test");
    ASSERT_TRUE(url);
    const std::string address = url->absoluteString();
    ASSERT_TRUE(
        address.starts_with("mailto:support@maker.test?subject=Moorlane%3A%20Support&body="))
        << address;
    const std::string body = address.substr(address.find("&body=") + 6);
    // The report contains line feeds and spaces besides the characters chosen above, so finding
    // none of them shows that the body was encoded throughout.
    EXPECT_EQ(body.find_first_of("&=?\n "), std::string::npos);
    EXPECT_EQ(decoded(body), report.text);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The legal documents' language rule, loading under the size cap, the addresses a document may
// open, and the sheet's size rules.
#include "Moorlane/legal/LegalDocument.h"
#include "Moorlane/legal/LegalDocumentViews.h"

#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// The code is split at hyphens and its first non-empty part must equal "de" in any case. So "-de"
// is German, while "deu" is no match, "de_DE" stays one part because an underscore does not split,
// and the region in "en-DE" does not count.
TEST(LegalDocumentContent, ChoosesGermanOnlyForGermanCodes) {
    const struct {
        const char *code;
        const char *language;
    } cases[] = {
        {"de", "de"},  {"DE", "de"},    {"de-AT", "de"}, {"De-ch", "de"},
        {"-de", "de"}, {"de_DE", "en"}, {"en", "en"},    {"fr", "en"},
        {"", "en"},    {"deu", "en"},   {"en-DE", "en"},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(LegalDocumentContent::language(row.code), row.language) << row.code;
    }
}

TEST(LegalDocumentContent, DocumentsHaveRawValuesAndTitles) {
    SimulatedApplication app;
    EXPECT_EQ(rawValue(LegalDocument::privacy), "privacy");
    EXPECT_EQ(rawValue(LegalDocument::terms), "terms");
    EXPECT_EQ(legalDocumentTitle(LegalDocument::privacy), "Privacy Policy");
    EXPECT_EQ(legalDocumentTitle(LegalDocument::terms), "Terms and License Conditions");
    // The part after the colon must equal a document's raw value exactly, including case, so
    // "Terms" leads nowhere.
    EXPECT_EQ(LegalDocumentContent::internalLink("quillet-legal:terms"), LegalDocument::terms);
    EXPECT_EQ(LegalDocumentContent::internalLink("quillet-legal:privacy"), LegalDocument::privacy);
    EXPECT_EQ(LegalDocumentContent::internalLink("quillet-legal:Terms"), std::nullopt);
}

// Lays out documents as load expects them, at Legal/<language>/<name> below the resources folder,
// inside the simulated application's temporary folder.
struct LegalLoadTest : ::testing::Test {
    Path resources() const { return app.temp.path() / "Resources"; }
    void write(const char *language, const char *name, const std::string &bytes) {
        const Path folder = resources() / "Legal" / language;
        std::filesystem::create_directories(folder);
        // Binary mode keeps the byte count exact, which the size cap cases depend on. The stream
        // is a temporary, so the file is flushed and closed before any load reads it.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // A document of exactly `size` bytes.
    static std::string documentOf(std::size_t size) {
        // The upper-case HEAD checks that the tag is found in any case, since a document without a
        // head is refused.
        std::string text = "<html><HEAD></head><body><p>";
        const std::string end = "</p></body></html>";
        // The fixed markup takes 46 bytes, so a size of 100 gets 54 letters. A size below 46 would
        // wrap the unsigned subtraction and make the string constructor throw.
        text += std::string(size - text.size() - end.size(), 'x');
        return text + end;
    }
    SimulatedApplication app;
};

// Each refused file breaks one rule: one byte over the cap, no head, or invalid UTF-8. A refused
// English file is not replaced by the German one, although German terms that load are present.
TEST_F(LegalLoadTest, LoadsUnderTheCapWithAHead) {
    write("de", "terms.html", documentOf(LegalDocumentContent::maxBytes));
    write("en", "terms.html", documentOf(LegalDocumentContent::maxBytes + 1));
    write("en", "privacy.html", "<html><body><p>no head</p></body></html>");
    write("de", "privacy.html", "<html><head></head><body>\xff</body></html>");

    const auto exact = LegalDocumentContent::load(LegalDocument::terms, "de-DE", resources());
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), LegalDocumentContent::maxBytes);
    EXPECT_FALSE(LegalDocumentContent::load(LegalDocument::terms, "en", resources()));
    EXPECT_FALSE(LegalDocumentContent::load(LegalDocument::privacy, "en", resources()));
    EXPECT_FALSE(
        LegalDocumentContent::load(LegalDocument::privacy, "de", resources())); // not UTF-8
    // The German terms loaded above, so these two refusals come from the resources argument alone:
    // none given, or a folder with no Legal folder directly in it.
    EXPECT_FALSE(LegalDocumentContent::load(LegalDocument::terms, "de", std::nullopt));
    EXPECT_FALSE(LegalDocumentContent::load(LegalDocument::terms, "de", app.temp.path()));
    // A folder where the file should be.
    std::filesystem::create_directories(resources() / "Legal/fr");
    // The file has to go first, because a directory cannot be created where a regular file already
    // stands.
    std::filesystem::remove(resources() / "Legal/de/terms.html");
    std::filesystem::create_directories(resources() / "Legal/de/terms.html");
    EXPECT_FALSE(LegalDocumentContent::load(LegalDocument::terms, "de", resources()));
}

// Web addresses need lower-case "https" and a lower-case host without a user; unlike
// PrivacyPolicyURL::validated, a fragment is allowed. Mail addresses take one recipient, no query,
// and a dotted domain whose last label has more than one letter, so "maker.e" fails.
TEST(LegalDocumentContent, OpensOutsideAddressesOnlyOnAClickAndWhenValid) {
    const struct {
        const char *address;
        bool opens;
    } cases[] = {
        {"https://example.org/privacy", true},
        {"https://example.org/privacy#contact", true}, // the fragment is kept
        {"https://example.org/#", true},
        {"http://example.org/privacy", false},
        {"HTTPS://example.org/privacy", false},
        {"https://Example.org/", false},
        {"https://user@example.org/", false},
        {"mailto:privacy@maker.example", true},
        {"mailto:first.last+tag@mail.maker-site.example", true},
        {"mailto:privacy@maker.example?subject=Hi", false},
        {"mailto:a@b.example,c@d.example", false},
        {"mailto:privacy@maker", false},
        {"mailto:privacy@maker.e", false},
        {"MAILTO:privacy@maker.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"quillet-legal:terms", false},
        {"#top", false},
    };
    for (const auto &row : cases) {
        const auto url = Url::parse(row.address);
        // Every row must parse, so that a refusal below is the decision of externalURL and not of
        // the parser.
        ASSERT_TRUE(url) << row.address;
        const auto opened = LegalDocumentContent::externalURL(*url, true);
        EXPECT_EQ(opened.has_value(), row.opens) << row.address;
        if (opened) {
            EXPECT_EQ(opened->absoluteString(), row.address);
        }
        // Never without the user's own action.
        EXPECT_FALSE(LegalDocumentContent::externalURL(*url, false)) << row.address;
    }
}

// Fitting takes 40 points off each dimension of the window's content, then keeps the result
// between 480 x 320 and 720 x 620. A 600 x 400 window gives 560 x 360; 300 x 200 would give 260 x
// 160 and is raised to the minimum. Without a window, or with fixed sizing, the size is 720 x 620.
TEST(LegalDocumentSheetSize, FixedOrFittedToTheKeyWindow) {
    using enum LegalDocumentSheetSizing;
    const struct {
        LegalDocumentSheetSizing sizing;
        std::optional<Size> content;
        Size size;
    } cases[] = {
        {fitWindow, Size{1000, 900}, {720, 620}}, {fitWindow, Size{600, 400}, {560, 360}},
        {fitWindow, Size{300, 200}, {480, 320}},  {fitWindow, std::nullopt, {720, 620}},
        {fixed, Size{600, 400}, {720, 620}},      {fixed, std::nullopt, {720, 620}},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(legalDocumentSheetSize(row.sizing, row.content), row.size);
    }
}

TEST(LegalDocumentLink, KeepsOnlyAValidAddressAndOnlyForThePrivacyPolicy) {
    SimulatedApplication app;
    const auto good = Url::parse("https://maker.example/privacy");
    const auto bad = Url::parse("http://maker.example/privacy");

    // The address is valid here, so its absence below is due to the document being the terms. The
    // accessibility label keeps the document's title even when the visible title is "Open".
    const LegalDocumentLink terms(LegalDocument::terms, "Open", good);
    EXPECT_EQ(terms.title(), "Open");
    EXPECT_EQ(terms.accessibilityLabel(), "Terms and License Conditions");
    EXPECT_FALSE(terms.onlineURL());
    EXPECT_FALSE(LegalDocumentLink(LegalDocument::privacy, {}, bad).onlineURL());
    EXPECT_EQ(LegalDocumentLink(LegalDocument::privacy, {}, good).onlineURL(), good);
    EXPECT_EQ(LegalDocumentLink(LegalDocument::privacy).title(), "Privacy Policy");

    const LegalDocumentLink policy =
        privacyPolicyLink("Open", good, LegalDocumentSheetSizing::fitWindow);
    EXPECT_EQ(policy.document(), LegalDocument::privacy);
    EXPECT_EQ(policy.title(), "Open");
    EXPECT_EQ(policy.accessibilityLabel(), "Privacy Policy");
    EXPECT_EQ(policy.onlineURL(), good);
    EXPECT_EQ(policy.sizing(), LegalDocumentSheetSizing::fitWindow);
    // The helper applies the same address check as the constructor, and without a title of its own
    // it shows the document's.
    EXPECT_FALSE(privacyPolicyLink({}, bad).onlineURL());
    EXPECT_EQ(privacyPolicyLink().title(), "Privacy Policy");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

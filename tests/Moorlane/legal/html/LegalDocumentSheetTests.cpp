// The legal document sheet's model as the buttons and links drive it: the language switch, internal
// links, anchors, outside addresses on click, the website button, the missing-document text and
// closing.
#include "Moorlane/legal/LegalDocumentViews.h"
#include "tests/Moorlane/legal/html/LegalSheetFixture.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Outcome = LegalDocumentSheet::LinkOutcome;
using testing::LegalSheetTest;

TEST_F(LegalSheetTest, LinksSwitchDocumentsJumpToAnchorsAndOpenOnlyValidAddresses) {
    LegalDocumentLink link(LegalDocument::privacy, "Open",
                           Url::parse("https://maker.example/privacy"));
    EXPECT_FALSE(link.presented());
    LegalDocumentSheet &sheet = link.open(Size{600, 400});
    EXPECT_TRUE(link.presented());
    EXPECT_EQ(sheet.size(), (Size{720, 620})); // fixed sizing ignores the window
    EXPECT_EQ(sheet.language(), "en");
    EXPECT_EQ(sheet.title(), "Privacy Policy");
    EXPECT_EQ(sheet.contentIdentity(), "en-privacy");
    ASSERT_NE(sheet.content(), nullptr);
    EXPECT_EQ(sheet.websiteButtonTitle(), "Privacy Policy on the Website");

    EXPECT_EQ(sheet.clickLink("#end"), Outcome::selectedAnchor);
    EXPECT_EQ(sheet.selectedOffset(), sheet.content()->anchors.at("end"));
    // An anchor that is missing, or one at the very end of the text, does nothing.
    EXPECT_EQ(sheet.clickLink("#gone"), Outcome::nothing);
    EXPECT_EQ(sheet.content()->anchors.at("last"), sheet.content()->text.length());
    EXPECT_EQ(sheet.clickLink("#last"), Outcome::nothing);

    EXPECT_EQ(sheet.clickLink("https://maker.example/more"), Outcome::opened);
    EXPECT_EQ(sheet.clickLink("mailto:help@maker.example"), Outcome::opened);
    EXPECT_EQ(sheet.clickLink("http://maker.example/"), Outcome::nothing);
    EXPECT_EQ(sheet.clickLink("file:///etc/passwd"), Outcome::nothing);
    EXPECT_EQ(sheet.clickLink("not a url"), Outcome::nothing);
    EXPECT_TRUE(sheet.openWebsite());
    EXPECT_EQ(app.openedURLs(),
              (std::vector<std::string>{"https://maker.example/more", "mailto:help@maker.example",
                                        "https://maker.example/privacy"}));

    // An internal link keeps the language; the terms have no website button.
    EXPECT_EQ(sheet.clickLink("quillet-legal:terms"), Outcome::switchedDocument);
    EXPECT_EQ(sheet.document(), LegalDocument::terms);
    EXPECT_EQ(sheet.title(), "Terms and License Conditions");
    EXPECT_EQ(shown(sheet), "Terms EN\nback\n");
    EXPECT_EQ(sheet.websiteButtonTitle(), std::nullopt);
    EXPECT_FALSE(sheet.openWebsite());
    EXPECT_EQ(sheet.clickLink("quillet-legal:privacy"), Outcome::switchedDocument);
    EXPECT_EQ(sheet.websiteButtonTitle(), "Privacy Policy on the Website");

    sheet.pressEscape();
    EXPECT_TRUE(sheet.isClosed());
    EXPECT_FALSE(link.presented());
}

TEST_F(LegalSheetTest, TheLanguageSwitchKeepsTheDocumentAndAMissingFileSaysWhomToAsk) {
    bundle().setInfo("MoorlaneSupportEmail", "support@maker.test");
    bundle().setPreferredLocalizations({"de"});
    LegalDocumentLink link(LegalDocument::terms, {}, {}, LegalDocumentSheetSizing::fitWindow);
    LegalDocumentSheet &sheet = link.open(Size{600, 400});
    EXPECT_EQ(link.sheetSize(), (Size{560, 360}));
    EXPECT_EQ(sheet.language(), "de");
    EXPECT_EQ(shown(sheet), "Bedingungen\n");

    sheet.setLanguage("en");
    EXPECT_EQ(sheet.contentIdentity(), "en-terms");
    EXPECT_EQ(shown(sheet), "Terms EN\nback\n");
    // No German privacy policy: the missing-document text, with the header still usable.
    EXPECT_EQ(sheet.clickLink("quillet-legal:privacy"), Outcome::switchedDocument);
    sheet.setLanguage("de-CH");
    EXPECT_EQ(sheet.contentIdentity(), "de-privacy");
    EXPECT_EQ(sheet.content(), nullptr);
    EXPECT_EQ(shown(sheet),
              "This document is missing from this app. Please contact support@maker.test.");
    sheet.setLanguage("en");
    EXPECT_EQ(shown(sheet).substr(0, 11), "Privacy EN\n");

    EXPECT_EQ(LegalDocumentSheet::languageChoices()[0],
              (std::pair<std::string, std::string>{"Deutsch", "de"}));
    EXPECT_EQ(LegalDocumentSheet::languageChoices()[1],
              (std::pair<std::string, std::string>{"English", "en"}));
    EXPECT_EQ(LegalDocumentSheet::languageAccessibilityLabel(), "Document Language");
    EXPECT_EQ(LegalDocumentSheet::closeButtonTitle(), "Close Document");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// The legal document sheet's model as the buttons and links drive it: the language switch, internal
// links, anchors, outside addresses on click, the website button, the missing-document text and
// closing.
#include "Moorlane/legal/LegalDocumentViews.h"
#include "Moorlane/legal/LegalHtmlParser.h"
#include "Moorlane/legal/html/LibxmlHtml.h"

#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Outcome = LegalDocumentSheet::LinkOutcome;

struct LegalSheetTest : ::testing::Test {
    LegalSheetTest() {
        LegalHtmlParser::install(&parseLegalHtmlBody);
        bundle().setBundlePath(app.temp.path() / "Moorlane.app");
        write("en", "privacy",
              "<h1 id=\"top\">Privacy EN</h1><p><a href=\"#end\">to end</a> "
              "<a href=\"#gone\">gone</a> <a href=\"#last\">last</a> "
              "<a href=\"quillet-legal:terms\">terms</a> "
              "<a href=\"https://maker.example/more\">more</a> "
              "<a href=\"mailto:help@maker.example\">mail</a></p>"
              "<p id=\"end\">End</p><span id=\"last\"></span>");
        write("en", "terms", "<h1>Terms EN</h1><p><a href=\"quillet-legal:privacy\">back</a></p>");
        write("de", "terms", "<h1>Bedingungen</h1>");
    }
    ~LegalSheetTest() override { LegalHtmlParser::install(nullptr); }

    platform::sim::SimulatedAppBundle &bundle() {
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }
    void write(const char *language, const char *name, const std::string &body) {
        const Path folder = bundle().resourcesPath() / "Legal" / language;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (std::string(name) + ".html"))
            << "<!DOCTYPE html><html><head></head><body>" << body << "</body></html>";
    }
    static std::string shown(const LegalDocumentSheet &sheet) {
        return sheet.content() ? sheet.content()->text.string() : sheet.missingText();
    }

    SimulatedApplication app;
};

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

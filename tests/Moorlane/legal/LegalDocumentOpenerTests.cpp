// The settings window's legal buttons: each press opens the document's sheet at the fixed size,
// the privacy policy with its online address only when the bundle configures a valid HTTPS one,
// the terms never with one.
#include "Moorlane/legal/LegalDocumentOpener.h"

#include "Moorlane/legal/LegalDocumentViews.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(LegalDocumentOpener, EachPressOpensTheShippedDocumentWithAValidAddressOnly) {
    SimulatedApplication app;
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    struct Case {
        const char *configured;
        std::optional<std::string> online;
    };
    const Case cases[] = {{"https://maker.test/privacy", "https://maker.test/privacy"},
                          {"http://maker.test/privacy", std::nullopt},
                          {"", std::nullopt}};
    for (const Case &c : cases) {
        bundle.setInfo("QuilletPrivacyPolicyURL", c.configured);
        LegalDocumentLink &link = LegalDocumentOpener::open(LegalDocument::privacy);
        EXPECT_TRUE(link.presented()) << c.configured;
        EXPECT_EQ(link.document(), LegalDocument::privacy);
        EXPECT_EQ(link.sheetSize(), LegalDocumentSheet::fixedSize);
        EXPECT_EQ(link.onlineURL() ? std::optional(link.onlineURL()->absoluteString())
                                   : std::nullopt,
                  c.online)
            << c.configured;
    }
    LegalDocumentLink &terms = LegalDocumentOpener::open(LegalDocument::terms);
    EXPECT_EQ(LegalDocumentOpener::last(), &terms);
    EXPECT_TRUE(terms.presented());
    EXPECT_EQ(terms.document(), LegalDocument::terms);
    EXPECT_FALSE(terms.onlineURL());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

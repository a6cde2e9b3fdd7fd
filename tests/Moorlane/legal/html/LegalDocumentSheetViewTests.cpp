// The legal document sheet as drawn: its header with the language switch, the paragraphs with
// their links acting on the sheet, the website button only for the privacy policy, the
// missing-document text, closing by button and by Escape; and the General page presenting the
// sheet its "Open" button opened, until it is closed.
#include "Moorlane/legal/LegalDocumentOpener.h"
#include "Moorlane/legal/LegalDocumentSheetView.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/settings/generalpage/GeneralPage.h"
#include "platform/input/KeyCodes.h"
#include "platform/ui/Host.h"
#include "tests/Moorlane/legal/html/LegalSheetFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

struct LegalSheetView : testing::LegalSheetTest {
    std::unique_ptr<ui::Host> host(LegalDocumentSheet &sheet) {
        auto made = std::make_unique<ui::Host>(LegalDocumentSheetView{sheet, [this] { ++changes; }},
                                               app.time.mainLoop(), *app.record->fonts);
        made->layout({800, 700});
        return made;
    }
    bool shows(ui::Host &host, const std::string &text) {
        return host.find(ui::Query::text(text)) || host.find(ui::Query::label(text));
    }
    int changes = 0;
};

TEST_F(LegalSheetView, TheHeaderTextLinksAndFooterActOnTheSheet) {
    LegalDocumentLink link(LegalDocument::privacy, "Open",
                           Url::parse("https://maker.example/privacy"));
    LegalDocumentSheet &sheet = link.open(std::nullopt);
    auto shown = host(sheet);
    EXPECT_TRUE(shows(*shown, "Privacy Policy"));
    EXPECT_TRUE(shows(*shown, "Privacy EN"));
    EXPECT_TRUE(shows(*shown, "End"));
    ASSERT_TRUE(shown->find(ui::Query::label("Document Language")));
    ASSERT_TRUE(shown->click(ui::Query::label("Privacy Policy on the Website")));
    EXPECT_EQ(app.openedURLs().back(), "https://maker.example/privacy");

    // A link in the text: an anchor is selected, an internal one switches the document.
    ASSERT_TRUE(shown->click(ui::Query::label("to end")));
    EXPECT_EQ(sheet.selectedOffset(), sheet.content()->anchors.at("end"));
    ASSERT_TRUE(shown->click(ui::Query::label("terms")));
    EXPECT_EQ(sheet.document(), LegalDocument::terms);
    EXPECT_EQ(changes, 2);
    shown = host(sheet);
    EXPECT_TRUE(shows(*shown, "Terms and License Conditions"));
    EXPECT_TRUE(shows(*shown, "Terms EN"));
    EXPECT_FALSE(shown->find(ui::Query::label("Privacy Policy on the Website")));

    // The language switch keeps the document.
    ASSERT_TRUE(shown->set(ui::Query::label("Document Language"), ui::Value(std::string("de"))));
    EXPECT_EQ(sheet.contentIdentity(), "de-terms");
    shown = host(sheet);
    EXPECT_TRUE(shows(*shown, "Bedingungen"));

    ASSERT_TRUE(shown->click(ui::Query::label("Close Document")));
    EXPECT_TRUE(sheet.isClosed());
    EXPECT_FALSE(link.presented());
}

TEST_F(LegalSheetView, AMissingDocumentShowsItsTextAndEscapeCloses) {
    LegalDocumentLink link(LegalDocument::privacy);
    LegalDocumentSheet &sheet = link.open(std::nullopt);
    sheet.setLanguage("de");
    ASSERT_EQ(sheet.content(), nullptr);
    auto shown = host(sheet);
    EXPECT_TRUE(shows(*shown, LegalDocumentSheet::missingText()));
    EXPECT_TRUE(shown->find(ui::Query::label("Document Language")));
    EXPECT_TRUE(shown->key(platform::KeyCode::escape));
    EXPECT_TRUE(sheet.isClosed());
    EXPECT_EQ(changes, 1);
}

TEST_F(LegalSheetView, TheGeneralPagePresentsTheOpenedSheetUntilItIsClosed) {
    auto manager = DockManager::make();
    manager->seams.log = [](const std::string &) {};
    manager->start(app.temp.path() / "home/.config/Moorlane/settings.json");
    app.time.runUntilIdle();
    GeneralPageHooks &hooks = GeneralPageHooks::shared();
    const GeneralPageHooks saved = hooks;
    LegalDocumentOpener::install(hooks);
    // A sheet an earlier test of this process left open is closed: the page starts without one.
    if (LegalDocumentLink *earlier = LegalDocumentOpener::last(); earlier && earlier->sheet()) {
        earlier->sheet()->close();
    }
    {
        ui::Host page(GeneralPage{.model = manager->settingsModel(), .manager = manager},
                      app.time.mainLoop(), *app.record->fonts);
        const auto settle = [&] {
            for (int round = 0; round < 3; ++round) {
                app.time.runUntilIdle();
                page.layout({640, 2400});
            }
        };
        settle();
        EXPECT_FALSE(page.presentsSheet());
        ASSERT_TRUE(page.click(ui::Query::label("Terms and License Conditions")));
        settle();
        EXPECT_TRUE(page.presentsSheet());
        EXPECT_TRUE(page.find(ui::Query::text("Terms EN")));
        ASSERT_TRUE(page.click(ui::Query::label("Close Document")));
        settle();
        EXPECT_FALSE(page.presentsSheet());
        EXPECT_FALSE(page.find(ui::Query::text("Terms EN")));
    }
    hooks = saved;
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

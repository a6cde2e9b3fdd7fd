// The Updates section on its own: its three layouts by what the plug-in offers, "Check Now"
// disabled while a check runs, "Download" only while an update is known, "Update automatically"
// following the automatic-checks switch, and the two explanations of automatic checks.
#include "updates/UpdatesSection.h"

#include "tests/QuilletUI/KitFixture.h"
#include "updates/UpdateChecker.h"

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Shows UpdatesSection on a real UpdateChecker whose timer, dialogs and browser are replaced by
// lambdas. handle() builds the plug-in side and stores each completion in `replies`, so a check
// keeps running until the test calls the stored handler. A test starts the checker with a handle
// or a reason, calls show(), acts on the controls and looks again; settle() comes between an
// action and the look at what it changed.
constexpr const char *host = "updates.moorlane.app";

struct UpdatesSectionTest : KitFixture {
    UpdatesSectionTest() {
        // Never calls the function it is given, so no scheduled check starts by itself and
        // `replies` holds only what the test set off.
        checker.scheduleOnce = [](double, std::function<void()>) {
            return UpdateChecker::Cancel([] {});
        };
        // Answers as if no download was chosen, so an address in `opened` comes from the section's
        // own button.
        checker.present = [](const UpdateDialog &) { return false; };
        checker.opener = [this](const Url &url) {
            opened.push_back(url.absoluteString());
            return true;
        };
    }
    // Static because the checker's text function captures nothing. The overload with a host reads
    // the view instead.
    static UpdateTexts texts() {
        return {.installsInApp = "Installed in the app.",
                .dailyCheck = "Daily from %@.",
                .browserInstall = "Downloads open in your browser.",
                .cannotCheck = "This copy cannot check.",
                .availableNotice = "notice %@",
                .availableTitle = "title %@",
                .keepsWorking = "keeps"};
    }
    // The flags are independent: `installer` adds the three installation operations,
    // `switchableChecks` only configureChecks. With both false the handle can do nothing but
    // check.
    UpdaterHandle handle(bool installer, bool switchableChecks) {
        UpdaterHandle h{.host = host, .check = [this](std::string, UpdateTextHandler done) {
                            replies.push_back(std::move(done));
                        }};
        if (installer) {
            h.install = [] {};
            h.configureAutomatic = [](bool) {};
            h.installWithCompletion = [this](UpdateTextHandler done) {
                // Shares the list with plain checks, so replies.back() is the latest operation of
                // either sort.
                replies.push_back(std::move(done));
            };
        }
        if (switchableChecks) {
            h.configureChecks = [](bool) {};
        }
        return h;
    }
    std::unique_ptr<ui::Host> show() {
        // The fixed "today" keeps the last-checked sentence independent of the clock.
        auto made = makeHost(UpdatesSection{&checker, [](double) { return std::string("today"); }});
        settle(*made, {600, 800});
        return made;
    }
    std::vector<std::string> texts(ui::Host &shown) {
        std::vector<std::string> found;
        // Found texts come back in this order, not in that of the screen, and a text not listed
        // here goes unnoticed. Sentences such as "Installed in the app." are therefore looked up
        // separately.
        for (const char *text : {"Updates", "This copy cannot check.", "Check for updates",
                                 "Check Now", "Download", "Check for updates automatically",
                                 "Update automatically", "Downloads open in your browser."}) {
            if (shown.find(ui::Query::text(text)) || shown.find(ui::Query::label(text))) {
                found.push_back(text);
            }
        }
        return found;
    }

    // Constructed before `replies` and `opened`; the lambdas that use those two are set later, in
    // the constructor's body.
    UpdateChecker checker{std::make_unique<MemoryUpdatePreferences>(), [] { return texts(); },
                          nullptr};
    std::vector<UpdateTextHandler> replies;
    std::vector<std::string> opened;
};

TEST_F(UpdatesSectionTest, ACopyThatCannotCheckSaysSoAndOffersNothingElse) {
    // The same checker is started again for each reason, and both must lead to the same single
    // sentence.
    for (const auto reason : {UpdaterUnavailability::missing, UpdaterUnavailability::refused}) {
        checker.start(reason, "1.3", 412, true);
        auto shown = show();
        EXPECT_EQ(texts(*shown), (std::vector<std::string>{"Updates", "This copy cannot check."}));
        // The click reports false because there is no such button at all, not because it is
        // disabled.
        EXPECT_FALSE(shown->click(ui::Query::label("Check Now")));
    }
}

TEST_F(UpdatesSectionTest, TheBrowserLayoutChecksNowAndOffersTheDownloadOnceKnown) {
    // No installer and no configureChecks, yet the automatic-checks switch is shown; in the
    // installer layout it depends on configureChecks.
    checker.start(handle(false, false), "1.3", 412, true);
    auto shown = show();
    EXPECT_EQ(texts(*shown), (std::vector<std::string>{"Updates", "Check for updates", "Check Now",
                                                       "Check for updates automatically",
                                                       "Downloads open in your browser."}));
    EXPECT_TRUE(shown->find(ui::Query::text("Daily from updates.moorlane.app.")));
    EXPECT_TRUE(shown->find(ui::Query::text("Not checked yet.")));

    ASSERT_TRUE(shown->click(ui::Query::label("Check Now")));
    settle(*shown, {600, 800});
    EXPECT_TRUE(shown->find(ui::Query::text("Checking…")));
    EXPECT_FALSE(shown->click(ui::Query::label("Check Now"))); // disabled while checking
    // Two clicks but one handler: the click on the disabled button started nothing. The assertion
    // also guards replies[0] below.
    ASSERT_EQ(replies.size(), 1U);
    // Build 413 is above the 412 given to start(), so this answer counts as an update.
    replies[0](R"({"outcome":"available","version":"1.4","build":413,"minimumSystemVersion":)"
               R"("13.0","download":"https://updates.moorlane.app/M.dmg","notes":""})");
    settle(*shown, {600, 800});
    EXPECT_TRUE(shown->find(ui::Query::text("Version 1.4 is available.")));
    ASSERT_TRUE(shown->click(ui::Query::label("Download")));
    EXPECT_EQ(opened, std::vector<std::string>{"https://updates.moorlane.app/M.dmg"});

    // Forgotten again: the second button goes.
    ASSERT_TRUE(shown->click(ui::Query::label("Check Now")));
    // Index 1 is the handler of the second check. Its answer replaces the known offer, which is
    // what removes the button.
    replies[1](R"({"outcome":"upToDate"})");
    settle(*shown, {600, 800});
    EXPECT_FALSE(shown->find(ui::Query::label("Download")));
    EXPECT_TRUE(shown->find(ui::Query::text("Last checked today – you have the latest version.")));

    ASSERT_TRUE(shown->set(ui::Query::label("Check for updates automatically"), ui::Value(false)));
    EXPECT_FALSE(checker.automaticChecksEnabled.value());
}

TEST_F(UpdatesSectionTest, TheInstallerLayoutFollowsTheOperationsAndTheChecksSwitch) {
    checker.start(handle(true, true), "1.3", 412, true);
    auto shown = show();
    EXPECT_EQ(texts(*shown), (std::vector<std::string>{"Updates", "Check for updates", "Check Now",
                                                       "Check for updates automatically",
                                                       "Update automatically"}));
    // This layout explains the automatic checks with the checker's own text for the host instead
    // of the daily sentence of the browser layout.
    EXPECT_TRUE(shown->find(ui::Query::text(UpdateChecker::automaticCheckExplanation(host))));
    EXPECT_TRUE(shown->find(ui::Query::text("Installed in the app.")));

    // Automatic checks off: "Update automatically" is disabled at once, its value kept.
    ASSERT_TRUE(shown->set(ui::Query::label("Check for updates automatically"), ui::Value(false)));
    settle(*shown, {600, 800});
    // set() reports false for a disabled switch, so the value checked next is still the one from
    // before.
    EXPECT_FALSE(shown->set(ui::Query::label("Update automatically"), ui::Value(false)));
    EXPECT_TRUE(checker.automaticUpdatesEnabled.value());

    ASSERT_TRUE(shown->click(ui::Query::label("Check Now")));
    settle(*shown, {600, 800});
    EXPECT_FALSE(shown->click(ui::Query::label("Check Now")));
    // A cancelled outcome ends the check as well; otherwise "Check Now" would stay disabled.
    // Checking by hand works although automatic checks are off.
    replies.back()(R"({"outcome":"cancelled"})");
    settle(*shown, {600, 800});
    EXPECT_TRUE(shown->click(ui::Query::label("Check Now")));

    // Without switchable checks the checks switch is absent and installation stays switchable.
    checker.start(handle(true, false), "1.3", 412, true);
    auto fixed = show();
    EXPECT_EQ(texts(*fixed), (std::vector<std::string>{"Updates", "Check for updates", "Check Now",
                                                       "Update automatically"}));
    EXPECT_TRUE(fixed->set(ui::Query::label("Update automatically"), ui::Value(false)));
    EXPECT_FALSE(checker.automaticUpdatesEnabled.value());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

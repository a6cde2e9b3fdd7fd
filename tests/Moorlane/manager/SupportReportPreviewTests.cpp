// The support report's review and its three hand-offs through the manager: the alert shows the
// exact text, one review at a time, Cancel does nothing; copying, saving (never over the
// settings store's files, 0600) and the mail draft (whose body is the reviewed text) each tell
// their outcome through the notices; without a support address no draft is offered.
#include "Moorlane/manager/SupportReportPreview.h"

#include "platform/input/Pasteboard.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/manager/ManagerFixture.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::Alert;
using platform::AlertAnswer;

// Each test runs a hand-off through the manager while the modal dialog is replaced by a function
// that records the alert and returns `response`, so nothing waits for a user. The recorded alert's
// accessory text is then the yardstick: the pasteboard, the saved file and the draft URL are each
// compared with it. The dialog function sits in services shared beyond the fixture, so the
// constructor keeps a copy and the destructor puts it back. Answers, panel choices and bundle
// values have to be set before the manager call that uses them, because the call has finished by
// the time it returns.
class SupportReportPreviewTest : public testing::ManagerFixture {
  protected:
    SupportReportPreviewTest() : saved_(SupportReportPreview::services()) {
        bundle().setInfo("MoorlaneSupportEmail", "support@maker.test");
        bundle().setInfo("CFBundleShortVersionString", "1.4");
        bundle().setInfo("CFBundleVersion", "412");
        // The alert is recorded before `during` runs, so a nested request that got as far as a
        // dialog would show up as a further entry. `response` is read last, which lets `during`
        // still change the answer.
        SupportReportPreview::services().runModal = [this](const Alert &alert) {
            alerts.push_back(alert);
            if (during) {
                during();
            }
            return AlertAnswer{.response = response};
        };
        start();
    }
    // The installed function captures `this`, so it must not outlive the fixture. This body runs
    // before the base class is torn down.
    ~SupportReportPreviewTest() override { SupportReportPreview::services() = saved_; }
    platform::sim::SimulatedAppBundle &bundle() {
        // The cast is unchecked and holds only while the fixture's record carries the simulated
        // bundle.
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }
    // Texts keep the order of the log, so `back()` is the latest notice.
    std::vector<std::string> notices() const {
        std::vector<std::string> texts;
        for (const auto &notice : manager->noticeLog.value()) {
            texts.push_back(notice.text);
        }
        return texts;
    }
    std::optional<std::string> pasted() const {
        return app.record->pasteboards->general().string(platform::PasteboardItem::textType);
    }

    std::vector<Alert> alerts;
    // Runs while the alert counts as shown; left empty, it is skipped.
    std::function<void()> during;
    // Buttons count up from `firstButton`, so `firstButton + 1` is the second one, Cancel.
    int response = Alert::firstButton;

  private:
    // Holds the whole set of services, not just the dialog function, and is filled before the
    // constructor body replaces anything.
    SupportReportPreview::Services saved_;
};

TEST_F(SupportReportPreviewTest, TheReviewShowsTheExactTextAndCopyingPutsItOnThePasteboard) {
    manager->copySupportReport();
    ASSERT_EQ(alerts.size(), 1U);
    // A copy, not a reference: the second review below appends to `alerts`, which may move its
    // elements, and `text` is still read after that.
    const Alert alert = alerts[0];
    EXPECT_EQ(alert.message, "Review report for support");
    EXPECT_EQ(alert.informative, "Review this text before saving or copying it. Nothing is sent. "
                                 "Crash reports and local event history are not included.");
    ASSERT_EQ(alert.buttons.size(), 2U);
    EXPECT_EQ(alert.buttons[0].title, "Copy Report");
    EXPECT_EQ(alert.buttons[1].title, "Cancel");
    EXPECT_EQ(alert.buttons[1].keyEquivalent, "\x1b");
    ASSERT_TRUE(alert.accessoryText);
    const platform::AccessoryText &text = *alert.accessoryText;
    EXPECT_TRUE(text.monospaced && text.scrolls && text.firstResponder &&
                text.returnPressesFirstButton && text.selectable);
    EXPECT_EQ(text.fontSize, 12);
    EXPECT_EQ(text.accessibilityLabel, "Report preview");
    const auto report = nlohmann::json::parse(text.text);
    EXPECT_EQ(report.at("version"), "1.4");
    EXPECT_EQ(report.at("build"), "412");
    EXPECT_EQ(pasted(), text.text);
    EXPECT_EQ(notices().back(), "The report was copied. Paste it into your message.");
    EXPECT_FALSE(SupportReportPreview::presenting());

    // Every review is a new report.
    manager->copySupportReport();
    ASSERT_EQ(alerts.size(), 2U);
    EXPECT_NE(alerts[1].accessoryText->text, text.text);
}

TEST_F(SupportReportPreviewTest, CancelDoesNothingAndASecondRequestDuringAReviewIsDropped) {
    response = Alert::firstButton + 1;
    // Both calls arrive while the first alert is still up. If either got through, `alerts` would
    // hold more than one entry, and a draft would also appear among the opened URLs.
    during = [this] {
        EXPECT_TRUE(SupportReportPreview::presenting());
        manager->createSupportReport();
        manager->reportProblem();
    };
    // Starting may already have logged notices, so the whole list is compared instead of being
    // expected empty.
    const auto before = notices();
    manager->copySupportReport();
    EXPECT_EQ(alerts.size(), 1U);
    EXPECT_FALSE(pasted());
    EXPECT_EQ(notices(), before);
    EXPECT_FALSE(SupportReportPreview::presenting());
    EXPECT_TRUE(app.openedURLs().empty());
}

TEST_F(SupportReportPreviewTest, SavingWritesTheFileButNeverOverTheSettingsStore) {
    const Path chosen = app.temp.path() / "Moorlane Report.txt";
    // The panel's answer is queued first because the save panel is asked for and answered within
    // the call below.
    app.desktop->queuePanel(std::vector<Path>{chosen});
    manager->createSupportReport();
    ASSERT_EQ(alerts.size(), 1U);
    EXPECT_EQ(alerts[0].buttons[0].title, "Save");
    EXPECT_EQ(platform::contentsOf(chosen), alerts[0].accessoryText->text);
    // `perms::all` also covers the set-id and sticky bits, so equality means exactly 0600 with
    // none of those set.
    EXPECT_EQ(std::filesystem::status(chosen.native()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(notices().back(), "The minimal report was saved.");

    const auto settingsBefore = platform::contentsOf(settingsFile());
    // The first path exists and the second does not, so the refusal cannot rest on a file already
    // being there: the name next to the settings file is enough.
    for (const Path &refused :
         {settingsFile(), settingsFile().parent_path() / "settings.before-import.json"}) {
        app.desktop->queuePanel(std::vector<Path>{refused});
        manager->createSupportReport();
        EXPECT_EQ(notices().back(),
                  "The report could not be saved. Choose another location and try again.");
    }
    EXPECT_EQ(platform::contentsOf(settingsFile()), settingsBefore);
    EXPECT_FALSE(std::filesystem::exists(
        (settingsFile().parent_path() / "settings.before-import.json").native()));
}

TEST_F(SupportReportPreviewTest, TheDraftCarriesTheReviewedTextOrTellsWhyNot) {
    manager->reportProblem();
    ASSERT_EQ(alerts.size(), 1U);
    EXPECT_EQ(alerts[0].buttons[0].title, "Open Email Draft");
    EXPECT_NE(alerts[0].informative.find("for support@maker.test. You decide"), std::string::npos);
    const auto opened = app.openedURLs();
    ASSERT_EQ(opened.size(), 1U);
    // Built from the text the alert showed, so a draft made from a freshly generated report would
    // give a different URL.
    const auto expected =
        SupportReport::emailDraftURL({alerts[0].accessoryText->text}, "support@maker.test");
    EXPECT_EQ(opened[0], expected->absoluteString());

    // No mail application: told, nothing opened.
    app.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.schemesWithoutHandler.insert("mailto"); });
    manager->reportProblem();
    EXPECT_EQ(app.openedURLs().size(), 1U);
    EXPECT_EQ(notices().back(), "The email draft could not be opened. Copy or save the report "
                                "and write to support@maker.test. Nothing has been sent.");

    // Without a support address there is nobody to write to.
    bundle().setInfo("MoorlaneSupportEmail", "");
    EXPECT_FALSE(DockManager::canReportProblem());
    manager->reportProblem();
    // The two alerts belong to the two earlier calls; the third ends before any review is shown.
    EXPECT_EQ(alerts.size(), 2U);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

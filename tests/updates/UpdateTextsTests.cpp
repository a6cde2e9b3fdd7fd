// Composing the update alerts from the library's texts and the product's, and running them.
#include "updates/UpdateTexts.h"

#include "platform/desktop/Dialogs.h"
#include "tests/QuilletUI/KitFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Checks how an UpdateDialog becomes alert texts, a platform::Alert and a yes-or-no answer.
// product() and offer() give fixed inputs, and the tests compare what UpdateAlerts makes of them
// with literal strings. Running goes through AnsweringDialogs, which records the alert and returns
// a preset response, so no real dialog opens and the test picks the button.
UpdateTexts product() {
    // Each text is distinct, so an expected string shows which field it came from. Numbered
    // placeholders pick their argument: with 13.6 and 1.3, keepsWorking becomes "macOS 13.6 runs
    // 1.3."
    return {.installsInApp = "installs",
            .dailyCheck = "daily %@",
            .browserInstall = "Open in the browser.",
            .cannotCheck = "cannot",
            .availableNotice = "notice %@",
            .availableTitle = "Version %@ is out",
            .keepsWorking = "macOS %1$@ runs %2$@."};
}

// The library's texts are looked up in the installed platform's bundle.
struct UpdateAlertTexts : KitFixture {};
struct UpdateAlertRun : KitFixture {};

// Only the notes vary. Empty notes must leave no blank line after the browser sentence, while
// other notes follow it after one.
UpdateOffer offer(std::string notes) {
    return {.version = "1.4",
            .build = 215,
            .minimumSystemVersion = "14.2",
            .download = *Url::parse("https://updates.moorlane.app/Moorlane-1.4.dmg"),
            .notes = std::move(notes)};
}

TEST_F(UpdateAlertTexts, EachDialogIsComposedFromItsTexts) {
    // The address appears in none of the expected texts: the cannotOpen text ends in a colon and
    // the address goes into the accessory text.
    const Url address = *Url::parse("https://updates.moorlane.app/Moorlane-1.4.dmg");
    const struct {
        const char *name;
        UpdateDialog dialog;
        AlertTexts texts;
    } cases[] = {
        {"available",
         UpdateDialog::available(offer("")),
         {"Version 1.4 is out", "Open in the browser.", {"Download", "Later"}}},
        {"available with notes",
         UpdateDialog::available(offer("Faster.\nSmaller.")),
         {"Version 1.4 is out",
          "Open in the browser.\n\nFaster.\nSmaller.",
          {"Download", "Later"}}},
        {"unsupported",
         UpdateDialog::unsupported(offer("x"), "13.6", "1.3"),
         {"Version 1.4 needs macOS 14.2 or later", "macOS 13.6 runs 1.3.", {"OK"}}},
        {"up to date",
         UpdateDialog::upToDate("1.3"),
         {"You have the latest version (1.3).", "", {"OK"}}},
        {"offline",
         UpdateDialog::offline("updates.moorlane.app"),
         {"updates.moorlane.app could not be reached",
          "Check your internet connection and try again later.",
          {"OK"}}},
        {"invalid",
         UpdateDialog::invalid("updates.moorlane.app"),
         {"The answer from updates.moorlane.app could not be verified",
          "It was ignored. Try again later; if it stays like this, get the new version from the "
          "website yourself.",
          {"OK"}}},
        {"cannot open",
         UpdateDialog::cannotOpen(address),
         {"The download could not be opened",
          "Open this address in your browser yourself:",
          {"OK"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares title, text and button labels in order; the alert below is checked only for its
        // number of buttons.
        EXPECT_EQ(UpdateAlerts::texts(c.dialog, product()), c.texts);
        const platform::Alert alert = UpdateAlerts::alert(c.dialog, product());
        // Holds for the failures too, such as offline and invalid.
        EXPECT_EQ(alert.style, platform::AlertStyle::informational);
        EXPECT_EQ(alert.message, c.texts.title);
        EXPECT_EQ(alert.informative, c.texts.text);
        EXPECT_EQ(alert.buttons.size(), c.texts.buttons.size());
        EXPECT_EQ(alert.accessoryText.has_value(), c.dialog.kind == UpdateDialog::Kind::cannotOpen);
    }
}

TEST_F(UpdateAlertTexts, TheCannotOpenAlertShowsTheWholeAddressToCopy) {
    // 29 + 400 + 13 = 442 characters, with a run of 400 letters that offers no place to break.
    // Wrapping only between words could not fit it into the width.
    const std::string longAddress =
        "https://updates.moorlane.app/" + std::string(400, 'a') + "/Moorlane.dmg";
    const platform::Alert alert =
        UpdateAlerts::alert(UpdateDialog::cannotOpen(*Url::parse(longAddress)), product());
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(alert.accessoryText);
    EXPECT_EQ(alert.accessoryText->text, longAddress);
    EXPECT_TRUE(alert.accessoryText->selectable);
    EXPECT_TRUE(alert.accessoryText->wrapsAnyCharacter);
    EXPECT_EQ(alert.accessoryText->maximumLines, 3);
    EXPECT_EQ(alert.accessoryText->preferredMaximumWidth, 320);
}

// Only runModal gives an answer. present never calls its handler and the choosers return nothing,
// so code that relied on them would get no result.
class AnsweringDialogs final : public platform::Dialogs {
  public:
    int response = platform::Alert::closed;
    std::vector<platform::Alert> shown;

    platform::AlertAnswer runModal(const platform::Alert &alert) override {
        // Keeps a copy, because the reference need not outlive the call.
        shown.push_back(alert);
        return {.response = response};
    }
    std::shared_ptr<platform::PresentedAlert>
    present(const platform::Alert &, std::function<void(const platform::AlertAnswer &)>) override {
        return nullptr;
    }
    std::optional<std::vector<Path>> chooseFiles(const platform::OpenPanelOptions &) override {
        return std::nullopt;
    }
    std::optional<Path> chooseSaveLocation(const platform::SavePanelOptions &) override {
        return std::nullopt;
    }
    void beep() override {}
};

TEST_F(UpdateAlertRun, OnlyDownloadInTheAvailableAlertAnswersTrue) {
    // In the available alert the first button is Download and the next one Later. The same first
    // response must give false for the other kinds, so the answer depends on the dialog as well as
    // the button.
    const int first = platform::Alert::firstButton;
    const struct {
        const char *name;
        UpdateDialog dialog;
        int response;
        bool download;
    } cases[] = {
        {"download", UpdateDialog::available(offer("")), first, true},
        {"later", UpdateDialog::available(offer("")), first + 1, false},
        {"closed", UpdateDialog::available(offer("")), platform::Alert::closed, false},
        {"OK of up to date", UpdateDialog::upToDate("1.3"), first, false},
        {"OK of offline", UpdateDialog::offline("updates.moorlane.app"), first, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row, so exactly one recorded alert means this run showed one.
        AnsweringDialogs dialogs;
        dialogs.response = c.response;
        EXPECT_EQ(UpdateAlerts::run(c.dialog, product(), dialogs), c.download);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0], UpdateAlerts::alert(c.dialog, product()));
    }
}

TEST_F(UpdateAlertTexts, PlaceholdersAreFilledAsDataAndTheExplanationNamesTheHost) {
    EXPECT_EQ(fillUpdateText("%2$@ then %1$@, 100%%", {"a", "b"}), "b then a, 100%");
    // The inserted "%@" is not expanded again, the second %@ has no argument left and stays, and
    // %d and %s are no placeholders here. The result therefore equals the input.
    EXPECT_EQ(fillUpdateText("%@ %@ %d %s", {"%@"}), "%@ %@ %d %s");
    const std::string explanation = UpdateAlerts::automaticCheckExplanation("updates.example");
    // Position 0 means the explanation starts with this sentence; the later check accepts its
    // phrase anywhere.
    EXPECT_EQ(explanation.find("Once a day while the app is running, it asks updates.example "
                               "whether a newer version is available."),
              0u);
    EXPECT_NE(explanation.find("; no device identifier is sent."), std::string::npos);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

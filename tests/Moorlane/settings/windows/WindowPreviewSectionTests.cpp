// The Windows page's previews section over a running manager with the settings window's alert:
// its two forms, the question before the previews are turned on (its text by system version,
// helper and product name; continuing and cancelling), the rows while the previews are on and
// off, the paused row's retry, the notes and their buttons, and the value texts.
#include "Moorlane/settings/windows/WindowPreviewSection.h"

#include "Moorlane/previews/WindowPictureStatus.h"
#include "Moorlane/settings/model/SettingsPermissionAsking.h"
#include "Moorlane/settings/shell/AvailabilityRow.h"
#include "Moorlane/settings/windows/SecondsText.h"
#include "Moorlane/settings/windows/WindowSections.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/PermissionNames.h"
#include "QuilletUI/QuilletText.h"
#include "core/environment/Capability.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/settings/window/SettingsWindowRig.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

// Pictures and the window list: both granted, both waiting for their permission, or a sandbox
// whose helper takes the pictures (and lists the windows), or one without any helper.
enum class Pictures { granted, waiting, helper, sandboxed, waitingWithWindowList };

// Each case starts from the facts of the unrestricted environment and sets only what differs. The
// waiting case therefore changes nothing and relies on those facts leaving both permission flags
// unset.
RuntimeEnvironment previewEnvironment(Pictures pictures) {
    RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
    switch (pictures) {
    case Pictures::granted:
        facts.accessibilityTrusted = true;
        facts.screenRecordingGranted = true;
        break;
    case Pictures::waiting:
        break;
    case Pictures::waitingWithWindowList:
        facts.accessibilityTrusted = true;
        break;
    // Neither permission flag is set here: the pictures and the window list come from the listed
    // helper operations. No missing helper permission is added either, so a test that wants the
    // helper to wait adds it to the facts itself.
    case Pictures::helper:
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        facts.helperOperations = {HelperOperation::windowList, HelperOperation::windowAction,
                                  HelperOperation::windowPicture};
        break;
    // The same sandbox evidence as the helper case but no operations, which is what makes the
    // pictures unavailable instead of waiting for a permission.
    case Pictures::sandboxed:
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        break;
    }
    return RuntimeEnvironment(facts);
}

// Hosts the section apart from the settings window, over the same settings model. Rows are found
// and clicked in section, while the alert and its buttons are found in the window's host().
class WindowPreviewSectionTest : public SettingsWindowRig {
  protected:
    // The rig goes first because the section is built from its manager, its main loop and its
    // fonts. The handlers are replaced before the section exists, so no row can reach the real
    // ones.
    void SetUp() override {
        SettingsWindowRig::SetUp();
        // The application's permission center is tested on its own: here it is what was asked.
        SettingsPermissionAsking::installed() = [this](Permission permission) {
            asked.push_back(permission);
        };
        // The picture status is shared by the whole process, so its retry is kept and replaced by
        // a counter. The counter captures this fixture and must not stay installed after the test.
        savedRetry = WindowPictureStatus::shared().retry;
        WindowPictureStatus::shared().retry = [this] { ++retries; };
        section = std::make_unique<ui::Host>(
            WindowPreviewSection{manager->settingsModel(), &WindowPictureStatus::shared()},
            app.time.mainLoop(), *app.record->fonts);
        layout();
    }
    // Undoes the process-wide state before the rig goes down. It runs after a failed assertion
    // too, so a test that stops while the pictures are paused does not pass that on to the next
    // one.
    void TearDown() override {
        WindowPictureStatus::shared().isPaused.set(false);
        WindowPictureStatus::shared().retry = savedRetry;
        SettingsPermissionAsking::installed() = nullptr;
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
        SettingsWindowRig::TearDown();
    }
    // Has to follow each change before the tree is read: the rig settles first, then the section
    // is laid out at a fixed size, so lookups and placed frames belong to the current state.
    void layout() {
        settle();
        section->layout({700, 1600});
    }
    // Changes what the manager publishes and makes the model read it again. The process-wide
    // AppEnvironment stays as it was, so tests of texts that depend on it set it separately.
    void environment(Pictures pictures) {
        manager->publishedEnvironment.set(previewEnvironment(pictures));
        model().refresh();
        layout();
    }
    // Writes the setting straight into the model and so passes by the question. That lets a test
    // have the previews on while the pictures still wait for their permission.
    void previews(bool on) {
        model().mutate(std::nullopt, [on](DockSettings &s) { s.windowPreviews = on; });
        layout();
    }
    bool shows(const std::string &text) { return section->find(ui::Query::text(text)) != nullptr; }
    // Null means that the row is not in the tree, which is how the tests check that a row is
    // absent.
    const ui::Node *probe(const char *name) { return section->find(ui::Query::probe(name)); }
    // The cast is unchecked and holds only while the rig's application record carries a simulated
    // bundle.
    platform::sim::SimulatedAppBundle &bundle() {
        return static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    }

    std::unique_ptr<ui::Host> section;
    std::function<void()> savedRetry;
    int retries = 0;
    // Permissions in the order they were asked for. Tests compare the whole list, so an extra or
    // repeated request fails them as well as a missing one.
    std::vector<Permission> asked;
};

// With no way to get pictures the section takes its other form: one row with the reason and the
// general description, and neither the switch nor the delay slider.
TEST_F(WindowPreviewSectionTest, WithoutPicturesAndWindowListOnlyTheUnavailableRowShows) {
    environment(Pictures::sandboxed);
    EXPECT_NE(probe("windows.previews.unavailable"), nullptr);
    EXPECT_EQ(probe("windows.previews.switch"), nullptr);
    EXPECT_EQ(probe("windows.previews.delay"), nullptr);
    // The pictures' own reason: screen recording has not been verified in the sandbox.
    EXPECT_TRUE(shows("Not yet available in this edition from the Mac App Store: it has not been "
                      "verified there."));
    EXPECT_TRUE(shows("When the pointer rests on the icon of an app, small pictures of its "
                      "windows appear next to the dock. A click on a picture brings the app to "
                      "the front."));
}

TEST_F(WindowPreviewSectionTest, OffTheSlidersAreDisabledAndNoPermissionRowShows) {
    environment(Pictures::waiting);
    previews(false);
    ASSERT_NE(probe("windows.previews.switch"), nullptr);
    // The sliders stay in the tree while the previews are off, so they are looked up by label and
    // checked for being disabled, not for being absent.
    for (const char *slider : {"Delay before the previews appear", "Size of a preview"}) {
        const ui::Node *found = section->find(ui::Query::label(slider));
        ASSERT_NE(found, nullptr) << slider;
        EXPECT_FALSE(found->enabled) << slider;
    }
    EXPECT_EQ(probe("windows.previews.permission"), nullptr);
    EXPECT_FALSE(shows("Try again"));
    // The value texts stay readable beside disabled sliders. Nothing in this test sets them, so
    // they are the values the rig's settings start with.
    EXPECT_TRUE(shows("0.5 s"));
    EXPECT_TRUE(shows("220 pt"));

    // The pictures still wait here, so this also shows that the permission row depends on the
    // previews being on and not only on the missing grant.
    previews(true);
    EXPECT_TRUE(section->find(ui::Query::label("Size of a preview"))->enabled);
    EXPECT_NE(probe("windows.previews.permission"), nullptr);
}

TEST_F(WindowPreviewSectionTest, TurningOnWhilePicturesWaitAsksFirst) {
    // The question appears in the settings window, so the window has to be open before its text
    // and buttons can be found in host().
    show();
    environment(Pictures::waiting);
    // Taken after the environment is set up, so the later counts are relative: cancelling adds 0
    // steps, continuing adds 1 and turning off adds another, which ends at steps + 2.
    const std::size_t steps = model().undoStepCount();
    // A true result says only that the switch took the input. The setting itself must still be off
    // until the question is answered, as the checks below show.
    ASSERT_TRUE(section->set(*section->find(ui::Query::label("Show window previews")), true));
    layout();
    ASSERT_TRUE(model().confirmation());
    EXPECT_FALSE(manager->settings->windowPreviews);
    EXPECT_NE(host().find(ui::Query::text("Show window previews?")), nullptr);
    // Cancelling changes nothing.
    ASSERT_TRUE(host().click(ui::Query::text("Cancel")));
    layout();
    EXPECT_FALSE(model().confirmation());
    EXPECT_FALSE(manager->settings->windowPreviews);
    EXPECT_EQ(model().undoStepCount(), steps);
    EXPECT_TRUE(asked.empty());

    // Continuing turns them on as one step, asks for the permission and reads the grant.
    ASSERT_TRUE(section->set(*section->find(ui::Query::label("Show window previews")), true));
    layout();
    // The simulated system grants the permission before "Continue" is clicked, so the read that
    // follows the click has a grant to find.
    app.desktop->change(
        [](platform::sim::DesktopWorld &world) { world.screenCaptureGranted = true; });
    ASSERT_TRUE(host().click(ui::Query::text("Continue")));
    layout();
    EXPECT_TRUE(manager->settings->windowPreviews);
    EXPECT_EQ(model().undoStepCount(), steps + 1);
    EXPECT_EQ(asked, (std::vector<Permission>{Permission::screenRecording}));
    // The environment published above had no grant, so true here can only come from a fresh read
    // of the simulated desktop.
    EXPECT_TRUE(model().state().environment().facts.screenRecordingGranted);

    // Off needs no question.
    ASSERT_TRUE(section->set(*section->find(ui::Query::label("Show window previews")), false));
    layout();
    EXPECT_FALSE(model().confirmation());
    EXPECT_FALSE(manager->settings->windowPreviews);
    EXPECT_EQ(model().undoStepCount(), steps + 2);
}

TEST_F(WindowPreviewSectionTest, WithPicturesGrantedTurningOnAsksNothing) {
    environment(Pictures::granted);
    // Goes through the model's own entry point, unlike previews(), so it would raise the question
    // if one were due. With the grant present it sets the value at once.
    model().setWindowPreviews(true);
    layout();
    EXPECT_FALSE(model().confirmation());
    EXPECT_TRUE(manager->settings->windowPreviews);
    // The permission row stays while the previews are on even when everything is granted. Only the
    // retry and the button for Accessibility are left out.
    EXPECT_NE(probe("windows.previews.permission"), nullptr);
    EXPECT_FALSE(shows("Try again"));
    EXPECT_EQ(section->find(ui::Query::label("Open System Settings for Accessibility")), nullptr);
}

TEST_F(WindowPreviewSectionTest, PausedPicturesOfferTryAgain) {
    environment(Pictures::granted);
    previews(true);
    // Only the shared status changes, not a setting or the environment, so the row must follow
    // that status by itself.
    WindowPictureStatus::shared().isPaused.set(true);
    layout();
    ASSERT_NE(probe("windows.previews.retry"), nullptr);
    EXPECT_TRUE(shows("Paused"));
    ASSERT_TRUE(section->click(ui::Query::label("Try again")));
    // The click reached the counter that SetUp installed. The counter does not end the pause, so
    // the test clears the flag itself to see the row go.
    EXPECT_EQ(retries, 1);
    WindowPictureStatus::shared().isPaused.set(false);
    layout();
    EXPECT_EQ(probe("windows.previews.retry"), nullptr);
}

TEST_F(WindowPreviewSectionTest, WaitingPicturesExplainWhatTheWindowListStillDoes) {
    // Accessibility is granted and screen recording is not, so windows can still be listed, and
    // the note promises titles without pictures.
    environment(Pictures::waitingWithWindowList);
    previews(true);
    EXPECT_TRUE(shows("Without this permission the preview lists the windows by title only. If "
                      "you have turned it on in System Settings and this still says “Not granted "
                      "(optional)”, quit Moorlane and open it again."));
    EXPECT_EQ(section->find(ui::Query::label("Open System Settings for Accessibility")), nullptr);

    // Both waiting: the window-control note follows, and its button asks for Accessibility.
    environment(Pictures::waiting);
    EXPECT_TRUE(shows("Without this permission there are no pictures. As long as "
                      "“Accessibility” is not granted either, no preview appears at all. If you "
                      "have turned it on in System Settings and this still says “Not granted "
                      "(optional)”, quit Moorlane and open it again."));
    ASSERT_TRUE(section->click(ui::Query::label("Open System Settings for Accessibility")));
    // Screen recording is waiting too, but this button asks for its own permission alone, so the
    // list holds exactly one entry.
    EXPECT_EQ(asked, (std::vector<Permission>{Permission::accessibility}));
}

TEST_F(WindowPreviewSectionTest, PicturesWithTheWindowListWaitingAreFollowedByTheControlNote) {
    // The Pictures cases have no pictures without a window list, so the test takes the granted
    // facts and removes Accessibility from them.
    RuntimeFacts facts = previewEnvironment(Pictures::granted).facts;
    facts.accessibilityTrusted = false;
    manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    previews(true);
    const ui::Node *row = probe("windows.previews.permission");
    const ui::Node *note =
        section->find(ui::Query::label("Open System Settings for Accessibility"));
    // Both pointers are asserted before their frames are read. A smaller minY means higher up, so
    // the comparison below puts the permission row before the note.
    ASSERT_NE(row, nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_LT(row->placedFrame.minY(), note->placedFrame.minY());
    EXPECT_FALSE(shows("Without this permission the preview lists the windows by title only."));
}

// The note depends only on the availability passed in, so no manager or section is needed. An
// available list gives titles, one waiting for Accessibility gives a conditional warning, and an
// unavailable one means no previews at all.
TEST(WindowPreviewTexts, TheWithoutPicturesNoteFollowsTheWindowList) {
    SimulatedApplication app;
    EXPECT_EQ(WindowPreviewSection::withoutPicturesNote(Availability::available()),
              "Without this permission the preview lists the windows by title only.");
    EXPECT_EQ(WindowPreviewSection::withoutPicturesNote(
                  Availability::needsPermission(Permission::accessibility)),
              "Without this permission there are no pictures. As long as “Accessibility” is not "
              "granted either, no preview appears at all.");
    EXPECT_EQ(WindowPreviewSection::withoutPicturesNote(
                  Availability::unavailable(Unavailability::sandbox)),
              "Without this permission no previews appear.");
}

TEST(WindowPreviewTexts, DelaysReadInTheLanguageOfTheTexts) {
    SimulatedApplication app;
    // One decimal is the minimum and a second appears only when needed: 1 reads "1.0 s", while
    // 0.25 keeps both digits.
    const struct {
        double seconds;
        const char *english;
        const char *german;
    } cases[] = {{0.5, "0.5 s", "0,5 s"}, {1, "1.0 s", "1,0 s"}, {0.25, "0.25 s", "0,25 s"}};
    for (const auto &row : cases) {
        EXPECT_EQ(secondsText(row.seconds), row.english);
    }
    auto german = std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
    german->setPreferredLocalizations({"de"});
    // The German pattern equals the English one, so the comma in "0,5 s" must come from formatting
    // the number for the language, not from the translated text.
    german->setTable("de", "Localizable", {{"%@ s", "%@ s"}});
    QuilletText::setBundle(german);
    for (const auto &row : cases) {
        EXPECT_EQ(secondsText(row.seconds), row.german);
    }
    // The text bundle is global, so it is put back for later tests. The checks above are EXPECTs,
    // which do not leave the test early on a failure.
    QuilletText::setBundle(nullptr);
}

TEST_F(WindowPreviewSectionTest, TheQuestionNamesThePermissionAndWhoHoldsIt) {
    // Kept apart from the rest so that it can serve both as the end of the full text and, further
    // down, as the expected tail of the helper's text.
    const std::string macOSAsks = "From time to time macOS itself may ask whether Moorlane may "
                                  "keep this access; that question comes from macOS and cannot "
                                  "be turned off by Moorlane.";
    EXPECT_EQ(WindowSettingsSections::explanation(),
              "To draw small pictures of the windows of other apps, macOS requires the permission "
              "“Screen Recording”. Moorlane uses it only for these previews: the pictures are "
              "made on this Mac, stay in memory for a short time, are never saved and never sent "
              "anywhere. Moorlane records no sound.\n\nWhat happens after “Continue”:\n"
              "1. macOS asks once whether Moorlane may record the screen, and System Settings "
              "opens at “Screen Recording”.\n"
              "2. Turn on the switch next to “Moorlane” there.\n"
              "3. Come back to this window: the status changes to “Granted” by itself. If it "
              "does not, quit Moorlane and open it again.\n\n" +
                  macOSAsks);

    // From here on the system version stays at 27, so the later checks match only parts of the
    // text that do not contain the name of the settings pane.
    app.record->systemMajorVersion = 27;
    EXPECT_NE(WindowSettingsSections::explanation().find(
                  "System Settings opens at “Screen & System Audio Recording”."),
              std::string::npos);

    // The helper takes the pictures: the steps name it, once, and the last paragraph does not.
    AppEnvironment::setCurrent(previewEnvironment(Pictures::helper));
    const std::string helper = WindowSettingsSections::explanation();
    EXPECT_NE(helper.find("2. Turn on the switch next to “Moorlane Helper” there.\n"),
              std::string::npos);
    EXPECT_NE(helper.find("1. macOS asks once whether Moorlane Helper may record the screen"),
              std::string::npos);
    // Putting the helper's name into a text that already has it would turn "Moorlane Helper" into
    // "Moorlane Helper Helper"; this catches a second replacement.
    EXPECT_EQ(helper.find("Helper Helper"), std::string::npos);
    // Compares exactly the last macOSAsks.size() bytes. The paragraph must still say "Moorlane",
    // because it is about the app and not the helper.
    EXPECT_EQ(helper.substr(helper.size() - macOSAsks.size()), macOSAsks);

    // A longer product name goes everywhere, the last paragraph too.
    AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
    bundle().setInfo("CFBundleDisplayName", "Moorlane Pro");
    const std::string product = WindowSettingsSections::explanation();
    EXPECT_NE(product.find("2. Turn on the switch next to “Moorlane Pro” there."),
              std::string::npos);
    EXPECT_NE(product.find("cannot be turned off by Moorlane Pro."), std::string::npos);
}

TEST_F(WindowPreviewSectionTest, PicturesServedByTheHelperNameItInThePermissionRow) {
    // The helper takes the pictures once it holds the permission.
    RuntimeFacts facts = previewEnvironment(Pictures::helper).facts;
    // The helper still offers the picture operation, but with this permission missing the pictures
    // wait instead of being available.
    facts.helperMissingPermissions = {HelperPermission::screenRecording};
    // The same facts go to the manager, which the section follows, and to the process-wide
    // environment, so that texts drawn from either one agree about the helper.
    manager->publishedEnvironment.set(RuntimeEnvironment(facts));
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    previews(true);
    ASSERT_NE(probe("windows.previews.permission"), nullptr);
    // Screen recording is not granted here: the row's steps name the helper's entry.
    for (const std::string &step : PermissionNames::rawSteps(Permission::screenRecording)) {
        // The raw steps do not carry the helper's name yet; naming() puts it in, and each
        // resulting step must be shown word for word.
        EXPECT_TRUE(shows(PermissionRow::naming(step, "Moorlane Helper"))) << step;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

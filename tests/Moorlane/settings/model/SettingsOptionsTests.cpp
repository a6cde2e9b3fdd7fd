// The settings model's options: badge exceptions with their refusals said by name, a page's
// factory values (and the remembered magnified size when the restore is refused), the login
// item's failure, the text scale, the placement display, the shortcut edits and the permission
// state.
#include "Moorlane/settings/model/SettingsModelState.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "platform/system/LoginItemService.h"
#include "tests/Moorlane/settings/model/SettingsStateRig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <set>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::SettingsStateRig;
using BadgeApp = SettingsModelState::BadgeApp;

// The tests call the option methods of SettingsModelState and follow each call to where it shows:
// the backend's document, the undo history, the toast or question in rig.messages, and the spoken
// lines. A call that changes nothing or is refused must leave no undo step. Questions are answered
// by running their action directly. This helper writes badge identifiers straight into the
// document, so it adds no step itself, and its callers run it before start() so that the model
// begins with the filled list.
void fillBadges(SettingsStateRig &rig, std::size_t count) {
    DockSettings copy = *rig.backend.document;
    for (std::size_t i = 0; i < count; ++i) {
        copy.disabledBadgeBundleIDs.push_back("com.example.app" + std::to_string(i));
    }
    rig.backend.document = std::make_shared<const DockSettings>(copy);
}

TEST(SettingsBadges, WhatCannotBeHiddenIsSaidByName) {
    const BadgeApp atlas{"com.example.atlas", "Atlas"};
    const BadgeApp mail{"com.example.mail", "Mail"};
    {
        SettingsStateRig rig;
        // 300 identifiers fill the list, so neither app fits, both are named in one toast, and
        // without a step there is no undo to offer.
        fillBadges(rig, 300);
        rig.start();
        rig.state.hideBadges({atlas, mail});
        ASSERT_TRUE(rig.messages.toast());
        EXPECT_EQ(rig.messages.toast()->text, "The list is full; not added: Atlas, Mail");
        EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::none);
        EXPECT_EQ(rig.history.undoStepCount(), 0U);
    }
    {
        SettingsStateRig rig;
        fillBadges(rig, 299);
        rig.start();
        // One place is left of 300. Atlas takes it and Mail is refused; the second Atlas is a
        // duplicate by then and is neither added nor named again.
        rig.state.hideBadges({atlas, mail, atlas});
        ASSERT_TRUE(rig.messages.toast());
        EXPECT_EQ(rig.messages.toast()->text,
                  "Badges hidden for Atlas. The list is full; not added: Mail");
        EXPECT_EQ(rig.messages.toast()->action, SettingsToast::Action::undo);
        EXPECT_EQ(rig.backend.document->disabledBadgeBundleIDs.back(), atlas.bundleID);
        EXPECT_EQ(rig.history.undoStepCount(), 1U);
        // Already hidden: nothing at all.
        rig.messages.dismissToast();
        rig.state.hideBadges({atlas});
        EXPECT_FALSE(rig.messages.toast());
        EXPECT_EQ(rig.history.undoStepCount(), 1U);
    }
    struct Case {
        std::vector<BadgeApp> apps;
        const char *text;
    };
    // A space, an underscore, a letter outside ASCII and an empty identifier are each refused. One
    // refused app gets the singular sentence, two get a list, and when another app was hidden its
    // success comes first. The percent sign in a name must come through unchanged.
    for (const Case &c :
         {Case{{{"com.example.my app", "Blank"}},
               "Moorlane cannot identify “Blank”, so its badge cannot be hidden."},
          Case{{{"com.example.my_app", "Under"}, {"com.exämple.app", "Umlaut"}},
               "Moorlane cannot identify these apps, so their badges cannot be hidden: Under, "
               "Umlaut"},
          Case{{{"", "100%"}, atlas},
               "Badges hidden for Atlas. Moorlane cannot identify “100%”, so its badge cannot "
               "be hidden."}}) {
        SettingsStateRig rig;
        rig.start();
        rig.state.hideBadges(c.apps);
        ASSERT_TRUE(rig.messages.toast());
        EXPECT_EQ(rig.messages.toast()->text, c.text);
    }
}

TEST(SettingsBadges, ShowingAgainRemovesTheIdentifierOrDoesNothing) {
    SettingsStateRig rig;
    rig.start();
    // Atlas was not hidden, so this must pass without a toast or a step.
    rig.state.showBadges({"com.example.atlas", "Atlas"});
    EXPECT_FALSE(rig.messages.toast());
    EXPECT_EQ(rig.history.undoStepCount(), 0U);
    rig.state.hideBadges({{"com.example.atlas", "Atlas"}});
    rig.state.showBadges({"com.example.atlas", "Atlas"});
    EXPECT_TRUE(rig.backend.document->disabledBadgeBundleIDs.empty());
    EXPECT_EQ(rig.messages.toast()->text, "Badges shown again for Atlas");
}

TEST(SettingsFactoryValues, APageGoesBackToWhatANewDocumentHolds) {
    SettingsStateRig rig;
    rig.start();
    // On an untouched document every page has to answer yes.
    for (const SettingsPage page : allSettingsPages) {
        EXPECT_TRUE(rig.state.isAtFactoryValues(page)) << rawValue(page);
    }
    // The two edits belong to different pages, icon size to appearance and autohide to behaviour,
    // so restoring one page can be seen to spare the other.
    rig.history.mutate(std::nullopt, [](DockSettings &s) {
        s.iconSize = 40;
        s.autohide = true;
    });
    // The remembered size is held by the history, so a restore has to reset it in addition to the
    // document's values.
    rig.history.setMagnifiedSize(120);
    EXPECT_FALSE(rig.state.isAtFactoryValues(SettingsPage::appearance));
    EXPECT_FALSE(rig.state.isAtFactoryValues(SettingsPage::behaviour));
    EXPECT_TRUE(rig.state.isAtFactoryValues(SettingsPage::windows));
    EXPECT_TRUE(rig.state.isAtFactoryValues(SettingsPage::docks));

    // Refused: nothing changes, not even the remembered magnified size.
    rig.backend.refuses = true;
    rig.state.requestFactoryValues(SettingsPage::appearance);
    ASSERT_TRUE(rig.messages.confirmation());
    EXPECT_EQ(rig.messages.confirmation()->title, "Restore the defaults of this page?");
    EXPECT_EQ(rig.messages.confirmation()->confirmTitle, "Restore Defaults");
    // Running the action does not take the question down, which is why the same one can be run
    // again once the backend accepts.
    rig.messages.confirmation()->action();
    EXPECT_EQ(rig.history.chosenMagnifiedSize(), 120);
    EXPECT_FALSE(rig.messages.toast());

    rig.backend.refuses = false;
    // Counted after the refused attempt, so the one step expected below belongs to the accepted
    // restore alone.
    const std::size_t steps = rig.history.undoStepCount();
    rig.messages.confirmation()->action();
    EXPECT_TRUE(rig.state.isAtFactoryValues(SettingsPage::appearance));
    EXPECT_EQ(rig.history.chosenMagnifiedSize(), DockSettings{}.magnifiedSize);
    // Autohide is a behaviour value and must survive a restore of the appearance page.
    EXPECT_TRUE(rig.backend.document->autohide);
    EXPECT_EQ(rig.history.undoStepCount(), steps + 1);
    EXPECT_EQ(rig.messages.toast()->text, "Defaults restored");
}

TEST(SettingsFactoryValues, EachPageAsksWithItsOwnMessage) {
    SettingsStateRig rig;
    rig.start();
    std::set<std::string> messages;
    for (const SettingsPage page :
         {SettingsPage::appearance, SettingsPage::windows, SettingsPage::behaviour}) {
        rig.state.requestFactoryValues(page);
        messages.insert(rig.messages.confirmation()->message);
        EXPECT_FALSE(rig.messages.confirmation()->isDestructive);
    }
    // A set drops duplicates, so three entries mean that no two pages share a message.
    EXPECT_EQ(messages.size(), 3U);
}

// It always reports the item as off and refuses each switch, so a model that trusted the request
// instead of the service would show the wrong state.
class FailingLoginItems final : public platform::LoginItemService {
  public:
    bool isEnabled() const override { return false; }
    Result<void> setEnabled(bool) override { return SystemError{EPERM, "Operation not permitted"}; }
};

TEST(SettingsOptions, ARefusedLoginItemShowsTheRealStateAndSaysWhy) {
    SettingsStateRig rig;
    rig.bare.loginItems = std::make_unique<FailingLoginItems>();
    auto bundle = std::make_unique<platform::sim::SimulatedAppBundle>(1, 0);
    bundle->setInfo("CFBundleIdentifier", "com.halvardsen.Moorlane");
    bundle->setInfo("MoorlaneChannel", "live");
    rig.bare.bundle = std::move(bundle);
    rig.start();
    rig.state.setLoginItemEnabled(true);
    // The state shown is the service's answer, not the true that was asked for.
    EXPECT_FALSE(rig.state.loginItemEnabled());
    ASSERT_TRUE(rig.state.loginItemError());
    EXPECT_EQ(*rig.state.loginItemError(), "Operation not permitted");
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // spoken.
    ASSERT_FALSE(rig.backend.spoken.empty());
    // The stored error holds only the system's text, while the spoken line wraps it in a sentence,
    // so only that part is searched for.
    EXPECT_NE(rig.backend.spoken.back().find("macOS says: Operation not permitted"),
              std::string::npos);
}

TEST(SettingsOptions, TheTextScaleIsAQuarterStepAndRemembered) {
    struct Case {
        double given;
        double scale;
    };
    SettingsStateRig rig;
    rig.start();
    // 1.1 is 4.4 quarters and rounds down to 1.0, and 1.8 is 7.2 quarters and becomes 1.75. All
    // cases share one rig, so NaN arrives while the scale is 2.0 and must set it to 1.0 rather
    // than leave it.
    for (const Case c : {Case{0.9, 1.0}, Case{1.1, 1.0}, Case{1.125, 1.25}, Case{1.8, 1.75},
                         Case{5, 2.0}, Case{std::numeric_limits<double>::quiet_NaN(), 1.0}}) {
        rig.state.setTextScale(c.given);
        EXPECT_EQ(rig.state.textScale(), c.scale) << c.given;
        // The defaults get the rounded value, not the one given.
        EXPECT_EQ(rig.defaults.value(SettingsModelState::Keys::textScale), c.scale);
    }
}

TEST(SettingsOptions, PlacementDisplayAndShortcutsAreStepsOnlyWhenTheyChangeSomething) {
    SettingsStateRig rig;
    rig.start();
    // One call sets both the placement mode and the display, and the two together make a single
    // step.
    rig.state.setWindowPlacementDisplay("A");
    EXPECT_EQ(rig.backend.document->windowPlacement, WindowPlacementMode::specificDisplay);
    EXPECT_EQ(rig.backend.document->windowPlacementDisplayUUID, "A");
    EXPECT_EQ(rig.history.undoStepCount(), 1U);

    const WindowSwitcherShortcut shortcut{.keyCode = 12};
    EXPECT_TRUE(rig.state.setWindowSwitcherShortcut(shortcut));
    EXPECT_EQ(rig.history.undoStepCount(), 2U);
    // True means that the shortcut is accepted, not that something changed: the same one again
    // adds no step.
    EXPECT_TRUE(rig.state.setWindowSwitcherShortcut(shortcut));
    EXPECT_EQ(rig.history.undoStepCount(), 2U);
    // A refusal must show in all three places: the result is false, no step is added and the
    // document keeps no launcher shortcut.
    rig.backend.refusesShortcuts = true;
    EXPECT_FALSE(rig.state.setLauncherShortcut(shortcut));
    EXPECT_EQ(rig.history.undoStepCount(), 2U);
    EXPECT_FALSE(rig.backend.document->launcherShortcut);
}

TEST(SettingsOptions, PermissionsAreReadFromTheEnvironment) {
    struct Case {
        RuntimeFacts facts;
        bool accessibility;
        bool finder;
        bool recording;
    };
    RuntimeFacts granted;
    granted.accessibilityTrusted = true;
    granted.screenRecordingGranted = true;
    RuntimeFacts refused;
    refused.automationFinderRefused = true;
    // Sandboxed, the window pictures come from the helper, which reports its own permission.
    RuntimeFacts helper;
    helper.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    helper.helperOperations = {HelperOperation::windowList, HelperOperation::windowPicture};
    RuntimeFacts helperMissing = helper;
    helperMissing.helperMissingPermissions = {HelperPermission::screenRecording};
    // Finder automation counts as granted until it is refused, so it is true in the first row
    // without being set. In the helper rows screenRecordingGranted is unset: the picture operation
    // with nothing reported missing gives true, and the missing permission turns only the
    // recording answer to false.
    for (const Case &c :
         {Case{granted, true, true, true}, Case{refused, false, false, false},
          Case{helper, false, true, true}, Case{helperMissing, false, true, false}}) {
        SettingsStateRig rig;
        // The facts have to be in place before start(), as no refresh follows.
        rig.backend.facts = c.facts;
        rig.start();
        EXPECT_EQ(rig.state.isGranted(Permission::accessibility), c.accessibility);
        EXPECT_EQ(rig.state.isGranted(Permission::automationFinder), c.finder);
        EXPECT_EQ(rig.state.isGranted(Permission::screenRecording), c.recording);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

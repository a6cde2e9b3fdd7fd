// The one control point of the macOS Dock, in process against the simulated desktop's macOS Dock
// and through the helper link against the simulated helper acting on the same desktop.
#include "Moorlane/systemdock/SystemDock.h"

#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/systemdock/SystemDockControl.h"
#include "platform/desktop/SystemDockHost.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Helper.h"
#include "platform/sim/SimulatedPlatform.h"
#include "platform/sim/SimulatedTrash.h"

#include "tests/helperkit/SimulatedHelperService.h"
#include "tests/platform/SimulatedRecord.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::DesktopWorld;

// The same set feeds the runtime facts and the helper's hello answer, so the two agree on what the
// helper can do, also when an operation is added to the enum.
std::set<HelperOperation> everyOperation() {
    const auto all = allCases<HelperOperation>();
    return {all.begin(), all.end()};
}

class SystemDockTest : public ::testing::Test, protected testing::SimulatedRecord {
  protected:
    // The delay of 0.25 plays the user's own value, and restores are checked against it. The
    // shared state is reset before control is switched on, and the fixture ends in process with
    // Accessibility granted, which is where a test starts unless it calls inProcess or
    // throughHelper itself.
    SystemDockTest() : SimulatedRecord({.install = true, .desktopFiles = false}) {
        desktop->change([](DesktopWorld &world) {
            (*world.systemDock->preferences->dictionary())["autohide-delay"] = 0.25;
        });
        desktop->launch(platform::sim::ownApplication());
        SystemDock::reset();
        SystemDockControl::setEnabled(true);
        inProcess(true);
    }
    // The link, the Dock control and the environment are shared by the whole process and outlive
    // the fixture, so they are put back here or the next test would start with them. The link is
    // stopped first, while the helper and service members still exist: members are destroyed after
    // this body has run.
    ~SystemDockTest() override {
        HelperLink::shared().stop();
        HelperLink::shared().services() = HelperLink::Services::system();
        SystemDock::reset();
        SystemDockControl::setEnabled(false);
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
    }

    // Starts from the unrestricted facts and varies two of them, so a test that passes false loses
    // just that one ability. It replaces the environment for the whole process, and a second call
    // in the middle of a test takes the place of the first.
    void inProcess(bool trusted, bool readable = true) {
        RuntimeFacts facts = RuntimeEnvironment::unrestricted().facts;
        facts.accessibilityTrusted = trusted;
        facts.systemDockPreferencesReadable = readable;
        AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    }
    // Sandboxed, with the simulated helper serving every operation over this desktop.
    void throughHelper(std::vector<std::string> missing = {}) {
        // These facts start from the defaults and not from the unrestricted set, so what the
        // application may do itself is not granted here by accident.
        RuntimeFacts facts;
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
        facts.helperOperations = everyOperation();
        AppEnvironment::setCurrent(RuntimeEnvironment(facts));
        std::vector<std::string> names;
        for (HelperOperation operation : everyOperation()) {
            names.emplace_back(rawValue(operation));
        }
        // The far end is set up before the near one: the answer, the service and the connector are
        // in place when the link starts. Running until idle lets the exchange finish, so a test
        // can use the link as soon as this returns.
        helper->setHelloAnswer({4, names, std::move(missing)});
        service.serve(*helper);
        platform->helper = helper->connector();
        HelperLink::shared().services() = HelperLink::Services::system();
        HelperLink::shared().start({});
        time.runUntilIdle();
    }
    const RawValue::Dictionary &domain() const {
        return *desktop->world()->systemDock->preferences->dictionary();
    }
    // No value removes the key, which is a different case from storing an unknown word. Both are
    // covered by the table of edges below.
    void setOrientation(std::optional<std::string> orientation) {
        desktop->change([&orientation](DesktopWorld &world) {
            auto &values = *world.systemDock->preferences->dictionary();
            if (orientation) {
                values["orientation"] = *orientation;
            } else {
                values.erase("orientation");
            }
        });
    }
    // Gives the policies in the order they were set. The log is not cleared between steps, so a
    // later check in the same test lists the earlier policies again.
    std::vector<std::string> policies() const {
        std::vector<std::string> set;
        for (const auto &call : desktop->log().calls("windows")) {
            if (call.name == "setActivationPolicy") {
                set.push_back(call.arguments.at(0));
            }
        }
        return set;
    }

    std::shared_ptr<platform::sim::Helper> helper = platform::sim::Helper::make(time.mainLoop());
    // Declared before the service, which is built from it: members are initialised in the order
    // they are declared and destroyed in reverse.
    platform::sim::SimulatedTrash helperTrash{desktop->log(), temp.path() / "helper-trash"};
    testing::SimulatedHelperService service{desktop, helperTrash};
};

TEST_F(SystemDockTest, InProcessAHideIsFinishedAndBringBackKeepsTheUsersValues) {
    // A copy, not a reference, so the comparison after Bring Back is with the values from before
    // the hide.
    const RawValue::Dictionary before = domain();
    // A hide has two steps. This one writes the long delay and already counts as left hidden, but
    // the time modifier is absent until finishHide() has run.
    SystemDock::setHidden(true);
    time.runUntilIdle();
    EXPECT_EQ(domain().at("autohide-delay"), RawValue(SystemDockPlan::hiddenDelay));
    EXPECT_TRUE(SystemDock::wasLeftHidden());
    EXPECT_TRUE(SystemDock::actsInProcess()) << "another process of ours can give it back";
    EXPECT_FALSE(SystemDock::hasHiddenTimeModifier());
    SystemDock::finishHide();
    time.runUntilIdle();
    EXPECT_TRUE(SystemDock::hasHiddenTimeModifier());
    const SystemDockLocator::Sighting seen = SystemDock::sighting();
    EXPECT_EQ(seen.orientation, DockEdge::bottom);
    EXPECT_EQ(seen.autohides, true);
    EXPECT_TRUE(seen.hiddenByMoorlane);

    // Bring Back with the user's values saved writes them back rather than forcing it visible.
    SystemDock::restoreNow();
    time.runUntilIdle();
    // The whole dictionary is compared, so the 0.25 delay must be back and anything the hide added
    // must be gone.
    EXPECT_EQ(domain(), before);
    EXPECT_FALSE(SystemDock::wasLeftHidden());

    // Hidden by this system with nothing saved: the way out is forcing it visible.
    ASSERT_TRUE(SystemDock::visibilityBackend().write(
        true, SystemDockPlan::DelayChange::set(SystemDockPlan::hiddenDelay),
        SystemDockPlan::DelayChange::keep()));
    SystemDock::restoreNow();
    time.runUntilIdle();
    EXPECT_EQ(domain().at("autohide"), RawValue(false));
    // The delay key is removed, not set back to 0.25, since that value was overwritten without
    // being saved.
    EXPECT_EQ(domain().count("autohide-delay"), 0U);
}

TEST_F(SystemDockTest, AHideTheActingPartyMayNotCarryOutShowsTheMacOSDock) {
    // The first hide is made while Accessibility is granted, so there is something to undo. After
    // the permission is gone the same call, setHidden(true), has the opposite effect and brings
    // the saved 0.25 back.
    SystemDock::setHidden(true);
    time.runUntilIdle();
    ASSERT_TRUE(SystemDock::wasLeftHidden());
    inProcess(false);
    SystemDock::setHidden(true);
    time.runUntilIdle();
    EXPECT_FALSE(SystemDock::wasLeftHidden());
    EXPECT_EQ(domain().at("autohide-delay"), RawValue(0.25));

    // Through the helper: a helper without Accessibility is sent a show.
    throughHelper({"accessibility"});
    // Starting the link has already sent frames. Their count is the index of the first frame that
    // the hide causes, and the check on the size below keeps that index in range.
    const auto sent = helper->received().size();
    SystemDock::setHidden(true);
    time.runUntilIdle();
    const auto frames = helper->received();
    ASSERT_GT(frames.size(), sent);
    EXPECT_EQ(HelperProtocol::decodeRequest(frames[sent].payload),
              HelperRequest::setSystemDockHidden(false));
}

TEST_F(SystemDockTest, WithControlOffNothingChangesAndReadsStillAnswer) {
    // Left is chosen because bottom is also the answer for a missing orientation. Only a real read
    // of the preferences can give left with control off.
    setOrientation("left");
    const RawValue::Dictionary before = domain();
    SystemDockControl::setEnabled(false);
    SystemDock::setHidden(true);
    SystemDock::finishHide();
    SystemDock::restartAfterIgnoredHide();
    SystemDock::restoreNow();
    SystemDock::releaseHeldSpace();
    time.runUntilIdle();
    EXPECT_EQ(domain(), before);
    // Covers releaseHeldSpace(), whose effect is on the activation policy and would not show in
    // the preferences compared above.
    EXPECT_TRUE(policies().empty());
    EXPECT_FALSE(SystemDock::wasLeftHidden());
    EXPECT_EQ(SystemDock::preferredEdge(), DockEdge::left);

    // A test run's read-only backend counts what it refused and writes nothing.
    SystemDockControl::setEnabled(true);
    SystemDock::useReadOnlyBackend();
    SystemDock::setHidden(true);
    time.runUntilIdle();
    EXPECT_EQ(domain(), before);
    // One hide counts as one refused write, and the unchanged dictionary shows that it did not
    // reach the preferences.
    EXPECT_EQ(SystemDock::refusedTestRunWrites(), 1);
}

TEST_F(SystemDockTest, ThePreferredEdgeIsLeftRightOrBottomAndTheSightingTakesAllFour) {
    // The two columns differ for "top" alone: the sighting reports it as it is, while the
    // preferred edge falls back to the bottom. An unknown word and a missing key give the bottom
    // in both.
    const struct {
        std::optional<std::string> orientation;
        DockEdge edge;
        DockEdge sighted;
    } cases[] = {
        {"left", DockEdge::left, DockEdge::left},
        {"right", DockEdge::right, DockEdge::right},
        {"top", DockEdge::bottom, DockEdge::top},
        {"sideways", DockEdge::bottom, DockEdge::bottom},
        {std::nullopt, DockEdge::bottom, DockEdge::bottom},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orientation.value_or("none"));
        setOrientation(c.orientation);
        EXPECT_EQ(SystemDock::preferredEdge(), c.edge);
        EXPECT_EQ(SystemDock::sighting().orientation, c.sighted);
    }
    // Unreadable preferences are not the same as a missing orientation. The missing key gave the
    // bottom, while here nothing is known and both answers are empty.
    inProcess(true, false);
    EXPECT_EQ(SystemDock::preferredEdge(), std::nullopt) << "preferences unreadable, no helper";
    EXPECT_FALSE(SystemDock::actsInProcess()) << "preferences unreadable, no helper";
    EXPECT_EQ(SystemDock::sighting().orientation, std::nullopt);
    EXPECT_FALSE(SystemDock::sighting().hiddenByMoorlane);

    // A helper report of "top": sighted as top, preferred as the bottom.
    setOrientation("top");
    throughHelper();
    ASSERT_TRUE(HelperLink::shared().dock());
    EXPECT_EQ(SystemDock::sighting().orientation, DockEdge::top);
    EXPECT_EQ(SystemDock::preferredEdge(), DockEdge::bottom);
}

TEST_F(SystemDockTest, ReleasingTheHeldSpaceFlipsThePolicyForAMoment) {
    SystemDock::releaseHeldSpace();
    EXPECT_EQ(policies(), std::vector<std::string>{"regular"});
    // The second release comes 0.3 seconds into the first and is dropped. It does not extend the
    // first either: the policy is still flipped at 0.59 seconds and is back at 0.61, where a
    // restarted wait would have lasted to about 0.9.
    time.advance(0.3);
    SystemDock::releaseHeldSpace();
    EXPECT_EQ(policies().size(), 1U) << "one release at a time";
    time.advance(0.29);
    EXPECT_EQ(policies().size(), 1U);
    time.advance(0.02);
    EXPECT_EQ(policies(), (std::vector<std::string>{"regular", "accessory"}));

    // With the settings window open the regular application goes accessory for the moment.
    SystemDock::activation().settingsOpen = true;
    SystemDock::releaseHeldSpace();
    time.advance(SystemDock::heldSpaceRelease);
    EXPECT_EQ(policies(),
              (std::vector<std::string>{"regular", "accessory", "accessory", "regular"}));
}

TEST_F(SystemDockTest, AMacOSDockThatKeepsItsBandAfterAHideGivesItUpWhenThePolicyFlips) {
    desktop->change([](DesktopWorld &world) { world.systemDock->keepsBandAfterHide = true; });
    // Asks for the world anew on each call, so a height is the one at that moment and not from an
    // earlier state of the desktop.
    const auto visibleHeight = [this] {
        const auto world = desktop->world();
        return world->visibleFrame(world->displays.at(0)).size.height;
    };
    const double shown = visibleHeight();
    SystemDock::setHidden(true);
    time.advance(5);
    ASSERT_TRUE(SystemDock::wasLeftHidden());
    EXPECT_EQ(visibleHeight(), shown) << "the band is still kept";
    // Another restart keeps it too: only the flip gives it up.
    ASSERT_TRUE(platform->systemDock->restart());
    time.advance(5);
    EXPECT_EQ(visibleHeight(), shown);

    SystemDock::releaseHeldSpace();
    // No time has passed since the release, so the band is given up by the flip itself and not by
    // the return to the old policy. The check after the wait shows that the return does not bring
    // the band back.
    EXPECT_GT(visibleHeight(), shown);
    time.advance(SystemDock::heldSpaceRelease);
    EXPECT_GT(visibleHeight(), shown);

    // Shown again and hidden anew: the band is kept once more.
    SystemDock::setHidden(false);
    time.advance(5);
    EXPECT_EQ(visibleHeight(), shown);
    // A release lasts for one hide. After a show and a new hide the height is that of a shown Dock
    // again, so the release has to be repeated after each such hide.
    SystemDock::setHidden(true);
    time.advance(5);
    EXPECT_EQ(visibleHeight(), shown);
}

TEST_F(SystemDockTest, ThroughTheHelperTheMacOSDockIsHiddenAndReadsComeLater) {
    throughHelper();
    SystemDock::setHidden(true);
    time.runUntilIdle();
    EXPECT_EQ(domain().at("autohide-delay"), RawValue(SystemDockPlan::hiddenDelay))
        << "the helper acted on the desktop";
    EXPECT_TRUE(SystemDock::wasLeftHidden());
    EXPECT_FALSE(SystemDock::actsInProcess()) << "the helper's hide is the helper's to undo";
    SystemDock::finishHide();
    time.runUntilIdle();
    EXPECT_TRUE(SystemDock::hasHiddenTimeModifier());
    SystemDock::restoreNow();
    time.runUntilIdle();
    EXPECT_FALSE(SystemDock::wasLeftHidden());

    service.setBadges({{"/Applications/Mail.app", "2"}});
    // The outer optional says whether the callback has run, the inner one whether the read gave
    // any badges. A single optional could not tell an unanswered read from one that found nothing.
    std::optional<std::optional<SystemDock::Badges>> badges;
    SystemDock::readBadges([&](std::optional<SystemDock::Badges> read) { badges = read; });
    EXPECT_FALSE(badges) << "never at once";
    time.runUntilIdle();
    ASSERT_TRUE(badges);
    EXPECT_EQ(*badges, (SystemDock::Badges{{"/Applications/Mail.app", "2"}}));

    helperTrash.setFull(true);
    std::optional<bool> full;
    SystemDock::readTrash([&](bool read) { full = read; });
    time.runUntilIdle();
    EXPECT_EQ(full, true);
    // A helper that does not answer in time: not full.
    service.setDelay(HelperRequest::Kind::trashFull, 10);
    full.reset();
    SystemDock::readTrash([&](bool read) { full = read; });
    // The helper would answer after 10 seconds, so at 6 the false can come only from the wait
    // having run out. The simulated trash is still full, which rules out a real answer.
    time.advance(6);
    EXPECT_EQ(full, false);
}

TEST_F(SystemDockTest, InProcessReadsAnswerLaterOnTheMainThread) {
    std::optional<std::optional<SystemDock::Badges>> badges;
    SystemDock::readBadges([&](std::optional<SystemDock::Badges> read) { badges = read; });
    EXPECT_FALSE(badges);
    time.runUntilIdle();
    ASSERT_TRUE(badges);
    // The callback does run, with an empty value: without an Accessibility client the read ends
    // with no result and does not leave its caller waiting.
    EXPECT_EQ(*badges, std::nullopt) << "no Accessibility client in the record";

    // A list and not a single value, so a callback that ran twice for one read would show as an
    // extra entry.
    std::vector<bool> reads;
    SystemDock::readTrash([&](bool full) { reads.push_back(full); });
    EXPECT_TRUE(reads.empty());
    time.runUntilIdle();
    // In process the trash state is taken from the Dock's preferences in the simulated desktop,
    // not from the helper's trash used in the test above.
    desktop->change([](DesktopWorld &world) {
        (*world.systemDock->preferences->dictionary())["trash-full"] = true;
    });
    SystemDock::readTrash([&](bool full) { reads.push_back(full); });
    time.runUntilIdle();
    EXPECT_EQ(reads, (std::vector<bool>{false, true}));
    EXPECT_TRUE(SystemDock::isTrashFull());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

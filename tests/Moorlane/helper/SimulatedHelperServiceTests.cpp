// The link against the simulated helper acting on a live simulated desktop: the macOS Dock
// through its preferences and the hide plan, windows by their helper ID, the Trash, and replies
// that take their time on the virtual clock.
#include "tests/Moorlane/helper/HelperLinkFixture.h"
#include "tests/helperkit/SimulatedHelperService.h"

#include "platform/sim/Desktop.h"
#include "platform/sim/SimulatedTrash.h"

#include "tests/platform/TemporaryFolder.h"

#include <cerrno>
#include <filesystem>

namespace moorlane::testing {
namespace {
namespace MOORLANE_UNITY_ID {

using Kind = HelperRequest::Kind;
using platform::sim::DesktopWorld;
using platform::sim::SimulatedWindow;

// Window 7 has no helper ID of its own, window 8 has helper ID 3, and window 9 lies on layer 3, so
// it stays out of window lists. Window 10 belongs to process 502 and must stay last, because a
// later test renames `windows.back()` as a change to another process.
DesktopWorld atlasWorld() {
    DesktopWorld world = DesktopWorld::standard();
    // A reference, so the value set next lands in the world being returned. The hide test needs
    // this delay to be there, since it checks that 0.5 is remembered and later given back.
    auto &preferences = *world.systemDock->preferences->dictionary();
    preferences["autohide-delay"] = 0.5; // the user's own
    world.applications.push_back({.pid = 501, .bundleID = "org.example.atlas", .name = "Atlas"});
    world.applications.push_back({.pid = 502, .bundleID = "org.example.notes", .name = "Notes"});
    world.windows = {
        {.number = 7, .pid = 501, .bounds = {{100, 100}, {800, 600}}, .title = "Inbox"},
        {.number = 8,
         .pid = 501,
         .bounds = {{50, 60}, {300, 200}},
         .helperID = 3,
         .title = "Drafts"},
        {.number = 9, .pid = 501, .layer = 3, .title = "Palette"},
        {.number = 10, .pid = 502, .title = "Notes"},
    };
    return world;
}

// The members depend on their order of declaration: the trash is built from the desktop's log and
// the temporary folder, and the service from the desktop and the trash. Moving one above what it
// uses would read an object that is not yet constructed.
class SimulatedHelperServiceTest : public HelperLinkFixture {
  protected:
    // The constructor body runs once the members below exist, so the helper is served by a
    // complete service before a test calls `startLink()`.
    SimulatedHelperServiceTest() { service.serve(*helper); }

    // Sends one request and runs the virtual clock until nothing is pending, so the caller can use
    // the reply as if the call were synchronous. The link must have been started first.
    HelperReply ask(const HelperRequest &request) {
        std::vector<HelperReply> replies;
        link->perform(request, true, collect(replies));
        time.runUntilIdle();
        if (replies.size() != 1) {
            // `ASSERT_*` cannot be used in a function that returns a value, so a wrong count is
            // recorded as a failure and a noReply failure is returned. The test goes on, but is
            // already marked as failed.
            ADD_FAILURE() << "replies: " << replies.size();
            return HelperReply::failed(HelperFailure::noReply);
        }
        return replies.front();
    }
    // This is the live dictionary and not a snapshot. A test that wants to compare with an earlier
    // state has to copy it first.
    const RawValue::Dictionary &domain() const {
        return *desktop->world()->systemDock->preferences->dictionary();
    }
    // Looks up by window number, not by helper ID. The pointer goes into the desktop's own list,
    // so look the window up again after each request that may reorder or remove windows.
    const SimulatedWindow *window(std::uint32_t number) const {
        for (const SimulatedWindow &w : desktop->world()->windows) {
            if (w.number == number) {
                return &w;
            }
        }
        return nullptr;
    }

    platform::TemporaryFolder temp;
    std::shared_ptr<platform::sim::Desktop> desktop =
        platform::sim::Desktop::live(atlasWorld(), time.mainLoop(), time.clock());
    platform::sim::SimulatedTrash trash{desktop->log(), temp.path() / "home/.local/share/Trash"};
    SimulatedHelperService service{desktop, trash};
};

TEST_F(SimulatedHelperServiceTest, TheMacOSDockIsHiddenThroughItsPreferencesAndGivenBack) {
    // Copied by value, because `domain()` refers to the dictionary that the requests below change.
    const RawValue::Dictionary before = domain();
    const std::int32_t firstPID = desktop->world()->systemDock->pid;
    startLink();
    ASSERT_EQ(link->state(), State::connected());
    ASSERT_TRUE(link->dock());
    EXPECT_FALSE(link->dock()->hiddenByMoorlane);
    EXPECT_EQ(link->dock()->orientation, "bottom");

    // The hide takes two steps. This one writes the delay, bouncing and launch animation values
    // and restarts the macOS Dock; the time modifier stays absent until `finishSystemDockHide()`
    // writes it.
    link->sendDock(HelperRequest::setSystemDockHidden(true));
    time.runUntilIdle();
    EXPECT_EQ(domain().at("autohide"), RawValue(true));
    EXPECT_EQ(domain().at("autohide-delay"), RawValue(SystemDockPlan::hiddenDelay));
    EXPECT_EQ(domain().at("no-bouncing"), RawValue(true));
    EXPECT_EQ(domain().at("launchanim"), RawValue(false));
    EXPECT_EQ(domain().count("autohide-time-modifier"), 0U);
    EXPECT_NE(desktop->world()->systemDock->pid, firstPID) << "restarted to take the values";
    ASSERT_TRUE(service.remembered());
    // The delay of 0.5 has been overwritten in the preferences by now, so the remembered value is
    // what the later give-back can restore it from.
    EXPECT_EQ(service.remembered()->delay, 0.5);
    EXPECT_EQ(link->dock(), (HelperSystemDock{true, true, true, false, "bottom"}));

    link->sendDock(HelperRequest::finishSystemDockHide());
    time.runUntilIdle();
    EXPECT_EQ(domain().at("autohide-time-modifier"), RawValue(SystemDockPlan::hiddenTimeModifier));
    EXPECT_TRUE(link->dock()->hiddenTimeModifier);

    // Ignored: the time modifier goes back before the restart, and the finish writes it again.
    link->sendDock(HelperRequest::restartIgnoredSystemDockHide());
    time.runUntilIdle();
    EXPECT_EQ(domain().count("autohide-time-modifier"), 0U);
    link->sendDock(HelperRequest::finishSystemDockHide());
    time.runUntilIdle();

    // Giving back has to restore the old delay and also remove keys that were not there before.
    // Comparing whole dictionaries catches a leftover key that checks of single values would miss.
    link->sendDock(HelperRequest::setSystemDockHidden(false));
    time.runUntilIdle();
    EXPECT_EQ(domain(), before) << "the user's own values, and nothing of the hide";
    EXPECT_FALSE(service.remembered());
    EXPECT_EQ(link->dock(), (HelperSystemDock{false, false, false, false, "bottom"}));

    // A refused write stops the step and is told.
    desktop->script().add({.seam = "systemDock", .name = "setValue", .refuse = true});
    // The preferences are back at their first state here, so a missing "no-bouncing" shows that
    // the step did not carry on after the refused write.
    EXPECT_EQ(ask(HelperRequest::setSystemDockHidden(true)).failure(),
              HelperFailure::systemRefused);
    EXPECT_EQ(domain().count("no-bouncing"), 0U);
}

TEST_F(SimulatedHelperServiceTest, WindowsAreNamedByTheirHelperIDAndChangedOnTheDesktop) {
    startLink();
    const HelperReply listed = ask(HelperRequest::windows(501));
    // Window 7 is listed under its number plus the offset, window 8 under its own helper ID 3. The
    // last value of each entry is the window number, which pictures use. The palette on layer 3 is
    // missing.
    EXPECT_EQ(listed, HelperReply::windows({
                          {7 + SimulatedWindow::helperIDOffset,
                           "Inbox",
                           {{100, 100}, {800, 600}},
                           false,
                           true,
                           7},
                          {3, "Drafts", {{50, 60}, {300, 200}}, false, false, 8},
                      }))
        << "the normal level only, front first";

    // Fixed to process 501. The request for another process further down is therefore written out
    // in full.
    const auto action = [&](std::uint32_t id, HelperWindowAction what) {
        return ask(HelperRequest::windowAction(501, id, what));
    };
    EXPECT_EQ(action(8, HelperWindowAction::minimize).failure(), HelperFailure::targetRefused)
        << "a window number is no helper ID";
    EXPECT_EQ(action(3, HelperWindowAction::minimize), HelperReply::done());
    // Stops the test here if the window is gone, since the next line dereferences the pointer.
    ASSERT_NE(window(8), nullptr);
    EXPECT_TRUE(window(8)->minimized);
    for (const SimulatedWindow &shown : desktop->world()->allWindows()) {
        // Reads as "if this is window 8, it is not on screen"; other windows pass whatever their
        // state.
        EXPECT_TRUE(shown.number != 8 || !shown.onScreen) << "a minimized window is off screen";
    }
    EXPECT_EQ(action(3, HelperWindowAction::raise), HelperReply::done());
    // Raising moves the window within the desktop's list: window 7 was at the front and window 8
    // second.
    EXPECT_EQ(desktop->world()->windows.front().number, 8U);
    const Rect placed{{0, 24}, {640, 480}};
    EXPECT_EQ(ask(HelperRequest::placeWindow(501, 3, placed)), HelperReply::done());
    EXPECT_EQ(window(8)->bounds, placed);
    EXPECT_EQ(action(7 + SimulatedWindow::helperIDOffset, HelperWindowAction::close),
              HelperReply::done());
    EXPECT_EQ(window(7), nullptr);
    // Helper ID 3 does exist, but for process 501. The process and the ID have to match together,
    // or the request is refused.
    EXPECT_EQ(ask(HelperRequest::windowAction(502, 3, HelperWindowAction::close)).failure(),
              HelperFailure::targetRefused)
        << "another process's window";

    // Pictures name the window number, and are what the test gives.
    EXPECT_EQ(ask(HelperRequest::windowPicture(8, 64)).failure(), HelperFailure::systemRefused);
    service.setPicture(Bytes{0x89, 'P', 'N', 'G'});
    EXPECT_EQ(ask(HelperRequest::windowPicture(8, 64)),
              HelperReply::picture(Bytes{0x89, 'P', 'N', 'G'}));
    // Window 7 was closed above, so the target is refused even though a picture is now set. For
    // window 8, which exists, the lack of a picture was a refusal by the system instead.
    EXPECT_EQ(ask(HelperRequest::windowPicture(7, 64)).failure(), HelperFailure::targetRefused);

    EXPECT_EQ(ask(HelperRequest::quit(502, false)), HelperReply::done());
    EXPECT_EQ(desktop->application(502), nullptr);
    EXPECT_EQ(ask(HelperRequest::quit(502, false)).failure(), HelperFailure::targetRefused);
    EXPECT_EQ(ask(HelperRequest::windows(502)).failure(), HelperFailure::targetRefused);
}

TEST_F(SimulatedHelperServiceTest, AWatchedProcessHearsOfEachChangeOfItsWindowsOnce) {
    startLink();
    int fired = 0;
    std::optional<std::function<void()>> end;
    // The watch is started through `offMain`, and its result is carried out through `end`. The
    // block must have finished when `offMain` returns, because the next line reads `end`.
    offMain([&] { end = link->watchWindows(501, [&] { ++fired; }); });
    ASSERT_TRUE(end);
    EXPECT_EQ(service.watched(), std::set<std::int32_t>{501});

    ask(HelperRequest::windows(501));
    EXPECT_EQ(fired, 0) << "reading changes nothing";
    // A change made by a request is noticed by the service itself. Changes made straight on the
    // desktop, as below, need `noticeWindowChanges()`.
    ask(HelperRequest::windowAction(501, 3, HelperWindowAction::minimize));
    EXPECT_EQ(fired, 1);
    desktop->change([](DesktopWorld &world) { world.windows.back().title = "Renamed"; });
    service.noticeWindowChanges();
    time.runUntilIdle();
    EXPECT_EQ(fired, 1) << "another process's window";
    desktop->openWindow({.pid = 501, .title = "New"});
    service.noticeWindowChanges();
    // The second call finds nothing new since the first, so one opened window takes the count from
    // 1 to 2 and not to 3.
    service.noticeWindowChanges();
    time.runUntilIdle();
    EXPECT_EQ(fired, 2);

    (*end)();
    time.runUntilIdle();
    EXPECT_TRUE(service.watched().empty());
}

TEST_F(SimulatedHelperServiceTest, TheTrashIsTheSimulatedOneAndSlowRepliesRunOnTheVirtualClock) {
    startLink();
    EXPECT_EQ(ask(HelperRequest::trashFull()), HelperReply::trashFull(false));
    trash.setFull(true);
    EXPECT_EQ(ask(HelperRequest::trashFull()), HelperReply::trashFull(true));
    EXPECT_EQ(ask(HelperRequest::openTrash()), HelperReply::done());
    ASSERT_EQ(desktop->log().calls("helper").size(), 1U);
    EXPECT_EQ(desktop->log().calls("helper")[0].arguments,
              std::vector<std::string>{trash.homeTrash().string()});

    // Emptying takes 100 virtual seconds, within its 130; a window list of 10 is past its 5.
    const Path trashed = temp.write("home/.local/share/Trash/files/Old.txt", "old");
    service.setDelay(Kind::emptyTrash, 100);
    service.setDelay(Kind::windows, 10);
    std::vector<HelperReply> emptied;
    std::vector<HelperReply> listed;
    const double start = time.now();
    link->perform(HelperRequest::emptyTrash(), true, collect(emptied));
    link->perform(HelperRequest::windows(501), collect(listed));
    // At 5 virtual seconds the window list has used up its time and fails, although the service
    // would answer at 10. The emptying goes on unaffected.
    time.advance(5);
    EXPECT_EQ(listed, std::vector<HelperReply>{HelperReply::failed(HelperFailure::noReply)});
    // 5 + 94.9 = 99.9 seconds, just short of the delay of 100. The next 0.2 bring the clock to
    // 100.1, and the reply arrives.
    time.advance(94.9);
    EXPECT_TRUE(emptied.empty());
    time.advance(0.2);
    EXPECT_EQ(emptied, std::vector<HelperReply>{HelperReply::done()});
    EXPECT_FALSE(std::filesystem::exists(trashed));
    EXPECT_LT(time.now() - start, 130);
    // Runs the clock to about 160, well past the service's answer at 10, so a second reply to
    // either request would show in the counts.
    time.advance(60);
    EXPECT_EQ(listed.size(), 1U) << "the late list is dropped";
    EXPECT_EQ(emptied.size(), 1U);

    service.setDelay(Kind::emptyTrash, 0);
    // The error number does not reach the caller: the link reports the failed emptying as a
    // refusal by the system.
    trash.failEmpty(EIO);
    EXPECT_EQ(ask(HelperRequest::emptyTrash()).failure(), HelperFailure::systemRefused);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::testing

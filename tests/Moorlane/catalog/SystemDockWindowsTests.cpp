// Other applications' windows for previews, tiles and menus: the in-process reads within their
// budget on the simulated desktop, the routing between the helper and Accessibility, the helper's
// one repeat of a refused action, bringing a window forward and App Exposé.
#include "Moorlane/catalog/SystemDockWindows.h"

#include "Moorlane/support/AppEnvironment.h"
#include "foundation/Url.h"
#include "helperkit/WindowReadBudget.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/SimulatedAXClient.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/Moorlane/catalog/WindowTestFacts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::AXElement;
using platform::sim::DesktopWorld;
using platform::sim::SimulatedAXClient;
using SystemDockWindows::AppWindow;

// Identifiers count from 1 and every tenth title is empty, so of the first 64 windows six (10, 20
// and so on to 60) are untitled. Tests rely on that count.
std::vector<HelperWindow> helperList(int count) {
    std::vector<HelperWindow> list;
    for (int i = 1; i <= count; ++i) {
        list.push_back({.id = static_cast<std::uint32_t>(i),
                        .title = i % 10 == 0 ? "" : "Window " + std::to_string(i),
                        .frame = {{double(i), 0}, {100, 100}}});
    }
    return list;
}

// The environment and the services are global, so the fixture copies both as it is built, before
// SetUp changes them, and TearDown puts them back. The simulation is the first member because the
// client, the clock function and the application all depend on it.
struct AppWindowReads : ::testing::Test {
    SimulatedApplication sim;
    // The cast is unchecked and relies on the simulated application holding a simulated client.
    // Tests need that type to plant attributes and to see what was pressed.
    SimulatedAXClient &ax = static_cast<SimulatedAXClient &>(*sim.record->ax);
    std::function<double()> uptime = [this] { return sim.time.clock().uptime(); };
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
    SystemDockWindows::Services savedServices = SystemDockWindows::services();
    std::shared_ptr<platform::RunningApplication> app;
    // What the helper double was asked, and its answers in turn (the last one repeats).
    std::vector<HelperRequest> requests;
    std::vector<HelperReply> replies;

    void SetUp() override {
        sim.desktop->launch(platform::sim::ownApplication());
        app = sim.desktop->launch({.pid = 42, .bundleID = "org.example.atlas"});
        sim.desktop->change([](DesktopWorld &world) { world.accessibilityTrusted = true; });
        AppEnvironment::setCurrent(RuntimeEnvironment(windowsInProcess()));
        // Stands in for the helper and answers inside the call itself, so a request and all that
        // follows directly from its reply are over when the caller returns.
        SystemDockWindows::services().perform = [this](const HelperRequest &request,
                                                       std::function<void(HelperReply)> reply) {
            requests.push_back(request);
            // The request has already been added, so its count picks the answer: with two replies,
            // requests one, two and three get indexes 0, 1 and 1. A test must fill replies before
            // anything asks the helper; with none the subtraction wraps round and at() throws.
            const std::size_t answer = std::min(requests.size(), replies.size()) - 1;
            reply(replies.at(answer));
        };
    }
    void TearDown() override {
        // Work still queued runs first, while the test's services and environment are in place.
        // Restoring them earlier would let that work reach the saved services.
        sim.time.runUntilIdle();
        AppEnvironment::setCurrent(savedEnvironment);
        SystemDockWindows::services() = savedServices;
    }
    std::vector<AppWindow> read(bool includeUntitled, double seconds = 0.08) {
        // The deadline is a point on the simulated uptime clock, so only scripted latency uses it
        // up and the speed of the machine running the test plays no part.
        const WindowReadBudget budget(uptime() + seconds, 0.25, uptime);
        return SystemDockWindows::readWindows(ax.application(42), includeUntitled, budget,
                                              WindowAccess::reader(ax));
    }
    static std::vector<std::string> titles(const std::vector<AppWindow> &windows) {
        std::vector<std::string> out;
        for (const auto &window : windows) {
            out.push_back(window.title + (window.isMinimized ? " (minimized)" : ""));
        }
        return out;
    }
    // Waits two virtual seconds for a callback that may come on a later turn. An answer that never
    // comes fails the expectation and gives an empty list, so a test that expects an empty list
    // still tells "none" from "no answer".
    std::vector<AppWindow> listed() {
        std::optional<std::vector<AppWindow>> got;
        SystemDockWindows::windows(
            app, [&got](std::vector<AppWindow> windows) { got = std::move(windows); });
        sim.time.advance(2);
        EXPECT_TRUE(got.has_value());
        return got.value_or(std::vector<AppWindow>{});
    }
    // Counts every call to the simulated dialogs since the test began. The log is not cleared, so
    // expected numbers add up from step to step.
    std::size_t beeps() const { return sim.desktop->log().calls("dialogs").size(); }
    std::size_t workspaceCalls(const std::string &name) const {
        std::size_t count = 0;
        for (const auto &call : sim.desktop->log().calls("workspace")) {
            count += call.name == name ? 1 : 0;
        }
        return count;
    }
    // Gives each write as element=value in the order made. Setting the application element of pid
    // 42 to true, for instance, reads "42:0=true".
    std::vector<std::string> axWrites(const std::string &attribute) const {
        std::vector<std::string> values;
        for (const auto &call : sim.desktop->log().calls("ax")) {
            if (call.name == "setAttribute" && call.arguments.at(1) == attribute) {
                values.push_back(call.arguments.at(0) + "=" + call.arguments.at(2));
            }
        }
        return values;
    }
};

TEST_F(AppWindowReads, MalformedAnswersAreReadAsFarAsTheyMakeSense) {
    // All but the first window test one oddity each. Without untitled windows "Numbers", whose
    // title becomes a number, and the blank one drop out, leaving three; with them all five are
    // listed. "Draft" appears without the minimized mark because its flag becomes a string.
    const auto windows = ax.setWindows(42, {{.title = "Report"},
                                            {.title = "Draft", .minimized = true},
                                            {.title = "Numbers"},
                                            {.title = ""},
                                            {.title = "Self"}});
    // A title of another kind counts as untitled; a minimized flag of another kind as not
    // minimized; a window that lists itself as its own child changes nothing.
    ax.putAttribute(windows[2], "AXTitle", std::int64_t{7});
    ax.putAttribute(windows[1], "AXMinimized", std::string("yes"));
    ax.putAttribute(windows[4], "AXChildren", std::vector<AXElement>{windows[4]});
    EXPECT_EQ(titles(read(false)), (std::vector<std::string>{"Report", "Draft", "Self"}));
    EXPECT_EQ(read(true).size(), 5u);

    // A window list of another kind is no list.
    ax.putAttribute(ax.application(42), "AXWindows", std::string("windows"));
    EXPECT_TRUE(read(true).empty());
}

TEST_F(AppWindowReads, AtMost64WindowsAndTheBudgetBoundsASlowApplication) {
    std::vector<SimulatedAXClient::Window> many(10000, {.title = "Window"});
    ax.setWindows(42, many);
    // Ten seconds are far more than this read needs, so it is the window limit and not the time
    // that ends it.
    EXPECT_EQ(read(false, 10).size(), SystemDockWindows::maxWindows);

    // Each title takes 0.03 s: the 0.08 s budget ends the read after a few windows.
    sim.desktop->script().add({.seam = "ax", .name = "AXTitle", .pid = 42, .latency = 0.03});
    const double begin = sim.time.now();
    const auto slow = read(false);
    // Two titles take 0.06 s, and a third would end at 0.09 s, past the budget of 0.08 s. The two
    // windows already read are returned rather than thrown away.
    EXPECT_EQ(slow.size(), 2u);
    // The slow third title may not push the read past its budget either; the tiny allowance covers
    // rounding in the sums of doubles.
    EXPECT_LE(sim.time.now() - begin, 0.08 + 1e-9);
}

TEST_F(AppWindowReads, ActionsRaiseAndCloseOnTheWindowQueue) {
    const auto elements = ax.setWindows(42, {{.title = "Report"}});
    const AXElement closeButton = ax.addElement(42);
    // Closing goes through the element this attribute names, not through the window. That is why
    // the raise is recorded on the window and the close on the button.
    ax.putAttribute(elements[0], "AXCloseButton", closeButton);
    const auto windows = read(false);
    ASSERT_EQ(windows.size(), 1u);
    app->hide();

    SystemDockWindows::bringToFront(windows[0], app);
    SystemDockWindows::close(windows[0]);
    // A window without an element: only the application comes forward, nothing is pressed.
    SystemDockWindows::bringToFront(AppWindow{.title = "Elsewhere"}, app);
    SystemDockWindows::close(AppWindow{.title = "Elsewhere"});
    sim.time.runUntilIdle();
    EXPECT_FALSE(app->isHidden());
    // Two entries, in the order of the calls: the raise, then the close. The calls for "Elsewhere"
    // had run by then too and must have added nothing.
    EXPECT_EQ(ax.pressed(), (std::vector<AXElement>{elements[0], closeButton}));

    // Without the window list nothing is closed.
    AppEnvironment::setCurrent(RuntimeEnvironment(RuntimeFacts{}));
    // The same window and element as before, so only the changed environment can stop the close.
    // The count stays at the two presses made earlier.
    SystemDockWindows::close(windows[0]);
    sim.time.runUntilIdle();
    EXPECT_EQ(ax.pressed().size(), 2u);
}

TEST_F(AppWindowReads, ListsFollowTheSourceOfTheWindowList) {
    sim.desktop->openWindow({.pid = 42, .title = std::string("Plans")});
    // In process: the desktop's windows, untitled ones too, on a later turn.
    EXPECT_EQ(titles(listed()), (std::vector<std::string>{"Plans"}));

    // Not available: empty, and never during the call.
    AppEnvironment::setCurrent(RuntimeEnvironment(RuntimeFacts{}));
    // A flag is needed because the list is empty either way: it is false right after the call and
    // true once the loop has run, which proves that the callback came, and came later.
    bool called = false;
    SystemDockWindows::windows(app, [&called](std::vector<AppWindow> windows) {
        called = true;
        EXPECT_TRUE(windows.empty());
    });
    EXPECT_FALSE(called);
    sim.time.runUntilIdle();
    EXPECT_TRUE(called);

    // Through the helper: the first 64 of its 70, in its order, with their identifiers.
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsThroughHelper()));
    replies = {HelperReply::windows(helperList(70))};
    const auto fromHelper = listed();
    ASSERT_EQ(fromHelper.size(), 64u);
    EXPECT_EQ(fromHelper[0].helperID, 1u);
    EXPECT_EQ(fromHelper[0].pid, 42);
    EXPECT_FALSE(fromHelper[0].element);
    EXPECT_EQ(fromHelper[63].helperID, 64u);
    // One request for the whole list: the cut to 64 is made on the reply, without asking again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], HelperRequest::windows(42));
    // Any other reply is no list.
    replies = {HelperReply::failed(HelperFailure::noReply)};
    requests.clear();
    // A failed reply still has to end in a callback; listed() checks that one arrived before it
    // hands back the empty list.
    EXPECT_TRUE(listed().empty());
}

TEST_F(AppWindowReads, TheMenuFunctionWaitsBrieflyForTheHelpersTitledWindows) {
    EXPECT_FALSE(SystemDockWindows::menuWindowsViaHelper(app)) << "the helper is not the source";

    AppEnvironment::setCurrent(RuntimeEnvironment(windowsThroughHelper()));
    std::vector<double> waits;
    // The double works in two steps, as its callers do: it takes the request and returns a
    // function, and that function does the waiting and notes how long it was told to wait.
    SystemDockWindows::services().blockingRequest = [&waits](const HelperRequest &request)
        -> std::optional<SystemDockWindows::Services::BlockingSend> {
        EXPECT_EQ(request, HelperRequest::windows(42));
        return [&waits](double wait) -> std::optional<HelperReply> {
            waits.push_back(wait);
            return HelperReply::windows(helperList(70));
        };
    };
    const auto read = SystemDockWindows::menuWindowsViaHelper(app);
    ASSERT_TRUE(read);
    const auto windows = (*read)();
    // Of the first 64, those with a title: every tenth has none.
    EXPECT_EQ(windows.size(), 58u);
    EXPECT_EQ(waits, std::vector<double>{SystemDockWindows::menuHelperWait});

    // No reply in time: nothing.
    SystemDockWindows::services().blockingRequest = [](const HelperRequest &) {
        return std::optional<SystemDockWindows::Services::BlockingSend>(
            [](double) { return std::optional<HelperReply>(); });
    };
    EXPECT_TRUE((*SystemDockWindows::menuWindowsViaHelper(app))().empty());
    // The helper not usable (it lacks the permission): a function that gives nothing.
    RuntimeFacts lacking = windowsThroughHelper();
    lacking.helperMissingPermissions = {HelperPermission::accessibility};
    AppEnvironment::setCurrent(RuntimeEnvironment(lacking));
    const auto unusable = SystemDockWindows::menuWindowsViaHelper(app);
    // A function must be returned even here. An empty result would say that the helper is not the
    // source of the list, as in the first check of this test.
    ASSERT_TRUE(unusable);
    EXPECT_TRUE((*unusable)().empty());
}

TEST_F(AppWindowReads, ARefusedHelperActionIsRepeatedOnceOnTheOneWindowThatMatches) {
    AppEnvironment::setCurrent(RuntimeEnvironment(windowsThroughHelper()));
    // Keeps the helper's raw title, line break included, beside the one that is shown. The search
    // for the window after a refusal compares the raw one.
    const AppWindow first = SystemDockWindows::fromHelper(
        {.id = 7, .title = "Draft\n1", .frame = {{10, 10}, {300, 200}}}, 42);
    const auto refused = HelperReply::failed(HelperFailure::targetRefused);
    const auto list = [](std::vector<HelperWindow> windows) {
        return HelperReply::windows(std::move(windows));
    };
    // The same title and frame under a new identifier, 9 instead of 7. This is the window the
    // repeat should find, so identifiers cannot be part of the match.
    const HelperWindow same{.id = 9, .title = "Draft\n1", .frame = {{10, 10}, {300, 200}}};
    HelperWindow moved = same;
    moved.frame.origin.x = 11;
    // The raw title tells these apart, though both show as "Draft 1".
    HelperWindow lookalike = same;
    lookalike.id = 11;
    lookalike.title = "Draft 1";
    // The answers are used in order, one per request. In the second case raising 7 is refused, the
    // list holds 11 and 9, and 9 alone matches and is raised. A second request for an action is
    // made only when exactly one window matches, and there is no third.
    const struct {
        const char *name;
        std::vector<HelperReply> answers;
        std::vector<std::uint32_t> actedOn;
    } cases[] = {
        {"done at once", {HelperReply::done()}, {7}},
        {"repeated on the match", {refused, list({lookalike, same}), HelperReply::done()}, {7, 9}},
        {"a second refusal stands", {refused, list({same}), refused}, {7, 9}},
        {"a moved window is left alone", {refused, list({moved})}, {7}},
        {"two alike: none is acted on", {refused, list({same, same})}, {7}},
        {"no list", {refused, refused}, {7}},
    };
    for (const auto &row : cases) {
        // Cleared together with the new replies, because the double picks its answer by the number
        // of requests; leftovers from the last case would make it start too far along.
        requests.clear();
        replies = row.answers;
        // The log runs on through all the cases, so each one is measured against the count before
        // it.
        const std::size_t activations = workspaceCalls("activateFrom");
        app->hide();
        SystemDockWindows::bringToFront(first, app);
        sim.time.runUntilIdle();
        std::vector<std::uint32_t> actedOn;
        for (const HelperRequest &request : requests) {
            // Gives null for a request of another kind, so the list request made between two
            // attempts is passed over and only actions are collected.
            if (const auto *action = request.as<HelperRequest::WindowAction>()) {
                EXPECT_EQ(action->action, HelperWindowAction::raise) << row.name;
                EXPECT_EQ(action->pid, 42) << row.name;
                actedOn.push_back(action->window);
            }
        }
        EXPECT_EQ(actedOn, row.actedOn) << row.name;
        // The application was shown and brought forward once, after the last answer.
        EXPECT_FALSE(app->isHidden()) << row.name;
        EXPECT_EQ(workspaceCalls("activateFrom"), activations + 1) << row.name;
    }
    // close and minimise go the same way.
    requests.clear();
    replies = {HelperReply::done()};
    SystemDockWindows::close(first);
    SystemDockWindows::setMinimized(false, first);
    // Checked without running the loop: both requests were made inside the calls. Restoring a
    // window is sent as an action of its own, not as minimize with a flag.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], HelperRequest::windowAction(42, 7, HelperWindowAction::close));
    EXPECT_EQ(requests[1], HelperRequest::windowAction(42, 7, HelperWindowAction::unminimize));
}

TEST_F(AppWindowReads, BringingForwardRestoresTheWindowAndChecksTheApplicationLater) {
    const std::uint32_t number =
        sim.desktop->openWindow({.pid = 42, .title = std::string("Report"), .minimized = true});
    const auto windows = listed();
    ASSERT_EQ(windows.size(), 1u);
    app->hide();
    // The application ignores its activation: 0.3 s later Accessibility makes it frontmost.
    sim.desktop->script().add({.seam = "workspace", .name = "activateFrom", .refuse = true});
    sim.desktop->script().add({.seam = "workspace", .name = "activate", .refuse = true});
    SystemDockWindows::bringToFront(windows[0], app);
    // Runs the work that is due but does not reach the later check, so the window is already
    // restored and main while no write to AXFrontmost has been made.
    sim.time.runUntilIdle();
    EXPECT_FALSE(app->isHidden());
    const auto world = sim.desktop->world();
    EXPECT_FALSE(world->windows.front().minimized);
    EXPECT_TRUE(world->windows.front().main);
    EXPECT_EQ(world->windows.front().number, number);
    EXPECT_TRUE(axWrites("AXFrontmost").empty());
    // Moves the clock by exactly the delay of the check, so the write must be there at that moment
    // and not merely some time afterwards.
    sim.time.advance(SystemDockWindows::frontmostCheck);
    EXPECT_EQ(axWrites("AXFrontmost"), (std::vector<std::string>{"42:0=true"}));
    sim.time.runUntilIdle();
    EXPECT_TRUE(app->isActive());
    EXPECT_EQ(workspaceCalls("yieldActivation"), 1u);

    // An application that does become active is left alone; a window without an element only
    // activates its application, which stays hidden.
    SystemDockWindows::bringToFront(windows[0], app);
    // One second is well past the check, so a count still at one means that it ran and found
    // nothing to do.
    sim.time.advance(1);
    EXPECT_EQ(axWrites("AXFrontmost").size(), 1u);
    app->hide();
    SystemDockWindows::bringToFront(AppWindow{.title = "Elsewhere"}, app);
    sim.time.advance(1);
    EXPECT_TRUE(app->isHidden());
    EXPECT_EQ(axWrites("AXFrontmost").size(), 1u);
}

TEST_F(AppWindowReads, ShowAllWindowsFindsTheApplicationsItemInTheMacOSDock) {
    // The application's bundle is reached through a link; the macOS Dock names the link.
    const Path bundle = sim.temp.path() / "Applications/Atlas.app";
    std::filesystem::create_directories(bundle);
    const Path link = sim.temp.path() / "Atlas.app";
    ASSERT_EQ(::symlink(bundle.c_str(), link.c_str()), 0);
    // The application from SetUp has no bundle path, so it is replaced under the same pid by one
    // that knows the real bundle. The Dock item will name the link instead, so the two match only
    // if the link is resolved.
    sim.desktop->quit(42);
    app = sim.desktop->launch(
        {.pid = 42, .bundleID = "org.example.atlas", .bundlePath = bundle.native()});
    // Nests the address the way the Dock's preferences hold an item: the address string inside
    // file-data inside tile-data.
    const auto tile = [](const std::string &url) {
        return RawValue(RawValue::Dictionary{
            {"tile-data", RawValue(RawValue::Dictionary{
                              {"file-data", RawValue(RawValue::Dictionary{
                                                {"_CFURLString", RawValue(url)}})}})}});
    };
    // Puts the given number of other items in front, so it sets the position at which Atlas is
    // found. The list is replaced each time, not added to.
    const auto dockItems = [&](std::size_t before, bool withAtlas) {
        sim.desktop->change([&](DesktopWorld &world) {
            RawValue::Array apps(before, tile("file:///Applications/Other.app/"));
            if (withAtlas) {
                apps.push_back(tile(Url::fileURL(link.native() + "/").absoluteString()));
            }
            (*world.systemDock->preferences->dictionary())["persistent-apps"] = RawValue(apps);
        });
    };
    const auto exposed = [&] {
        std::size_t count = 0;
        for (const auto &action : ax.actions()) {
            count += action.second == "AXShowExpose" ? 1 : 0;
        }
        return count;
    };
    dockItems(3, true);
    SystemDockWindows::showAllWindows(app);
    sim.time.runUntilIdle();
    EXPECT_EQ(exposed(), 1u);
    EXPECT_EQ(beeps(), 0u);

    // Beyond the first 100 items, or not there at all: the beep.
    dockItems(100, true);
    SystemDockWindows::showAllWindows(app);
    sim.time.runUntilIdle();
    EXPECT_EQ(beeps(), 1u);
    // No macOS Dock running, or no bundle: the beep at once.
    dockItems(0, true);
    sim.desktop->change([](DesktopWorld &world) { world.systemDock->pid = 0; });
    SystemDockWindows::showAllWindows(app);
    // Read without running the loop, so this beep has to come inside the call, unlike the one
    // before, which was read only after the queued search had run.
    EXPECT_EQ(beeps(), 2u);
    SystemDockWindows::showAllWindows(sim.desktop->launch({.pid = 43}));
    EXPECT_EQ(beeps(), 3u);
    EXPECT_EQ(exposed(), 1u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

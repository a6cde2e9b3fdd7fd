// A running application's menu over the simulated desktop on virtual time: its windows read
// within a tenth of a second, its new-window entries inserted into the open menu when they come
// late and dropped when the menu has closed, the permission block, and show, hide and quit.
#include "Moorlane/helper/HelperLink.h"
#include "Moorlane/menus/RunningAppEntries.h"

#include "Moorlane/manager/MenuHelpers.h"
#include "Moorlane/support/AppEnvironment.h"
#include "foundation/Unicode.h"
#include "platform/desktop/Workspace.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Fonts.h"
#include "platform/input/HotKeys.h"
#include "platform/runtime/Clock.h"
#include "platform/sim/Helper.h"
#include "platform/sim/SimulatedAXClient.h"
#include "platform/sim/SimulatedMenuHost.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::sim::SimulatedAXClient;
using Entries = AppNewWindowCommand::DockEntries;

// One line per item: "-" for a separator, "~" before a disabled title, "⌥" before an Option
// alternate, "◐" before a mixed state, "▸" before a submenu holder.
std::vector<std::string> lines(const platform::Menu &menu) {
    // The marks stack in a fixed order, disabled, alternate, mixed, submenu, and then the title. A
    // state of on gets no mark, so a test that cares about it has to look at the item itself.
    std::vector<std::string> out;
    for (const auto &item : menu.items) {
        if (item->separator) {
            out.push_back("-");
            continue;
        }
        std::string line;
        if (!item->enabled) {
            line += "~";
        }
        // Compares for Option alone; an alternate with further modifiers would get no mark.
        if (item->alternateModifiers == platform::HotKeyModifiers::option) {
            line += "⌥";
        }
        if (item->state == platform::MenuItemState::mixed) {
            line += "◐";
        }
        if (item->submenu) {
            line += "▸";
        }
        out.push_back(line + item->title);
    }
    return out;
}

// Runs the handler directly, without the menu host, and does not look at whether the item is
// enabled. The assertions leave this helper only, so the calling test goes on after a failure.
// Work the handler passes to the main loop needs the test to run virtual time afterwards.
void choose(const platform::Menu &menu, std::string_view title) {
    const auto item = menu.item(title);
    ASSERT_TRUE(item) << title;
    ASSERT_TRUE(item->handler) << title;
    item->handler();
}

// Builds the menu of one application, pid 42, over the simulated desktop. The simulation is
// declared first because the references to its accessibility client and menu host are taken from
// it. The process-wide services and environment are copied before a test can replace them, and put
// back at the end.
struct RunningAppMenu : ::testing::Test {
    SimulatedApplication sim;
    SimulatedAXClient &ax = static_cast<SimulatedAXClient &>(*sim.record->ax);
    platform::sim::SimulatedMenuHost &menus =
        static_cast<platform::sim::SimulatedMenuHost &>(*sim.record->menus);
    std::shared_ptr<platform::RunningApplication> app;
    RunningAppServices savedServices = RunningAppServices::shared();
    RuntimeEnvironment savedEnvironment = AppEnvironment::current();
    // One entry for each late insertion, holding the lines of the inserted items and not of the
    // whole menu.
    std::vector<std::vector<std::string>> adopted;

    void SetUp() override {
        app = sim.desktop->launch({.pid = 42,
                                   .bundleID = "org.example.atlas",
                                   .name = "Atlas",
                                   .bundlePath = "/Applications/Atlas.app",
                                   .launchDate = 1000});
        trust(true);
    }
    void TearDown() override {
        // Reads still held finish before the simulation ends.
        for (const char *name : {"windows", "menus"}) {
            // A gate is found by its name, so this opens the ones that hold() was given. A test
            // that holds a read under another name has to open that gate itself.
            sim.time.gate(name)->open();
        }
        // Runs before the services are put back, so late work still meets the ones its test set
        // up.
        sim.time.runUntilIdle();
        RunningAppServices::shared() = savedServices;
        AppEnvironment::setCurrent(savedEnvironment);
    }

    void trust(bool trusted) {
        sim.desktop->change([trusted](platform::sim::DesktopWorld &world) {
            world.accessibilityTrusted = trusted;
        });
    }
    void windows(const std::vector<SimulatedAXClient::Window> &list) { ax.setWindows(42, list); }
    // File holds New Window (Command-N) and New Tab beside it.
    std::vector<platform::AXElement> fileMenu() {
        return ax.setMenuBar(
            42, {{.title = "Apple"},
                 {.title = "Atlas"},
                 {.title = "File",
                  .children = {{.title = "New Window", .commandChar = "N", .modifiers = 0},
                               {.title = "New Tab", .commandChar = "T", .modifiers = 0}}}});
    }
    // Makes reads of one attribute of pid 42 hang until the named gate opens. It has to be called
    // before build(), which starts the reads.
    void hold(const std::string &attribute, const char *gate) {
        sim.desktop->script().add(
            {.seam = "ax", .name = attribute, .pid = 42, .hangUntil = sim.time.gate(gate)});
    }
    // Opens a gate while a menu is up: popUp() plays its whole script before it returns, so the
    // test cannot open the gate itself in between.
    void openAt(double delay, const char *gate) {
        sim.desktop->at(sim.time.now() + delay, [this, gate] { sim.time.gate(gate)->open(); });
    }
    // The application's block as the tile menu builds it: a heading, the reads' entries, then
    // the application actions.
    std::shared_ptr<platform::Menu> build() {
        // The reads start and are waited for inside addRunningAppEntries, so the returned menu
        // holds what came by the deadline; anything later goes through the callback. "Options"
        // marks where the read entries stop and the actions begin.
        auto menu = std::make_shared<platform::Menu>();
        menu->items.push_back(
            std::make_shared<platform::MenuItem>(platform::MenuItem{.title = "Atlas"}));
        DockMenus::addRunningAppEntries(
            *menu, app, [this](platform::Menu &late) { adopted.push_back(lines(late)); });
        menu->items.push_back(std::make_shared<platform::MenuItem>(
            platform::MenuItem{.title = "Options", .enabled = true}));
        DockMenus::addRunningAppActions(*menu, app);
        return menu;
    }
    // Counts since the start of the test, so a later check of the same number means that no
    // further beep came.
    int beeps() const {
        int count = 0;
        for (const auto &call : sim.desktop->log().calls("dialogs")) {
            count += call.name == "beep";
        }
        return count;
    }
    // The second argument of a logged call is the attribute's name; calls with fewer arguments are
    // passed over.
    std::size_t axCalls(std::string_view name) const {
        std::size_t count = 0;
        for (const auto &call : sim.desktop->log().calls("ax")) {
            count += call.arguments.size() > 1 && call.arguments[1] == name;
        }
        return count;
    }
};

TEST_F(RunningAppMenu, WindowsNewWindowEntriesAndActionsInOrder) {
    const std::string longTitle(60, 'x');
    // The four windows cover a plain title, a minimized window (the mixed state), an untitled one,
    // which gets no entry, and one too wide for the menu.
    windows({{.title = "Report"},
             {.title = "Draft", .minimized = true},
             {.title = ""},
             {.title = longTitle}});
    const auto bar = fileMenu();
    const auto menu = build();

    // Shortened with the same width as the menu uses, so the expected lines do not depend on the
    // font's measures.
    const std::string shown = DockMenus::windowMenuTitle(longTitle, 320);
    EXPECT_EQ(lines(*menu),
              (std::vector<std::string>{
                  "Atlas", "Report", "⌥Close “Report”", "◐Draft", "⌥Close “Draft”", shown,
                  "⌥Close “" + shown + "”", "Close All Windows", "-", "New Window", "New Tab", "-",
                  "Options", "Show All Windows", "Hide", "Quit", "⌥Force Quit"}));
    // The long title fits the menu's width and both its entries carry it whole.
    EXPECT_NE(shown, longTitle);
    EXPECT_LE(sim.record->fonts->measure(shown, platform::Font::menu()).width, 320);
    // Items 5 and 6 are the long window's entry and its close alternate. "Report" fits as it is,
    // so it gets no tool tip.
    EXPECT_EQ(menu->items[5]->toolTip, longTitle);
    EXPECT_EQ(menu->items[6]->toolTip, longTitle);
    EXPECT_TRUE(menu->items[1]->toolTip.empty());
    // Everything came in time: nothing is left to insert.
    sim.time.advance(1);
    EXPECT_TRUE(adopted.empty());
    EXPECT_EQ(lines(*menu).size(), 17u);

    // "New Window" presses the application's own item after checking it again.
    choose(*menu, "New Window");
    // Exactly one press: building the menu pressed nothing.
    ASSERT_EQ(ax.pressed().size(), 1u);
}

TEST_F(RunningAppMenu, WithoutWindowsTheSectionAddsNothing) {
    windows({});
    const auto menu = build();
    // Separators come with the block they close, so with no windows and no menu bar set "Options"
    // follows the heading directly.
    EXPECT_EQ(lines(*menu), (std::vector<std::string>{"Atlas", "Options", "Show All Windows",
                                                      "Hide", "Quit", "⌥Force Quit"}));
}

TEST_F(RunningAppMenu, WithoutAccessibilityNothingIsReadAndTheWayToGrantItIsShown) {
    trust(false);
    windows({{.title = "Report"}});
    fileMenu();
    std::vector<Permission> asked;
    // Replaces the real request, so that choosing "Grant…" is recorded.
    RunningAppServices::shared().askOrOpenSettings = [&asked](Permission permission) {
        asked.push_back(permission);
    };
    const auto menu = build();
    const auto shown = lines(*menu);
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 3),
              (std::vector<std::string>{
                  "Atlas", "~Close All Windows (needs the Accessibility permission)", "Grant…"}));
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 4, shown.end()),
              (std::vector<std::string>{"Open System Settings", "-", "Options",
                                        "~Show All Windows (needs the Accessibility permission)",
                                        "Hide", "Quit", "⌥Force Quit"}));
    const auto &note = menu->items[3];
    EXPECT_FALSE(note->enabled);
    EXPECT_NE(note->title.find("“Grant…” here"), std::string::npos);
    // A window list and a menu bar were set up, so the empty log comes from the missing
    // permission, not from a lack of things to read.
    EXPECT_EQ(sim.desktop->log().calls("ax").size(), 0u);

    choose(*menu, "Grant…");
    EXPECT_EQ(asked, std::vector<Permission>{Permission::accessibility});
    choose(*menu, "Open System Settings");
    EXPECT_EQ(sim.openedURLs(),
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?"
                                        "Privacy_Accessibility"}));
}

TEST_F(RunningAppMenu, TheNoteNamesTheProductAsTheBundleNamesItself) {
    trust(false);
    // Both names are replaced before build(), because the note's text is put together while the
    // menu is built.
    RunningAppServices::shared().productName = [] { return std::string("Moorlane Pro"); };
    RunningAppServices::shared().permissionTitle = [](Permission) {
        return std::string("Accessibility");
    };
    const auto menu = build();
    EXPECT_EQ(menu->items[3]->title,
              "If Moorlane Pro is already turned on under “Accessibility”: remove "
              "the entry there with “–”, then choose “Grant…” here.");
}

TEST_F(RunningAppMenu, AHungApplicationHoldsTheMenuForATenthOfASecondAtMost) {
    windows({{.title = "Report"}});
    fileMenu();
    hold("AXWindows", "windows");
    hold("AXMenuBar", "menus");
    const double begin = sim.time.now();
    const auto menu = build();
    // Both reads hang, yet they share one deadline. Waiting for them in turn would take twice
    // readWait and fail here.
    EXPECT_LE(sim.time.now() - begin, DockMenus::readWait + 1e-9);
    // The fallback: no windows, no new-window entries.
    EXPECT_EQ(lines(*menu), (std::vector<std::string>{"Atlas", "Options", "Show All Windows",
                                                      "Hide", "Quit", "⌥Force Quit"}));

    // A second menu joins the reads still in flight instead of taking more workers.
    const auto second = build();
    // A held call enters the log once it is let go, so the count is still zero with two menus
    // built.
    EXPECT_EQ(axCalls("AXWindows"), 0u);
    EXPECT_EQ(axCalls("AXMenuBar"), 0u);
    sim.time.gate("windows")->open();
    sim.time.gate("menus")->open();
    sim.time.advance(1);
    // One call for each attribute though two menus asked; separate reads would give two.
    EXPECT_EQ(axCalls("AXWindows"), 1u);
    EXPECT_EQ(axCalls("AXMenuBar"), 1u);
}

TEST_F(RunningAppMenu, LateEntriesAreInsertedIntoTheOpenMenuBelowTheWindows) {
    windows({{.title = "Report"}});
    const auto bar = fileMenu();
    // Only the menu bar is held, so the windows are in the menu from the start.
    hold("AXMenuBar", "menus");
    const auto menu = build();
    // The separator under the windows is there before the late entries are. They go in after it
    // and bring a separator of their own, which keeps them apart from "Options".
    ASSERT_EQ(lines(*menu)[4], "-");

    // The gate opens 0.3 seconds into the script's wait of one second, so the entries arrive while
    // the menu is up and "New Tab" can still be chosen.
    openAt(0.3, "menus");
    menus.play(platform::sim::MenuScript().wait(1).choose({"New Tab"}));
    menus.popUp(menu, {10, 10});

    EXPECT_EQ(lines(*menu),
              (std::vector<std::string>{"Atlas", "Report", "⌥Close “Report”", "Close All Windows",
                                        "-", "New Window", "New Tab", "-", "Options",
                                        "Show All Windows", "Hide", "Quit", "⌥Force Quit"}));
    EXPECT_EQ(adopted, (std::vector<std::vector<std::string>>{{"New Window", "New Tab", "-"}}));
    ASSERT_EQ(menus.shown().back().chosen, (std::vector<std::string>{"New Tab"}));
    EXPECT_EQ(ax.pressed().size(), 1u);
}

TEST_F(RunningAppMenu, LateEntriesWaitForTheMenuToOpenAndNeverReachAClosedOne) {
    fileMenu();
    const struct {
        const char *name;
        // Before the entries arrive: open the menu (and close it), or terminate the
        // application, or nothing.
        bool closeFirst;
        bool quitFirst;
        // Whether the entries are in the menu after the popUp() at the end of the case.
        bool inserted;
    } cases[] = {
        {"arrive before the menu opens", false, false, true},
        {"arrive after the menu closed", true, false, false},
        {"arrive after the application quit", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        adopted.clear();
        if (c.quitFirst) {
            // Uses a pid of its own, since this application is quit below. It also replaces the
            // fixture's application for good, which is why this case stands last.
            app = sim.desktop->launch({.pid = 43, .bundleID = "org.example.brief"});
            ax.setMenuBar(
                43, {{.title = "Apple"},
                     {.title = "Brief"},
                     {.title = "File",
                      .children = {{.title = "New Window", .commandChar = "N", .modifiers = 0}}}});
        }
        // Each case needs a new gate: one opened by an earlier case would no longer hold the read.
        const auto gate = sim.time.gate(std::string("late ") + c.name);
        // Written out instead of calling hold(), which is tied to pid 42.
        sim.desktop->script().add(
            {.seam = "ax", .name = "AXMenuBar", .pid = app->pid(), .hangUntil = gate});
        const auto menu = build();
        const std::size_t built = menu->items.size();
        if (c.closeFirst) {
            // With no script to play, the menu opens and closes again at once.
            menus.popUp(menu, {0, 0});
        }
        if (c.quitFirst) {
            sim.desktop->quit(43);
        }
        gate->open();
        sim.time.advance(0.2);
        // The entries have arrived by now, but the menu is not open, so it has to be unchanged in
        // all three cases.
        EXPECT_EQ(menu->items.size(), built);
        menus.popUp(menu, {0, 0});
        // Opening the menu is what puts waiting entries in. After an earlier close or a quit they
        // are dropped, and opening it again does not bring them back.
        EXPECT_EQ(menu->items.size() > built, c.inserted);
        EXPECT_EQ(adopted.size(), c.inserted ? 1u : 0u);
    }
}

TEST_F(RunningAppMenu, WindowEntriesBringForwardAndClose) {
    const auto listed = ax.setWindows(42, {{.title = "Report"}, {.title = "Notes"}});
    std::vector<platform::AXElement> closeButtons;
    for (const auto &window : listed) {
        closeButtons.push_back(ax.addElement(42));
        // Closing a window goes through its close button, so each window needs one that the log of
        // presses can tell apart.
        ax.putAttribute(window, "AXCloseButton", closeButtons.back());
    }
    // Hidden before the menu is built, which is what makes the entry read "Show".
    app->hide();
    const auto menu = build();
    EXPECT_TRUE(menu->item("Show"));
    EXPECT_FALSE(menu->item("Hide"));

    choose(*menu, "Report");
    sim.time.runUntilIdle();
    EXPECT_FALSE(app->isHidden());
    // Bringing a window forward is logged on the window's own element, not on a button.
    EXPECT_EQ(ax.pressed(), (std::vector<platform::AXElement>{listed[0]}));

    // "Close All Windows" lists the windows afresh: one opened since the menu was built goes too.
    const auto later =
        ax.setWindows(42, {{.title = "Report"}, {.title = "Notes"}, {.title = "New"}});
    for (const auto &window : later) {
        closeButtons.push_back(ax.addElement(42));
        ax.putAttribute(window, "AXCloseButton", closeButtons.back());
    }
    choose(*menu, "Close All Windows");
    sim.time.advance(1);
    const auto pressed = ax.pressed();
    // One for bringing "Report" forward and three for the closed windows. The list from build()
    // had two windows and would give three in all.
    EXPECT_EQ(pressed.size(), 4u);
    // Skips that first press. The last three buttons belong to the newest list, so buttons of the
    // old elements would not match.
    EXPECT_EQ(std::vector<platform::AXElement>(pressed.begin() + 1, pressed.end()),
              std::vector<platform::AXElement>(closeButtons.end() - 3, closeButtons.end()));
}

TEST_F(RunningAppMenu, TitlesFromTheApplicationAreCleanedAndBoundedBeforeTheyAreShown) {
    // The first title carries a direction override, which is removed, and a line break and a tab,
    // which become spaces. The second is two mebibytes long.
    windows({{.title = "Pay\u202eroll\nQ3\tfinal"}, {.title = std::string(2 * 1024 * 1024, 'w')}});
    const auto menu = build();
    EXPECT_EQ(menu->items[1]->title, "Payroll Q3 final");
    EXPECT_LE(menu->items[3]->title.size(), 200u);
    // The tool tip is bounded as well: a title of 60 characters is carried whole, one of this size
    // is not.
    EXPECT_LE(menu->items[3]->toolTip.size(), 200u);
}

TEST_F(RunningAppMenu, ActionsFollowTheApplicationAndTheEnvironment) {
    // Two sandboxed environments that differ in the helper alone: this one can list windows, act
    // on them and quit, the next has no helper operations.
    RuntimeFacts helperFacts;
    helperFacts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    helperFacts.helperOperations = {HelperOperation::windowList, HelperOperation::windowAction,
                                    HelperOperation::quitApp};
    RuntimeFacts sandboxed;
    sandboxed.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    // Taken from the running applications of the simulated desktop; the assertion in the loop
    // catches the case where it is not among them.
    std::shared_ptr<platform::RunningApplication> finder;
    for (const auto &running : sim.record->workspace->runningApplications()) {
        if (running->bundleID() == "com.apple.finder") {
            finder = running;
        }
    }
    const struct {
        const char *name;
        std::shared_ptr<platform::RunningApplication> app;
        std::optional<RuntimeFacts> facts;
        std::vector<std::string> expected;
    } cases[] = {
        {"the file viewer is never quit", finder, std::nullopt, {"Show All Windows", "Hide"}},
        {"the helper lists windows and quits", app, helperFacts, {"Hide", "Quit", "⌥Force Quit"}},
        {"sandboxed without helper", app, sandboxed, {"Hide"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.app);
        // The probe and the current environment are set from the same facts, so that code asking
        // either one gets the same answer.
        if (c.facts) {
            RunningAppServices::shared().probeFacts = [facts = *c.facts] { return facts; };
            AppEnvironment::setCurrent(RuntimeEnvironment(*c.facts));
        } else {
            // Puts the starting facts back, so a case without facts of its own does not depend on
            // its place in the table.
            RunningAppServices::shared().probeFacts = savedServices.probeFacts;
            AppEnvironment::setCurrent(RuntimeEnvironment(savedServices.probeFacts()));
        }
        // Only the actions are added, so no window or menu bar read takes part.
        platform::Menu menu;
        DockMenus::addRunningAppActions(menu, c.app);
        EXPECT_EQ(lines(menu), c.expected);
    }
}

TEST_F(RunningAppMenu, HideOrShowAsTheApplicationIsWhenChosenAndQuitChecksThePid) {
    const auto menu = build();
    // The steps below choose by title, so make sure that the menu offers the quit entries at all.
    ASSERT_EQ(menu->items.back()->title, "Force Quit");
    // Hidden meanwhile: "Hide" shows it again, as it is when chosen.
    app->hide();
    // The title was fixed when the menu was built, but the handler looks at the application when
    // it runs: the first choice shows the hidden application, the second hides it.
    choose(*menu, "Hide");
    EXPECT_FALSE(app->isHidden());
    choose(*menu, "Hide");
    EXPECT_TRUE(app->isHidden());

    // The application quit and another took its pid: the quit beeps and ends nothing.
    sim.desktop->quit(42);
    const auto other = sim.desktop->launch({.pid = 42, .bundleID = "org.example.other"});
    choose(*menu, "Force Quit");
    EXPECT_FALSE(other->isTerminated());
    // The beep is the only sign to the user that the quit was not carried out.
    EXPECT_EQ(beeps(), 1);

    // The application that runs under the pid now quits from its own menu.
    app = other;
    const auto fresh = build();
    choose(*fresh, "Quit");
    sim.time.runUntilIdle();
    EXPECT_TRUE(other->isTerminated());
    // Unchanged from before: the quit that worked added no beep.
    EXPECT_EQ(beeps(), 1);
}

TEST_F(RunningAppMenu, HelperBranchesThroughARecordingDouble) {
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    facts.helperOperations = {HelperOperation::windowList, HelperOperation::windowAction,
                              HelperOperation::quitApp};
    // The probe alone is replaced here, and it is enough to move the window list and the quit to
    // the helper.
    RunningAppServices::shared().probeFacts = [facts] { return facts; };
    std::vector<std::pair<std::int32_t, bool>> quits;
    RunningAppServices::shared().helperQuit = [&quits](std::int32_t pid, bool force,
                                                       std::function<void(bool)> reply) {
        quits.emplace_back(pid, force);
        // Replies with failure at once, which is what the beep at the end comes from.
        reply(false);
    };
    std::vector<std::int32_t> asked;
    // TearDown() does not put these services back, so the test saves them itself.
    const SystemDockWindows::Services saved = SystemDockWindows::services();
    SystemDockWindows::services().blockingRequest = [&asked](const HelperRequest &request)
        -> std::optional<SystemDockWindows::Services::BlockingSend> {
        asked.push_back(request.as<HelperRequest::Windows>()->pid);
        // Answers without using the wait it is given. The second window has no title and must not
        // show up.
        return [](double) {
            return HelperReply::windows({{.id = 7, .title = "Inbox"}, {.id = 8, .title = ""}});
        };
    };
    // Set up as a decoy: if the windows were read through accessibility, this title would appear
    // in the lines below.
    windows({{.title = "Not through Accessibility"}});
    fileMenu();
    const auto menu = build();
    // Put back as soon as the menu is built, because the double refers to a local of this test and
    // the services outlive it.
    SystemDockWindows::services() = saved;

    EXPECT_EQ(asked, std::vector<std::int32_t>{42});
    // Windows from the helper, untitled ones left out; no new-window entries read.
    EXPECT_EQ(lines(*menu),
              (std::vector<std::string>{"Atlas", "Inbox", "⌥Close “Inbox”", "Close All Windows",
                                        "-", "Options", "Hide", "Quit", "⌥Force Quit"}));
    // A menu bar was set and the permission is granted, so the missing call comes from the helper
    // branch.
    EXPECT_EQ(axCalls("AXMenuBar"), 0u);
    // A quit the user chose goes to the helper; its failure is heard.
    choose(*menu, "Force Quit");
    EXPECT_EQ(quits, (std::vector<std::pair<std::int32_t, bool>>{{42, true}}));
    EXPECT_EQ(beeps(), 1);
}

// With sandbox evidence, a quit the user chose goes out as the link's quit request; the
// helper's refusal beeps.
TEST_F(RunningAppMenu, TheHelperQuitRouteSendsTheLinksQuitRequest) {
    RuntimeFacts facts;
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    facts.helperOperations = {HelperOperation::quitApp};
    RunningAppServices::shared().probeFacts = [facts] { return facts; };
    // Takes the system's own quit function, so that the request travels through HelperLink and not
    // through a double.
    RunningAppServices::shared().helperQuit = RunningAppServices::system().helperQuit;
    AppEnvironment::setCurrent(RuntimeEnvironment(facts));
    auto helper = platform::sim::Helper::make(*sim.record->mainLoop);
    // The operation named in the hello answer matches the one in the facts above.
    helper->setHelloAnswer({4, {"quitApp"}, {}});
    std::vector<HelperRequest> asked;
    helper->setService([&](const Bytes &bytes) {
        asked.push_back(HelperProtocol::decodeRequest(bytes));
        // Refuses the request, so one run covers both the bytes sent and the beep for a failure.
        return HelperProtocol::encode(HelperReply::failed(HelperFailure::targetRefused));
    });
    // The connector has to be in place before the link starts.
    sim.record->helper = helper->connector();
    HelperLink::shared().start({});
    // Lets the link finish its start before a quit is asked of it.
    sim.time.runUntilIdle();

    fileMenu();
    const auto menu = build();
    choose(*menu, "Force Quit");
    // The request and its reply pass through the main loop, so neither check below would hold
    // without running it.
    sim.time.runUntilIdle();
    EXPECT_EQ(asked, std::vector<HelperRequest>{HelperRequest::quit(42, true)});
    EXPECT_EQ(beeps(), 1);
    // The link is shared by the whole process and the service refers to locals of this test, so it
    // is stopped before they go.
    HelperLink::shared().stop();
}

TEST(AppDockEntries, BlocksAsTheEntriesAre) {
    // Counts the commands run over all the cases, to show that each item got its own handler.
    int ran = 0;
    const auto command = [&ran](std::string title) {
        return AppNewWindowCommand::Command{title, [&ran] { ++ran; }};
    };
    Entries full;
    full.newWindow = command("New Window");
    full.choices = Entries::Choices{"New Window with Profile", {command("Basic")}};
    full.others = {command("New Tab"), command("New Private Window")};
    Entries choicesOnly;
    choicesOnly.choices = Entries::Choices{"Templates", {command("Letter")}};
    const struct {
        const char *name;
        Entries entries;
        std::vector<std::string> expected;
    } cases[] = {
        {"none", Entries::none(), {}},
        {"all three",
         full,
         {"New Window", "▸New Window with Profile", "New Tab", "New Private Window", "-"}},
        {"one choice is still a submenu", choicesOnly, {"▸Templates", "-"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::Menu menu;
        DockMenus::addAppDockEntries(menu, c.entries);
        EXPECT_EQ(lines(menu), c.expected);
        for (const auto &item : menu.items) {
            if (item->submenu) {
                // With automatic enabling on, the menu would decide by itself which items can be
                // chosen.
                EXPECT_FALSE(item->submenu->autoenablesItems);
                EXPECT_EQ(item->submenu->title, item->title);
                ASSERT_EQ(item->submenu->items.size(), 1u);
                item->submenu->items.front()->handler();
            } else if (item->handler) {
                // Separators have neither submenu nor handler and fall through both branches.
                item->handler();
            }
        }
    }
    // Four from the full block (the new window, the one choice in its submenu and two others) and
    // one from the block with choices alone.
    EXPECT_EQ(ran, 5);
}

TEST_F(RunningAppMenu, ShowInFinderOnlyWithAFile) {
    platform::Menu menu;
    // Without a file the entry stays in the menu but is disabled, so the menu keeps its shape.
    DockMenus::addShowInFinder(menu, std::nullopt);
    DockMenus::addShowInFinder(menu, Path("/Applications/Atlas.app"));
    EXPECT_EQ(lines(menu), (std::vector<std::string>{"~Show in Finder", "Show in Finder"}));
    menu.items[1]->handler();
    const auto calls = sim.desktop->log().calls("workspace");
    ASSERT_FALSE(calls.empty());
    // Looks at the last call, since the workspace may have logged others before the entry was
    // chosen.
    EXPECT_EQ(calls.back().name, "revealInFileViewer");
    EXPECT_EQ(calls.back().arguments, std::vector<std::string>{"/Applications/Atlas.app"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

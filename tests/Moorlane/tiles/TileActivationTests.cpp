/*
 * Checks what a click, key press, drop or outside trigger on a dock tile leads to, from the choice
 * of action to the moves of windows after a launch. One fixture gives the activation a set of
 * function objects that write each request as a line into a shared record and each message into a
 * list of notices. Tests set the fixture's fields, activate a tile, advance a virtual clock where
 * work is delayed, and compare the record, often with its order. The later tests grant the
 * Accessibility permission and follow the waits after a launch, directly or through the helper.
 */
#include "Moorlane/tiles/TileActivation.h"
#include "core/environment/LaunchRisk.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/VirtualTime.h"
#include "tests/Moorlane/tiles/FakeApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Source = ActivationContext::Source;
using Modifiers = ActivationContext::Modifiers;

// An application whose termination the test decides.
class QuittingApp final : public platform::RunningApplication {
  public:
    // This number appears in the recorded waits, such as "wait 42 1.5". It differs from the front
    // application's 501, so the two can't be confused in a comparison.
    std::int32_t processID = 42;
    bool terminated = false;
    // Counts calls of activate(), which leave no line in the record, so that tests can require
    // exactly one.
    int activations = 0;
    std::int32_t pid() const override { return processID; }
    std::optional<std::string> bundleID() const override { return "org.example.atlas"; }
    std::optional<std::string> localizedName() const override { return "Atlas"; }
    std::optional<Path> bundlePath() const override { return Path("/Apps/Atlas.app"); }
    platform::ActivationPolicy policy() const override {
        return platform::ActivationPolicy::regular;
    }
    std::optional<double> launchDate() const override { return std::nullopt; }
    bool isActive() const override { return false; }
    bool isHidden() const override { return false; }
    bool isTerminated() const override { return terminated; }
    bool activate() override {
        ++activations;
        return true;
    }
    bool hide() override { return true; }
    bool unhide() override { return true; }
    bool terminate() override { return true; }
    bool forceTerminate() override { return true; }
};

// A fresh identifier for each item keeps two items with the same path distinct.
DockItem folderItem(std::string path) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::folder, .path = std::move(path)};
}

DockItem actionItem(DockAction action) {
    return DockItem{
        .id = Uuid::random(), .kind = DockItemKind::action, .action = std::move(action)};
}

// A message as the user would get it. The report function drops the dock it belongs to, and the
// defaulted comparison lets tests compare whole lists of notices.
struct Notice {
    std::string text;
    bool sound;
    bool operator==(const Notice &) const = default;
};

// Holds the activation and everything it can see. The functions given to it capture the fixture
// and read its fields when they are called, so a test may change a field at any moment, even
// between two steps of a sequence.
class TileActivationTest : public ::testing::Test {
  protected:
    TileActivationTest() {
        dock = DockConfig({.id = Uuid::random(), .displayUUID = "D1"});
        settings.docks = {dock};
        // The dock sits on D1, while the main display is number 3, D2. Since D0 is left for the
        // specific choice, each placement mode that finds a display gives a different answer.
        displays = {display("D0", 1), display("D1", 2), display("D2", 3)};
        TileActivation::Services s;
        s.isRunning = [this] { return running; };
        // Built from the facts on each call, so a test can switch the sandbox on and off without
        // making a new activation.
        s.environment = [this] { return RuntimeEnvironment(facts); };
        // The return type is written out because a lambda would otherwise return a copy of the
        // settings instead of a reference to the fixture's own.
        s.settings = [this]() -> const DockSettings & { return settings; };
        s.displays = [this] { return displays; };
        s.mainDisplayID = [] { return std::optional<std::uint32_t>(3); };
        s.fullScreenDisplays = [this] { return fullScreen; };
        s.report = [this](const std::string &text, std::optional<Uuid>, bool sound) {
            notices.push_back({text, sound});
        };
        // Work posted here waits for the test: nothing delayed happens until the virtual time is
        // advanced or run until idle.
        s.mainLoop = &time.mainLoop();
        // Answers before it returns, either with an error text and no application or with the
        // fixture's application and no error. The line is written first, so a failed open is on
        // record too.
        s.applications.open = [this](const Path &bundle, const platform::OpenConfiguration &,
                                     AppActivationServices::Opened done) {
            log("open " + bundle.native());
            if (openError) {
                done(nullptr, openError);
            } else {
                done(opened, std::nullopt);
            }
        };
        s.applications.reveal = [this](const Path &file) { log("reveal " + file.native()); };
        s.applications.hideOthers = [this](const AppActivationServices::Application &) {
            log("hideOthers");
        };
        s.handleFamilyOpen = [](const Url &) { return false; };
        s.openURL = [this](const Url &url) {
            log("openURL " + url.absoluteString());
            return true;
        };
        // A path that contains the name counts as belonging to the application's own family. That
        // is how a dropped Moorlane.app is recognised below.
        s.familyBundleIdentifier = [](const Url &url) -> std::optional<std::string> {
            if (url.filePath().find("Moorlane") != std::string::npos) {
                return "com.halvardsen.Moorlane.beta";
            }
            return std::nullopt;
        };
        s.openFiles = [this](const std::vector<Path> &files, const Path &application) {
            log("openFiles " + std::to_string(files.size()) + " " + application.native());
        };
        s.confirmOpenExecutable = [this](const Path &file) {
            log("ask " + file.filename().native());
            return answer;
        };
        // Uses the real rule instead of a scripted answer, so the tests also cover which file
        // names count as programs, such as .sh and .desktop.
        s.runsWhenOpened = [](const Path &file) {
            return LaunchRisk::runsWhenOpened(file.native());
        };
        // Reads the real file on disk, since the confirmation tests replace files and turn links.
        // A file that can't be read gives no facts instead of an error.
        s.resolvedFacts = [this](const Path &file) -> std::optional<platform::FileFacts> {
            auto facts = files.facts(file, true);
            return facts ? std::optional<platform::FileFacts>(*facts) : std::nullopt;
        };
        s.resolveLinks = [this](const Path &file) { return files.resolveLinks(file); };
        // Ignores the path and gives what the test put there. While it is unset there is no
        // identifier to compare, and a launch goes ahead.
        s.bundleIdentifier = [this](const Path &) { return bundleOnDisk; };
        s.repairPath = [this](const Uuid &, const Uuid &, const Path &path) {
            log("repair " + path.native());
        };
        s.frontmostPID = [this] { return frontmost; };
        s.mouseButtonsPressed = [this] { return mousePressed; };
        s.placer = activePlacer();
        s.appActivator = nullptr;
        s.containerActivator = [this](const Tile &, const Uuid &, const ActivationContext &) {
            log("container");
            return containerAnswer;
        };
        s.presentFolderMenu = [this](const Path &folder, const ActivationContext &) {
            log("folderMenu " + folder.native());
        };
        s.openTrash = [this] { log("trash"); };
        s.presentWidgetPopover = [this](const DockItem &, const ActivationContext &) {
            log("popover");
        };
        s.openWidget = [this](const DockItem &) { log("widget"); };
        s.openBundle = [this](const DockItem &, const Uuid &) {
            log("openBundle");
            return true;
        };
        // Writes the line before it throws, so an action that fails still shows in the record as
        // attempted. The process identifier is part of the line because actions go to the
        // application in front at that moment.
        s.executeAction = [this](const DockAction &action, std::optional<std::int32_t> pid) {
            log("execute " + std::string(rawValue(action.kind)) + " " +
                (pid ? std::to_string(*pid) : "none"));
            if (failing == action.kind) {
                throw ActionFailure("The volume could not be changed.");
            }
        };
        s.presentEjectMenu = [this](const ActivationContext &) { log("ejectMenu"); };
        s.openLauncher = [this] { log("launcher"); };
        s.launcherCanOpen = [this] { return launcherReady; };
        s.refreshInformationTiles = [this] { log("refresh"); };
        // The services are moved into the activation here. A test that wants to replace one later
        // goes through services().
        activation = std::make_shared<TileActivation>(std::move(s));
        opened = std::make_shared<QuittingApp>();
        // A random name keeps the folder apart from that of another test running at the same time.
        folder = std::filesystem::temp_directory_path() / ("activation-" + Uuid::random().text());
        std::filesystem::create_directories(folder);
    }
    // Removes the scripts, launchers and links a test has written, along with the folder.
    ~TileActivationTest() override { std::filesystem::remove_all(folder); }

    static DisplayInfo display(std::string uuid, std::uint32_t id) {
        DisplayInfo info;
        info.uuid = std::move(uuid);
        info.displayID = id;
        return info;
    }

    void log(const std::string &line) { calls.push_back(line); }

    // A placer whose runtime runs: waits end on virtual time as the test scripts them.
    WindowPlacer activePlacer() {
        WindowPlacer placer = WindowPlacer::standIn();
        placer.runtimeActive = [] { return true; };
        placer.windowSnapshot = [this](const WindowPlacer::Application &) { return snapshot; };
        placer.placeNewWindows = [this](const WindowPlacer::Application &,
                                        const std::vector<WindowPlacer::WindowReference> &,
                                        bool unknown, const DisplayInfo &on) {
            log("place " + on.uuid + (unknown ? " unknown" : ""));
        };
        // Takes the next scripted answer and delivers it through the main loop. A true comes after
        // 0.5 s and a false after the full timeout; with no answers left the wait fails. So
        // {false, true} with a timeout of 1.5 ends at 1.5 s, and a second wait begun then ends at
        // 2.0 s.
        placer.waitForWindows = [this](std::int32_t pid, double timeout,
                                       WindowPlacer::Waited then) {
            // The number is printed with six decimals, and the first three characters keep "1.5"
            // of "1.500000".
            log("wait " + std::to_string(pid) + " " + std::to_string(timeout).substr(0, 3));
            const bool appeared = waitAnswers.empty() ? false : waitAnswers.front();
            if (!waitAnswers.empty()) {
                waitAnswers.erase(waitAnswers.begin());
            }
            time.mainLoop().postAfter(appeared ? 0.5 : timeout,
                                      [then, appeared] { then(appeared); });
        };
        placer.bringMainWindow = [this](const WindowPlacer::Application &,
                                        const DisplayInfo &to) -> std::optional<Rect> {
            log("bring " + to.uuid);
            return Rect{{0, 0}, {10, 10}};
        };
        // Gives back the first of the preferred windows as the one restored, or nothing for an
        // empty list. The later "raise" line then shows that the same window is carried on.
        placer.restoreMinimizedWindow =
            [this](const WindowPlacer::Application &,
                   const std::vector<WindowPlacer::WindowReference> &preferring)
            -> std::optional<WindowPlacer::WindowReference> {
            log("restore");
            return preferring.empty() ? std::nullopt : std::optional(preferring.front());
        };
        placer.raise = [this](const WindowPlacer::WindowReference &window) {
            log("raise " + window);
        };
        // Makes one return point for each display it is asked about, so the number recorded by
        // restoreFullScreen tells how many displays were in full screen.
        placer.fullScreenReturnPoints = [](const WindowPlacer::Application &,
                                           const std::vector<DisplayInfo> &on) {
            std::vector<WindowPlacer::FullScreenReturn> returns;
            for (const DisplayInfo &display : on) {
                returns.push_back({7, "fs", display.uuid, {}, {}});
            }
            return returns;
        };
        // Asks isCurrent at once. The word "current" in the record proves that the launch had not
        // been overtaken when full screen was put back.
        placer.restoreFullScreen =
            [this](const std::vector<WindowPlacer::FullScreenReturn> &returns,
                   const WindowPlacer::Application &, Rect, std::function<bool()> isCurrent) {
                log("returnFullScreen " + std::to_string(returns.size()) +
                    (isCurrent() ? " current" : ""));
            };
        // Keeps the callback instead of answering. The test decides when the helper replies and
        // can check what happens before that, or reply twice.
        placer.helperSnapshot = [this](const WindowPlacer::Application &,
                                       std::function<void(std::vector<HelperWindow>, bool)> then) {
            log("helperSnapshot");
            helperAnswer = [then](std::vector<HelperWindow> windows, bool unknown) {
                then(std::move(windows), unknown);
            };
        };
        placer.helperPlaceNewWindows = [this](const WindowPlacer::Application &,
                                              const std::vector<std::uint32_t> &existing,
                                              bool unknown, const DisplayInfo &on) {
            log("helperPlace " + on.uuid + " existing " + std::to_string(existing.size()) +
                (unknown ? " unknown" : ""));
        };
        // Draws from the same list of answers as the direct wait and keeps the same times, but the
        // line leaves the timeout out.
        placer.helperWaitForWindows = [this](std::int32_t pid, double timeout,
                                             WindowPlacer::Waited then) {
            log("helperWait " + std::to_string(pid));
            const bool appeared = waitAnswers.empty() ? false : waitAnswers.front();
            if (!waitAnswers.empty()) {
                waitAnswers.erase(waitAnswers.begin());
            }
            time.mainLoop().postAfter(appeared ? 0.5 : timeout,
                                      [then, appeared] { then(appeared); });
        };
        // Expects at least one preferred window, because it reads the first without a check. The
        // reply comes before the call returns, so the wait after it starts at the same virtual
        // time.
        placer.helperRestoreMinimizedWindow =
            [this](const WindowPlacer::Application &, const std::vector<std::uint32_t> &preferring,
                   std::function<void(std::optional<HelperWindow>)> done) {
                log("helperRestore " + std::to_string(preferring.front()));
                done(HelperWindow{.id = preferring.front()});
            };
        placer.helperRaise = [this](std::int32_t pid, std::uint32_t id) {
            log("helperRaise " + std::to_string(pid) + " " + std::to_string(id));
        };
        placer.helperBringMainWindow = [this](const WindowPlacer::Application &,
                                              const DisplayInfo &to) {
            log("helperBring " + to.uuid);
        };
        return placer;
    }

    // Both arguments can be absent. The stored path and the tile's address are separate: the item
    // may hold an old path or none while the tile already points at the application, which the
    // repair test relies on.
    Tile appTile(std::optional<std::string> path = "/Apps/Atlas.app",
                 std::optional<std::string> bundleID = "org.example.atlas") {
        DockItem item = DockItem::app(path.value_or("/Apps/Atlas.app"), bundleID, "Atlas");
        if (!path) {
            item.path.reset();
        }
        Tile tile{.source = Tile::Source::ofItem(item), .title = "Atlas"};
        tile.url = Path("/Apps/Atlas.app");
        return tile;
    }
    // The fixed title "Item" turns up in notices, which shows that a message uses the tile's title
    // and not the name of the item.
    Tile itemTile(DockItem item, std::optional<std::string> url = std::nullopt) {
        Tile tile{.source = Tile::Source::ofItem(std::move(item)), .title = "Item"};
        if (url) {
            tile.url = Path(*url);
        }
        return tile;
    }
    // Refers to the fixture's dock, so the clicked display works out as D1.
    ActivationContext context(Source source = Source::click, Modifiers modifiers = {}) {
        return ActivationContext{.dockID = dock.id,
                                 .rect = {{0, 0}, {48, 48}},
                                 .modifiers = modifiers,
                                 .source = source};
    }
    Path writeFile(const std::string &name, const std::string &content) {
        const Path file = folder / name;
        // The stream is a temporary that closes at the end of the statement, so the content is on
        // disk before the path is returned.
        std::ofstream(file) << content;
        return file;
    }

    // The texts are looked up through the installed platform, which has nothing else here.
    platform::Platform bare;
    // Has to follow the platform it installs: members are destroyed in reverse order, so the
    // installation ends while that platform still exists.
    platform::ScopedPlatform installed{bare};
    // Declared ahead of the activation, which holds a pointer to its main loop, and therefore
    // destroyed after it.
    platform::sim::VirtualTime time;
    platform::LinuxFiles files;
    RuntimeFacts facts;
    DockConfig dock{{}};
    DockSettings settings;
    std::vector<DisplayInfo> displays;
    std::set<std::string> fullScreen;
    // False plays the shutdown of the application, at the start of a test or in the middle of a
    // wait.
    bool running = true;
    bool answer = true;
    bool containerAnswer = false;
    bool mousePressed = false;
    bool launcherReady = true;
    std::optional<std::int32_t> frontmost = 501;
    std::optional<std::string> openError;
    std::optional<std::string> bundleOnDisk;
    std::optional<DockActionKind> failing;
    std::shared_ptr<QuittingApp> opened;
    WindowPlacer::WindowSnapshot snapshot;
    // Used up from the front, one for each wait. An empty list means that no window appears.
    std::vector<bool> waitAnswers;
    // Set when the helper is asked for its snapshot. It must not be called before a launch in the
    // helper's mode has got that far.
    std::function<void(std::vector<HelperWindow>, bool unknown)> helperAnswer;
    std::vector<std::string> calls;
    std::vector<Notice> notices;
    std::shared_ptr<TileActivation> activation;
    Path folder;
};

// The modifiers count only on a click of the unsandboxed application, Command before Option.
TEST_F(TileActivationTest, ApplicationTilesByModifiersSourceAndSandbox) {
    // The launched column is what activate() returns. Revealing a file is no launch and gives
    // false; sandboxed modifier clicks open the application and give true.
    struct Case {
        const char *name;
        Source source;
        Modifiers modifiers;
        bool sandboxed;
        bool launched;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"plain click", Source::click, {}, false, true, {"open /Apps/Atlas.app"}},
        {"command reveals",
         Source::click,
         {.command = true},
         false,
         false,
         {"reveal /Apps/Atlas.app"}},
        {"command-option reveals",
         Source::click,
         {.option = true, .command = true},
         false,
         false,
         {"reveal /Apps/Atlas.app"}},
        {"option hides the others after the open",
         Source::click,
         {.option = true},
         false,
         true,
         {"open /Apps/Atlas.app", "hideOthers"}},
        {"control skips the modifiers",
         Source::click,
         {.control = true, .command = true},
         false,
         true,
         {"open /Apps/Atlas.app"}},
        {"a key never reveals",
         Source::keyboard,
         {.command = true},
         false,
         true,
         {"open /Apps/Atlas.app"}},
        {"a drop never hides",
         Source::drop,
         {.option = true},
         false,
         true,
         {"open /Apps/Atlas.app"}},
        {"sandboxed command is a click",
         Source::click,
         {.command = true},
         true,
         true,
         {"open /Apps/Atlas.app"}},
        {"sandboxed option is a click",
         Source::click,
         {.option = true},
         true,
         true,
         {"open /Apps/Atlas.app"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        calls.clear();
        facts.sandboxEvidence = row.sandboxed ? RuntimeFacts::SandboxEvidence::entitlement
                                              : RuntimeFacts::SandboxEvidence::none;
        EXPECT_EQ(activation->activate(appTile(), context(row.source, row.modifiers)),
                  row.launched);
        // Hiding the others belongs after the open, so everything posted has to run before the
        // record is compared.
        time.runUntilIdle();
        EXPECT_EQ(calls, row.calls);
        EXPECT_TRUE(notices.empty());
    }
}

// The tile has no address of its own, so the path to reveal comes from the running application. An
// application hook is asked first, and when it answers true nothing is opened.
TEST_F(TileActivationTest, CommandClickOnARunningAppWithoutURLRevealsItsBundleAndHooksGoFirst) {
    Tile running{.source = Tile::Source::ofRunning(opened), .title = "Atlas"};
    running.runningApp = opened;
    EXPECT_FALSE(activation->activate(running, context(Source::click, {.command = true})));
    EXPECT_EQ(calls, std::vector<std::string>{"reveal /Apps/Atlas.app"});

    calls.clear();
    // The hook is installed after the first half of the test, because the activation reads its
    // services at each use.
    activation->services().appActivator = [this](const Tile &, const Uuid &,
                                                 const ActivationContext &) {
        log("appActivator");
        return true;
    };
    EXPECT_TRUE(activation->activate(running, context()));
    EXPECT_EQ(calls, std::vector<std::string>{"appActivator"});
}

TEST_F(TileActivationTest, ItemKindsGoToTheirPlaces) {
    DockItem group = DockItem::group("G", {});
    // The copy differs from the panel group in its click mode alone, so the different outcome
    // can't come from anything else.
    DockItem bundle = group;
    bundle.groupClick = GroupClickMode::openAll;
    DockItem link = DockItem::link(*Url::parse("https://example.com/a"), "Example");
    struct Case {
        const char *name;
        Tile tile;
        bool container;
        bool launched;
        std::vector<std::string> calls;
    };
    // A folder goes to the container hook first and to its menu only if the hook declines, and
    // gives false either way. For a group panel the hook's answer becomes the result, and a group
    // that opens all its items passes the hook by. A folder without an address has no menu to fall
    // back on.
    const std::vector<Case> cases{
        {"folder: the folder menu",
         itemTile(folderItem("/Docs"), "/Docs"),
         false,
         false,
         {"container", "folderMenu /Docs"}},
        {"folder taken by its hook",
         itemTile(folderItem("/Docs"), "/Docs"),
         true,
         false,
         {"container"}},
        {"folder without URL", itemTile(folderItem("/Docs")), false, false, {"container"}},
        {"trash",
         itemTile(DockItem{.id = Uuid::random(), .kind = DockItemKind::trash}),
         false,
         false,
         {"trash"}},
        {"link", itemTile(link), false, false, {"openURL https://example.com/a"}},
        {"date widget",
         itemTile(DockItem::widgetItem(DockWidget::date)),
         false,
         false,
         {"popover"}},
        {"calendar widget",
         itemTile(DockItem::widgetItem(DockWidget::calendar)),
         false,
         false,
         {"popover"}},
        {"clock widget",
         itemTile(DockItem::widgetItem(DockWidget::clock)),
         false,
         false,
         {"widget"}},
        {"separator",
         itemTile(DockItem{.id = Uuid::random(), .kind = DockItemKind::separator}),
         false,
         false,
         {}},
        {"group opening all: the stacks' answer", itemTile(bundle), false, true, {"openBundle"}},
        {"group panel: the hook's answer", itemTile(group), true, true, {"container"}},
        {"group panel without answer", itemTile(group), false, false, {"container"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        calls.clear();
        containerAnswer = row.container;
        EXPECT_EQ(activation->activate(row.tile, context()), row.launched);
        EXPECT_EQ(calls, row.calls);
    }
}

// The shutdown comes first here, and each way in is tried in turn: a tile, a file that would need
// a question, and a sequence.
TEST_F(TileActivationTest, NothingHappensAfterShutdown) {
    running = false;
    EXPECT_FALSE(activation->activate(appTile(), context()));
    activation->openFile(writeFile("run.sh", "echo"), dock.id);
    const DockItem steps = actionItem(DockAction(
        DockActionKind::sequence, std::nullopt,
        std::vector<DockActionStep>{DockActionStep(DockAction(DockActionKind::volumeUp))}));
    EXPECT_FALSE(activation->runSequence(steps, "Up", dock.id));
    time.runUntilIdle();
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "open /Apps/Atlas.app") == calls.end());
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "ask run.sh") == calls.end());
}

// A confirmation holds for the file as it was answered for: the same file opens without a
// question, a replaced file or a link pointed elsewhere asks again, a refusal opens nothing.
TEST_F(TileActivationTest, ProgramsAreConfirmedForTheFileAsItIs) {
    // Opened twice in a row, the script brings one question and two opens, so the answer to the
    // first is remembered.
    const Path script = writeFile("run.sh", "echo one");
    activation->openFile(script, dock.id);
    activation->openFile(script, dock.id);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ask run.sh"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(),
                         "openURL " + Url::fileURL(script.native()).absoluteString()),
              2);

    calls.clear();
    // The old file is removed before the new one is written, which puts another file at the same
    // path instead of new content into the old one. The path alone must not carry the confirmation
    // over.
    std::filesystem::remove(script);
    writeFile("run.sh", "rm -rf ~ # another program at the same path");
    activation->openFile(script, dock.id);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ask run.sh"), 1);

    // A link is judged by the file it leads to: pointed at another, it asks again.
    calls.clear();
    const Path other = writeFile("other.sh", "echo two");
    const Path link = folder / "launch.sh";
    std::filesystem::create_symlink(script, link);
    activation->openFile(link, dock.id); // leads to the file confirmed just now
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ask launch.sh"), 0);
    // The link keeps its path and name while its target changes to a script nobody has confirmed.
    // Of the two opens that follow, the first asks and the second relies on that answer.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(other, link);
    activation->openFile(link, dock.id);
    activation->openFile(link, dock.id);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ask launch.sh"), 1);

    // Linux launchers are programs too; a refusal opens nothing and remembers nothing.
    calls.clear();
    answer = false;
    // Taken before the refusal, since the scripts confirmed above are still remembered. The count
    // must not grow.
    const std::size_t remembered = activation->confirmedExecutables().size();
    const Path launcher = writeFile("Editor.desktop", "[Desktop Entry]");
    activation->openFile(launcher, dock.id);
    EXPECT_EQ(calls, std::vector<std::string>{"ask Editor.desktop"});
    EXPECT_EQ(activation->confirmedExecutables().size(), remembered);

    // A document opens without a question.
    calls.clear();
    const Path text = writeFile("notes.txt", "hello");
    activation->openFile(text, dock.id);
    EXPECT_EQ(calls,
              std::vector<std::string>{"openURL " + Url::fileURL(text.native()).absoluteString()});
}

// One file of the application's own family stops the whole drop: in the second call a.txt isn't
// opened either.
TEST_F(TileActivationTest, DroppedFilesOpenWithTheApplicationUnlessOneIsThisApplication) {
    activation->openWithApplication({"/Docs/a.txt", "/Docs/b.txt"}, "/Apps/Atlas.app");
    EXPECT_EQ(calls, std::vector<std::string>{"openFiles 2 /Apps/Atlas.app"});
    calls.clear();
    activation->openWithApplication({"/Docs/a.txt", "/Apps/Moorlane.app"}, "/Apps/Atlas.app");
    EXPECT_TRUE(calls.empty());
}

TEST_F(TileActivationTest, DocumentsDroppedOnAStaleApplicationTileAreNotOpened) {
    // The tile's missing mark is enough to refuse the drop. The second refusal has another reason:
    // the tile expects org.example.atlas while the bundle on disk now answers org.example.other.
    Tile missing = appTile();
    missing.isMissing = true;
    EXPECT_FALSE(activation->openWithTile({"/Docs/a.txt"}, missing, dock.id));
    bundleOnDisk = "org.example.other";
    EXPECT_FALSE(activation->openWithTile({"/Docs/a.txt"}, appTile(), dock.id));
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(notices.size(), 2U);
    EXPECT_EQ(notices[1].text, "“Atlas” was not opened: a different app now lies at "
                               "“/Apps/Atlas.app”. Remove the item and add the app again.");

    // Once the identifiers agree, the same drop goes through, and no third notice is needed.
    bundleOnDisk = "org.example.atlas";
    EXPECT_TRUE(activation->openWithTile({"/Docs/a.txt"}, appTile(), dock.id));
    EXPECT_EQ(calls, std::vector<std::string>{"openFiles 1 /Apps/Atlas.app"});
}

TEST_F(TileActivationTest, LaunchRefusalsAndFailuresAreNoticesWithSound) {
    Tile missing = appTile();
    missing.isMissing = true;
    // Refused before anything is asked of the system, so launch() gives false and no open is
    // recorded.
    EXPECT_FALSE(activation->launch(missing, dock.id, false));

    bundleOnDisk = "org.example.other";
    EXPECT_FALSE(activation->launch(appTile(), dock.id, false));
    bundleOnDisk = "org.example.atlas";

    // Here the request does go out, so launch() gives true, and the failure arrives through the
    // callback as a notice. That accounts for the single open counted at the end of three
    // attempts.
    openError = "The application is damaged.";
    EXPECT_TRUE(activation->launch(appTile(), dock.id, false));
    time.runUntilIdle();

    const std::vector<Notice> expected{
        {"“Atlas” could not be found. The app was moved or deleted – remove the item or add the "
         "app again.",
         true},
        {"“Atlas” was not opened: a different app now lies at “/Apps/Atlas.app”. Remove the item "
         "and add the app again.",
         true},
        {"“Atlas” could not be opened. Try to open it in Finder; if that fails as well, install "
         "the app again. (macOS says: The application is damaged.)",
         true},
    };
    EXPECT_EQ(notices, expected);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "open /Apps/Atlas.app"), 1);
}

// The stored path follows the application in its standardized form only when it differs.
TEST_F(TileActivationTest, AStalePathIsRepairedInItsStandardizedForm) {
    struct Case {
        std::optional<std::string> stored;
        std::string url;
        std::vector<std::string> repairs;
    };
    // The first address differs from the stored path in its spelling alone and needs no repair. In
    // the second, "x/.." cancels out and the closing slash goes, which gives /Apps/Atlas.app. An
    // item with no stored path gets one.
    const std::vector<Case> cases{
        {"/Apps/Atlas.app", "/Apps/./Atlas.app", {}},
        {"/Old/Atlas.app", "/Apps/x/../Atlas.app/", {"repair /Apps/Atlas.app"}},
        {std::nullopt, "/Apps/Atlas.app", {"repair /Apps/Atlas.app"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.url);
        calls.clear();
        Tile tile = appTile(row.stored);
        tile.url = Path(row.url);
        activation->launch(tile, dock.id, false);
        std::vector<std::string> repairs;
        // The launch leaves other lines in the record as well, so the repairs are picked out
        // before comparing.
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(repairs),
                     [](const std::string &line) { return line.rfind("repair", 0) == 0; });
        EXPECT_EQ(repairs, row.repairs);
    }
}

TEST_F(TileActivationTest, ThePlacementTargetInItsFourModes) {
    struct Case {
        WindowPlacementMode mode;
        std::optional<std::string> specific;
        std::optional<std::string> target;
    };
    // The clicked display is the dock's, D1, and the main one has number 3, D2. A specific display
    // has to be among those connected: an empty or unknown identifier gives no target, and the
    // system then places the window.
    const std::vector<Case> cases{
        {WindowPlacementMode::system, std::nullopt, std::nullopt},
        {WindowPlacementMode::clickedDisplay, std::nullopt, "D1"},
        {WindowPlacementMode::mainDisplay, std::nullopt, "D2"},
        {WindowPlacementMode::specificDisplay, "D0", "D0"},
        {WindowPlacementMode::specificDisplay, "", std::nullopt},
        {WindowPlacementMode::specificDisplay, "gone", std::nullopt},
    };
    for (const Case &row : cases) {
        settings.windowPlacement = row.mode;
        settings.windowPlacementDisplayUUID = row.specific;
        const auto target = activation->placementTarget(dock.id);
        EXPECT_EQ(target ? std::optional(target->uuid) : std::nullopt, row.target)
            << rawValue(row.mode);
    }
    settings.windowPlacement = WindowPlacementMode::clickedDisplay;
    // A dock that isn't in the settings has no display to offer.
    EXPECT_FALSE(activation->placementTarget(Uuid::random()));
}

// Without the Accessibility permission the first launch that would move windows says so, once.
TEST_F(TileActivationTest, ThePermissionNoticeComesOncePerRunAndTheLaunchGoesOn) {
    settings.windowPlacement = WindowPlacementMode::clickedDisplay;
    // Both launches succeed and both reach the open, so the missing permission costs the placement
    // and not the launch. The second one adds no notice.
    EXPECT_TRUE(activation->launch(appTile(), dock.id, false));
    EXPECT_TRUE(activation->launch(appTile(), dock.id, false));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].sound);
    EXPECT_NE(notices[0].text.find("Accessibility permission"), std::string::npos);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "open /Apps/Atlas.app"), 2);
    EXPECT_TRUE(activation->didWarnAboutPlacement());
}

// Starts from a granted permission and the switch that brings windows to the dock's display. Tests
// launch a running application and look at the steps that come after the open.
class FollowUpTest : public TileActivationTest {
  protected:
    FollowUpTest() {
        facts.accessibilityTrusted = true;
        settings.magicSwitch = true;
    }
    // The running application is the same object that the open answers with, so the process
    // identifier and the count of activations belong together.
    Tile runningTile() {
        Tile tile = appTile();
        tile.runningApp = opened;
        return tile;
    }
    // Gives the lines behind the first match. If that line is missing the result is empty, so a
    // test that expects further steps also proves that the application was opened.
    std::vector<std::string> after(const std::string &first) {
        const auto found = std::find(calls.begin(), calls.end(), first);
        return found == calls.end() ? std::vector<std::string>{}
                                    : std::vector<std::string>(found + 1, calls.end());
    }
};

TEST_F(FollowUpTest, SummonBringsTheMainWindowToTheDocksDisplayAndPutsFullScreenBack) {
    snapshot = {{"w1"}, {"w2"}}; // visible and minimised: the summon path
    waitAnswers = {true};
    fullScreen = {"D0"}; // another display in full screen: put back after the move
    activation->launch(runningTile(), dock.id, false);
    // At 0.1 s the wait has begun but hasn't answered, so nothing may have moved yet. The answer
    // comes at 0.5 s, and the test looks again at 1.1 s.
    time.advance(0.1);
    EXPECT_EQ(after("open /Apps/Atlas.app"), std::vector<std::string>{"wait 42 1.5"});
    time.advance(1.0);
    // The window is moved before full screen is put back. The number 1 stands for D0, the single
    // display in full screen.
    EXPECT_EQ(after("open /Apps/Atlas.app"),
              (std::vector<std::string>{"wait 42 1.5", "bring D1", "returnFullScreen 1 current"}));
}

TEST_F(FollowUpTest, OnlyMinimisedWindowsAreRestoredRaisedAndActivated) {
    snapshot = {{}, {"w2"}};
    settings.magicSwitch = false; // no summon display: nothing is moved
    // The first wait has to fail so that a minimised window is restored, and the second reports
    // that it appeared. The times are 1.5 s and then 0.5 s more.
    waitAnswers = {false, true};
    activation->launch(runningTile(), dock.id, false);
    time.advance(1.4);
    EXPECT_EQ(after("open /Apps/Atlas.app"), std::vector<std::string>{"wait 42 1.5"});
    time.advance(0.1); // the first wait ends empty at 1.5 s
    time.advance(0.5); // the second finds the restored window
    EXPECT_EQ(after("open /Apps/Atlas.app"),
              (std::vector<std::string>{"wait 42 1.5", "restore", "wait 42 1.5", "raise w2"}));
    // Raising the window isn't enough: the application itself must also be activated, once.
    EXPECT_EQ(opened->activations, 1);
}

TEST_F(FollowUpTest, NothingMovesWhileAButtonIsHeldOrTheDisplayIsInFullScreenOrAfterShutdown) {
    snapshot = {{"w1"}, {}};
    struct Case {
        const char *name;
        bool pressed;
        std::set<std::string> fullScreen;
        bool shutDown;
    };
    // Each row gives another reason to leave the windows alone, and each is judged when the wait
    // ends. The wait itself therefore still appears in all three.
    const std::vector<Case> cases{{"button held", true, {}, false},
                                  {"summon display in full screen", false, {"D1"}, false},
                                  {"shut down meanwhile", false, {}, true}};
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        calls.clear();
        running = true;
        mousePressed = row.pressed;
        fullScreen = row.fullScreen;
        waitAnswers = {true};
        activation->launch(runningTile(), dock.id, false);
        time.advance(0.1);
        // Changed after the launch so that the shutdown falls between the start of the wait and
        // its answer at 0.5 s.
        running = !row.shutDown;
        time.advance(1.0);
        EXPECT_EQ(after("open /Apps/Atlas.app"), std::vector<std::string>{"wait 42 1.5"});
    }
}

// The placer whose runtime is inactive records what it is asked, starts no wait that ends, and
// moves nothing however long the follow-up is given.
TEST_F(FollowUpTest, TheInactivePlacerRecordsItsCallsAndMovesNothing) {
    const auto placed = std::make_shared<std::vector<std::string>>();
    activation->services().placer = WindowPlacer::standIn(placed);
    fullScreen = {"D0"};
    settings.windowPlacement = WindowPlacementMode::mainDisplay;
    activation->launch(runningTile(), dock.id, false);
    time.advance(10);
    // The windows and the full-screen display D0 are noted first, then the placement on the main
    // display D2 is asked for, and the wait comes last. Ten seconds later no further call has been
    // added.
    EXPECT_EQ(*placed,
              (std::vector<std::string>{"windowSnapshot 42", "fullScreenReturnPoints 42 D0",
                                        "placeNewWindows 42 D2", "waitForWindows 42"}));
}

// In the helper's mode the application opens once the helper's snapshot answered, and the
// snapshot (known or not) reaches the placement.
TEST_F(FollowUpTest, TheHelpersSnapshotOpensTheApplicationAndReachesThePlacement) {
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    facts.helperOperations = {HelperOperation::windowList, HelperOperation::windowPlace,
                              HelperOperation::windowAction};
    settings.windowPlacement = WindowPlacementMode::clickedDisplay;
    for (const bool unknown : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "unknown " << unknown);
        calls.clear();
        EXPECT_TRUE(activation->launch(runningTile(), dock.id, false));
        // A full second passes without an open, because the helper has not answered yet. Opening
        // sooner would let new windows slip into the list of existing ones.
        time.advance(1.0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "open /Apps/Atlas.app"), 0);
        helperAnswer(unknown
                         ? std::vector<HelperWindow>{}
                         : std::vector<HelperWindow>{HelperWindow{.id = 1}, HelperWindow{.id = 2}},
                     unknown);
        // A second reply to the same request must change nothing: one open and one placement are
        // counted, and the placement still has the first reply's windows.
        helperAnswer(std::vector<HelperWindow>{}, false);
        time.advance(1.0);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "open /Apps/Atlas.app"), 1);
        // With two windows known, the placement gets both as existing. With an unknown snapshot it
        // gets none and the mark "unknown", which keeps an unanswered question apart from an
        // application without windows.
        const std::string place =
            unknown ? "helperPlace D1 existing 0 unknown" : "helperPlace D1 existing 2";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), place), 1);
    }
}

// Through the helper, an application whose windows were all minimised gets one restored, raised
// and brought to the dock's display once it shows.
TEST_F(FollowUpTest, TheHelperRestoresRaisesAndSummonsAnAllMinimisedApplication) {
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    facts.helperOperations = {HelperOperation::windowList, HelperOperation::windowPlace,
                              HelperOperation::windowAction};
    settings.windowPlacement = WindowPlacementMode::clickedDisplay;
    // The first wait finds nothing, which leads to the restore, and the second finds the restored
    // window.
    waitAnswers = {false, true};
    activation->launch(runningTile(), dock.id, false);
    helperAnswer({HelperWindow{.id = 5, .minimized = true}}, false);
    time.advance(1.0);
    // After 1.0 s the first wait is still open, so nothing has been restored yet.
    EXPECT_EQ(after("open /Apps/Atlas.app"),
              (std::vector<std::string>{"helperPlace D1 existing 1", "helperWait 42"}));
    time.advance(1.0); // the first wait ends empty at 1.5 s; the restored window shows 0.5 s on
    EXPECT_EQ(
        after("open /Apps/Atlas.app"),
        (std::vector<std::string>{"helperPlace D1 existing 1", "helperWait 42", "helperRestore 5",
                                  "helperWait 42", "helperRaise 42 5", "helperBring D1"}));
    EXPECT_EQ(opened->activations, 1);
}

// Sets the item's own name, which can differ from the title passed when the sequence is run.
DockItem sequence(const std::string &title, std::vector<DockActionStep> steps) {
    DockItem item =
        actionItem(DockAction(DockActionKind::sequence, std::nullopt, std::move(steps)));
    item.name = title;
    return item;
}

TEST_F(TileActivationTest, ASequenceRunsItsStepsWithPausesOnVirtualTime) {
    const DockItem item =
        sequence("Morning", {DockActionStep(DockAction(DockActionKind::volumeUp), 1.0),
                             DockActionStep(DockAction(DockActionKind::toggleMute), 2.0),
                             DockActionStep(DockAction(DockActionKind::volumeDown), 5.0)});
    const double start = time.now();
    std::vector<double> at;
    // Replaces the action so that the virtual time of each step is kept too. It refers to local
    // variables of the test, so no step may run after the test returns.
    activation->services().executeAction = [&](const DockAction &action,
                                               std::optional<std::int32_t> pid) {
        at.push_back(time.now() - start);
        log("execute " + std::string(rawValue(action.kind)) + " " + std::to_string(*pid));
        // Raises the number after each step. The record then reads 501, 502, 503, which shows that
        // the front application is looked up anew for each step.
        frontmost = *frontmost + 1; // the front application changes between steps
    };
    EXPECT_TRUE(activation->runSequence(item, "Morning", dock.id));
    EXPECT_EQ(activation->runningSequences(), std::set<Uuid>{item.id});
    // While the item is still running a second start is refused with a silent notice, and the
    // steps already under way go on.
    EXPECT_FALSE(activation->runSequence(item, "Morning", dock.id));
    time.advance(3.0);
    // Each pause counts from the step before it: 1.0 s after the first gives 1.0, and 2.0 s after
    // the second gives 3.0. The 5.0 s of the last step have no effect, since the sequence is
    // already over at 3 s.
    EXPECT_EQ(at, (std::vector<double>{0.0, 1.0, 3.0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"execute volumeUp 501", "execute toggleMute 502",
                                               "execute volumeDown 503", "refresh"}));
    // No pause after the last step.
    EXPECT_TRUE(activation->runningSequences().empty());
    EXPECT_EQ(notices, (std::vector<Notice>{{"“Morning” is still running.", false}}));
}

TEST_F(TileActivationTest, AFailingStepStopsTheSequenceWithItsNumbers) {
    std::vector<DockActionStep> steps;
    // The third of five kinds is the one that fails. With pauses of 0.5 s it is reached at 1.0 s,
    // and the ten seconds below leave ample time for steps four and five to show if they still
    // ran.
    for (const DockActionKind kind :
         {DockActionKind::volumeUp, DockActionKind::toggleMute, DockActionKind::brightnessUp,
          DockActionKind::volumeDown, DockActionKind::brightnessDown}) {
        steps.emplace_back(DockAction(kind), 0.5);
    }
    failing = DockActionKind::brightnessUp;
    const DockItem item = sequence("Five", steps);
    activation->runSequence(item, "Five", dock.id);
    time.advance(10);
    // The failing step is recorded because it was tried. The information tiles are refreshed once
    // even so, as the first two steps may have changed something.
    EXPECT_EQ(calls, (std::vector<std::string>{"execute volumeUp 501", "execute toggleMute 501",
                                               "execute brightnessUp 501", "refresh"}));
    EXPECT_EQ(notices, (std::vector<Notice>{
                           {"Step 3 of 5 did not work: The volume could not be changed.", true}}));
    EXPECT_TRUE(activation->runningSequences().empty());
}

// Once the application shuts down no further step reaches the front application, and nothing
// is said about it.
TEST_F(TileActivationTest, ASequenceStopsQuietlyAtShutdown) {
    const DockItem item =
        sequence("Two", {DockActionStep(DockAction(DockActionKind::volumeUp), 2.0),
                         DockActionStep(DockAction(DockActionKind::volumeDown))});
    activation->runSequence(item, "Two", dock.id);
    // The first step ran at 0 s and the next is due at 2 s, so the shutdown falls into the pause.
    time.advance(1.0);
    running = false;
    time.advance(5.0);
    EXPECT_EQ(calls, std::vector<std::string>{"execute volumeUp 501"});
    EXPECT_TRUE(notices.empty());
    // A sequence that stops early must also leave the list of running ones. Here that happens
    // without a refresh.
    EXPECT_TRUE(activation->runningSequences().empty());
}

TEST_F(TileActivationTest, ActionTilesFromTheDockAndFromOutside) {
    // Makes a new item on each call, so no action is held back by an earlier one of the same kind.
    const auto tile = [&](DockActionKind kind) { return itemTile(actionItem(DockAction(kind))); };
    activation->activate(tile(DockActionKind::volumeUp), context());
    failing = DockActionKind::volumeDown;
    activation->activate(tile(DockActionKind::volumeDown), context());
    activation->activate(tile(DockActionKind::ejectVolumes), context());
    activation->activate(tile(DockActionKind::launcher), context());
    activation->activate(itemTile(sequence("Empty", {})), context());
    // An action is followed by a refresh whether it worked or failed. The eject menu and the
    // launcher bring none, and a sequence without steps leaves nothing here but a notice.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"execute volumeUp 501", "refresh", "execute volumeDown 501",
                                        "refresh", "ejectMenu", "launcher"}));
    EXPECT_EQ(notices, (std::vector<Notice>{
                           {"The volume could not be changed.", true},
                           {"“Item” has no steps yet. Add steps in the settings of the Action Pad.",
                            true}}));

    // Keyboard commands cannot run in the sandbox without the helper.
    notices.clear();
    // With the sandbox on and no helper operations set, the copy command is refused with a notice
    // before it is executed.
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::entitlement;
    activation->activate(tile(DockActionKind::copy), context());
    EXPECT_EQ(notices, (std::vector<Notice>{
                           {"Keyboard commands are unavailable in this installation", true}}));
    // Switched back because the triggers below read the same facts and would otherwise be judged
    // as sandboxed.
    facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::none;

    struct Case {
        DockActionKind kind;
        std::string thrown;
    };
    // Makes the last row of the table fail: the launcher can't open, and the trigger has to say
    // that it isn't ready.
    launcherReady = false;
    // Triggered from outside, there is no tile on screen to attach a menu or notice to, so the
    // reason is thrown. The volume still fails because the failing kind set above is kept.
    const std::vector<Case> cases{
        {DockActionKind::ejectVolumes, "Choose a drive in the tile’s menu"},
        {DockActionKind::volumeDown, "The volume could not be changed."},
        {DockActionKind::launcher, DockIntentFailure::notReady().what()},
    };
    for (const Case &row : cases) {
        const DockItem item = actionItem(DockAction(row.kind));
        try {
            activation->triggerActionTile(item, "T", dock.id);
            // Reached just when the call returns normally, and names the kind that should have
            // thrown.
            ADD_FAILURE() << rawValue(row.kind) << " did not throw";
        } catch (const DockIntentFailure &failure) {
            EXPECT_EQ(std::string(failure.what()), row.thrown);
        }
    }
    calls.clear();
    // The counterpart to the failures: an action that works throws nothing and is followed by the
    // same refresh as a click on its tile.
    activation->triggerActionTile(actionItem(DockAction(DockActionKind::volumeUp)), "T", dock.id);
    EXPECT_EQ(calls, (std::vector<std::string>{"execute volumeUp 501", "refresh"}));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

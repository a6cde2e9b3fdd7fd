/*
 * Checks what SystemEnvironment reports about a simulated desktop: displays, the system dock's
 * place, state and items, home folders, container links, and the opening of preset targets. A test
 * usually describes the desktop as JSON, asks the environment and compares the answer, so a new
 * description replaces what later questions see. Sandboxed behaviour is tested with a second
 * environment whose probe is told that the container variable is present. The last test leaves the
 * fixture's environment aside and uses the process-wide factory, whose results depend on the
 * platform installed at that moment and on a shared, timed reading of the applications.
 */
#include "control/store/SystemEnvironment.h"

#include "control/store/ApplicationLookup.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/EnvironmentSnapshot.h"
#include "control/store/SystemDockWindow.h"
#include "tests/control/store/SimulatedMachine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// In the first test the digit matches the display's id. There is no U4 because display 4 repeats
// U1 there.
const std::string U1 = "11111111-1111-4111-8111-111111111111";
const std::string U2 = "22222222-2222-4222-8222-222222222222";
const std::string U3 = "33333333-3333-4333-8333-333333333333";
const std::string U5 = "55555555-5555-4555-8555-555555555555";

// Nothing in these tests is a control call (the command line's classification is tested with
// the scan of the processes, where it is used).
bool isControlCall(const std::vector<std::string> &) { return false; }

// Members are built in the order of declaration, and the environment is given the finder, probe
// and lookup, so it has to stay last; the machine has to stay first because all the others are
// made from its platform.
class SystemEnvironmentTest : public ::testing::Test {
  protected:
    SimulatedMachine machine;
    SystemDockWindow finder{machine.platform()};
    EnvironmentProbe probe{EnvironmentProbe::Services::over(machine.platform())};
    ApplicationLookup lookup{*machine.platform().files, *machine.platform().paths,
                             *machine.platform().clock};
    SystemEnvironment environment{machine.platform(), finder, probe, lookup, isControlCall};
};

// Keeps order and repeats, so that a comparison also checks which display comes first.
std::vector<std::string> uuidsOf(const std::vector<ControlDisplay> &displays) {
    std::vector<std::string> uuids;
    for (const auto &display : displays) {
        uuids.push_back(display.uuid);
    }
    return uuids;
}

// Of the six displays three are left out of displays(): 3 mirrors 2, 4 repeats the UUID of 1, and
// 6 has no UUID. The connected set is less strict and drops only the mirror, so it is made from
// displays 1, 2, 4, 5 and 6, with U1 twice and an empty entry for the missing UUID.
TEST_F(SystemEnvironmentTest, DisplaysComeMainFirstWithoutMirrorsOrRepeatedUUIDs) {
    machine.describe(R"({"displays": [
        {"id": 1, "uuid": ")" +
                     U1 + R"(", "name": "Left",
         "frame": {"x": -800, "y": 0, "width": 800, "height": 600}},
        {"id": 2, "uuid": ")" +
                     U2 + R"(", "name": "Centre", "main": true, "builtIn": true,
         "frame": {"x": 0, "y": 0, "width": 1000, "height": 800}},
        {"id": 3, "uuid": ")" +
                     U3 + R"(", "mirrorOf": 2,
         "frame": {"x": 0, "y": 0, "width": 1000, "height": 800}},
        {"id": 4, "uuid": ")" +
                     U1 + R"(", "frame": {"x": 1000, "y": 0, "width": 100, "height": 100}},
        {"id": 5, "uuid": ")" +
                     U5 + R"(", "asleep": true, "screen": false,
         "frame": {"x": 1000, "y": 100, "width": 200, "height": 200}},
        {"id": 6, "uuid": null, "frame": {"x": 1200, "y": 0, "width": 10, "height": 10}}],
      "systemDock": {"pid": 40, "display": 2}})");
    // Display 2 moves to the front as the main one; the others keep their order. Only the display
    // that carries the dock has a dock edge, here the bottom, as the description gives no
    // orientation.
    const std::vector<ControlDisplay> expected = {
        {.uuid = U2,
         .name = "Centre",
         .frame = {0, 0, 1000, 800},
         .isMain = true,
         .isBuiltIn = true,
         .systemDockEdge = DockEdge::bottom},
        {.uuid = U1, .name = "Left", .frame = {-800, 0, 800, 600}},
        // Known to the display services only: no name and no dock edge.
        {.uuid = U5, .frame = {1000, 100, 200, 200}, .isAsleep = true},
    };
    EXPECT_EQ(environment.displays(), expected);
    // The online displays that mirror none, in the services' order, each with its UUID.
    EXPECT_EQ(environment.connectedDisplaySet(),
              DisplaySet::fingerprint({U1, U2, U1, U5, std::nullopt}));
    // The description names the dock's display by id; the answer is that display's UUID.
    EXPECT_EQ(environment.systemDockDisplayUUID(), U2);
}

TEST_F(SystemEnvironmentTest, TheMainDisplayIsTheServicesOwnElseTheSystemsElseTheFirst) {
    struct Case {
        const char *main;
        std::vector<std::string> order;
    };
    // Display 3 mirrors display 1 and is never listed, and id 9 belongs to no display. Neither can
    // lead, so in both cases the list keeps its order and display 1 becomes the main one.
    const Case cases[] = {
        {R"("mainDisplayID": 2)", {U2, U1, U5}},
        // The system's main display mirrors another: the first listed display leads.
        {R"("mainDisplayID": 3)", {U1, U2, U5}},
        {R"("mainDisplayID": 9)", {U1, U2, U5}},
    };
    for (const Case &test : cases) {
        machine.describe(std::string(R"({"displays": [
            {"id": 1, "uuid": ")") +
                         U1 + R"("}, {"id": 2, "uuid": ")" + U2 + R"("},
            {"id": 3, "uuid": ")" +
                         U3 + R"(", "mirrorOf": 1}, {"id": 5, "uuid": ")" + U5 + R"("}], )" +
                         test.main + "}");
        const auto displays = environment.displays();
        EXPECT_EQ(uuidsOf(displays), test.order) << test.main;
        // Stops here on an empty list, because front() and back() on an empty vector are
        // undefined.
        ASSERT_FALSE(displays.empty());
        EXPECT_TRUE(displays.front().isMain);
        EXPECT_FALSE(displays.back().isMain);
    }
}

// One zero side is enough to make bounds empty: display 2 has width 100 but height 0, and its
// origin of 5, 5 is discarded as well. Screens count y upwards from the bottom of the first
// screen, so the screen above it starts at 600. Flipped against the first screen's height that
// gives 600 - (600 + 600) = -600.
TEST_F(SystemEnvironmentTest, EmptyBoundsAreTakenFromTheScreenFlippedAgainstTheFirstScreen) {
    machine.describe(R"({"displays": [
        {"id": 1, "uuid": ")" +
                     U1 + R"(", "main": true,
         "frame": {"x": 0, "y": 0, "width": 800, "height": 600},
         "bounds": {"x": 0, "y": 0, "width": 0, "height": 0}},
        {"id": 2, "uuid": ")" +
                     U2 + R"(",
         "frame": {"x": 0, "y": -600, "width": 800, "height": 600},
         "bounds": {"x": 5, "y": 5, "width": 100, "height": 0}}]})");
    const auto displays = environment.displays();
    // An assertion, since the next lines index both entries.
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].frame, (ControlDisplay::Frame{0, 0, 800, 600}));
    EXPECT_EQ(displays[1].frame, (ControlDisplay::Frame{0, -600, 800, 600}));
}

// Both displays are marked as not online, which leaves the list of online displays empty. The
// answer then comes from the screens, again with the main one first: U2 before U1, although U1 is
// described first.
TEST_F(SystemEnvironmentTest, WithoutOnlineDisplaysTheScreensServe) {
    machine.describe(R"({"displays": [
        {"id": 1, "uuid": ")" +
                     U1 + R"(", "online": false},
        {"id": 2, "uuid": ")" +
                     U2 + R"(", "online": false, "main": true}]})");
    EXPECT_EQ(uuidsOf(environment.displays()), (std::vector<std::string>{U2, U1}));
    // The set follows the displays then, in their order.
    EXPECT_EQ(environment.connectedDisplaySet(), DisplaySet::fingerprint({U2, U1}));
}

TEST_F(SystemEnvironmentTest, WithoutDisplaysThereIsNoDesktopSession) {
    machine.describe(R"({"displays": []})");
    EXPECT_TRUE(environment.displays().empty());
    EXPECT_EQ(environment.connectedDisplaySet(), std::nullopt);
    EXPECT_EQ(environment.systemDockDisplayUUID(), std::nullopt);
    // The reading says that nothing could be learned, while separateSpaces() has to answer yes or
    // no and falls back to true.
    EXPECT_EQ(environment.separateSpacesReading(), std::nullopt);
    EXPECT_TRUE(environment.separateSpaces());
}

// One call, one reading of the desktop: a change made while the call runs is seen by the next.
TEST_F(SystemEnvironmentTest, ACallsSnapshotHoldsOneReadingOfTheDesktop) {
    // The environment is a member of the fixture, so the shared pointer gets a deleter that does
    // nothing; the default one would delete an object that was not allocated with new.
    const std::shared_ptr<ControlEnvironment> live(&environment, [](ControlEnvironment *) {});
    machine.describe(R"({"displays": [{"id": 1, "uuid": ")" + U1 + R"("}, {"id": 2, "uuid": ")" +
                     U2 + R"("}]})");
    {
        EnvironmentSnapshot call(live);
        EXPECT_EQ(uuidsOf(call.displays()), (std::vector<std::string>{U1, U2}));
        machine.describe(R"({"displays": [{"id": 3, "uuid": ")" + U3 +
                         R"("}], "separateSpaces": false})");
        // This value is asked for the first time after the desktop has changed to false, and the
        // snapshot still gives the earlier one. The single reading thus covers values that had not
        // been requested yet.
        EXPECT_TRUE(call.separateSpaces());
        EXPECT_EQ(call.connectedDisplaySet(), DisplaySet::fingerprint({U1, U2}));
    }
    // A new snapshot reads again and sees display 3 and the changed setting.
    EnvironmentSnapshot next(live);
    EXPECT_EQ(uuidsOf(next.displays()), (std::vector<std::string>{U3}));
    EXPECT_FALSE(next.separateSpaces());
}

TEST_F(SystemEnvironmentTest, ARefusedDescriptionIsWhyNoDisplayIsVisible) {
    // With a description that was accepted there is no reason to report.
    EXPECT_EQ(environment.displaysUnavailableReason(), std::nullopt);
    // A member with an unknown name makes the whole description refused, not just that member, so
    // even the display with id 1 is gone.
    machine.describe(R"({"displays": [{"id": 1, "nmae": "Studio"}]})");
    EXPECT_TRUE(environment.displays().empty());
    const auto reason = environment.displaysUnavailableReason();
    ASSERT_TRUE(reason.has_value());
    // Searches for a part of the message, which leaves the text around it free to vary. The part
    // names the file, the index of the display and the unknown member.
    EXPECT_NE(reason->find("simulated-desktop.json is refused: the desktop.displays[0] has no "
                           "member \"nmae\""),
              std::string::npos)
        << *reason;
}

// Its dock at the left edge leaves the bottom, where the first start puts its own dock, free.
TEST_F(SystemEnvironmentTest, TheStandardWorldHasOneMainDisplayWithTheDockAtItsLeftEdge) {
    // This test describes nothing, so it sees the desktop that a new machine starts with. Changing
    // that default changes the numbers below.
    const auto displays = environment.displays();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_TRUE(displays[0].isMain);
    EXPECT_EQ(displays[0].frame, (ControlDisplay::Frame{0, 0, 1440, 900}));
    EXPECT_EQ(displays[0].systemDockEdge, DockEdge::left);
    EXPECT_EQ(environment.systemDockDisplayUUID(), displays[0].uuid);
    EXPECT_EQ(environment.systemDockOrientation(), DockEdge::left);
    EXPECT_EQ(environment.systemDockHiddenByUs(), false);
    EXPECT_EQ(environment.separateSpacesReading(), true);
}

TEST_F(SystemEnvironmentTest, OrientationAndHiddenStateAreReadFromTheDocksDomain) {
    struct Case {
        const char *preferences;
        std::optional<DockEdge> edge;
        std::optional<bool> hidden;
    };
    // An orientation that is absent, not a string or not a known side counts as bottom. Hidden
    // needs both keys: autohide must be the boolean true, so the number 1 does not do, and the
    // delay must be a number, so the string "1000" does not. A delay of 1000 counts as hidden
    // whether written as integer or fraction; 0.5 is an ordinary setting and does not.
    const Case cases[] = {
        {R"({"orientation": "bottom"})", DockEdge::bottom, false},
        {R"({"tilesize": 48})", DockEdge::bottom, false},
        {R"({"orientation": 3})", DockEdge::bottom, false},
        {R"({"orientation": "top"})", DockEdge::bottom, false},
        {R"({"orientation": "left"})", DockEdge::left, false},
        {R"({"orientation": "right"})", DockEdge::right, false},
        {R"({"autohide": true, "autohide-delay": 0.5})", DockEdge::bottom, false},
        {R"({"autohide": true, "autohide-delay": 1000})", DockEdge::bottom, true},
        {R"({"autohide": true, "autohide-delay": 1000.0})", DockEdge::bottom, true},
        {R"({"autohide": false, "autohide-delay": 1000})", DockEdge::bottom, false},
        {R"({"autohide": 1, "autohide-delay": 1000})", DockEdge::bottom, false},
        {R"({"autohide": true})", DockEdge::bottom, false},
        {R"({"autohide": true, "autohide-delay": "1000"})", DockEdge::bottom, false},
        // A domain without keys, or one that cannot be read, is not readable: nothing is told.
        {"{}", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
    };
    for (const Case &test : cases) {
        // Each case replaces the whole description, so no key from an earlier case remains in the
        // domain.
        machine.describe(std::string(R"({"systemDock": {"preferences": )") + test.preferences +
                         "}}");
        EXPECT_EQ(environment.systemDockOrientation(), test.edge) << test.preferences;
        EXPECT_EQ(environment.systemDockHiddenByUs(), test.hidden) << test.preferences;
    }
}

TEST_F(SystemEnvironmentTest, TheDocksDomainIsNotReadWhereTheProcessMayNotReadIt) {
    // A sandboxed process reads the dock's preferences only through the helper.
    auto services = EnvironmentProbe::Services::over(machine.platform());
    // This one answer is enough to make the probe treat the process as sandboxed; the other
    // services stay those of the machine. It has to be set before the probe is made from them.
    services.containerVariablePresent = [] { return true; };
    EnvironmentProbe sandboxed(services);
    SystemEnvironment inside(machine.platform(), finder, sandboxed, lookup, isControlCall);
    // Outside the sandbox these preferences would give left and hidden, as the cases of the test
    // above show. The empty answers below therefore come from the sandbox and not from the data.
    machine.describe(R"({"systemDock": {"preferences": {"orientation": "left",
                         "autohide": true, "autohide-delay": 1000}}})");
    EXPECT_EQ(inside.systemDockOrientation(), std::nullopt);
    EXPECT_EQ(inside.systemDockHiddenByUs(), std::nullopt);
    EXPECT_EQ(inside.runtime().facts.sandboxEvidence, RuntimeFacts::SandboxEvidence::inherited);
}

TEST_F(SystemEnvironmentTest, SeparateSpacesFollowTheDesktop) {
    // A display has to be described, because without one the reading would be empty.
    machine.describe(R"({"displays": [{"id": 1}], "separateSpaces": false})");
    EXPECT_EQ(environment.separateSpacesReading(), false);
    EXPECT_FALSE(environment.separateSpaces());
}

// The fixture's probe finds no sandbox, so the home is the machine's own and there is no
// container.
TEST_F(SystemEnvironmentTest, HomeFoldersComeFromTheProbe) {
    EXPECT_EQ(environment.homeDirectory(), machine.home().native());
    EXPECT_EQ(environment.containerDirectory(), std::nullopt);
}

TEST_F(SystemEnvironmentTest, ContainerLinksAreTheLinksIntoTheRealHome) {
    // Outside the sandbox nothing is read.
    EXPECT_TRUE(environment.containerLinks().empty());

    auto services = EnvironmentProbe::Services::over(machine.platform());
    services.containerVariablePresent = [] { return true; };
    EnvironmentProbe sandboxed(services);
    SystemEnvironment inside(machine.platform(), finder, sandboxed, lookup, isControlCall);
    // The process's home plays the container, as it does for a sandboxed process, and the real
    // home is a different folder that the platform's paths supply.
    const Path container = machine.home();
    const Path realHome = *machine.platform().paths->realHome();
    // The targets below are built from this path, so the rest means nothing if the probe sees
    // another real home.
    ASSERT_EQ(sandboxed.realHomeDirectory(), realHome.native());
    auto &temp = machine.temp();
    // The temporary folder's helpers are given paths relative to it, while the machine reports the
    // container as an absolute one.
    const Path relativeContainer = container.lexically_relative(temp.path());
    // A real folder, not a link, so it must not be reported.
    temp.folder(relativeContainer / "Plain");
    temp.link(relativeContainer / "Downloads", (realHome / "Downloads").native());
    // A relative target, which starts from the folder that holds the link. Two steps up and then
    // the real home's name works only while the container lies two levels below the real home's
    // parent; moving either folder in the simulated machine breaks this link.
    temp.link(relativeContainer / "Music",
              (Path("..") / ".." / realHome.filename() / "Music").native());
    // A link to the real home itself counts too, not only links to something inside it.
    temp.link(relativeContainer / "Home", realHome.native());
    // The target begins with the same characters as the real home but is a sibling folder: for a
    // home of /h/tester it would be /h/testerless/x. Comparing plain string prefixes would wrongly
    // accept it.
    temp.link(relativeContainer / "Beside", realHome.native() + "less/x");
    temp.link(relativeContainer / "Elsewhere", "/etc");
    EXPECT_EQ(inside.containerLinks(), (std::set<std::string>{"Downloads", "Home", "Music"}));
}

// An application bundle as this platform knows one: a ".app" folder with a property list.
void writeBundle(platform::TemporaryFolder &temp, const Path &bundle, const std::string &bundleID) {
    // The property list holds nothing but the identifier, so the names that the tests expect, such
    // as Atlas, can only come from the bundle's folder name.
    temp.write(bundle / "Contents" / "Info.plist",
               R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>)" +
                   bundleID + "</string></dict></plist>");
}

// Makes one entry of the dock's preferences. The path is pasted in as a plain path without
// escaping, so it must not contain quotes or backslashes.
std::string tile(const std::string &type, const Path &path) {
    return R"({"tile-type": ")" + type + R"(", "tile-data": {"file-data": {"_CFURLString": ")" +
           path.native() + R"(", "_CFURLStringType": 0}}})";
}

TEST_F(SystemEnvironmentTest, TheDocksItemsAreMirroredFromItsDomain) {
    auto &temp = machine.temp();
    writeBundle(temp, "Applications/Atlas.app", "org.example.atlas");
    writeBundle(temp, "System/Library/CoreServices/Finder.app", "com.apple.finder");
    const Path downloads = temp.folder("home/tester/Downloads");
    const Path atlas = temp / "Applications/Atlas.app";
    // The same application is listed twice on purpose, to see that both entries stay and can be
    // told apart.
    machine.describe(R"({"systemDock": {"preferences": {"persistent-apps": [)" +
                     tile("file-tile", atlas) + "," + tile("file-tile", atlas) +
                     R"(], "persistent-others": [)" + tile("directory-tile", downloads) +
                     R"(], "tilesize": 40}}})");

    const auto layout = environment.systemDockItems();
    ASSERT_TRUE(layout.has_value());
    std::vector<std::pair<DockItemKind, std::string>> seen;
    for (const DockItem &item : layout->items) {
        // Joins path and name with a bar and writes a missing one as empty, so that an item with
        // neither, like a separator, appears as a lone bar.
        seen.emplace_back(item.kind, item.path.value_or("") + "|" + item.name.value_or(""));
    }
    // Three of the six items have no tile in the preferences: Finder comes first, a separator
    // stands between applications and the rest, and the trash comes last.
    const std::vector<std::pair<DockItemKind, std::string>> expected = {
        {DockItemKind::app, (temp / "System/Library/CoreServices/Finder.app").native() + "|Finder"},
        {DockItemKind::app, atlas.native() + "|Atlas"},
        {DockItemKind::app, atlas.native() + "|Atlas"},
        {DockItemKind::separator, "|"},
        {DockItemKind::folder, downloads.native() + "|Downloads"},
        {DockItemKind::trash, "|"},
    };
    EXPECT_EQ(seen, expected);
    // The tile holds no identifier, so this one was read from the bundle's property list.
    EXPECT_EQ(layout->items[1].bundleID, "org.example.atlas");
    // The same data gives the same IDs; repeated entries get IDs of their own.
    EXPECT_EQ(environment.systemDockItems(), layout);
    // Items 1 and 2 have the same path, name and kind; without separate IDs nothing could
    // distinguish them.
    EXPECT_NE(layout->items[1].id, layout->items[2].id);

    // No usable list, or a process that may not read the domain: nothing.
    machine.describe(R"({"systemDock": {"preferences": {"tilesize": 40}}})");
    // The domain is readable here but has neither of the two lists. The answer is then no layout
    // at all, not one with only Finder and the trash.
    EXPECT_EQ(environment.systemDockItems(), std::nullopt);
    auto services = EnvironmentProbe::Services::over(machine.platform());
    services.containerVariablePresent = [] { return true; };
    EnvironmentProbe sandboxed(services);
    SystemEnvironment inside(machine.platform(), finder, sandboxed, lookup, isControlCall);
    EXPECT_EQ(inside.systemDockItems(), std::nullopt);
}

TEST_F(SystemEnvironmentTest, PresetTargetsOpenThroughTheSimulatedWorkspace) {
    auto &temp = machine.temp();
    writeBundle(temp, "Applications/Globe.app", "org.example.globe");
    writeBundle(temp, "home/tester/Tool.app", "org.example.tool");
    const Path notes = temp.write("home/tester/notes.txt", "n");
    const Path script = temp.write("home/tester/run.sh", "#!/bin/sh\n", 0755);
    // An executable file that is no bundle; it is tried below both as an application and through a
    // file link, and refused both times.
    const Path program = temp.write("home/tester/program", "#!/bin/sh\n", 0755);
    const Path launcher = temp.write("home/tester/editor.desktop", "[Desktop Entry]\n");
    // Atlas is already running as pid 50, so the first target only has to be activated. It needs
    // no bundle on disk, unlike Globe, which is not running and gets opened from its folder.
    machine.describe(R"({"applications": [{"pid": 50, "bundleID": "org.example.atlas"}]})");
    // An application bundle presented as a folder item. It is refused, so giving a bundle another
    // kind does not get it started.
    DockItem tool{.kind = DockItemKind::folder, .path = (temp / "home/tester/Tool.app").native()};
    // The path is well formed, but nothing was written there.
    DockItem missing{.kind = DockItemKind::file, .path = (temp / "home/tester/gone.txt").native()};

    const auto failures = environment.openPresetTargets({
        DockItem::app("/Applications/Atlas.app", "org.example.atlas"),
        DockItem::app((temp / "Applications/Globe.app").native()),
        DockItem{.kind = DockItemKind::file, .path = notes.native()},
        DockItem{.kind = DockItemKind::file, .path = script.native()},
        missing,
        tool,
        DockItem::app(program.native()),
        DockItem::link(*Url::parse("https://example.com/")),
        // Neither a launcher file nor a file link to a program is ever started.
        DockItem{.kind = DockItemKind::file, .path = launcher.native()},
        DockItem::link(Url::fileURL(program.native())),
    });
    // Missing and refused targets are reported apart, by a name without its extension: gone.txt
    // becomes "gone". One failure does not stop the targets after it.
    EXPECT_EQ(failures.missing, std::vector<std::string>{"gone"});
    // In the order of the targets. The last entry is a link without a name, so its whole address
    // is reported.
    EXPECT_EQ(failures.refused,
              (std::vector<std::string>{"run", "Tool", "program", "editor",
                                        Url::fileURL(program.native()).absoluteString()}));
    using Call = platform::sim::LoggedCall;
    // The log shows what really reached the workspace, in the order of the targets. Ten went in,
    // one was missing and five were refused, which leaves exactly these four calls; a refused
    // target leaves no trace here.
    EXPECT_EQ(machine.desktop().log().calls("workspace"),
              (std::vector<Call>{
                  {"workspace", "activate", {"50", "org.example.atlas"}},
                  {"workspace",
                   "openApplication",
                   {(temp / "Applications/Globe.app").native(), "activates"}},
                  {"workspace", "open", {Url::fileURL(notes.native()).absoluteString()}},
                  {"workspace", "open", {"https://example.com/"}},
              }));
}

// The process's environments read the applications of the platform installed when each was
// made, and those over one platform share one reading (at most one per two seconds).
TEST_F(SystemEnvironmentTest, EnvironmentsOfTheProcessAskThePlatformInstalledForThem) {
    // A second machine with its own folder, clock and platform, so that a mixed-up platform shows
    // as the wrong application being found.
    SimulatedMachine second;
    writeBundle(machine.temp(), "Applications/Atlas.app", "org.example.atlas");
    writeBundle(second.temp(), "Applications/Beacon.app", "org.example.beacon");
    struct Turn {
        SimulatedMachine *machine;
        std::string installed;
        std::string absent;
    };
    // The first machine comes back in the third turn, which checks that the second one has not
    // displaced its applications.
    const Turn turns[] = {
        {&machine, "Atlas", "Beacon"}, {&second, "Beacon", "Atlas"}, {&machine, "Atlas", "Beacon"}};
    // Keeps the earlier environments alive while later ones are made over another platform.
    std::vector<std::shared_ptr<SystemEnvironment>> made;
    for (const Turn &turn : turns) {
        SCOPED_TRACE(turn.installed);
        // Has to be in place before the environment is made, because that is when it picks its
        // platform.
        const platform::ScopedPlatform installed(turn.machine->platform());
        made.push_back(SystemEnvironment::system(isControlCall));
        const auto found = made.back()->resolveApplication(turn.installed);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->path,
                  (turn.machine->temp() / "Applications" / (turn.installed + ".app")).native());
        // The other machine's application must stay unknown. Finding it would mean that two
        // platforms share one reading.
        EXPECT_EQ(made.back()->resolveApplication(turn.absent), std::nullopt);
    }

    // Written after this platform's applications were read, and its clock has not moved since.
    // Even a newly made environment still answers from the shared reading and does not know Comet.
    writeBundle(machine.temp(), "Applications/Comet.app", "org.example.comet");
    const platform::ScopedPlatform installed(machine.platform());
    EXPECT_EQ(SystemEnvironment::system(isControlCall)->resolveApplication("Comet"), std::nullopt);
    // Goes just past the lifetime of the reading, so that the next question reads the folder again
    // and finds Comet.
    machine.clock().advance(ApplicationLookup::cacheSeconds + 0.1);
    EXPECT_TRUE(SystemEnvironment::system(isControlCall)->resolveApplication("Comet").has_value());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

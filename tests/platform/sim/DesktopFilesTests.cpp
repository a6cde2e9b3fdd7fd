// The desktop's application folders as the system's files show them: the world's applications
// as bundles whether or not they are on disk, the folders kept in the desktop's own folder, and
// every other path untouched.
#include "platform/sim/DesktopFiles.h"

#include "foundation/PropertyList.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/DesktopFile.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace moorlane::platform::sim {
namespace {
namespace MOORLANE_UNITY_ID {

// A failed listing gives an empty list, just as an empty folder does. The expectations in these
// tests name at least one entry, so a failure still shows as a mismatch. Entries keep the order
// they were listed in, and the comparisons check that order too.
std::vector<std::string> names(const Result<std::vector<DirEntry>> &entries) {
    std::vector<std::string> list;
    if (entries) {
        for (const DirEntry &entry : *entries) {
            list.push_back(entry.rawName);
        }
    }
    return list;
}

// Members are built from top to bottom, so files comes last: it takes real and root, and its
// callback reads world. The callback works out the applications anew whenever it is called, so a
// test may change world after files exists. The fixture does not create root; it appears once a
// test writes below it.
class DesktopFilesTest : public ::testing::Test {
  protected:
    TemporaryFolder temp;
    Path root = temp / "simulated-desktop";
    std::shared_ptr<LinuxFiles> real = std::make_shared<LinuxFiles>();
    DesktopWorld world = DesktopFile::standard();
    DesktopFiles files{real, root, [this] { return DesktopFiles::applicationsOf(world); }};

    // Goes through files, so it works alike for a bundle the world supplies and for one on disk. A
    // failed read gives nullopt.
    std::optional<RawValue> information(const Path &bundle) {
        const Result<Bytes> bytes = files.read(bundle / "Contents" / "Info.plist", 65536);
        if (!bytes) {
            return std::nullopt;
        }
        return PropertyList::read(*bytes);
    }
};

TEST_F(DesktopFilesTest, TheWorldsApplicationsAreBundlesInTheirFolders) {
    EXPECT_EQ(names(files.list("/Applications")),
              (std::vector<std::string>{"Safari.app", "Slack.app"}));
    // The trailing slash must not change the answer.
    const std::vector<std::string> utilities = names(files.list("/System/Applications/Utilities/"));
    EXPECT_EQ(utilities, (std::vector<std::string>{"Activity Monitor.app", "Terminal.app"}));
    // A folder above the bundles is listed as well, though root does not exist on disk.
    EXPECT_EQ(names(files.list("/System/Library")), std::vector<std::string>{"CoreServices"});

    struct Case {
        std::string path;
        bool exists;
        bool folder;
    };
    // The third path has a dot component that must not get in the way of the lookup. The fifth is
    // a folder that a bundle supplied by the world does not have, and the last lacks the .app
    // ending, so it matches no bundle.
    const Case cases[] = {
        {"/Applications", true, true},
        {"/System/Applications/Mail.app", true, true},
        {"/System/Applications/./Mail.app/Contents", true, true},
        {"/System/Applications/Mail.app/Contents/Info.plist", true, false},
        {"/System/Applications/Mail.app/Contents/MacOS", false, false},
        {"/Applications/Mail.app", false, false}, // Mail is not in /Applications
        {"/Applications/Safari", false, false},
    };
    for (const Case &c : cases) {
        const Result<FileFacts> facts = files.facts(c.path);
        // A path that is not there is still a successful answer, with exists and both kind flags
        // false. Success alone therefore says nothing about existence.
        ASSERT_TRUE(facts) << c.path;
        EXPECT_EQ(facts->exists, c.exists) << c.path;
        EXPECT_EQ(facts->isDirectory, c.folder && c.exists) << c.path;
        EXPECT_EQ(facts->isRegular, !c.folder && c.exists) << c.path;
    }
    const std::optional<RawValue> info = information("/System/Applications/Utilities/Terminal.app");
    ASSERT_TRUE(info);
    EXPECT_EQ(*info->find("CFBundleIdentifier")->string(), "com.apple.Terminal");
    EXPECT_EQ(*info->find("CFBundleName")->string(), "Terminal");
    EXPECT_EQ(*info->find("CFBundleIconName")->string(), "terminal.fill");
    EXPECT_EQ(files.read("/System/Applications/Mail.app", 100).error().code, EISDIR);
    // The .. is resolved although neither folder is on disk, so this cannot be left to a lookup
    // below root.
    EXPECT_EQ(files.canonicalPath("/Applications/../Applications/Safari.app").value(),
              Path("/Applications/Safari.app"));
    // Nothing was written for them.
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(DesktopFilesTest, RunningApplicationsAreBundlesAndWhatIsOnDiskWins) {
    world.applications.push_back({.pid = 300,
                                  .bundleID = "org.example.atlas",
                                  .name = "Atlas",
                                  .bundlePath = "/Applications/Atlas.app"});
    // Outside the desktop's folders a running application's bundle is the machine's business.
    world.applications.push_back(
        {.pid = 301, .bundleID = "org.example.far", .bundlePath = "/opt/Far.app"});
    // The world has Safari too, so this path is claimed by both sides; Lens below is on disk only.
    temp.write("simulated-desktop/Applications/Safari.app/Contents/Info.plist",
               std::string("not a property list"));
    temp.write("simulated-desktop/Applications/Tools/Lens.app/Contents/Info.plist",
               std::string("<plist/>"));

    // World and disk are merged by name: Safari.app is in both and is listed once, Atlas.app comes
    // from a running application, and Tools from the disk alone.
    EXPECT_EQ(names(files.list("/Applications")),
              (std::vector<std::string>{"Atlas.app", "Safari.app", "Slack.app", "Tools"}));
    EXPECT_EQ(*information("/Applications/Atlas.app")->find("CFBundleIdentifier")->string(),
              "org.example.atlas");
    EXPECT_EQ(files.facts("/opt/Far.app")->exists, false);
    // The bundle on disk answers for its path, wrong or not.
    const Result<Bytes> safari = files.read("/Applications/Safari.app/Contents/Info.plist", 100);
    ASSERT_TRUE(safari);
    EXPECT_EQ(std::string(safari->begin(), safari->end()), "not a property list");
    // Facts from the real file system carry its device number, which is how the test sees that the
    // disk answered.
    EXPECT_NE(files.facts("/Applications/Safari.app")->identity.device, 0u);
    EXPECT_EQ(names(files.list("/Applications/Tools")), std::vector<std::string>{"Lens.app"});
    // The answer stays in the desktop's own paths: root must not show through, although Lens.app
    // really lies below it.
    EXPECT_EQ(files.canonicalPath("/Applications/Tools/Lens.app").value(),
              Path("/Applications/Tools/Lens.app"));
}

TEST_F(DesktopFilesTest, WritesGoToTheDesktopsFolderAndOtherPathsAreUntouched) {
    const std::string bytes = "{}";
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                             bytes.size());
    // No folder on this path exists yet, not even root, so replace has to create them all.
    ASSERT_TRUE(files.replace("/Applications/New.app/Contents/Info.plist", span).ok());
    EXPECT_TRUE(
        std::filesystem::is_regular_file(root / "Applications/New.app/Contents/Info.plist"));
    EXPECT_TRUE(files.facts("/Applications/New.app")->exists);
    // This is a mapping only, root followed by the path without its leading slash. Nothing has to
    // be there, and Mail.app is not.
    EXPECT_EQ(files.onDisk("/System/Applications/Mail.app"), root / "System/Applications/Mail.app");

    const Path elsewhere = temp.write("home/settings.json", "{}");
    EXPECT_EQ(files.onDisk(elsewhere), elsewhere);
    EXPECT_EQ(files.read(elsewhere, 10).value(), Bytes({'{', '}'}));
    // Names that only begin like the desktop's folders are no part of them.
    for (const char *path : {"/ApplicationsX", "/Systems/Mail.app", "Applications/Safari.app"}) {
        // Whole components are compared, starting from the root folder, so ApplicationsX is a
        // different name and the relative third path does not match.
        EXPECT_FALSE(DesktopFiles::inDesktopFolders(path)) << path;
        EXPECT_EQ(files.onDisk(path), Path(path)) << path;
    }
}

TEST_F(DesktopFilesTest, AWorldFileAddsInstalledApplicationsAndNamesWhatItRefuses) {
    // A refusal is recorded with ADD_FAILURE because the ASSERT macros need a function that
    // returns void. The empty list then fails the size check below, before anything is looked up
    // in it.
    const auto installed = [](const std::string &text) -> std::vector<InstalledApplication> {
        const auto parsed = DesktopFile::parse(R"({"installedApplications": )" + text + "}");
        if (const auto *refusal = std::get_if<std::string>(&parsed)) {
            ADD_FAILURE() << text << ": " << *refusal;
            return {};
        }
        return std::get<DesktopWorld>(parsed).installed;
    };
    const std::vector<InstalledApplication> standard = DesktopFile::standardApplications();
    std::vector<InstalledApplication> added = installed(
        R"([{"name": "Atlas", "bundleID": "org.example.atlas", "icon": "globe"},
            {"bundlePath": "/System/Applications/Utilities/Grapher.app"},
            {"bundlePath": "/Applications/Safari.app", "bundleID": "org.example.other",
             "name": "Other"}])");
    // Three entries add only two: Safari's bundlePath is already in the standard list, so that
    // entry takes the place of the standard one.
    ASSERT_EQ(added.size(), standard.size() + 2);
    const auto at = [&](const std::string &path) {
        return *std::find_if(added.begin(), added.end(), [&](const InstalledApplication &app) {
            return app.bundlePath == path;
        });
    };
    // Without a bundlePath the path is made from the name: Atlas becomes /Applications/Atlas.app.
    EXPECT_EQ(
        at("/Applications/Atlas.app"),
        (InstalledApplication{"/Applications/Atlas.app", "org.example.atlas", "Atlas", "globe"}));
    // The other way round, the name is the last path component without .app.
    EXPECT_EQ(at("/System/Applications/Utilities/Grapher.app").name, "Grapher");
    EXPECT_EQ(at("/Applications/Safari.app").bundleID, "org.example.other");

    // Each reason is a fragment searched for in the message, so the wording around it may change.
    // The fourth path starts with /Applications, but its .. leads out to /opt; the sixth has
    // nothing before .app to serve as a name.
    const std::pair<std::string, std::string> refused[] = {
        {R"([{}])", "the desktop.installedApplications[0] needs a name or a bundlePath"},
        {R"([{"name": "A/B"}])", "the desktop.installedApplications[0].name cannot name"},
        {R"([{"bundlePath": "/opt/Atlas.app"}])", "installedApplications[0].bundlePath is no"},
        {R"([{"bundlePath": "/Applications/../opt/X.app"}])", ".bundlePath is no"},
        {R"([{"bundlePath": "/Applications/Atlas"}])", ".bundlePath is no"},
        {R"([{"bundlePath": "/Applications/.app"}])", ".bundlePath is no"},
        {R"([{"name": "Atlas", "colour": "red"}])", "has no member \"colour\""},
        {R"({"name": "Atlas"})", "installedApplications is not a list"},
    };
    for (const auto &[text, reason] : refused) {
        const auto parsed = DesktopFile::parse(R"({"installedApplications": )" + text + "}");
        // One bad entry refuses the whole description: parse gives either a world or a message.
        // The assertion comes before std::get, which would throw on the wrong one.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
        EXPECT_NE(std::get<std::string>(parsed).find(reason), std::string::npos)
            << text << ": " << std::get<std::string>(parsed);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform::sim

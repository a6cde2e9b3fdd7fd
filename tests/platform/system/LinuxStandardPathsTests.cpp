/*
 * Checks the folders LinuxStandardPaths derives from an environment map, a root prefix and, for
 * downloads and desktop, the user-dirs.dirs file in the configuration folder. Most tests pass in
 * both map and prefix, so their results don't depend on the machine; the account's home and the
 * process environment are read for real. The table tests build a new object for each row and print
 * the row's description on failure. Where a file is needed, a temporary folder serves as the root
 * prefix, so the lookup stays inside it.
 */
#include "platform/linux/LinuxStandardPaths.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using Environment = LinuxStandardPaths::Environment;

// An XDG variable counts only when it holds an absolute path; otherwise the default below home
// applies. Autostart follows the configuration folder, so "/cfg" gives "/cfg/autostart". The
// prefix goes in front of the finished path, whether it came from a variable or a default.
TEST(LinuxStandardPaths, FoldersFollowTheXdgRules) {
    struct Case {
        const char *what;
        Environment environment;
        // Empty means no prefix, and the paths stay as they are.
        Path root;
        Path home, applicationSupport, dataHome, autostart;
        // The runtime folder has no default: without a usable variable there is none.
        std::optional<Path> runtime;
        Path cache;
    };
    // Rows are filled by position, and several neighbouring fields share the type Path, so a
    // swapped pair would still compile.
    const Case cases[] = {
        {"defaults under home",
         {{"HOME", "/home/u"}},
         {},
         "/home/u",
         "/home/u/.config",
         "/home/u/.local/share",
         "/home/u/.config/autostart",
         std::nullopt,
         "/home/u/.cache"},
        {"XDG variables win",
         {{"HOME", "/home/u"},
          {"XDG_CONFIG_HOME", "/cfg"},
          {"XDG_DATA_HOME", "/data"},
          {"XDG_RUNTIME_DIR", "/run/user/1000"},
          {"XDG_CACHE_HOME", "/var/cache/u"}},
         {},
         "/home/u",
         "/cfg",
         "/data",
         "/cfg/autostart",
         Path("/run/user/1000"),
         "/var/cache/u"},
        {"relative or empty XDG values are ignored",
         {{"HOME", "/home/u"},
          {"XDG_CONFIG_HOME", "relative/cfg"},
          {"XDG_DATA_HOME", ""},
          {"XDG_RUNTIME_DIR", "run"},
          {"XDG_CACHE_HOME", "cache"}},
         {},
         "/home/u",
         "/home/u/.config",
         "/home/u/.local/share",
         "/home/u/.config/autostart",
         std::nullopt,
         "/home/u/.cache"},
        {"a root prefix holds every folder",
         {{"HOME", "/home/u"},
          {"XDG_CONFIG_HOME", "/cfg"},
          {"XDG_RUNTIME_DIR", "/run/u"},
          {"XDG_CACHE_HOME", "/var/cache/u"}},
         "/tmp/test-root",
         "/tmp/test-root/home/u",
         "/tmp/test-root/cfg",
         "/tmp/test-root/home/u/.local/share",
         "/tmp/test-root/cfg/autostart",
         Path("/tmp/test-root/run/u"),
         "/tmp/test-root/var/cache/u"},
    };
    for (const Case &c : cases) {
        const LinuxStandardPaths paths(c.environment, c.root);
        EXPECT_EQ(paths.home(), c.home) << c.what;
        EXPECT_EQ(paths.applicationSupport(), c.applicationSupport) << c.what;
        EXPECT_EQ(paths.dataHome(), c.dataHome) << c.what;
        EXPECT_EQ(paths.autostartDir(), c.autostart) << c.what;
        EXPECT_EQ(paths.runtimeDir(), c.runtime) << c.what;
        EXPECT_EQ(paths.cacheHome(), c.cache) << c.what;
    }
}

TEST(LinuxStandardPaths, RealHomeComesFromTheAccountNotTheEnvironment) {
    const LinuxStandardPaths plain({{"HOME", "/somewhere/else"}}, {});
    const auto real = plain.realHome();
    // The value is dereferenced from here on, so the test has to stop if the account has no home.
    ASSERT_TRUE(real.has_value());
    EXPECT_NE(*real, Path("/somewhere/else"));
    EXPECT_TRUE(real->is_absolute());

    const LinuxStandardPaths rooted({}, "/tmp/root");
    // relative_path() drops the leading slash; joining an absolute path would discard the prefix.
    // An account home of /home/u becomes /tmp/root/home/u.
    EXPECT_EQ(rooted.realHome(), Path("/tmp/root") / real->relative_path());
    // Without $HOME, home is the account's.
    EXPECT_EQ(rooted.home(), *rooted.realHome());
    EXPECT_EQ(rooted.applicationSupport(), *rooted.realHome() / ".config");
}

TEST(LinuxStandardPaths, ProcessEnvironmentIsReadWhole) {
    const auto environment = LinuxStandardPaths::processEnvironment();
    const char *path = std::getenv("PATH");
    // Stops before the null pointer would be compared as a string; the check below does the same
    // for at(), which throws on a missing key.
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(environment.count("PATH"));
    EXPECT_EQ(environment.at("PATH"), path);
}

TEST(LinuxStandardPaths, ApplicationFoldersLieUnderTheRootPrefix) {
    const std::vector<Path> system = {"/Applications", "/System/Applications",
                                      "/System/Library/CoreServices",
                                      "/System/Cryptexes/App/System/Applications"};
    const LinuxStandardPaths plain({{"HOME", "/home/u"}}, {});
    // The order is part of the result: the user's own folder comes second, directly after
    // /Applications.
    EXPECT_EQ(plain.applicationFolders(), (std::vector<Path>{system[0], "/home/u/Applications",
                                                             system[1], system[2], system[3]}));
    const LinuxStandardPaths rooted({{"HOME", "/home/u"}}, "/tmp/test-root");
    const std::vector<Path> folders = rooted.applicationFolders();
    ASSERT_EQ(folders.size(), 5u);
    EXPECT_EQ(folders[1], Path("/tmp/test-root/home/u/Applications"));
    for (const Path &folder : folders) {
        // The closing slash matters: without it a sibling such as /tmp/test-root2 would pass too.
        EXPECT_TRUE(folder.native().starts_with("/tmp/test-root/")) << folder;
    }
}

TEST(LinuxStandardPaths, DownloadsComeFromUserDirsOrHomesDownloads) {
    struct Case {
        const char *what;
        std::optional<std::string> userDirs;
        // Written without a leading slash, since joining an absolute path to the root would
        // replace it.
        const char *expected; // under the root prefix
    };
    // A usable value is quoted and is either absolute or starts with $HOME; anything else falls
    // back to Downloads in home. In "the last line wins" the deciding line has no newline at its
    // end and still counts. In the oversized case the valid line comes first, so reading only up
    // to the cap would give data from it, /dl; the expected default shows that the whole file is
    // ignored.
    const Case cases[] = {
        {"no file", std::nullopt, "home/u/Downloads"},
        {"relative to home",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/Fetched Files\"\n",
         "home/u/Fetched Files"},
        {"absolute, inside the root prefix", "XDG_DOWNLOAD_DIR=\"/data/dl\"\n", "data/dl"},
        {"the last line wins", "XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"", "home/u/b"},
        {"escaped quote", "XDG_DOWNLOAD_DIR=\"$HOME/say \\\"hi\\\"\"\n", "home/u/say \"hi\""},
        {"home itself", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "home/u"},
        {"another variable", "XDG_DOWNLOAD_DIR=\"$XDG_DATA_HOME/dl\"\n", "home/u/Downloads"},
        {"relative", "XDG_DOWNLOAD_DIR=\"dl\"\n", "home/u/Downloads"},
        {"unquoted", "XDG_DOWNLOAD_DIR=/dl\n", "home/u/Downloads"},
        {"commented out", "# XDG_DOWNLOAD_DIR=\"/dl\"\n", "home/u/Downloads"},
        {"larger than the cap",
         "XDG_DOWNLOAD_DIR=\"/dl\"\n#" + std::string(LinuxStandardPaths::maxUserDirsBytes, 'x'),
         "home/u/Downloads"},
    };
    for (const Case &c : cases) {
        // A new root for each row, so no row finds the file written by an earlier one.
        TemporaryFolder root;
        // No value means that no file is written at all, which is a different case from an empty
        // file.
        if (c.userDirs) {
            root.write("home/u/.config/user-dirs.dirs", *c.userDirs);
        }
        const LinuxStandardPaths paths({{"HOME", "/home/u"}}, root.path());
        EXPECT_EQ(paths.downloads(), root.path() / c.expected) << c.what;
    }
    // The file is where XDG_CONFIG_HOME says.
    TemporaryFolder root;
    // Only the file's location follows XDG_CONFIG_HOME; $HOME inside it still stands for /home/u,
    // so the result is not below /cfg.
    root.write("cfg/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/In Config\"\n");
    const LinuxStandardPaths paths({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, root.path());
    EXPECT_EQ(paths.downloads(), root.path() / "home/u/In Config");
}

TEST(LinuxStandardPaths, DesktopComesFromItsOwnLineOfUserDirs) {
    struct Case {
        const char *what;
        std::optional<std::string> userDirs;
        const char *expected; // under the root prefix
    };
    // The downloads line comes first in "both lines", so a lookup that took the first line of
    // either kind would answer home/u/dl. With only that line present, the desktop keeps its own
    // default.
    const Case cases[] = {
        {"no file", std::nullopt, "home/u/Desktop"},
        {"both lines", "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         "home/u/Schreibtisch"},
        {"only the downloads line", "XDG_DOWNLOAD_DIR=\"/dl\"\n", "home/u/Desktop"},
        {"absolute", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "srv/desk"},
        {"another variable", "XDG_DESKTOP_DIR=\"$XDG_DATA_HOME/d\"\n", "home/u/Desktop"},
    };
    for (const Case &c : cases) {
        TemporaryFolder root;
        if (c.userDirs) {
            root.write("home/u/.config/user-dirs.dirs", *c.userDirs);
        }
        const LinuxStandardPaths paths({{"HOME", "/home/u"}}, root.path());
        // An absolute value is placed under the prefix as well: "/srv/desk" is expected as
        // srv/desk inside the temporary root.
        EXPECT_EQ(paths.desktop(), root.path() / c.expected) << c.what;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

/*
 * Checks the desktop entry that makes the application start at login: how it is written,
 * recognised, removed and quoted. The service is given an autostart folder and the program's path,
 * and the tests compare its answers with the file really on disk. isEnabled depends on what the
 * entry says, not just on its being there, so one test puts its own entries in place and asks
 * again. The last test checks the quoting of the Exec value alone, with no folder.
 */
#include "platform/linux/LinuxLoginItemService.h"

#include "platform/linux/LinuxFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(LinuxLoginItemService, TheAutostartEntryIsWrittenAndRemoved) {
    const TemporaryFolder temp;
    LinuxFiles files;
    // Neither folder of this path is made here, so the first setEnabled(true) has to create them.
    const Path autostart = temp / "config/autostart";
    LinuxLoginItemService loginItems(files, autostart, "/opt/Moorlane.app/Contents/MacOS/moorlane");
    EXPECT_FALSE(loginItems.isEnabled());
    ASSERT_TRUE(loginItems.setEnabled(true).ok());
    EXPECT_TRUE(loginItems.isEnabled());
    const Path entry = autostart / "moorlane.desktop";
    EXPECT_EQ(contentsOf(entry), "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Moorlane\n"
                                 "Exec=\"/opt/Moorlane.app/Contents/MacOS/moorlane\"\n"
                                 "X-GNOME-Autostart-enabled=true\n");
    // Readable and writable by the owner alone.
    EXPECT_EQ(modeOf(entry), 0600u);
    // Enabling twice keeps one entry; disabling twice is no error.
    ASSERT_TRUE(loginItems.setEnabled(true).ok());
    // The whole folder is listed, so a temporary file left behind by the second write would fail
    // this too.
    EXPECT_EQ(namesIn(autostart), (std::vector<std::string>{"moorlane.desktop"}));
    ASSERT_TRUE(loginItems.setEnabled(false).ok());
    EXPECT_FALSE(loginItems.isEnabled());
    ASSERT_TRUE(loginItems.setEnabled(false).ok());
    EXPECT_TRUE(namesIn(autostart).empty());

    // The byte 0xff cannot occur in UTF-8, so this path cannot be put in an entry. Enabling
    // reports EILSEQ, and the folder, emptied above, still has no entry that counts.
    LinuxLoginItemService unusable(files, autostart, Path("/opt/\xff/moorlane"));
    const auto refused = unusable.setEnabled(true);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, EILSEQ);
    EXPECT_FALSE(unusable.isEnabled());
}

// An entry counts only while it starts this very program and is not hidden.
TEST(LinuxLoginItemService, AnEntryOfAnotherProgramOrHiddenIsNotEnabled) {
    const TemporaryFolder temp;
    LinuxFiles files;
    const Path autostart = temp / "autostart";
    std::vector<Path> revealed;
    // The callback stands in for showing a folder to the user and records which one it was given.
    LinuxLoginItemService loginItems(files, autostart, "/opt/Moorlane.app/Contents/MacOS/moorlane",
                                     [&](const Path &folder) { revealed.push_back(folder); });
    // ASSERT_TRUE returns from the function it stands in and needs that function to return void,
    // as this lambda does.
    const auto write = [&](const std::string &entry) {
        ASSERT_TRUE(
            files
                .replace(autostart / "moorlane.desktop",
                         {reinterpret_cast<const std::uint8_t *>(entry.data()), entry.size()},
                         ReplaceOptions{})
                .ok());
    };
    const std::string head = "[Desktop Entry]\nType=Application\n";
    const std::string exec = "Exec=\"/opt/Moorlane.app/Contents/MacOS/moorlane\"\n";
    struct Case {
        std::string entry;
        bool enabled;
    };
    // Spaces around the equals sign and a carriage return at the line's end are accepted. An Exec
    // line under another group, here a desktop action, does not count for the entry itself, and
    // Hidden turns the entry off only when it is true.
    const Case cases[] = {
        {head + exec, true},
        {head + "Exec = \"/opt/Moorlane.app/Contents/MacOS/moorlane\"\r\n", true},
        {head + "Exec=\"/opt/Other.app/Contents/MacOS/moorlane\"\n", false},
        {head + exec + "Hidden=true\n", false},
        {head + exec + "Hidden=false\n", true},
        {head + "[Desktop Action x]\n" + exec, false},
        {head, false},
    };
    for (const Case &c : cases) {
        // The same service object is asked after each rewrite, so the answer has to come from the
        // file as it is now.
        write(c.entry);
        EXPECT_EQ(loginItems.isEnabled(), c.enabled) << c.entry;
    }
    EXPECT_TRUE(loginItems.openSystemSettings());
    EXPECT_EQ(revealed, std::vector<Path>{autostart});
    // Made without a callback, the service has no way to show the folder and answers false.
    LinuxLoginItemService blind(files, autostart, "/opt/moorlane");
    EXPECT_FALSE(blind.openSystemSettings());
}

// The Exec line is read twice: first its key-file escapes are undone, then the quoted argument
// is read as a command line, where '"', '`', '$' and '\' take a backslash and '%' is doubled.
TEST(LinuxLoginItemService, ExecQuotesEveryAwkwardPath) {
    // A quote in the path becomes \" for the command line, and its backslash is then doubled for
    // the key file, giving \\". A backslash is doubled by both steps, so one becomes four. A real
    // tab or newline is written as \t or \n, which keeps the value on one line, and valid UTF-8
    // passes unchanged.
    const struct Case {
        const char *path;
        const char *exec;
    } cases[] = {
        {"/usr/bin/moorlane", R"("/usr/bin/moorlane")"},
        {"/Apps/My Dock/moorlane", R"("/Apps/My Dock/moorlane")"},
        {R"(/a"b/moorlane)", R"("/a\\"b/moorlane")"},
        {"/a`b$HOME/moorlane", R"("/a\\`b\\$HOME/moorlane")"},
        {R"(/a\b/moorlane)", R"("/a\\\\b/moorlane")"},
        {"/100%/%f moorlane", R"("/100%%/%%f moorlane")"},
        {"/a'b;c&d|e<f>g*h?i#j(k)~/moorlane", R"("/a'b;c&d|e<f>g*h?i#j(k)~/moorlane")"},
        {"/tab\there/new\nline", R"("/tab\there/new\nline")"},
        {"/caf\xc3\xa9/moorlane", "\"/caf\xc3\xa9/moorlane\""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LinuxLoginItemService::execValue(c.path), c.exec) << c.path;
    }
    // Bytes that are not UTF-8 give no value at all rather than a damaged path.
    EXPECT_EQ(LinuxLoginItemService::execValue("/bad\xff"), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

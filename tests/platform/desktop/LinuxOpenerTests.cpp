// Opening links and files for real: which addresses reach which handler, and how.
#include "platform/linux/LinuxOpener.h"

#include "platform/sim/CallLog.h"
#include "platform/sim/SimulatedProcesses.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(LinuxOpener, OnlyWebAndMailAddressesAndAbsoluteFilesAreOpened) {
    using Words = std::optional<std::vector<std::string>>;
    const struct Case {
        const char *address;
        Words words;
    } cases[] = {
        {"https://example.com/a?b=c", Words{{"xdg-open", "https://example.com/a?b=c"}}},
        {"http://example.com", Words{{"xdg-open", "http://example.com"}}},
        {"mailto:help@example.com", Words{{"xdg-email", "mailto:help@example.com"}}},
        {"file:///home/a%20b/c.txt", Words{{"xdg-open", "/home/a b/c.txt"}}},
        {"ftp://example.com/x", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"x-apple.systempreferences:com.apple.preference", std::nullopt},
        {"smb://server/share", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto url = Url::parse(c.address);
        ASSERT_TRUE(url.has_value()) << c.address;
        EXPECT_EQ(LinuxOpener::command(*url), c.words) << c.address;
    }
}

TEST(LinuxOpener, TheHandlerStartsFromTheSearchPathWithTheAddressAsOneArgument) {
    const TemporaryFolder temp;
    temp.write("bin/xdg-open", "#!/bin/sh\n", 0755);
    sim::CallLog log;
    sim::SimulatedProcesses processes(log);
    const LinuxOpener opener(processes,
                             LinuxOpener::searchFoldersOf("relative:" + (temp / "none").native() +
                                                          ":" + (temp / "bin").native()));
    EXPECT_TRUE(opener(*Url::parse("https://example.com/a%20b")));
    // No xdg-email on the path: not opened.
    EXPECT_FALSE(opener(*Url::parse("mailto:help@example.com")));
    EXPECT_FALSE(opener(*Url::parse("ftp://example.com")));
    ASSERT_EQ(log.calls("processes").size(), 1u);
    EXPECT_EQ(
        log.calls("processes")[0].arguments,
        (std::vector<std::string>{(temp / "bin/xdg-open").native(), "xdg-open",
                                  Url::parse("https://example.com/a%20b")->absoluteString()}));

    EXPECT_TRUE(LinuxOpener::hasDesktopSession({{"DISPLAY", ":0"}}));
    EXPECT_TRUE(LinuxOpener::hasDesktopSession({{"WAYLAND_DISPLAY", "wayland-0"}}));
    EXPECT_FALSE(LinuxOpener::hasDesktopSession({{"DISPLAY", ""}, {"HOME", "/home/a"}}));
}

// The default handler of a scheme, as a stand-in for xdg-mime on the search path answers it:
// a named desktop file is a handler, an empty answer or no program is none.
TEST(LinuxOpener, ASchemeHasAHandlerWhenTheDesktopNamesOne) {
    const TemporaryFolder temp;
    temp.write("bin/xdg-mime",
               "#!/bin/sh\n"
               "[ \"$1 $2 $3\" = \"query default x-scheme-handler/mailto\" ] && "
               "echo mail.desktop\n"
               "exit 0\n",
               0755);
    sim::CallLog log;
    sim::SimulatedProcesses processes(log);
    const LinuxOpener opener(processes, {temp / "bin"});
    EXPECT_TRUE(opener.canOpen(*Url::parse("mailto:help@example.com")));
    EXPECT_TRUE(opener.canOpen(*Url::parse("MAILTO:help@example.com")));
    EXPECT_FALSE(opener.canOpen(*Url::parse("https://example.com")));
    const LinuxOpener without(processes, {temp / "none"});
    EXPECT_FALSE(without.canOpen(*Url::parse("mailto:help@example.com")));
    // Nothing was started through the processes seam: the question is no detached program.
    EXPECT_TRUE(log.calls("processes").empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

// The assistant set-up texts: the command's path (the radozov link beside the executable where
// there is one) and the prompt naming it twice, quoted for a shell.
#include "Moorlane/support/AIIntegration.h"

#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string promptFor(std::string_view quoted) {
    const std::string path(quoted);
    return "You can control my Moorlane app with the command-line tool " + path + ". First run " +
           path +
           " describe and read the output. Ask me before you remove a dock or hide the macOS Dock.";
}

TEST(AIIntegration, QuotesThePathForAShell) {
    const struct {
        const char *path;
        const char *quoted;
    } cases[] = {
        {"/Applications/Moorlane.app/Contents/MacOS/Moorlane",
         "\"/Applications/Moorlane.app/Contents/MacOS/Moorlane\""},
        {"/home/a b/radozov", "\"/home/a b/radozov\""},
        {"/opt/$HOME/radozov", "\"/opt/\\$HOME/radozov\""},
        {"/x/`id`/\"q\"\\", "\"/x/\\`id\\`/\\\"q\\\"\\\\\""},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(AIIntegration::shellQuoted(row.path), row.quoted) << row.path;
    }
}

TEST(AIIntegration, NamesTheRadozovLinkBesideTheExecutable) {
    SimulatedApplication app;
    auto &bundle = static_cast<platform::sim::SimulatedAppBundle &>(*app.record->bundle);
    const Path root = app.temp.path() / "my $apps" / "Moorlane.app";
    bundle.setBundlePath(root);
    const Path executable = bundle.executablePath();
    std::filesystem::create_directories(executable.parent_path());
    std::ofstream(executable) << "program";

    // Without the link the executable itself is the command.
    EXPECT_EQ(AIIntegration::cliPath(), executable.native());
    std::filesystem::create_symlink("moorlane", executable.parent_path() / "radozov");
    const std::string link = (executable.parent_path() / "radozov").native();
    EXPECT_EQ(AIIntegration::cliPath(), link);
    EXPECT_EQ(AIIntegration::assistantPrompt(), promptFor(AIIntegration::shellQuoted(link)));
    EXPECT_NE(AIIntegration::assistantPrompt().find("/my \\$apps/"), std::string::npos);

    // A link to something else is not the command.
    std::filesystem::remove(executable.parent_path() / "radozov");
    std::ofstream(executable.parent_path() / "radozov") << "another program";
    EXPECT_EQ(AIIntegration::cliPath(), executable.native());

    // A bundle that reports no executable: the standard install path.
    app.record->bundle.reset();
    EXPECT_EQ(AIIntegration::assistantPrompt(),
              promptFor("\"/Applications/Moorlane.app/Contents/MacOS/Moorlane\""));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

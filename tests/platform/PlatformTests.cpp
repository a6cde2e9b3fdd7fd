#include "platform/Platform.h"

#include "platform/desktop/Screens.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/sim/DesktopFile.h"
#include "platform/system/Processes.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(Platform, ScopesInstallAndRestoreTheCurrentRecord) {
    EXPECT_THROW(Platform::current(), std::logic_error);
    auto live = makeLinuxPlatform();
    ASSERT_NE(live->files, nullptr);
    Platform other;
    {
        ScopedPlatform outer(*live);
        EXPECT_EQ(&Platform::current(), live.get());
        {
            ScopedPlatform inner(other);
            EXPECT_EQ(&Platform::current(), &other);
        }
        EXPECT_EQ(&Platform::current(), live.get());
        // The live record reaches the real file system.
        const auto root = Platform::current().files->facts("/");
        ASSERT_TRUE(root.ok());
        EXPECT_TRUE(root->isDirectory);
    }
    EXPECT_THROW(Platform::current(), std::logic_error);
}

// Sets an environment variable for one scope.
class ScopedVariable {
  public:
    ScopedVariable(const char *name, const std::string &value) : name_(name) {
        if (const char *before = std::getenv(name)) {
            previous_ = before;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (previous_) {
            setenv(name_, previous_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char *name_;
    std::optional<std::string> previous_;
};

TEST(Platform, TheLiveRecordReadsTheDesktopDescribedInTheApplicationsFolder) {
    TemporaryFolder config;
    const ScopedVariable redirected("XDG_CONFIG_HOME", config.path().native());
    auto live = makeLinuxPlatform();
    // Without the file: the standard world.
    EXPECT_EQ(live->screens->screens().size(), 1u);
    EXPECT_EQ(live->workspace->runningApplications().size(), 2u);
    config.write(Path("Moorlane") / std::string(sim::DesktopFile::name),
                 R"({"displays": [{"id": 1}, {"id": 2}], "applications": []})");
    EXPECT_EQ(live->screens->screens().size(), 2u);
    EXPECT_EQ(live->workspace->runningApplications().size(), 1u);
    // The processes are the real ones.
    EXPECT_TRUE(live->processes->isAlive(live->processes->currentProcessID()));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

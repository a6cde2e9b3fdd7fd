#include "platform/linux/LinuxPluginLoader.h"
#include "tests/platform/BuiltBeside.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using Answer = int (*)();

class LinuxPluginLoaderTest : public ::testing::Test {
  protected:
    // A copy of the test library at the name, with the mode.
    Path copy(const std::string &name, mode_t mode) const {
        const Path file = temp / name;
        std::filesystem::copy_file(moorlane::testing::builtBeside("libmoorlane_test_plugin.so"),
                                   file);
        chmod(file.c_str(), mode);
        return file;
    }

    TemporaryFolder temp;
    LinuxPluginLoader loader;
};

TEST_F(LinuxPluginLoaderTest, ATrustedLibraryIsLoadedAndItsEntryPointFound) {
    for (const Path &file : {copy("plugin.so", 0644), copy("owner-only.so", 0700),
                             temp.link("through-link.so", (temp / "plugin.so").native())}) {
        const auto plugin = loader.load(file);
        ASSERT_NE(plugin, nullptr) << file;
        const auto answer = reinterpret_cast<Answer>(plugin->symbol("moorlane_test_plugin_answer"));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(plugin->symbol("no_such_entry"), nullptr);
    }
}

TEST_F(LinuxPluginLoaderTest, AFileOthersCouldHaveChangedIsRefused) {
    const Path groupWritable = copy("group-writable.so", 0664);
    const Path othersWritable = copy("others-writable.so", 0646);
    const Path foreign = copy("foreign.so", 0644);
    if (getuid() == 0) {
        ASSERT_EQ(chown(foreign.c_str(), 4242, 4242), 0);
    }
    const Path folder = temp.folder("folder.so");
    const Path linkToRefused = temp.link("link-to-refused.so", groupWritable.native());
    const Path notALibrary = temp.write("text.so", "not a library", 0644);
    for (const Path &file :
         {groupWritable, othersWritable, folder, linkToRefused, notALibrary, temp / "missing.so"}) {
        EXPECT_EQ(loader.load(file), nullptr) << file;
    }
    if (getuid() == 0) {
        EXPECT_EQ(loader.load(foreign), nullptr);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

/*
 * Checks the ways to an HTTP client through a table of entry points, which a loader function
 * supplies, a caller installs, or a plugin file beside the program exports. The first test works
 * on state that outlives each call, the loader and the installed table, so its steps depend on
 * their order and it clears both at the end. The second loads the file itself and goes through the
 * table directly.
 */
#include "platform/net/HttpModule.h"

#include "platform/linux/LinuxPluginLoader.h"

#include "tests/platform/BuiltBeside.h"
#include "tests/platform/net/RealHttpClient.h"

#include <gtest/gtest.h>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

int loaderCalls = 0;

const HttpEntryPoints *missingModule() {
    ++loaderCalls;
    return nullptr;
}

std::shared_ptr<HttpClient> noClient(const HttpTestRoute *) { return nullptr; }

TEST(HttpModule, AClientComesOnlyFromAUsableModuleAndAMissingOneIsAskedForOnce) {
    HttpModule::setLoader(&missingModule);
    EXPECT_EQ(HttpModule::makeClient(), nullptr);
    EXPECT_EQ(HttpModule::makeClient(), nullptr);
    EXPECT_EQ(loaderCalls, 1);

    // Another version of the module counts as none.
    const HttpEntryPoints otherVersion{.version = HttpEntryPoints::currentVersion + 1,
                                       .makeClient = &noClient};
    HttpModule::install(&otherVersion);
    EXPECT_EQ(HttpModule::makeClient(), nullptr);

    HttpModule::install(moorlane_http_entry());
    EXPECT_NE(HttpModule::makeClient(), nullptr);
    // Still one: with a table installed, even one of the wrong version, makeClient did not go back
    // to the loader.
    EXPECT_EQ(loaderCalls, 1);

    HttpModule::install(nullptr);
    HttpModule::setLoader(nullptr);
}

TEST(HttpModule, TheModuleBesideTheProgramLoadsWithItsOneEntryPoint) {
    LinuxPluginLoader loader;
    const std::shared_ptr<Plugin> plugin =
        loader.load(testing::builtBeside(HttpModule::moduleFileName));
    ASSERT_NE(plugin, nullptr);
    using Entry = const HttpEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(plugin->symbol(HttpModule::entryName));
    ASSERT_NE(entry, nullptr);
    const HttpEntryPoints *points = entry();
    ASSERT_NE(points, nullptr);
    EXPECT_TRUE(points->usable());
    EXPECT_NE(points->makeClient(nullptr), nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

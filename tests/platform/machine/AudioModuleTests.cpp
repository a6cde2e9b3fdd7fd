// The real audio system over libpulse, reached as the application reaches it: the module beside
// the program, loaded through the plug-in loader. No sound server runs here, so it must fail
// soft: no devices, no defaults, no writes, each access bounded, and a deferred system without a
// module fails the same way.
#include "platform/machine/AudioModule.h"

#include "platform/linux/LinuxPluginLoader.h"

#include "tests/platform/BuiltBeside.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

using namespace audio;

// Every question of the controllers, answered as by a machine without sound.
void expectNoSound(AudioSystem &system) {
    EXPECT_FALSE(system.has(systemObject, {devices}));
    EXPECT_EQ(system.dataSize(systemObject, {devices}), std::nullopt);
    EXPECT_EQ(system.readObjects(systemObject, {devices}), std::nullopt);
    EXPECT_EQ(system.readUInt32(systemObject, {defaultOutput}), std::nullopt);
    EXPECT_EQ(system.isSettable(systemObject, {defaultOutput}), std::nullopt);
    EXPECT_EQ(system.readFloat(0x40000000, {volume, output, 1}), std::nullopt);
    EXPECT_FALSE(system.writeUInt32(0x40000000, {mute, output, mainElement}, 1));
    EXPECT_FALSE(system.writeFloat(0x40000000, {volume, output, 1}, 0.5f));
}

// The module beside the test program, through the plug-in loader as the application loads it;
// `plugin` keeps it loaded. Nothing when it cannot be loaded or has no usable entry points.
const AudioEntryPoints *loadAudioModule(LinuxPluginLoader &loader,
                                        std::shared_ptr<Plugin> &plugin) {
    plugin = loader.load(testing::builtBeside(AudioModule::moduleFileName));
    if (plugin == nullptr) {
        return nullptr;
    }
    using Entry = const AudioEntryPoints *(*)();
    const auto entry = reinterpret_cast<Entry>(plugin->symbol(AudioModule::entryName));
    const AudioEntryPoints *points = entry != nullptr ? entry() : nullptr;
    return points != nullptr && points->usable() ? points : nullptr;
}

int audioLoaderCalls = 0;

const AudioEntryPoints *noAudioModule() {
    ++audioLoaderCalls;
    return nullptr;
}

TEST(AudioModule, TheModuleBesideTheProgramFailsSoftWithoutASoundServer) {
    LinuxPluginLoader loader;
    std::shared_ptr<Plugin> plugin;
    const AudioEntryPoints *points = loadAudioModule(loader, plugin);
    ASSERT_NE(points, nullptr);

    // A server address in the test's own folder where nothing listens: never the user's server.
    TemporaryFolder folder;
    const std::string server = "unix:" + (folder.path() / "native").native();
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<AudioSystem> system = points->makeSystem(server.c_str());
    ASSERT_NE(system, nullptr);
    expectNoSound(*system);
    // Refused at once and not asked again within the retry interval: far below one time-out
    // per question.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST(AudioModule, AServerThatNeverAnswersCostsOneTimeOutThenFailsAtOnce) {
    LinuxPluginLoader loader;
    std::shared_ptr<Plugin> plugin;
    const AudioEntryPoints *points = loadAudioModule(loader, plugin);
    ASSERT_NE(points, nullptr);

    // A socket that takes the connection and never says a word, as a hung server.
    TemporaryFolder folder;
    const std::string path = (folder.path() / "native").native();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    const std::string server = "unix:" + path;
    std::unique_ptr<AudioSystem> system = points->makeSystem(server.c_str());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(system->dataSize(systemObject, {devices}), std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::seconds(10));
    // Within the retry interval the next questions fail without asking the server again.
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(system->readUInt32(systemObject, {defaultOutput}), std::nullopt);
    EXPECT_FALSE(system->has(systemObject, {devices}));
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(200));
    system.reset();
    ::close(listener);
}

TEST(AudioModule, ADeferredSystemAsksForTheModuleOnceAndFailsWithoutOne) {
    AudioModule::setLoader(&noAudioModule);
    const std::unique_ptr<AudioSystem> deferred = AudioModule::makeDeferred();
    EXPECT_EQ(audioLoaderCalls, 0) << "asked only on first use";
    expectNoSound(*deferred);
    EXPECT_EQ(audioLoaderCalls, 1);
    expectNoSound(*AudioModule::makeDeferred());
    EXPECT_EQ(audioLoaderCalls, 1);
    AudioModule::setLoader(nullptr);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

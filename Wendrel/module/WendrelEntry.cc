// The plug-in file's entry points: the class record of WendrelMain over the plug-in's logic,
// with the live seams (the application's Info, the HTTP client compiled in, the runtime table's
// system version) and every reply posted to the application's main queue.
#include "Wendrel/ApplicationInfo.h"
#include "Wendrel/InstallerDriving.h"
#include "Wendrel/UpdateConfiguration.h"
#include "Wendrel/UpdateService.h"
#include "Wendrel/WendrelABI.h"
#include "Wendrel/WendrelPlugin.h"
#include "platform/net/HttpModule.h"

#ifdef WENDREL_TEST_ENTRY
#include "Wendrel/module/WendrelTestEntry.h"
#endif

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// With C linkage the linker matches the name alone, so this return type has to agree with the
// definition.
extern "C" const moorlane::platform::HttpEntryPoints *moorlane_http_entry();

using namespace moorlane;

namespace {

// Written before the flag below is set and read only through instances, which are not made until
// the flag is true. That order is what lets other threads read the table without a lock.
WendrelRuntime runtime{};
std::atomic<bool> runtimeInstalled{false};

#ifdef WENDREL_TEST_ENTRY
// Guards the three test values below, which checks read while a test may be setting them.
std::mutex testMutex;
WendrelTestSettings testSettings{};
// Own copies of the texts, since the settings only hold the caller's pointers.
std::string testKey;
std::string testCaFile;
#endif

// For a block that is used once: the call comes first because the release may end the context. The
// text is only borrowed for the call.
void deliver(WendrelTextBlock block, std::string_view text) {
    if (block.call != nullptr) {
        block.call(block.context, text.data(), text.size());
    }
    if (block.release != nullptr) {
        block.release(block.context);
    }
}

// Gives a block back without calling it, for handlers that may have run many times or not at all.
void release(WendrelTextBlock block) {
    if (block.release != nullptr) {
        block.release(block.context);
    }
}

// Everything a reply needs on its way through the runtime's single `void *` argument.
struct PostedReply {
    WendrelTextBlock block;
    std::string text;
    // The check's client, released here on the main queue rather than on its own thread.
    std::shared_ptr<void> transport;
};

void runPostedReply(void *argument) {
    // Takes back the ownership given up when the reply was posted. The reply, and with it this
    // reference to the client, goes only after the completion has returned.
    std::unique_ptr<PostedReply> posted(static_cast<PostedReply *>(argument));
    deliver(posted->block, posted->text);
}

// Returning null is the way to report that no client can be had; the check then answers with the
// http failure.
std::shared_ptr<wendrel::UpdateTransport> liveTransport(const std::string &host) {
    const platform::HttpEntryPoints *points = moorlane_http_entry();
    if (points == nullptr || !points->usable()) {
        return nullptr;
    }
    std::shared_ptr<platform::HttpClient> client;
#ifdef WENDREL_TEST_ENTRY
    {
        const std::lock_guard lock(testMutex);
        if (!testCaFile.empty()) {
            const platform::HttpTestRoute route{testSettings.port, testCaFile};
            client = points->makeClient(&route);
        }
    }
#endif
    // Reached without a client in a build without the test entry, or when no test authority file
    // is set; the null argument means no test route.
    if (!client) {
        client = points->makeClient(nullptr);
    }
    return std::make_shared<wendrel::PinnedHttpsTransport>(host, std::move(client));
}

wendrel::Version3 runningSystemVersion() {
    wendrel::Version3 version;
    // Called without a null check because installing a table requires this function.
    runtime.systemVersion(runtime.context, &version.major, &version.minor, &version.patch);
    return version;
}

wendrel::WendrelSeams liveSeams() {
    wendrel::WendrelSeams seams;
    seams.info = &wendrel::applicationInfo;
    seams.transport = &liveTransport;
    seams.systemVersion = &runningSystemVersion;
#ifdef MOORLANE_UPDATER_DEVELOPMENT_FEED
    seams.developmentFeeds = true;
#endif
#ifdef WENDREL_TEST_ENTRY
    // Held only while the settings are copied. The transport function is stored here, not called,
    // so it can take the same mutex later when a check runs.
    const std::lock_guard lock(testMutex);
    if (!testKey.empty()) {
        seams.publicKey = testKey;
    }
    // Zero or a negative number keeps the 15 seconds that the seams start with.
    if (testSettings.timeout > 0) {
        seams.timeout = testSettings.timeout;
    }
#endif
    return seams;
}

// No application-update framework exists on this system: its updater can never start a check,
// so every installer run answers the busy text. The application's Info names no feed, so the
// installer is never offered to begin with.
class AbsentUpdater final : public wendrel::Updater {
  public:
    bool canCheckForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    void setAutomaticallyDownloadsUpdates(bool) override {}
    void setSendsSystemProfile(bool) override {}
    void setUpdateCheckInterval(double) override {}
    void setUserAgent(const std::string &) override {}
    void resetUpdateCycle() override {}
    void checkForUpdatesInBackground() override {}
};

class AbsentController final : public wendrel::UpdaterController {
  public:
    void startUpdater() override {}
    void checkForUpdates() override {}
    wendrel::Updater &updater() override { return updater_; }

  private:
    // Held by value, so the reference given out above lasts as long as the controller.
    AbsentUpdater updater_;
};

std::shared_ptr<wendrel::Installer> liveInstaller(const wendrel::WendrelSeams &seams) {
    wendrel::InstallerEnvironment environment;
    environment.makeController = [](wendrel::Installer &) {
        return std::make_unique<AbsentController>();
    };
    const std::optional<nlohmann::json> info = seams.info ? seams.info() : std::nullopt;
    const nlohmann::json *infoObject = info ? &*info : nullptr;
    environment.feedEntry = wendrel::infoText(infoObject, wendrel::InfoKeys::feedAddress);
    environment.bundleIdentifier = wendrel::infoText(infoObject, "CFBundleIdentifier");
    environment.developmentFeeds = seams.developmentFeeds;
    // The runtime table carries no distributed notifications yet: no check-now observer.
    return std::make_shared<wendrel::Installer>(std::move(environment));
}

// A block as a text handler: called as often as the handler is, released once with its last copy.
wendrel::InstallerText textHandler(WendrelTextBlock block) {
    // Cannot be copied, so its destructor releases the block once, however often the handler that
    // shares it is copied.
    struct Held {
        explicit Held(WendrelTextBlock given) : block(given) {}
        WendrelTextBlock block;
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held() { release(block); }
    };
    auto held = std::make_shared<Held>(block);
    return [held](std::string text) {
        if (held->block.call != nullptr) {
            held->block.call(held->block.context, text.data(), text.size());
        }
    };
}

} // namespace

// The order of the members matters: they are initialised as declared, and the installer is built
// from the seams. The struct stands outside the unnamed namespace because the C header declares it
// at global scope.
struct WendrelInstance {
    wendrel::WendrelSeams seams = liveSeams();
    std::shared_ptr<wendrel::Installer> installer = liveInstaller(seams);
};

namespace {

WendrelObject make() {
    if (!runtimeInstalled.load()) {
        return nullptr;
    }
    return new WendrelInstance();
}

// Deleting a null object does nothing, so what `make` returns before a runtime is installed may be
// passed here.
void releaseInstance(WendrelObject object) { delete object; }

int64_t abiVersion(WendrelObject) { return 1; }

// Answers within the call: the block has been called and released when this returns, unlike a
// check's completion.
void describe(WendrelObject self, WendrelTextBlock result) {
    deliver(result, wendrel::describe(self->seams));
}

void checkWithRequest(WendrelObject self, const char *request, size_t length,
                      WendrelTextBlock completion) {
#ifdef WENDREL_TEST_ENTRY
    // Test settings given after the instance was made hold for the checks that start later.
    self->seams = liveSeams();
#endif
    // Every reply, also one decided at once, reaches the completion later on the main queue.
    wendrel::check(
        self->seams, std::string_view(request == nullptr ? "" : request, length),
        [completion](std::string reply, std::shared_ptr<void> transport) {
            // A raw pointer because it crosses a C function. From here the posted work owns the
            // reply: if it never ran, the block, the text and the client would stay unreleased.
            auto *posted = new PostedReply{completion, std::move(reply), std::move(transport)};
            runtime.postToMain(runtime.context, &runPostedReply, posted);
        });
}

void installUpdates(WendrelObject self) { self->installer->installUpdates(); }
void installUpdatesWithCompletion(WendrelObject self, WendrelTextBlock completion) {
    self->installer->installUpdatesWithCompletion(textHandler(completion));
}
void configureAutomaticChecks(WendrelObject self, bool on) {
    self->installer->configureAutomaticChecks(on);
}
void configureAutomaticUpdates(WendrelObject self, bool on) {
    self->installer->configureAutomaticUpdates(on);
}
void observePendingUpdate(WendrelObject self, WendrelTextBlock observer) {
    self->installer->observePendingUpdate(textHandler(observer));
}

// Erases the type for the table. The result must be cast back to the selector's own type before it
// is called, since calling through another function type is undefined.
template <class F> WendrelMethod method(F function) {
    return reinterpret_cast<WendrelMethod>(function);
}

// Names are compared whole, colons included, so "installUpdates" and
// "installUpdatesWithCompletion:" stay apart. The static_cast in each branch makes the compiler
// check the function against its selector's C type, which the reinterpret_cast in `method` would
// not: &describe as a WendrelCheckMethod does not compile.
WendrelMethod methodOf(const char *selector) {
    if (selector == nullptr) {
        return nullptr;
    }
    const std::string_view name(selector);
    if (name == "abiVersion") {
        return method(static_cast<WendrelAbiVersionMethod>(&abiVersion));
    }
    if (name == "describe") {
        return method(static_cast<WendrelDescribeMethod>(&describe));
    }
    if (name == "checkWithRequest:completion:") {
        return method(static_cast<WendrelCheckMethod>(&checkWithRequest));
    }
    if (name == "installUpdates") {
        return method(static_cast<WendrelActionMethod>(&installUpdates));
    }
    if (name == "installUpdatesWithCompletion:") {
        return method(static_cast<WendrelBlockMethod>(&installUpdatesWithCompletion));
    }
    if (name == "configureAutomaticChecks:") {
        return method(static_cast<WendrelSwitchMethod>(&configureAutomaticChecks));
    }
    if (name == "configureAutomaticUpdates:") {
        return method(static_cast<WendrelSwitchMethod>(&configureAutomaticUpdates));
    }
    if (name == "observePendingUpdate:") {
        return method(static_cast<WendrelBlockMethod>(&observePendingUpdate));
    }
    return nullptr;
}

const char *const superclasses[] = {"NSObject", nullptr};
// The values follow the field order of WendrelClass. The record is static, so callers may keep its
// pointer while the plug-in stays loaded.
const WendrelClass mainClass{"WendrelMain", superclasses, &make, &releaseInstance, &methodOf};

} // namespace

extern "C" __attribute__((visibility("default"))) int
wendrel_install_runtime(const WendrelRuntime *table) {
    // The version must match exactly, and everything is checked before anything is copied, so a
    // refused table leaves an earlier one in place.
    if (table == nullptr || table->version != WENDREL_RUNTIME_VERSION ||
        table->postToMain == nullptr || table->isMainThread == nullptr ||
        table->systemVersion == nullptr) {
        return -1;
    }
    // The table is copied and need not outlive the call, but what its context points to must. The
    // flag is set last, so that whoever sees it true also sees the whole table.
    runtime = *table;
    runtimeInstalled.store(true);
    return 0;
}

extern "C" __attribute__((visibility("default"))) const WendrelClass *
wendrel_class(const char *name) {
    // Compares the text, not the pointers, so the caller's own copy of the name works.
    return name != nullptr && std::string_view(name) == mainClass.name ? &mainClass : nullptr;
}

#ifdef WENDREL_TEST_ENTRY
extern "C" __attribute__((visibility("default"))) void
wendrel_test_configure(const WendrelTestSettings *settings) {
    const std::lock_guard lock(testMutex);
    // Null puts every setting back to its default. After this call only the port and the time-out
    // are read from the struct; its two pointers may dangle, as their texts are copied below.
    testSettings = settings != nullptr ? *settings : WendrelTestSettings{};
    testKey = testSettings.publicKey != nullptr ? testSettings.publicKey : "";
    testCaFile = testSettings.caFile != nullptr ? testSettings.caFile : "";
}
#endif

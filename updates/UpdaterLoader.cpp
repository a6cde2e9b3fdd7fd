/*
 * Loads the update plug-in's code, checks it step by step and wraps its single object in a handle
 * of callbacks. load goes from the folder and its information file to the code, the runtime table,
 * the principal class, the versions and the plug-in's own description; the first check that fails
 * decides the reason returned. The runtime table is installed before the class is asked for and
 * its object made. Callbacks that call the plug-in share the object, which holds the runtime,
 * which holds the code, so the code stays loaded while one of them lives. Answers return through
 * the main loop.
 */
#include "updates/UpdaterLoader.h"

#include "Wendrel/WendrelABI.h"
#include "foundation/JSONParser.h"
#include "platform/files/Files.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/BundleInfo.h"
#include "platform/system/PluginLoader.h"
#include "updates/UpdateReply.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace moorlane {

namespace {

using Unavailable = UpdaterUnavailability;

// The context of the runtime table the plug-in keeps: it lives as long as the plug-in's code, and
// work the plug-in posts keeps both until it has run.
struct LoaderRuntime {
    // Not owned: the loop has to outlive the runtime and the handle built on it.
    platform::MainLoop *mainLoop = nullptr;
    std::int64_t systemMajorVersion = 0;
    std::shared_ptr<platform::Plugin> plugin;
    // Weak, because a shared pointer to itself would keep the runtime, and the plug-in with it,
    // alive for good.
    std::weak_ptr<LoaderRuntime> self;
    WendrelRuntime table{};
};

void runtimePostToMain(void *context, void (*work)(void *), void *argument) {
    auto *runtime = static_cast<LoaderRuntime *>(context);
    std::shared_ptr<LoaderRuntime> keep = runtime->self.lock();
    // keep is not used in the body; capturing it is what holds the runtime and the plug-in's code
    // until the work has run.
    runtime->mainLoop->post([keep, work, argument] { work(argument); },
                            platform::RunLoopModes::common);
}

bool runtimeIsMainThread(void *context) {
    return static_cast<LoaderRuntime *>(context)->mainLoop->isMainThread();
}

// Only the major version is known here, so 15 is reported as 15.0.0.
void runtimeSystemVersion(void *context, int64_t *major, int64_t *minor, int64_t *patch) {
    *major = static_cast<LoaderRuntime *>(context)->systemMajorVersion;
    *minor = 0;
    *patch = 0;
}

// The one instance of the principal class; released before the code it belongs to can go.
struct LoadedInstance {
    // Members are destroyed after the destructor's body, so the code is still held by this pointer
    // while release runs.
    std::shared_ptr<LoaderRuntime> runtime;
    const WendrelClass *mainClass = nullptr;
    WendrelObject object = nullptr;

    LoadedInstance() = default;
    // A copy would release the same object a second time.
    LoadedInstance(const LoadedInstance &) = delete;
    LoadedInstance &operator=(const LoadedInstance &) = delete;
    ~LoadedInstance() {
        // The object is still null when make gave nothing, and then there is nothing to release.
        if (object != nullptr) {
            mainClass->release(object);
        }
    }
    // The cast is unchecked: Method has to be the signature that belongs to the selector. The
    // result can be null for a method the class lacks, so it is tested before the call.
    template <class Method> Method method(const char *selector) const {
        return reinterpret_cast<Method>(mainClass->method(selector));
    }
};

// A block the plug-in calls with texts and releases exactly once.
WendrelTextBlock textBlock(UpdateTextHandler handler) {
    // The handler moves to the heap and its address serves as the context of both functions. The
    // second one deletes it, so it has to be called once, after the last text.
    return WendrelTextBlock{
        new UpdateTextHandler(std::move(handler)),
        [](void *context, const char *text, size_t length) {
            (*static_cast<UpdateTextHandler *>(context))(
                text == nullptr ? std::string() : std::string(text, length));
        },
        [](void *context) { delete static_cast<UpdateTextHandler *>(context); }};
}

const std::string *infoText(const nlohmann::json &info, const char *key) {
    const auto found = info.find(key);
    return found != info.end() && found->is_string() ? &found->get_ref<const std::string &>()
                                                     : nullptr;
}

// The name is joined to the framework path and must stay a single component of it: "a/b" and ".."
// fail. A NUL byte would end the name early where it is used as a C string.
bool isPlainName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<nlohmann::json> frameworkInfo(platform::Files &files, const Path &framework) {
    // One byte more than allowed tells a file at the limit from one beyond it.
    const auto bytes =
        files.read(framework / platform::BundleInfo::fileName, platform::BundleInfo::maxBytes + 1);
    // An unreadable file and one over the limit end alike; load reports both as no readable
    // information.
    if (!bytes || bytes->size() > platform::BundleInfo::maxBytes) {
        return std::nullopt;
    }
    std::optional<nlohmann::json> info =
        parseJSON(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()),
                  platform::BundleInfo::maxDepth);
    if (!info || !info->is_object()) {
        return std::nullopt;
    }
    return info;
}

// The library's code, checked from the bundle down: the bundle that holds the framework at its
// usual place, else the framework folder itself.
std::shared_ptr<platform::Plugin> loadCode(platform::PluginLoader &plugins, const Path &framework,
                                           const std::string &executable,
                                           platform::PluginRefusal &refusal) {
    const Path frameworks = framework.parent_path();
    const Path contents = frameworks.parent_path();
    // For Some.app/Contents/Frameworks/Wendrel.framework the checks start at Some.app and the
    // library is named relative to it. If one of the three folder names differs, they start at the
    // framework itself.
    if (framework.filename() == "Wendrel.framework" && frameworks.filename() == "Frameworks" &&
        contents.filename() == "Contents") {
        return plugins.loadBelow(contents.parent_path(),
                                 std::string(UpdaterLoader::frameworkPath) + "/" + executable,
                                 refusal);
    }
    return plugins.loadBelow(framework, executable, refusal);
}

// The refusal, with its one log line naming the check that refused and the file it refused.
Unavailable refused(const UpdaterEnvironment &environment, const Path &file,
                    const std::string &check) {
    // The log is optional, and calling an empty std::function would throw.
    if (environment.log) {
        environment.log("update plug-in refused: " + file.native() + ": " + check);
    }
    return Unavailable::refused;
}

// Looks at the class's own name, then at its list of superclass names, which ends with a null
// entry and may itself be null. The name must not be null; load has checked that before.
bool isNSObject(const WendrelClass &mainClass) {
    if (std::strcmp(mainClass.name, "NSObject") == 0) {
        return true;
    }
    for (const char *const *super = mainClass.superclasses; super != nullptr && *super != nullptr;
         ++super) {
        if (std::strcmp(*super, "NSObject") == 0) {
            return true;
        }
    }
    return false;
}

std::string describeText(const LoadedInstance &instance) {
    const auto describe = instance.method<WendrelDescribeMethod>("describe");
    // The plug-in answers before it returns; a late answer lands in the shared text unseen.
    auto text = std::make_shared<std::string>();
    // The block owns a share of the text, so an answer after this function has returned still
    // writes to live memory.
    describe(instance.object, textBlock([text](std::string answer) { *text = std::move(answer); }));
    // Returns a copy, empty if no answer came before the call returned.
    return *text;
}

// A missing member, or one such as 1 or "true", counts as false; the type is tested first because
// get<bool> throws on other types.
bool isTrue(const nlohmann::json &object, const char *key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// Builds the handle from what the plug-in describes and which methods its class has. The callbacks
// capture the shared instance and look their method up again at the call. Some are left empty when
// the plug-in does not offer them, so a caller can test for them before use.
UpdaterHandle bindHandle(const std::shared_ptr<LoadedInstance> &instance,
                         const nlohmann::json &described, platform::MainLoop &mainLoop) {
    UpdaterHandle handle;
    // Both calls throw if the host is missing or not a string; load has ruled that out.
    handle.host = described.at("host").get<std::string>();
    platform::MainLoop *loop = &mainLoop;
    handle.check = [instance, loop](std::string request, UpdateTextHandler completion) {
        const auto check = instance->method<WendrelCheckMethod>("checkWithRequest:completion:");
        if (check == nullptr) {
            // The completion is still called, so the caller is not left waiting. "{}" has no
            // outcome, and UpdateReply::parse reads it as invalid with the reason "reply". It runs
            // directly here, not through the main loop.
            completion("{}");
            return;
        }
        // The request is passed as pointer and length; its bytes live only until this callback
        // returns.
        check(instance->object, request.data(), request.size(),
              textBlock(UpdaterLoader::relay(*loop, std::move(completion))));
    };
    const bool installer = isTrue(described, "installer");
    if (installer) {
        // Set whenever the plug-in says it is an installer, even if the class lacks the method;
        // the call then does nothing. configureAutomatic works the same way.
        handle.install = [instance] {
            if (const auto install = instance->method<WendrelActionMethod>("installUpdates")) {
                install(instance->object);
            }
        };
        handle.configureAutomatic = [instance](bool on) {
            if (const auto configure =
                    instance->method<WendrelSwitchMethod>("configureAutomaticUpdates:")) {
                configure(instance->object, on);
            }
        };
    }
    // Read on its own, whatever "installer" says.
    handle.installerOnly = isTrue(described, "installerOnly");
    // Unlike install, this is set only if the method exists, so an empty callback shows that the
    // plug-in cannot report how an installation ended.
    if (installer && instance->method<WendrelBlockMethod>("installUpdatesWithCompletion:")) {
        handle.installWithCompletion = [instance, loop](UpdateTextHandler completion) {
            const auto install =
                instance->method<WendrelBlockMethod>("installUpdatesWithCompletion:");
            if (install == nullptr) {
                completion("{}");
                return;
            }
            install(instance->object,
                    textBlock(UpdaterLoader::relay(*loop, std::move(completion))));
        };
    }
    // Needs both the installer flag and the method, as above.
    if (installer && instance->method<WendrelSwitchMethod>("configureAutomaticChecks:")) {
        handle.configureChecks = [instance](bool on) {
            if (const auto configure =
                    instance->method<WendrelSwitchMethod>("configureAutomaticChecks:")) {
                configure(instance->object, on);
            }
        };
    }
    // Depends on the method alone: a plug-in that is no installer can still report a pending
    // update.
    if (instance->method<WendrelBlockMethod>("observePendingUpdate:")) {
        handle.observePending = [instance, loop](UpdateTextHandler handler) {
            if (const auto observe =
                    instance->method<WendrelBlockMethod>("observePendingUpdate:")) {
                observe(instance->object,
                        textBlock(UpdaterLoader::relay(*loop, std::move(handler))));
            }
        };
    }
    return handle;
}

} // namespace

namespace UpdaterLoader {

// Reads digits only: "413" grows as 4, 41, 413, while "1.2" and "-1" give none. With at most 9
// digits the result stays below one thousand million and cannot overflow.
std::optional<std::int64_t> buildNumber(const std::optional<std::string> &bundleVersion) {
    if (!bundleVersion || bundleVersion->empty() || bundleVersion->size() > 9) {
        return std::nullopt;
    }
    std::int64_t build = 0;
    for (const char c : *bundleVersion) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        build = build * 10 + (c - '0');
    }
    return build;
}

Path frameworkURL(const Path &bundle) { return bundle / frameworkPath; }

std::variant<UpdaterHandle, UpdaterUnavailability>
load(const UpdaterEnvironment &environment, bool sandboxed, const Path &frameworkURL,
     const std::optional<std::string> &appVersion, std::optional<std::int64_t> currentBuild) {
    // Decided first, so in a sandbox the disk is not touched and no plug-in code runs.
    if (sandboxed) {
        return Unavailable::sandbox;
    }
    const auto facts = environment.files.facts(frameworkURL);
    if (!facts || !facts->exists || !facts->isDirectory) {
        return Unavailable::missing;
    }
    // Without its information the bundle names no executable and no class: its code cannot load.
    const Path infoFile = frameworkURL / platform::BundleInfo::fileName;
    const std::optional<nlohmann::json> info = frameworkInfo(environment.files, frameworkURL);
    if (!info) {
        return refused(environment, infoFile, "no readable information");
    }
    // Both pointers lead into info, which therefore has to live until their last use below.
    const std::string *executable = infoText(*info, "CFBundleExecutable");
    const std::string *className = infoText(*info, "NSPrincipalClass");
    if (executable == nullptr || !isPlainName(*executable)) {
        return refused(environment, infoFile, "names no plain CFBundleExecutable");
    }
    const Path library = frameworkURL / *executable;
    platform::PluginRefusal refusal;
    // refusal names the file and the check, and is read only when no plug-in came back.
    std::shared_ptr<platform::Plugin> plugin =
        loadCode(environment.plugins, frameworkURL, *executable, refusal);
    if (!plugin) {
        return refused(environment, refusal.file, refusal.check);
    }
    const auto install = reinterpret_cast<int (*)(const WendrelRuntime *)>(
        plugin->symbol("wendrel_install_runtime"));
    const auto classNamed =
        reinterpret_cast<const WendrelClass *(*)(const char *)>(plugin->symbol("wendrel_class"));
    // If both entry points are missing, the log names wendrel_install_runtime.
    if (install == nullptr || classNamed == nullptr) {
        return refused(environment, library,
                       install == nullptr ? "no entry point wendrel_install_runtime"
                                          : "no entry point wendrel_class");
    }
    auto runtime = std::make_shared<LoaderRuntime>();
    runtime->mainLoop = &environment.mainLoop;
    runtime->systemMajorVersion = environment.systemMajorVersion;
    // From here the runtime owns the code, so the two function pointers found above stay valid as
    // long as it lives.
    runtime->plugin = std::move(plugin);
    // Set before install is called, because the plug-in may post work from within that call and
    // the post takes its hold on the runtime from here.
    runtime->self = runtime;
    // The table lives inside the runtime and carries the runtime's address as its context, so the
    // pointer the plug-in keeps stays valid after this function returns.
    runtime->table = WendrelRuntime{WENDREL_RUNTIME_VERSION, runtime.get(), &runtimePostToMain,
                                    &runtimeIsMainThread, &runtimeSystemVersion};
    if (install(&runtime->table) != 0) {
        return refused(environment, library, "wendrel_install_runtime refused the runtime");
    }
    // Tested only now, so a bundle with faults in its code as well is refused for those first. A
    // NUL byte would cut the name short in c_str() and ask for another class.
    if (className == nullptr || className->find('\0') != std::string::npos) {
        return refused(environment, infoFile, "names no NSPrincipalClass");
    }
    const WendrelClass *mainClass = classNamed(className->c_str());
    if (mainClass == nullptr) {
        return refused(environment, library, "no principal class " + *className);
    }
    // Checked together here, so the code after this can use these four members without testing
    // them again.
    if (mainClass->name == nullptr || mainClass->make == nullptr || mainClass->release == nullptr ||
        mainClass->method == nullptr) {
        return refused(environment, library, "its principal class is incomplete");
    }
    if (!isNSObject(*mainClass)) {
        return refused(environment, library, "its principal class is no NSObject");
    }
    // The owner exists before the object is made, so every return after this point releases the
    // object through the destructor.
    auto instance = std::make_shared<LoadedInstance>();
    instance->runtime = runtime;
    instance->mainClass = mainClass;
    instance->object = mainClass->make();
    if (instance->object == nullptr) {
        return refused(environment, library, "its principal class made no instance");
    }

    const auto abi = instance->method<WendrelAbiVersionMethod>("abiVersion");
    // Asked before other methods are called on the object, since their signatures are not settled
    // until the interface version agrees.
    if (abi == nullptr || abi(instance->object) != abiVersion) {
        return Unavailable::mismatch;
    }
    const std::string *shortVersion = infoText(*info, "CFBundleShortVersionString");
    // The texts must be identical: "1.3" and "1.3.0" do not match, and an unknown application
    // version does not match either.
    if (shortVersion == nullptr || !appVersion || *appVersion != *shortVersion) {
        return Unavailable::mismatch;
    }
    // Comes after the version checks, so a plug-in that does not match is reported as such even
    // when the running build has no number.
    if (!currentBuild) {
        return Unavailable::ownBuild;
    }
    // describeText calls this method without a test of its own, so a null one has to be caught
    // here.
    if (instance->method<WendrelDescribeMethod>("describe") == nullptr) {
        return Unavailable::notConfigured;
    }
    const std::optional<nlohmann::json> described = parseJSON(describeText(*instance), 128);
    if (!described || !described->is_object() || !isTrue(*described, "configured")) {
        return Unavailable::notConfigured;
    }
    const std::string *host = infoText(*described, "host");
    // pinnedURL compares downloads with this host and refuses one that is not plain, so such a
    // handle could not yield an offer.
    if (host == nullptr || !UpdateReply::isPlainHost(*host)) {
        return Unavailable::notConfigured;
    }
    return bindHandle(instance, *described, environment.mainLoop);
}

UpdateTextHandler relay(platform::MainLoop &mainLoop, UpdateTextHandler completion) {
    platform::MainLoop *loop = &mainLoop;
    // Shared, because the plug-in may release its block right after calling it while the posted
    // text is still waiting. It also lets several texts go through one completion, as an observer
    // of pending updates needs.
    auto shared = std::make_shared<const UpdateTextHandler>(std::move(completion));
    return [loop, shared](std::string text) {
        loop->post([shared, text = std::move(text)] { (*shared)(text); },
                   platform::RunLoopModes::common);
    };
}

} // namespace UpdaterLoader

} // namespace moorlane

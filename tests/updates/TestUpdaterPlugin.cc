// A stand-in for the update plug-in with the same C interface, for the loader's tests. What it
// answers is read from the environment at each call, so one file serves every case (the tests
// copy it into a fresh bundle for each load, which gives fresh state):
//
//     MOORLANE_TEST_UPDATER_LOG        a file: "loaded" when the code runs, then one line per call
//     MOORLANE_TEST_UPDATER_ABI        what abiVersion answers (1)
//     MOORLANE_TEST_UPDATER_SUPER      the one superclass ("NSObject")
//     MOORLANE_TEST_UPDATER_DESCRIBE   describe's text (configured, a plain host, the installer)
//     MOORLANE_TEST_UPDATER_SELECTORS  the selectors it responds to, ",a,b," (all)
//     MOORLANE_TEST_UPDATER_REPLY      the check reply ({"outcome":"upToDate"})
//
// Replies, installer outcomes and pending texts come from a thread of the plug-in's own.
#include "Wendrel/WendrelABI.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char *setting(const char *name, const char *fallback) {
    const char *value = std::getenv(name);
    return value == nullptr ? fallback : value;
}

void note(const std::string &line) {
    const char *file = std::getenv("MOORLANE_TEST_UPDATER_LOG");
    if (file == nullptr) {
        return;
    }
    if (FILE *log = std::fopen(file, "a")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

__attribute__((constructor)) void loaded() { note("loaded"); }

struct Instance {
    int made = 1;
};

void answerFromThread(WendrelTextBlock block, std::string text) {
    std::thread([block, text] {
        block.call(block.context, text.data(), text.size());
        block.release(block.context);
    }).join();
}

int64_t abiVersion(WendrelObject) { return std::atoll(setting("MOORLANE_TEST_UPDATER_ABI", "1")); }

void describe(WendrelObject, WendrelTextBlock block) {
    const std::string text = setting("MOORLANE_TEST_UPDATER_DESCRIBE",
                                     R"({"configured":true,"host":"updates.example.org",)"
                                     R"("installer":true,"userAgent":"Moorlane-UpdateCheck/1"})");
    block.call(block.context, text.data(), text.size());
    block.release(block.context);
}

void check(WendrelObject, const char *request, size_t length, WendrelTextBlock completion) {
    note("check " + std::string(request, length));
    answerFromThread(completion,
                     setting("MOORLANE_TEST_UPDATER_REPLY", R"({"outcome":"upToDate"})"));
}

void installUpdates(WendrelObject) { note("installUpdates"); }

void installWithCompletion(WendrelObject, WendrelTextBlock completion) {
    note("installUpdatesWithCompletion:");
    answerFromThread(completion, R"({"outcome":"completed"})");
}

void observePending(WendrelObject, WendrelTextBlock handler) {
    note("observePendingUpdate:");
    answerFromThread(handler, R"({"build":"999","version":"9.9"})");
}

void configureChecks(WendrelObject, bool on) {
    note(std::string("configureAutomaticChecks: ") + (on ? "1" : "0"));
}

void configureUpdates(WendrelObject, bool on) {
    note(std::string("configureAutomaticUpdates: ") + (on ? "1" : "0"));
}

WendrelObject make() { return reinterpret_cast<WendrelObject>(new Instance()); }

void release(WendrelObject object) {
    note("released");
    delete reinterpret_cast<Instance *>(object);
}

WendrelMethod method(const char *selector) {
    const std::string offered = setting("MOORLANE_TEST_UPDATER_SELECTORS", "");
    if (!offered.empty() && offered.find("," + std::string(selector) + ",") == std::string::npos) {
        return nullptr;
    }
    struct Entry {
        const char *selector;
        WendrelMethod method;
    };
    static const Entry entries[] = {
        {"abiVersion", reinterpret_cast<WendrelMethod>(&abiVersion)},
        {"describe", reinterpret_cast<WendrelMethod>(&describe)},
        {"checkWithRequest:completion:", reinterpret_cast<WendrelMethod>(&check)},
        {"installUpdates", reinterpret_cast<WendrelMethod>(&installUpdates)},
        {"installUpdatesWithCompletion:", reinterpret_cast<WendrelMethod>(&installWithCompletion)},
        {"observePendingUpdate:", reinterpret_cast<WendrelMethod>(&observePending)},
        {"configureAutomaticChecks:", reinterpret_cast<WendrelMethod>(&configureChecks)},
        {"configureAutomaticUpdates:", reinterpret_cast<WendrelMethod>(&configureUpdates)},
    };
    for (const Entry &entry : entries) {
        if (std::strcmp(entry.selector, selector) == 0) {
            return entry.method;
        }
    }
    return nullptr;
}

const char *superclasses[] = {nullptr, nullptr};
WendrelClass mainClass{"WendrelMain", superclasses, &make, &release, &method};

} // namespace

extern "C" __attribute__((visibility("default"))) int
wendrel_install_runtime(const WendrelRuntime *runtime) {
    note("runtime");
    return runtime != nullptr && runtime->version == WENDREL_RUNTIME_VERSION ? 0 : -1;
}

extern "C" __attribute__((visibility("default"))) const WendrelClass *
wendrel_class(const char *name) {
    superclasses[0] = setting("MOORLANE_TEST_UPDATER_SUPER", "NSObject");
    return std::strcmp(name, "WendrelMain") == 0 ? &mainClass : nullptr;
}

// A small application for the update plug-in's tests: it loads a plug-in file with dlopen, gives
// it a runtime table with a main queue of its own, runs the commands of its arguments and prints
// what came back, one line each:
//
//     moorlane_wendrel_driver PLUGIN [key=B64] [ca=FILE] [port=N] [timeout=S] COMMAND...
//     COMMAND: class | describe | check=REQUEST | busy | pending
//
// "reply N main=1 later=1 TEXT" for the N-th check (from 0): whether it ran on the main thread
// and after its call had returned. Last, "blocks given=N called=N released=N" and exit 0, or
// exit 1 when a block was released other than exactly once.
#include "Wendrel/WendrelABI.h"
#include "Wendrel/module/WendrelTestEntry.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set at the start of main, before the plug-in is loaded, so isMainThread has its value to compare
// with from the first call on.
std::thread::id mainThread;
// Guards mainQueue, since work may be posted from another thread while main waits on queueChanged.
std::mutex queueMutex;
std::condition_variable queueChanged;
std::deque<std::pair<void (*)(void *), void *>> mainQueue;

// Only queues the work, even when called on the main thread, so nothing posted runs inside the
// call that posted it. Work runs in the order it was posted, once main reaches runMainQueueUntil.
void postToMain(void *, void (*work)(void *), void *argument) {
    const std::lock_guard lock(queueMutex);
    mainQueue.emplace_back(work, argument);
    queueChanged.notify_all();
}

bool isMainThread(void *) { return std::this_thread::get_id() == mainThread; }

void systemVersion(void *, int64_t *major, int64_t *minor, int64_t *patch) {
    *major = 14;
    *minor = 2;
    *patch = 0;
}

// Runs what was posted until `done` holds, at most 120 seconds.
bool runMainQueueUntil(const std::function<bool()> &done) {
    // One deadline covers the whole loop; it is not renewed for each item.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        std::unique_lock lock(queueMutex);
        // This is false only when the deadline has passed and the queue is still empty. A spurious
        // wake-up just waits again.
        if (!queueChanged.wait_until(lock, deadline, [] { return !mainQueue.empty(); })) {
            return false;
        }
        // The item is copied and removed under the lock, but run after unlocking: work that posts
        // again takes queueMutex through postToMain and would deadlock if it were still held here.
        const auto item = mainQueue.front();
        mainQueue.pop_front();
        lock.unlock();
        item.first(item.second);
    }
    return true;
}

// What happened to one callback given to the plug-in. Calls and releases are counted rather than
// flagged, so a second one shows up in the totals and in the exit code.
struct Block {
    int index = 0;
    std::string kind;
    // Set by main once the check's method has returned; called reads it to tell a later reply from
    // one made inside the call.
    bool returned = false;
    int calls = 0;
    int releases = 0;
    std::vector<std::string> texts;
    // Both flags start true and can only fall, so one call on the wrong thread or too early stays
    // visible.
    bool onMain = true;
    bool later = true;
};

std::vector<Block *> blocks;

// The plug-in's way back into the driver: context is the Block that blockFor made. The text is
// copied by its length, so it need not outlive the call.
void called(void *context, const char *text, size_t length) {
    auto *block = static_cast<Block *>(context);
    ++block->calls;
    block->texts.emplace_back(text, length);
    block->onMain = block->onMain && isMainThread(nullptr);
    block->later = block->later && block->returned;
    if (block->kind == "check") {
        std::printf("reply %d main=%d later=%d %s\n", block->index, block->onMain ? 1 : 0,
                    block->later ? 1 : 0, block->texts.back().c_str());
    } else {
        std::printf("%s %s\n", block->kind.c_str(), block->texts.back().c_str());
    }
}

// Counts and frees nothing. The record must outlive its release, because main still reads it for
// the totals and a second release has to be countable.
void released(void *context) { ++static_cast<Block *>(context)->releases; }

// Registers a new Block and wraps it for the plug-in. The vector holds pointers, so its growth
// never moves a record whose address was already handed out.
WendrelTextBlock blockFor(const std::string &kind, int index) {
    auto *block = new Block();
    block->index = index;
    block->kind = kind;
    blocks.push_back(block);
    return WendrelTextBlock{block, &called, &released};
}

} // namespace

int main(int argc, char **argv) {
    // Into a pipe, stdout would otherwise be fully buffered; by line, what was printed before a
    // crash still arrives.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    mainThread = std::this_thread::get_id();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PLUGIN [settings] COMMAND...\n", argv[0]);
        return 2;
    }
    // RTLD_NOW makes an unresolved function fail here with a message instead of in the middle of a
    // command; RTLD_LOCAL keeps the plug-in's symbols out of later lookups by others.
    void *plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    const auto install =
        reinterpret_cast<int (*)(const WendrelRuntime *)>(dlsym(plugin, "wendrel_install_runtime"));
    const auto classNamed =
        reinterpret_cast<const WendrelClass *(*)(const char *)>(dlsym(plugin, "wendrel_class"));
    const auto configure = reinterpret_cast<void (*)(const WendrelTestSettings *)>(
        dlsym(plugin, "wendrel_test_configure"));
    if (install == nullptr || classNamed == nullptr || configure == nullptr) {
        std::fprintf(stderr, "missing entry points\n");
        return 2;
    }

    // settings will hold pointers into key and ca, so both live until main ends and are not
    // changed after that.
    std::string key;
    std::string ca;
    WendrelTestSettings settings{};
    std::vector<std::string> commands;
    // Settings may stand anywhere among the commands, since all are read before the first command
    // runs; the commands keep their order.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("key=")) {
            key = argument.substr(4);
        } else if (argument.starts_with("ca=")) {
            ca = argument.substr(3);
        } else if (argument.starts_with("port=")) {
            settings.port = static_cast<uint16_t>(std::stoi(argument.substr(5)));
        } else if (argument.starts_with("timeout=")) {
            settings.timeout = std::stod(argument.substr(8));
        } else {
            commands.push_back(argument);
        }
    }
    // A setting that was not given is passed as null, not as an empty string.
    settings.publicKey = key.empty() ? nullptr : key.c_str();
    settings.caFile = ca.empty() ? nullptr : ca.c_str();
    configure(&settings);

    // A known name must give a record and an unknown one null.
    const WendrelClass *mainClass = classNamed("WendrelMain");
    if (mainClass == nullptr || classNamed("Other") != nullptr) {
        std::fprintf(stderr, "no class record\n");
        return 2;
    }
    // The order is part of the test: make must give null as long as no runtime table is installed.
    if (mainClass->make() != nullptr) {
        std::fprintf(stderr, "an instance was made before the runtime\n");
        return 2;
    }
    const WendrelRuntime runtime{WENDREL_RUNTIME_VERSION, nullptr, &postToMain, &isMainThread,
                                 &systemVersion};
    // A copy that differs only in its version must be refused with -1, and the right table must
    // still be accepted with 0 after that refusal.
    WendrelRuntime wrong = runtime;
    wrong.version = 2;
    if (install(&wrong) != -1 || install(&runtime) != 0) {
        std::fprintf(stderr, "the runtime table was not judged\n");
        return 2;
    }
    WendrelObject object = mainClass->make();

    int checks = 0;
    for (const std::string &command : commands) {
        if (command == "class") {
            std::string line = std::string("class ") + mainClass->name;
            // The list of names ends with a null pointer.
            for (const char *const *name = mainClass->superclasses; *name != nullptr; ++name) {
                line += std::string(" ") + *name;
            }
            const auto abi =
                reinterpret_cast<WendrelAbiVersionMethod>(mainClass->method("abiVersion"));
            line += " abi=" + std::to_string(abi(object));
            for (const char *selector :
                 {"describe", "checkWithRequest:completion:", "installUpdates",
                  "installUpdatesWithCompletion:", "configureAutomaticChecks:",
                  "configureAutomaticUpdates:", "observePendingUpdate:", "unknown:"}) {
                line +=
                    std::string(" ") + selector + "=" + (mainClass->method(selector) ? "1" : "0");
            }
            std::printf("%s\n", line.c_str());
        } else if (command == "describe") {
            reinterpret_cast<WendrelDescribeMethod>(mainClass->method("describe"))(
                object, blockFor("describe", 0));
        } else if (command.starts_with("check=")) {
            // The string ends with this branch, while posted work runs only after the loop, so the
            // plug-in cannot rely on these bytes once the method has returned.
            const std::string request = command.substr(6);
            WendrelTextBlock block = blockFor("check", checks++);
            reinterpret_cast<WendrelCheckMethod>(mainClass->method("checkWithRequest:completion:"))(
                object, request.data(), request.size(), block);
            // Set only after the method returned, so a completion called inside it prints later=0.
            static_cast<Block *>(block.context)->returned = true;
        } else if (command == "busy") {
            reinterpret_cast<WendrelBlockMethod>(mainClass->method(
                "installUpdatesWithCompletion:"))(object, blockFor("installer", 0));
        } else if (command == "pending") {
            const auto observe =
                reinterpret_cast<WendrelBlockMethod>(mainClass->method("observePendingUpdate:"));
            // Two observers are registered and neither is expected to be called, but each must be
            // released once.
            observe(object, blockFor("pending", 0));
            observe(object, blockFor("pending", 1));
            reinterpret_cast<WendrelActionMethod>(mainClass->method("installUpdates"))(object);
            reinterpret_cast<WendrelSwitchMethod>(mainClass->method("configureAutomaticChecks:"))(
                object, true);
        }
    }
    // Waits for the release of the checks alone. Without a check it holds at once, and the queue
    // is not run at all.
    const bool answered = runMainQueueUntil([] {
        for (const Block *block : blocks) {
            if (block->kind == "check" && block->releases == 0) {
                return false;
            }
        }
        return true;
    });
    // Comes before the counting, so that blocks let go together with the object are counted as
    // well.
    mainClass->release(object);

    int calls = 0;
    int releases = 0;
    // A wait that timed out gives exit 1 whatever the counts are. Beyond its one release, a block
    // must have been called exactly once, or not at all for "pending".
    bool exactlyOnce = answered;
    for (const Block *block : blocks) {
        calls += block->calls;
        releases += block->releases;
        exactlyOnce = exactlyOnce && block->releases == 1 &&
                      block->calls == (block->kind == "pending" ? 0 : 1);
    }
    std::printf("blocks given=%zu called=%d released=%d\n", blocks.size(), calls, releases);
    for (Block *block : blocks) {
        delete block;
    }
    return exactlyOnce ? 0 : 1;
}

// Loading the update plug-in: the stand-in plug-in copied into a bundle of each test's own,
// loaded by the real loader, checked before its code runs, and bound operation by operation.
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxMainLoop.h"
#include "platform/linux/LinuxPluginLoader.h"
#include "tests/platform/BuiltBeside.h"
#include "tests/platform/TemporaryFolder.h"
#include "updates/UpdaterLoader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

namespace fs = std::filesystem;
using Loaded = std::variant<UpdaterHandle, UpdaterUnavailability>;

// Drives UpdaterLoader::load against a library on disk and checks which UpdaterUnavailability or
// UpdaterHandle comes out. Each test starts from a temporary bundle that loads, spoils one thing
// in it (a mode, a link, a key of Info.json, an environment variable) and loads again. The
// variables steer the plug-in, which writes what happens to it into a log file, so a test can tell
// a refusal before its code ran from one after. They belong to the whole process, so they are set
// before load() and cleared after each test and between table rows.
const char *const settingNames[] = {
    "MOORLANE_TEST_UPDATER_LOG",       "MOORLANE_TEST_UPDATER_ABI",
    "MOORLANE_TEST_UPDATER_SUPER",     "MOORLANE_TEST_UPDATER_DESCRIBE",
    "MOORLANE_TEST_UPDATER_SELECTORS", "MOORLANE_TEST_UPDATER_REPLY"};

// Agrees with the defaults of load(): the same version "1.2", the library's file name and a class
// it has. Rows that replace it change one of these.
constexpr const char *defaultInfo =
    R"({"CFBundleExecutable":"Wendrel.so","CFBundleShortVersionString":"1.2",)"
    R"("NSPrincipalClass":"WendrelMain"})";

class UpdaterLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bundle = temp / "Moorlane.app";
        framework = UpdaterLoader::frameworkURL(bundle);
        for (const Path &folder :
             {bundle, bundle / "Contents", bundle / "Contents/Frameworks", framework}) {
            fs::create_directory(folder);
            // Set explicitly because the umask decides the mode at creation: with 0002 a folder
            // would get 0775, which the loader refuses.
            chmod(folder.c_str(), 0755);
        }
        library = framework / "Wendrel.so";
        fs::copy_file(testing::builtBeside("moorlane_test_updater.so"), library);
        // copy_file takes over the mode of the built file; one writable by the group would make
        // every load end in a refusal.
        chmod(library.c_str(), 0644);
        writeInfo(defaultInfo);
        logFile = temp / "log";
        setenv("MOORLANE_TEST_UPDATER_LOG", logFile.c_str(), 1);
    }
    void TearDown() override {
        // A setting missing from settingNames would survive into the next test of the process.
        for (const char *name : settingNames) {
            unsetenv(name);
        }
    }

    // A fresh bundle, log and settings for the next case of a table.
    void reset() {
        // Settings go first, or a row would inherit those of the row before.
        TearDown();
        // remove_all deletes a link but not its target, so the places to which rows move the
        // library or the folder are named here as well.
        for (const char *name : {"Moorlane.app", "Frameworks", "elsewhere.so", "log"}) {
            fs::remove_all(temp / name);
        }
        SetUp();
    }

    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load reads it. Existing content is replaced.
    void writeInfo(const std::string &text) { std::ofstream(framework / "Info.json") << text; }

    // The defaults lead to a handle when nothing was spoiled. Passing std::nullopt stands for a
    // version or build the application does not have.
    Loaded load(std::optional<std::string> appVersion = "1.2",
                std::optional<std::int64_t> build = 412) {
        return UpdaterLoader::load(environment, false, framework, appVersion, build);
    }

    // Reads the file anew on each call. If it does not exist yet, the result is empty.
    std::string log() const {
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // An absent log counts as not run, because log() is then empty.
    bool codeRan() const { return log().find("loaded\n") != std::string::npos; }

    // Runs the main loop, calls `start` inside it and then turns a nested menu-tracking run until
    // `done` holds: what the plug-in sends must arrive there.
    void trackMenuUntil(const std::function<void()> &start, const std::function<bool()> &done) {
        // If a reply never comes, this quits with 1, which the assertion on run() reports.
        platform::Timer guard = loop.startRepeating(60, 0, [this] { loop.quit(1); });
        // Posted before run(), so it executes once the loop is turning. Capturing by reference
        // holds because run() returns before this function does.
        loop.post([&] {
            start();
            // Only work accepted in the event-tracking mode is handled here, so a reply delivered
            // for the default mode alone would not make `done` true.
            loop.runNested(platform::RunLoopModes::eventTracking, done);
            loop.quit(0);
        });
        // A failed assertion leaves only this helper; the calling test goes on with its own
        // checks.
        ASSERT_EQ(loop.run(), 0);
    }

    // Declared first and so destroyed last, after the members that may still use files in it.
    platform::TemporaryFolder temp;
    Path bundle, framework, library, logFile;
    platform::LinuxFiles files;
    platform::LinuxPluginLoader plugins;
    platform::LinuxMainLoop loop;
    // Built from the three members above and must stay below them. Tests may also set its log
    // function.
    UpdaterEnvironment environment{plugins, files, loop, 14};
};

// A handle comes out as stripped, a reason no test here expects, so an unexpected success fails
// the comparison.
UpdaterUnavailability reasonOf(const Loaded &loaded) {
    return std::holds_alternative<UpdaterUnavailability>(loaded)
               ? std::get<UpdaterUnavailability>(loaded)
               : UpdaterUnavailability::stripped;
}

TEST_F(UpdaterLoaderTest, ASandboxedProcessNeverRunsThePluginsCode) {
    // Calls the loader directly because load() passes false for the sandbox. All else is valid, so
    // the flag alone decides.
    const Loaded loaded = UpdaterLoader::load(environment, true, framework, "1.2", 412);
    EXPECT_EQ(reasonOf(loaded), UpdaterUnavailability::sandbox);
    EXPECT_FALSE(codeRan());
    EXPECT_EQ(rawValue(UpdaterUnavailability::notConfigured), "notConfigured");
}

// An absent framework folder is missing; a folder that is there but lacks Info.json is refused, as
// the next test shows.
TEST_F(UpdaterLoaderTest, NoFrameworkIsMissing) {
    fs::remove_all(framework);
    EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::missing);
}

TEST_F(UpdaterLoaderTest, AnUntrustedPlaceIsRefusedBeforeAnyCodeRuns) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const Path elsewhere = temp / "elsewhere.so";
    // The rows spoil different levels, from the bundle down to the library, since whoever can
    // write to a folder above can swap what lies below it. The last two concern Info.json: a name
    // that leads out of the framework, and no file at all.
    const std::vector<Case> cases = {
        {"folder writable by others",
         [&] { chmod((bundle / "Contents/Frameworks").c_str(), 0777); }},
        {"bundle writable by the group", [&] { chmod(bundle.c_str(), 0775); }},
        {"library writable by the group", [&] { chmod(library.c_str(), 0664); }},
        {"library is a link",
         [&] {
             // The real file keeps its owner and mode, so only the link can be the cause.
             fs::rename(library, elsewhere);
             fs::create_symlink(elsewhere, library);
         }},
        {"folder is a link",
         [&] {
             fs::rename(bundle / "Contents/Frameworks", temp / "Frameworks");
             fs::create_symlink(temp / "Frameworks", bundle / "Contents/Frameworks");
         }},
        {"executable outside the framework",
         [&] { writeInfo(R"({"CFBundleExecutable":"../Wendrel.so"})"); }},
        {"no information", [&] { fs::remove(framework / "Info.json"); }},
    };
    for (const Case &c : cases) {
        // Comes before arrange, which needs an untouched bundle to spoil.
        reset();
        c.arrange();
        EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::refused) << c.name;
        EXPECT_FALSE(codeRan()) << c.name;
    }
}

TEST_F(UpdaterLoaderTest, ALibraryOfAnotherOwnerIsRefused) {
    if (getuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    // The mode stays 0644, so nothing but the owner differs from a bundle that loads.
    ASSERT_EQ(chown(library.c_str(), 65534, 65534), 0);
    EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::refused);
    EXPECT_FALSE(codeRan());
}

// Three failures, each later than the last: a file that is no library, a library without the named
// class, and a class with the wrong ancestor.
TEST_F(UpdaterLoaderTest, CodeThatDoesNotLoadOrHasNoObjectClassIsRefused) {
    fs::remove(library);
    std::ofstream(library) << "not a library";
    EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::refused);

    reset();
    writeInfo(R"({"CFBundleExecutable":"Wendrel.so","CFBundleShortVersionString":"1.2",)"
              R"("NSPrincipalClass":"Other"})");
    EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::refused);

    reset();
    // NSProxy is a root class of its own, so a class derived from it is no NSObject although it is
    // found by name.
    setenv("MOORLANE_TEST_UPDATER_SUPER", "NSProxy", 1);
    EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::refused);
    // This one was trusted and loaded: only its class was refused, before any instance.
    EXPECT_EQ(log(), "loaded\nruntime\n");
}

// The notice says only that the checker could not be loaded: the log says which check refused
// which file, in one line per refusal.
TEST_F(UpdaterLoaderTest, EachRefusalWritesOneLogLineNamingTheCheckAndTheFile) {
    std::vector<std::string> lines;
    // reset() leaves the environment alone, so this one function collects the lines of all rows.
    environment.log = [&lines](const std::string &line) { lines.push_back(line); };
    struct Case {
        const char *name;
        std::function<void()> arrange;
        // The file at fault, which need not be the library: a bad CFBundleExecutable is reported
        // against Info.json, where the name stands.
        Path file;
        const char *check;
    };
    const Path info = framework / "Info.json";
    const std::vector<Case> cases = {
        {"library writable by the group", [&] { chmod(library.c_str(), 0664); }, library,
         "writable by group or others"},
        {"folder writable by others",
         [&] { chmod((bundle / "Contents/Frameworks").c_str(), 0777); },
         bundle / "Contents/Frameworks", "writable by group or others"},
        {"library is a link",
         [&] {
             fs::rename(library, temp / "elsewhere.so");
             fs::create_symlink(temp / "elsewhere.so", library);
         },
         library, "a symbolic link"},
        {"no information", [&] { fs::remove(info); }, info, "no readable information"},
        {"executable outside the framework",
         [&] { writeInfo(R"({"CFBundleExecutable":"../Wendrel.so"})"); }, info,
         "CFBundleExecutable"},
        {"not a library",
         [&] {
             // These 100 bytes hold no ELF header. The next row keeps the real header and cuts the
             // file at 4096 bytes, so it gets past this check and fails at a later one.
             fs::remove(library);
             std::ofstream(library) << std::string(100, 'x');
         },
         library, "not an ELF file"},
        {"cut to its first page", [&] { fs::resize_file(library, 4096); }, library,
         "beyond the end of the file"},
        {"no such principal class",
         [&] {
             writeInfo(R"({"CFBundleExecutable":"Wendrel.so","CFBundleShortVersionString":"1.2",)"
                       R"("NSPrincipalClass":"Other"})");
         },
         library, "no principal class Other"},
        {"principal class no NSObject", [] { setenv("MOORLANE_TEST_UPDATER_SUPER", "NSProxy", 1); },
         library, "no NSObject"},
    };
    for (const Case &c : cases) {
        reset();
        c.arrange();
        // Drops whatever came before, so the count below covers this load alone.
        lines.clear();
        EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::refused) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // The ": " ends the path. Without it, the path of the Frameworks folder would also match a
        // line about the library inside it.
        EXPECT_NE(lines[0].find(c.file.native() + ": "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.check), std::string::npos) << lines[0];
    }
    // Other reasons are no refusal and write nothing.
    reset();
    // Cleared once for both loads that follow, so the final check covers the mismatch and the
    // success together.
    lines.clear();
    setenv("MOORLANE_TEST_UPDATER_ABI", "2", 1);
    EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::mismatch);
    reset();
    EXPECT_TRUE(std::holds_alternative<UpdaterHandle>(load()));
    // front() is evaluated only when the expectation fails, and then the list has an element.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// The interface version is checked before the build: a plug-in with version 2 gives a mismatch
// even when the build is absent, which alone would give ownBuild.
TEST_F(UpdaterLoaderTest, VersionsAndBuildsAreCheckedInOrder) {
    struct Case {
        const char *name;
        const char *abi;
        const char *info;
        std::optional<std::string> appVersion;
        std::optional<std::int64_t> build;
        UpdaterUnavailability expected;
    };
    // "1.2.0" does not match the application's "1.2": an extra group counts as a difference even
    // when it is zero.
    const char *longerInfo =
        R"({"CFBundleExecutable":"Wendrel.so",)"
        R"("CFBundleShortVersionString":"1.2.0","NSPrincipalClass":"WendrelMain"})";
    // Here the version is a JSON number. It prints like the expected text but is not a string, so
    // it does not match.
    const char *numberInfo =
        R"({"CFBundleExecutable":"Wendrel.so",)"
        R"("CFBundleShortVersionString":1.2,"NSPrincipalClass":"WendrelMain"})";
    const std::vector<Case> cases = {
        {"abi 2", "2", defaultInfo, "1.2", 412, UpdaterUnavailability::mismatch},
        {"abi 2 before own build", "2", defaultInfo, "1.2", std::nullopt,
         UpdaterUnavailability::mismatch},
        {"one more group", "1", longerInfo, "1.2", 412, UpdaterUnavailability::mismatch},
        {"short version a number", "1", numberInfo, "1.2", 412, UpdaterUnavailability::mismatch},
        {"no application version", "1", defaultInfo, std::nullopt, 412,
         UpdaterUnavailability::mismatch},
        {"own build", "1", defaultInfo, "1.2", std::nullopt, UpdaterUnavailability::ownBuild},
    };
    for (const Case &c : cases) {
        reset();
        setenv("MOORLANE_TEST_UPDATER_ABI", c.abi, 1);
        // Replaces the Info.json that reset() has just written.
        writeInfo(c.info);
        const Loaded loaded = load(c.appVersion, c.build);
        EXPECT_EQ(reasonOf(loaded), c.expected) << c.name;
        // The instance made to ask for these values must be gone when load() returns a reason, as
        // no handle is left to own it.
        EXPECT_NE(log().find("released\n"), std::string::npos) << c.name;
    }
    setenv("MOORLANE_TEST_UPDATER_ABI", "1", 1);
    // Lists the methods the plug-in offers, each between commas. abiVersion is left out, so there
    // is no version to compare and the result is again a mismatch.
    setenv("MOORLANE_TEST_UPDATER_SELECTORS", ",describe,checkWithRequest:completion:,", 1);
    EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::mismatch);

    // The build the application passes: 1 to 9 ASCII digits.
    EXPECT_EQ(UpdaterLoader::buildNumber("412"), 412);
    // Nine digits are the longest accepted form, and leading zeros do not change the value.
    EXPECT_EQ(UpdaterLoader::buildNumber("000000001"), 1);
    // Covers a letter, no digits, ten digits, a sign, a leading space and a point; none is read in
    // part, so "41a" does not become 41.
    for (const char *bad : {"41a", "", "1234567890", "-1", " 1", "4.1"}) {
        EXPECT_EQ(UpdaterLoader::buildNumber(std::string(bad)), std::nullopt) << bad;
    }
    EXPECT_EQ(UpdaterLoader::buildNumber(std::nullopt), std::nullopt);
}

TEST_F(UpdaterLoaderTest, DescribeMustDeclareAConfiguredPluginWithAPlainHost) {
    // The rows go from text that is no JSON object to a wrong "configured" and a wrong "host". The
    // string "true" is not the boolean, and a host with a capital letter or without a dot is not
    // accepted.
    const std::vector<std::string> refused = {
        "{}",
        "[]",
        "not json",
        R"("configured")",
        R"({"configured":false,"host":"updates.example.org"})",
        R"({"configured":"true","host":"updates.example.org"})",
        R"({"configured":true})",
        R"({"configured":true,"host":"Updates.example.org"})",
        R"({"configured":true,"host":"localhost"})",
        R"({"configured":true,"host":7})"};
    for (const std::string &text : refused) {
        setenv("MOORLANE_TEST_UPDATER_DESCRIBE", text.c_str(), 1);
        EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::notConfigured) << text;
        // Follows the row because SetUp has already prepared the first one; it also leaves a clean
        // bundle for the checks after the loop.
        reset();
    }
    // Without describe the plug-in counts as not configured, whereas a missing abiVersion is a
    // mismatch.
    setenv("MOORLANE_TEST_UPDATER_SELECTORS", ",abiVersion,checkWithRequest:completion:,", 1);
    EXPECT_EQ(reasonOf(load()), UpdaterUnavailability::notConfigured);
    reset();
    // A numeric address passes the host check and reaches the handle unchanged.
    setenv("MOORLANE_TEST_UPDATER_DESCRIBE", R"({"configured":true,"host":"127.0.0.1"})", 1);
    const Loaded loaded = load();
    ASSERT_TRUE(std::holds_alternative<UpdaterHandle>(loaded));
    EXPECT_EQ(std::get<UpdaterHandle>(loaded).host, "127.0.0.1");
}

TEST_F(UpdaterLoaderTest, TheHandleBindsWhatThePluginOffers) {
    struct Case {
        const char *name;
        const char *describe;
        const char *selectors; // nullptr: all
        bool install, checks, installWithCompletion, pending, installerOnly;
    };
    // The "installer" key alone decides install and configureAutomatic. configureChecks and
    // installWithCompletion need the key and the plug-in's methods, while observePending needs
    // only its method.
    const std::vector<Case> cases = {
        {"no installer key", R"({"configured":true,"host":"a.example"})", nullptr, false, false,
         false, true, false},
        {"no installer, no pending method", R"({"configured":true,"host":"a.example"})",
         ",abiVersion,describe,", false, false, false, false, false},
        {"installer without its methods",
         R"({"configured":true,"host":"a.example","installer":true})", ",abiVersion,describe,",
         true, false, false, false, false},
        {"installer with its methods",
         R"({"configured":true,"host":"a.example","installer":true,"installerOnly":true})", nullptr,
         true, true, true, true, true},
        {"installer given as a string",
         R"({"configured":true,"host":"a.example","installer":"true","installerOnly":"true"})",
         nullptr, false, false, false, true, false},
    };
    for (const Case &c : cases) {
        reset();
        setenv("MOORLANE_TEST_UPDATER_DESCRIBE", c.describe, 1);
        // With nullptr the variable stays unset after reset(), and the plug-in offers all its
        // methods.
        if (c.selectors != nullptr) {
            setenv("MOORLANE_TEST_UPDATER_SELECTORS", c.selectors, 1);
        }
        Loaded loaded = load();
        ASSERT_TRUE(std::holds_alternative<UpdaterHandle>(loaded)) << c.name;
        const UpdaterHandle &handle = std::get<UpdaterHandle>(loaded);
        EXPECT_EQ(handle.host, "a.example") << c.name;
        // Bound even in the rows whose selectors leave the check method out; the last test shows
        // what it then answers.
        EXPECT_TRUE(handle.check) << c.name;
        EXPECT_EQ(bool(handle.install), c.install) << c.name;
        EXPECT_EQ(bool(handle.configureAutomatic), c.install) << c.name;
        EXPECT_EQ(bool(handle.configureChecks), c.checks) << c.name;
        EXPECT_EQ(bool(handle.installWithCompletion), c.installWithCompletion) << c.name;
        EXPECT_EQ(bool(handle.observePending), c.pending) << c.name;
        EXPECT_EQ(handle.installerOnly, c.installerOnly) << c.name;
        if (handle.install) {
            handle.install();
            handle.configureAutomatic(true);
            // install may be bound although the plug-in lacks the method. Calling it must then do
            // nothing, so the two log lines are expected only when all methods are offered.
            const bool offered = c.selectors == nullptr;
            EXPECT_EQ(log().find("installUpdates\nconfigureAutomaticUpdates: 1\n") !=
                          std::string::npos,
                      offered)
                << c.name << "\n"
                << log();
        }
        if (handle.configureChecks) {
            handle.configureChecks(false);
            EXPECT_NE(log().find("configureAutomaticChecks: 0\n"), std::string::npos) << c.name;
        }
    }
}

TEST_F(UpdaterLoaderTest, RepliesFromAPluginThreadArriveOnTheMainLoopWhileAMenuTracks) {
    Loaded loaded = load();
    ASSERT_TRUE(std::holds_alternative<UpdaterHandle>(loaded));
    // A copy, so the instance now has two holders, this one and `loaded`.
    UpdaterHandle handle = std::get<UpdaterHandle>(loaded);
    std::vector<std::string> replies;
    bool onMain = true;
    bool laterThanTheCall = true;
    const auto received = [&](std::string text) {
        // Once false it stays false, so a single reply on another thread is enough to fail.
        onMain = onMain && loop.isMainThread();
        replies.push_back(std::move(text));
    };
    trackMenuUntil(
        [&] {
            handle.check(R"({"build":412})", received);
            handle.installWithCompletion(received);
            handle.observePending(received);
            // Read right after the three calls: a handler called from within one of them would
            // already have added its text.
            laterThanTheCall = replies.empty();
        },
        [&] { return replies.size() == 3; });
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(laterThanTheCall);
    // Fixes the order as well: the replies arrive in the order of the calls.
    EXPECT_EQ(replies,
              (std::vector<std::string>{R"({"outcome":"upToDate"})", R"({"outcome":"completed"})",
                                        R"({"build":"999","version":"9.9"})"}));
    EXPECT_NE(log().find("check {\"build\":412}\n"), std::string::npos);
    // The handle is the only owner of the instance: it goes with the handle.
    EXPECT_EQ(log().find("released"), std::string::npos);
    // Both copies have to go before the instance is released: this line clears one and the next
    // replaces the other.
    handle = UpdaterHandle{};
    loaded = UpdaterUnavailability::stripped;
    EXPECT_NE(log().find("released\n"), std::string::npos);
}

TEST_F(UpdaterLoaderTest, APluginWithoutTheCheckMethodAnswersAnEmptyObjectAtOnce) {
    setenv("MOORLANE_TEST_UPDATER_SELECTORS", ",abiVersion,describe,", 1);
    setenv("MOORLANE_TEST_UPDATER_DESCRIBE", R"({"configured":true,"host":"a.example"})", 1);
    Loaded loaded = load();
    ASSERT_TRUE(std::holds_alternative<UpdaterHandle>(loaded));
    std::vector<std::string> replies;
    // No loop runs in this test, so the reply can only come from within the call itself.
    std::get<UpdaterHandle>(loaded).check("{}", [&](std::string text) { replies.push_back(text); });
    EXPECT_EQ(replies, std::vector<std::string>{"{}"});
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

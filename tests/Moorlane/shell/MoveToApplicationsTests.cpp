// The offer to move into the Applications folder, on a temporary root: when it is asked and
// what a refusal remembers, never asked by the live application; the move itself with real
// files (another edition left alone, an older copy sent to the Trash, a failed install or
// Trash putting the previous copy back, the staging folder removed); the relaunch process's
// waiting on virtual time.
#include "Moorlane/shell/MoveToApplications.h"

#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/MachineState.h"
#include "platform/desktop/Dialogs.h"
#include "platform/files/Trash.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/system/StandardPaths.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Failure = MoveToApplications::Failure;
using Plan = MoveToApplications::Plan;
using platform::Alert;
using platform::contentsOf;
using platform::namesIn;

constexpr const char *identifier = "com.halvardsen.Moorlane";

struct MoveFixture : ::testing::Test {
    void TearDown() override {
        MachineState::forgetMemory();
        AppEnvironment::setCurrent(RuntimeEnvironment::unrestricted());
    }

    Path systemApplications() const { return app.record->paths->applicationFolders()[0]; }
    Path homeApplications() const { return app.record->paths->applicationFolders()[1]; }
    Path trashFiles() const { return app.record->trash->homeTrash() / "files"; }

    // A bundle with its information and one file that tells the copies apart.
    Path bundle(const Path &at, std::optional<std::string> id, const std::string &marker) const {
        const auto relative = at.lexically_relative(app.temp.path());
        app.temp.write(relative / "Contents/MacOS/marker", marker);
        if (id) {
            app.temp.write(relative / "Contents/Info.json",
                           "{\"CFBundleIdentifier\": \"" + *id + "\"}");
        }
        return at;
    }

    // The live services but for what the test plays: where the application runs, what the
    // user answers, and the move, relaunch and quit, which are recorded.
    MoveToApplications::Services services(std::optional<Path> running) {
        auto made = MoveToApplications::Services::system(manager);
        made.runningBundle = [running] { return running; };
        made.volumeIsReadOnly = [this](const Path &) { return readOnly; };
        made.isWritable = [this](const Path &folder) {
            return folder == systemApplications() ? systemWritable : true;
        };
        made.askToMove = [this] {
            ++asked;
            return answer;
        };
        made.move = [this](const Path &source, const Plan &plan) {
            moved.push_back({source, plan});
            if (moveFailure) {
                throw Failure(*moveFailure);
            }
        };
        made.relaunch = [this](const Path &installed) { relaunched.push_back(installed); };
        made.terminateForRelaunch = [this] {
            ++terminations;
            return true;
        };
        return made;
    }

    MoveToApplications::Install install(platform::Files &files) {
        return {.files = &files,
                .isValidCopy = [this](const Path &) { return valid; },
                .trash =
                    [this](const Path &item) {
                        if (trashFails) {
                            throw Failure(Failure::Kind::system, "the Trash refused");
                        }
                        const auto done = app.record->trash->moveToTrash(item);
                        ASSERT_TRUE(done.ok());
                    }};
    }

    // Nothing left of staging beside the destination.
    void expectNoStaging(const Path &folder) const {
        for (const auto &name : namesIn(folder)) {
            EXPECT_FALSE(name.starts_with(".Moorlane-install-")) << name;
        }
    }

    SimulatedApplication app;
    std::shared_ptr<DockManager> manager = DockManager::make();
    bool readOnly = false;
    bool systemWritable = true;
    int answer = Alert::firstButton + 1;
    int asked = 0;
    std::vector<std::pair<Path, Plan>> moved;
    std::vector<Path> relaunched;
    int terminations = 0;
    std::optional<Failure::Kind> moveFailure;
    bool valid = true;
    bool trashFails = false;
};

TEST_F(MoveFixture, TheOfferIsMadeOnlyWhereTheRulesSayAndARefusalIsRememberedPerPath) {
    const Path root = app.temp.path();
    const Path downloads = root / "home/Downloads/Moorlane.app";
    const Path translocated = root / "private/var/AppTranslocation/ABC/d/Moorlane.app";
    const struct {
        const char *name;
        std::optional<Path> running;
        bool readOnly;
        std::optional<std::string> declined;
        bool systemWritable;
        bool asks;
        std::optional<std::string> storedAfterDeclining;
    } cases[] = {
        {"not a bundle (the live application)", std::nullopt, false, {}, true, false, {}},
        {"in the system folder", root / "Applications/Moorlane.app", false, {}, true, false, {}},
        {"in the home folder's",
         root / "home/Applications/Moorlane.app",
         false,
         {},
         true,
         false,
         {}},
        {"another folder", downloads, false, {}, true, true, downloads.native()},
        {"declined there before", downloads, false, downloads.native(), true, false,
         downloads.native()},
        {"declined elsewhere", downloads, false, "/elsewhere/Moorlane.app", true, true,
         downloads.native()},
        {"read-only volume", downloads, true, downloads.native(), true, true, downloads.native()},
        {"translocated", translocated, false, translocated.native(), true, true,
         translocated.native()},
        {"translocated, nothing declined", translocated, false, {}, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MachineState::set(c.declined, MachineState::Key::declinedMoveToApplicationsPath);
        readOnly = c.readOnly;
        systemWritable = c.systemWritable;
        asked = 0;
        EXPECT_FALSE(MoveToApplications::offerIfNeeded(services(c.running)));
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        EXPECT_EQ(MachineState::string(MachineState::Key::declinedMoveToApplicationsPath),
                  c.storedAfterDeclining);
    }
    EXPECT_TRUE(moved.empty());

    AppEnvironment::setCurrent(RuntimeEnvironment([] {
        RuntimeFacts facts;
        facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
        return facts;
    }()));
    MachineState::set(std::optional<std::string>(),
                      MachineState::Key::declinedMoveToApplicationsPath);
    asked = 0;
    EXPECT_FALSE(MoveToApplications::offerIfNeeded(services(downloads)));
    EXPECT_EQ(asked, 0);
}

TEST_F(MoveFixture, AcceptingMovesRelaunchesAndQuitsAndPlansTheDestination) {
    const Path downloads = app.temp.path() / "home/Downloads/Moorlane.app";
    const Path volume = app.temp.path() / "Volumes/Moorlane/Moorlane.app";
    answer = Alert::firstButton;
    const struct {
        Path running;
        bool readOnly;
        bool systemWritable;
        Plan plan;
    } cases[] = {
        {downloads, false, true, {systemApplications() / "Moorlane.app", true}},
        {downloads, false, false, {homeApplications() / "Moorlane.app", true}},
        {volume, true, true, {systemApplications() / "Moorlane.app", false}},
    };
    for (const auto &c : cases) {
        moved.clear();
        relaunched.clear();
        readOnly = c.readOnly;
        systemWritable = c.systemWritable;
        EXPECT_TRUE(MoveToApplications::offerIfNeeded(services(c.running)));
        ASSERT_EQ(moved.size(), 1U);
        EXPECT_EQ(moved[0].first, c.running);
        EXPECT_EQ(moved[0].second, c.plan);
        EXPECT_EQ(relaunched, std::vector<Path>{c.plan.destination});
    }
    EXPECT_EQ(terminations, 3);
}

TEST_F(MoveFixture, AFailedMoveIsToldWithItsReasonAndTheApplicationStays) {
    answer = Alert::firstButton;
    moveFailure = Failure::Kind::signature;
    auto live = services(app.temp.path() / "home/Downloads/Moorlane.app");
    live.showFailure = MoveToApplications::Services::system(manager).showFailure;
    EXPECT_FALSE(MoveToApplications::offerIfNeeded(live));
    EXPECT_TRUE(relaunched.empty());
    EXPECT_EQ(terminations, 0);
    const auto dialogs = app.desktop->log().calls("dialogs");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().arguments,
              (std::vector<std::string>{
                  "Moorlane could not be moved to the Applications folder.",
                  "Drag Moorlane into the Applications folder in the Finder instead. (macOS "
                  "says: The copy could not be verified.)",
                  "OK"}));
}

TEST_F(MoveFixture, TheLiveApplicationIsNeverOfferedTheMove) {
    EXPECT_FALSE(MoveToApplications::offerIfNeeded(MoveToApplications::Services::system(manager)));
    EXPECT_TRUE(app.desktop->log().calls("dialogs").empty());
    // Nor would a copy ever pass as verified: there is no code signing here.
    EXPECT_FALSE(MoveToApplications::hasSameSignature(app.temp.path()));
}

TEST_F(MoveFixture, AFreshInstallLeavesTheCopyInPlaceAndTheOriginalInTheTrash) {
    const Path source = bundle(app.temp.path() / "home/Downloads/Moorlane.app", identifier, "new");
    const Plan plan{systemApplications() / "Moorlane.app", true};
    MoveToApplications::move(source, plan, install(*app.record->files));
    EXPECT_EQ(contentsOf(plan.destination / "Contents/MacOS/marker"), "new");
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_EQ(contentsOf(trashFiles() / "Moorlane.app/Contents/MacOS/marker"), "new");
    expectNoStaging(systemApplications());
}

TEST_F(MoveFixture, AnOlderCopyOfTheSameApplicationGoesToTheTrash) {
    const Path source = bundle(app.temp.path() / "home/Downloads/Moorlane.app", identifier, "new");
    bundle(systemApplications() / "Moorlane.app", identifier, "old");
    const Plan plan{systemApplications() / "Moorlane.app", false};
    MoveToApplications::move(source, plan, install(*app.record->files));
    EXPECT_EQ(contentsOf(plan.destination / "Contents/MacOS/marker"), "new");
    EXPECT_EQ(contentsOf(trashFiles() / "Moorlane.app/Contents/MacOS/marker"), "old");
    // Not removing the original: it stays.
    EXPECT_EQ(contentsOf(source / "Contents/MacOS/marker"), "new");
    expectNoStaging(systemApplications());
}

TEST_F(MoveFixture, RefusedCopiesLeaveTheDestinationUntouched) {
    const struct {
        const char *name;
        std::optional<std::string> existingID;
        bool valid;
        Failure::Kind kind;
        const char *text;
    } cases[] = {
        {"another edition", "com.example.Other", true, Failure::Kind::otherEdition,
         "The Applications folder already contains another edition of Moorlane. It stays "
         "unchanged."},
        // A missing identifier matches only a missing one.
        {"no identifier", std::nullopt, true, Failure::Kind::otherEdition,
         "The Applications folder already contains another edition of Moorlane. It stays "
         "unchanged."},
        {"unverified", identifier, false, Failure::Kind::signature,
         "The copy could not be verified."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::TemporaryFolder fresh;
        const Path source = fresh.path() / "Downloads/Moorlane.app";
        fresh.write("Downloads/Moorlane.app/Contents/Info.json",
                    std::string("{\"CFBundleIdentifier\": \"") + identifier + "\"}");
        const Path destination = fresh.path() / "Applications/Moorlane.app";
        fresh.write("Applications/Moorlane.app/Contents/MacOS/marker", "theirs");
        if (c.existingID) {
            fresh.write("Applications/Moorlane.app/Contents/Info.json",
                        "{\"CFBundleIdentifier\": \"" + *c.existingID + "\"}");
        }
        valid = c.valid;
        try {
            MoveToApplications::move(source, {destination, true}, install(*app.record->files));
            ADD_FAILURE() << "installed";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.kind(), c.kind);
            EXPECT_STREQ(failure.what(), c.text);
        }
        EXPECT_EQ(contentsOf(destination / "Contents/MacOS/marker"), "theirs");
        EXPECT_TRUE(std::filesystem::exists(source));
        expectNoStaging(fresh.path() / "Applications");
    }
}

TEST_F(MoveFixture, AFailedInstallOrTrashPutsThePreviousCopyBack) {
    for (const bool failInstall : {true, false}) {
        SCOPED_TRACE(failInstall ? "install fails" : "Trash fails");
        const platform::TemporaryFolder fresh;
        fresh.write("Downloads/Moorlane.app/Contents/MacOS/marker", "new");
        fresh.write("Downloads/Moorlane.app/Contents/Info.json",
                    std::string("{\"CFBundleIdentifier\": \"") + identifier + "\"}");
        fresh.write("Applications/Moorlane.app/Contents/MacOS/marker", "old");
        fresh.write("Applications/Moorlane.app/Contents/Info.json",
                    std::string("{\"CFBundleIdentifier\": \"") + identifier + "\"}");
        const Path destination = fresh.path() / "Applications/Moorlane.app";
        platform::sim::FaultyFiles files;
        if (failInstall) {
            // Only the rename of the staged copy onto the destination.
            files.failNext(platform::sim::FileOp::renameNoReplace, "*-install-*-0/Moorlane.app",
                           EIO);
        }
        trashFails = !failInstall;
        EXPECT_THROW(MoveToApplications::move(fresh.path() / "Downloads/Moorlane.app",
                                              {destination, false}, install(files)),
                     Failure);
        EXPECT_EQ(contentsOf(destination / "Contents/MacOS/marker"), "old");
        expectNoStaging(fresh.path() / "Applications");
    }
}

TEST_F(MoveFixture, QuarantineIsReleasedAndItemsWithoutItAreFine) {
    const Path source = bundle(app.temp.path() / "home/Downloads/Moorlane.app", identifier, "new");
    const Path marker = source / "Contents/MacOS/marker";
    const std::string attribute(MoveToApplications::quarantineAttribute);
    const bool supported = ::lsetxattr(marker.c_str(), attribute.c_str(), "0081", 4, 0) == 0;
    MoveToApplications::releaseFromQuarantine(*app.record->files, source);
    if (supported) {
        char value[16];
        EXPECT_LT(::lgetxattr(marker.c_str(), attribute.c_str(), value, sizeof value), 0);
        EXPECT_EQ(errno, ENODATA);
    }
    // Again, now that nothing carries it.
    EXPECT_NO_THROW(MoveToApplications::releaseFromQuarantine(*app.record->files, source));
}

TEST_F(MoveFixture, TheRelaunchProcessWaitsOnItsClockAndOpensAtMostThreeTimes) {
    const struct {
        const char *name;
        double processEndsAt;
        int opensFailing;
        int status;
        int opens;
        double endsAt;
        const char *logged;
    } cases[] = {
        {"ended already", 0, 0, 0, 1, 0.0, nullptr},
        // Polls every 0.2 s: the end at 1.1 s is seen at 1.2 s.
        {"ends after a while", 1.1, 0, 0, 1, 1.2, nullptr},
        {"opens on the third try", 0, 2, 0, 3, 2.0, nullptr},
        {"never opens", 0, 3, 2, 3, 3.0, "Relaunch: opening /Applications/Moorlane.app failed"},
        // 150 polls of 0.2 s, then it gives up without opening.
        {"still running", 1e9, 0, 1, 0, 30.0,
         "Relaunch: process 42 still running after 30 s; not opening /Applications/Moorlane.app"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted in steps of 0.1 s so that the sum is exact.
        long long tenths = 0;
        int opens = 0;
        std::vector<std::string> lines;
        const RelaunchWait wait{
            .pid = 42,
            .bundle = "/Applications/Moorlane.app",
            .seconds = 30,
            .isAlive = [&](std::int32_t pid) { return pid == 42 && tenths < c.processEndsAt * 10; },
            .open = [&](const Path &) { return ++opens > c.opensFailing; },
            .sleep = [&](double seconds) { tenths += std::llround(seconds * 10); },
            .log = [&](const std::string &line) { lines.push_back(line); },
        };
        EXPECT_EQ(wait.run(), c.status);
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(tenths, std::llround(c.endsAt * 10));
        EXPECT_EQ(lines,
                  c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
}

TEST_F(MoveFixture, TheRelaunchStartsThisExecutableAsTheWaitingProcess) {
    MoveToApplications::relaunch("/Applications/Moorlane.app");
    const auto started = app.desktop->log().calls("processes");
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back().name, "spawnDetached");
    const std::vector<std::string> expected{"/Applications/Moorlane.app/Contents/MacOS/moorlane",
                                            "moorlane",
                                            "relaunch-moved",
                                            "400",
                                            "/Applications/Moorlane.app",
                                            "30"};
    EXPECT_EQ(started.back().arguments, expected);
    // What the process entry recognises as its request.
    EXPECT_TRUE(MoveToApplications::isRelaunchRequest(
        std::vector<std::string>(expected.begin() + 1, expected.end())));
}

TEST_F(MoveFixture, TheRelaunchRequestIsRecognisedOnlyInItsOwnForm) {
    const std::vector<std::string> good{"moorlane", "relaunch-moved", "42", "/Applications/M.app",
                                        "30"};
    EXPECT_TRUE(MoveToApplications::isRelaunchRequest(good));
    EXPECT_FALSE(MoveToApplications::isRelaunchRequest(std::vector<std::string>{"moorlane"}));
    EXPECT_FALSE(MoveToApplications::isRelaunchRequest(
        std::vector<std::string>{"moorlane", "state", "42", "/a", "30"}));
    for (const auto &bad :
         {std::vector<std::string>{"m", "relaunch-moved", "x", "/a.app", "30"},
          std::vector<std::string>{"m", "relaunch-moved", "0", "/a.app", "30"},
          std::vector<std::string>{"m", "relaunch-moved", "42", "a.app", "30"},
          std::vector<std::string>{"m", "relaunch-moved", "42", "/a.app", "-1"},
          std::vector<std::string>{"m", "relaunch-moved", "42", "/a.app", "99999"}}) {
        EXPECT_EQ(MoveToApplications::runRelaunch(bad), 2);
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

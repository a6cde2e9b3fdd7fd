/*
 * Runs exclusive access to settings folders against real folders and locks in a temporary
 * directory, while waiting happens on a virtual clock. The fixture's lock() runs a step under the
 * locks, probes from inside it that the folders are taken, and returns the records the step was
 * given. A lock taken directly through FileLock plays the rival writer and holds its folder as
 * long as that object lives. Failures become comparable values, and descriptors are counted before
 * and after, so a lock let go with its descriptor left open still shows.
 */
#include "core/store/SettingsFileLock.h"

#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/sim/FaultyFiles.h"
#include "platform/sim/VirtualTime.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::FileLock;
using platform::TemporaryFolder;
using platform::sim::FileOp;
using Failure = SettingsFileLock::Failure;
using LockedFolder = SettingsFileLock::LockedFolder;

// The directory iterator has a descriptor of its own open while it counts, so the result is one
// too high. That cancels out as long as two results of this function are compared with each other.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto &entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Whether someone holds the folder's lock, asked the way another writer would.
bool isHeld(const Path &folder) {
    // When the attempt succeeds, the lock lives in this local and is let go on return, so asking
    // leaves a free folder free.
    auto taken = FileLock::tryExclusiveFolder(folder);
    const auto *error = std::get_if<FileLock::Error>(&taken);
    // An error other than busy, such as a folder that does not exist, answers nothing about a
    // holder. It is thrown so that it cannot pass for "held".
    if (error != nullptr && error->failure != FileLock::Failure::busy) {
        throw std::runtime_error("cannot ask for the lock of " + folder.native());
    }
    return error != nullptr;
}

// Gives nullopt when the call returns normally. An exception of another type passes through to the
// test, which is why the failures to create a folder are caught by hand further down.
std::optional<Failure> failureOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const Failure &failure) {
        return failure;
    }
    return std::nullopt;
}

// Files whose canonicalPath leaves paths ending in "alias" unresolved: two
// texts for one folder, as a bind mount gives.
class AliasingFiles final : public ForwardingFiles {
  public:
    using ForwardingFiles::ForwardingFiles;
    Result<Path> canonicalPath(const Path &path) const override {
        if (path.filename() == "alias") {
            return path;
        }
        return inner_.canonicalPath(path);
    }
};

class SettingsFileLockTest : public ::testing::Test {
  protected:
    platform::FileIdentity identityOf(const Path &path) const {
        return static_cast<const platform::Files &>(real).facts(path)->identity;
    }
    // Locks the folders and gives what the step saw, checking meanwhile that
    // every given folder is held.
    std::vector<LockedFolder> lock(const std::vector<Path> &folders, double timeout = 0,
                                   bool creatingMissing = false) {
        // The step returns its argument, so the records outlive the locks and can be compared
        // afterwards. The checks inside use EXPECT because ASSERT returns without a value, which
        // does not compile in a lambda that returns one.
        return SettingsFileLock::withExclusiveAccessToFolders(
            services, folders, creatingMissing, timeout,
            [&](const std::vector<LockedFolder> &seen) {
                for (const Path &folder : folders) {
                    EXPECT_TRUE(isHeld(folder)) << folder;
                }
                return seen;
            });
    }

    TemporaryFolder temp;
    platform::LinuxFiles real;
    // Armed failures reach just the code that works through services. identityOf() asks the real
    // files and isHeld() goes straight to FileLock, so neither can use up a failure meant for the
    // code under test.
    platform::sim::FaultyFiles files{real};
    platform::sim::VirtualTime time;
    platform::LinuxProcesses processes;
    // Refers to the members above, which are initialized in the order of their declaration, so it
    // has to stay below them.
    SettingsFileLock::Services services{files, time.clock(), time.queues(), processes};
};

TEST_F(SettingsFileLockTest, FoldersLockInInodeOrderAndAreSeenInTheCallersOrder) {
    Path low = temp.folder("a");
    Path high = temp.folder("b");
    // The order of creation does not settle the order of the inode numbers, so the names are
    // swapped until low really has the smaller one.
    if (identityOf(high).inode < identityOf(low).inode) {
        std::swap(low, high);
    }
    const std::size_t descriptors = openDescriptors();

    const auto seen = lock({high, low});

    const auto lowID = identityOf(low);
    const auto highID = identityOf(high);
    ASSERT_EQ(lowID.device, highID.device);
    // The last field is the place in the locking order, while the list keeps the caller's order.
    // With inodes 40 and 41, the call with 41 first gives 41 with place 1, then 40 with place 0.
    EXPECT_EQ(seen, (std::vector<LockedFolder>{{high, highID.device, highID.inode, 1},
                                               {low, lowID.device, lowID.inode, 0}}));
    EXPECT_FALSE(isHeld(low));
    EXPECT_FALSE(isHeld(high));
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(SettingsFileLockTest, OneFolderReachedSeveralWaysIsLockedOnce) {
    const Path folder = temp.folder("Moorlane");
    const Path linked = temp.link("linked", folder.native());
    const auto id = identityOf(folder);
    const LockedFolder entry{folder, id.device, id.inode, 0};

    // Three texts give three equal records with place 0. If the folder were locked once per text,
    // the second attempt would meet the first one's lock and end as busy.
    EXPECT_EQ(lock({folder, linked, temp / "Moorlane/../linked/."}),
              (std::vector<LockedFolder>{entry, entry, entry}));
}

TEST_F(SettingsFileLockTest, TwoPathTextsOfOneFolderShareItsLock) {
    const Path folder = temp.folder("Moorlane");
    const Path alias = temp.link("alias", folder.native());
    AliasingFiles aliasing(real);
    const auto id = identityOf(folder);
    // "Moorlane" sorts before "alias", so its text is the one kept.
    const LockedFolder entry{folder, id.device, id.inode, 0};

    // The two texts stay different here, so just the device and inode can show that they are one
    // folder.
    const auto seen = SettingsFileLock::withExclusiveAccessToFolders(
        {aliasing, time.clock(), time.queues(), processes}, {folder, alias}, false, 0,
        [](const std::vector<LockedFolder> &seen) { return seen; });
    EXPECT_EQ(seen, (std::vector<LockedFolder>{entry, entry}));
}

TEST_F(SettingsFileLockTest, FilesLockTheFolderOfTheirLinkTarget) {
    const Path config = temp.folder("config/Moorlane");
    const Path dotfiles = temp.folder("dotfiles");
    temp.write("dotfiles/m.json", "{}");
    // The target is relative to config/Moorlane, so two steps up lead to the temporary root and
    // the file's folder is dotfiles. That is the folder to be held, not the one the link lies in.
    const Path settings =
        temp.link("config/Moorlane/settings.tabs-v4.json", "../../dotfiles/m.json");
    const Path missing = temp / "fresh/Moorlane/settings.json";

    bool ran = false;
    SettingsFileLock::withExclusiveAccess(services, {settings, missing}, 0, [&] {
        ran = true;
        EXPECT_TRUE(isHeld(dotfiles));
        EXPECT_FALSE(isHeld(config));
        EXPECT_TRUE(isHeld(missing.parent_path()));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(platform::modeOf(missing.parent_path()), 0700u);
    EXPECT_FALSE(isHeld(dotfiles));

    const int answer =
        SettingsFileLock::withExclusiveAccess(services, settings, 0, [] { return 7; });
    EXPECT_EQ(answer, 7);
}

TEST_F(SettingsFileLockTest, AHeldFolderIsBusyAtTheDeadlineOnVirtualTime) {
    const Path folder = temp.folder("Moorlane");
    auto holder = FileLock::tryExclusiveFolder(folder);
    ASSERT_TRUE(std::holds_alternative<FileLock>(holder));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Seconds against nanoseconds: 0.05 s is 50,000,000 ns. Negative and non-finite timeouts wait
    // no time at all.
    const struct {
        double timeout;
        std::int64_t waited;
    } cases[] = {{0.05, 50'000'000}, {0, 0}, {-3, 0}, {nan, 0}, {inf, 0}, {-inf, 0}};
    for (const auto &c : cases) {
        const std::int64_t start = time.nowNanoseconds();
        bool ran = false;
        EXPECT_EQ(failureOf([&] {
                      SettingsFileLock::withExclusiveAccessToFolders(
                          services, {folder}, false, c.timeout, [&](const auto &) { ran = true; });
                  }),
                  Failure::busy())
            << c.timeout;
        EXPECT_FALSE(ran);
        EXPECT_EQ(time.nowNanoseconds() - start, c.waited) << c.timeout;
    }
}

TEST_F(SettingsFileLockTest, ATimeOutThatIsNotFiniteIsBusyEvenWhenNobodyHoldsTheLock) {
    const Path folder = temp.folder("Moorlane");
    for (double timeout :
         {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(failureOf([&] { lock({folder}, timeout); }), Failure::busy());
        EXPECT_EQ(failureOf([&] { lock({}, timeout); }), Failure::busy());
    }
    EXPECT_FALSE(isHeld(folder));
    // Negative counts as 0: one attempt, which succeeds on a free folder.
    EXPECT_EQ(lock({folder}, -1).size(), 1u);
    EXPECT_TRUE(lock({}, 0).empty());
}

TEST_F(SettingsFileLockTest, AWaitEndsWhenTheHolderLetsGo) {
    const Path folder = temp.folder("Moorlane");
    std::optional<FileLock::Taken> holder = FileLock::tryExclusiveFolder(folder);
    const std::int64_t start = time.nowNanoseconds();
    time.mainLoop().postAfter(0.025, [&] { holder.reset(); });

    EXPECT_EQ(lock({folder}, 1.0).size(), 1u);
    // The holder lets go at 25 ms but the wait ends at 30 ms, since a release is noticed at the
    // next attempt. Attempts 10 ms apart fail at 10 and 20 and succeed at 30.
    EXPECT_EQ(time.nowNanoseconds() - start, 30'000'000);
}

TEST_F(SettingsFileLockTest, ABusySecondFolderReleasesTheFirst) {
    Path first = temp.folder("a");
    Path second = temp.folder("b");
    if (identityOf(second).inode < identityOf(first).inode) {
        std::swap(first, second);
    }
    auto holder = FileLock::tryExclusiveFolder(second);
    // Counted after the holder is taken, so its descriptor is in both counts and a difference can
    // come just from the failed call.
    const std::size_t descriptors = openDescriptors();

    EXPECT_EQ(failureOf([&] { lock({second, first}, 0.02); }), Failure::busy());
    EXPECT_FALSE(isHeld(first));
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(SettingsFileLockTest, TheStepsErrorPassesAfterTheRelease) {
    const Path folder = temp.folder("Moorlane");
    const std::size_t descriptors = openDescriptors();
    try {
        // The explicit int makes this a step that returns a value; a lambda that does nothing but
        // throw would otherwise return void.
        SettingsFileLock::withExclusiveAccess(services, folder / "settings.json", 0, []() -> int {
            throw std::runtime_error("step failed");
        });
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "step failed");
    }
    EXPECT_FALSE(isHeld(folder));
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(SettingsFileLockTest, MissingFoldersAndFilesInPlaceOfFolders) {
    const Path missing = temp / "x/y/Moorlane";
    EXPECT_EQ(failureOf([&] { lock({missing}); }), Failure::unavailable(ENOENT));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(lock({missing}, 0, true).size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(missing));

    const Path file = temp.write("plain", "x");
    EXPECT_EQ(failureOf([&] { lock({file}); }), Failure::unavailable(ENOTDIR));
    try {
        lock({file}, 0, true);
        ADD_FAILURE() << "no error";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code().value(), ENOTDIR);
    }
}

TEST_F(SettingsFileLockTest, FailedCallsLeaveNothingOpenOrHeld) {
    const Path a = temp.folder("a");
    const Path b = temp.folder("b");
    const struct {
        FileOp op;
        int code;
    } cases[] = {
        {FileOp::canonicalPath, EACCES}, {FileOp::openFolder, EMFILE}, {FileOp::openedFacts, EIO}};
    const std::size_t descriptors = openDescriptors();
    for (const auto &c : cases) {
        // The pattern lets folder a through and fails the next such call for b, so a call that
        // already has a in hand must give it back.
        files.failNext(c.op, "*/b", c.code);
        EXPECT_EQ(failureOf([&] {
                      lock({a, b}, 0, true);
                  }),
                  Failure::unavailable(c.code))
            << static_cast<int>(c.op);
        EXPECT_EQ(openDescriptors(), descriptors);
        EXPECT_FALSE(isHeld(a));
    }

    files.failNext(FileOp::makeFolder, "*/b", EROFS);
    try {
        lock({a, b}, 0, true);
        ADD_FAILURE() << "no error";
    } catch (const std::system_error &error) {
        EXPECT_EQ(error.code().value(), EROFS);
    }
    // Three failures from the loop and one from makeFolder. The count proves that each armed
    // failure was really met.
    EXPECT_EQ(files.injectedFailures(), 4u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

/*
 * Takes, refuses, waits for and releases exclusive locks on real files and folders in a temporary
 * folder. Every attempt yields a variant that holds either the lock or an error, and the two
 * helpers below read the error side. A lock belongs to the object that took it, so two attempts in
 * one process compete just as two processes would, and destroying the holder frees the file. The
 * waiting tests run on virtual time and can check elapsed nanoseconds exactly; the last one uses
 * the real clock and checks a range.
 */
#include "platform/files/FileLock.h"

#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxQueues.h"
#include "platform/sim/VirtualTime.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <optional>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

// A lock that was taken makes get_if return null, so success counts as not busy. Both the failure
// kind and the errno must match, which keeps an opening failure from passing as contention.
bool isBusy(const FileLock::Taken &taken) {
    const auto *error = std::get_if<FileLock::Error>(&taken);
    return error != nullptr && error->failure == FileLock::Failure::busy &&
           error->code == EWOULDBLOCK;
}

// Copies the error out, or gives nothing when the attempt took the lock.
std::optional<FileLock::Error> errorOf(const FileLock::Taken &taken) {
    if (const auto *error = std::get_if<FileLock::Error>(&taken)) {
        return *error;
    }
    return std::nullopt;
}

class FileLockTest : public ::testing::Test {
  protected:
    TemporaryFolder temp;
    // Must stay below `temp`: members are initialised in the order they are declared, and this
    // path is built from the folder.
    const Path lockFile = temp / "writer.lock";
    sim::VirtualTime time;
};

TEST_F(FileLockTest, TwoOpensInOneProcessExcludeEachOther) {
    // Under this umask a plain create with 0600 would leave 0400. The mode check below therefore
    // shows that the requested mode is applied in spite of the umask.
    ScopedUmask unusual(0277);
    auto first = FileLock::tryExclusive(lockFile, 0600);
    ASSERT_TRUE(std::holds_alternative<FileLock>(first));
    EXPECT_TRUE(std::get<FileLock>(first).isLocked());
    EXPECT_EQ(modeOf(lockFile), 0600u);
    EXPECT_TRUE(isBusy(FileLock::tryExclusive(lockFile, 0600)));

    // Gives up the lock but keeps the object, so `first` is still there to be destroyed later,
    // while `second` holds the lock.
    std::get<FileLock>(first).unlock();
    auto second = FileLock::tryExclusive(lockFile, 0600);
    ASSERT_TRUE(std::holds_alternative<FileLock>(second));
    EXPECT_TRUE(isBusy(FileLock::tryExclusive(lockFile, 0600)));
    first = FileLock::Error{}; // closes the first descriptor: nothing changes
    EXPECT_TRUE(isBusy(FileLock::tryExclusive(lockFile, 0600)));
    second = FileLock::Error{}; // destruction releases
    // The lock taken here lives in a temporary and is gone again at the end of the statement.
    EXPECT_TRUE(std::holds_alternative<FileLock>(FileLock::tryExclusive(lockFile, 0600)));
}

TEST_F(FileLockTest, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
    auto held = FileLock::tryExclusive(lockFile, 0600);
    ASSERT_TRUE(std::holds_alternative<FileLock>(held));
    // What drops a classic fcntl lock: any close of the same file.
    const int other = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(close(other), 0);
    EXPECT_TRUE(isBusy(FileLock::tryExclusive(lockFile, 0600)));
}

TEST_F(FileLockTest, FoldersLockOnTheirOwnDescriptor) {
    const Path folder = temp.folder("Moorlane");
    auto held = FileLock::tryExclusiveFolder(folder);
    ASSERT_TRUE(std::holds_alternative<FileLock>(held));
    EXPECT_TRUE(isBusy(FileLock::tryExclusiveFolder(folder)));
    // The same folder through a link is the same lock.
    const Path link = temp.link("linked", folder.native());
    EXPECT_TRUE(isBusy(FileLock::tryExclusiveFolder(link)));

    LinuxFiles files;
    // Compares the identity seen through the lock with the one looked up by path: both must name
    // the same folder.
    const Files &facts = files;
    EXPECT_EQ(std::get<FileLock>(held).identity(), facts.facts(folder)->identity);
}

TEST_F(FileLockTest, OpeningFailuresAreUnavailableWithTheirErrno) {
    // The link's target exists, so ELOOP can only come from refusing to follow the link, not from
    // a missing file.
    temp.write("real", "x");
    temp.link("link.lock", (temp / "real").native());
    temp.write("file", "x");
    struct Case {
        FileLock::Taken taken;
        int code;
    };
    // The attempts run while this array is being filled, so the files above have to exist first.
    Case cases[] = {
        {FileLock::tryExclusive(temp / "missing/a.lock", 0600), ENOENT},
        {FileLock::tryExclusive(temp / "link.lock", 0600), ELOOP},
        {FileLock::tryExclusiveFolder(temp / "missing"), ENOENT},
        {FileLock::tryExclusiveFolder(temp / "file"), ENOTDIR},
    };
    for (const Case &c : cases) {
        const auto error = errorOf(c.taken);
        ASSERT_TRUE(error.has_value()) << c.code;
        EXPECT_EQ(error->failure, FileLock::Failure::unavailable);
        EXPECT_EQ(error->code, c.code);
    }
}

TEST_F(FileLockTest, AcquireWaitsInTenMillisecondStepsUntilItsDeadline) {
    auto holder = FileLock::tryExclusive(lockFile, 0600);
    ASSERT_TRUE(std::holds_alternative<FileLock>(holder));
    const std::int64_t start = time.nowNanoseconds();
    EXPECT_TRUE(isBusy(FileLock::acquire(lockFile, 0.05, time.clock(), time.queues())));
    // The holder never lets go, so the wait runs to its end: 0.05 s is exactly 50,000,000 ns, with
    // no step beyond the deadline.
    EXPECT_EQ(time.nowNanoseconds() - start, 50'000'000);
}

TEST_F(FileLockTest, AZeroOrNegativeTimeOutMakesOneAttempt) {
    auto holder = FileLock::tryExclusive(lockFile, 0600);
    const std::int64_t start = time.nowNanoseconds();
    for (double timeout : {0.0, -3.0}) {
        EXPECT_TRUE(isBusy(FileLock::acquire(lockFile, timeout, time.clock(), time.queues())));
        EXPECT_EQ(time.nowNanoseconds(), start) << timeout;
    }
    // With the file free again, the single attempt that a negative time-out allows is enough to
    // succeed.
    holder = FileLock::Error{};
    auto free = FileLock::acquire(lockFile, -3.0, time.clock(), time.queues());
    EXPECT_TRUE(std::holds_alternative<FileLock>(free));
}

TEST_F(FileLockTest, ATimeOutThatIsNotFiniteIsBusyWithoutTrying) {
    // Nobody holds the lock here, so busy is the answer to the time-out itself. NaN needs its own
    // case because every ordered comparison with it is false.
    for (double timeout : {double(INFINITY), std::nan("")}) {
        EXPECT_TRUE(isBusy(FileLock::acquire(lockFile, timeout, time.clock(), time.queues())));
        EXPECT_FALSE(std::filesystem::exists(lockFile)) << "it tried: the lock file was made";
    }
}

TEST_F(FileLockTest, AcquireTakesTheLockOnceTheHolderLetsGo) {
    // Wrapped in an optional so that the callback can destroy the lock, and thereby release it,
    // with reset().
    std::optional<FileLock::Taken> holder = FileLock::tryExclusive(lockFile, 0600);
    ASSERT_TRUE(std::holds_alternative<FileLock>(*holder));
    const std::int64_t start = time.nowNanoseconds();
    // Posted before acquire(), which does not return to this thread until it has an answer. At 25
    // ms the release falls between the attempts at 20 and 30 ms.
    time.mainLoop().postAfter(0.025, [&] { holder.reset(); });
    auto taken = FileLock::acquire(lockFile, 1.0, time.clock(), time.queues());
    ASSERT_TRUE(std::holds_alternative<FileLock>(taken));
    // Attempts at 0, 10, 20 and 30 ms: the one after the release wins.
    EXPECT_EQ(time.nowNanoseconds() - start, 30'000'000);
}

TEST_F(FileLockTest, AnOpenedLockIsTakenLaterOnTheSameDescriptor) {
    const Path folder = temp.folder("configuration-backups");
    auto opened = FileLock::openFolder(folder);
    ASSERT_TRUE(std::holds_alternative<FileLock>(opened));
    FileLock &lock = std::get<FileLock>(opened);
    EXPECT_FALSE(lock.isLocked());
    // Succeeds because opening alone locks nothing, and the temporary frees the folder again
    // before the next line needs it.
    EXPECT_TRUE(std::holds_alternative<FileLock>(FileLock::tryExclusiveFolder(folder)));
    // The deadline is already now, yet one attempt is still made. An empty result means success,
    // since these calls return only an error.
    EXPECT_FALSE(lock.lockBefore(time.now(), time.clock(), time.queues()).has_value());
    EXPECT_TRUE(lock.isLocked());
    EXPECT_FALSE(lock.tryLock().has_value()); // already held: nothing to do
    EXPECT_TRUE(isBusy(FileLock::tryExclusiveFolder(folder)));
}

TEST_F(FileLockTest, RealClockAcquireGivesUpAfterItsTimeOut) {
    LinuxClock clock;
    LinuxQueues queues;
    auto holder = FileLock::tryExclusive(lockFile, 0600);
    const double start = clock.monotonic();
    EXPECT_TRUE(isBusy(FileLock::acquire(lockFile, 0.03, clock, queues)));
    const double waited = clock.monotonic() - start;
    // The lower bound is strict because giving up early would be wrong; the upper one is wide to
    // allow for a busy machine.
    EXPECT_GE(waited, 0.03);
    EXPECT_LT(waited, 2.0);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform

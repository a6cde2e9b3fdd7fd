/*
 * Decides whether this process may run as the user's one instance, by combining a lock file with a
 * look at the running processes. acquire searches for another instance, takes the lock, writes its
 * owner record, searches once more and only then keeps the lease that later calls and release rely
 * on. When the lock is taken, the holder's record is read and believed only if a live process
 * matches it. The pure rules take plain values, and the system is reached through the Services
 * functions, with system() supplying the live ones.
 */
#include "Moorlane/shell/InstanceGuard.h"

#include "control/cli/DockControlMain.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SystemEnvironment.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"
#include "platform/system/AppBundle.h"
#include "platform/system/Processes.h"
#include "platform/system/StandardPaths.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace moorlane {

namespace {

SystemError errnoError(int code) { return SystemError::fromErrno(code); }

// The descriptor must name a regular file of the real user with one link and no permission for
// group or others: anything else may be read or swapped by someone else.
std::optional<SystemError> validate(int fd) {
    // Asks about the open descriptor and not the path, so the answer concerns the very file that
    // will be locked and read, even if the path has since come to name another.
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        return errnoError(errno);
    }
    // Mode 0600 passes because 0600 & 077 is 0; 0640 leaves 040 and is refused. A file already
    // removed has no links and fails too. Each mismatch is reported as a plain access error.
    if (!S_ISREG(status.st_mode) || status.st_uid != getuid() || status.st_nlink != 1 ||
        (status.st_mode & 077) != 0) {
        return errnoError(EACCES);
    }
    return std::nullopt;
}

// No bundle, a missing key and a value that is not a string all give nothing, so callers need only
// one fallback.
std::optional<std::string> textInfo(platform::AppBundle *bundle, std::string_view key) {
    if (bundle == nullptr) {
        return std::nullopt;
    }
    const auto value = bundle->info(key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::string ownBundleIdentifier(platform::Platform &platform) {
    return textInfo(platform.bundle.get(), "CFBundleIdentifier")
        .value_or(std::string(InstanceGuard::fallbackIdentifier));
}

// Another process as the guard sees it. A process's bundle cannot be asked on this system:
// one running the application's executable is of this application's own bundle. When it
// finished launching cannot be told either, so of two instances the earlier start wins.
std::optional<InstanceGuard::RunningInstance> seenProcess(platform::Platform &platform,
                                                          std::int32_t pid) {
    platform::Processes &processes = *platform.processes;
    // Zero and negative numbers name no single process, so they are turned away before the system
    // is asked.
    if (pid <= 0 || !processes.isAlive(pid)) {
        return std::nullopt;
    }
    InstanceGuard::RunningInstance seen;
    seen.pid = pid;
    // If the executable cannot be read, the name and bundle stay unset, and the rules that compare
    // them do not match this process. The arguments are not filled in here.
    if (const auto executable = processes.executable(pid)) {
        seen.executableName = executable->filename().string();
    }
    if (seen.executableName == InstanceGuard::executableName()) {
        seen.bundleIdentifier = ownBundleIdentifier(platform);
    }
    seen.launchDate = processes.startTime(pid);
    return seen;
}

} // namespace

// ---- Owner record ----

std::string InstanceGuard::Owner::encoded() const {
    nlohmann::json record = nlohmann::json::object();
    record["pid"] = pid;
    record["bundleIdentifier"] = bundleIdentifier;
    record["channel"] = channel;
    // nlohmann would write null for these.
    record["startedAt"] = std::isfinite(startedAt) ? startedAt : 0.0;
    // Writes compact text. Invalid UTF-8 in a field is replaced; the default handler would throw.
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<InstanceGuard::Owner> InstanceGuard::Owner::decode(std::string_view bytes) {
    // With exceptions off, malformed input gives a discarded value, which is no object and so
    // falls out at the next check.
    const nlohmann::json record = nlohmann::json::parse(bytes, nullptr, false);
    if (!record.is_object()) {
        return std::nullopt;
    }
    const auto pid = record.find("pid");
    const auto bundle = record.find("bundleIdentifier");
    const auto channel = record.find("channel");
    const auto started = record.find("startedAt");
    // All four fields must be present with the right kind of value; further fields are ignored.
    if (pid == record.end() || bundle == record.end() || channel == record.end() ||
        started == record.end() || !bundle->is_string() || !channel->is_string() ||
        !started->is_number()) {
        return std::nullopt;
    }
    std::int64_t wide = 0;
    if (pid->is_number_integer()) {
        wide = pid->get<std::int64_t>();
    } else if (pid->is_number_unsigned()) {
        if (pid->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        wide = static_cast<std::int64_t>(pid->get<std::uint64_t>());
    } else {
        return std::nullopt;
    }
    // Checked before narrowing: 4294967301 would otherwise become pid 5 and point at an unrelated
    // process.
    if (wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return Owner{static_cast<std::int32_t>(wide), bundle->get<std::string>(),
                 channel->get<std::string>(), started->get<double>()};
}

// ---- Pure rules ----

std::string_view InstanceGuard::executableName() { return SystemEnvironment::executableName; }

bool InstanceGuard::isFamily(std::string_view bundleIdentifier) {
    return FamilyOpens::isFamily(bundleIdentifier);
}

bool InstanceGuard::isApplicationStart(const std::vector<std::string> &arguments) {
    return DockControlMain::classify(arguments).kind == DockControlMain::Invocation::Kind::app;
}

std::optional<std::vector<std::string>>
InstanceGuard::parseArguments(std::span<const std::uint8_t> block, std::size_t size) {
    // There must be something after the four count bytes, and the stated size may not reach past
    // the block.
    if (size <= 4 || block.size() < size) {
        return std::nullopt;
    }
    std::int32_t count = 0;
    // Copied because the block need not be aligned for an integer; the bytes are taken in the
    // machine's own order.
    std::memcpy(&count, block.data(), sizeof count);
    // A count outside the range is refused before it can steer the loop below.
    if (count <= 0 || count > maxArgumentCount) {
        return std::nullopt;
    }
    std::size_t at = 4;
    // The executable path, then the padding after it.
    while (at < size && block[at] != 0) {
        ++at;
    }
    while (at < size && block[at] == 0) {
        ++at;
    }
    if (at >= size) {
        return std::nullopt;
    }
    std::vector<std::string> arguments;
    // Stops at the stated count and leaves whatever follows unread. With count 2 and the bytes
    // "/a", two zeros, "/a", zero, "-v", zero, the path and padding are skipped and the result is
    // "/a" and "-v".
    while (arguments.size() < static_cast<std::size_t>(count) && at < size) {
        const auto *start = block.data() + at;
        // The search is limited to the remaining bytes. A last string without its terminator makes
        // the whole block invalid, so no cut argument is returned.
        const auto *end = static_cast<const std::uint8_t *>(std::memchr(start, 0, size - at));
        if (end == nullptr) {
            return std::nullopt;
        }
        const auto length = static_cast<std::size_t>(end - start);
        arguments.push_back(
            unicode::repairUtf8(std::string_view(reinterpret_cast<const char *>(start), length)));
        at += length + 1;
    }
    // The block ended before the count was reached; a partial list could be classified as a
    // different kind of start.
    if (arguments.size() != static_cast<std::size_t>(count)) {
        return std::nullopt;
    }
    return arguments;
}

// Answers whether this process must yield to the other one. It first drops itself and ended
// processes, then foreign programs and control calls, and last settles which of two starting
// instances goes first.
bool InstanceGuard::legacyGUIIsRunning(const RunningInstance &app, const Owner &current) {
    if (app.pid == current.pid || app.terminated) {
        return false;
    }
    // Both the bundle and the executable name have to be known and match; a process missing either
    // is not counted.
    if (!app.bundleIdentifier || !isFamily(*app.bundleIdentifier) || !app.executableName ||
        *app.executableName != executableName()) {
        return false;
    }
    // The same executable also runs control calls, which are no instance.
    if (app.arguments) {
        // Known arguments settle the kind of start by themselves. The activation setting is
        // consulted only when they could not be read.
        if (!isApplicationStart(*app.arguments)) {
            return false;
        }
    } else if (app.finishedLaunching && app.activationProhibited) {
        // A process that finished launching and may not become active shows no interface. While it
        // is still launching, that setting does not rule it out.
        return false;
    }
    // An instance already up wins whatever the start times say.
    if (app.finishedLaunching) {
        return true;
    }
    // A missing start time becomes 0, which the next check treats as unknown.
    const double theirs = app.launchDate.value_or(0);
    const double ours = current.startedAt;
    // Written as a negated range so that NaN and infinity also count as unknown. Without two
    // usable times the other process is taken as running, so doubt leads to a refused start and
    // not to two instances.
    if (!(std::isfinite(theirs) && theirs > 0) || !(std::isfinite(ours) && ours > 0)) {
        return true;
    }
    // Equal times need a rule on which both sides agree: of pids 100 and 200, 200 yields and 100
    // does not.
    if (theirs == ours) {
        return app.pid < current.pid;
    }
    return theirs < ours;
}

std::string InstanceGuard::refusalMessage(const Outcome &outcome) {
    switch (outcome.kind) {
    case Outcome::Kind::acquired:
        return {};
    case Outcome::Kind::occupied:
    case Outcome::Kind::legacyInstance:
        return std::string(alreadyRunningMessage);
    case Outcome::Kind::unavailable:
        break;
    }
    return std::string(unavailableMessage);
}

// ---- The lock file ----

Result<std::shared_ptr<InstanceGuard::Lease>>
InstanceGuard::acquire(const Path &lockFile, const Owner &owner, platform::Files &files) {
    const Path folder = lockFile.parent_path();
    if (auto made = files.makeFolder(folder, 0700, true); !made) {
        return made.error();
    }
    // A linked or foreign folder could hand the lock file to someone else.
    const auto examined = files.facts(folder, false);
    // The folder may have existed before, so having made it proves nothing about its kind or
    // owner.
    if (!examined || !examined->exists || examined->isSymlink || !examined->isDirectory ||
        examined->uid != getuid()) {
        return errnoError(EACCES);
    }
    auto opened = platform::FileLock::openFile(lockFile, 0600);
    if (auto *error = std::get_if<platform::FileLock::Error>(&opened)) {
        return errnoError(error->code);
    }
    platform::FileLock lock = std::get<platform::FileLock>(std::move(opened));
    // The checks come before locking and writing, so an unsuitable file is never altered.
    if (auto invalid = validate(lock.fd())) {
        return *invalid;
    }
    // A lock held elsewhere is not an error here: it returns a successful result with a null
    // lease. Callers must therefore test the result first and the pointer second.
    if (auto refused = lock.tryLock()) {
        if (refused->code == EWOULDBLOCK) {
            return std::shared_ptr<Lease>();
        }
        return errnoError(refused->code);
    }
    const std::string record = owner.encoded();
    // Only the lock's holder may empty the file; doing it earlier would erase a running instance's
    // record. Without it, a shorter new record would keep the tail of the old one and no longer
    // parse.
    if (ftruncate(lock.fd(), 0) != 0) {
        return errnoError(errno);
    }
    std::size_t written = 0;
    // A write may store only part of the record. If 80 of 120 bytes go in, the next round writes
    // the other 40 at offset 80. An interrupted call is repeated, and a step of zero ends as an
    // error so the loop cannot spin.
    while (written < record.size()) {
        const ssize_t step = pwrite(lock.fd(), record.data() + written, record.size() - written,
                                    static_cast<off_t>(written));
        if (step < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errnoError(errno);
        }
        if (step == 0) {
            return errnoError(EIO);
        }
        written += static_cast<std::size_t>(step);
    }
    // The lock moves into the lease and is held until that is closed; the record alone proves
    // nothing once the lock is gone.
    return std::make_shared<Lease>(std::move(lock));
}

Result<std::optional<InstanceGuard::Owner>> InstanceGuard::occupiedOwner(const Path &lockFile,
                                                                         platform::Files &files) {
    auto opened = files.openForReading(lockFile, false);
    if (!opened) {
        // No file means no holder. Other failures are passed on, so callers can tell "nobody" from
        // "could not look".
        if (opened.error().code == ENOENT) {
            return std::optional<Owner>();
        }
        return opened.error();
    }
    platform::FileLock probe = platform::FileLock::adopt(std::move(*opened));
    if (auto invalid = validate(probe.fd())) {
        return *invalid;
    }
    // Trying the lock is the test itself: a refusal with EWOULDBLOCK is the one answer that makes
    // the record worth reading.
    if (auto refused = probe.tryLock()) {
        if (refused->code != EWOULDBLOCK) {
            return errnoError(refused->code);
        }
    } else {
        // Nobody holds it; closing the probe drops its own lock at once.
        return std::optional<Owner>();
    }
    std::vector<char> buffer(recordBufferSize, 0);
    ssize_t got;
    // Reads from offset 0 whatever the file position, and repeats when a signal interrupts the
    // call.
    do {
        got = pread(probe.fd(), buffer.data(), buffer.size(), 0);
    } while (got < 0 && errno == EINTR);
    // A full buffer may hold a cut record.
    if (got <= 0 || static_cast<std::size_t>(got) >= recordBufferSize) {
        // Nothing is read when the holder has emptied the file but not yet written to it. That,
        // like a failed read, is reported as no known owner.
        return std::optional<Owner>();
    }
    return Owner::decode(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
}

// ---- The process's guard ----

InstanceGuard::InstanceGuard(Services services) : services_(std::move(services)) {}

// Made at the first call and shared from then on, so the lease has one place in the process.
InstanceGuard &InstanceGuard::shared() {
    static InstanceGuard guard(Services::system());
    return guard;
}

// Asks for a new list of processes each time; acquire depends on that for its second look.
bool InstanceGuard::anotherInstanceRuns(const Owner &current) const {
    const auto running = services_.runningInstances();
    return std::any_of(running.begin(), running.end(), [&](const RunningInstance &app) {
        return legacyGUIIsRunning(app, current);
    });
}

InstanceGuard::Outcome InstanceGuard::acquire() {
    // A repeated call succeeds at once, without opening the file or writing the record again.
    if (lease_) {
        return {Outcome::Kind::acquired};
    }
    const auto lockFile = services_.lockURL();
    if (!lockFile) {
        return {Outcome::Kind::unavailable};
    }
    const Owner current = services_.currentOwner();
    // Looking before locking leaves the lock file untouched when the start is refused anyway.
    if (anotherInstanceRuns(current)) {
        return {Outcome::Kind::legacyInstance};
    }
    auto taken = acquire(*lockFile, current, services_.files());
    if (!taken) {
        return {Outcome::Kind::unavailable};
    }
    // The lock is held elsewhere even if its holder cannot be confirmed, so the outcome stays
    // occupied and the owner may be empty.
    if (!*taken) {
        return {Outcome::Kind::occupied, verifiedOwner()};
    }
    // An instance that appeared while the lock was taken: give the fresh lock up again (the
    // record just written stays, unlocked).
    if (anotherInstanceRuns(current)) {
        (*taken)->close();
        return {Outcome::Kind::legacyInstance};
    }
    // Stored only after the second look, so a set lease_ means that every check has passed.
    lease_ = std::move(*taken);
    return {Outcome::Kind::acquired};
}

// Does nothing without a lease, so a refused instance may call it too. Afterwards acquire starts
// over from the beginning.
void InstanceGuard::release() {
    if (lease_) {
        lease_->close();
        lease_.reset();
    }
}

// Returns the record's owner only when the running process with that pid has the same executable,
// bundle and start time. Every doubt gives nothing, including a failed read.
std::optional<InstanceGuard::Owner> InstanceGuard::verifiedOwner() {
    const auto lockFile = services_.lockURL();
    if (!lockFile) {
        return std::nullopt;
    }
    auto read = occupiedOwner(*lockFile, services_.files());
    if (!read || !*read) {
        return std::nullopt;
    }
    const Owner &owner = **read;
    const auto app = services_.runningInstance(owner.pid);
    if (!app || app->terminated || app->executableName != executableName() ||
        app->bundleIdentifier != owner.bundleIdentifier) {
        return std::nullopt;
    }
    // The exact same double: a record left by an ended instance whose pid was reused names
    // another start.
    if (!(owner.startedAt > 0) || !app->launchDate || *app->launchDate != owner.startedAt) {
        // A record or process with an unknown start time ends here as well: startedAt is written
        // as 0 when it could not be read, and 0 is refused.
        return std::nullopt;
    }
    return owner;
}

// ---- The live system ----

std::optional<Path> InstanceGuard::sandboxedLockFolder(const std::optional<Path> &runtimeDirectory,
                                                       const Path &cacheHome,
                                                       platform::Files &files) {
    // Does not follow a link, and demands a folder of this user closed to others: 0700 passes,
    // while 0755 leaves 055 and fails.
    const auto isPrivate = [&files](const Path &folder) {
        const auto facts = files.facts(folder, false);
        return facts && facts->exists && facts->isDirectory && !facts->isSymlink &&
               facts->uid == getuid() && (facts->mode & 077) == 0;
    };
    // The runtime folder is used only as it is found. If it is missing or too open, the cache
    // folder is tried next.
    if (runtimeDirectory && isPrivate(*runtimeDirectory)) {
        return *runtimeDirectory;
    }
    const Path own = cacheHome / "Moorlane";
    // Tested even after being made, since a folder that existed before may have another owner or a
    // wider mode.
    if (!files.makeFolder(own, 0700, true) || !isPrivate(own)) {
        return std::nullopt;
    }
    return own;
}

InstanceGuard::Services InstanceGuard::Services::system() {
    Services services;
    services.lockURL = []() -> std::optional<Path> {
        platform::Platform &platform = platform::Platform::current();
        if (EnvironmentProbe::shared().sandboxed()) {
            // A sandboxed process may not reach the settings folder's lock; every sandboxed
            // instance of the same bundle and user shares this one.
            const auto folder = sandboxedLockFolder(platform.paths->runtimeDir(),
                                                    platform.paths->cacheHome(), *platform.files);
            if (!folder) {
                return std::nullopt;
            }
            // The runtime folder is not this application's own, so the bundle identifier goes into
            // the file name to keep different bundles apart.
            return *folder / (ownBundleIdentifier(platform) + "." + std::string(lockFileName));
        }
        return platform.paths->applicationSupport() / "Moorlane" / std::string(lockFileName);
    };
    services.currentOwner = [] {
        platform::Platform &platform = platform::Platform::current();
        Owner owner;
        owner.pid = platform.processes->currentProcessID();
        owner.bundleIdentifier = ownBundleIdentifier(platform);
        // Falls back to the bundle identifier, so the record has text in a field that decode
        // requires.
        owner.channel =
            textInfo(platform.bundle.get(), "MoorlaneChannel").value_or(owner.bundleIdentifier);
        // The start as another process reads it from /proc, so that its check can compare the
        // very same double.
        owner.startedAt = platform.processes->startTime(owner.pid).value_or(0);
        return owner;
    };
    services.runningInstances = [] {
        platform::Platform &platform = platform::Platform::current();
        platform::Processes &processes = *platform.processes;
        const std::int32_t self = processes.currentProcessID();
        // Instances of other users do not count; each user may run one.
        const std::uint32_t user = processes.currentRealUserID();
        std::vector<RunningInstance> found;
        for (const std::int32_t pid : processes.processIDs()) {
            if (pid == self) {
                continue;
            }
            // The name first: it rules out nearly every process with one question.
            const auto executable = processes.executable(pid);
            // The owner is asked for last, so only processes with the right name cost that further
            // question.
            if (!executable || executable->filename() != executableName() ||
                processes.ownerUserID(pid) != user) {
                continue;
            }
            // A process may end between the listing and this call; it is then left out.
            if (auto seen = seenProcess(platform, pid)) {
                // Added here because legacyGUIIsRunning needs the arguments to tell an application
                // start from a control call. The single lookup below goes without them, as
                // verifiedOwner does not use them.
                seen->arguments = processes.arguments(pid);
                found.push_back(std::move(*seen));
            }
        }
        return found;
    };
    services.runningInstance = [](std::int32_t pid) {
        return seenProcess(platform::Platform::current(), pid);
    };
    // Looks up the current platform at each call and returns a reference, so that platform must
    // outlive the use of it.
    services.files = []() -> platform::Files & { return *platform::Platform::current().files; };
    return services;
}

} // namespace moorlane

/*
 * Puts a layer over a Files implementation that can hold a call back or make it fail. An operation
 * hands its paths to injected(), which runs a matching hold, looks at the spared globs, then takes
 * the first matching rule; an answer of 0 lets the call go on to inner_. System-call rules work
 * one layer lower: faultyCalls() wraps the kernel calls given to the LinuxFiles owned here, and a
 * wrapper sets errno and returns -1 when a rule matches. Both layers share the rule list, the
 * failure count and one mutex, which is released before waits and real calls run.
 */
#include "platform/sim/FaultyFiles.h"

#include "platform/linux/LinuxFiles.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace moorlane::platform::sim {

namespace {

// The path a descriptor was opened by, as the kernel tells it.
std::string pathOf(int fd) {
    // readlink() writes no closing zero, so the returned count sets the length. A descriptor that
    // is not open gives an empty string. For a file that was deleted while open, the kernel adds "
    // (deleted)" to the path, so a glob ending in the plain name no longer matches it.
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t count = readlink(link.c_str(), buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
}

// The path a name relative to a folder descriptor stands for.
std::string pathAt(int folder, const char *name) {
    // With an empty name, calls such as fstatat() and statx() can work on the descriptor itself,
    // so the path to match is the descriptor's own.
    if (name == nullptr || *name == '\0') {
        return pathOf(folder);
    }
    if (*name == '/' || folder == AT_FDCWD) {
        return name;
    }
    return pathOf(folder) + "/" + name;
}

} // namespace

// own_ is declared before inner_, so the reference binds to an object that already exists. mutex_
// and rules_ are declared later still and are not yet constructed here, so faultyCalls() may store
// `this` in its wrappers but must not read the rules.
FaultyFiles::FaultyFiles() : own_(std::make_unique<LinuxFiles>(faultyCalls())), inner_(*own_) {}

// own_ stays null, and that is how add() knows that system-call rules cannot reach the inner
// object.
FaultyFiles::FaultyFiles(Files &inner) : inner_(inner) {}

FaultyFiles::~FaultyFiles() = default;

// The four fail methods end up here. Rules keep the order in which they were added, and
// firstMatch() relies on it. own_ does not change after construction, so it can be tested without
// the lock.
void FaultyFiles::add(Rule rule) {
    if (rule.systemCall && !own_) {
        throw std::logic_error("FaultyFiles: system-call rules reach only its own LinuxFiles");
    }
    std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

// The operation is stored as a plain number, and the leading flag tells the two enums apart: 1
// means FileOp::replace with false and SystemCall::read with true.
void FaultyFiles::failNext(FileOp op, std::string pathGlob, int code) {
    add(Rule{false, static_cast<int>(op), std::move(pathGlob), code, true});
}

// The rule stays until clear(). Since the oldest match wins, a failNext() added afterwards for the
// same operation and path is not reached while this rule stands.
void FaultyFiles::failAlways(FileOp op, std::string pathGlob, int code) {
    add(Rule{false, static_cast<int>(op), std::move(pathGlob), code, false});
}

// Throws std::logic_error from add() when this object was made over another Files.
void FaultyFiles::failNext(SystemCall call, std::string pathGlob, int code) {
    add(Rule{true, static_cast<int>(call), std::move(pathGlob), code, true});
}

void FaultyFiles::failAlways(SystemCall call, std::string pathGlob, int code) {
    add(Rule{true, static_cast<int>(call), std::move(pathGlob), code, false});
}

// Sparing wins over FileOp rules whether it was asked for before or after them. System-call rules
// do not look at this list, so a kernel call made inside a spared operation can still fail.
void FaultyFiles::spare(FileOp op, std::string pathGlob) {
    std::lock_guard lock(mutex_);
    spared_.emplace_back(op, std::move(pathGlob));
}

// Threads that match at the same time each run their own copy of `wait` without a lock, so the
// function must cope with being called in parallel.
void FaultyFiles::holdAlways(FileOp op, std::string pathGlob, std::function<void()> wait) {
    std::lock_guard lock(mutex_);
    holds_.push_back(Hold{op, std::move(pathGlob), std::move(wait)});
}

// The failure count is kept. A call that is already waiting goes on waiting, because it holds its
// own copy of the function.
void FaultyFiles::clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
    holds_.clear();
    spared_.clear();
}

void FaultyFiles::holdIfAsked(FileOp op, const std::vector<std::string> &paths) const {
    // The function is copied out under the lock, so a clear() on another thread cannot destroy it
    // while it runs.
    std::function<void()> wait;
    {
        std::lock_guard lock(mutex_);
        for (const Hold &hold : holds_) {
            if (hold.op != op) {
                continue;
            }
            for (const std::string &path : paths) {
                if (fnmatch(hold.glob.c_str(), path.c_str(), 0) == 0) {
                    wait = hold.wait;
                    break;
                }
            }
            // The inner break leaves just the loop over paths. This one ends the search, so one
            // call runs at most one hold even when several match.
            if (wait) {
                break;
            }
        }
    }
    // Outside the lock: other threads' calls go on while this one is held.
    if (wait) {
        wait();
    }
}

// Counts rules of both kinds. One Files call can add more than one when several of its system
// calls are made to fail.
std::size_t FaultyFiles::injectedFailures() const {
    std::lock_guard lock(mutex_);
    return injectedFailures_;
}

int FaultyFiles::firstMatch(bool systemCall, int what,
                            const std::vector<std::string> &paths) const {
    // Finding and erasing a rule happen under one lock, so two threads cannot both use up the same
    // failNext() rule.
    std::lock_guard lock(mutex_);
    for (auto rule = rules_.begin(); rule != rules_.end(); ++rule) {
        if (rule->systemCall != systemCall || rule->what != what) {
            continue;
        }
        for (const std::string &path : paths) {
            if (fnmatch(rule->glob.c_str(), path.c_str(), 0) == 0) {
                // The code is read before the erase, which ends the life of the rule the iterator
                // points to.
                const int code = rule->code;
                if (rule->once) {
                    rules_.erase(rule);
                }
                ++injectedFailures_;
                return code;
            }
        }
    }
    // Callers take 0 as "go on", so a rule needs a nonzero errno to make a call fail.
    return 0;
}

int FaultyFiles::injected(FileOp op, std::initializer_list<const Path *> paths) const {
    std::vector<std::string> names;
    for (const Path *path : paths) {
        names.push_back(path->native());
    }
    // The hold comes first, so a spared call waits too, and a rule added while the call is held
    // still applies once it goes on.
    holdIfAsked(op, names);
    {
        std::lock_guard lock(mutex_);
        for (const auto &[spared, glob] : spared_) {
            if (spared == op && !names.empty() && fnmatch(glob.c_str(), names[0].c_str(), 0) == 0) {
                return 0;
            }
        }
    }
    return firstMatch(false, static_cast<int>(op), names);
}

int FaultyFiles::injected(SystemCall call,
                          const std::function<std::vector<std::string>()> &paths) const {
    {
        std::lock_guard lock(mutex_);
        // This first look saves the readlink() on /proc for calls that no rule names. The lock is
        // dropped before the paths are worked out; firstMatch() searches again under its own lock,
        // so a rule used up in between simply gives 0.
        const bool named = std::any_of(rules_.begin(), rules_.end(), [&](const Rule &rule) {
            return rule.systemCall && rule.what == static_cast<int>(call);
        });
        if (!named) {
            return 0;
        }
    }
    return firstMatch(true, static_cast<int>(call), paths());
}

SystemCalls FaultyFiles::faultyCalls() {
    const SystemCalls real = SystemCalls::system();
    // A live call that asks the rules first and fails as the kernel would.
    // The rules are reached through a named pointer: clang does not see a bare member call in
    // a generic lambda as a use of `this` and warns of an unused capture.
    const auto guard = [self = this](SystemCall which, auto live, auto paths) {
        // The wrapper outlives this call of guard, so it keeps copies of the real function and of
        // the path finder rather than references to the parameters.
        return [self, which, live, paths](auto... arguments) {
            using Answer = decltype(live(arguments...));
            if (const int code = self->injected(which, [&] { return paths(arguments...); })) {
                // errno is set after the rules were asked, because the readlink() made while
                // finding the paths may change it.
                errno = code;
                return Answer(-1);
            }
            return live(arguments...);
        };
    };
    // The trailing pack swallows the buffers, sizes and flags, so one path finder fits calls with
    // different signatures.
    const auto onDescriptor = [](int fd, auto...) { return std::vector{pathOf(fd)}; };
    const auto atName = [](int folder, const char *name, auto...) {
        return std::vector{pathAt(folder, name)};
    };
    // Renaming x in /tmp/a to y in /tmp/b gives /tmp/a/x and /tmp/b/y; a rule on either one fails
    // the call.
    const auto bothNames = [](int fromFolder, const char *from, int toFolder, const char *to,
                              auto) {
        return std::vector{pathAt(fromFolder, from), pathAt(toFolder, to)};
    };
    // Starting from the real table leaves entries that are not replaced below as direct kernel
    // calls.
    SystemCalls calls = real;
    calls.openat = guard(SystemCall::open, real.openat, atName);
    // read and pread share one rule kind, so a single failNext() is used up by whichever of them
    // comes first.
    calls.read = guard(SystemCall::read, real.read, onDescriptor);
    calls.pread = guard(SystemCall::read, real.pread, onDescriptor);
    calls.write = guard(SystemCall::write, real.write, onDescriptor);
    calls.fsync = guard(SystemCall::fsync, real.fsync, onDescriptor);
    calls.fchmod = guard(SystemCall::fchmod, real.fchmod, onDescriptor);
    calls.fchmodat = guard(SystemCall::chmod, real.fchmodat, atName);
    calls.futimens = guard(SystemCall::futimens, real.futimens, onDescriptor);
    calls.mkdirat = guard(SystemCall::mkdir, real.mkdirat, atName);
    calls.unlinkat = guard(SystemCall::unlink, real.unlinkat, atName);
    calls.renameat2 = guard(SystemCall::rename, real.renameat2, bothNames);
    calls.linkat = guard(SystemCall::link, real.linkat, bothNames);
    calls.symlinkat =
        guard(SystemCall::symlink, real.symlinkat, [](const char *, int folder, const char *name) {
            return std::vector{pathAt(folder, name)};
        });
    calls.readlinkat = guard(SystemCall::readlink, real.readlinkat, atName);
    calls.fstatat = guard(SystemCall::stat, real.fstatat, atName);
    calls.statx = guard(SystemCall::stat, real.statx, atName);
    return calls;
}

Result<Bytes> FaultyFiles::read(const Path &file, std::size_t maxBytes, ReadFrom from) {
    // Most operations below follow this shape: a nonzero errno becomes the error result, and
    // inner_ is not called.
    if (const int code = injected(FileOp::read, {&file})) {
        return SystemError::fromErrno(code);
    }
    return inner_.read(file, maxBytes, from);
}

Result<void> FaultyFiles::replace(const Path &file, std::span<const std::uint8_t> bytes,
                                  const ReplaceOptions &options) {
    if (const int code = injected(FileOp::replace, {&file})) {
        return SystemError::fromErrno(code);
    }
    return inner_.replace(file, bytes, options);
}

Result<FileFacts> FaultyFiles::facts(const Path &path, bool followLinks) const {
    if (const int code = injected(FileOp::facts, {&path})) {
        return SystemError::fromErrno(code);
    }
    return inner_.facts(path, followLinks);
}

Result<std::vector<DirEntry>> FaultyFiles::list(const Path &folder) {
    if (const int code = injected(FileOp::list, {&folder})) {
        return SystemError::fromErrno(code);
    }
    return inner_.list(folder);
}

Result<void> FaultyFiles::forEachEntry(const Path &folder, const EntryVisitor &visit) {
    // The failure comes before the first visit; a FileOp rule cannot stop a listing halfway.
    if (const int code = injected(FileOp::forEachEntry, {&folder})) {
        return SystemError::fromErrno(code);
    }
    return inner_.forEachEntry(folder, visit);
}

bool FaultyFiles::mayChangeEntries(const Path &folder) const {
    // A bool has no room for an errno, so any nonzero code just means false, and inner_ is then
    // not asked.
    return injected(FileOp::mayChangeEntries, {&folder}) == 0 && inner_.mayChangeEntries(folder);
}

Path FaultyFiles::resolveLinks(const Path &path) const {
    // The result is a plain Path that cannot carry an error, so holds apply here but failure rules
    // are not consulted.
    holdIfAsked(FileOp::resolveLinks, {path.native()});
    return inner_.resolveLinks(path);
}

Result<Path> FaultyFiles::canonicalPath(const Path &path) const {
    if (const int code = injected(FileOp::canonicalPath, {&path})) {
        return SystemError::fromErrno(code);
    }
    return inner_.canonicalPath(path);
}

Result<void> FaultyFiles::makeFolder(const Path &folder, mode_t mode, bool intermediates) {
    if (const int code = injected(FileOp::makeFolder, {&folder})) {
        return SystemError::fromErrno(code);
    }
    return inner_.makeFolder(folder, mode, intermediates);
}

MoveOutcome FaultyFiles::moveNoReplace(const Path &item, const Path &intoFolder,
                                       std::optional<FileIdentity> expectedFolder) {
    const Path destination = intoFolder / item.filename();
    if (const int code = injected(FileOp::moveNoReplace, {&item, &destination})) {
        return MoveOutcome::fromErrno(code);
    }
    return inner_.moveNoReplace(item, intoFolder, expectedFolder);
}

MoveOutcome FaultyFiles::renameNoReplace(const Path &from, const Path &to) {
    if (const int code = injected(FileOp::renameNoReplace, {&from, &to})) {
        return MoveOutcome::fromErrno(code);
    }
    return inner_.renameNoReplace(from, to);
}

MoveOutcome FaultyFiles::copyNoReplace(const Path &item, const Path &intoFolder) {
    const Path destination = intoFolder / item.filename();
    if (const int code = injected(FileOp::copyNoReplace, {&item, &destination})) {
        return MoveOutcome::fromErrno(code);
    }
    return inner_.copyNoReplace(item, intoFolder);
}

Result<void> FaultyFiles::remove(const Path &path, bool recursive) {
    // The rules see just the path given. Entries below it are not offered here, even for a
    // recursive removal.
    if (const int code = injected(FileOp::remove, {&path})) {
        return SystemError::fromErrno(code);
    }
    return inner_.remove(path, recursive);
}

Result<void> FaultyFiles::setMode(const Path &path, mode_t mode) {
    if (const int code = injected(FileOp::setMode, {&path})) {
        return SystemError::fromErrno(code);
    }
    return inner_.setMode(path, mode);
}

Result<FileHandle> FaultyFiles::openForReading(const Path &file, bool followLinks) {
    if (const int code = injected(FileOp::openForReading, {&file})) {
        return SystemError::fromErrno(code);
    }
    return inner_.openForReading(file, followLinks);
}

Result<FileHandle> FaultyFiles::openFolder(const Path &folder) {
    if (const int code = injected(FileOp::openFolder, {&folder})) {
        return SystemError::fromErrno(code);
    }
    return inner_.openFolder(folder);
}

Result<FileFacts> FaultyFiles::openedFacts(const FileHandle &opened) const {
    // The path comes from the handle, not from /proc/self/fd as it does for system-call rules.
    if (const int code = injected(FileOp::openedFacts, {&opened.path()})) {
        return SystemError::fromErrno(code);
    }
    return inner_.openedFacts(opened);
}

Result<Bytes> FaultyFiles::readOpened(const FileHandle &opened, std::size_t maxBytes,
                                      ReadFrom from) {
    if (const int code = injected(FileOp::readOpened, {&opened.path()})) {
        return SystemError::fromErrno(code);
    }
    return inner_.readOpened(opened, maxBytes, from);
}

Result<FileHandle> FaultyFiles::openForAppending(const Path &file, mode_t createMode) {
    if (const int code = injected(FileOp::openForAppending, {&file})) {
        return SystemError::fromErrno(code);
    }
    return inner_.openForAppending(file, createMode);
}

Result<void> FaultyFiles::writeOpened(const FileHandle &opened,
                                      std::span<const std::uint8_t> bytes) {
    if (const int code = injected(FileOp::writeOpened, {&opened.path()})) {
        return SystemError::fromErrno(code);
    }
    return inner_.writeOpened(opened, bytes);
}

Result<StagedFile> FaultyFiles::stage(const FileHandle &folder, std::string_view destinationName,
                                      std::span<const std::uint8_t> bytes, mode_t mode) {
    // injected() takes pointers, so the joined path needs a named local. The rule is matched
    // against the final name, not against a temporary one.
    const Path destination = folder.path() / destinationName;
    if (const int code = injected(FileOp::stage, {&destination})) {
        return SystemError::fromErrno(code);
    }
    return inner_.stage(folder, destinationName, bytes, mode);
}

Result<void> FaultyFiles::publish(StagedFile &staged, Publication how) {
    const Path destination = staged.destination();
    // On an injected failure `staged` has not been handed on, so the caller can publish the same
    // staged file again.
    if (const int code = injected(FileOp::publish, {&destination})) {
        return SystemError::fromErrno(code);
    }
    return inner_.publish(staged, how);
}

Result<void> FaultyFiles::restage(StagedFile &staged, std::string_view destinationName) {
    const Path destination = staged.folder().path() / destinationName;
    if (const int code = injected(FileOp::restage, {&destination})) {
        return SystemError::fromErrno(code);
    }
    return inner_.restage(staged, destinationName);
}

} // namespace moorlane::platform::sim

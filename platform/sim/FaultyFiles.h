// Files that fail on demand, so that EACCES, EROFS, ENOSPC, EIO and EXDEV are
// reached even though tests run as root on one file system. Two kinds of
// rules:
//
// - FileOp rules fail a whole call of the Files interface with a chosen
//   errno before it starts: the failing call touches nothing.
// - SystemCall rules fail one system call inside the real Linux code, so
//   that the code which handles that failure runs as it would for real: an
//   EXDEV rename turns a move into a copy, an ENOSPC write in that copy
//   takes it back, an EIO fsync of the folder is told after the rename, and
//   a rule on open reaches read() and replace() as much as openForReading().
//   They need a FaultyFiles made without an inner Files: it then runs its own
//   LinuxFiles on a table of system calls that consults the rules.
//
//     sim::FaultyFiles files;                     // its own LinuxFiles
//     files.failNext(FileOp::openForReading, "*/settings.tabs-v4.json", EACCES);
//     files.failNext(SystemCall::rename, "*/into/item", EXDEV);
//     files.failAlways(SystemCall::write, "*/into/.item.*.tmp", ENOSPC);
//     ... run the code under test with `files` ...
//     files.clear();
//
//     LinuxFiles real;
//     sim::FaultyFiles wrapped(real);             // FileOp rules only
//
// A call matches a rule when its operation is the rule's and one of its paths
// matches the glob (fnmatch without FNM_PATHNAME: "*" also spans "/").
// The paths of a Files call: the path it is given; for moves and copies the
// item and the destination; for descriptor calls the path the descriptor was
// opened by; for stage and publish the destination. The paths of a system
// call: the absolute path of the name it is given (a name relative to a
// folder descriptor is joined to that folder's path; AT_FDCWD keeps the
// name as given); both names for rename and link; for calls on a descriptor
// alone (read, write, fsync, fchmod, futimens) the path it was opened by,
// as /proc/self/fd tells it. The first matching rule wins; a failNext rule
// is used up by its first match. Calls that cannot fail (resolveLinks) pass
// through the failure rules.
//
// Hold rules stand for a file system that does not answer (a stale network
// mount): a matching Files call first runs the rule's wait, outside every
// lock, then goes on as usual. With a gate of the virtual time the call
// stays blocked, as a simulated thread, until the test opens the gate:
//
//     auto hung = time.gate("nfs");
//     files.holdAlways(FileOp::facts, "/net/*", [hung] { hung->wait(); });
//
// They reach every FileOp, resolveLinks included.
// Safe on any thread.
#pragma once

#include "platform/files/Files.h"
#include "platform/linux/SystemCalls.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace moorlane::platform::sim {

enum class FileOp {
    read,
    replace,
    facts,
    list,
    canonicalPath,
    makeFolder,
    moveNoReplace,
    renameNoReplace,
    copyNoReplace,
    remove,
    setMode,
    openForReading,
    openFolder,
    openedFacts,
    readOpened,
    openForAppending,
    writeOpened,
    stage,
    publish,
    restage,
    resolveLinks,
    forEachEntry,
    // Fails as "may not": the answer is false, as for a folder the user may not write, or one on a
    // read-only file system.
    mayChangeEntries,
};

// The system calls a SystemCall rule can fail, each standing for the *at
// form the real code makes: open (openat), read (read and pread), write,
// fsync, fchmod, futimens, mkdir (mkdirat), unlink (unlinkat, folders too),
// rename (renameat2), link (linkat), symlink (symlinkat), readlink
// (readlinkat), stat (fstatat and statx) and chmod (fchmodat).
enum class SystemCall {
    open,
    read,
    write,
    fsync,
    fchmod,
    futimens,
    mkdir,
    unlink,
    rename,
    link,
    symlink,
    readlink,
    stat,
    chmod,
};

class FaultyFiles final : public Files {
  public:
    // Over its own LinuxFiles, which both kinds of rules reach.
    FaultyFiles();
    // Over another Files, which must outlive this; only FileOp rules reach
    // it (a SystemCall rule is a programming error, std::logic_error).
    explicit FaultyFiles(Files &inner);
    ~FaultyFiles() override;
    FaultyFiles(const FaultyFiles &) = delete;
    FaultyFiles &operator=(const FaultyFiles &) = delete;

    void failNext(FileOp op, std::string pathGlob, int code);
    void failAlways(FileOp op, std::string pathGlob, int code);
    void failNext(SystemCall call, std::string pathGlob, int code);
    void failAlways(SystemCall call, std::string pathGlob, int code);
    // A call of the operation whose first path (what is moved or copied) matches the glob is
    // never failed by a rule: a render refuses every write but the drops a person asked for.
    void spare(FileOp op, std::string pathGlob);
    // Runs `wait` before every matching call (see above).
    void holdAlways(FileOp op, std::string pathGlob, std::function<void()> wait);
    // Removes every rule.
    void clear();
    // How many calls failed on purpose so far.
    std::size_t injectedFailures() const;
    // The live system calls, each asking this object's rules first, for other real code that
    // takes a table (LinuxTrash); this object must outlive it.
    SystemCalls systemCalls() { return faultyCalls(); }

    Result<Bytes> read(const Path &file, std::size_t maxBytes, ReadFrom from) override;
    Result<void> replace(const Path &file, std::span<const std::uint8_t> bytes,
                         const ReplaceOptions &options) override;
    Result<FileFacts> facts(const Path &path, bool followLinks) const override;
    Result<std::vector<DirEntry>> list(const Path &folder) override;
    Result<void> forEachEntry(const Path &folder, const EntryVisitor &visit) override;
    bool mayChangeEntries(const Path &folder) const override;
    Path resolveLinks(const Path &path) const override;
    Result<Path> canonicalPath(const Path &path) const override;
    Result<void> makeFolder(const Path &folder, mode_t mode, bool intermediates) override;
    MoveOutcome moveNoReplace(const Path &item, const Path &intoFolder,
                              std::optional<FileIdentity> expectedFolder) override;
    MoveOutcome renameNoReplace(const Path &from, const Path &to) override;
    MoveOutcome copyNoReplace(const Path &item, const Path &intoFolder) override;
    Result<void> remove(const Path &path, bool recursive) override;
    Result<void> setMode(const Path &path, mode_t mode) override;

    Result<FileHandle> openForReading(const Path &file, bool followLinks) override;
    Result<FileHandle> openFolder(const Path &folder) override;
    Result<FileFacts> openedFacts(const FileHandle &opened) const override;
    Result<Bytes> readOpened(const FileHandle &opened, std::size_t maxBytes,
                             ReadFrom from) override;
    Result<FileHandle> openForAppending(const Path &file, mode_t createMode) override;
    Result<void> writeOpened(const FileHandle &opened,
                             std::span<const std::uint8_t> bytes) override;
    Result<StagedFile> stage(const FileHandle &folder, std::string_view destinationName,
                             std::span<const std::uint8_t> bytes, mode_t mode) override;
    Result<void> publish(StagedFile &staged, Publication how) override;
    Result<void> restage(StagedFile &staged, std::string_view destinationName) override;

  private:
    struct Rule {
        bool systemCall;
        int what; // a FileOp or a SystemCall
        std::string glob;
        int code;
        bool once;
    };

    struct Hold {
        FileOp op;
        std::string glob;
        std::function<void()> wait;
    };

    void add(Rule rule);
    // Runs the wait of the first matching hold rule.
    void holdIfAsked(FileOp op, const std::vector<std::string> &paths) const;
    // The errno to fail with, or 0.
    int injected(FileOp op, std::initializer_list<const Path *> paths) const;
    // The same for a system call; `paths` is asked only when a rule names it.
    int injected(SystemCall call, const std::function<std::vector<std::string>()> &paths) const;
    int firstMatch(bool systemCall, int what, const std::vector<std::string> &paths) const;
    // The live system calls, each asking the rules first.
    SystemCalls faultyCalls();

    std::unique_ptr<Files> own_;
    Files &inner_;
    mutable std::mutex mutex_;
    mutable std::vector<Rule> rules_;
    std::vector<Hold> holds_;
    std::vector<std::pair<FileOp, std::string>> spared_;
    mutable std::size_t injectedFailures_ = 0;
};

} // namespace moorlane::platform::sim

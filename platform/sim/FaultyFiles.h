// Files that fail on demand: wraps another Files (the real one, on the test's
// temporary folder) and makes chosen calls fail with a chosen errno, so that
// EACCES, EROFS, ENOSPC, EIO and EXDEV are reached even though tests run as
// root on one file system.
//
//     LinuxFiles real;
//     sim::FaultyFiles files(real);
//     files.failNext(FileOp::openForReading, "*/settings.tabs-v4.json", EACCES);
//     files.failAlways(FileOp::stage, "*", ENOSPC);
//     ... run the code under test with `files` ...
//     files.clear();
//
// A call matches a rule when its operation is the rule's and one of its paths
// matches the glob (fnmatch without FNM_PATHNAME: "*" also spans "/"). The
// paths of a call: the path it is given; for moves and copies the item and
// the destination; for descriptor calls the path the descriptor was opened
// by; for stage and publish the destination. The first matching rule wins;
// a failNext rule is used up by its first match. A failing call touches
// nothing. Calls that cannot fail (resolveLinks) pass through.
// Safe on any thread.
#pragma once

#include "platform/files/Files.h"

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
    stage,
    publish,
};

class FaultyFiles final : public Files {
  public:
    // `inner` must outlive this.
    explicit FaultyFiles(Files &inner) : inner_(inner) {}

    void failNext(FileOp op, std::string pathGlob, int code);
    void failAlways(FileOp op, std::string pathGlob, int code);
    // Removes every rule.
    void clear();
    // How many calls failed on purpose so far.
    std::size_t injectedFailures() const;

    Result<Bytes> read(const Path &file, std::size_t maxBytes, ReadFrom from) override;
    Result<void> replace(const Path &file, std::span<const std::uint8_t> bytes,
                         const ReplaceOptions &options) override;
    Result<FileFacts> facts(const Path &path, bool followLinks) const override;
    Result<std::vector<DirEntry>> list(const Path &folder) override;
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
    Result<StagedFile> stage(const FileHandle &folder, std::string_view destinationName,
                             std::span<const std::uint8_t> bytes, mode_t mode) override;
    Result<void> publish(StagedFile &staged, Publication how) override;

  private:
    struct Rule {
        FileOp op;
        std::string glob;
        int code;
        bool once;
    };

    // The errno to fail with, or 0.
    int injected(FileOp op, std::initializer_list<const Path *> paths) const;

    Files &inner_;
    mutable std::mutex mutex_;
    mutable std::vector<Rule> rules_;
    mutable std::size_t injectedFailures_ = 0;
};

} // namespace moorlane::platform::sim

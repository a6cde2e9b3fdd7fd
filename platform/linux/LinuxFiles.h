// The real file calls on Linux, following the rules of Files.h with the *at
// system calls, statx, renameat2 and linkat, made through a table of system
// calls that a test may replace (SystemCalls.h).
//
//     LinuxFiles files;
//     Result<Bytes> bytes = files.read(path, 65536);
#pragma once

#include "platform/files/Files.h"
#include "platform/linux/SystemCalls.h"

namespace moorlane::platform {

// Callers can hold it as a Files, since every operation here overrides one declared there.
class LinuxFiles final : public Files {
  public:
    // The constructor is explicit so that a SystemCalls never turns into a LinuxFiles unasked.
    explicit LinuxFiles(SystemCalls calls = SystemCalls::system());

    // To tell a file that just fits a limit from a longer one, ask for one byte more and check the
    // size, as LinuxLoginItemService::isEnabled() does.
    Result<Bytes> read(const Path &file, std::size_t maxBytes, ReadFrom from) override;
    Result<void> replace(const Path &file, std::span<const std::uint8_t> bytes,
                         const ReplaceOptions &options) override;
    // An ok result may still have exists false, so callers test both before relying on the other
    // facts.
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
    // Callers may look for ENOENT in the error's code, as LinuxLoginItemService::setEnabled() does
    // to accept an item that is already gone.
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
    // Like restage(), this takes the staged file by non-const reference, so keep what stage()
    // returned in a variable and pass that on.
    Result<void> publish(StagedFile &staged, Publication how) override;
    Result<void> restage(StagedFile &staged, std::string_view destinationName) override;

  private:
    // Being const, the table stays the same for the object's life, which also rules out assigning
    // one LinuxFiles to another.
    const SystemCalls sys_;
};

} // namespace moorlane::platform

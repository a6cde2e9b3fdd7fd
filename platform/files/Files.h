// Every file the system reads, writes, moves or lists goes through Files, so
// that the rules below are written once and a test can fail any call with a
// chosen errno (sim::FaultyFiles).
//
//     Result<Bytes> document = files.read(settings, 4194304 + 1);   // one more than the cap
//     Result<void> saved = files.replace(status, bytes, {.mode = 0600});
//     MoveOutcome aside = files.renameNoReplace(settings, corruptCopy);
//
// The rules:
// - Every descriptor is opened close-on-exec; nothing here follows a symbolic
//   link where the call says it does not.
// - read opens with O_NONBLOCK (a named pipe never blocks the caller) and
//   reads only a regular file: a folder fails with EISDIR, any other kind
//   with EINVAL, as read(2) words it. It reads at most maxBytes, repeating on
//   EINTR; ReadFrom::end reads the last maxBytes. To learn that a file is
//   larger than a cap, ask for one byte more.
// - Writes go to a temporary file beside the destination (see StagedFile),
//   created exclusively without following links and with its final mode set
//   by fchmod whatever the umask removed, written in a loop that refuses a
//   0-byte write (EIO), fsynced, and published by one rename or link, after
//   which the folder is fsynced. A failing step removes the temporary file.
//   Folders this layer creates get their mode by chmod too.
// - Moves and copies never replace: renameat2(RENAME_NOREPLACE), or a hard
//   link and unlink for files where the file system lacks it; across file
//   systems (EXDEV) a copy is published without replacing and the original
//   removed afterwards. They never pick another name. The folders whose
//   names changed are fsynced.
// - A failing fsync of a folder after a name changed is reported although
//   the change was made (the new name may not survive a crash): publish and
//   replace then leave the new file in place, a move the item moved.
// - A move across file systems whose original cannot be removed takes its
//   copy back and fails as a whole; when only part of a folder could be
//   removed, the copy (then the only whole one) stays and the failure's text
//   says so.
// - Failures carry the errno of the failing call (EIO where there is none).
//
// Safe on any thread.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Path.h"
#include "foundation/Result.h"
#include "platform/files/FileFacts.h"
#include "platform/files/FileHandle.h"
#include "platform/files/MoveOutcome.h"
#include "platform/files/StagedFile.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace moorlane::platform {

enum class ReadFrom { start, end };

struct ReplaceOptions {
    mode_t mode = 0600;
    // Missing folders on the way are created with mode 0700.
    bool createFolders = true;
};

class Files {
  public:
    virtual ~Files() = default;

    // --- Whole files and folders ---

    virtual Result<Bytes> read(const Path &file, std::size_t maxBytes,
                               ReadFrom from = ReadFrom::start) = 0;
    // Publishes the bytes under the path's name (a symbolic link there is
    // replaced, not written through).
    virtual Result<void> replace(const Path &file, std::span<const std::uint8_t> bytes,
                                 const ReplaceOptions &options = {}) = 0;
    // Nothing at the path is not a failure: it gives facts with exists false.
    virtual Result<FileFacts> facts(const Path &path, bool followLinks = true) const = 0;
    // The entries other than "." and "..", sorted by their raw names, each
    // described without following links. An entry removed while the folder is
    // read is left out.
    virtual Result<std::vector<DirEntry>> list(const Path &folder) = 0;
    // The entries other than "." and "..", one at a time in the order the
    // file system gives them, each described without following links, until
    // `visit` answers false: a caller that wants only the first entries of a
    // huge folder, or may be cancelled, stops without reading the rest. The
    // folder is opened O_DIRECTORY, following links. An entry removed while
    // the folder is read is left out; one whose facts cannot be read comes
    // with facts.exists false. A failure while reading ends the walk and is
    // returned after the entries already visited.
    using EntryVisitor = std::function<bool(const DirEntry &entry)>;
    virtual Result<void> forEachEntry(const Path &folder, const EntryVisitor &visit) = 0;
    // Whether this process may add and remove entries of the folder now
    // (write and search permission for the effective user, as
    // faccessat(AT_EACCESS) tells; a read-only file system says no). False
    // when the folder cannot be examined.
    virtual bool mayChangeEntries(const Path &folder) const = 0;
    // Follows the symbolic link at the final component, at most 32 times; a
    // relative destination is taken from the folder that holds the link, and
    // each result is made absolute and freed of "." and ".." by name. A path
    // that is no link (or cannot be read as one) ends the walk and is given
    // as reached. Never fails.
    virtual Path resolveLinks(const Path &path) const = 0;
    // Every symbolic link, "." and ".." of the path resolved (realpath); the
    // object must exist.
    virtual Result<Path> canonicalPath(const Path &path) const = 0;
    // With `intermediates`, missing parents are created too and an existing
    // folder is no failure; without, the parent must exist and EEXIST is
    // reported.
    virtual Result<void> makeFolder(const Path &folder, mode_t mode, bool intermediates) = 0;
    // Moves the item into the folder under its own name. With
    // `expectedFolder`, the folder opened must be that very folder, else the
    // move fails without touching anything.
    virtual MoveOutcome moveNoReplace(const Path &item, const Path &intoFolder,
                                      std::optional<FileIdentity> expectedFolder = {}) = 0;
    // Gives the item another name, possibly in another folder.
    virtual MoveOutcome renameNoReplace(const Path &from, const Path &to) = 0;
    // Copies a file, a symbolic link (as a link) or a whole folder into the
    // folder under its own name; modes and modification times are kept.
    virtual MoveOutcome copyNoReplace(const Path &item, const Path &intoFolder) = 0;
    // Removes what is at the path, never following a symbolic link: a link is
    // removed itself, and a recursive removal never leaves the folder it was
    // given. Nothing at the path fails with ENOENT.
    virtual Result<void> remove(const Path &path, bool recursive) = 0;
    // A symbolic link at the path is not followed (EOPNOTSUPP).
    virtual Result<void> setMode(const Path &path, mode_t mode) = 0;

    // --- Descriptors: for code that must prove which file it worked on ---

    // O_RDONLY|O_NONBLOCK; with followLinks false a final link fails (ELOOP).
    virtual Result<FileHandle> openForReading(const Path &file, bool followLinks = true) = 0;
    // A folder, read-only, following links.
    virtual Result<FileHandle> openFolder(const Path &folder) = 0;
    virtual Result<FileFacts> openedFacts(const FileHandle &opened) const = 0;
    // Reads like read(), from the descriptor (which need not be regular); ReadFrom::start reads
    // on from where the descriptor's last read stopped, the start for a descriptor not read yet.
    virtual Result<Bytes> readOpened(const FileHandle &opened, std::size_t maxBytes,
                                     ReadFrom from = ReadFrom::start) = 0;
    // A log that grows by appends: O_RDWR|O_APPEND|O_NOFOLLOW|O_NONBLOCK,
    // created with `createMode` (less the umask) when missing; a final link
    // fails (ELOOP). An existing file keeps its mode, so that the caller can
    // check it.
    virtual Result<FileHandle> openForAppending(const Path &file, mode_t createMode) = 0;
    // Writes all the bytes at the descriptor's position (the end, for a file
    // opened to append), repeating on EINTR and after short writes; a 0-byte
    // write is EIO. A failure may leave part of the bytes written.
    virtual Result<void> writeOpened(const FileHandle &opened,
                                     std::span<const std::uint8_t> bytes) = 0;
    // Writes the bytes durably under a temporary name in the opened folder.
    // The name is a single component (no "/", not "." or ".."; EINVAL).
    virtual Result<StagedFile> stage(const FileHandle &folder, std::string_view destinationName,
                                     std::span<const std::uint8_t> bytes, mode_t mode = 0600) = 0;
    // A failure leaves the staged file pending (destroying it removes it);
    // Publication::exclusive onto a taken name fails with EEXIST.
    virtual Result<void> publish(StagedFile &staged, Publication how) = 0;
    // Gives a pending staged file another destination and the temporary name
    // that destination takes, in the same folder, by one rename that replaces
    // nothing. Not synced: the bytes are durable already, and the name is read
    // only by whoever finds the file left behind. A failure (EEXIST, EINVAL for
    // a published file or a name that is no single component) leaves both
    // names as they were.
    virtual Result<void> restage(StagedFile &staged, std::string_view destinationName) = 0;
};

} // namespace moorlane::platform

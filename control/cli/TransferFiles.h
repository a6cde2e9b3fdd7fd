// The files of `radozov export` and `radozov import`: the command line reads an import document
// from a path or standard input and writes an export to a file itself, so that the operations
// only ever see JSON values and bytes (a tool call passes the document inside the call).
//
//     TransferFiles::Services machine = TransferFiles::Services::system();
//     JSONValue document = TransferFiles::readDocument(machine, "-", 0, std::nullopt);
//     std::string written = TransferFiles::write(machine, bytes, "~/export.json", std::nullopt,
//                                                {{settingsFile, beforeImport}, storeCopies});
//
// Promises:
// - At most readLimit bytes (the largest settings document the application reads) are taken as
//   a document; one byte more is refused.
// - An export comes into being only complete: written to a hidden temporary file of mode 0600
//   beside the target, flushed to disk, then renamed over the target in one step. A failed
//   export leaves no temporary file and the target as it was.
// - An export never replaces the settings file, a copy the store keeps of it (before an import,
//   for recovery, the states of its history), or any other name (a symbolic or hard link
//   included) of the protected files, nor a folder, a special file, a symbolic link or a
//   write-protected file (also for root).
// - Every refusal is a ControlError with the details {"parameter": "file"}; the paths in its
//   texts are as typed or expanded, never made safe here (the command line shows them through
//   TextFold::visible), and a suggested shell command quotes its path for the shell.
#pragma once

#include "control/foundation/JSONValue.h"
#include "foundation/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

namespace platform {
class Files;
struct FileFacts;
} // namespace platform

class ControlStore;

class TransferFiles {
  public:
    TransferFiles() = delete;

    // What reading and writing the files needs of the machine.
    struct Services {
        platform::Files &files;
        // What a leading "~" stands for.
        std::string home;

        // The installed platform's files and $HOME.
        static Services system();
    };

    // The files an export may never replace, in two kinds that are refused in words of their own.
    struct ProtectedFiles {
        // The settings file, under every name the store reads it by, and the copy kept before an
        // import.
        std::vector<std::string> settings;
        // The other copies the store keeps: the recovery copy, the copies kept beside the file,
        // the states of the history.
        std::vector<std::string> copies;
    };

    static constexpr std::size_t readLimit = 4194304;
    static constexpr std::size_t chunkSize = 65536;

    // The export document at the path ("-", blanks around it allowed, is the descriptor
    // `input`) as a JSON object. Throws ControlError: path_not_found, invalid_document, or
    // unavailable for a path outside the sandbox container.
    static JSONValue readDocument(const Services &machine, std::string_view path, int input,
                                  const std::optional<std::string> &container);
    // Writes the bytes as an export file and gives the path written. Throws ControlError:
    // invalid_argument for an empty path, unavailable outside the container, write_failed for
    // everything the file may not or cannot be.
    static std::string write(const Services &machine, std::span<const std::uint8_t> bytes,
                             std::string_view path, const std::optional<std::string> &container,
                             const ProtectedFiles &protectedFiles);

    // Trimmed, a leading "~" or "~/" taken from `home`, made absolute against the working folder
    // and freed of "." and ".." by name.
    static std::string expanded(std::string_view path, std::string_view home);
    // Every byte of the descriptor up to the first read past readLimit, in chunks of chunkSize,
    // repeating an interrupted read. Throws invalid_document when the descriptor cannot be read.
    static Bytes readAll(int descriptor);
    // Nothing without a container; otherwise throws unavailable unless the path is the container
    // or inside it, suggesting `shellForm` instead.
    static void refuseOutsideContainer(std::string_view path,
                                       const std::optional<std::string> &container,
                                       std::string_view shellForm);
    // The name two spellings of one file share: the link at the last component followed, the
    // folder's links resolved, as the settings store compares its own files.
    static std::string canonicalPath(const platform::Files &files, std::string_view path);
    // Whether the path names one of the candidates: by canonical path, or by device and inode.
    static bool isSameFile(const platform::Files &files, std::string_view path,
                           const std::vector<std::string> &candidates);
    // The files nothing written for the user may replace: the settings file and every file the
    // store would read as it, each as named and with its links resolved, the copy kept before an
    // import beside each of them; and every other file the store keeps (its recovery copy, its
    // history). An export and a saved support report are both refused these.
    static ProtectedFiles protectedFiles(const ControlStore &store);
    // Whether the file may not be written even by its owner (for root too): no write permission
    // for this process, no owner's write bit, or a read-only volume.
    static bool isWriteProtected(const std::string &path, const platform::FileFacts &facts);
    // Whether the path is one of them, by name or by identity.
    static bool isProtected(const platform::Files &files, std::string_view path,
                            const ProtectedFiles &protectedFiles);
};

} // namespace moorlane

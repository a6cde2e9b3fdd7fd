// The files as the simulated desktop shows them: the machine's own, except the desktop's
// application folders, which Linux has not. A path under "/Applications" or "/System" names the
// desktop's, kept on disk in its folder (<root>/Applications, <root>/System/...), so a bundle put
// there by hand is installed; and every application the world lists as installed, or as running
// with its bundle there, is a bundle at its path whether or not a folder is on disk: the
// "<name>.app" folder, its "Contents" folder and "Contents/Info.plist" (a property list of its
// bundle identifier, name and icon). What is on disk wins over what the world lists.
//
//     DesktopFiles files(real, paths.applicationSupport() / "Moorlane" / DesktopFile::folderName,
//                        [desktop] { return DesktopFiles::applicationsOf(*desktop->world()); });
//     files.facts("/Applications/Safari.app");   // a folder, though none is on disk
//     files.list("/System/Applications");         // Mail.app, Notes.app, ... and what is there
//
// The world is asked only for paths in those folders, so the settings and every other file cost
// nothing more. A listed bundle cannot be written or opened as a descriptor: writes, moves and
// descriptors of desktop paths go to the folder on disk, where the bundle is not. Safe on any
// thread when the inner files and the source are.
#pragma once

#include "foundation/Bytes.h"
#include "platform/files/Files.h"
#include "platform/sim/DesktopWorld.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane::platform::sim {

class DesktopFiles final : public Files {
  public:
    using Applications = std::function<std::vector<InstalledApplication>()>;

    DesktopFiles(std::shared_ptr<Files> inner, Path root, Applications applications);

    // The world's installed applications, and its running ones whose bundles lie in the
    // desktop's folders, in that order.
    static std::vector<InstalledApplication> applicationsOf(const DesktopWorld &world);
    // Whether the path lies in the desktop's folders: "/Applications", "/System" or below.
    static bool inDesktopFolders(std::string_view path);
    // An absolute "<name>.app" path below them without empty, "." or ".." components.
    static bool isBundleInFolders(std::string_view path);
    // The "Contents/Info.plist" the desktop shows for a listed application (XML).
    static Bytes informationOf(const InstalledApplication &application);

    // Where a desktop path is kept on disk; any other path as it is.
    Path onDisk(const Path &path) const;

    Result<Bytes> read(const Path &file, std::size_t maxBytes,
                       ReadFrom from = ReadFrom::start) override;
    Result<void> replace(const Path &file, std::span<const std::uint8_t> bytes,
                         const ReplaceOptions &options = {}) override;
    Result<FileFacts> facts(const Path &path, bool followLinks = true) const override;
    Result<std::vector<DirEntry>> list(const Path &folder) override;
    Result<void> forEachEntry(const Path &folder, const EntryVisitor &visit) override;
    bool mayChangeEntries(const Path &folder) const override;
    Path resolveLinks(const Path &path) const override;
    Result<Path> canonicalPath(const Path &path) const override;
    Result<void> makeFolder(const Path &folder, mode_t mode, bool intermediates) override;
    MoveOutcome moveNoReplace(const Path &item, const Path &intoFolder,
                              std::optional<FileIdentity> expectedFolder = {}) override;
    MoveOutcome renameNoReplace(const Path &from, const Path &to) override;
    MoveOutcome copyNoReplace(const Path &item, const Path &intoFolder) override;
    Result<void> remove(const Path &path, bool recursive) override;
    Result<void> setMode(const Path &path, mode_t mode) override;
    Result<FileHandle> openForReading(const Path &file, bool followLinks = true) override;
    Result<FileHandle> openFolder(const Path &folder) override;
    Result<FileFacts> openedFacts(const FileHandle &opened) const override;
    Result<Bytes> readOpened(const FileHandle &opened, std::size_t maxBytes,
                             ReadFrom from = ReadFrom::start) override;
    Result<FileHandle> openForAppending(const Path &file, mode_t createMode) override;
    Result<void> writeOpened(const FileHandle &opened,
                             std::span<const std::uint8_t> bytes) override;
    Result<StagedFile> stage(const FileHandle &folder, std::string_view destinationName,
                             std::span<const std::uint8_t> bytes, mode_t mode = 0600) override;
    Result<void> publish(StagedFile &staged, Publication how) override;
    Result<void> restage(StagedFile &staged, std::string_view destinationName) override;

  private:
    // What the world shows at a desktop path (in normal form): a folder, the information file
    // of an application, or nothing.
    struct Shown {
        bool folder = false;
        std::optional<Bytes> information;
    };
    std::optional<Shown> shown(const std::string &path) const;
    // The names the world shows in a desktop folder (in normal form), sorted.
    std::vector<std::string> shownNames(const std::string &folder) const;
    // A path the inner files answered for the folder on disk, as the desktop names it.
    Path fromDisk(const Path &path) const;
    Result<std::vector<DirEntry>> merged(const Path &folder,
                                         Result<std::vector<DirEntry>> onDisk) const;

    std::shared_ptr<Files> inner_;
    Path root_;
    Applications applications_;
};

} // namespace moorlane::platform::sim

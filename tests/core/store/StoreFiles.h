// Test support for the settings store: files that forward every call (tests override the
// ones they change), real files with hooks that run just before a read of an opened file
// (to change the disk at an exact moment), and a look for temporary files left behind.
//
//     platform::LinuxFiles real;
//     HookedFiles files(real);
//     files.beforeReadOpened = [&] { renameOver(...); };
#pragma once

#include "platform/files/Files.h"
#include "tests/foundation/BytesOf.h"

#include <dirent.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace moorlane {

// Files that pass every call on to another; tests override the calls they change.
class ForwardingFiles : public platform::Files {
  public:
    explicit ForwardingFiles(platform::Files &inner) : inner_(inner) {}

    Result<Bytes> read(const Path &file, std::size_t maxBytes, platform::ReadFrom from) override {
        return inner_.read(file, maxBytes, from);
    }
    Result<void> replace(const Path &file, std::span<const std::uint8_t> bytes,
                         const platform::ReplaceOptions &options) override {
        return inner_.replace(file, bytes, options);
    }
    Result<platform::FileFacts> facts(const Path &path, bool followLinks) const override {
        return inner_.facts(path, followLinks);
    }
    Result<std::vector<platform::DirEntry>> list(const Path &folder) override {
        return inner_.list(folder);
    }
    Result<void> forEachEntry(const Path &folder, const EntryVisitor &visit) override {
        return inner_.forEachEntry(folder, visit);
    }
    bool mayChangeEntries(const Path &folder) const override {
        return inner_.mayChangeEntries(folder);
    }
    Path resolveLinks(const Path &path) const override { return inner_.resolveLinks(path); }
    Result<Path> canonicalPath(const Path &path) const override {
        return inner_.canonicalPath(path);
    }
    Result<void> makeFolder(const Path &folder, mode_t mode, bool intermediates) override {
        return inner_.makeFolder(folder, mode, intermediates);
    }
    platform::MoveOutcome moveNoReplace(const Path &item, const Path &intoFolder,
                                        std::optional<platform::FileIdentity> expected) override {
        return inner_.moveNoReplace(item, intoFolder, expected);
    }
    platform::MoveOutcome renameNoReplace(const Path &from, const Path &to) override {
        return inner_.renameNoReplace(from, to);
    }
    platform::MoveOutcome copyNoReplace(const Path &item, const Path &intoFolder) override {
        return inner_.copyNoReplace(item, intoFolder);
    }
    Result<void> remove(const Path &path, bool recursive) override {
        return inner_.remove(path, recursive);
    }
    Result<void> setMode(const Path &path, mode_t mode) override {
        return inner_.setMode(path, mode);
    }
    Result<platform::FileHandle> openForReading(const Path &file, bool followLinks) override {
        return inner_.openForReading(file, followLinks);
    }
    Result<platform::FileHandle> openFolder(const Path &folder) override {
        return inner_.openFolder(folder);
    }
    Result<platform::FileFacts> openedFacts(const platform::FileHandle &opened) const override {
        return inner_.openedFacts(opened);
    }
    Result<Bytes> readOpened(const platform::FileHandle &opened, std::size_t maxBytes,
                             platform::ReadFrom from) override {
        return inner_.readOpened(opened, maxBytes, from);
    }
    Result<platform::FileHandle> openForAppending(const Path &file, mode_t createMode) override {
        return inner_.openForAppending(file, createMode);
    }
    Result<void> writeOpened(const platform::FileHandle &opened,
                             std::span<const std::uint8_t> bytes) override {
        return inner_.writeOpened(opened, bytes);
    }
    Result<platform::StagedFile> stage(const platform::FileHandle &folder,
                                       std::string_view destinationName,
                                       std::span<const std::uint8_t> bytes, mode_t mode) override {
        return inner_.stage(folder, destinationName, bytes, mode);
    }
    Result<void> publish(platform::StagedFile &staged, platform::Publication how) override {
        return inner_.publish(staged, how);
    }
    Result<void> restage(platform::StagedFile &staged, std::string_view destinationName) override {
        return inner_.restage(staged, destinationName);
    }

  protected:
    platform::Files &inner_;
};

// Real files with hooks run just before a read of an opened file: once (the next read), or
// before every read until it is cleared.
class HookedFiles final : public ForwardingFiles {
  public:
    using ForwardingFiles::ForwardingFiles;

    std::function<void()> beforeReadOpened;
    std::function<void()> beforeEveryReadOpened;

    Result<Bytes> readOpened(const platform::FileHandle &opened, std::size_t maxBytes,
                             platform::ReadFrom from) override {
        if (beforeReadOpened) {
            std::exchange(beforeReadOpened, nullptr)();
        }
        if (beforeEveryReadOpened) {
            beforeEveryReadOpened();
        }
        return inner_.readOpened(opened, maxBytes, from);
    }
};

// The names in a folder that start with "." (temporary files are hidden).
inline std::vector<std::string> hiddenNamesIn(const Path &folder) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name.starts_with('.')) {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

} // namespace moorlane

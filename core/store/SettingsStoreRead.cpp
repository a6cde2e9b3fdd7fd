// Reads of the settings file with the identity of the exact file read, and the
// copies kept beside it.
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"

#include "core/store/SettingsLocation.h"
#include "core/store/SettingsMigration.h"
#include "core/store/TopLevelScan.h"
#include "foundation/Coding.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>

namespace moorlane {

namespace {

using storepaths::folderOf;

constexpr auto readLimit = static_cast<std::size_t>(SettingsStore::maxFileSize);

// A URL for a path that keeps it relative or absolute as it was.
Url urlFor(const std::string &path) { return SettingsLocation::fileReference(path); }

// The name still leads, through the same links, to the opened file.
bool stillNamesOpened(platform::Files &files, const Url &url, const std::string &resolvedPath,
                      const platform::FileIdentity &opened) {
    if (files.resolveLinks(url.filePath()).native() != resolvedPath) {
        return false;
    }
    auto facts = files.facts(resolvedPath, false);
    return facts && facts->exists && facts->isRegular && facts->identity == opened;
}

// "a.json" with 2 gives "a-2.json"; a name without an extension gets "-2".
std::string numberedName(std::string_view name, int number) {
    const auto dot = name.rfind('.');
    std::string suffix = "-";
    suffix += std::to_string(number);
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(name) + suffix;
    }
    return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

// Other copies of one name that a busy second may need before giving up.
constexpr int maxNumberedCopies = 100;

} // namespace

SettingsStore::FileReadError SettingsStore::FileReadError::opening(int code) {
    if (code == ENOENT || code == ENOTDIR) {
        return FileReadError(Kind::noSuchFile, code);
    }
    if (code == EACCES || code == EPERM) {
        return FileReadError(Kind::noPermission, code);
    }
    return FileReadError(Kind::unknown, code);
}

SettingsStore::FileReadError::FileReadError(Kind kind, int code) : kind_(kind), code_(code) {
    switch (kind) {
    case Kind::noSuchFile:
        description_ = "the file does not exist";
        break;
    case Kind::noPermission:
        description_ = "there is no permission to read the file";
        break;
    case Kind::unknown:
        description_ = "the file could not be read: " + std::generic_category().message(code) +
                       " (errno " + std::to_string(code) + ")";
        break;
    }
}

Url SettingsStore::resolvingLinks(const platform::Files &files, const Url &url) {
    const std::string path = url.filePath();
    const std::string resolved = files.resolveLinks(path).native();
    return resolved == path ? url : urlFor(resolved);
}

namespace {

// One attempt at taking the file's bytes with the identity of the file taken: `take(opened,
// size)` reads the opened file of `size` bytes and gives what it found and the count of bytes
// it read, or throws FileReadError. Nothing when another writer replaced or changed the file
// meanwhile, so that a fresh attempt may find it settled.
template <class Take>
auto boundOnce(platform::Files &files, const Url &url, Take &&take) -> std::optional<
    std::pair<decltype(take(std::declval<platform::FileHandle &>(), std::size_t{}).first),
              SettingsTargetBinding>> {
    using StoreError = SettingsStore::StoreError;
    const Url resolved = SettingsStore::resolvingLinks(files, url);
    const std::string resolvedPath = resolved.filePath();

    // Non-blocking, so a named pipe or a device cannot hold the caller here;
    // the status below refuses them.
    auto opened = files.openForReading(url.filePath(), true);
    if (!opened) {
        throw SettingsStore::FileReadError::opening(opened.error().code);
    }
    auto before = files.openedFacts(*opened);
    if (!before || !before->isRegular || before->size > readLimit) {
        throw StoreError::notReadable();
    }
    if (!stillNamesOpened(files, url, resolvedPath, before->identity)) {
        return std::nullopt;
    }
    auto [found, count] = take(*opened, static_cast<std::size_t>(before->size));
    // The same file written in place while it was read shows another size or time.
    auto after = files.openedFacts(*opened);
    if (!after || after->size != before->size || after->modified != before->modified ||
        (count && *count != after->size)) {
        return std::nullopt;
    }
    if (!stillNamesOpened(files, url, resolvedPath, before->identity)) {
        return std::nullopt;
    }
    return std::pair{std::move(found), SettingsTargetBinding{resolved, before->identity.device,
                                                             before->identity.inode}};
}

// The whole file, with the count of bytes read.
std::pair<Bytes, std::optional<std::uint64_t>>
wholeFile(platform::Files &files, const platform::FileHandle &opened, std::size_t size) {
    // One byte more than the file holds tells a file that grew while it was read (and past the
    // limit, when it was at the limit); asking no more keeps a small file's read small.
    auto bytes = files.readOpened(opened, size + 1, platform::ReadFrom::start);
    if (!bytes) {
        throw SettingsStore::FileReadError::reading(bytes.error().code);
    }
    if (bytes->size() > readLimit) {
        throw SettingsStore::StoreError::notReadable();
    }
    const std::uint64_t count = bytes->size();
    return {std::move(*bytes), count};
}

// Whether the file holds exactly `expected`, read a window at a time (the descriptor's reads go
// on where the last one stopped): a window stays in the processor's cache, where a whole copy
// of a file near the size limit would be written out to memory and read back to be compared.
// A file of another size is not read; one that differs is read no further. The count of bytes
// read is known only when all were.
std::pair<bool, std::optional<std::uint64_t>> comparedFile(platform::Files &files,
                                                           const platform::FileHandle &opened,
                                                           std::size_t size,
                                                           std::span<const std::uint8_t> expected) {
    if (size != expected.size()) {
        return {false, std::nullopt};
    }
    constexpr std::size_t window = 128 * 1024;
    std::size_t offset = 0;
    for (;;) {
        // One byte past the end tells a file that grew while it was read.
        const std::size_t want = std::min(window, expected.size() + 1 - offset);
        auto bytes = files.readOpened(opened, want, platform::ReadFrom::start);
        if (!bytes) {
            throw SettingsStore::FileReadError::reading(bytes.error().code);
        }
        if (bytes->empty()) {
            return {offset == expected.size(), offset};
        }
        if (offset + bytes->size() > expected.size() ||
            !sameBytes(*bytes, expected.subspan(offset, bytes->size()))) {
            return {false, std::nullopt};
        }
        offset += bytes->size();
    }
}

} // namespace

namespace {

// boundOnce until the file is settled: a commit renames its file over the name at any moment; a
// take that met one tries again from the start, and only a file replaced at every try is a
// conflict.
template <class Take> auto bound(platform::Files &files, const Url &url, Take &&take) {
    for (int attempt = 1;; ++attempt) {
        if (auto taken = boundOnce(files, url, take)) {
            return std::move(*taken);
        }
        if (attempt >= SettingsStore::readAttempts) {
            throw SettingsStore::StoreError::conflict();
        }
    }
}

} // namespace

SettingsStore::BoundRead SettingsStore::readWithBinding(platform::Files &files, const Url &url) {
    auto [bytes, binding] =
        bound(files, url, [&](const platform::FileHandle &opened, std::size_t size) {
            return wholeFile(files, opened, size);
        });
    return BoundRead{std::move(bytes), std::move(binding)};
}

SettingsStore::BoundComparison
SettingsStore::compareWithBinding(platform::Files &files, const Url &url,
                                  std::span<const std::uint8_t> expected) {
    auto [same, binding] =
        bound(files, url, [&](const platform::FileHandle &opened, std::size_t size) {
            return comparedFile(files, opened, size, expected);
        });
    return BoundComparison{same, std::move(binding)};
}

Bytes SettingsStore::read(platform::Files &files, const Url &url) {
    return readWithBinding(files, url).bytes;
}

namespace {

// Whether a "version" value makes a document one from before 1.0: null, or not an integer of 3
// or more.
bool isBefore10Version(const nlohmann::json &version) {
    if (version.is_null()) {
        return true;
    }
    try {
        return decodeValue<std::int64_t>(version) < 3;
    } catch (const std::exception &) {
        // Not an integer.
        return true;
    }
}

// The same rule over a scan of the top level of bytes that were parsed as a document before;
// nothing when the scan cannot read them whole.
std::optional<bool> scannedBefore10(std::span<const std::uint8_t> bytes) {
    const auto members = toplevelscan::members(textOf(bytes));
    if (!members) {
        return std::nullopt;
    }
    // A repeated name keeps its last value, as the parse does.
    const auto version = std::find_if(members->rbegin(), members->rend(),
                                      [](const auto &member) { return member.key == "version"; });
    if (version == members->rend()) {
        return true;
    }
    const std::string_view text = version->value;
    if (text.empty() || text.front() == '{' || text.front() == '[' || text.front() == '"') {
        // An object, an array or a text is no integer.
        return true;
    }
    try {
        return isBefore10Version(parseDocument(text));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

bool SettingsStore::isBefore10(std::span<const std::uint8_t> bytes, Parsed parsed) {
    if (parsed == Parsed::asDocument) {
        if (const auto scanned = scannedBefore10(bytes)) {
            return *scanned;
        }
    }
    try {
        const nlohmann::json document = parseDocument(textOf(bytes));
        if (!document.is_object()) {
            return true;
        }
        const auto version = document.find("version");
        return version == document.end() || isBefore10Version(*version);
    } catch (const std::exception &) {
        // Not JSON.
        return true;
    }
}

std::string SettingsStore::unreadCopyName(double wallSeconds) {
    return "settings.unread-" + std::to_string(storepaths::wholeSeconds(wallSeconds)) + ".json";
}

namespace {

// The extension of every kept copy.
constexpr std::string_view keptExtension = ".json";

bool isDecimal(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A kept copy's name without ".json" and without the number keepCopy adds to a taken name.
bool isKeptCopyStem(std::string_view stem) {
    constexpr std::string_view before10 = SettingsStore::before10Name;
    if (stem == before10.substr(0, before10.size() - keptExtension.size())) {
        return true;
    }
    for (const std::string_view prefix : {"settings.unread-", "settings.corrupt-"}) {
        if (stem.starts_with(prefix)) {
            std::string_view seconds = stem.substr(prefix.size());
            // A clock before 1970 gives a negative number.
            if (seconds.starts_with('-')) {
                seconds.remove_prefix(1);
            }
            return isDecimal(seconds);
        }
    }
    return false;
}

} // namespace

bool SettingsStore::isKeptCopyName(std::string_view name) {
    if (!name.ends_with(keptExtension)) {
        return false;
    }
    const std::string_view stem = name.substr(0, name.size() - keptExtension.size());
    if (isKeptCopyStem(stem)) {
        return true;
    }
    const auto dash = stem.rfind('-');
    return dash != std::string_view::npos && isDecimal(stem.substr(dash + 1)) &&
           isKeptCopyStem(stem.substr(0, dash));
}

SettingsStore::SettingsStore(Url url, const SettingsFileLock::Services &services)
    : url_(std::move(url)), services_(services) {}

std::optional<Url> SettingsStore::keepCopy(std::span<const std::uint8_t> bytes,
                                           std::string_view name, bool replacing,
                                           bool *created) const {
    if (created != nullptr) {
        *created = false;
    }
    platform::Files &files = services_.files;
    const std::string folder = folderOf(resolvingLinks(files, url_).filePath());
    const auto copyURL = [&](std::string_view copyName) {
        std::string path = folder == "/" ? std::string() : folder;
        path += '/';
        path += copyName;
        return urlFor(path);
    };
    const auto holdsTheseBytes = [&](const Url &copy) {
        auto held = files.read(copy.filePath(), readLimit + 1, platform::ReadFrom::start);
        return held && std::equal(held->begin(), held->end(), bytes.begin(), bytes.end());
    };
    const auto noCheck = [] {};

    try {
        if (replacing) {
            const Url copy = copyURL(name);
            SettingsMigration::replaceAtomically(files, bytes, copy, std::nullopt, noCheck);
            return copy;
        }
        for (int number = 1; number <= maxNumberedCopies; ++number) {
            const Url copy = copyURL(number == 1 ? std::string(name) : numberedName(name, number));
            // Something there (a link followed): the same bytes are the same copy;
            // other bytes are another document's copy, which is never overwritten.
            auto there = files.facts(copy.filePath(), true);
            if (there && !there->exists) {
                try {
                    SettingsMigration::publishExclusive(files, bytes, copy, std::nullopt, noCheck);
                    if (created != nullptr) {
                        *created = true;
                    }
                    return copy;
                } catch (const SettingsMigration::TargetAppeared &) {
                    // Another writer took the name meanwhile: judged below like any copy.
                }
            }
            if (holdsTheseBytes(copy)) {
                return copy;
            }
        }
    } catch (const std::exception &) {
        // A copy that cannot be written is not a failure of the caller's work.
    }
    return std::nullopt;
}

std::optional<Url> SettingsStore::keepBefore10CopyIfNeeded(std::span<const std::uint8_t> bytes,
                                                           Parsed parsed) const {
    if (!isBefore10(bytes, parsed)) {
        return std::nullopt;
    }
    return keepCopy(bytes, before10Name, false);
}

} // namespace moorlane

/*
 * Keeps earlier contents of a settings file as numbered files in a history folder and turns a
 * chosen one back into bytes that undo can write. The file names are the only index: number, time,
 * operation and fingerprint are formatted into them on storing and parsed out of them on listing,
 * so writer and parser must change together. Storing has two halves, a temporary file written
 * ahead and an exclusive publication under the next number. Both the sweep and the listing match a
 * dead writer's temporary file to the settings in place by fingerprint, and the folder is checked
 * for ownership and permissions before its contents are used.
 */
#include "control/store/SettingsHistory.h"
#include "foundation/SystemError.h"

#include "control/foundation/JSONValue.h"
#include "control/foundation/OperationTable.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "core/store/StorePaths.h"
#include "foundation/Sha256.h"
#include "foundation/Time.h"
#include "foundation/Unicode.h"
#include "platform/files/Files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace moorlane {

using Clock = std::chrono::system_clock;

// What one history file tells through its name and its directory entry; its contents are not
// opened to build this. The texts are copies, so an entry outlives the listing it came from.
struct SettingsHistory::Entry {
    std::int64_t number = 0;
    Url url;
    std::chrono::system_clock::time_point savedAt;
    std::string operation;
    std::string written;
    std::uint64_t size = 0;
};

// A leftover temporary file that is only to be removed. The name is relative to the history
// folder, and the claim lasts as long as this object, so it must be kept until the removal is
// done.
struct SettingsHistory::LeftFile {
    platform::FileLock claim;
    std::string name;
};

struct SettingsHistory::LeftState {
    // Held while the state is listed, stored or removed: no writer takes the file meanwhile.
    platform::FileLock claim;
    std::string temporaryName;
    Clock::time_point savedAt;
    std::string stamp;
    std::string operation;
    // Empty when the state was never given the fingerprint of what its change writes.
    std::string written;
    std::uint64_t size = 0;
};

namespace {

Url urlFor(const std::string &path) { return SettingsLocation::fileReference(path); }

std::string folderOf(const Url &file) { return deletingLastPathComponent(file.filePath()); }

// The last path component without its extension.
std::string stemOf(const Url &file) {
    return deletingPathExtension(lastPathComponent(file.filePath()));
}

// A positive decimal number of digits alone; nothing beyond 64 bits.
std::optional<std::int64_t> positiveNumber(std::string_view text) {
    // Eighteen digits at most, because the largest such number, 999999999999999999, still fits in
    // 64 bits; the loop below therefore needs no overflow check of its own.
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    // Leading zeros are accepted, so "000007" gives 7, while "000000" gives nothing: numbering
    // starts at 1.
    return value >= 1 ? std::optional(value) : std::nullopt;
}

// Pads to six digits but does not cut: 7 becomes "000007" and 1234567 stays "1234567". Names of
// different widths do not sort by number as text, which is why entries sorts by the parsed value.
std::string numbered(std::int64_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "%06lld", static_cast<long long>(number));
    return text;
}

double unixSeconds(Clock::time_point time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

} // namespace

// The effective rather than the real user, since that is who owns the files this process creates,
// and ownership is what the checks here compare.
std::uint32_t SettingsHistory::currentUser() { return static_cast<std::uint32_t>(geteuid()); }

// The history folder and stem of a settings file.
SettingsHistory::Place SettingsHistory::placeOf(const Url &file) {
    // For "/a/settings.tabs-v4.json" this gives the folder "/a/history" and the stem
    // "settings.tabs-v4". Several settings files in one folder share that history folder and are
    // told apart by their stems.
    return Place{urlFor(appendingPathComponent(folderOf(file), "history")), stemOf(file)};
}

// Works out the place first and delegates, so that the folder and the stem are already known when
// the other constructor derives the stem's tag.
SettingsHistory::SettingsHistory(platform::Files &files, const SettingsLocation &location,
                                 std::uint32_t user)
    : SettingsHistory(files, location, user,
                      placeOf(SettingsStore::resolvingLinks(files, location.effectiveURL))) {}

// The tag is hashed from the member stem, not from the moved-from argument. This relies on stem
// being declared before stemTag_ in the class, as members are initialized in the order of their
// declaration.
SettingsHistory::SettingsHistory(platform::Files &files, const SettingsLocation &location,
                                 std::uint32_t user, Place current)
    : directory(std::move(current.directory)), stem(std::move(current.stem)),
      tabsDocument(location.effectiveURL), legacyDocument(location.legacySourceURL), files_(&files),
      user_(user), stemTag_(fingerprint(std::span(
                       reinterpret_cast<const std::uint8_t *>(stem.data()), stem.size()))) {
    // The resolved legacy file is preferred, so that its history is looked for beside the real
    // file, as for the current one.
    const std::optional<Url> &legacyFile = location.resolvedLegacySourceURL
                                               ? location.resolvedLegacySourceURL
                                               : location.legacySourceURL;
    if (legacyFile) {
        Place pair = placeOf(*legacyFile);
        // Compared as standardized absolute paths, so that two spellings of one folder count as
        // the same. Otherwise each state would be listed twice, once as "h" and once as
        // "legacy:h".
        const bool same = absoluteStandardizedPath(pair.directory.filePath()) ==
                              absoluteStandardizedPath(directory.filePath()) &&
                          pair.stem == stem;
        if (!same) {
            legacy = std::move(pair);
        }
    }
}

// ---- Recording ----

namespace {

// A real folder of the user that no one else may write.
bool isPrivate(const Result<platform::FileFacts> &facts, std::uint32_t user) {
    // The mask 022 covers the write bits of group and others: 0700 and 0755 pass, 0775 does not,
    // since 0775 & 022 is 020. Reading by others is not refused, and a folder whose facts cannot
    // be had counts as not private.
    return facts && facts->exists && facts->isDirectory && !facts->isSymlink &&
           facts->uid == user && (facts->mode & 022) == 0;
}

} // namespace

// Asks the file system afresh at each call, so the answer holds only for that moment. Code that
// goes on to use the folder for writing compares its identity as well.
bool SettingsHistory::isPrivateFolder(const Url &folder) const {
    return isPrivate(files_->facts(folder.filePath(), false), user_);
}

// Builds five parts joined by dots, such as "0a1b2c3d4e5f.20261215T091234Z.add_item.staged.state".
// stagedStateName splits at the dots and counts the parts, so no part may contain a dot itself.
std::string SettingsHistory::stagedName(std::string_view stemTag, std::string_view stamp,
                                        std::string_view operation, std::string_view written) {
    std::string name(stemTag);
    name.append(".").append(stamp).append(".").append(operation).append(".");
    name.append(written.empty() ? "staged" : written).append(".state");
    return name;
}

// Has two ways to fail. A Failure is kept inside the returned state, and record then reports it
// without a second attempt; anything else gives nothing at all, and record writes the state
// itself.
std::optional<SettingsHistory::Staged>
SettingsHistory::stage(std::span<const std::uint8_t> previous, std::string_view operation,
                       Clock::time_point at, bool makingFolder) const noexcept {
    if (!OperationTable::find(operation)) {
        return std::nullopt;
    }
    try {
        const Result<platform::FileFacts> existing = files_->facts(directory.filePath(), false);
        // A folder that cannot be examined is treated as missing here; when staging goes on,
        // openedFolder decides what is really wrong with it.
        const bool missing = !existing || !existing->exists;
        if (missing && !makingFolder) {
            return std::nullopt;
        }
        Staged staged;
        staged.madeFolder = missing;
        // A span and not a copy: the caller's buffer must stay valid until record has compared it
        // with the bytes it is given.
        staged.bytes = previous;
        staged.files = files_;
        staged.stemTag = stemTag_;
        staged.stamp = compactISO8601UTC(unixSeconds(at));
        staged.operation = std::string(operation);
        try {
            platform::FileHandle opened = openedFolder();
            const Result<platform::FileFacts> facts = files_->openedFacts(opened);
            if (!facts) {
                // Without the identity of the opened folder, store could not tell later whether
                // the state still lies in the folder now in place, so nothing is staged.
                return std::nullopt;
            }
            staged.folder = facts->identity;
            // A name of this stem's staged states, so that a sweep knows the temporary file;
            // the state takes its number when it is recorded.
            const std::string name = stagedName(stemTag_, staged.stamp, operation, "");
            Result<platform::StagedFile> file = files_->stage(opened, name, previous, 0600);
            if (!file) {
                // Caught just below, so that a failed write is kept in the state in the same way
                // as a folder that openedFolder refuses.
                throw Failure(SystemError::textOf(file.error().code));
            }
            staged.file = std::move(*file);
        } catch (const Failure &failure) {
            staged.failure = failure;
        }
        return staged;
    } catch (...) {
        // Stored under the lock instead, which reports what fails.
        return std::nullopt;
    }
}

void SettingsHistory::Staged::naming(std::span<const std::uint8_t> bytes,
                                     const Sha256::Digest &digest) {
    // The fields are set before the rename and do not depend on it: store can use the fingerprint
    // even when there is no pending file to rename or the rename fails.
    written = bytes;
    writtenFingerprint = fingerprintOf(digest);
    if (file && file->isPending() && files != nullptr) {
        (void)files->restage(*file, stagedName(stemTag, stamp, operation, writtenFingerprint));
    }
}

std::optional<SettingsHistory::Failure>
SettingsHistory::record(std::span<const std::uint8_t> previous, std::string_view operation,
                        std::span<const std::uint8_t> written, Clock::time_point at,
                        std::optional<Staged> staged) const noexcept {
    try {
        // The staged state is owned by this call and only lent to store, so it lives until the
        // publication and the pruning are over.
        store(previous, operation, written, at, staged ? &*staged : nullptr);
        return std::nullopt;
    } catch (const Failure &failure) {
        return failure;
    } catch (const std::exception &error) {
        // A failure here must never end the publication it runs in.
        try {
            // Copying the message can itself throw, for instance when memory is short; as this
            // function is noexcept, an exception leaving it would end the process.
            return Failure(error.what());
        } catch (...) {
        }
    } catch (...) {
    }
    // Reached for an exception that is not a std::exception, or when the message above could not
    // be copied.
    return Failure("the state could not be stored");
}

// Creates the folder when needed, then checks, opens and checks again. The handle it returns, not
// the path, is what new files are staged through, so the result of the checks stays tied to one
// folder.
platform::FileHandle SettingsHistory::openedFolder() const {
    const std::string folder = directory.filePath();
    const Result<platform::FileFacts> existing = files_->facts(folder, false);
    if (!existing || !existing->exists) {
        if (!files_->makeFolder(folder, 0700, true)) {
            throw Failure("the folder " + folder + " cannot be created");
        }
    }
    // Someone else's folder, or one others may write, could hand undo planted states; the
    // folder opened must be the very folder examined, not a link or a folder put in its place.
    const Failure notPrivate("the folder " + folder +
                             " is not a folder of this user that only this user may change");
    if (!isPrivateFolder(directory)) {
        throw notPrivate;
    }
    Result<platform::FileHandle> opened = files_->openFolder(folder);
    if (!opened) {
        throw Failure(SystemError::textOf(opened.error().code));
    }
    // The name is examined again after the opening, and its identity is compared with that of the
    // handle. Had the folder been swapped between the opening and this look, the two identities
    // would differ.
    const Result<platform::FileFacts> checked = files_->facts(folder, false);
    if (!isPrivate(checked, user_)) {
        throw notPrivate;
    }
    const Result<platform::FileFacts> openedFacts = files_->openedFacts(*opened);
    if (!openedFacts || openedFacts->identity != checked->identity) {
        throw Failure("the folder " + folder + " changed while it was opened");
    }
    return std::move(*opened);
}

// Settles in turn whether the staged state can be used, which fingerprint names it and which file
// is published, and prunes last. Clearing the staged pointer is not an error: it means that the
// bytes are written again here.
void SettingsHistory::store(std::span<const std::uint8_t> previous, std::string_view operation,
                            std::span<const std::uint8_t> written, Clock::time_point at,
                            Staged *staged) const {
    if (!OperationTable::find(operation)) {
        throw Failure("the operation \"" + std::string(operation) +
                      "\" has no place in a file name");
    }
    // Comes before the look at the failure, so that a failure met while staging other bytes is not
    // reported for these.
    if (staged && !sameBuffer(staged->bytes, previous)) {
        staged = nullptr;
    }
    if (staged && staged->failure) {
        // Beyond this point a staged state is known to hold a file, because stage returns either a
        // file or a failure. The dereference of the file further down depends on that.
        throw *staged->failure;
    }
    // A state staged before the lock is taken while its folder is still the private folder it
    // was staged in; otherwise the folder is examined and the state written again.
    if (staged && !isPrivateFolder(directory)) {
        staged = nullptr;
    }
    if (staged) {
        // Private is not enough: the folder could have been replaced by another private one since
        // the staging, and the temporary file would then not be in it.
        const Result<platform::FileFacts> now = files_->facts(directory.filePath(), false);
        if (!now || now->identity != staged->folder) {
            staged = nullptr;
        }
    }
    // The time in the final name is the one given to record, even if the state was staged with
    // another.
    const std::string stamp = compactISO8601UTC(unixSeconds(at));
    // The fingerprint at hand is used only when it was given for the same buffer that is now said
    // to be written; in any other case the bytes are hashed here.
    const bool fingerprinted =
        staged && !staged->writtenFingerprint.empty() && sameBuffer(staged->written, written);
    const std::string writtenFingerprint =
        fingerprinted ? staged->writtenFingerprint : fingerprint(written);
    std::optional<platform::StagedFile> own;
    platform::StagedFile *file = staged ? &*staged->file : nullptr;
    if (!staged) {
        // Under the short staged name: the state's own name may be too long to leave room for
        // a temporary name's tail.
        Result<platform::StagedFile> made = files_->stage(
            openedFolder(), stagedName(stemTag_, stamp, operation, writtenFingerprint), previous,
            0600);
        if (!made) {
            throw Failure(SystemError::textOf(made.error().code));
        }
        // The file pointer then refers to own, which must therefore live until the publication
        // below has finished.
        file = &own.emplace(std::move(*made));
    }
    // Gives for example ".20261215T091234Z.add_item.9f2c01ab44de.json". publishNumbered puts the
    // stem, a dot and the number in front, as the number is not known before it tries one.
    std::string suffix = ".";
    suffix.append(stamp).append(".").append(operation).append(".").append(writtenFingerprint);
    suffix.append(".json");
    publishNumbered(*file, suffix);

    // Only the current stem is pruned; a failed removal is left for the next record.
    const std::vector<Entry> kept = entries(directory, stem);
    // The list is read after the publication, so the new state counts: with 20 older ones there
    // are 21, and the entry at index 20, the lowest number, goes. If the folder cannot be listed,
    // the list is empty and nothing is removed.
    for (std::size_t i = keptStates; i < kept.size(); ++i) {
        (void)files_->remove(kept[i].url.filePath(), false);
    }
}

// Starts one above the highest number found and does not fill gaps: with 25, 24 and 3 present the
// first try is 26. A higher number thus stands for a later state.
void SettingsHistory::publishNumbered(platform::StagedFile &file, const std::string &suffix) const {
    std::int64_t number = 1;
    if (const std::vector<Entry> found = entries(directory, stem); !found.empty()) {
        number = found.front().number + 1;
    }
    for (int attempt = 0; attempt < nameAttempts; ++attempt, ++number) {
        // The bound is 922337203685477580, so a number that passes has at most 18 digits, which is
        // as many as positiveNumber accepts. Without it a state could be stored under a name that
        // the listing then ignores.
        if (number >= std::numeric_limits<std::int64_t>::max() / 10) {
            throw Failure(SystemError::textOf(EOVERFLOW));
        }
        // Cut to fit as every name derived from the settings file's (storepaths::derivedName).
        file.setDestinationName(storepaths::derivedName(stem, "." + numbered(number) + suffix));
        // Exclusive: a number another writer took moves this state to the next one, the
        // staged file still pending.
        const Result<void> published = files_->publish(file, platform::Publication::exclusive);
        if (published) {
            return;
        }
        // Only a taken name is worth another number; any other error would meet the next name too,
        // so it ends the attempts at once.
        if (published.error().code != EEXIST) {
            throw Failure(SystemError::textOf(published.error().code));
        }
    }
    throw Failure(SystemError::textOf(EEXIST));
}

// ---- Listing ----

namespace {

// The parts of a history file's name: number, stamp, operation and fingerprint.
struct NameParts {
    std::int64_t number = 0;
    Clock::time_point savedAt;
    // This view and the next point into the name that was split, so they must be copied before
    // that name goes away, as entries does.
    std::string_view operation;
    std::string_view written;
};

// `name` split as the name of a history file of `stem` (derived from it, storepaths::derivedName);
// nothing for any other name.
std::optional<NameParts> historyName(std::string_view name, std::string_view stem) {
    constexpr std::string_view extension = ".json";
    const std::optional<std::string_view> suffix = storepaths::derivedSuffix(name, stem);
    // The minimum of 6 characters keeps the leading dot and ".json" from being the same dot. The
    // suffix ".json" alone has 5 and is refused; otherwise the length computed below would wrap
    // around.
    if (!suffix || suffix->size() < 1 + extension.size() || !suffix->starts_with('.') ||
        !suffix->ends_with(extension)) {
        return std::nullopt;
    }
    std::string_view middle = suffix->substr(1, suffix->size() - 1 - extension.size());
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t dot = middle.find('.');
        // Empty parts are kept, so "a..b" gives three parts and a doubled dot makes the count
        // below wrong instead of passing unnoticed.
        parts.push_back(middle.substr(0, dot));
        if (dot == std::string_view::npos) {
            break;
        }
        middle.remove_prefix(dot + 1);
    }
    if (parts.size() != 4) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> number = positiveNumber(parts[0]);
    const std::optional<Clock::time_point> savedAt = SettingsHistory::parseStamp(parts[1]);
    if (!number || !savedAt || !OperationTable::find(parts[2])) {
        return std::nullopt;
    }
    return NameParts{*number, *savedAt, parts[2], parts[3]};
}

// The parts of a staged state's name (SettingsHistory::stagedName).
struct StagedParts {
    std::string_view stemTag;
    Clock::time_point savedAt;
    std::string_view stamp;
    std::string_view operation;
    // Empty when it was never given.
    std::string_view written;
};

// Lower-case digits only, as fingerprintOf writes them. It serves for the stem's tag too, which is
// a fingerprint of the stem.
bool isFingerprint(std::string_view text) {
    return text.size() == 12 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<StagedParts> stagedStateName(std::string_view name) {
    std::vector<std::string_view> parts;
    // Stops once a sixth part has been split off: that is enough to fail the count of five, and a
    // name with many dots is not split to its end.
    while (parts.size() <= 5) {
        const std::size_t dot = name.find('.');
        parts.push_back(name.substr(0, dot));
        if (dot == std::string_view::npos) {
            break;
        }
        name.remove_prefix(dot + 1);
    }
    if (parts.size() != 5 || parts[4] != "state" || !isFingerprint(parts[0]) ||
        !OperationTable::find(parts[2]) || !(parts[3] == "staged" || isFingerprint(parts[3]))) {
        return std::nullopt;
    }
    const std::optional<Clock::time_point> savedAt = SettingsHistory::parseStamp(parts[1]);
    if (!savedAt) {
        return std::nullopt;
    }
    // The placeholder becomes an empty text, which stagedFor skips. It cannot be mistaken for a
    // fingerprint, having 6 characters instead of 12.
    return StagedParts{parts[0], *savedAt, parts[1], parts[2],
                       parts[3] == "staged" ? std::string_view() : parts[3]};
}

} // namespace

// An untrusted folder, an unlistable one and an empty one all give an empty list. Callers that
// must tell a read error apart ask unreadable.
std::vector<SettingsHistory::Entry> SettingsHistory::entries(const Url &folder,
                                                             std::string_view stem) const {
    std::vector<Entry> found;
    if (!isPrivateFolder(folder)) {
        return found;
    }
    Result<std::vector<platform::DirEntry>> names = files_->list(folder.filePath());
    if (!names) {
        return found;
    }
    for (const platform::DirEntry &entry : *names) {
        if (!entry.facts.isRegular || entry.facts.uid != user_) {
            continue;
        }
        const std::optional<NameParts> parts = historyName(entry.rawName, stem);
        if (!parts) {
            continue;
        }
        found.push_back(Entry{parts->number,
                              urlFor(appendingPathComponent(folder.filePath(), entry.rawName)),
                              parts->savedAt, std::string(parts->operation),
                              std::string(parts->written), entry.facts.size});
    }
    // The pruning, the next number and the order of the snapshots all rely on the highest number
    // being first. Files that share a number keep the order of the listing.
    std::stable_sort(found.begin(), found.end(),
                     [](const Entry &a, const Entry &b) { return a.number > b.number; });
    return found;
}

// The code stays 0 when the folder is absent or not private, so neither is reported here; an error
// comes only from examining the folder or from listing a private one.
std::optional<SettingsHistory::Failure> SettingsHistory::unreadable() const {
    const std::string folder = directory.filePath();
    const Result<platform::FileFacts> facts = files_->facts(folder, false);
    int code = 0;
    if (!facts) {
        code = facts.error().code;
    } else if (isPrivate(facts, user_)) {
        if (const Result<std::vector<platform::DirEntry>> names = files_->list(folder); !names) {
            code = names.error().code;
        }
    }
    if (code == 0) {
        return std::nullopt;
    }
    return Failure("the folder " + unicode::repairUtf8(folder) + " cannot be read (" +
                   SystemError::textOf(code) + ")");
}

// Goes from name to owner to claim, so that a lock is tried only for files that could be this
// history's. The claims move into the results, and the caller keeps the files locked for as long
// as it keeps the lists.
std::vector<SettingsHistory::LeftState>
SettingsHistory::leftStates(const platform::Processes &processes,
                            std::vector<LeftFile> *others) const {
    std::vector<LeftState> left;
    // Only a folder that the history would list: never one of another user or one that others
    // may write.
    if (!isPrivateFolder(directory)) {
        return left;
    }
    Result<std::vector<platform::DirEntry>> names = files_->list(directory.filePath());
    if (!names) {
        return left;
    }
    const Path folder(directory.filePath());
    for (const platform::DirEntry &entry : *names) {
        std::optional<StagedParts> staged;
        const std::optional<SettingsMigration::TemporaryWriter> writer =
            SettingsMigration::temporaryWriter(entry.rawName, [&](std::string_view destination) {
                // The callback also leaves the parsed parts behind for use after the call. They
                // are reset for another stem's tag, as several stems may share the folder and each
                // sweeps its own states.
                staged = stagedStateName(destination);
                if (staged && staged->stemTag != stemTag_) {
                    staged.reset();
                    return false;
                }
                // The states' own names, as writers of earlier versions staged them.
                return staged || historyName(destination, stem).has_value();
            });
        // Only regular files of the user whose writer is gone, by the one rule of the store's
        // sweeps.
        if (!writer || entry.facts.uid != user_) {
            continue;
        }
        std::optional<platform::FileLock> claim =
            SettingsMigration::claimLeftover(*files_, processes, folder, entry, *writer);
        if (!claim) {
            continue;
        }
        if (staged) {
            left.push_back(LeftState{std::move(*claim), entry.rawName, staged->savedAt,
                                     std::string(staged->stamp), std::string(staged->operation),
                                     std::string(staged->written), entry.facts.size});
        } else if (others != nullptr) {
            others->push_back(LeftFile{std::move(*claim), entry.rawName});
        }
    }
    return left;
}

// Returns a pointer into the list it is given, or null; the list must not be changed or dropped
// while the pointer is in use.
const SettingsHistory::LeftState *
SettingsHistory::stagedFor(const std::vector<LeftState> &left,
                           std::span<const std::uint8_t> current) {
    std::string currentFingerprint;
    const LeftState *newest = nullptr;
    for (const LeftState &state : left) {
        if (state.written.empty()) {
            continue;
        }
        // Hashed only when a state could be for it: after a kill, not on every commit.
        if (currentFingerprint.empty()) {
            currentFingerprint = fingerprint(current);
        }
        // Stamps are whole seconds, so two states can have equal times; of those, the later one in
        // the list is taken.
        if (state.written == currentFingerprint &&
            (newest == nullptr || state.savedAt >= newest->savedAt)) {
            newest = &state;
        }
    }
    return newest;
}

// Works in three steps: claim what dead writers left, publish the one state that belongs to the
// bytes in place, remove the rest. The lists hold the claims until the end, so no file is given up
// between being found and being dealt with.
void SettingsHistory::sweepLeftovers(
    const platform::Processes &processes,
    std::optional<std::span<const std::uint8_t>> replaced) const noexcept {
    try {
        std::vector<LeftFile> others;
        std::vector<LeftState> left = leftStates(processes, &others);
        const LeftState *landed = replaced ? stagedFor(left, *replaced) : nullptr;
        if (landed != nullptr) {
            try {
                platform::StagedFile file(openedFolder(), landed->temporaryName,
                                          landed->temporaryName);
                // Uses the stamp and operation from the temporary name, so the stored state shows
                // when and for what it was staged, not when it was swept.
                publishNumbered(file, "." + landed->stamp + "." + landed->operation + "." +
                                          landed->written + ".json");
            } catch (const Failure &) {
                // Not stored: removed with the rest.
            }
        }
        for (LeftState &state : left) {
            // The landed state stays out of the removals, as its file was handed to
            // publishNumbered. The other claims move along with their names and stay held during
            // the removal.
            if (&state != landed) {
                others.push_back(LeftFile{std::move(state.claim), state.temporaryName});
            }
        }
        for (const LeftFile &file : others) {
            // Removed while claimed. A file that cannot be removed stays; the record does not
            // depend on it.
            (void)files_->remove(appendingPathComponent(directory.filePath(), file.name), false);
        }
    } catch (...) {
        // What cannot be swept now is swept by a later change.
    }
}

// Covers the numbered files only; a state that is still staged under a temporary name is not among
// them.
std::vector<Url> SettingsHistory::storedFiles() const {
    std::vector<Url> files;
    for (Entry &entry : entries(directory, stem)) {
        files.push_back(std::move(entry.url));
    }
    if (legacy) {
        for (Entry &entry : entries(legacy->directory, legacy->stem)) {
            files.push_back(std::move(entry.url));
        }
    }
    return files;
}

std::vector<HistorySnapshot>
SettingsHistory::snapshots(const platform::Processes *processes,
                           std::optional<std::span<const std::uint8_t>> current) const {
    std::vector<HistorySnapshot> list;
    // Declared out here because pending points into it, and because its claims keep the staged
    // file in place while the snapshots below are read.
    std::vector<LeftState> left;
    const LeftState *pending = nullptr;
    if (processes != nullptr && current) {
        try {
            left = leftStates(*processes, nullptr);
            pending = stagedFor(left, *current);
        } catch (const std::exception &) {
            // Listed without it.
        }
    }
    appendSnapshots(list, directory, stem, "h", pending);
    if (legacy) {
        appendSnapshots(list, legacy->directory, legacy->stem, "legacy:h");
    }
    return list;
}

void SettingsHistory::appendSnapshots(std::vector<HistorySnapshot> &into, const Url &folder,
                                      std::string_view stem, std::string_view idPrefix,
                                      const LeftState *pending) const {
    // The pointer and the user are copied for the load functions, which capture no reference to
    // this object and so do not need the history to stay alive.
    platform::Files *files = files_;
    const std::uint32_t user = user_;
    std::vector<Entry> found = entries(folder, stem);
    if (pending != nullptr) {
        // Listed as the next commit stores it.
        found.insert(
            found.begin(),
            Entry{found.empty() ? 1 : found.front().number + 1,
                  urlFor(appendingPathComponent(folder.filePath(), pending->temporaryName)),
                  pending->savedAt, pending->operation, pending->written, pending->size});
    }
    for (Entry &entry : found) {
        // Read again when asked, and only while the name still holds a regular file of the user.
        std::function<std::optional<Bytes>()> load = [files, user,
                                                      url = entry.url]() -> std::optional<Bytes> {
            try {
                const Result<platform::FileFacts> facts = files->facts(url.filePath(), false);
                if (!facts || !facts->exists || !facts->isRegular || facts->uid != user) {
                    return std::nullopt;
                }
                return SettingsStore::read(*files, url);
            } catch (const std::exception &) {
                return std::nullopt;
            }
        };
        // Read once now only to find the format; the bytes are dropped afterwards, and the
        // snapshot keeps the function instead of the contents. A listing therefore reads each file
        // but does not hold them all in memory.
        const std::optional<Bytes> bytes = load();
        HistorySnapshot snapshot;
        snapshot.id = std::string(idPrefix) + std::to_string(entry.number);
        snapshot.savedAt = entry.savedAt;
        snapshot.operation = std::move(entry.operation);
        snapshot.size = static_cast<std::int64_t>(
            std::min<std::uint64_t>(entry.size, std::numeric_limits<std::int64_t>::max()));
        snapshot.sourceFormat = bytes ? format(*bytes) : 0;
        // Format 3 marks a legacy document; everything else, unreadable states with format 0
        // included, is assigned to the tabs document.
        snapshot.sourceURL = snapshot.sourceFormat == 3 ? legacyDocument : tabsDocument;
        snapshot.written = std::move(entry.written);
        snapshot.load = std::move(load);
        into.push_back(std::move(snapshot));
    }
}

// ---- Restoration ----

SettingsHistory::Restoration SettingsHistory::restoration(const HistorySnapshot &snapshot,
                                                          std::string_view defaultTabName,
                                                          std::optional<bool> assistantAccess) {
    const std::string state = "the stored state " + snapshot.id;
    // A snapshot without a load function is treated like one whose file has gone.
    std::optional<Bytes> bytes = snapshot.load ? snapshot.load() : std::nullopt;
    if (!bytes) {
        throw Failure(state + " cannot be read any more");
    }
    const SettingsRead read = SettingsReader::decode(
        *bytes, snapshot.sourceURL.value_or(SettingsReader::unboundSource()), defaultTabName);
    // Says whether the stored bytes may be written back as they are. They may only when the
    // decoder finds them ready and no setting is changed below; otherwise the decoded settings are
    // encoded anew.
    bool keepBytes = false;
    switch (read.outcome.kind()) {
    case SettingsRead::Outcome::Kind::recoveryRequired:
        throw Failure(state + " cannot be restored: " + read.outcome.reason());
    case SettingsRead::Outcome::Kind::unsupportedSchema:
        throw Failure(state + " uses tabs schema " + std::to_string(read.outcome.version()) +
                      " of a later version of Moorlane");
    case SettingsRead::Outcome::Kind::capacityExceeded:
        throw Failure(state + " would be " + std::to_string(read.outcome.bytes()) +
                      " bytes; at most " + std::to_string(SettingsStore::maxFileSize) +
                      " can be written");
    case SettingsRead::Outcome::Kind::missing:
        throw Failure(state + " is empty");
    case SettingsRead::Outcome::Kind::ready:
        keepBytes = true;
        break;
    // The state can be read but is not in the form written today, so the flag stays false and the
    // result is encoded from the decoded settings.
    case SettingsRead::Outcome::Kind::migrationPending:
    case SettingsRead::Outcome::Kind::upgradePending:
        break;
    }
    if (!read.settings) {
        throw Failure(state + " holds no settings");
    }
    Restoration restored{{}, *read.settings, snapshot.sourceFormat, {}};
    // Only the user changes whether assistants may change settings; undo never does.
    if (assistantAccess && restored.settings.assistantAccess != *assistantAccess) {
        restored.settings.assistantAccess = *assistantAccess;
        restored.adjustedKeys.push_back("assistantAccess");
        // The stored bytes still hold the old value. If a state with access on is restored while
        // access is off, writing them back would switch it on again, so the document is encoded
        // anew.
        keepBytes = false;
    }
    if (keepBytes) {
        restored.bytes = std::move(*bytes);
    } else {
        try {
            restored.bytes = SettingsStore::encode(restored.settings);
        } catch (const std::exception &error) {
            throw Failure(state + " cannot be written: " + error.what());
        }
    }
    return restored;
}

// ---- Values ----

std::string SettingsHistory::fingerprint(std::span<const std::uint8_t> bytes) {
    return fingerprintOf(Sha256::hash(bytes));
}

std::string SettingsHistory::fingerprintOf(const Sha256::Digest &digest) {
    // Both ways to a fingerprint end here, so the one made from the commit's digest equals the one
    // stagedFor computes from the same bytes; matching after a kill depends on that.
    return Sha256::hex(digest).substr(0, 12);
}

// Looks only at the marker keys and does not validate the settings, so a result above 0 does not
// promise that the document can be restored.
std::int64_t SettingsHistory::format(std::span<const std::uint8_t> bytes) {
    JSONValue document;
    try {
        document = JSONValue::parse(bytes);
    } catch (const JSONParseError &) {
        return 0;
    }
    const JSONObject *object = document.objectValue();
    if (!object) {
        return 0;
    }
    // An object with none of these keys counts as legacy, even an empty one; a single one of them
    // is enough to demand a proper schema name and version below.
    if (!object->contains("schema") && !object->contains("schemaVersion") &&
        !object->contains("sharedTabs")) {
        return 3;
    }
    const JSONValue *schema = (*object)["schema"];
    const JSONValue *version = (*object)["schemaVersion"];
    // A boolean version is refused before any numeric reading, so that true cannot count as
    // version 1.
    if (!schema || !schema->stringValue() || *schema->stringValue() != DockSettings::schemaName ||
        !version || version->kind() == JSONValue::Kind::boolean) {
        return 0;
    }
    const std::optional<double> value = version->doubleValue();
    constexpr double limit = 9007199254740992.0; // 2^53
    // Below 2^53 a double holds every whole number exactly, so the cast loses nothing. A version
    // of 4 gives 4, while 0 and 4.5 give 0.
    if (!value || *value < 1 || *value >= limit || std::floor(*value) != *value) {
        return 0;
    }
    return static_cast<std::int64_t>(*value);
}

std::string SettingsHistory::stamp(Clock::time_point time) {
    return compactISO8601UTC(unixSeconds(time));
}

std::optional<Clock::time_point> SettingsHistory::parseStamp(std::string_view text) {
    const std::optional<double> seconds = parseCompactISO8601UTC(text);
    // The clock's range is narrower than the years 0000 to 9999.
    constexpr auto limit =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::max()).count();
    // Checked before the conversion, which would overflow. With a clock that counts nanoseconds in
    // 64 bits the limit is 9223372036 seconds, so a well-formed stamp of the year 2300 is refused.
    if (!seconds || std::abs(*seconds) >= static_cast<double>(limit)) {
        return std::nullopt;
    }
    // The result is a whole second: a time that went through a file name has lost its fraction,
    // and comparing it with the original time may show a difference.
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(static_cast<std::int64_t>(*seconds))));
}

std::string SettingsHistory::display(Clock::time_point time) {
    return iso8601UTC(unixSeconds(time));
}

} // namespace moorlane

#include "core/store/ConfigurationBackups.h"

#include "core/store/SettingsMigration.h"
#include "foundation/Coding.h"
#include "foundation/Sha256.h"
#include "foundation/Uuid.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"
#include "platform/system/Processes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace moorlane {

namespace {

using Failure = ConfigurationBackups::Failure;
using Reason = ConfigurationBackups::Reason;
using Snapshot = ConfigurationBackups::Snapshot;
using platform::FileHandle;
using platform::FileLock;
using platform::Files;

[[noreturn]] void fail(Failure::Kind kind) { throw Failure(kind); }

// The record under "automaticConfigurationBackup".
struct Metadata {
    std::string format;
    std::int64_t generation = 0;
    double createdAt = 0;
    Reason reason = Reason::daily;
    std::string digest;
    std::optional<double> lastDailyAt;

    void encode(Encoder &encoder) const {
        encoder.encode("format", format);
        encoder.encode("generation", generation);
        encoder.encode("createdAt", createdAt);
        encoder.encode("reason", reason);
        encoder.encode("digest", digest);
        encoder.encodeIfPresent("lastDailyAt", lastDailyAt);
    }
    static Metadata decode(const Decoder &decoder) {
        return Metadata{
            decoder.decode<std::string>("format"), decoder.decode<std::int64_t>("generation"),
            decoder.decode<double>("createdAt"),   decoder.decode<Reason>("reason"),
            decoder.decode<std::string>("digest"), decoder.decodeIfPresent<double>("lastDailyAt")};
    }
};

// The lower-case hexadecimal SHA-256 of the bytes.
std::string digest(std::string_view bytes) { return Sha256::hex(Sha256::hash(bytes)); }

// The folder opened and locked for one operation: one descriptor to stage
// files in, another that holds the lock (released when it closes, on every
// way out).
struct OpenedFolder {
    Path path;
    FileHandle folder;
    std::optional<FileLock> lock;
};

bool isBackupSlotName(std::string_view name) {
    return std::find(ConfigurationBackups::names.begin(), ConfigurationBackups::names.end(),
                     name) != ConfigurationBackups::names.end();
}

// The folder's own facts, a link not followed: nothing when it is not there.
std::optional<platform::FileFacts> factsOf(Files &files, const Path &path) {
    auto facts = files.facts(path, false);
    if (!facts) {
        fail(Failure::Kind::unsafePath);
    }
    if (!facts->exists) {
        return std::nullopt;
    }
    if (facts->isSymlink || !facts->isDirectory) {
        fail(Failure::Kind::unsafePath);
    }
    return *facts;
}

// Opens the folder found at `path` and proves it is the one examined
// (`expected`), so that a link put in its place meanwhile is never followed.
FileHandle openExamined(Files &files, const Path &path, const platform::FileFacts &expected) {
    auto opened = files.openFolder(path);
    if (!opened) {
        fail(Failure::Kind::unsafePath);
    }
    auto facts = files.openedFacts(*opened);
    if (!facts || facts->identity != expected.identity) {
        fail(Failure::Kind::unsafePath);
    }
    return std::move(*opened);
}

// Opens the backup folder and locks it; null when it (or the settings folder)
// does not exist and `create` is false.
std::unique_ptr<OpenedFolder> openFolder(Files &files, const Url &directory, bool create) {
    if (!directory.isFileURL()) {
        fail(Failure::Kind::unsafePath);
    }
    const std::string path = standardizedPath(directory.filePath(), "/");
    const std::string name = lastPathComponent(path);
    if (path == "/" || name.empty()) {
        fail(Failure::Kind::unsafePath);
    }
    // The settings folder itself is never created here, and neither it nor
    // the backup folder may be a symbolic link.
    if (!factsOf(files, deletingLastPathComponent(path))) {
        if (!create) {
            return nullptr;
        }
        fail(Failure::Kind::unsafePath);
    }
    bool created = false;
    if (create) {
        // Made with its mode set whatever the umask took; one that exists is
        // examined below like any other.
        if (auto made = files.makeFolder(path, 0700, false); made) {
            created = true;
        } else if (made.error().code != EEXIST) {
            fail(Failure::Kind::io);
        }
    }
    std::optional<platform::FileFacts> facts = factsOf(files, path);
    if (!facts) {
        if (!create) {
            return nullptr;
        }
        fail(Failure::Kind::unsafePath);
    }
    if (facts->uid != geteuid()) {
        fail(Failure::Kind::unsafePath);
    }
    // A folder this call made is corrected should its mode still be off; one
    // found with other bits stays refused.
    if (created && facts->mode != 0700) {
        if (!files.setMode(path, 0700) || !(facts = factsOf(files, path))) {
            fail(Failure::Kind::io);
        }
    }
    if (facts->mode != 0700) {
        fail(Failure::Kind::unsafePath);
    }
    auto opened = std::make_unique<OpenedFolder>();
    opened->path = path;
    opened->folder = openExamined(files, path, *facts);
    opened->lock = FileLock::adopt(openExamined(files, path, *facts));
    // One attempt: a lock held elsewhere is a failure now, never a wait.
    if (opened->lock->tryLock()) {
        fail(Failure::Kind::io);
    }
    return opened;
}

// Reads one slot file of the locked folder, strictly.
Bytes readSlot(Files &files, std::string_view name, const Path &folder) {
    auto opened = files.openForReading(folder / std::string(name), false);
    if (!opened) {
        fail(Failure::Kind::unsafePath);
    }
    const auto facts = files.openedFacts(*opened);
    if (!facts || !facts->isRegular || facts->links != 1 || facts->uid != geteuid() ||
        facts->mode != 0600 || facts->size > ConfigurationBackups::maxFileSize) {
        fail(Failure::Kind::unsafePath);
    }
    // One byte more tells a file that grew after its facts were read.
    auto bytes = files.readOpened(*opened, ConfigurationBackups::maxFileSize + 1);
    if (!bytes) {
        fail(Failure::Kind::io);
    }
    if (bytes->size() > ConfigurationBackups::maxFileSize) {
        fail(Failure::Kind::invalidBackup);
    }
    return std::move(*bytes);
}

// Export document bytes read by the backups' reader. The application's own reader takes the tree
// already parsed from them (`parsed`, or parsed here) instead of parsing them once more: the same
// checks in the same order, so the same errors; any other reader is given the bytes.
SettingsExport readExportBytes(std::span<const std::uint8_t> bytes,
                               const ExportDecoder &decodeExport, nlohmann::json &parsed,
                               bool isParsed) {
    using Reader = SettingsExport (*)(std::span<const std::uint8_t>);
    const Reader *reader = decodeExport.target<Reader>();
    if (!reader || *reader != &SettingsExport::decode) {
        SettingsExport exported = decodeExport(bytes);
        if (!isParsed) {
            parsed = parseDocument(textOf(bytes));
        }
        return exported;
    }
    if (!isParsed) {
        try {
            parsed = parseDocument(textOf(bytes));
        } catch (const DecodingError &) {
            // The reader says why, as when it parses them itself.
            return SettingsExport::decode(bytes);
        }
    }
    return SettingsExport::decodeParsed(bytes, parsed);
}

// A verified payload: the export document without the backup's own member, and its canonical
// form.
struct Payload {
    nlohmann::json document;
    std::string text;
};

// The canonical payload of export document bytes (or of a whole backup
// file): the document without the backup's own member, compact, keys sorted.
// nlohmann objects keep their members sorted by key bytes, and writing a
// parsed document again gives the same bytes, so the payload computed from a
// finished file equals the payload that was digested when it was written.
// `document` is the bytes' parsed tree when `isParsed`, else parsed here.
Payload checkedPayload(std::span<const std::uint8_t> bytes, const ExportDecoder &decodeExport,
                       nlohmann::json document = {}, bool isParsed = false) {
    const SettingsExport exported = readExportBytes(bytes, decodeExport, document, isParsed);
    if (exported.isBareSettingsFile || exported.droppedItems != 0) {
        fail(Failure::Kind::invalidBackup);
    }
    if (!document.is_object()) {
        fail(Failure::Kind::invalidBackup);
    }
    document.erase(std::string(ConfigurationBackups::metadataKey));
    std::string text = writeCompact(document);
    return Payload{std::move(document), std::move(text)};
}

// Verifies one slot file's bytes and gives the snapshot they hold.
Snapshot decodeSlot(std::span<const std::uint8_t> bytes, std::string_view name,
                    const ExportDecoder &decodeExport) {
    nlohmann::json document = parseDocument(textOf(bytes));
    const std::string key(ConfigurationBackups::metadataKey);
    if (!document.is_object() || !document.contains(key)) {
        fail(Failure::Kind::invalidBackup);
    }
    const Metadata metadata = Decoder(document).decode<Metadata>(key);
    if (metadata.format != ConfigurationBackups::metadataFormat || metadata.generation < 1 ||
        !std::isfinite(metadata.createdAt)) {
        fail(Failure::Kind::invalidBackup);
    }
    if (digest(checkedPayload(bytes, decodeExport, std::move(document), true).text) !=
        metadata.digest) {
        fail(Failure::Kind::invalidBackup);
    }
    return Snapshot{std::string(name), metadata.generation, metadata.createdAt,
                    metadata.reason,   metadata.digest,     metadata.lastDailyAt};
}

// A valid snapshot and the bytes it was verified from.
struct Listed {
    Snapshot snapshot;
    Bytes bytes;
};

// The valid snapshots, newest first; equal generations keep slot order.
std::vector<Listed> listed(Files &files, const Path &folder, const ExportDecoder &decodeExport) {
    std::vector<Listed> found;
    for (const std::string_view name : ConfigurationBackups::names) {
        try {
            Bytes bytes = readSlot(files, name, folder);
            Snapshot snapshot = decodeSlot(bytes, name, decodeExport);
            found.push_back(Listed{std::move(snapshot), std::move(bytes)});
        } catch (const std::exception &) {
            // Whatever the slot holds, it is not a backup.
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Listed &a, const Listed &b) {
        return a.snapshot.generation > b.snapshot.generation;
    });
    return found;
}

std::vector<Snapshot> entries(Files &files, const Path &folder, const ExportDecoder &decodeExport) {
    std::vector<Snapshot> found;
    for (Listed &entry : listed(files, folder, decodeExport)) {
        found.push_back(std::move(entry.snapshot));
    }
    return found;
}

std::optional<double> latestDailyTime(const std::vector<Snapshot> &snapshots) {
    std::optional<double> latest;
    for (const Snapshot &snapshot : snapshots) {
        if (snapshot.lastDailyAt && (!latest || *snapshot.lastDailyAt > *latest)) {
            latest = snapshot.lastDailyAt;
        }
    }
    return latest;
}

// Nothing at all at the slot's name, a link included; a name that cannot be
// examined is not free.
bool isFree(Files &files, const Path &folder, std::string_view name) {
    const auto facts = files.facts(folder / std::string(name), false);
    return facts && !facts->exists;
}

// Writes one snapshot into the locked folder; `previous` is the listing made
// under the same lock, newest first.
void writeSnapshot(Files &files, const Payload &payload, Reason reason, double now,
                   const std::vector<Listed> &listing, const OpenedFolder &folder,
                   const ExportDecoder &decodeExport) {
    std::vector<Snapshot> previous;
    for (const Listed &entry : listing) {
        previous.push_back(entry.snapshot);
    }
    if (!std::isfinite(now) ||
        (!previous.empty() &&
         previous.front().generation >= std::numeric_limits<std::int64_t>::max())) {
        fail(Failure::Kind::invalidBackup);
    }

    std::optional<std::string_view> freeSlot;
    for (const std::string_view name : ConfigurationBackups::names) {
        if (isFree(files, folder.path, name)) {
            freeSlot = name;
            break;
        }
    }
    // A run of before-change snapshots never pushes out the newest daily one.
    const Snapshot *protectedSnapshot = nullptr;
    if (reason == Reason::beforeChange) {
        const auto daily = std::find_if(previous.begin(), previous.end(), [](const Snapshot &s) {
            return s.reason == Reason::daily;
        });
        protectedSnapshot = daily == previous.end() ? nullptr : &*daily;
    }
    const Snapshot *victim = nullptr;
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        if (!protectedSnapshot || it->id != protectedSnapshot->id) {
            victim = &*it;
            break;
        }
    }
    // A slot holding anything but a valid snapshot is neither free nor a
    // victim, so it is never overwritten.
    if (!freeSlot && !victim) {
        fail(Failure::Kind::noAvailableSlot);
    }
    const std::string target(freeSlot ? *freeSlot : std::string_view(victim->id));

    Metadata metadata;
    metadata.format = std::string(ConfigurationBackups::metadataFormat);
    metadata.generation = previous.empty() ? 1 : previous.front().generation + 1;
    metadata.createdAt = now;
    metadata.reason = reason;
    metadata.digest = digest(std::string_view(payload.text));
    metadata.lastDailyAt =
        reason == Reason::daily ? std::optional<double>(now) : latestDailyTime(previous);

    nlohmann::json document = payload.document;
    document[std::string(ConfigurationBackups::metadataKey)] = encodeValue(metadata);
    const std::string finished = writeCompact(document);
    if (finished.size() > ConfigurationBackups::maxFileSize) {
        throw SettingsExport::ImportError::tooLarge();
    }

    // Durable under a temporary name beside the slot, mode 0600 whatever the
    // umask; removed again on every way out that does not publish it.
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t *>(finished.data()), finished.size());
    auto staged = files.stage(folder.folder, target, bytes, 0600);
    if (!staged) {
        fail(Failure::Kind::io);
    }
    if (!freeSlot) {
        // The victim is replaced only while its slot still holds exactly the
        // snapshot listed under this lock.
        // Bytes equal to those verified for the listing hold the same snapshot; any others are
        // verified again.
        const Bytes current = readSlot(files, target, folder.path);
        const Bytes &verified = listing[static_cast<std::size_t>(victim - previous.data())].bytes;
        if (current != verified && decodeSlot(current, target, decodeExport) != *victim) {
            fail(Failure::Kind::invalidBackup);
        }
    }
    // A link cannot overwrite a name that appeared since the free check. The
    // folder is flushed after the name changed; a failure to flush is
    // reported although the snapshot is in place.
    if (!files.publish(*staged, freeSlot ? platform::Publication::exclusive
                                         : platform::Publication::replacing)) {
        fail(Failure::Kind::io);
    }
}

} // namespace

const char *ConfigurationBackups::Failure::what() const noexcept {
    switch (kind_) {
    case Kind::unsafePath:
        return "the backup folder or a backup file is not safe to use";
    case Kind::io:
        return "a file operation on the configuration backups failed";
    case Kind::invalidBackup:
        return "the configuration backup is not valid";
    case Kind::noAvailableSlot:
        return "no backup slot can be written";
    }
    return "the configuration backup failed";
}

ConfigurationBackups ConfigurationBackups::forApplicationDirectory(
    platform::Files &files, const platform::Processes &processes, const Url &applicationDirectory,
    ExportDecoder decodeExport) {
    if (!applicationDirectory.isFileURL()) {
        // Refused with unsafePath by every operation.
        return ConfigurationBackups(files, processes, applicationDirectory,
                                    std::move(decodeExport));
    }
    std::string folder = applicationDirectory.filePath();
    while (folder.size() > 1 && folder.ends_with('/')) {
        folder.pop_back();
    }
    if (folder != "/") {
        folder += '/';
    }
    return ConfigurationBackups(files, processes, Url::fileURL(folder + std::string(folderName)),
                                std::move(decodeExport));
}

ConfigurationBackups::ConfigurationBackups(platform::Files &files,
                                           const platform::Processes &processes, Url directory,
                                           ExportDecoder decodeExport)
    : files_(&files), processes_(&processes), directory_(std::move(directory)),
      decodeExport_(std::move(decodeExport)) {}

std::vector<Snapshot> ConfigurationBackups::snapshots() const {
    const auto opened = openFolder(*files_, directory_, false);
    if (!opened) {
        return {};
    }
    return entries(*files_, opened->path, decodeExport_);
}

Bytes ConfigurationBackups::data(const Snapshot &snapshot) const {
    if (!isBackupSlotName(snapshot.id)) {
        fail(Failure::Kind::invalidBackup);
    }
    const auto opened = openFolder(*files_, directory_, false);
    if (!opened) {
        fail(Failure::Kind::invalidBackup);
    }
    Bytes bytes = readSlot(*files_, snapshot.id, opened->path);
    if (decodeSlot(bytes, snapshot.id, decodeExport_) != snapshot) {
        fail(Failure::Kind::invalidBackup);
    }
    return bytes;
}

namespace {

// The temporary files of captures that were killed would pile up for good;
// under the folder's lock no other capture is writing, and a live writer's
// are told by its pid anyway.
void sweepKilledCaptures(Files &files, const platform::Processes &processes, const Path &folder) {
    SettingsMigration::sweepTemporaryFiles(files, processes, folder, isBackupSlotName);
}

} // namespace

void ConfigurationBackups::capture(std::span<const std::uint8_t> exportDocument, Reason reason,
                                   double now) const {
    const Payload payload = checkedPayload(exportDocument, decodeExport_);
    const auto opened = openFolder(*files_, directory_, true);
    sweepKilledCaptures(*files_, *processes_, opened->path);
    writeSnapshot(*files_, payload, reason, now, listed(*files_, opened->path, decodeExport_),
                  *opened, decodeExport_);
}

bool ConfigurationBackups::captureDailyIfNeeded(const DocumentProducer &produce, double now) const {
    const auto opened = openFolder(*files_, directory_, true);
    const std::vector<Listed> listing = listed(*files_, opened->path, decodeExport_);
    std::vector<Snapshot> previous;
    for (const Listed &entry : listing) {
        previous.push_back(entry.snapshot);
    }
    // Elapsed seconds, not calendar days; a clock that went back makes one due.
    if (const auto lastDaily = latestDailyTime(previous);
        lastDaily && now >= *lastDaily && now - *lastDaily < dailyInterval) {
        return false;
    }
    const Bytes document = produce();
    const Payload payload = checkedPayload(document, decodeExport_);
    sweepKilledCaptures(*files_, *processes_, opened->path);
    writeSnapshot(*files_, payload, Reason::daily, now, listing, *opened, decodeExport_);
    return true;
}

} // namespace moorlane

#include "core/store/ConfigurationBackups.h"

#include "foundation/Coding.h"
#include "foundation/Sha256.h"
#include "foundation/Uuid.h"
#include "platform/files/FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

constexpr std::size_t readChunk = 65536;
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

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

// The folder opened and locked for one operation. Unlocks, then closes the
// folder and its parent, on every way out.
struct OpenedFolder {
    FileHandle parent;
    FileHandle folder;
    bool locked = false;

    OpenedFolder() = default;
    OpenedFolder(const OpenedFolder &) = delete;
    OpenedFolder &operator=(const OpenedFolder &) = delete;
    ~OpenedFolder() {
        if (locked) {
            flock(folder.fd(), LOCK_UN);
        }
    }
};

// Opens the backup folder by descriptor and locks it; null when it (or the
// settings folder) does not exist and `create` is false.
std::unique_ptr<OpenedFolder> openFolder(const Url &directory, bool create) {
    if (!directory.isFileURL()) {
        fail(Failure::Kind::unsafePath);
    }
    const std::string path = standardizedPath(directory.filePath(), "/");
    const std::string name = lastPathComponent(path);
    if (path == "/" || name.empty()) {
        fail(Failure::Kind::unsafePath);
    }
    const std::string parentPath = deletingLastPathComponent(path);
    auto opened = std::make_unique<OpenedFolder>();

    // The settings folder itself is never created here, and neither it nor
    // the backup folder may be a symbolic link.
    const int parent = open(parentPath.c_str(), folderFlags);
    if (parent < 0) {
        if (!create && errno == ENOENT) {
            return nullptr;
        }
        fail(Failure::Kind::unsafePath);
    }
    opened->parent = FileHandle(parent, parentPath);

    bool created = false;
    if (create) {
        if (mkdirat(parent, name.c_str(), 0700) == 0) {
            created = true;
        } else if (errno != EEXIST) {
            fail(Failure::Kind::io);
        }
    }
    const int folder = openat(parent, name.c_str(), folderFlags);
    if (folder < 0) {
        if (!create && errno == ENOENT) {
            return nullptr;
        }
        fail(Failure::Kind::unsafePath);
    }
    opened->folder = FileHandle(folder, path);

    struct stat status {};
    if (fstat(folder, &status) != 0 || status.st_uid != geteuid()) {
        fail(Failure::Kind::unsafePath);
    }
    // mkdirat's mode passes through the umask; a folder made under an
    // unusual one (0277 gives 0500) would fail the mode check below for
    // good. Only a folder this call made is corrected; one found with other
    // bits stays refused.
    if (created && (status.st_mode & 07777) != 0700) {
        if (fchmod(folder, 0700) != 0 || fstat(folder, &status) != 0) {
            fail(Failure::Kind::io);
        }
    }
    if ((status.st_mode & 07777) != 0700) {
        fail(Failure::Kind::unsafePath);
    }
    // One attempt: a lock held elsewhere is a failure now, never a wait.
    if (flock(folder, LOCK_EX | LOCK_NB) != 0) {
        fail(Failure::Kind::io);
    }
    opened->locked = true;
    return opened;
}

// Reads one slot file relative to the locked folder, strictly.
Bytes readSlot(std::string_view name, int folder) {
    const int fd =
        openat(folder, std::string(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fail(Failure::Kind::unsafePath);
    }
    const FileHandle file(fd, Path(std::string(name)));
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
        status.st_uid != geteuid() || (status.st_mode & 07777) != 0600 ||
        static_cast<std::uint64_t>(status.st_size) > ConfigurationBackups::maxFileSize) {
        fail(Failure::Kind::unsafePath);
    }
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::uint8_t chunk[readChunk];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(Failure::Kind::io);
        }
        if (got == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
        // The file grew after its status was read.
        if (bytes.size() > ConfigurationBackups::maxFileSize) {
            fail(Failure::Kind::invalidBackup);
        }
    }
    return bytes;
}

// The canonical payload of export document bytes (or of a whole backup
// file): the document without the backup's own member, compact, keys sorted.
// nlohmann objects keep their members sorted by key bytes, and writing a
// parsed document again gives the same bytes, so the payload computed from a
// finished file equals the payload that was digested when it was written.
std::string checkedPayload(std::span<const std::uint8_t> bytes, const ExportDecoder &decodeExport) {
    const SettingsExport exported = decodeExport(bytes);
    if (exported.isBareSettingsFile || exported.droppedItems != 0) {
        fail(Failure::Kind::invalidBackup);
    }
    nlohmann::json document = parseDocument(textOf(bytes));
    if (!document.is_object()) {
        fail(Failure::Kind::invalidBackup);
    }
    document.erase(std::string(ConfigurationBackups::metadataKey));
    return writeCompact(document);
}

// Verifies one slot file's bytes and gives the snapshot they hold.
Snapshot decodeSlot(std::span<const std::uint8_t> bytes, std::string_view name,
                    const ExportDecoder &decodeExport) {
    const nlohmann::json document = parseDocument(textOf(bytes));
    const std::string key(ConfigurationBackups::metadataKey);
    if (!document.is_object() || !document.contains(key)) {
        fail(Failure::Kind::invalidBackup);
    }
    const Metadata metadata = Decoder(document).decode<Metadata>(key);
    if (metadata.format != ConfigurationBackups::metadataFormat || metadata.generation < 1 ||
        !std::isfinite(metadata.createdAt)) {
        fail(Failure::Kind::invalidBackup);
    }
    if (digest(checkedPayload(bytes, decodeExport)) != metadata.digest) {
        fail(Failure::Kind::invalidBackup);
    }
    return Snapshot{std::string(name), metadata.generation, metadata.createdAt,
                    metadata.reason,   metadata.digest,     metadata.lastDailyAt};
}

// The valid snapshots, newest first; equal generations keep slot order.
std::vector<Snapshot> entries(int folder, const ExportDecoder &decodeExport) {
    std::vector<Snapshot> found;
    for (const std::string_view name : ConfigurationBackups::names) {
        try {
            const Bytes bytes = readSlot(name, folder);
            found.push_back(decodeSlot(bytes, name, decodeExport));
        } catch (const std::exception &) {
            // Whatever the slot holds, it is not a backup.
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Snapshot &a, const Snapshot &b) {
        return a.generation > b.generation;
    });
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

// The temporary file of one write: closed and removed on every way out
// (after a successful rename or link its name is already gone).
struct TemporaryFile {
    int folder;
    std::string name;
    int fd = -1;

    TemporaryFile(int folder, std::string name) : folder(folder), name(std::move(name)) {}
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile() {
        if (fd >= 0) {
            close(fd);
        }
        if (!name.empty()) {
            unlinkat(folder, name.c_str(), 0);
        }
    }
};

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail(Failure::Kind::io);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

bool isFree(int folder, std::string_view name) {
    struct stat status {};
    return fstatat(folder, std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT;
}

// Writes one snapshot into the locked folder; `previous` is the listing made
// under the same lock, newest first.
void writeSnapshot(const std::string &payload, Reason reason, double now,
                   const std::vector<Snapshot> &previous, int folder,
                   const ExportDecoder &decodeExport) {
    if (!std::isfinite(now) ||
        (!previous.empty() &&
         previous.front().generation >= std::numeric_limits<std::int64_t>::max())) {
        fail(Failure::Kind::invalidBackup);
    }

    std::optional<std::string_view> freeSlot;
    for (const std::string_view name : ConfigurationBackups::names) {
        if (isFree(folder, name)) {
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
    metadata.digest = digest(std::string_view(payload));
    metadata.lastDailyAt =
        reason == Reason::daily ? std::optional<double>(now) : latestDailyTime(previous);

    nlohmann::json document = parseDocument(payload);
    if (!document.is_object()) {
        fail(Failure::Kind::invalidBackup);
    }
    document[std::string(ConfigurationBackups::metadataKey)] = encodeValue(metadata);
    const std::string finished = writeCompact(document);
    if (finished.size() > ConfigurationBackups::maxFileSize) {
        throw SettingsExport::ImportError::tooLarge();
    }

    TemporaryFile temporary(folder, ".backup-" + Uuid::random().text() + ".tmp");
    temporary.fd = openat(folder, temporary.name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (temporary.fd < 0) {
        // Nothing was created under the name; the guard's removal must not
        // touch a file of that name made by someone else.
        temporary.name.clear();
        fail(Failure::Kind::io);
    }
    writeAll(temporary.fd, finished);
    // The umask may have taken bits from the creation mode.
    if (fchmod(temporary.fd, 0600) != 0 || fsync(temporary.fd) != 0) {
        fail(Failure::Kind::io);
    }

    if (!freeSlot) {
        // The victim is replaced only while its slot still holds exactly the
        // snapshot listed under this lock.
        const Bytes current = readSlot(target, folder);
        if (decodeSlot(current, target, decodeExport) != *victim) {
            fail(Failure::Kind::invalidBackup);
        }
        if (renameat(folder, temporary.name.c_str(), folder, target.c_str()) != 0) {
            fail(Failure::Kind::io);
        }
    } else {
        // A link cannot overwrite a name that appeared since the free check.
        if (linkat(folder, temporary.name.c_str(), folder, target.c_str(), 0) != 0 ||
            unlinkat(folder, temporary.name.c_str(), 0) != 0) {
            fail(Failure::Kind::io);
        }
    }
    if (fsync(folder) != 0) {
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

ConfigurationBackups ConfigurationBackups::forApplicationDirectory(const Url &applicationDirectory,
                                                                   ExportDecoder decodeExport) {
    if (!applicationDirectory.isFileURL()) {
        // Refused with unsafePath by every operation.
        return ConfigurationBackups(applicationDirectory, std::move(decodeExport));
    }
    std::string folder = applicationDirectory.filePath();
    while (folder.size() > 1 && folder.ends_with('/')) {
        folder.pop_back();
    }
    if (folder != "/") {
        folder += '/';
    }
    return ConfigurationBackups(Url::fileURL(folder + std::string(folderName)),
                                std::move(decodeExport));
}

ConfigurationBackups::ConfigurationBackups(Url directory, ExportDecoder decodeExport)
    : directory_(std::move(directory)), decodeExport_(std::move(decodeExport)) {}

std::vector<Snapshot> ConfigurationBackups::snapshots() const {
    const auto opened = openFolder(directory_, false);
    if (!opened) {
        return {};
    }
    return entries(opened->folder.fd(), decodeExport_);
}

Bytes ConfigurationBackups::data(const Snapshot &snapshot) const {
    if (std::find(names.begin(), names.end(), snapshot.id) == names.end()) {
        fail(Failure::Kind::invalidBackup);
    }
    const auto opened = openFolder(directory_, false);
    if (!opened) {
        fail(Failure::Kind::invalidBackup);
    }
    Bytes bytes = readSlot(snapshot.id, opened->folder.fd());
    if (decodeSlot(bytes, snapshot.id, decodeExport_) != snapshot) {
        fail(Failure::Kind::invalidBackup);
    }
    return bytes;
}

void ConfigurationBackups::capture(std::span<const std::uint8_t> exportDocument, Reason reason,
                                   double now) const {
    const std::string payload = checkedPayload(exportDocument, decodeExport_);
    const auto opened = openFolder(directory_, true);
    const int folder = opened->folder.fd();
    writeSnapshot(payload, reason, now, entries(folder, decodeExport_), folder, decodeExport_);
}

bool ConfigurationBackups::captureDailyIfNeeded(const DocumentProducer &produce, double now) const {
    const auto opened = openFolder(directory_, true);
    const int folder = opened->folder.fd();
    const std::vector<Snapshot> previous = entries(folder, decodeExport_);
    // Elapsed seconds, not calendar days; a clock that went back makes one due.
    if (const auto lastDaily = latestDailyTime(previous);
        lastDaily && now >= *lastDaily && now - *lastDaily < dailyInterval) {
        return false;
    }
    const Bytes document = produce();
    const std::string payload = checkedPayload(document, decodeExport_);
    writeSnapshot(payload, Reason::daily, now, previous, folder, decodeExport_);
    return true;
}

} // namespace moorlane

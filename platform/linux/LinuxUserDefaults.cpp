#include "platform/linux/LinuxUserDefaults.h"

#include "foundation/JSONParser.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>
#include <variant>

namespace moorlane::platform {

namespace {

// What tells one version of the file from another: a replacement gives a new inode, an in-place
// edit a new size or modification time.
struct Stamp {
    bool exists = false;
    FileIdentity identity;
    std::uint64_t size = 0;
    double modified = 0;
    bool operator==(const Stamp &) const = default;
};

Stamp stampOf(const FileFacts &facts) {
    return {facts.exists, facts.identity, facts.size, facts.modified};
}

} // namespace

struct LinuxUserDefaults::Snapshot {
    bool read = false;
    Stamp stamp;
    nlohmann::json values = nlohmann::json::object();
    // The file is there but unusable: it reads as empty and is never replaced.
    bool refused = false;

    // Reads the file again unless it is the version read last.
    void refresh(Files &files, const Path &file) {
        const Result<FileFacts> facts = files.facts(file);
        if (!facts) {
            // Unreadable for now: keep what was read before.
            return;
        }
        if (read && stampOf(*facts) == stamp) {
            return;
        }
        if (!facts->exists) {
            *this = Snapshot{};
            read = true;
            return;
        }
        // The facts of the descriptor read, so that the stamp belongs to these very bytes.
        Result<FileHandle> opened = files.openForReading(file);
        const Result<FileFacts> openedFacts =
            opened ? files.openedFacts(*opened) : Result<FileFacts>(opened.error());
        if (!openedFacts) {
            return;
        }
        Snapshot next;
        next.read = true;
        next.stamp = stampOf(*openedFacts);
        next.refused = true;
        if (openedFacts->isRegular && openedFacts->size <= maxFileBytes) {
            const Result<Bytes> bytes = files.readOpened(*opened, maxFileBytes + 1);
            if (!bytes) {
                return;
            }
            if (bytes->size() <= maxFileBytes) {
                std::optional<nlohmann::json> parsed = parseJSON(
                    std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()),
                    maxDepth);
                if (parsed && parsed->is_object()) {
                    next.values = std::move(*parsed);
                    next.refused = false;
                }
            }
        }
        *this = std::move(next);
    }
};

LinuxUserDefaults::LinuxUserDefaults(Files &files, Clock &clock, Queues &queues, Path folder,
                                     std::string suite)
    : files_(files), clock_(clock), queues_(queues), folder_(std::move(folder)),
      suite_(std::move(suite)), snapshot_(std::make_unique<Snapshot>()) {}

LinuxUserDefaults::~LinuxUserDefaults() = default;

std::string LinuxUserDefaults::fileName(std::string_view suite) {
    return suite.empty() ? std::string("defaults.json")
                         : "defaults." + std::string(suite) + ".json";
}

std::optional<nlohmann::json> LinuxUserDefaults::value(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    snapshot_->refresh(files_, file());
    const auto found = snapshot_->values.find(key);
    if (found == snapshot_->values.end()) {
        return std::nullopt;
    }
    return *found;
}

void LinuxUserDefaults::set(std::string_view key, nlohmann::json value) {
    if (value.is_null()) {
        remove(key);
        return;
    }
    change(key, &value);
}

void LinuxUserDefaults::remove(std::string_view key) { change(key, nullptr); }

void LinuxUserDefaults::change(std::string_view key, const nlohmann::json *value) {
    const std::lock_guard lock(mutex_);
    if (!files_.makeFolder(folder_, 0700, true)) {
        return;
    }
    // Held from reading to replacing, so that another writer's keys are never lost.
    auto taken = FileLock::acquire(folder_ / lockName, lockTimeout, clock_, queues_);
    if (!std::holds_alternative<FileLock>(taken)) {
        return;
    }
    snapshot_->refresh(files_, file());
    if (snapshot_->refused) {
        return;
    }
    nlohmann::json next = snapshot_->values;
    if (value != nullptr) {
        next[std::string(key)] = *value;
    } else if (!next.erase(std::string(key))) {
        return;
    }
    std::string text;
    try {
        text = next.dump(2) + "\n";
    } catch (const nlohmann::json::exception &) {
        // Text that is not UTF-8 has no JSON form; the stored values stay as they were.
        return;
    }
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    if (!files_.replace(file(), std::span(bytes, text.size()), {.mode = 0600})) {
        return;
    }
    // Nobody else writes while the lock is held: the file now holds exactly these values.
    if (const Result<FileFacts> facts = files_.facts(file()); facts && facts->exists) {
        snapshot_->stamp = stampOf(*facts);
        snapshot_->values = std::move(next);
        snapshot_->read = true;
    } else {
        snapshot_->read = false;
    }
}

std::unique_ptr<UserDefaults> LinuxUserDefaults::suiteIfExists(std::string_view name) const {
    if (!isSuiteName(name)) {
        return nullptr;
    }
    const Result<FileFacts> facts = files_.facts(folder_ / fileName(name));
    if (!facts || !facts->exists || !facts->isRegular) {
        return nullptr;
    }
    return std::make_unique<LinuxUserDefaults>(files_, clock_, queues_, folder_, std::string(name));
}

} // namespace moorlane::platform

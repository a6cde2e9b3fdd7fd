// The user defaults as a JSON file (UserDefaults.h): <folder>/defaults.json, a suite
// <folder>/defaults.<name>.json, where the folder is <applicationSupport>/Moorlane.
//
//     LinuxUserDefaults defaults(files, clock, queues, paths.applicationSupport() / "Moorlane");
//     defaults.set("lastSystemDockEdge", "left");    // written at once
//
// Reading: the file is read again whenever its size or modification time changed since the
// last reading, because another process (the relaunch fallback) writes the same values. A file
// that is missing reads as empty; one that is larger than maxFileBytes, nested deeper than
// maxDepth, not JSON or not an object also reads as empty, and no read ever writes it.
//
// Writing: under an exclusive lock on <folder>/defaults.lock (waited for at most lockTimeout),
// the file is read again, changed and replaced as a whole through Files::replace with mode 0600,
// so that two writers never lose each other's keys. A write never replaces a file that was
// refused: the user's file stays as it is until it is mended, and the write is dropped.
#pragma once

#include "foundation/Path.h"
#include "platform/system/UserDefaults.h"

#include <memory>
#include <mutex>
#include <string>

namespace moorlane::platform {

class Clock;
class Files;
class Queues;

class LinuxUserDefaults final : public UserDefaults {
  public:
    static constexpr std::size_t maxFileBytes = 4 << 20;
    static constexpr std::size_t maxDepth = 128;
    static constexpr double lockTimeout = 2.0;
    static constexpr const char *lockName = "defaults.lock";

    // The standard defaults, or the suite `suite` when it is not empty.
    LinuxUserDefaults(Files &files, Clock &clock, Queues &queues, Path folder,
                      std::string suite = {});
    ~LinuxUserDefaults() override;

    // "defaults.json", or "defaults.<suite>.json".
    static std::string fileName(std::string_view suite);
    Path file() const { return folder_ / fileName(suite_); }

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void set(std::string_view key, nlohmann::json value) override;
    void remove(std::string_view key) override;
    std::unique_ptr<UserDefaults> suiteIfExists(std::string_view name) const override;

  private:
    struct Snapshot;
    void change(std::string_view key, const nlohmann::json *value);

    Files &files_;
    Clock &clock_;
    Queues &queues_;
    Path folder_;
    std::string suite_;
    mutable std::mutex mutex_;
    std::unique_ptr<Snapshot> snapshot_;
};

} // namespace moorlane::platform

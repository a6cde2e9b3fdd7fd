// The offer to move the application into the Applications folder at launch, the move itself
// (a verified copy installed without ever replacing another edition, with an undo path) and the
// relaunch of the moved copy once this process has ended.
//
//     if (MoveToApplications::offerIfNeeded(services)) return;   // moved: relaunching
//     MoveToApplications::move(source, plan, install);          // throws Failure
//     RelaunchWait::run(wait);                                  // in the relaunch process
//
// Linux has no disk images, no translocated copies and no convention of installing a program
// by moving its bundle into "/Applications", which only root may write: the live services
// report that the application does not run from an application bundle, so the move is never
// offered here. The rules run through the seams, on any root a test gives them.
// Main thread, except RelaunchWait, which runs in its own process.
#pragma once

#include "foundation/Path.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace moorlane {

class DockManager;

namespace platform {
class Files;
struct Alert;
} // namespace platform

class MoveToApplications {
  public:
    MoveToApplications() = delete;

    // The remembered refusal is consulted only for copies the user could have moved.
    static constexpr std::string_view translocationMarker = "/AppTranslocation/";
    static constexpr std::string_view quarantineAttribute = "user.com.apple.quarantine";
    // The information the build writes into a bundle, then the form other builds write.
    static constexpr std::string_view infoFiles[] = {"Contents/Info.json", "Contents/Info.plist"};
    static constexpr std::size_t maxInfoBytes = 1 << 20;

    struct Plan {
        Path destination;
        // Put the running copy in the Trash afterwards, and remember a refusal.
        bool removesOriginal = false;

        bool operator==(const Plan &) const = default;
    };

    class Failure : public std::exception {
      public:
        enum class Kind {
            // The copy does not satisfy the running application's requirement.
            signature,
            // The destination holds an application with another bundle identifier.
            otherEdition,
            // A file operation failed: the system's description.
            system,
        };
        Failure(Kind kind, std::string text = {});
        Kind kind() const { return kind_; }
        // The looked-up description of the kind, or the system's text.
        const char *what() const noexcept override { return text_.c_str(); }

      private:
        Kind kind_;
        std::string text_;
    };

    // What the offer reads of the system and does to it.
    struct Services {
        // The bundle the application runs from; nothing when it does not run from one.
        std::function<std::optional<Path>()> runningBundle;
        std::function<bool()> sandboxed;
        // Unknown counts as read-only.
        std::function<bool(const Path &)> volumeIsReadOnly;
        // The system's Applications folder, then the home folder's.
        std::function<Path()> systemApplications;
        std::function<Path()> homeApplications;
        std::function<bool(const Path &)> isWritable;
        // Asks modally; the response (1000 + the button, or −1001).
        std::function<int()> askToMove;
        std::function<void(const std::string &informative)> showFailure;
        std::function<void(const Path &source, const Plan &plan)> move;
        std::function<void(const Path &installed)> relaunch;
        // Asks the application to terminate for the relaunch; true when it is ending.
        std::function<bool()> terminateForRelaunch;

        // The installed platform record and the dock manager; never a bundle on Linux.
        static Services system(std::weak_ptr<DockManager> manager);
    };

    // True when the application was moved and is ending for the relaunch.
    static bool offerIfNeeded(const Services &services);
    // The question, and the warning when the move or the relaunch failed.
    static platform::Alert offerAlert();
    static platform::Alert failureAlert(std::string_view description);

    // How move reaches the files; the defaults are the platform record's files and Trash.
    struct Install {
        platform::Files *files = nullptr;
        std::function<bool(const Path &copy)> isValidCopy;
        // Throws Failure when the item cannot go to the Trash.
        std::function<void(const Path &item)> trash;

        static Install system();
    };
    // Installs a copy of the source at the plan's destination; throws Failure, and what was at
    // the destination before is there again whenever the new copy is not.
    static void move(const Path &source, const Plan &plan, const Install &install);

    // No code signing here: a copy can never be verified, so it is never installed unverified.
    static bool hasSameSignature(const Path &bundle);
    // Removes the quarantine attribute from the bundle and everything below it, links not
    // followed; an item without it (or whose file system has no such attributes) is fine.
    static void releaseFromQuarantine(platform::Files &files, const Path &bundle);
    static std::optional<std::string> bundleIdentifier(platform::Files &files, const Path &bundle);
    // Starts the process that opens the installed copy once this one has ended; throws
    // Failure when it cannot start.
    static void relaunch(const Path &installed);

    // Whether the process was started as the relaunch process:
    // "relaunch-moved <pid> <bundle> <seconds>".
    static bool isRelaunchRequest(std::span<const std::string> arguments);
    // The relaunch process over the installed record: the exit status (2 for arguments that do
    // not name a process, an absolute bundle path and at most an hour).
    static int runRelaunch(std::span<const std::string> arguments);
    static constexpr std::string_view relaunchArgument = "relaunch-moved";
};

// The relaunch process: waits for the old process to end, then opens the moved copy.
struct RelaunchWait {
    static constexpr double pollInterval = 0.2;
    static constexpr double retryInterval = 1.0;
    static constexpr int attempts = 3;

    std::int32_t pid = 0;
    Path bundle;
    // Polls at pollInterval while the process lives, at most seconds × 5 times.
    std::int64_t seconds = 30;
    std::function<bool(std::int32_t pid)> isAlive;
    std::function<bool(const Path &bundle)> open;
    // Waits on the clock the caller chose.
    std::function<void(double seconds)> sleep;
    // A line of the system log, tagged "Moorlane".
    std::function<void(const std::string &line)> log;

    // 0: opened; 1: the process still ran when the time was up; 2: every open failed.
    int run() const;
};

} // namespace moorlane

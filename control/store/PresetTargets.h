// The targets a preset opens when it is loaded (applications, files, folders and web links),
// turned into steps and carried out: running applications come to the front, others are
// launched, files, folders and web links (http and https only) are opened, and whatever would
// start a program is not.
//
//     auto steps = PresetTargets::plan(targets, planning);        // pure: the seam is `planning`
//     PresetTargets::Failures failures = PresetTargets::open(targets, services);
//     failures.missing   // titles of targets not found, in target order
//
// open never fails as a whole, works through the targets in order, and hands launches and
// opens to the system without waiting for them. title is the text by which a target is shown
// everywhere. A folder that would run a program when opened (an application or workflow
// bundle) is refused like such a file, and an application target is launched only when what
// is at its path is an application. Access to a file reached through its bookmark is stopped
// once every step has been handed over.
#pragma once

#include "foundation/Bytes.h"
#include "foundation/Url.h"
#include "core/model/DockItem.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace moorlane {

struct PresetTargets {
    struct Failures {
        // Names of targets that were not found.
        std::vector<std::string> missing{};
        // Names of targets not opened because opening them would start a program.
        std::vector<std::string> refused{};

        bool isEmpty() const { return missing.empty() && refused.empty(); }
        bool operator==(const Failures &) const = default;
    };

    // One planned action per target.
    struct Activate {
        std::string bundleID;
        bool operator==(const Activate &) const = default;
    };
    struct Launch {
        Url application;
        bool operator==(const Launch &) const = default;
    };
    struct Open {
        Url url;
        bool operator==(const Open &) const = default;
    };
    struct Missing {
        std::string title;
        bool operator==(const Missing &) const = default;
    };
    // Opening would start a program.
    struct Refused {
        std::string title;
        bool operator==(const Refused &) const = default;
    };
    using Step = std::variant<Activate, Launch, Open, Missing, Refused>;

    // The system as planning sees it.
    struct Planning {
        // An application with the bundle identifier runs.
        std::function<bool(std::string_view bundleID)> isRunning;
        std::function<std::optional<Url>(const DockItem &)> appURL;
        std::function<std::optional<Url>(const DockItem &)> fileURL;
        std::function<bool(const Url &)> runsWhenOpened;
        // What is at the URL passes the application test.
        std::function<bool(const Url &)> isApplication;
    };

    // What open asks of and does on the system; paths are absolute.
    struct Services {
        std::function<bool(std::string_view bundleID)> isRunning;
        // The first running application with the identifier comes to the front; nothing when
        // none runs any more.
        std::function<void(std::string_view bundleID)> activate;
        // The application bundle at the path when it passes the application test.
        std::function<std::optional<std::string>(std::string_view path)> applicationAt;
        // The installed application the system knows for the bundle identifier.
        std::function<std::optional<std::string>(std::string_view bundleID)> applicationFor;
        // The user's real home folder: application folders are judged against it.
        std::function<std::string()> realHome;
        std::function<bool(std::string_view path)> exists;
        std::function<bool(std::string_view path)> runsWhenOpened;
        // The path a bookmark leads to; nothing when it cannot be resolved.
        std::function<std::optional<std::string>(const Bytes &bookmark)> resolveBookmark;
        // Access to what a bookmark led to; every start that succeeded is stopped again.
        std::function<bool(std::string_view path)> startAccessing;
        std::function<void(std::string_view path)> stopAccessing;
        std::function<void(const Url &application)> launch;
        std::function<void(const Url &url)> open;
    };

    // Accesses started while opening, stopped when it ends (also by an exception).
    class Accesses {
      public:
        explicit Accesses(const Services &services) : services_(services) {}
        ~Accesses();
        Accesses(const Accesses &) = delete;
        Accesses &operator=(const Accesses &) = delete;
        void started(std::string path) { paths_.push_back(std::move(path)); }

      private:
        const Services &services_;
        std::vector<std::string> paths_;
    };

    static std::string title(const DockItem &item);
    static std::vector<Step> plan(const std::vector<DockItem> &targets, const Planning &planning);
    static Failures open(const std::vector<DockItem> &targets, const Services &services);
    // The URL of the item's file or folder when it exists; an access started through the
    // item's bookmark is recorded in `accesses`.
    static std::optional<Url> existingFileURL(const DockItem &item, const Services &services,
                                              Accesses &accesses);
};

} // namespace moorlane

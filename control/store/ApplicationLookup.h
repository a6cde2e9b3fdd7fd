// Turns what scripts and assistants type for an application (a path, a bundle identifier or a
// name, loosely spelt) into one installed application, offers names when nothing fits, and
// tells what an existing path is and whether opening it would start a program.
//
//     ApplicationLookup lookup(files, paths, clock);
//     lookup.resolveApplication("  Safari.APP ");      // by name: the bundle "Safari.app"
//     lookup.resolveApplication("~/Applications/Atlas.app");
//     lookup.resolveApplication("studio");             // nothing when two different apps fit
//     lookup.applicationSuggestions("atlsa");          // {"Atlas"}: at most six names
//     lookup.applicationPath("com.example.atlas");     // the workspace's answer on Linux
//
// Applications are searched in seven folders under the platform's application folders, in
// this order: "/Applications", home's "Applications", "/System/Applications", its "Utilities",
// "/Applications/Utilities", "/System/Library/CoreServices" and its "Applications"; the first
// two also one level of sub-folders. On this system an application is a folder whose name ends
// in ".app" and whose "Contents/Info.plist" reads as a dictionary; its display name is the last
// component of its path.
//
// The list of bundles is read at most once per two seconds of the injected clock, under one
// lock held over the whole reading, so that concurrent lookups wait for one reading instead of
// reading twice. One object per process should serve every lookup. Nothing throws: unreadable
// folders, bundles and property lists are skipped.
#pragma once

#include "control/store/ControlDisplay.h"
#include "foundation/RawValue.h"
#include "platform/files/Files.h"
#include "platform/runtime/Clock.h"
#include "platform/system/StandardPaths.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class ApplicationLookup {
  public:
    // The path of the application the workspace knows for a bundle identifier.
    using BundleLocator = std::function<std::optional<std::string>(std::string_view bundleID)>;

    static constexpr double cacheSeconds = 2.0;
    static constexpr std::size_t maxSuggestions = 6;
    // Longest query, in UTF-8 bytes, for which suggestions are sought.
    static constexpr std::size_t maxQueryBytes = 200;

    // Without a locator, bundle identifiers are looked up among the scanned bundles
    // (applicationPath()). The services must outlive the lookup.
    ApplicationLookup(platform::Files &files, const platform::StandardPaths &paths,
                      const platform::Clock &clock, BundleLocator workspace = {});
    ~ApplicationLookup();
    ApplicationLookup(const ApplicationLookup &) = delete;
    ApplicationLookup &operator=(const ApplicationLookup &) = delete;

    std::optional<ResolvedApplication> resolveApplication(std::string_view text);
    std::vector<std::string> applicationSuggestions(std::string_view text);
    std::optional<ItemInfo> itemInfo(std::string_view path);
    // By extension (LaunchRisk), else an existing executable file that is no folder. A leading
    // "~" is expanded first, as itemInfo() does, so the answer concerns the same file.
    bool runsWhenOpened(std::string_view path);

    // The first scanned bundle (in search order) that is an application with this bundle
    // identifier, compared without regard to case; nothing when none is. Each bundle's
    // property list is read once per reading of the folders.
    std::optional<std::string> applicationPath(std::string_view bundleID);

    // The folders searched, in order.
    const std::vector<std::string> &searchFolders() const { return searchFolders_; }

  private:
    struct Candidate;
    struct Reading;

    std::shared_ptr<Reading> candidates();
    std::shared_ptr<Reading> readCandidates();
    Candidate candidateAt(std::string path) const;

    std::string expandingTilde(std::string_view path) const;
    bool inApplicationFolder(std::string_view path) const;
    // An application bundle and its information dictionary, read once per answer.
    struct Bundle {
        std::string path;
        std::optional<RawValue> info;
    };

    std::optional<RawValue> infoDictionary(std::string_view bundle) const;
    // The information dictionary of an application by this system's test: a folder named
    // "*.app" whose "Contents/Info.plist" is a dictionary.
    std::optional<RawValue> applicationInfo(std::string_view path) const;
    std::string resolvingLinks(std::string_view path) const;
    std::optional<Bundle> applicationURL(std::string_view path) const;
    std::string listedURL(std::string_view path) const;
    static std::optional<std::string> bundleIdentifier(const std::optional<RawValue> &info);
    // `info`: the bundle's dictionary when already read (null: read it if needed).
    std::string displayName(std::string_view app, const std::optional<RawValue> *info) const;
    ResolvedApplication answerFor(const Bundle &app) const;
    std::optional<ResolvedApplication> only(const std::vector<const Candidate *> &list) const;

    platform::Files &files_;
    const platform::Clock &clock_;
    BundleLocator workspace_;
    std::string home_;
    std::vector<std::string> applicationFolders_;
    std::vector<std::string> searchFolders_;

    std::mutex candidateLock_;
    std::shared_ptr<Reading> cached_;
};

} // namespace moorlane

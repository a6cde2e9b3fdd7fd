/*
 * Gives the answers a substitute environment inherits: mostly nothing, an empty list or a fixed
 * value. A few are worked out by calling other virtual members, so overriding displays(),
 * separateSpaces(), resolveApplication(), itemInfo() or homeDirectory() also changes the answers
 * built on them. No state is kept here, so each question is asked afresh.
 */
#include "control/store/ControlEnvironment.h"

#include "core/environment/LaunchRisk.h"
#include "foundation/Unicode.h"
#include "core/model/ApplicationFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace moorlane {

ControlEnvironment::~ControlEnvironment() = default;

std::optional<std::string> ControlEnvironment::displaysUnavailableReason() { return std::nullopt; }

platform::Subscription ControlEnvironment::holdDesktop() { return {}; }

RuntimeEnvironment ControlEnvironment::runtime() { return RuntimeEnvironment::unrestricted(); }

std::optional<bool> ControlEnvironment::appIsRunning() { return std::nullopt; }

std::optional<std::string> ControlEnvironment::systemDockDisplayUUID() { return std::nullopt; }

std::optional<bool> ControlEnvironment::systemDockHiddenByUs() { return std::nullopt; }

std::optional<DockEdge> ControlEnvironment::systemDockOrientation() { return std::nullopt; }

bool ControlEnvironment::separateSpaces() { return true; }

// Follows an overridden separateSpaces(); an environment whose reading can fail has to override
// this too, since the plain bool cannot express that.
std::optional<bool> ControlEnvironment::separateSpacesReading() { return separateSpaces(); }

std::optional<DockLayout> ControlEnvironment::systemDockItems() { return std::nullopt; }

std::optional<DisplaySet::Fingerprint> ControlEnvironment::connectedDisplaySet() {
    const std::vector<ControlDisplay> list = displays();
    // Having no displays is answered as nothing, not as the fingerprint of an empty list.
    if (list.empty()) {
        return std::nullopt;
    }
    std::vector<std::optional<std::string>> uuids;
    uuids.reserve(list.size());
    for (const ControlDisplay &display : list) {
        // A display without a UUID keeps its place as an empty entry instead of being skipped:
        // UUIDs "A", "" and "B" give three entries, the middle one nothing.
        uuids.push_back(display.uuid.empty() ? std::nullopt
                                             : std::optional<std::string>(display.uuid));
    }
    return DisplaySet::fingerprint(uuids);
}

std::string ControlEnvironment::homeDirectory() {
    // The account's home from the password database: $HOME may point elsewhere.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    // getpwuid_r returns 0 with found still null when the user has no entry, so both are tested.
    // An entry too long for the buffer is an error and leads to $HOME. pw_dir points into buffer,
    // so it must be copied into the returned string before this function ends.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    // An unset or relative $HOME is passed over, which keeps the result absolute on each way out.
    if (const char *home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    return "/";
}

std::optional<std::string> ControlEnvironment::containerDirectory() { return std::nullopt; }

std::set<std::string> ControlEnvironment::containerLinks() { return {}; }

std::optional<ResolvedApplication>
ControlEnvironment::installedApplication(const std::optional<std::string> &path,
                                         const std::optional<std::string> &bundleID) {
    // The identifier is tried first; when its lookup fails or is rejected, the path still gets its
    // chance.
    if (bundleID && !bundleID->empty()) {
        const std::optional<ResolvedApplication> found = resolveApplication(*bundleID);
        // resolveApplication() also accepts names and paths, so its answer may be another
        // application than the one with this identifier. Comparing the identifiers without regard
        // to case rejects such a match.
        if (found && found->bundleID &&
            unicode::lowercased(*found->bundleID) == unicode::lowercased(*bundleID) &&
            ApplicationFolders::contains(found->path, homeDirectory())) {
            return found;
        }
    }
    if (path && path->starts_with('/')) {
        // The kind is asked first, so a folder or plain file at that path is not handed on as an
        // application.
        const std::optional<ItemInfo> info = itemInfo(*path);
        if (info && info->kind == DockItemKind::app) {
            return resolveApplication(*path);
        }
    }
    return std::nullopt;
}

std::vector<std::string> ControlEnvironment::applicationSuggestions(std::string_view) { return {}; }

bool ControlEnvironment::runsWhenOpened(std::string_view path) {
    return LaunchRisk::runsWhenOpened(path);
}

PresetTargets::Failures ControlEnvironment::openPresetTargets(const std::vector<DockItem> &) {
    return {};
}

} // namespace moorlane

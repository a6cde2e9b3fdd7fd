/*
 * Forwards the questions of one control call to the base environment and keeps the answers about
 * the machine's state in slots. The first question fills its slot through cached, and later calls
 * copy the kept answer out. Lookups that take an argument, and the two folder questions, have no
 * slot and reach the base again on each call. Opening preset targets is answered here with an
 * empty result.
 */
#include "control/store/EnvironmentSnapshot.h"

#include <utility>

namespace moorlane {

// The base must not be null, since it is asked here for its desktop. base_ is declared before
// desktop_, so it is set first and let go only after the subscription.
EnvironmentSnapshot::EnvironmentSnapshot(std::shared_ptr<ControlEnvironment> base)
    : base_(std::move(base)), desktop_(base_->holdDesktop()) {}

std::shared_ptr<EnvironmentSnapshot>
EnvironmentSnapshot::over(std::shared_ptr<ControlEnvironment> base) {
    // The cast leaves base as it was when it fails, so base can still be moved below. Handing back
    // the same snapshot keeps the answers it has already collected.
    if (auto snapshot = std::dynamic_pointer_cast<EnvironmentSnapshot>(base)) {
        return snapshot;
    }
    return std::make_shared<EnvironmentSnapshot>(std::move(base));
}

std::vector<ControlDisplay> EnvironmentSnapshot::displays() {
    return cached(displays_, [&] { return base_->displays(); });
}

std::optional<std::string> EnvironmentSnapshot::displaysUnavailableReason() {
    return cached(unavailableReason_, [&] { return base_->displaysUnavailableReason(); });
}

std::optional<ResolvedApplication> EnvironmentSnapshot::resolveApplication(std::string_view text) {
    return base_->resolveApplication(text);
}

std::optional<ItemInfo> EnvironmentSnapshot::itemInfo(std::string_view path) {
    return base_->itemInfo(path);
}

RuntimeEnvironment EnvironmentSnapshot::runtime() {
    return cached(runtime_, [&] { return base_->runtime(); });
}

std::optional<bool> EnvironmentSnapshot::appIsRunning() {
    return cached(running_, [&] { return base_->appIsRunning(); });
}

std::optional<std::string> EnvironmentSnapshot::systemDockDisplayUUID() {
    return cached(dockDisplay_, [&] { return base_->systemDockDisplayUUID(); });
}

std::optional<bool> EnvironmentSnapshot::systemDockHiddenByUs() {
    return cached(hiddenByUs_, [&] { return base_->systemDockHiddenByUs(); });
}

std::optional<DockEdge> EnvironmentSnapshot::systemDockOrientation() {
    return cached(orientation_, [&] { return base_->systemDockOrientation(); });
}

// Goes through the kept reading, so both answers agree whenever the reading has a value. A reading
// of false returns false without asking base_->separateSpaces(), which serves only when there is
// no reading.
bool EnvironmentSnapshot::separateSpaces() {
    return cached(separateSpaces_, [&] {
        const std::optional<bool> reading = separateSpacesReading();
        return reading ? *reading : base_->separateSpaces();
    });
}

std::optional<bool> EnvironmentSnapshot::separateSpacesReading() {
    return cached(separateSpacesReading_, [&] { return base_->separateSpacesReading(); });
}

std::optional<DockLayout> EnvironmentSnapshot::systemDockItems() {
    return cached(systemDockItems_, [&] { return base_->systemDockItems(); });
}

std::optional<DisplaySet::Fingerprint> EnvironmentSnapshot::connectedDisplaySet() {
    return cached(displaySet_, [&] { return base_->connectedDisplaySet(); });
}

std::string EnvironmentSnapshot::homeDirectory() { return base_->homeDirectory(); }

std::optional<std::string> EnvironmentSnapshot::containerDirectory() {
    return base_->containerDirectory();
}

std::set<std::string> EnvironmentSnapshot::containerLinks() {
    return cached(containerLinks_, [&] { return base_->containerLinks(); });
}

std::optional<ResolvedApplication>
EnvironmentSnapshot::installedApplication(const std::optional<std::string> &path,
                                          const std::optional<std::string> &bundleID) {
    return base_->installedApplication(path, bundleID);
}

std::vector<std::string> EnvironmentSnapshot::applicationSuggestions(std::string_view text) {
    return base_->applicationSuggestions(text);
}

bool EnvironmentSnapshot::runsWhenOpened(std::string_view path) {
    return base_->runsWhenOpened(path);
}

// isEmpty() is true for this result, so it does not tell a caller that nothing was opened.
PresetTargets::Failures EnvironmentSnapshot::openPresetTargets(const std::vector<DockItem> &) {
    // A snapshot never opens anything; the session opens through its own environment.
    return {};
}

} // namespace moorlane

// One control call's view of the machine: each costly or changeable fact is asked of the base
// environment at most once and then kept, so every step of the call sees one machine.
//
//     auto snapshot = EnvironmentSnapshot::over(environment);   // reuses a snapshot as it is
//     snapshot->displays();   // asks the base
//     snapshot->displays();   // the same list, even if a display was unplugged meanwhile
//
// The snapshot holds the base's desktop for its life (ControlEnvironment::holdDesktop), so that
// the questions the base asks of the machine on the way are answered from one reading too.
// An answer of nothing is kept like any other. Lookups (applications, paths, the home folder)
// go to the base on every call; opening preset targets is never passed on. Not thread-safe:
// one call, one thread.
#pragma once

#include "control/store/ControlEnvironment.h"

#include <memory>
#include <optional>

namespace moorlane {

class EnvironmentSnapshot final : public ControlEnvironment {
  public:
    explicit EnvironmentSnapshot(std::shared_ptr<ControlEnvironment> base);

    // The environment itself when it is already a snapshot, else a new snapshot over it.
    static std::shared_ptr<EnvironmentSnapshot> over(std::shared_ptr<ControlEnvironment> base);

    const std::shared_ptr<ControlEnvironment> &base() const { return base_; }

    std::vector<ControlDisplay> displays() override;
    std::optional<std::string> displaysUnavailableReason() override;
    std::optional<ResolvedApplication> resolveApplication(std::string_view text) override;
    std::optional<ItemInfo> itemInfo(std::string_view path) override;
    RuntimeEnvironment runtime() override;
    std::optional<bool> appIsRunning() override;
    std::optional<std::string> systemDockDisplayUUID() override;
    std::optional<bool> systemDockHiddenByUs() override;
    std::optional<DockEdge> systemDockOrientation() override;
    bool separateSpaces() override;
    std::optional<bool> separateSpacesReading() override;
    std::optional<DockLayout> systemDockItems() override;
    std::optional<DisplaySet::Fingerprint> connectedDisplaySet() override;
    std::string homeDirectory() override;
    std::optional<std::string> containerDirectory() override;
    std::set<std::string> containerLinks() override;
    std::optional<ResolvedApplication>
    installedApplication(const std::optional<std::string> &path,
                         const std::optional<std::string> &bundleID) override;
    std::vector<std::string> applicationSuggestions(std::string_view text) override;
    bool runsWhenOpened(std::string_view path) override;
    PresetTargets::Failures openPresetTargets(const std::vector<DockItem> &targets) override;

  private:
    // The outer optional is "asked yet"; the answer may itself be nothing.
    template <typename T> using Slot = std::optional<T>;

    template <typename T, typename Ask> const T &cached(Slot<T> &slot, Ask ask) {
        if (!slot) {
            slot.emplace(ask());
        }
        return *slot;
    }

    std::shared_ptr<ControlEnvironment> base_;
    platform::Subscription desktop_;
    Slot<std::vector<ControlDisplay>> displays_;
    Slot<std::optional<std::string>> unavailableReason_;
    Slot<std::optional<bool>> running_;
    Slot<RuntimeEnvironment> runtime_;
    Slot<std::optional<std::string>> dockDisplay_;
    Slot<std::optional<bool>> hiddenByUs_;
    Slot<std::optional<DockEdge>> orientation_;
    Slot<bool> separateSpaces_;
    Slot<std::optional<bool>> separateSpacesReading_;
    Slot<std::optional<DisplaySet::Fingerprint>> displaySet_;
    Slot<std::set<std::string>> containerLinks_;
    Slot<std::optional<DockLayout>> systemDockItems_;
};

} // namespace moorlane

// The pin feature: serves the macOS Dock settings page. It keeps the current SystemDockReport
// for the page to observe, withdraws the recorded consent to pinning when pinning is switched
// off, keeps the environment's knowledge of Finder automation current while a Trash tile wants
// to empty the Trash, and opens the Displays settings. The wish to keep the macOS Dock on one
// display is recorded and reported, never enforced: no zones, no change to a rebuild plan.
//
//     feature->refresh();                             // the page was shown
//     feature->reports.report.onChange(...);          // the page's observer
//
// Main thread.
#pragma once

#include "Moorlane/kit/DockFeature.h"
#include "Moorlane/systemdock/FinderAutomation.h"
#include "Moorlane/systemdock/SystemDockReport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorlane {

class PinFeature final : public DockFeature, public std::enable_shared_from_this<PinFeature> {
  public:
    static constexpr std::string_view featureName = "pin";
    static constexpr const char *displaysSettingsAddress =
        "x-apple.systempreferences:com.apple.Displays-Settings.extension";
    static constexpr const char *displaysSettingsAction = "open-system-settings:displays";

    // What the feature asks of its manager. Made by the manager for itself, holding it weakly:
    // every answer is empty once the manager is gone.
    struct Host {
        // The facts of the report.
        std::function<std::optional<SystemDockReport::Inputs>()> reportInputs;
        std::function<std::optional<DockSettings>()> settings;
        std::function<std::optional<RuntimeEnvironment>()> environment;
        // Offers an action to the manager's interceptor; true when it took it.
        std::function<bool(const std::string &action)> intercept;
        std::function<void()> refreshStatusFile;
    };
    using HostFor = std::function<Host(const std::shared_ptr<DockManager> &)>;

    explicit PinFeature(HostFor hostFor);

    std::string_view name() const override { return featureName; }
    void start(const std::shared_ptr<DockManager> &manager) override;
    void tick(double /*now*/) override { refresh(); }
    void settingsChanged(const DockSettings &from, const DockSettings &to) override;
    // Queues one report refresh after the rebuild; the plan is left alone.
    void contribute(RebuildPlan &plan, const std::vector<DisplayInfo> &displays,
                    const DockSettings &settings) override;

    // The report made anew, published only when it changed.
    void refresh();
    void syncAutomationPermission();
    void openDisplaysSettings();

    PinReportSource reports;
    // Whether each display has its own Spaces.
    std::function<bool()> separateSpacesProvider;
    std::shared_ptr<FinderAutomation> finderAutomation = FinderAutomation::system();
    // Tells the environment probe whether Finder automation is refused.
    std::function<void(bool refused)> noteFinderRefused;
    bool refreshPending() const { return refreshPending_; }
    bool automationPermissionPending() const { return automationPermissionPending_; }

  private:
    // The settings want the Trash emptied and no sandbox is in the way.
    static bool wantsAutomation(const std::optional<DockSettings> &settings,
                                const std::optional<RuntimeEnvironment> &environment);
    static void withdrawConsent();

    HostFor hostFor_;
    std::weak_ptr<DockManager> manager_;
    std::optional<Host> host_;
    bool refreshPending_ = false;
    bool automationPermissionPending_ = false;
};

} // namespace moorlane

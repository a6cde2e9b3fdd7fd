// The settings model's seam over the dock manager: a thin adapter, held by the model, that holds
// the manager weakly (the manager owns the model). Without the manager every change is refused.
#pragma once

#include "Moorlane/settings/model/ExportImportBackend.h"
#include "Moorlane/settings/model/LauncherSettingsBackend.h"
#include "Moorlane/settings/model/SettingsBackend.h"
#include "Moorlane/settings/model/WindowSwitcherSettingsBackend.h"
#include "platform/runtime/Subscription.h"

#include <memory>
#include <vector>

namespace moorlane {

class DockManager;
class PinFeature;
class PinReportSource;

// The live backend's reach to the running pin feature, for the macOS Dock page.
class PinSettingsBackend {
  public:
    virtual ~PinSettingsBackend() = default;
    // The running pin feature's reports; noReports() when the manager runs none.
    virtual PinReportSource &systemDockReports() const = 0;
    // The manager's pin feature; none when it runs none.
    virtual std::shared_ptr<PinFeature> pinFeature() const = 0;
    // One empty source for the whole process: its report makes the page show nothing.
    static PinReportSource &noReports();
};

class ManagerBackend final : public SettingsBackend,
                             public PresetSwitchingBackend,
                             public PinSettingsBackend,
                             public ExportImportBackend,
                             public WindowSwitcherSettingsBackend,
                             public LauncherSettingsBackend {
  public:
    explicit ManagerBackend(std::weak_ptr<DockManager> manager = {});
    ~ManagerBackend() override;
    // Follows the manager's changes and panel rebuilds from now on: each one calls onChange once,
    // on a later turn of the main loop.
    void attach(std::weak_ptr<DockManager> manager);

    std::shared_ptr<const DockSettings> settings() const override;
    void applyChecked(DockSettings settings, bool persist, SettingsChange change) override;
    std::optional<std::string> reportApplyFailure(std::exception_ptr error) override;
    void applySelectionPatch(const TabSelectionPatch &patch, bool reversing) override;
    void applyTabCandidate(const DockSettings &candidate, const RenderContext &render,
                           bool selectionOnly) override;
    std::optional<std::string> reportTabRejection(std::exception_ptr error,
                                                  const Uuid &dockID) override;
    int automaticDepth() const override;
    int replacementDepth() const override;
    void changeReplacementDepth(int delta) override;
    bool didShutDown() const override;
    std::optional<std::string> readOnlyReason() const override;
    void announce(const std::string &text) override;
    void ask(const ConfirmationRequest &request) override;
    double now() const override;

    RuntimeEnvironment environment() const override;
    std::optional<Coexistence::Plan> coexistence() const override;
    SystemDockMirror::Access systemDockAccess() const override;
    SettingsCapabilities capabilities() const override;
    std::vector<DisplaySnapshot> displays() const override;
    std::vector<SettingsNotice> notices() const override;
    std::vector<DockEntry> entries(const Uuid &dockID) const override;
    MapDockSnapshot mapSnapshot(const Uuid &dockID) const override;
    std::optional<std::string> hiddenReason(const Uuid &dockID) const override;
    std::optional<std::string> placementHiddenReason(const DockConfig &dock) const override;
    bool offersOriginalExport() const override;
    bool launcherCanOpen() const override;
    bool editWindowSwitcherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut) override;
    bool editLauncherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut) override;
    ContentContext contentContext(const Uuid &dockID) const override;
    void validate(const ContentContext &context) const override;
    std::uint64_t selectionGeneration(const Uuid &dockID) const override;
    bool refusesEditing(const Uuid &dockID) override;
    bool updateLayout(const ContentContext &context,
                      const std::function<void(DockLayout &)> &edit) override;
    void presentAddPanel(const Uuid &dockID, const ContentContext &context) override;
    void chooseAppIcon(const std::string &appName,
                       std::function<bool(const PreparedAppIconAsset &)> commit,
                       std::function<void(std::exception_ptr)> fail,
                       std::function<void(bool)> finished) override;
    bool chooseContent(DockContentSource source, const Uuid &dockID) override;
    bool connectSystemDock() override;
    void makeOwnList(const Uuid &dockID) override;
    void reimportFromSystemDock(const std::optional<Uuid> &dockID) override;
    void restoreSystemDockNow() override;
    bool loadPreset(std::int64_t slot) override;
    DisplaySet::Fingerprint connectedDisplaySet() const override;
    bool canUndoPresetLoad() const override;
    void undoPresetLoad() override;
    void clearNotices() override;
    void refreshStatusFile() override;
    void exportOriginalSettings() override;
    void revealSettingsFile() override;
    void createSupportReport() override;
    void copySupportReport() override;
    void reportProblem() override;
    void openDesktopAndDockSettings() override;
    PinReportSource &systemDockReports() const override;
    std::shared_ptr<PinFeature> pinFeature() const override;
    // Without the manager: closed, saved but inactive, and the session inactive
    // (ManagerBackendShortcuts.cpp).
    bool windowSwitcherCanOpen() const override;
    void openWindowSwitcher() override;
    WindowShortcutStatus windowSwitcherShortcutStatus() const override;
    std::optional<WindowShortcutInactiveReason> windowSwitcherInactivity() const override;
    void openLauncher() override;
    WindowShortcutStatus launcherShortcutStatus() const override;
    std::optional<WindowShortcutInactiveReason> launcherInactivity() const override;

    // Export and import (ManagerBackendTransfer.cpp).
    std::optional<std::variant<std::string, ImportExportFailure>> exportSettings() override;
    ImportPreviewResult importPreview(ImportSession &session,
                                      const ImportChoices &choices) override;
    std::optional<Opened> chooseImportFile() override;
    Opened configurationBackupSession(const ConfigurationBackups::Snapshot &snapshot) override;
    std::variant<ImportReport, ImportExportFailure>
    applyImport(ImportSession &session, const ImportChoices &choices) override;
    Path configurationBackupsFolder() const override;

    // The moment the message log was last cleared (wall seconds).
    const std::optional<double> &noticesClearedAt() const { return noticesClearedAt_; }

  private:
    void handOffSupportReport(const char *action, void (DockManager::*operation)());

    // Ends with the backend: no delivery after it is gone.
    std::vector<platform::Subscription> subscriptions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<double> noticesClearedAt_;
    std::weak_ptr<DockManager> manager_;
    // The manager's document as last handed out: shared while it stays the current one.
    mutable std::shared_ptr<const DockSettings> shared_;
};

} // namespace moorlane

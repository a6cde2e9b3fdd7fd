// The General page's section "Export and import": export the whole settings document to a file,
// import a file or one of the automatic backups through the preview sheet, the outcome of the
// last action in a status line, and the steps that take an import back after the fact.
//
//     ExportImportSection::registerOnce();   // the presets feature's start
//     ui::Node section = ExportImportSection::makeSection(model);
//
// The section reaches the running system only through the model and its backend's
// ExportImportBackend; with another backend it shows nothing. Its state lives while the view stays
// in the window's tree. Main thread.
#pragma once

#include "Moorlane/transfer/ImportPlanner.h"
#include "core/store/ConfigurationBackups.h"
#include "platform/ui/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

class DockSettings;
class SettingsModel;
class SettingsExtensionRegistry;

struct ExportImportSection {
    static constexpr const char *id = "general.exportImport";

    // Appends the section to the registry (the shared one by default) unless one with its id is
    // there.
    static void registerOnce();
    static void registerOnce(SettingsExtensionRegistry &registry);
    static ui::Node makeSection(SettingsModel &model);
};

class ExportImportState {
  public:
    struct Status {
        enum class Kind { exported, failed, imported, nothingToChange };
        Kind kind = Kind::failed;
        // The file name for exported, the message for failed.
        std::string payload{};

        static Status exported(std::string name) { return {Kind::exported, std::move(name)}; }
        static Status failed(std::string message) { return {Kind::failed, std::move(message)}; }
        static Status imported() { return {Kind::imported, {}}; }
        static Status nothingToChange() { return {Kind::nothingToChange, {}}; }

        std::string text() const;
        bool operator==(const Status &) const = default;
    };

    ExportImportState(std::optional<Status> status = std::nullopt,
                      std::shared_ptr<ImportSession> session = nullptr)
        : status_(std::move(status)), session_(std::move(session)) {}

    const std::optional<Status> &status() const { return status_; }
    // The status as the page shows it: "Settings imported" only while the settings are those
    // the import left, so that an undo takes the words back with the import.
    std::optional<Status> shownStatus(const SettingsModel &model) const;
    // The import under preview; while there is one the sheet is shown.
    const std::shared_ptr<ImportSession> &session() const { return session_; }
    // Highest generation first, at most five.
    const std::vector<ConfigurationBackups::Snapshot> &backups() const { return backups_; }
    bool backupListFailed() const { return backupListFailed_; }

    // Called after every change of the four values.
    std::function<void()> changed;

    // Each returns without effect when the model's backend offers no export and import.
    void exportSettings(SettingsModel &model);
    void chooseFile(SettingsModel &model);
    void chooseBackup(const ConfigurationBackups::Snapshot &snapshot, SettingsModel &model);
    // Closes the sheet first, then imports as one undo step with its toast.
    void confirmImport(const std::shared_ptr<ImportSession> &session, const ImportChoices &choices,
                       SettingsModel &model);
    void refreshBackups(SettingsModel &model);
    // The sheet dismissed by any means.
    void endSession();

  private:
    void setStatus(std::optional<Status> status);
    void setSession(std::shared_ptr<ImportSession> session);

    std::optional<Status> status_;
    // The settings as the last import left them.
    std::shared_ptr<const DockSettings> imported_;
    std::shared_ptr<ImportSession> session_;
    std::vector<ConfigurationBackups::Snapshot> backups_;
    bool backupListFailed_ = false;
};

// A backup row's title: its time with day, abbreviated month, year, hour, minute and second in
// the locale, in the calendar's time zone.
std::string backupRowTitle(double createdAt, const std::string &locale,
                           const std::string &timeZone);

} // namespace moorlane

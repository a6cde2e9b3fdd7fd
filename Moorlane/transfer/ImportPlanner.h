// The planning layer between the settings window and the import engine: it opens the bytes of a
// file to import (an export, a plain settings file or an automatic backup) as an ImportSession,
// computes what an import with the user's choices would give without changing anything, and
// finds out whether an application a file names is installed here.
//
//     auto opened = ImportPlanner::session(bytes, "Moorlane.json", current, facts);
//     if (auto *session = std::get_if<std::shared_ptr<ImportSession>>(&opened)) {
//         ImportPreviewResult preview = ImportPlanner::preview(**session, {}, current, facts);
//     }
//
// Main thread only: a session's look-up cache has no lock.
#pragma once

#include "core/settings/DockSettings.h"
#include "core/transfer/DisplayProposal.h"
#include "core/transfer/ImportContext.h"
#include "core/transfer/ImportReport.h"
#include "core/transfer/SettingsExport.h"
#include "core/transfer/SettingsImport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace moorlane {

// Eight counts of one settings document.
struct ImportSummary {
    std::int64_t docks = 0;
    // Main items and group members of the active and the dormant tabs.
    std::int64_t items = 0;
    // Main items and group members of the tabs the docks show.
    std::int64_t visibleItems = 0;
    std::int64_t activeTabs = 0;
    std::int64_t dormantTabs = 0;
    std::int64_t presets = 0;
    std::int64_t presetTabs = 0;
    std::int64_t presetItems = 0;

    ImportSummary() = default;
    explicit ImportSummary(const DockSettings &settings);

    bool operator==(const ImportSummary &) const = default;
};

// Every failure of export, import and backup opening. Three kinds carry the system's words (or
// a description of the damage), cleaned and clipped to 300 bytes.
struct ImportExportFailure {
    enum class Kind {
        unreadable,
        damaged,
        exportFailed,
        notARegularFile,
        notAnExport,
        newerFormat,
        noDocks,
        backupFailed,
        notApplied,
        damagedAppIcons,
    };

    Kind kind = Kind::damaged;
    // For unreadable, damaged and exportFailed; empty for the others.
    std::string payload;

    static ImportExportFailure unreadable(std::string description);
    static ImportExportFailure damaged(std::string description);
    static ImportExportFailure exportFailed(std::string description);
    static ImportExportFailure of(Kind kind) { return {kind, {}}; }

    // The looked-up message with the payload filled in.
    std::string text() const;

    bool operator==(const ImportExportFailure &) const = default;
};

// One file opened for import, shared by the dock manager, the section that holds it and the
// sheet that previews it. Everything but the look-up cache is fixed when it is made.
struct ImportSession {
    // Keyed on the exported (path, bundle identifier) pair as given, empty text for none; kept
    // as a pair so that no crafted entry can spell another entry's key.
    using AppKey = std::pair<std::string, std::string>;

    std::string id;
    std::string fileName;
    SettingsExport exported;
    std::vector<DisplayProposal> proposals;
    std::vector<ExportedDisplay> targets;
    ImportSummary before;
    // Answers of "not installed" are kept as well.
    std::map<AppKey, std::optional<ResolvedApp>> apps;
};

// The user's decisions in the preview.
struct ImportChoices {
    // By the UUID of a display of the file; a display without an entry follows its proposal.
    std::map<std::string, DisplayResolution> resolutions;
    bool leaveOutMissingApps = false;
    bool takeOutsideItems = false;

    bool operator==(const ImportChoices &) const = default;
};

struct ImportPreviewResult {
    ImportReport report;
    ImportSummary after;
    // Docks of the result, enabled or not, whose display is not connected now.
    std::int64_t waitingOnScreen = 0;
};

class ImportPlanner {
  public:
    ImportPlanner() = delete;

    using AppFinder = std::function<std::optional<ResolvedApp>(
        const std::optional<std::string> &path, const std::optional<std::string> &bundleID)>;

    // What the planner needs to know about this machine, made afresh for every use.
    struct Facts {
        std::vector<ExportedDisplay> displays;
        std::string homeDirectory;
        std::optional<std::string> containerDirectory;
        bool sandboxed = false;
        AppFinder findApp;
    };

    using Opened = std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>;

    // Decodes the bytes and proposes a destination for every display of the file. Fails only
    // at decoding.
    static Opened session(std::span<const std::uint8_t> bytes, const std::string &fileName,
                          const DockSettings &current, const Facts &facts);

    // What the import would give with these choices. Never fails, writes nothing; it fills the
    // session's look-up cache.
    static ImportPreviewResult preview(ImportSession &session, const ImportChoices &choices,
                                       const DockSettings &current, const Facts &facts);

    // The import engine's context; with a session its application look-ups go through the
    // session's cache.
    static ImportContext context(const Facts &facts, ImportSession *session);

    // The installed application a file's entry stands for: in the application folders by its
    // path, then by its bundle identifier, then by its path again with whatever identifier it
    // has now; outside them an "app" path counts as present by its name without touching the
    // disk.
    static std::optional<ResolvedApp> installedApp(const std::optional<std::string> &path,
                                                   const std::optional<std::string> &bundleID,
                                                   const std::string &home);

    // The top-level keys whose current values an import keeps: "avoidSystemDock".
    static const std::set<std::string> &preservedKeys();

    static MissingAppPolicy missingAppPolicy(const ImportChoices &choices);
    static UnlistedTargetPolicy unlistedTargetPolicy(const ImportChoices &choices);
};

} // namespace moorlane

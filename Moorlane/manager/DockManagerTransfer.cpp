// The dock manager's side of importing: this machine's facts for the import planner, files and
// automatic backups opened as import sessions, and the import itself with its copy of the
// settings from before.
#include "Moorlane/kit/DockPopoverPanel.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/support/StringTables.h"
#include "control/cli/TransferFiles.h"
#include "control/foundation/ControlError.h"
#include "control/store/ControlStore.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SystemEnvironment.h"
#include "core/icons/AppIconAssets.h"
#include "core/store/SettingsStore.h"
#include "core/store/SettingsStoreLoadReport.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Screens.h"
#include "platform/files/Files.h"
#include "platform/system/StandardPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace moorlane {

namespace {

// One fixed name serves every import, which is why applyImport plans before it stores a copy.
constexpr std::string_view beforeImportName = "settings.before-import.json";

ImportPlanner::Opened failed(ImportExportFailure failure) { return failure; }

// Writes the bytes over the existing regular file itself, for a folder where no file may be
// added; the error's words, and whether the file was already cut, on failure.
struct InPlaceFailure {
    std::string words;
    // Set once the truncation has succeeded: the old contents are gone by then, and the export
    // message adds that the file may be incomplete.
    bool cut = false;
};

// Everything that can be refused is tested before the file is cut, so a failure up to and
// including ftruncate is reported with cut false. Later failures carry cut true. An empty result
// means that all bytes were written and synced.
std::optional<InPlaceFailure> writeInPlace(const Path &file, std::span<const std::uint8_t> bytes) {
    // Reads errno at the moment it is called, so it has to follow the failing call directly. The
    // words are copied before Closer runs, so close cannot change them.
    const auto failure = [](bool cut) { return InPlaceFailure{std::strerror(errno), cut}; };
    int fd;
    do {
        // Without O_CREAT and O_TRUNC the file must already exist and loses nothing before its
        // type is known. O_NOFOLLOW refuses a symbolic link as the last path component, and
        // O_NONBLOCK keeps the open from waiting on a pipe that has no reader.
        fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return failure(false);
    }
    // Closes the descriptor on every way out, including the early returns below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat facts {};
    // Asks the open descriptor, not the path, so the facts belong to the very file that will be
    // written even if the name is changed meanwhile.
    if (::fstat(fd, &facts) != 0) {
        return failure(false);
    }
    if (!S_ISREG(facts.st_mode)) {
        return InPlaceFailure{"that is not a regular file", false};
    }
    // The export holds the home folder's paths: its owner alone reads it (best effort, the
    // file may belong to someone else).
    (void)::fchmod(fd, 0600);
    if (::ftruncate(fd, 0) != 0) {
        return failure(false);
    }
    // A write may take fewer bytes than offered. For 10000 bytes, a first step of 4096 leaves 5904
    // to be written from offset 4096. An interrupted call is repeated without moving done.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            return failure(true);
        }
        done += static_cast<std::size_t>(step);
    }
    // A disk error can surface only here, after each write has succeeded, so it still counts as a
    // failure with the file already cut.
    if (::fsync(fd) != 0) {
        return failure(true);
    }
    return std::nullopt;
}

} // namespace

// Lists the displays the manager knows, each marked connected. Without a screen service the rows
// are still made, from a first height of 0 and the display's own details.
std::vector<ExportedDisplay> DockManager::exportedDisplays() const {
    const platform::Screens *screens = platform::Platform::current().screens.get();
    const std::optional<std::uint32_t> mainID = screens ? screens->mainScreenID() : std::nullopt;
    // Screen space flips into the export's top-left space about the first screen's height:
    // that screen holds the origin.
    double firstHeight = 0;
    if (screens) {
        if (const auto all = screens->screens(); !all.empty()) {
            firstHeight = all.front().frame.height();
        }
    }
    std::vector<ExportedDisplay> rows;
    for (const DisplayInfo &display : displays.value()) {
        // Facts from the screen service win. Where they are absent, built-in comes from the known
        // screen, and main from comparing ids; with no main id no such display is marked main.
        const std::optional<platform::DisplayFacts> facts =
            screens ? screens->display(display.displayID) : std::nullopt;
        const Rect bounds = platform::toListSpace(display.screen.frame, firstHeight);
        rows.push_back({.uuid = display.uuid,
                        .name = display.name,
                        .builtIn = facts ? facts->builtIn : display.screen.builtIn,
                        .main = facts ? facts->isMain : (mainID && *mainID == display.displayID),
                        .connected = true,
                        .x = bounds.minX(),
                        .y = bounds.minY(),
                        .width = bounds.width(),
                        .height = bounds.height()});
    }
    return rows;
}

// The container directory is given only when sandboxed. The app lookup captures the home path by
// value, because the callback is returned and outlives this function's local.
ImportPlanner::Facts DockManager::importFacts() const {
    EnvironmentProbe &probe = EnvironmentProbe::shared();
    const std::string home = probe.realHomeDirectory();
    const bool sandboxed = environment().sandboxed();
    return {
        exportedDisplays(), home, sandboxed ? probe.containerDirectory() : std::nullopt, sandboxed,
        [home](const std::optional<std::string> &path, const std::optional<std::string> &bundleID) {
            return ImportPlanner::installedApp(path, bundleID, home);
        }};
}

// Without file services the answer is an empty set, the same as for a container in which no links
// were found.
std::set<std::string> DockManager::containerLinks(const std::string &container,
                                                  const std::string &home) {
    platform::Files *files = platform::Platform::current().files.get();
    return files ? SystemEnvironment::containerLinks(*files, container, home)
                 : std::set<std::string>{};
}

// An empty result means there is nothing for the caller to report: the panel was cancelled,
// services are absent, or exportOriginalSettings took over. Otherwise it holds the written path or
// the failure to show.
std::optional<std::variant<Path, ImportExportFailure>> DockManager::exportSettingsWithPanel() {
    using Written = std::variant<Path, ImportExportFailure>;
    if (unwritableRead_) {
        exportOriginalSettings();
        return std::nullopt;
    }
    Bytes bytes;
    // The document is built before the panel opens, so settings that cannot be exported fail
    // before the user has picked a place. Handlers are tried in order, so the icon error stands
    // ahead of the general one to keep its own message.
    try {
        bytes = exportDocument();
    } catch (const AppIconAssetError &) {
        return Written(ImportExportFailure::of(ImportExportFailure::Kind::damagedAppIcons));
    } catch (const std::exception &error) {
        return Written(ImportExportFailure::exportFailed(error.what()));
    }
    platform::Platform &live = platform::Platform::current();
    const auto services = storeServices();
    if (!live.dialogs || !services) {
        return std::nullopt;
    }
    platform::SavePanelOptions options{
        .title = StringTables::lookup("Export settings"),
        .prompt = StringTables::lookup("Export"),
        .suggestedName = StringTables::lookup("Moorlane Settings (file name)") + ".json",
        .allowedTypes = {"json"},
        .canCreateFolders = true};
    if (live.paths) {
        options.directory = live.paths->desktop();
    }
    const std::optional<Path> chosen = live.dialogs->chooseSaveLocation(options);
    if (!chosen || chosen->empty()) {
        return std::nullopt;
    }

    // Never over the settings file or a copy the store keeps of it, as for the command line.
    TransferFiles::ProtectedFiles protectedFiles{{settingsURL_.native()}, {}};
    try {
        const ControlStore store(settingsRequest(settingsURL_), *services,
                                 EnvironmentProbe::shared());
        protectedFiles = TransferFiles::protectedFiles(store);
    } catch (...) {
        // A store that cannot be described still protects the file as named.
    }
    platform::Files &files = services->files;
    try {
        TransferFiles::write({files, EnvironmentProbe::shared().realHomeDirectory()}, bytes,
                             chosen->native(), std::nullopt, protectedFiles);
        return Written(*chosen);
    } catch (const ControlError &refused) {
        // Written in place only where no file may be added beside the chosen one while that
        // file itself is an ordinary one the user may replace.
        const Result<platform::FileFacts> facts = files.facts(*chosen, false);
        // All four conditions must hold. If the folder does accept new entries, the refusal had
        // another cause and stands. Protection is tested again here because writeInPlace does not
        // go through TransferFiles::write and checks only the file type itself.
        const bool inPlace = facts && facts->exists && facts->isRegular &&
                             !TransferFiles::isWriteProtected(chosen->native(), *facts) &&
                             !files.mayChangeEntries(chosen->parent_path()) &&
                             !TransferFiles::isProtected(files, chosen->native(), protectedFiles);
        if (!inPlace) {
            return Written(ImportExportFailure::exportFailed(refused.message));
        }
    }
    if (const std::optional<InPlaceFailure> failure = writeInPlace(*chosen, bytes)) {
        return Written(ImportExportFailure::exportFailed(
            failure->cut ? formatText("%@ The file “%@” may be incomplete.",
                                      {failure->words, lastPathComponent(chosen->native())})
                         : failure->words));
    }
    return Written(*chosen);
}

// Only opens the file for preview; nothing changes until applyImport is called with the session.
// An empty result means no dialog service or no choice, while a file that cannot be opened comes
// back as a failure.
std::optional<std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>>
DockManager::chooseImportFile() {
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (!dialogs) {
        return std::nullopt;
    }
    const std::optional<std::vector<Path>> chosen =
        dialogs->chooseFiles({.title = StringTables::lookup("Import settings"),
                              .prompt = StringTables::lookup("Show Preview"),
                              .allowedTypes = {"json"},
                              .allowsFiles = true,
                              .allowsFolders = false,
                              .allowsMultiple = false});
    // The order matters: front() may be called only once the list is known to exist and to hold an
    // entry.
    if (!chosen || chosen->empty() || chosen->front().empty()) {
        return std::nullopt;
    }
    return importSession(chosen->front());
}

// Reads the file through the settings store's own reader and plans it against the present
// settings. The method is const: the result is a session, not a change.
std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>
DockManager::importSession(const Path &file) const {
    platform::Files *files = platform::Platform::current().files.get();
    if (files == nullptr) {
        return failed(ImportExportFailure::unreadable("no file services"));
    }
    Bytes bytes;
    try {
        bytes = SettingsStore::read(*files, Url::fileURL(file.native()));
    } catch (const SettingsStoreError &error) {
        // This kind alone gets the fixed message about a regular file; other store errors keep
        // their own words.
        if (error.kind() == SettingsStoreError::Kind::notReadable) {
            return failed(ImportExportFailure::of(ImportExportFailure::Kind::notARegularFile));
        }
        return failed(ImportExportFailure::unreadable(error.what()));
    } catch (const std::exception &error) {
        return failed(ImportExportFailure::unreadable(error.what()));
    }
    return ImportPlanner::session(bytes, lastPathComponent(file.native()), settings.value(),
                                  importFacts());
}

// Takes the same path as an imported file, with a descriptive title where the file name would
// stand.
std::variant<std::shared_ptr<ImportSession>, ImportExportFailure>
DockManager::configurationBackupSession(const ConfigurationBackups::Snapshot &snapshot) const {
    const auto services = storeServices();
    if (!services) {
        return failed(ImportExportFailure::unreadable("no file services"));
    }
    Bytes bytes;
    try {
        bytes = configurationBackupStore(*services).data(snapshot);
    } catch (const std::exception &error) {
        return failed(ImportExportFailure::unreadable(error.what()));
    }
    // Daily is the only reason with its own title; any other reason reads as a backup made before
    // a change.
    const std::string name = StringTables::lookup(
        snapshot.reason == ConfigurationBackups::Reason::daily ? "Daily backup"
                                                               : "Before settings changed");
    return ImportPlanner::session(bytes, name, settings.value(), importFacts());
}

// Runs in a fixed order: refuse if read-only, plan, compare, store the copy, close open
// interaction, apply. Each return before applyChecked leaves the settings as they were, and an
// import without any change returns its report as a success.
std::variant<ImportReport, ImportExportFailure>
DockManager::applyImport(ImportSession &session, const ImportChoices &choices) {
    using Kind = ImportExportFailure::Kind;
    if (readOnlyReason_) {
        refuseWhileReadOnly(*readOnlyReason_);
        return ImportExportFailure::of(Kind::notApplied);
    }
    // Planned first, the same way the preview plans, so that an import that changes nothing
    // or cannot run never replaces the copy of the settings from before an earlier import.
    const DockSettings current = settings.value();
    const ImportPlanner::Facts facts = importFacts();
    // Works on values, so the live settings stay untouched while planning. The facts are gathered
    // afresh, since displays and installed apps may differ from when the preview was opened.
    auto [planned, report] = SettingsImport::apply(
        session.exported, current, choices.resolutions, ImportPlanner::missingAppPolicy(choices),
        ImportPlanner::unlistedTargetPolicy(choices), ImportPlanner::preservedKeys(),
        ImportPlanner::context(facts, &session));
    DockSettings next = adoptingMovedApps(planned);
    next.normalize();
    if (didShutDown_) {
        return ImportExportFailure::of(Kind::notApplied);
    }
    // next has been normalised by now, so it is the form that would be applied which decides
    // whether anything changes. When equal, no copy is written and no popover is closed.
    if (next == current) {
        return report;
    }

    const auto services = storeServices();
    if (!services) {
        return ImportExportFailure::of(Kind::backupFailed);
    }
    // The file's own bytes when it holds what the docks show, else the docks' settings.
    Bytes copy;
    try {
        const Bytes onDisk =
            SettingsStore::read(services->files, Url::fileURL(settingsURL_.native()));
        // Bytes that decode to other settings are not kept, since the copy must hold what this
        // import replaces. They would differ, for example, if the file had been edited while the
        // docks still showed the earlier state.
        if (SettingsStore::decode(onDisk).settings == current) {
            copy = onDisk;
        }
    } catch (const std::exception &) {
        // Empty bytes are the signal to encode the current settings below, so a missing or
        // undecodable file does not stop the import.
        copy.clear();
    }
    if (copy.empty()) {
        try {
            copy = SettingsStore::encode(current);
        } catch (const std::exception &) {
            return ImportExportFailure::of(Kind::backupFailed);
        }
    }
    const SettingsStore store(Url::fileURL(settingsURL_.native()), *services);
    // The last point at which the import can stop without having touched anything: if no copy can
    // be kept, it does not go ahead.
    if (!store.keepCopy(copy, beforeImportName, true)) {
        return ImportExportFailure::of(Kind::backupFailed);
    }

    // Popovers and key focus are ended before the docks change under them, and only now, so that a
    // refused or empty import does not disturb the user.
    popovers().dismiss(PopoverDismissReason::programmatic);
    keyFocus().endAll();
    next.normalize();
    try {
        // An import run inside automatic work is labelled as such: depth 0 gives replacement,
        // depth 1 or more automaticReplacement.
        applyChecked(std::move(next), true,
                     automaticDepth_ > 0 ? SettingsChange::automaticReplacement
                                         : SettingsChange::replacement);
    } catch (...) {
        // The details are reported here, so the caller receives only the plain notApplied.
        reportApplyFailure(std::current_exception());
        return ImportExportFailure::of(Kind::notApplied);
    }
    // Done only after the settings were applied; a failed import leaves the preset choice and the
    // preset load backup below unchanged.
    if (const std::shared_ptr<PresetsFeature> presets = presetSwitcher()) {
        presets->takeCurrentStateAsChoice();
    }
    lastPresetLoadBackup_.reset();
    return report;
}

} // namespace moorlane

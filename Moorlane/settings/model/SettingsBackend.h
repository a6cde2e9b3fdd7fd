// The settings model's one seam to the running system. The dock manager's adapter implements it
// over itself; tests give a fake that behaves like the manager's funnel (it reports each apply
// back to the model, synchronously, from inside the call).
#pragma once

#include "Moorlane/settings/model/SettingsChange.h"
#include "Moorlane/settings/model/SettingsSnapshots.h"
#include "Moorlane/systemdock/SystemDockMirror.h"
#include "core/coexistence/Coexistence.h"
#include "core/environment/RuntimeEnvironment.h"
#include "core/settings/DisplayArrangements.h"
#include "core/settings/DockSettings.h"

#include <cstdint>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane {

struct ConfirmationRequest;
struct TabSelectionPatch;
struct RenderContext;

// What a backend that switches presets offers besides: the manager's own preset load and its
// undo, and the set of displays connected now.
class PresetSwitchingBackend {
  public:
    virtual ~PresetSwitchingBackend() = default;
    // Applies the slot's preset, remembers it as the model's last slot and opens its
    // applications; false for an empty slot or a failed change.
    virtual bool loadPreset(std::int64_t slot) = 0;
    virtual DisplaySet::Fingerprint connectedDisplaySet() const = 0;
    // The manager keeps the settings from before the last preset load.
    virtual bool canUndoPresetLoad() const = 0;
    // Puts that copy's preset content back as a persisted change; nothing without one.
    virtual void undoPresetLoad() = 0;
};

class SettingsBackend {
  public:
    virtual ~SettingsBackend() = default;

    // The manager's current document, shared: history entries keep it without a copy.
    virtual std::shared_ptr<const DockSettings> settings() const = 0;
    // Checks, writes (with `persist`) and publishes; throws what the manager's funnel throws.
    virtual void applyChecked(DockSettings settings, bool persist, SettingsChange change) = 0;
    // Tells the user why a change was refused or failed: the notice it showed, none when it
    // told nothing (a repeat of the notice still shown, or after shutdown).
    virtual std::optional<std::string> reportApplyFailure(std::exception_ptr error) = 0;
    // Applies a tab-selection patch (or its reverse) to the current document as an edit; throws
    // TabError when its dock, set or tab is gone.
    virtual void applySelectionPatch(const TabSelectionPatch &patch, bool reversing) = 0;
    // Applies a tab command's candidate as an edit; throws when read-only, for a dock that mirrors
    // the macOS Dock, a stale context or invalid tabs.
    virtual void applyTabCandidate(const DockSettings &candidate, const RenderContext &render,
                                   bool selectionOnly) = 0;
    // Shows a refused tab change next to the dock; the notice it showed, as above.
    virtual std::optional<std::string> reportTabRejection(std::exception_ptr error,
                                                          const Uuid &dockID) = 0;

    virtual int automaticDepth() const = 0;
    virtual int replacementDepth() const = 0;
    // Raises (+1) or lowers (-1) the replacement depth around a wholesale replacement.
    virtual void changeReplacementDepth(int delta) = 0;
    virtual bool didShutDown() const = 0;
    virtual std::optional<std::string> readOnlyReason() const = 0;

    // Stores the text as the last announcement and posts it to the accessibility system.
    virtual void announce(const std::string &text) = 0;
    // The manager's own alert, for a question asked while the settings window is not shown.
    virtual void ask(const ConfirmationRequest &request) = 0;

    // Monotonic seconds: the merge window of undo steps.
    virtual double now() const = 0;

    // ---- Snapshots of the running system ----

    virtual RuntimeEnvironment environment() const = 0;
    virtual std::optional<Coexistence::Plan> coexistence() const = 0;
    virtual SystemDockMirror::Access systemDockAccess() const = 0;
    // Constant for the model's life.
    virtual SettingsCapabilities capabilities() const = 0;
    virtual std::vector<DisplaySnapshot> displays() const = 0;
    // The message log without what was cleared.
    virtual std::vector<SettingsNotice> notices() const = 0;
    // The rows of the dock's item list, undecorated.
    virtual std::vector<DockEntry> entries(const Uuid &dockID) const = 0;
    virtual MapDockSnapshot mapSnapshot(const Uuid &dockID) const = 0;
    // Why the dock is not shown; nothing when it is (or is unknown).
    virtual std::optional<std::string> hiddenReason(const Uuid &dockID) const = 0;
    // Why the dock, placed so, would stay hidden under the current rebuild plan; none: it would
    // show.
    virtual std::optional<std::string> placementHiddenReason(const DockConfig &dock) const = 0;
    // The manager holds the read of a settings file it may not write back.
    virtual bool offersOriginalExport() const = 0;
    // Started, not shut down, and not sandboxed.
    virtual bool launcherCanOpen() const = 0;

    // ---- Actions ----

    // Registers the global shortcut (none: unregisters) and stores it in the settings as one
    // transaction; false, changing nothing, for a clash with the other shortcut, one the rules
    // refuse, or one that cannot be registered.
    virtual bool
    editWindowSwitcherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut) = 0;
    virtual bool editLauncherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut) = 0;

    // ---- Lists ----

    // The address of the tab the dock shows now; throws TabError.
    virtual ContentContext contentContext(const Uuid &dockID) const = 0;
    // Throws when the address no longer denotes content of the current document and arrangement.
    virtual void validate(const ContentContext &context) const = 0;
    // How often the dock's shown tab was chosen; 0 when it never was.
    virtual std::uint64_t selectionGeneration(const Uuid &dockID) const = 0;
    // True for a dock that mirrors the macOS Dock (explained by the manager) and for a dock that
    // shows windows while they can be tracked.
    virtual bool refusesEditing(const Uuid &dockID) = 0;
    // The addressed tab's layout edited: nothing more when it stays the same, else applied as an
    // edit. False when the write failed (and was reported); throws the address errors and the
    // edit's own.
    virtual bool updateLayout(const ContentContext &context,
                              const std::function<void(DockLayout &)> &edit) = 0;
    // The modal open panel; the chosen files and folders are appended to the addressed tab.
    virtual void presentAddPanel(const Uuid &dockID, const ContentContext &context) = 0;
    // Asks for a picture for the app and prepares it off the main thread. Back on the main loop
    // the asset goes to `commit` (whose answer is the outcome) or the error to `fail`; then
    // `finished` hears the outcome, false at once when no file was chosen.
    virtual void chooseAppIcon(const std::string &appName,
                               std::function<bool(const PreparedAppIconAsset &)> commit,
                               std::function<void(std::exception_ptr)> fail,
                               std::function<void(bool)> finished) = 0;

    // ---- Content sources ----

    // Makes the dock show the source (an own list made of a mirror keeps its items); false when
    // it cannot now or the change failed.
    virtual bool chooseContent(DockContentSource source, const Uuid &dockID) = 0;
    // The file chooser for the macOS Dock's preferences, its outcome told by the manager; true
    // when the file was connected.
    virtual bool connectSystemDock() = 0;
    // A dock that mirrors the macOS Dock gets its own list, a copy of what it shows, silently.
    virtual void makeOwnList(const Uuid &dockID) = 0;
    // After the user agreed in a modal alert, the items of the dock's shown list (none: the
    // shared list's primary tab) become the macOS Dock's.
    virtual void reimportFromSystemDock(const std::optional<Uuid> &dockID) = 0;
    // The macOS Dock shown again at once, and hiding it turned off.
    virtual void restoreSystemDockNow() = 0;

    // The message log forgets everything reported up to now, the current notice with it.
    virtual void clearNotices() = 0;
    // The process facts probed again; the environment and the status file follow.
    virtual void refreshStatusFile() = 0;
    // A save panel for a copy of the settings file as it was read.
    virtual void exportOriginalSettings() = 0;
    virtual void revealSettingsFile() = 0;
    virtual void createSupportReport() = 0;
    virtual void copySupportReport() = 0;
    virtual void reportProblem() = 0;
    virtual void openDesktopAndDockSettings() = 0;

    // Called once for every change of the manager's state and every rebuild of its panels, on a
    // later turn of the main loop; the model sets it.
    std::function<void()> onChange;
};

} // namespace moorlane

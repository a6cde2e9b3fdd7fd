// The settings funnel: every change of the current document passes applyChecked(), which checks,
// writes, publishes and tells everyone in a fixed order; commit() and save() write the file; the
// failures of a change become one message each. Also the read-only mode it enters and the
// reports it gives.
#include "Moorlane/catalog/WindowCatalogFeature.h"
#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/BundleVersion.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "Moorlane/switcher/WindowSwitcher.h"
#include "Moorlane/tiles/TabCopy.h"
#include "control/store/EnvironmentProbe.h"
#include "core/model/TabError.h"
#include "core/settings/SettingsEncoding.h"
#include "core/settings/SettingsReadError.h"
#include "core/store/ConfigurationBackups.h"
#include "core/store/SettingsMigration.h"
#include "core/store/SettingsStore.h"
#include "core/transfer/SettingsExport.h"
#include "foundation/Time.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/runtime/Clock.h"

#include <limits>
#include <map>

namespace moorlane {

namespace {

// The generation counters are compared with this before they are raised. An unsigned counter
// raised past it would wrap to 0 and start handing out numbers it had already given.
constexpr auto generationLimit = std::numeric_limits<std::uint64_t>::max();

// Lowers the funnel's depth on every way out, a throwing feature included.
class DepthGuard {
  public:
    explicit DepthGuard(int &depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

  private:
    // A reference, so the counter must outlive the guard.
    int &depth_;
};

// The tabs of a document by "<set>/<tab>": the shared set first, then each dock's own set.
std::map<std::string, const DockTab *> tabsByKey(const DockSettings &settings) {
    // The values point into the document passed in, so the map may be used only while that
    // document lives and its tab lists stay as they are.
    std::map<std::string, const DockTab *> tabs;
    const auto add = [&](const DockTabSet &set) {
        for (const DockTab &tab : set.tabs) {
            // The set is part of the key, so a tab moved to another set has no counterpart under
            // its old key and counts as a new one.
            tabs[set.id.text() + "/" + tab.id.text()] = &tab;
        }
    };
    add(settings.sharedTabs);
    for (const DockConfig &dock : settings.docks) {
        if (const DockTabSet *own = dock.ownTabs.set()) {
            add(*own);
        }
    }
    return tabs;
}

} // namespace

// All four services or none: commit() answers an empty result with backendUnavailable before
// anything is written.
std::optional<SettingsFileLock::Services> DockManager::storeServices() const {
    platform::Platform &live = platform::Platform::current();
    if (!live.files || !live.clock || !live.queues || !live.processes) {
        return std::nullopt;
    }
    return SettingsFileLock::Services{*live.files, *live.clock, *live.queues, *live.processes};
}

// The two depth counters choose one of four kinds. With automaticDepth_ 1 and replacementDepth_ 0
// the result is automatic, which applyChecked() still compares tab by tab; either replacement kind
// skips that comparison and counts as a replacement outright.
SettingsChange DockManager::editKind() const {
    if (automaticDepth_ == 0) {
        return replacementDepth_ == 0 ? SettingsChange::edit : SettingsChange::replacement;
    }
    return replacementDepth_ == 0 ? SettingsChange::automatic
                                  : SettingsChange::automaticReplacement;
}

// Tells an edit from a replacement by the content revisions. A tab going from revision 5 to 6 with
// new content is an edit; going from 5 to 4, or staying at 5 with different content, means the tab
// was put back or swapped. Tabs found in only one of the documents do not count, so adding or
// closing a tab is no replacement.
bool DockManager::replacesTabContent(const DockSettings &from, const DockSettings &to) {
    if (from.documentID != to.documentID) {
        return true;
    }
    const auto old = tabsByKey(from);
    for (const auto &[key, tab] : tabsByKey(to)) {
        const auto found = old.find(key);
        if (found == old.end()) {
            continue;
        }
        const DockTab &before = *found->second;
        if (tab->contentRevision < before.contentRevision) {
            return true;
        }
        if (tab->contentRevision == before.contentRevision && !(*tab == before)) {
            return true;
        }
    }
    return false;
}

// Walks the docks of the new document, so a dock that was removed is not in the result.
std::vector<Uuid> DockManager::docksShowingAnotherTab(const DockSettings &from,
                                                      const DockSettings &to) {
    std::vector<Uuid> docks;
    for (const DockConfig &dock : to.docks) {
        if (from.shownTab(dock.id) != to.shownTab(dock.id)) {
            docks.push_back(dock.id);
        }
    }
    return docks;
}

// Everything that can refuse the change comes before the write, and the write comes before the
// counters, the popovers and the published value, so a failed commit leaves the document in memory
// as it was. Failures are thrown, not shown; applyEdited() and reloadIfChangedExternally() turn
// them into a message. With persist false the document is published without being written.
void DockManager::applyChecked(DockSettings next, bool persist, SettingsChange change) {
    // Done before the comparison below, so that an arrangement recorded here can by itself make
    // the document differ and get it saved.
    if (persist) {
        next.rememberDisplayArrangement();
    }
    if (didShutDown_) {
        throw TabError::of(TabError::Kind::backendUnavailable);
    }
    // Comes before the read-only check, so a change that alters nothing succeeds quietly even in
    // read-only mode.
    if (next == settings.value()) {
        return;
    }
    if (persist && readOnlyReason_) {
        throw TabCommandRefusal::readOnly(*readOnlyReason_);
    }
    // Refers to the published value itself, so it describes the old document only until
    // settings.set() below.
    const DockSettings &current = settings.value();
    // Another program's document is an edit like ours when it keeps the document and raises
    // the revisions of the tabs it changed, as the control command does: taken as a replacement,
    // an assistant's edit of anything else closed the stack a person had open. The comparison
    // still finds another document, or a tab put back.
    const bool replaces = (change == SettingsChange::edit || change == SettingsChange::automatic ||
                           change == SettingsChange::external)
                              ? replacesTabContent(current, next)
                              : true;
    const std::vector<Uuid> anotherTab = docksShowingAnotherTab(current, next);

    // Checked before the write and for every counter this change would raise, so that none of the
    // increments further down can wrap after the file has already been changed.
    bool exhausted = replaces && arrangementGeneration_ == generationLimit;
    for (const Uuid &dock : anotherTab) {
        const auto found = selectionGenerations_.find(dock);
        exhausted =
            exhausted || (found != selectionGenerations_.end() && found->second == generationLimit);
    }
    if (exhausted) {
        const std::string reason = overflowReason();
        enterReadOnly(reason);
        throw TabCommandRefusal::readOnly(reason);
    }

    if (persist) {
        // Without the flag the nested call would enter this branch again and start a second
        // transaction; with it raised, the call goes on to commit() and publishes the document.
        if (!shortcutCommitPrepared_ &&
            next.windowSwitcherShortcut != current.windowSwitcherShortcut) {
            // The hot key and the file change together: the transaction commits the document
            // through this funnel again and keeps the old registration when that fails.
            std::exception_ptr kept;
            const bool stored = windowShortcutController().transact(
                next.windowSwitcherShortcut, windowShortcutUsable(), false, [&] {
                    const bool before = shortcutCommitPrepared_;
                    shortcutCommitPrepared_ = true;
                    try {
                        applyChecked(next, persist, change);
                    } catch (...) {
                        // The transaction only learns that the commit failed. The exception is
                        // kept and thrown again after it, with its type intact, because
                        // reportFailure() chooses the message by type.
                        kept = std::current_exception();
                    }
                    shortcutCommitPrepared_ = before;
                    // The nested change also reconciled, but while the flag was still raised; this
                    // call runs with it lowered again.
                    if (!before) {
                        reconcileWindowSwitcherShortcut();
                    }
                    return !kept;
                });
            if (kept) {
                std::rethrow_exception(kept);
            }
            // No exception was kept, so it was the transaction that refused, not the nested
            // change.
            if (!stored) {
                throw TabError::of(TabError::Kind::backendUnavailable);
            }
            // The nested call has already written, published and announced the document; going on
            // would do all of it twice.
            return;
        }
        // A replacement or a lost dock, such as going from three docks to two, gets a backup each
        // time. For other changes commit() tries one only if none has been tried before.
        const bool forceBackup = replaces || next.docks.size() < current.docks.size();
        try {
            commit(next, forceBackup);
        } catch (const SettingsStoreError &error) {
            if (error.kind() == SettingsStoreError::Kind::conflict) {
                // The other program's document is what the user sees next.
                reloadIfChangedExternally();
                reconcileWindowSwitcherShortcut();
                // The change still fails after the reload, so that no caller takes it for applied.
                // By now the published document may be the other program's, and reportFailure()
                // tells the user to try again.
                throw SettingsStoreError::conflict();
            }
            reconcileWindowSwitcherShortcut();
            throw;
        } catch (...) {
            reconcileWindowSwitcherShortcut();
            throw;
        }
    }

    if (replaces) {
        if (const auto catalog = windowCatalogFeature()) {
            catalog->invalidate(CatalogInvalidation::documentReplaced());
        }
        // Raised before the new value is published, so whoever hears of the change already finds
        // the new generation.
        ++arrangementGeneration_;
    }
    for (const Uuid &dock : anotherTab) {
        // A dock without an entry starts at 0 and becomes 1 here, which is why the limit check
        // above may pass over docks it does not find.
        ++selectionGenerations_[dock];
    }
    if ((replaces || !anotherTab.empty()) && popovers_ && popovers_->anchor()) {
        // Copied, because dismissing the popover may take its anchor away. A popover on one dock
        // stays open when only another dock changes its tab; a replacement closes it wherever it
        // is.
        const Uuid anchored = popovers_->anchor()->dockID;
        const bool anchoredChanged =
            std::find(anotherTab.begin(), anotherTab.end(), anchored) != anotherTab.end();
        if (replaces || anchoredChanged) {
            popovers_->dismiss(PopoverDismissReason::barChanged);
        }
    }

    const bool hideChanged = next.hideSystemDock != current.hideSystemDock;
    // A copy, since the next line replaces the value that current refers to, while the features
    // and the model still need the old document to compare with.
    const DockSettings old = current;
    settings.set(std::move(next));
    {
        // Counts applies that run inside one another, as when a feature told of this change makes
        // a change of its own.
        const DepthGuard depth(applyDepth_);
        featuresSettingsChanged(old, settings.value());
        // Before the rebuild, so that a dock that now shows the macOS Dock shows its list.
        updateSystemDockMirrorActivity();
        if (hideChanged) {
            // Read from the published value rather than remembered, so that a change made by a
            // feature during the call above is taken into account.
            const bool hides = settings->hideSystemDock;
            // A written change records the new choice in both directions. One that is not written
            // can only withdraw the confirmation here; for hiding, reloadIfChangedExternally()
            // records it once the user has agreed.
            if (persist) {
                MachineState::set(hides, MachineState::Key::hideSystemDockConfirmed);
            } else if (!hides) {
                MachineState::set(false, MachineState::Key::hideSystemDockConfirmed);
            }
            hideAwaitsConfirmation_ = false;
            // The two orders mirror each other. Hiding is requested before the rebuild, so the
            // panels are laid out after the macOS Dock was told to go; showing is requested after
            // it, so the panels are rebuilt before the macOS Dock is called back.
            if (hides) {
                seams.setSystemDockHidden(true);
                watchForIgnoredHide(ignoredHideChecks);
                rebuildPanels();
                scheduleSystemDockRechecks(SystemDockRecheck::backoff);
            } else {
                rebuildPanels();
                seams.setSystemDockHidden(false);
            }
        } else {
            rebuildPanels();
        }
        // Only the outermost apply tells the model. If a feature made a nested change at depth 2,
        // this one call spans both, from the document before the outer change to the one published
        // last.
        if (applyDepth_ == 1 && model_) {
            model_->managerApplied(old, settings.value(), change, seams.primaryMouseButtonIsDown());
        }
    }
    reconcileWindowSwitcherShortcut();
}

// Writes the file and updates what is known of it, but does not publish the document; that is left
// to the caller. Every failure to write is thrown.
void DockManager::commit(const DockSettings &document, bool forceBackup) {
    if (didShutDown_) {
        throw TabError::of(TabError::Kind::backendUnavailable);
    }
    if (readOnlyReason_) {
        throw TabCommandRefusal::readOnly(*readOnlyReason_);
    }
    // Nothing is stored for such a manager, yet the caller goes on as after a successful write, so
    // its changes live in memory only.
    if (!persists) {
        return;
    }
    const auto services = storeServices();
    // The write is made against the read it builds on, so without a bound read there is nothing to
    // base it on.
    if (!boundRead_ || !services) {
        throw TabError::of(TabError::Kind::backendUnavailable);
    }
    const DockSettings &current = settings.value();
    // A backup needs a real difference, a file that held settings and at least one dock worth
    // keeping. Given those, the first change gets one, a plain edit after it does not, and
    // removing a dock later does again because it is forced.
    if (!(document == current) && boundRead_->settings && !current.docks.empty() &&
        (forceBackup || !configurationChangeBackupAttempted_)) {
        // Set before the attempt, so that a failing backup is not tried again with every small
        // edit.
        configurationChangeBackupAttempted_ = true;
        try {
            const ConfigurationBackups backups = configurationBackupStore(*services);
            const double now = unixToReference(platform::Platform::current().clock->wall());
            // Exports the published value, which is still the old document here, because
            // applyChecked() publishes only after commit() returns.
            backups.capture(exportDocument(), ConfigurationBackups::Reason::beforeChange, now);
            lastConfigurationBackupFailure_.reset();
        } catch (const std::exception &error) {
            // A failed backup never stops the change; the settings window shows why.
            lastConfigurationBackupFailure_ = error.what();
        }
    }
    SettingsRead written = SettingsMigration::commit(*services, document, *boundRead_, 0);
    // These bytes are how reloadIfChangedExternally() recognises the manager's own write when the
    // folder watch reports it. Both records change only after the write has returned, so a throw
    // leaves the previous pair in place.
    lastSavedData_ = written.effectiveBytes;
    boundRead_ = std::move(written);
}

// Writes without publishing and reports its own failures, so the caller needs only the result. The
// reload uses it to write back a document in which the user declined to hide the macOS Dock.
bool DockManager::save(const DockSettings &document) {
    try {
        commit(document, true);
        return true;
    } catch (const SettingsStoreError &error) {
        if (error.kind() == SettingsStoreError::Kind::conflict) {
            // When called from within a reload, this only marks that another one is due; it runs
            // as soon as the current reload finishes.
            reloadIfChangedExternally();
        }
        reportApplyFailure(std::current_exception());
    } catch (...) {
        reportApplyFailure(std::current_exception());
    }
    return false;
}

// The change works on a copy, so the published value is untouched until the funnel accepts it. An
// exception thrown by the change itself passes to the caller; only the funnel's failures are
// reported.
bool DockManager::edit(const std::function<void(DockSettings &)> &change) {
    if (didShutDown_) {
        return false;
    }
    DockSettings copy = settings.value();
    change(copy);
    return applyEdited(std::move(copy));
}

bool DockManager::applyEdited(DockSettings copy) {
    // Normalized before the funnel compares, so an edit that normalizing undoes is seen as no
    // change and writes nothing.
    copy.normalize();
    try {
        applyChecked(std::move(copy), true, editKind());
        return true;
    } catch (...) {
        reportApplyFailure(std::current_exception());
        return false;
    }
}

void DockManager::reportApplyFailure(std::exception_ptr error) {
    reportFailure(std::move(error), std::nullopt);
}

// Known failures get a message of their own. A known type with another kind, such as a store error
// that is neither conflict nor tooLarge, leaves its handler without returning and reaches the
// general message at the end.
void DockManager::reportFailure(std::exception_ptr error, std::optional<Uuid> dockID) {
    if (didShutDown_ || !error) {
        return;
    }
    const auto show = [this, dockID](const std::string &text) { report(text, dockID, true); };
    const std::string tooLarge =
        "That does not fit any more: the settings would become larger than Moorlane can read. "
        "Remove items or docks you no longer need, then try again.";
    try {
        std::rethrow_exception(error);
    } catch (const TabCommandRefusal &refusal) {
        if (refusal.kind() == TabCommandRefusal::Kind::readOnly) {
            // Goes through the method that keeps repeats quiet, since a user in read-only mode may
            // run into the same refusal many times.
            refuseWhileReadOnly(refusal.reason());
            return;
        }
    } catch (const SettingsStoreError &failure) {
        if (failure.kind() == SettingsStoreError::Kind::conflict) {
            show(StringTables::lookup("The settings changed in another program. Your last change "
                                      "was not saved. The current settings have been loaded; try "
                                      "your change again."));
            return;
        }
        if (failure.kind() == SettingsStoreError::Kind::tooLarge) {
            show(StringTables::lookup(tooLarge));
            return;
        }
    } catch (const SettingsFileLock::Failure &failure) {
        if (failure.kind() == SettingsFileLock::Failure::Kind::busy) {
            show(StringTables::lookup("Another program is saving the settings. Your change was "
                                      "not applied. Try again in a moment."));
            return;
        }
    } catch (const TabError &failure) {
        if (failure.kind() == TabError::Kind::capacityExceeded) {
            show(StringTables::lookup(tooLarge));
            return;
        }
    } catch (const SettingsReadError &failure) {
        if (failure.kind() == SettingsReadError::Kind::capacityExceeded) {
            show(StringTables::lookup(tooLarge));
            return;
        }
    } catch (...) {
    }
    std::string description = "unknown error";
    try {
        // Thrown a second time only to get at its text. Something that is no std::exception keeps
        // the words set above.
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        description = failure.what();
    } catch (...) {
    }
    std::string folder = settingsURL_.parent_path().native();
    if (platform::Files *files = platform::Platform::current().files.get()) {
        // If the settings file is a link, the folder that must be writable is the one its target
        // lies in, so that is the one named.
        folder = files->resolveLinks(settingsURL_).parent_path().native();
    }
    show(formatText("The settings could not be saved. Your change was not applied. Check that you "
                    "may write to “%@”. (macOS says: %@)",
                    {folder, description}));
}

Bytes DockManager::exportDocument() const {
    EnvironmentProbe &probe = EnvironmentProbe::shared();
    const std::string home = probe.realHomeDirectory();
    const bool sandboxed = environment().sandboxed();
    // The container is asked for only in the sandbox. Without one, the export gets an empty set of
    // links.
    const std::optional<std::string> container =
        sandboxed ? probe.containerDirectory() : std::nullopt;
    return SettingsExport::make(settings.value(), exportedDisplays(), home, container,
                                container ? containerLinks(*container, home)
                                          : std::set<std::string>{},
                                bundleShortVersion(), sandboxed ? "store" : "direct")
        .encoded();
}

// The first reason stays: a later call returns before it changes or reports anything.
void DockManager::enterReadOnly(const std::string &reason) {
    if (readOnlyReason_) {
        return;
    }
    // Set before the interactions are ended, so that a change they trigger on the way out is
    // already refused.
    readOnlyReason_ = reason;
    log("read-only mode: " + reason);
    if (popovers_) {
        popovers_->dismiss(PopoverDismissReason::programmatic);
    }
    // Nothing may hold the keyboard for an edit that can no longer be saved.
    keyFocus_.endAll();
    if (model_) {
        model_->endInteractionsForReadOnly();
    }
    report(reason, std::nullopt, true);
}

// refuseWhileReadOnly() recognises this case by comparing texts, so the reason passed to
// enterReadOnly() must come from here too.
std::string DockManager::overflowReason() {
    return StringTables::lookup(
        "Moorlane has made so many changes since it started that it cannot tell old actions "
        "from new ones any more. To protect your settings it changes nothing until it is "
        "opened again.");
}

void DockManager::refuseWhileReadOnly(const std::string &reason) {
    // The overflow text already says that nothing will be changed and stands alone; any other
    // reason is put behind that statement.
    const std::string text =
        reason == overflowReason()
            ? reason
            : formatText(StringTables::lookup(
                             "Nothing was changed: the settings can only be read right now. %@"),
                         {reason});
    // A repeat is kept quiet only while the same notice still shows; a refusal after it has
    // gone is told again, or the user would learn nothing of the change that failed.
    if (notice.value() == text && monotonicNow() < noticeShownUntil_) {
        return;
    }
    report(text, std::nullopt, true);
}

// Leaves the notice in the log, the published notice and the notice list, then shows it on one
// dock and announces it. Without any panel the flash is skipped, but the rest still happens.
void DockManager::report(const std::string &text, std::optional<Uuid> dockID, bool sound) {
    if (didShutDown_) {
        return;
    }
    log("notice: " + text);
    ++reportedNotices_;
    notice.set(text);
    // Monotonic time, so setting the system clock does not change how long a repeat counts as
    // still showing. The list entry below takes wall time, since it is a date.
    noticeShownUntil_ = monotonicNow() + DockPanelController::flashDuration(text);
    std::vector<Notice> entries = noticeLog.value();
    entries.push_back({.date = platform::Platform::current().clock->wall(), .text = text});
    if (entries.size() > noticeLogLimit) {
        // Drops the oldest entries and keeps the newest. If the limit were 3 and there were 4
        // entries, end - 3 would point at the second, so only the first would go.
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(noticeLogLimit));
    }
    noticeLog.set(std::move(entries));
    if (sound) {
        seams.beep();
    }
    // The dock asked for comes first; if it has no controller, the first dock in the document's
    // order that has one shows the text instead.
    std::shared_ptr<DockPanelController> shownOn = dockID ? controller(*dockID) : nullptr;
    for (const DockConfig &dock : settings->docks) {
        if (shownOn) {
            break;
        }
        shownOn = controller(dock.id);
    }
    if (shownOn) {
        shownOn->flash(text);
    }
    announce(text);
}

std::string DockManager::text(Coexistence::Reason reason) {
    using Reason = Coexistence::Reason;
    switch (reason) {
    case Reason::hidingSystemDock:
        return StringTables::lookup(
            "Moorlane hides the macOS Dock while it runs. Its docks can use every edge.");
    case Reason::keepingSystemDockOnDisplay:
        return StringTables::lookup("Moorlane keeps the macOS Dock on one display. Only that "
                                    "edge belongs to the macOS Dock.");
    case Reason::userKeepsSystemDock:
        return StringTables::lookup("The macOS Dock keeps its place. Moorlane shows no dock "
                                    "where the macOS Dock is or slides in.");
    case Reason::awaitingConsent:
        return StringTables::lookup(
            "“Hide the macOS Dock” is set in the settings file, but you have not agreed in the "
            "app yet. Until then the macOS Dock keeps its place.");
    case Reason::systemDockNotHidden:
        return StringTables::lookup(
            "Hiding is on, but the macOS Dock is not hidden right now (it restarts, or its "
            "setting was changed elsewhere). Until then the macOS Dock keeps its place.");
    case Reason::sandbox:
        return StringTables::lookup(
            "This edition from the Mac App Store runs in the App Sandbox, which does not allow "
            "controlling the macOS Dock. The macOS Dock keeps its place; Moorlane steps aside "
            "where it is.");
    case Reason::cannotControl:
        return StringTables::lookup("This Mac does not let Moorlane control the macOS Dock. The "
                                    "macOS Dock keeps its place; Moorlane steps aside where it "
                                    "is.");
    }
    // Reached only by a value outside the cases above. With no default case, the compiler can
    // point out a reason added later without a text.
    return {};
}

void DockManager::announce(const std::string &text) {
    lastAnnouncement_ = text;
    seams.postAnnouncement(text);
}

} // namespace moorlane

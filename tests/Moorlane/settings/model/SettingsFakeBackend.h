// A backend that behaves like the dock manager's funnel: each apply is normalised already, stored,
// and reported back to the history from inside the call, as the manager does.
#pragma once

#include "Moorlane/settings/model/SettingsBackend.h"
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "core/model/TabError.h"
#include "platform/Platform.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorlane::testing {

// Stands in for the dock manager in tests: it keeps one settings document, lets a test choose what
// fails, and records what was asked of it. Edits work on a copy and end in applyChecked(), which
// swaps the document and then tells the history, so the history is entered again before the caller
// gets control back. outside() takes the same last step for another writer's change but passes by
// the refusal switch. The remaining overrides answer from plain fields that the test sets, or
// count calls.
class SettingsFakeBackend : public SettingsBackend {
  public:
    // Replaced as a whole and never altered in place, so whoever holds the old pointer keeps an
    // unchanged snapshot. A test may assign it directly to make a change nobody is told about.
    std::shared_ptr<const DockSettings> document = std::make_shared<const DockSettings>();
    // Told of every apply, as the manager tells the model.
    SettingsEditHistory *history = nullptr;
    // Stays in force until the test clears it; nothing is stored or listed while it is set.
    bool refuses = false;
    bool shutDown = false;
    // When set, it is thrown for each selection patch until the test changes it.
    std::optional<TabError::Kind> patchFailure;
    // Seconds, as now() returns them. It never advances by itself, which makes merge windows
    // exact.
    double clock = 100;
    int replacement = 0;
    std::vector<std::string> spoken;
    // The kinds of the accepted applies in order. Refused ones are missing, and so are changes
    // made through outside().
    std::vector<SettingsChange> applies;
    int failures = 0;
    int rejections = 0;
    std::vector<std::pair<TabSelectionPatch, bool>> patches;

    std::shared_ptr<const DockSettings> settings() const override { return document; }
    void applyChecked(DockSettings settings, bool, SettingsChange change) override {
        if (refuses) {
            // Thrown before anything is touched, so a refused apply leaves the document, the list
            // of kinds and the history as they were.
            throw TabError::of(TabError::Kind::capacityExceeded);
        }
        applies.push_back(change);
        // Holds the old document alive: the next line drops the fake's own pointer to it, and the
        // report below still needs to read it.
        const auto before = document;
        document = std::make_shared<const DockSettings>(std::move(settings));
        if (history) {
            history->managerApplied(*before, *document, change, false);
        }
    }
    // Another writer's change, reported the way the manager reports it.
    void outside(const std::function<void(DockSettings &)> &edit, SettingsChange change,
                 bool continuing = false) {
        // Edited on a copy and normalised here, because the edit may break a rule between fields:
        // an icon size of 90 over a magnified size of 70 comes out with both at 90.
        DockSettings copy = *document;
        edit(copy);
        copy.normalize();
        const auto before = document;
        document = std::make_shared<const DockSettings>(std::move(copy));
        if (history) {
            history->managerApplied(*before, *document, change, continuing);
        }
    }
    // Failures are counted; no notice is shown.
    std::optional<std::string> reportApplyFailure(std::exception_ptr) override {
        ++failures;
        return std::nullopt;
    }
    void applySelectionPatch(const TabSelectionPatch &patch, bool reversing) override {
        // A patch is only noted, not carried out: the document stays the same and the history gets
        // no report from here.
        if (patchFailure) {
            throw TabError::of(*patchFailure);
        }
        patches.emplace_back(patch, reversing);
    }
    // A tab candidate applied as the manager applies it: an edit, reported from inside.
    std::optional<TabError::Kind> candidateFailure;
    // One entry for each candidate that got past candidateFailure, holding its selectionOnly flag.
    // It is added before the apply, so it stays even if that apply is then refused.
    std::vector<bool> candidates;
    void applyTabCandidate(const DockSettings &candidate, const RenderContext &,
                           bool selectionOnly) override {
        if (candidateFailure) {
            throw TabError::of(*candidateFailure);
        }
        candidates.push_back(selectionOnly);
        applyChecked(candidate, true, SettingsChange::edit);
    }
    std::vector<ConfirmationRequest> asked;
    // The kinds of the tab errors reported; nothing for another error.
    std::vector<std::optional<TabError::Kind>> rejected;
    std::optional<std::string> reportTabRejection(std::exception_ptr error, const Uuid &) override {
        ++rejections;
        // An exception_ptr can't be inspected directly; throwing it again is the way to learn its
        // type. It must not be null. An error that is not a TabError still gets an entry, an empty
        // one, so the list keeps pace with the rejections count.
        try {
            std::rethrow_exception(error);
        } catch (const TabError &tabError) {
            rejected.push_back(tabError.kind());
        } catch (...) {
            rejected.push_back(std::nullopt);
        }
        return std::nullopt;
    }
    int automaticDepth() const override { return 0; }
    int replacementDepth() const override { return replacement; }
    // Callers have to pair +1 with -1; a test can then check that the depth is back at 0.
    void changeReplacementDepth(int delta) override { replacement += delta; }
    bool didShutDown() const override { return shutDown; }
    std::optional<std::string> readOnlyReason() const override { return readOnly; }
    void announce(const std::string &text) override { spoken.push_back(text); }
    void ask(const ConfirmationRequest &request) override { asked.push_back(request); }
    double now() const override { return clock; }

    // ---- Snapshots, as set by the test; each read is counted ----
    RuntimeFacts facts{};
    std::optional<Coexistence::Plan> plan;
    SystemDockMirror::Access access = SystemDockMirror::Access::notConnected;
    SettingsCapabilities caps{.automation = true, .version = "1.0", .settingsFilePath = "/s"};
    std::vector<DisplaySnapshot> screens;
    std::vector<SettingsNotice> log;
    std::map<Uuid, std::vector<DockEntry>> rows;
    std::map<Uuid, MapDockSnapshot> maps;
    std::map<Uuid, std::string> hidden;
    std::optional<std::string> readOnly;
    bool offersExport = false;
    // Mutable because environment(), which raises it, is const.
    mutable int reads = 0;
    int statusRefreshes = 0;
    int exports = 0;
    int noticeClearings = 0;

    RuntimeEnvironment environment() const override {
        ++reads;
        return RuntimeEnvironment(facts);
    }
    std::optional<Coexistence::Plan> coexistence() const override { return plan; }
    SystemDockMirror::Access systemDockAccess() const override { return access; }
    SettingsCapabilities capabilities() const override { return caps; }
    std::vector<DisplaySnapshot> displays() const override { return screens; }
    std::vector<SettingsNotice> notices() const override { return log; }
    std::vector<DockEntry> entries(const Uuid &dockID) const override {
        // Looked up with find(), so an unknown dock gives an empty answer and adds no row.
        const auto found = rows.find(dockID);
        return found == rows.end() ? std::vector<DockEntry>{} : found->second;
    }
    MapDockSnapshot mapSnapshot(const Uuid &dockID) const override {
        const auto found = maps.find(dockID);
        return found == maps.end() ? MapDockSnapshot{} : found->second;
    }
    std::optional<std::string> hiddenReason(const Uuid &dockID) const override {
        const auto found = hidden.find(dockID);
        // The explicit optional gives both branches a common type; nullopt and a plain string have
        // none.
        return found == hidden.end() ? std::nullopt : std::optional(found->second);
    }
    // Places where a dock that is switched on would be hidden, as display and edge.
    std::vector<std::pair<std::string, DockEdge>> hiddenPlaces;
    std::optional<std::string> placementHiddenReason(const DockConfig &dock) const override {
        for (const auto &place : hiddenPlaces) {
            // Only an enabled dock can be hidden here: with the same display and edge but switched
            // off, it gets no reason.
            if (place.first == dock.displayUUID && place.second == dock.edge && dock.enabled) {
                return "hidden";
            }
        }
        return std::nullopt;
    }
    bool offersOriginalExport() const override { return offersExport; }
    bool launcherCanOpen() const override { return !shutDown; }
    // Shortcut edits as the manager makes them: refused when asked, else stored as an edit.
    bool refusesShortcuts = false;
    bool
    editWindowSwitcherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut) override {
        return editShortcut(&DockSettings::windowSwitcherShortcut, shortcut);
    }
    bool editLauncherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut) override {
        return editShortcut(&DockSettings::launcherShortcut, shortcut);
    }
    // The member pointer picks which of the two shortcuts is edited, so both follow the same
    // rules.
    bool editShortcut(std::optional<WindowSwitcherShortcut> DockSettings::*field,
                      const std::optional<WindowSwitcherShortcut> &shortcut) {
        if (refusesShortcuts) {
            return false;
        }
        // Setting the same shortcut again answers true without an apply, so the history sees no
        // change.
        if (document.get()->*field != shortcut) {
            DockSettings copy = *document;
            copy.*field = shortcut;
            applyChecked(std::move(copy), true, SettingsChange::edit);
        }
        return true;
    }
    // ---- Lists, as the manager resolves and edits them: the current arrangement only ----
    std::uint64_t generation = 1;
    std::map<Uuid, std::uint64_t> selections;
    std::vector<Uuid> refusedDocks;
    ContentContext contentContext(const Uuid &dockID) const override {
        const auto shown = document->shownTab(dockID);
        // A missing dock shows no tab either, so it has to be told apart first. A dock that exists
        // but shows no tab, such as one mirroring the macOS Dock, is reported as a missing set.
        if (!document->dock(dockID)) {
            throw TabError::of(TabError::Kind::missingDock);
        }
        if (!shown) {
            throw TabError::of(TabError::Kind::missingSet);
        }
        return document->context(shown->setID, shown->tabID, ArrangementScope::current(),
                                 Url::fileURL("/s"), generation);
    }
    void validate(const ContentContext &context) const override {
        // The generation is checked before the address: after an arrangement was replaced, an old
        // context fails even if its tab still exists. The layout is then looked up only for the
        // error it may throw.
        if (context.arrangementGeneration != generation) {
            throw TabError::of(TabError::Kind::replacedArrangement);
        }
        (void)document->layout(context);
    }
    std::uint64_t selectionGeneration(const Uuid &dockID) const override {
        const auto found = selections.find(dockID);
        return found == selections.end() ? 0 : found->second;
    }
    bool refusesEditing(const Uuid &dockID) override {
        return document->isMirroringSystemDock(dockID) ||
               std::find(refusedDocks.begin(), refusedDocks.end(), dockID) != refusedDocks.end();
    }
    bool updateLayout(const ContentContext &context,
                      const std::function<void(DockLayout &)> &edit) override {
        // A bad context throws to the caller, while a refused apply further down is counted and
        // answered with false. Callers must be ready for both.
        validate(context);
        DockSettings copy = *document;
        const DockLayout before = copy.layout(context);
        DockLayout produced;
        copy.updateLayout(context, [&](DockLayout &layout) {
            edit(layout);
            // The edited list is copied out so that it can be compared with the one before, ahead
            // of normalising.
            produced = layout;
        });
        // No change is a success, but without an apply, so no undo step comes of it.
        if (produced == before) {
            return true;
        }
        copy.normalize();
        try {
            applyChecked(std::move(copy), true, SettingsChange::edit);
        } catch (...) {
            reportApplyFailure(std::current_exception());
            return false;
        }
        return true;
    }
    // The items the add panel "chooses".
    std::vector<DockItem> panelItems;
    void presentAddPanel(const Uuid &, const ContentContext &context) override {
        // All items go in through one edit and thus one apply, which is what makes the panel a
        // single undo step. Each is inserted at the current size, so the items keep their order at
        // the end of the list.
        updateLayout(context, [&](DockLayout &layout) {
            for (const DockItem &item : panelItems) {
                layout.insert(item, static_cast<std::int64_t>(layout.items.size()));
            }
        });
    }
    // What the picture panel hands back: nothing (cancelled), an asset or an error; kept until
    // the test delivers it, as the preparation off the main thread would.
    std::optional<PreparedAppIconAsset> pictureAsset;
    std::exception_ptr pictureError;
    std::function<void()> pendingPicture;
    void chooseAppIcon(const std::string &,
                       std::function<bool(const PreparedAppIconAsset &)> commit,
                       std::function<void(std::exception_ptr)> fail,
                       std::function<void(bool)> finished) override {
        // Cancelling is answered at once, and pendingPicture is left as it was.
        if (!pictureAsset && !pictureError) {
            if (finished) {
                finished(false);
            }
            return;
        }
        // The asset, the error and the callbacks are captured by value, so the test may change the
        // fields before delivery without affecting this choice. An asset takes precedence over an
        // error.
        pendingPicture = [commit, fail, finished, asset = pictureAsset, error = pictureError] {
            bool applied = false;
            if (asset) {
                applied = commit(*asset);
            } else {
                // After a failure applied is still false, so the end of the choice is announced as
                // unsuccessful.
                fail(error);
            }
            if (finished) {
                finished(applied);
            }
        };
    }
    bool chooseContent(DockContentSource source, const Uuid &dockID) override {
        const auto dock = document->dock(dockID);
        if (!dock) {
            return false;
        }
        DockSettings copy = *document;
        copy.setContentSource(source, dockID, std::nullopt, "General");
        applyChecked(std::move(copy), true, SettingsChange::edit);
        return true;
    }
    // What connecting answers: the access it leaves.
    std::optional<SystemDockMirror::Access> connectsTo;
    int connections = 0;
    bool connectSystemDock() override {
        ++connections;
        // Without an answer set, the access stays as it is and the result is false, because an
        // empty optional never equals a value.
        if (connectsTo) {
            access = *connectsTo;
        }
        return connectsTo == SystemDockMirror::Access::connected;
    }
    void makeOwnList(const Uuid &dockID) override {
        // Only a mirror gets a new list; for other docks this does nothing and the history hears
        // nothing.
        if (!document->isMirroringSystemDock(dockID)) {
            return;
        }
        DockSettings copy = *document;
        copy.makeOwnList(DockLayout{}, dockID, "General");
        applyChecked(std::move(copy), true, SettingsChange::edit);
    }
    // The macOS Dock's items; nothing: the alert is declined.
    std::optional<DockLayout> systemDockItems;
    std::vector<std::optional<Uuid>> reimports;
    void reimportFromSystemDock(const std::optional<Uuid> &dockID) override {
        // Noted before the answer is known, so a declined alert shows up here too.
        reimports.push_back(dockID);
        if (systemDockItems) {
            // Without a dock the import goes to the primary tab of the shared list; with one, to
            // the tab that dock shows now.
            updateLayout(dockID ? contentContext(*dockID)
                                : document->context(
                                      document->sharedTabs.id, document->sharedTabs.primaryTabID,
                                      ArrangementScope::current(), Url::fileURL("/s"), generation),
                         [this](DockLayout &layout) { layout = *systemDockItems; });
        }
    }
    int restorations = 0;
    void restoreSystemDockNow() override {
        // Counted even when the macOS Dock was not hidden; an apply follows only if it was.
        ++restorations;
        if (!document->hideSystemDock) {
            return;
        }
        DockSettings copy = *document;
        copy.hideSystemDock = false;
        applyChecked(std::move(copy), true, SettingsChange::edit);
    }
    void clearNotices() override {
        ++noticeClearings;
        log.clear();
    }
    void refreshStatusFile() override { ++statusRefreshes; }
    void exportOriginalSettings() override { ++exports; }
    void revealSettingsFile() override {}
    void createSupportReport() override {}
    void copySupportReport() override {}
    void reportProblem() override {}
    void openDesktopAndDockSettings() override {}
};

// The history and its messages over the fake backend.
struct SettingsHistoryRig {
    // No text bundle: texts are their English keys.
    platform::Platform bare;
    // Members are built in the order they are declared, so the platform must come before this
    // line, and this line before the messages and the history.
    platform::ScopedPlatform installed{bare};
    SettingsFakeBackend backend;
    SettingsMessages messages{backend};
    std::optional<std::int64_t> presetSlot;
    SettingsEditHistory history{backend, messages, presetSlot};
    // The history needs the backend to be built, so the link back can only be made afterwards. It
    // points into this very rig, which therefore has to stay where it was created.
    SettingsHistoryRig() { backend.history = &history; }
    // Refers into the current document, which the next apply replaces; copy the result to compare
    // across an edit.
    const DockSettings &settings() const { return *backend.document; }
};

} // namespace moorlane::testing

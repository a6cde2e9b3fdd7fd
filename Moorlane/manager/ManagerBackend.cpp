/*
 * Serves the settings model by locking a weak reference to the dock manager for the length of a
 * call, so the model's hold on this object never keeps the manager alive. When the lock fails,
 * queries give an empty, default or last known value, applying settings or a tab edit throws, and
 * an action meant for the manager is dropped. News travels the other way: attach() subscribes to
 * the manager and posts onChange to the main loop. The state kept here is the document last handed
 * out, the time the notices were cleared and a flag that stops late deliveries. Platform services
 * supply version, display, file and time facts, and each is checked for null before use.
 */
#include "Moorlane/manager/ManagerBackend.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/systemdock/PinFeature.h"
#include "Moorlane/systemdock/SystemDockReport.h"
#include "core/model/TabError.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/WindowServer.h"
#include "platform/desktop/Workspace.h"
#include "platform/files/Files.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/AppBundle.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace moorlane {

namespace {

// A missing key and a value of another JSON type, such as a number, give the same empty result, so
// the string conversion below cannot throw a type error.
std::optional<std::string> bundleText(const platform::AppBundle &bundle, std::string_view key) {
    const std::optional<nlohmann::json> value = bundle.info(key);
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

// The manager's notice when `tell` reported one.
std::optional<std::string> toldBy(DockManager &manager, const std::function<void()> &tell) {
    // Comparing the count and not the text also catches a repeat: if the same notice is reported
    // again, the count goes from 3 to 4 while the text stays equal. The report has to happen
    // before `tell` returns, as a later one is not seen here.
    const std::uint64_t before = manager.reportedNotices();
    tell();
    if (manager.reportedNotices() == before) {
        return std::nullopt;
    }
    return manager.notice.value();
}

} // namespace

// The flag in alive_ has its member initializer, so it exists before this body runs and attach()
// can already hand it to the subscriptions.
ManagerBackend::ManagerBackend(std::weak_ptr<DockManager> manager) { attach(std::move(manager)); }

// The flag turns false before any member is destroyed, so a delivery arriving during teardown
// finds it false even while the flag object itself still exists.
ManagerBackend::~ManagerBackend() { *alive_ = false; }

void ManagerBackend::attach(std::weak_ptr<DockManager> manager) {
    manager_ = std::move(manager);
    // The cached document came from the former manager. With it dropped, settings() answers with a
    // default document, not the old one, when the new manager is absent.
    shared_.reset();
    // Ending the earlier subscriptions before adding new ones keeps a second attach() to the same
    // manager from delivering each change twice.
    subscriptions_.clear();
    const std::shared_ptr<DockManager> owner = manager_.lock();
    if (!owner) {
        return;
    }
    // Each delivery runs on a later turn, once the change has landed in the manager.
    const auto deliver = [this, alive = std::weak_ptr<bool>(alive_)] {
        // The loop is looked up when a change arrives, not when attaching. Without a loop the
        // change is passed over; onChange is never called directly from inside the manager's
        // notification.
        platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
        const auto call = [this, alive] {
            // The posted call holds the flag only weakly and checks it before touching `this`,
            // since the backend may have gone while the call waited. onChange is read at this
            // moment too, so a handler set after attach() is the one that runs.
            const auto living = alive.lock();
            if (living && *living && onChange) {
                onChange();
            }
        };
        if (loop) {
            loop->post(call);
        }
    };
    // Both signals share one handler and are not merged: a change that fires both leads to two
    // onChange calls.
    subscriptions_.push_back(owner->objectWillChange.subscribe(deliver));
    subscriptions_.push_back(owner->barsDidRebuild.subscribe(deliver));
}

std::shared_ptr<const DockSettings> ManagerBackend::settings() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        // Once a manager has been read and is then gone, shared_ still holds its last document and
        // that one is returned. The default document is made only if nothing was read since the
        // last attach().
        if (!shared_) {
            shared_ = std::make_shared<const DockSettings>();
        }
        return shared_;
    }
    const DockSettings &current = manager->settings.value();
    // Compared by value, so repeated calls return the same pointer until the content differs. A
    // changed document gets a new object and the old one is left untouched, so a caller holding an
    // earlier pointer keeps a consistent snapshot.
    if (!shared_ || !(*shared_ == current)) {
        shared_ = std::make_shared<const DockSettings>(current);
    }
    return shared_;
}

// Throws when the manager is gone, so the caller cannot take a lost edit for an applied one.
// Whatever the manager itself throws passes through unchanged.
void ManagerBackend::applyChecked(DockSettings settings, bool persist, SettingsChange change) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    manager->applyChecked(std::move(settings), persist, change);
}

// An empty result means either that there is no manager, in which case the error is dropped, or
// that the manager gave no notice for it. The caller cannot tell the two apart.
std::optional<std::string> ManagerBackend::reportApplyFailure(std::exception_ptr error) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return std::nullopt;
    }
    return toldBy(*manager, [&] { manager->reportApplyFailure(std::move(error)); });
}

void ManagerBackend::applySelectionPatch(const TabSelectionPatch &patch, bool reversing) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    manager->applySelectionPatch(patch, reversing);
}

void ManagerBackend::applyTabCandidate(const DockSettings &candidate, const RenderContext &render,
                                       bool selectionOnly) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        throw TabError::of(TabError::Kind::missingDock);
    }
    manager->applyTabCandidate(candidate, render, selectionOnly);
}

// Works as reportApplyFailure() does, but also passes the dock, so that the manager knows which
// one the rejected tab edit was for.
std::optional<std::string> ManagerBackend::reportTabRejection(std::exception_ptr error,
                                                              const Uuid &dockID) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return std::nullopt;
    }
    return toldBy(*manager, [&] { manager->reportTabRejection(std::move(error), dockID); });
}

int ManagerBackend::automaticDepth() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->automaticDepth() : 0;
}

int ManagerBackend::replacementDepth() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->replacementDepth() : 0;
}

// A change made while the manager is gone is lost, which agrees with replacementDepth() answering
// 0 in that state.
void ManagerBackend::changeReplacementDepth(int delta) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->changeReplacementDepth(delta);
    }
}

// A manager that is gone counts as shut down, so a caller that stops on true needs no separate
// check for its existence.
bool ManagerBackend::didShutDown() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return !manager || manager->didShutDown();
}

std::optional<std::string> ManagerBackend::readOnlyReason() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->readOnlyReason() : std::nullopt;
}

void ManagerBackend::announce(const std::string &text) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->announce(text);
    }
}

void ManagerBackend::ask(const ConfirmationRequest &request) {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->ask(request);
    }
}

// Monotonic time, fit for measuring intervals only. It must not be compared with
// noticesClearedAt_, which holds wall time.
double ManagerBackend::now() const {
    platform::Clock *clock = platform::Platform::current().clock.get();
    return clock ? clock->monotonic() : 0;
}

RuntimeEnvironment ManagerBackend::environment() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->environment() : RuntimeEnvironment(RuntimeFacts{});
}

std::optional<Coexistence::Plan> ManagerBackend::coexistence() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->coexistence.value() : std::nullopt;
}

SystemDockMirror::Access ManagerBackend::systemDockAccess() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->systemDockMirrorAccess.value()
                   : SystemDockMirror::Access::notConnected;
}

SettingsCapabilities ManagerBackend::capabilities() const {
    SettingsCapabilities capabilities;
    capabilities.automation = true;
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    // Either bundle key may be missing on its own; the text is then built from the one that is
    // left. Without a bundle both are passed as empty, so the wording for an unknown version stays
    // in settingsVersionText().
    capabilities.version =
        bundle ? settingsVersionText(bundleText(*bundle, "CFBundleShortVersionString"),
                                     bundleText(*bundle, "CFBundleVersion"))
               : settingsVersionText(std::nullopt, std::nullopt);
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        capabilities.settingsFilePath = manager->settingsURL().string();
    }
    return capabilities;
}

std::vector<DisplaySnapshot> ManagerBackend::displays() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return {};
    }
    const platform::Platform &platform = platform::Platform::current();
    const platform::Screens *screens = platform.screens.get();
    // This is a reference into the manager's own list; the locked `manager` above keeps it valid
    // until the function returns.
    const std::vector<DisplayInfo> &displays = manager->displays.value();
    // The display with the menu bar as the display services name it, as the control command
    // and an export read it, else the system's main display: not the screen of the key window,
    // which a window switcher or a panel opened on another display would make main.
    std::optional<std::uint32_t> mainID;
    // The first display reported as main wins. With displays 1 and 5 where 5 is main, mainID
    // becomes 5, the second snapshot alone is marked and the window server is not asked.
    for (const DisplayInfo &display : displays) {
        const std::optional<platform::DisplayFacts> facts =
            screens ? screens->display(display.displayID) : std::nullopt;
        if (facts && facts->isMain) {
            mainID = display.displayID;
            break;
        }
    }
    // Reached when no listed display was reported as main, or there is no screens service. If the
    // ID given here matches no listed display, no snapshot is marked as main.
    if (!mainID && platform.windowServer) {
        mainID = platform.windowServer->mainDisplayID();
    }
    std::vector<DisplaySnapshot> snapshots;
    for (const DisplayInfo &display : displays) {
        // The screens report no safe area, so no display shows a camera housing here.
        snapshots.push_back(
            DisplaySnapshot{.uuid = display.uuid,
                            .name = display.name,
                            .frame = display.screen.frame,
                            .isMain = mainID && *mainID == display.displayID,
                            .visibleFrame = display.screen.visibleFrame,
                            .cameraHousing = DisplayCameraHousing::of(display.screen.frame, 0,
                                                                      std::nullopt, std::nullopt),
                            .identity = display.identity});
    }
    return snapshots;
}

std::vector<SettingsNotice> ManagerBackend::notices() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return {};
    }
    // The entries are copied into a plain type, so settingsNotices() works without knowing
    // DockManager. The manager's log is only read.
    std::vector<LoggedNotice> log;
    for (const DockManager::Notice &notice : manager->noticeLog.value()) {
        log.push_back(LoggedNotice{notice.date, notice.text});
    }
    const platform::AppBundle *bundle = platform::Platform::current().bundle.get();
    // Without a bundle the launch time is passed as empty, not as 0, which would read as a real
    // moment in the distant past.
    const std::optional<double> launched =
        bundle ? std::optional<double>(bundle->launchDate()) : std::nullopt;
    return settingsNotices(log, manager->notice.value(), launched, noticesClearedAt_);
}

std::vector<DockEntry> ManagerBackend::entries(const Uuid &dockID) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? settingsEntries(manager->tiles(dockID)) : std::vector<DockEntry>{};
}

MapDockSnapshot ManagerBackend::mapSnapshot(const Uuid &dockID) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return {};
    }
    // The entries come from the manager's tiles, so a dock without a panel still gets them; only
    // its placement stays empty.
    MapDockSnapshot snapshot{previewSnapshot(manager->tiles(dockID)), std::nullopt};
    const std::shared_ptr<DockPanelController> controller = manager->controller(dockID);
    if (!controller || !controller->placement()) {
        return snapshot;
    }
    // The bar's drawn tiles are a separate list from the entries above. Their identities, in drawn
    // order, let placementOfDrawnTiles() relate the panel's placement to the entries.
    std::vector<std::string> drawn;
    for (const Tile &tile : controller->barView().tiles) {
        drawn.push_back(tile.identity());
    }
    snapshot.placement = placementOfDrawnTiles(snapshot.entries, drawn, *controller->placement());
    return snapshot;
}

// Looks the dock up in the current document by ID. An unknown dock gives an empty result, the same
// as one with no reason to be hidden.
std::optional<std::string> ManagerBackend::hiddenReason(const Uuid &dockID) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return std::nullopt;
    }
    const std::optional<DockConfig> dock = manager->settings->dock(dockID);
    return dock ? manager->hiddenReason(*dock) : std::nullopt;
}

// Takes the configuration itself, not an ID, so the answer follows the values passed in, even
// where they differ from the document's.
std::optional<std::string> ManagerBackend::placementHiddenReason(const DockConfig &dock) const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return std::nullopt;
    }
    const std::optional<HiddenReason> reason = manager->rebuildPlan().reason(dock);
    return reason ? std::optional(DockManager::text(*reason)) : std::nullopt;
}

bool ManagerBackend::offersOriginalExport() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->unwritableRead().has_value();
}

// All of these must hold: the manager exists, has started, has not shut down and is not sandboxed.
bool ManagerBackend::launcherCanOpen() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->didStart() && !manager->didShutDown() &&
           !manager->environment().sandboxed();
}

// False covers both a missing manager and an edit that the manager turned down.
bool ManagerBackend::editWindowSwitcherShortcut(
    const std::optional<WindowSwitcherShortcut> &shortcut) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->editWindowSwitcherShortcut(shortcut);
}

bool ManagerBackend::editLauncherShortcut(const std::optional<WindowSwitcherShortcut> &shortcut) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->editLauncherShortcut(shortcut);
}

bool ManagerBackend::loadPreset(std::int64_t slot) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->loadPreset(slot, DockManager::PresetLoadOrigin::user);
}

DisplaySet::Fingerprint ManagerBackend::connectedDisplaySet() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        // Without a manager the answer is the fingerprint of an empty set, so callers still get a
        // value they can compare.
        return DisplaySet::fingerprint({});
    }
    // The presets feature's own reading (mirrors left out) is the one switching decides by.
    if (const std::shared_ptr<PresetsFeature> switcher = manager->presetSwitcher();
        switcher && switcher->displaySetProvider) {
        return DisplaySet::fingerprint(switcher->displaySetProvider());
    }
    return manager->connectedDisplaySet();
}

bool ManagerBackend::canUndoPresetLoad() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager && manager->canUndoPresetLoad();
}

void ManagerBackend::undoPresetLoad() {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->undoPresetLoad();
    }
}

void ManagerBackend::clearNotices() {
    const platform::Clock *clock = platform::Platform::current().clock.get();
    // The time is noted even when the manager is gone. The manager's log is not emptied: notices()
    // passes this time along with the full log, so clearing works as a cutoff.
    noticesClearedAt_ = clock ? clock->wall() : 0;
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->notice.set(std::nullopt);
    }
}

void ManagerBackend::refreshStatusFile() {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->refreshStatusFile();
    }
}

void ManagerBackend::exportOriginalSettings() {
    if (const std::shared_ptr<DockManager> manager = manager_.lock()) {
        manager->exportOriginalSettings();
    }
}

void ManagerBackend::revealSettingsFile() {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    platform::Platform &platform = platform::Platform::current();
    if (!manager || !platform.workspace) {
        return;
    }
    const Path &file = manager->settingsURL();
    // Stays false when there is no files service or the file's facts cannot be read, and the
    // folder is then opened instead.
    bool exists = false;
    if (platform.files) {
        const auto facts = platform.files->facts(file);
        exists = facts && facts->exists;
    }
    if (exists) {
        platform.workspace->revealInFileViewer({file});
    } else {
        // A file that does not exist cannot be selected in a viewer, so its folder is opened: for
        // /a/b.json that is /a.
        platform.workspace->open(Url::fileURL(file.parent_path().string()));
    }
}

void ManagerBackend::handOffSupportReport(const char *action, void (DockManager::*operation)()) {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    if (!manager) {
        return;
    }
    // An interceptor that returns true has taken the action over, and the manager's operation is
    // skipped. With none set, or on false, the operation runs as usual.
    if (manager->actionInterceptor && manager->actionInterceptor(action)) {
        return;
    }
    ((*manager).*operation)();
}

void ManagerBackend::createSupportReport() {
    handOffSupportReport("support-report:save", &DockManager::createSupportReport);
}

void ManagerBackend::copySupportReport() {
    handOffSupportReport("support-report:copy", &DockManager::copySupportReport);
}

void ManagerBackend::reportProblem() {
    handOffSupportReport("support-report:email-draft", &DockManager::reportProblem);
}

// Needs only the workspace service, so it works without the manager too.
void ManagerBackend::openDesktopAndDockSettings() {
    platform::Workspace *workspace = platform::Platform::current().workspace.get();
    const std::optional<Url> pane =
        Url::parse("x-apple.systempreferences:com.apple.Desktop-Settings.extension");
    if (workspace && pane) {
        workspace->open(*pane);
    }
}

PinReportSource &PinSettingsBackend::noReports() {
    // Allocated once on first use and never deleted, so the reference stays valid for callers that
    // still run during process exit.
    static PinReportSource *const none = new PinReportSource();
    return *none;
}

PinReportSource &ManagerBackend::systemDockReports() const {
    const std::shared_ptr<PinFeature> feature = pinFeature();
    // The reference does not keep the feature alive, since the local pointer ends with this call.
    // Use it only while the manager, or a pointer from pinFeature(), still holds the feature.
    return feature ? feature->reports : noReports();
}

std::shared_ptr<PinFeature> ManagerBackend::pinFeature() const {
    const std::shared_ptr<DockManager> manager = manager_.lock();
    return manager ? manager->pin() : nullptr;
}

} // namespace moorlane

/*
 * Keeps the settings window's copy of what the backend reports and announces a change before it is
 * stored. start() wires the callbacks and reads everything once; refresh() then fetches the
 * document and snapshots again, rebuilds the values derived per dock and repairs the selection, in
 * that order, because each stage reads what the one before it stored. Page, selection, jump and
 * fold state influence one another: a changed page or selection withdraws a pending jump, and
 * folding the overview makes sure a dock is selected. The page, the fold and the preset slot are
 * written to the user defaults as they change, if there are any.
 */
#include "Moorlane/settings/model/SettingsModelState.h"

#include "Moorlane/kit/WindowSections.h"
#include "Moorlane/settings/model/EntryDecoration.h"
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/support/DockTitles.h"
#include "Moorlane/support/LoginItem.h"
#include "Moorlane/support/ReviewRequests.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsMetrics.h"
#include "platform/Platform.h"
#include "platform/runtime/MainLoop.h"
#include "platform/system/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace moorlane {

namespace {

// Missing defaults read like a missing key, so the callers need no check of their own. The value
// can be of any JSON type; each caller tests the type before using it.
std::optional<nlohmann::json> storedValue(platform::UserDefaults *defaults, const char *key) {
    if (!defaults) {
        return std::nullopt;
    }
    return defaults->value(key);
}

// The pointer comparison comes first, which spares comparing whole documents when the backend
// hands out the same one again. Documents at different addresses are compared by content, so
// neither pointer may be null then.
bool sameDocument(const SettingsModelState::Document &a, const SettingsModelState::Document &b) {
    return a == b || *a == *b;
}

} // namespace

// The document is taken here already, so that settings() has something to dereference before
// start() runs.
SettingsModelState::SettingsModelState(SettingsBackend &backend, SettingsEditHistory &history,
                                       SettingsMessages &messages, StoredPresetSlot &presetSlot)
    : backend_(backend), history_(history), messages_(messages), presetSlot_(presetSlot),
      settings_(backend.settings()) {}

// The messages, the history and the preset slot are held by reference and can outlive this object.
// Their callbacks capture `this`, so they must be removed here or a later change would call into a
// destroyed state.
SettingsModelState::~SettingsModelState() {
    jumpExpiry_.cancel();
    messages_.willChange = nullptr;
    history_.willChange = nullptr;
    history_.presetSlotChanged = nullptr;
    presetSlot_.changed = nullptr;
}

void SettingsModelState::start(platform::UserDefaults *defaults) {
    WindowSections::registerSections();
    WindowSections::registerSwitcherSection();
    messages_.willChange = [this] { objectWillChange.send(); };
    history_.willChange = [this] { objectWillChange.send(); };
    defaults_ = defaults;
    // Installed before the slot is restored below, so that assignment is published and written
    // back like any later one.
    presetSlot_.changed = [this](const std::optional<std::int64_t> &slot) {
        objectWillChange.send();
        storeDefault(Keys::lastLoadedPresetSlot, slot);
    };
    // The history reports its slot changes through a callback of its own. It does the same two
    // things, so the stored slot follows undo and redo too.
    history_.presetSlotChanged = [this](std::optional<std::int64_t> slot) {
        objectWillChange.send();
        storeDefault(Keys::lastLoadedPresetSlot, slot);
    };

    // A value that is no number is ignored and the scale stays 1.0; a number is limited before
    // use.
    textScale_ = 1.0;
    if (const auto stored = storedValue(defaults_, Keys::textScale);
        stored && stored->is_number()) {
        textScale_ = SettingsTextScale::clamped(stored->get<double>());
    }

    // Read before the stored page is examined, because isAvailable() answers for automation from
    // capabilities_.
    capabilities_ = backend_.capabilities();
    settings_ = backend_.settings();
    history_.followDocument(backend_.settings());
    displays_ = backend_.displays();
    notices_ = backend_.notices();
    environment_ = backend_.environment();
    coexistence_ = backend_.coexistence();
    loginItemEnabled_ = LoginItem::isEnabled();
    systemDockAccess_ = backend_.systemDockAccess();

    std::optional<SettingsPage> stored;
    if (const auto raw = storedValue(defaults_, Keys::selectedPage); raw && raw->is_string()) {
        stored = settingsPage(raw->get<std::string>());
    }
    // An unknown name and a page not offered here both fall back to the docks page. A stored
    // appearance page lands there too, but with the defaults for all docks opened, as setPage()
    // would do.
    page_ = stored && isAvailable(*stored) ? *stored : SettingsPage::docks;
    if (stored == SettingsPage::appearance) {
        appearanceDefaultsExpanded_ = true;
    }

    std::optional<std::int64_t> slot;
    if (const auto raw = storedValue(defaults_, Keys::lastLoadedPresetSlot);
        raw && raw->is_number_integer()) {
        slot = raw->get<std::int64_t>();
    }
    presetSlot_ = slot;
    bool collapsed = true;
    if (const auto raw = storedValue(defaults_, Keys::arrangementCollapsed);
        raw && raw->is_boolean()) {
        collapsed = raw->get<bool>();
    }
    // The field starts as true, so only a stored false changes anything here.
    setArrangementCollapsedValue(collapsed);

    // Runs after the stored slot was restored: the document's slot fills in only where none was
    // remembered.
    notePresetOnScreen();
    rebuildDerivedState();
}

std::vector<SettingsPage> SettingsModelState::pages() const {
    std::vector<SettingsPage> offered;
    for (const SettingsPage page : allSettingsPages) {
        if (isAvailable(page)) {
            offered.push_back(page);
        }
    }
    return offered;
}

// Appearance is turned into the docks page before the comparison. Asked for while the docks page
// is showing, it opens the defaults and returns, with no page change and the pending jump left
// alone.
void SettingsModelState::setPage(SettingsPage page) {
    const SettingsPage previous = page_;
    if (page == SettingsPage::appearance) {
        publish(appearanceDefaultsExpanded_, true);
        page = SettingsPage::docks;
    }
    if (page == previous) {
        return;
    }
    objectWillChange.send();
    page_ = page;
    pageChanged(previous);
}

void SettingsModelState::pageChanged(SettingsPage previous) {
    static_cast<void>(previous);
    if (defaults_) {
        defaults_->set(Keys::selectedPage, std::string(rawValue(page_)));
    }
    requestJump(std::nullopt);
}

// The old expiry is cancelled first, even for an equal request: that one is not published again,
// but its time starts anew.
void SettingsModelState::requestJump(std::optional<SettingsJumpRequest> request) {
    jumpExpiry_.cancel();
    jumpExpiry_ = {};
    if (jumpRequest_ != request) {
        objectWillChange.send();
        jumpRequest_ = request;
    }
    if (!request) {
        return;
    }
    platform::MainLoop *loop = jumpLoop ? jumpLoop : platform::Platform::current().mainLoop.get();
    // Without a loop there is no expiry, and the request stays until another call replaces or
    // withdraws it.
    if (!loop) {
        return;
    }
    jumpExpiry_ = loop->postAfter(
        jumpLifetime, [weak = std::weak_ptr<SettingsModelState *>(self_), id = request->id] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            SettingsModelState &state = **self;
            // The id is compared again when the time is up, so an expiry belonging to an earlier
            // request cannot remove a newer one.
            if (state.jumpRequest_ && state.jumpRequest_->id == id) {
                state.objectWillChange.send();
                state.jumpRequest_.reset();
            }
        });
}

// The time is overwritten on every call, so the second is measured from the previous call and not
// from the first. Calls for one id at 10.0, 10.8 and 11.5 return false, true and true.
bool SettingsModelState::isRepeatedJump(const std::string &id) {
    const double now = backend_.now();
    const bool repeated = lastJump_ && lastJump_->id == id && now - lastJump_->time < 1.0;
    lastJump_ = LastJump{id, now};
    return repeated;
}

// Changing the page or the selection withdraws a pending jump, so a jump meant for this dock has
// to be requested after this call.
void SettingsModelState::reveal(const Uuid &dockID) {
    setPage(SettingsPage::docks);
    select(settings_->dock(dockID) ? std::optional<Uuid>(dockID) : std::nullopt);
}

bool SettingsModelState::isAvailable(SettingsPage page) const {
    switch (page) {
    case SettingsPage::appearance:
        return false;
    case SettingsPage::automation:
        return capabilities_.automation;
    default:
        return true;
    }
}

void SettingsModelState::storeDefault(const char *key, const std::optional<std::int64_t> &value) {
    if (!defaults_) {
        return;
    }
    if (value) {
        defaults_->set(key, *value);
    } else {
        // No slot removes the key, so the next start finds none instead of an outdated number.
        defaults_->remove(key);
    }
}

// With equal content the old pointer is kept, even if the backend delivered a new object.
// Observers hear of the change while settings() still returns the old document.
void SettingsModelState::publishSettings(Document document) {
    if (sameDocument(settings_, document)) {
        return;
    }
    objectWillChange.send();
    settings_ = std::move(document);
    notePresetOnScreen();
}

void SettingsModelState::notePresetOnScreen() {
    // A remembered slot wins over the document's: with 2 remembered and 3 in the document, 2
    // stays. The assignment goes through the slot's own operator and is therefore stored as well.
    if (!presetSlot_.get() && settings_->loadedPresetSlot()) {
        presetSlot_ = settings_->loadedPresetSlot();
    }
}

void SettingsModelState::refresh() {
    // The order of the docks has to be noted before the new document replaces it;
    // repairSelection() uses it to find where a vanished dock stood.
    std::vector<Uuid> previous;
    previous.reserve(settings_->docks.size());
    for (const DockConfig &dock : settings_->docks) {
        previous.push_back(dock.id);
    }
    const Document current = backend_.settings();
    history_.followDocument(current);
    publishSettings(current);
    publish(displays_, backend_.displays());
    publish(notices_, backend_.notices());
    publish(environment_, backend_.environment());
    publish(systemDockAccess_, backend_.systemDockAccess());
    rebuildDerivedState();
    repairSelection(previous);
}

// Complete maps are built first and then compared as a whole, so docks that left the settings drop
// out and an unchanged map is not published. A dock without a hidden reason has no entry in that
// map.
void SettingsModelState::rebuildDerivedState() {
    std::map<Uuid, std::vector<DockEntry>> entries;
    std::map<Uuid, MapDockSnapshot> maps;
    std::map<Uuid, std::string> reasons;
    for (const DockConfig &dock : settings_->docks) {
        entries.emplace(dock.id, EntryDecoration::decorate(backend_.entries(dock.id),
                                                           settings_->layout(dock.id)));
        maps.emplace(dock.id, backend_.mapSnapshot(dock.id));
        if (auto reason = backend_.hiddenReason(dock.id)) {
            reasons.emplace(dock.id, std::move(*reason));
        }
    }
    publish(entries_, std::move(entries));
    publish(mapSnapshots_, std::move(maps));
    publish(hiddenReasons_, std::move(reasons));
}

void SettingsModelState::repairSelection(const std::vector<Uuid> &previous) {
    if (!selectedDockID_ || settings_->dock(*selectedDockID_)) {
        return;
    }
    const auto &docks = settings_->docks;
    if (docks.empty()) {
        setSelectedDockID(std::nullopt);
        return;
    }
    // The selection passes to whatever now stands at the old position, or to the last dock. With
    // A, B and C, removing the selected B picks C at index 1; removing the selected C gives index
    // 2, limited to 1, which is B. A dock missing from the earlier list counts as index 0.
    const auto found = std::find(previous.begin(), previous.end(), *selectedDockID_);
    const std::size_t index =
        found == previous.end() ? 0 : static_cast<std::size_t>(found - previous.begin());
    setSelectedDockID(docks[std::min(index, docks.size() - 1)].id);
}

void SettingsModelState::refreshEnvironment() {
    backend_.refreshStatusFile();
    publish(environment_, backend_.environment());
    publish(coexistence_, backend_.coexistence());
    // An old login item error is dropped once the state really changes; while it is the same, the
    // error stays visible.
    if (publish(loginItemEnabled_, LoginItem::isEnabled())) {
        publish(loginItemError_, std::optional<std::string>{});
    }
}

void SettingsModelState::prepareForShowing() {
    // The refresh comes first because choosing a dock depends on the current docks and connected
    // displays.
    refresh();
    ensureSelection();
    refreshEnvironment();
    publish(loginItemError_, std::optional<std::string>{});
    messages_.setToast(std::nullopt);
    const std::optional<std::string> reason = backend_.readOnlyReason();
    // A question that is already open is kept; the export offer does not replace it.
    if (reason && backend_.offersOriginalExport() && !messages_.confirmation()) {
        // The action reaches the backend only while this state (and so the model) lives.
        SettingsBackend *backend = &backend_;
        messages_.setConfirmation(
            ConfirmationRequest{.id = Uuid::random().text(),
                                .title = StringTables::lookup("The settings can only be read"),
                                .message = *reason,
                                .confirmTitle = StringTables::lookup("Export…"),
                                .isDestructive = false,
                                .action = [backend] { backend->exportOriginalSettings(); }});
    }
}

void SettingsModelState::endInteractionsForReadOnly() {
    messages_.setConfirmation(std::nullopt);
    messages_.setToast(std::nullopt);
    history_.clear();
}

void SettingsModelState::clearNotices() {
    backend_.clearNotices();
    refresh();
}

// `since` must be the change count from before the edit. Without a newer step the method returns
// before takeMoment() is called.
void SettingsModelState::noteSuccess(std::uint64_t since) {
    if (history_.changeCount() <= since) {
        return;
    }
    if (ReviewRequests::takeMoment(backend_.environment().sandboxed())) {
        publish(reviewRequested_, true);
    }
}

// ---- Selection ----

void SettingsModelState::setSelectedDockID(const std::optional<Uuid> &dockID) {
    // Compared before publishing, which overwrites the old value.
    const bool moved = selectedDockID_ != dockID;
    publish(selectedDockID_, dockID);
    if (moved) {
        requestJump(std::nullopt);
    }
    // Clearing the selection keeps the last selected dock, so ensureSelection() can return to it.
    if (dockID) {
        lastSelectedDockID_ = dockID;
    }
}

void SettingsModelState::select(const std::optional<Uuid> &dockID) {
    if (selectedDockID_ != dockID) {
        setSelectedDockID(dockID);
    }
}

std::optional<DockConfig> SettingsModelState::selectedDock() const {
    return selectedDockID_ ? settings_->dock(*selectedDockID_) : std::nullopt;
}

void SettingsModelState::ensureSelection() {
    // Asks for the dock and not just the ID, so a selection whose dock is gone counts as none.
    if (selectedDock() || settings_->docks.empty()) {
        return;
    }
    const auto &docks = settings_->docks;
    if (lastSelectedDockID_ && settings_->dock(*lastSelectedDockID_)) {
        setSelectedDockID(lastSelectedDockID_);
        return;
    }
    // Searches in document order, not display order: if the first dock's display is absent and the
    // second's is connected, the second dock is chosen.
    const auto connected = std::find_if(docks.begin(), docks.end(), [&](const DockConfig &dock) {
        return std::any_of(displays_.begin(), displays_.end(),
                           [&](const DisplaySnapshot &d) { return d.uuid == dock.displayUUID; });
    });
    setSelectedDockID(connected != docks.end() ? connected->id : docks.front().id);
}

bool SettingsModelState::deselect() {
    if (page_ != SettingsPage::docks || !selectedDockID_) {
        return false;
    }
    // Without a selected dock arrangementShown() is true, so clearing the selection here would
    // bring back the overview the user folded away.
    if (arrangementCollapsed_ && !tourShowsArrangement_) {
        return false;
    }
    setSelectedDockID(std::nullopt);
    return true;
}

void SettingsModelState::setArrangementCollapsedValue(bool collapsed) {
    if (!publish(arrangementCollapsed_, collapsed)) {
        return;
    }
    if (defaults_) {
        defaults_->set(Keys::arrangementCollapsed, collapsed);
    }
    // A folded overview needs a selected dock, since arrangementShown() would otherwise keep it
    // open.
    if (collapsed) {
        ensureSelection();
    }
}

bool SettingsModelState::arrangementShown() const {
    return !arrangementCollapsed_ || tourShowsArrangement_ || settings_->docks.empty() ||
           !selectedDock();
}

// ---- Names ----

std::string SettingsModelState::displayName(std::string_view uuid) const {
    return settingsDisplayName(uuid, displays_, settings_->knownDisplays);
}

std::string SettingsModelState::dockLabel(const DockConfig &dock) const {
    return formatText("%@ on %@", {kindTitle(dock), displayName(dock.displayUUID)});
}

bool SettingsModelState::isConnected(std::string_view uuid) const {
    return std::any_of(displays_.begin(), displays_.end(),
                       [uuid](const DisplaySnapshot &display) { return display.uuid == uuid; });
}

std::vector<DockConfig> SettingsModelState::disconnectedDocks() const {
    std::vector<DockConfig> docks;
    for (const DockConfig &dock : settings_->docks) {
        if (!isConnected(dock.displayUUID)) {
            docks.push_back(dock);
        }
    }
    return docks;
}

// Returns a copy, so the result stays valid when a later refresh replaces the map.
MapDockSnapshot SettingsModelState::mapSnapshot(const Uuid &dockID) const {
    const auto found = mapSnapshots_.find(dockID);
    return found == mapSnapshots_.end() ? MapDockSnapshot{} : found->second;
}

void SettingsModelState::announceSelection(const DockConfig &dock) {
    backend_.announce(
        formatText("%@, %@, selected", {dockLabel(dock), title(dock.contentSource())}));
}

void SettingsModelState::setArrangementCollapsed(bool collapsed) {
    // Needed although the setter below selects a dock too: if the overview is already folded and
    // merely held open by the tour, that setter returns early. Selecting before the hold ends lets
    // the overview close in that case as well.
    if (collapsed) {
        ensureSelection();
    }
    publish(tourShowsArrangement_, false);
    setArrangementCollapsedValue(collapsed);
}

} // namespace moorlane

// Docks that show the macOS Dock's item list: the mirror read and watched while one does, its
// changes shown, its file connected, and a list replaced by its items. Such a dock cannot be
// edited here: the manager explains that when the user tries, and offers to turn the dock into
// one with its own list, a copy of what it shows.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/StringTables.h"
#include "core/model/TabError.h"
#include "foundation/Url.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/runtime/MainLoop.h"

#include <algorithm>
#include <utility>

namespace moorlane {

// Keeps docks that mirror the macOS Dock's list in step with it and handles attempts to edit them.
// explainMirror posts its question to the main loop, and agreement leads to makeOwnList, which
// turns the mirror into an own list. updateSystemDockMirrorActivity switches the mirror on while
// it is needed, and systemDockMirrorChanged publishes its access and revision before scheduling a
// rebuild. reimportFromSystemDock replaces a list once and sends a mirroring dock to explainMirror
// instead. The shared explainingMirror_ flag keeps a second question from queueing up while one is
// open.
void DockManager::explainMirror(const Uuid &dockID) {
    if (explainingMirror_) {
        return;
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (loop == nullptr) {
        return;
    }
    // Set after the check for a loop: were it set earlier, the return above would leave it on and
    // no later attempt would be explained.
    explainingMirror_ = true;
    loop->post([weak = weak_from_this(), dockID] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // The conditions are tested when the task runs, not when it was posted. By then the
        // manager may have shut down or the dock may already have its own list, and the question
        // would be pointless.
        if (!self->didShutDown_ && self->settings->isMirroringSystemDock(dockID) &&
            self->confirm(Confirmation::mirrorIsReadOnly())) {
            self->makeOwnList(dockID, /*announce=*/true);
        }
        // Cleared after the answer and the conversion, so attempts made while the question is on
        // screen are dropped, not queued.
        self->explainingMirror_ = false;
    });
}

// All changes are made on a copy of the settings. A failure before applyChecked therefore leaves
// the live document as it was and is reported for this dock.
void DockManager::makeOwnList(const Uuid &dockID, bool announce) {
    if (!settings->isMirroringSystemDock(dockID)) {
        return;
    }
    DockSettings copy = settings.value();
    try {
        // The new list is taken from the layout on display, so the user keeps the items that were
        // visible when agreeing.
        copy.makeOwnList(displayedLayout(dockID), dockID, StringTables::lookup("General"));
    } catch (...) {
        reportTabRejection(std::current_exception(), dockID);
        return;
    }
    if (didShutDown_) {
        return;
    }
    copy.normalize();
    try {
        applyChecked(std::move(copy), /*persist=*/true, editKind());
    } catch (...) {
        reportApplyFailure(std::current_exception());
        return;
    }
    // The settings are read back before success is announced. The message appears when the dock
    // really uses its own items and no longer mirrors, not merely because applyChecked returned.
    const auto dock = settings->dock(dockID);
    if (announce && dock && dock->usesOwnItems && !settings->isMirroringSystemDock(dockID)) {
        report(StringTables::lookup("This dock now has its own list – a copy of what it showed. "
                                    "You can change it now."),
               dockID, /*sound=*/false);
    }
}

namespace {

bool anyDockMirrors(const DockSettings &settings) {
    return std::any_of(settings.docks.begin(), settings.docks.end(), [](const DockConfig &dock) {
        // An unset value counts as not mirroring.
        return dock.mirrorsSystemDock.value_or(false);
    });
}

} // namespace

// The mirror runs while three things hold together: the runtime features have started, the manager
// has not shut down, and at least one dock mirrors. This has to be called again whenever one of
// them changes. The state is read back afterwards, so the log gets a line just for a real switch.
void DockManager::updateSystemDockMirrorActivity() {
    const bool wasActive = systemDockMirror_.isActive();
    systemDockMirror_.setActive(runtimeFeaturesStarted_ && !didShutDown_ &&
                                anyDockMirrors(settings.value()));
    if (systemDockMirror_.isActive() != wasActive) {
        log(wasActive ? "the macOS Dock's item list is no longer followed"
                      : "the macOS Dock's item list is followed");
    }
}

void DockManager::systemDockMirrorChanged() {
    if (didShutDown_) {
        return;
    }
    // The old access is read before the new one is published, because the check for a loss below
    // needs both values.
    const SystemDockMirror::Access old = systemDockMirrorAccess.value();
    const SystemDockMirror::Access now = systemDockMirror_.access();
    if (now != old) {
        systemDockMirrorAccess.set(now);
    }
    // The revision rises on every change, even when the access is the same. A reordered list may
    // leave the access alone, and going from 7 to 8 still tells observers that something is new.
    systemDockMirrorRevision.set(systemDockMirrorRevision.value() + 1);
    // The notice belongs to the step into the lost state. Further changes while access stays lost
    // are silent, and so is a loss that concerns no dock.
    if (now == SystemDockMirror::Access::lost && old != SystemDockMirror::Access::lost &&
        anyDockMirrors(settings.value())) {
        report(formatText("Moorlane can no longer read your macOS Dock. To keep docks that show "
                          "it up to date, connect it again in the settings under “%@”.",
                          {StringTables::lookup("What does this dock show?")}),
               std::nullopt, /*sound=*/true);
    }
    scheduleRebuild();
}

SystemDockMirror::ConnectOutcome DockManager::connectSystemDock() {
    using Outcome = SystemDockMirror::ConnectOutcome;
    const Outcome outcome = systemDockMirror_.connect();
    // Published for every outcome, including a cancelled or failed attempt, so observers see the
    // mirror's access as it stands after connecting.
    systemDockMirrorAccess.set(systemDockMirror_.access());
    switch (outcome) {
    case Outcome::connected:
        report(
            StringTables::lookup("Your macOS Dock is connected. Docks that show it now follow it."),
            std::nullopt, /*sound=*/false);
        // The mirror's activity is brought up to date before the panels are rebuilt, so the
        // rebuild does not run with the mirror still switched off.
        updateSystemDockMirrorActivity();
        rebuildPanels();
        break;
    case Outcome::cancelled:
        break;
    case Outcome::wrongFile:
        report(StringTables::lookup(
                   "That is not the file of the macOS Dock. Choose “com.apple.dock.plist”."),
               std::nullopt, /*sound=*/true);
        break;
    case Outcome::unreadable:
        report(StringTables::lookup("The file could not be read as the file of the macOS Dock. "
                                    "Nothing was changed."),
               std::nullopt, /*sound=*/true);
        break;
    }
    return outcome;
}

// With a dock given, its current content is replaced; without one, the primary tab of the shared
// set is. A dock that refuses editing is left alone, and a mirroring one also gets the
// explanation.
void DockManager::reimportFromSystemDock(bool confirm, std::optional<Uuid> only) {
    if (only && refusesEditing(*only)) {
        if (settings->isMirroringSystemDock(*only)) {
            explainMirror(*only);
        }
        return;
    }
    // The target is fixed before the read and before the modal question. The later update is thus
    // addressed to the content that was current at the call, whatever is shown once the user has
    // answered.
    std::optional<ContentContext> context;
    try {
        if (only) {
            context = contentContext(*only);
        } else {
            const DockTabSet &shared = settings->sharedTabs;
            context =
                settings->context(shared.id, shared.primaryTabID, ArrangementScope::current(),
                                  Url::fileURL(settingsURL_.native()), arrangementGeneration_);
        }
    } catch (...) {
        reportTabRejection(std::current_exception(), only);
        return;
    }
    // The list is read before the user is asked, so nobody confirms a replacement that cannot be
    // carried out.
    const std::optional<DockLayout> read = systemDockMirror_.readNow();
    if (!read) {
        report(StringTables::lookup("The items of the macOS Dock could not be read, so nothing "
                                    "was changed. Add apps with “Add App or Folder…” instead."),
               std::nullopt, /*sound=*/true);
        return;
    }
    // The items get new identifiers, so the imported list does not share any with the one just
    // read.
    DockLayout fresh = read->withFreshIDs();
    if (confirm) {
        platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
        if (!dialogs) {
            return;
        }
        platform::Alert alert;
        alert.style = platform::AlertStyle::informational;
        alert.message =
            StringTables::lookup("Replace the dock items with those of the macOS Dock?");
        alert.informative = StringTables::lookup(
            "The current items are replaced. Right afterwards you can take this back with “Undo”.");
        // The order of the buttons matters for the test below: Cancel is firstButton and Replace
        // is firstButton + 1. Any other response counts as a refusal, and swapping the two would
        // turn Cancel into consent.
        alert.buttons = {{StringTables::lookup("Cancel")}, {StringTables::lookup("Replace")}};
        // The dialogs bring the application forward before the alert shows.
        if (dialogs->runModal(alert).response != platform::Alert::firstButton + 1 || didShutDown_) {
            return;
        }
    }
    try {
        // The whole layout is exchanged, not merged, so items missing from the imported list are
        // gone from the dock. A rejected update is reported and not passed on to the caller.
        updateLayout(*context, [&fresh](DockLayout &layout) { layout = fresh; });
    } catch (...) {
        reportTabRejection(std::current_exception(), only);
    }
}

} // namespace moorlane

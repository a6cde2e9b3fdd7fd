/*
 * Decides after a quiet time whether the connected displays call for another preset, and loads it.
 * Display changes and wakes lead to schedule, which keeps a single delayed evaluate; that compares
 * the current fingerprint with the last recorded set, then settles, retries, asks or loads. While
 * a run is pending or a question is open, contribute holds new displays back, and
 * releaseWaitingDisplays has the panels rebuilt once neither is the case. The alert can let other
 * events in while it is open, so asking_ makes them set dueAfterQuestion_ instead of scheduling.
 */
#include "Moorlane/manager/PresetsFeature.h"

#include "Moorlane/docks/DockPanelController.h"
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/support/MachineState.h"
#include "Moorlane/support/StringTables.h"
#include "core/coexistence/RebuildPlan.h"
#include "core/settings/DockSettings.h"
#include "platform/Platform.h"
#include "platform/desktop/Dialogs.h"
#include "platform/desktop/Screens.h"
#include "platform/desktop/SystemEvents.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/MainLoop.h"
#include "platform/windows/WindowSystem.h"

#include <algorithm>
#include <utility>

namespace moorlane {

double PresetsFeature::now() {
    platform::Clock *clock = platform::Platform::current().clock.get();
    return clock ? clock->monotonic() : 0;
}

std::function<void()> &PresetsFeature::registerSettingsSection() {
    // One hook for the whole process, handed out by reference so that it can be assigned; start
    // skips it while it is empty.
    static std::function<void()> hook;
    return hook;
}

void PresetsFeature::start(const std::shared_ptr<DockManager> &manager) {
    manager_ = manager;
    if (const std::function<void()> &hook = registerSettingsSection()) {
        hook();
    }
    if (platform::SystemEvents *events = platform::Platform::current().systemEvents.get()) {
        for (const auto event :
             {platform::SystemEvent::didWake, platform::SystemEvent::screensDidWake}) {
            observers_.push_back(events->subscribe(
                event, [weak = weak_from_this()](const platform::SystemEventInfo &) {
                    if (const auto self = weak.lock()) {
                        self->woke();
                    }
                }));
        }
    }
    // Taken but not recorded: the first evaluation still compares with the set remembered from
    // before, so displays changed between two runs can lead to a switch.
    fingerprint_ = takeFingerprint();
    schedule(quietPeriod);
}

void PresetsFeature::woke() {
    // Set even during a question, because the evaluation scheduled after it must respect the
    // wake's quiet time too.
    quietUntil_ = now() + wakeQuietPeriod;
    if (asking_) {
        dueAfterQuestion_ = true;
    } else {
        schedule(wakeQuietPeriod);
    }
}

void PresetsFeature::cancelPending() {
    pending_.cancel();
    pending_ = {};
    // A callback carries the generation it was scheduled under, so one that still runs after being
    // cancelled finds another number and does nothing.
    ++generation_;
}

void PresetsFeature::schedule(double delay) {
    cancelPending();
    // Read after cancelPending has raised it; read earlier, the new callback would take itself for
    // a cancelled one.
    const std::uint64_t current = generation_;
    // The longer wait wins. After a wake at 100 it is quiet until 105: a display change at 101
    // asks for 2 s but waits 4, while one at 104 waits its 2 s, until 106.
    double effective = std::max(delay, quietUntil_ - now());
    if (effective <= 0) {
        effective = 0;
    }
    platform::MainLoop *loop = platform::Platform::current().mainLoop.get();
    if (!loop) {
        return;
    }
    // In the common modes, so that a switch also comes while a menu tracks.
    pending_ = loop->postAfter(
        effective,
        [weak = weak_from_this(), current] {
            const auto self = weak.lock();
            if (self && self->generation_ == current) {
                self->evaluate();
            }
        },
        platform::RunLoopModes::common);
}

void PresetsFeature::displaysChanged(const std::vector<DisplayInfo> & /*displays*/) {
    // Updated at once, not only in evaluate, since contribute judges a rebuild by it during the
    // quiet time.
    fingerprint_ = takeFingerprint();
    if (asking_) {
        dueAfterQuestion_ = true;
    } else {
        schedule(quietPeriod);
    }
}

void PresetsFeature::settingsChanged(const DockSettings &from, const DockSettings &to) {
    if (to.presetSwitching == PresetSwitching::manual) {
        return;
    }
    if (from.presetSwitching != PresetSwitching::manual) {
        if (to.presets.empty()) {
            return;
        }
        const auto slot = to.loadedPresetSlot();
        // Only a move to another loaded slot counts as a choice: from slot 1 to 2, or from none to
        // 3. An edit that leaves no slot loaded records nothing.
        if (!slot || slot == from.loadedPresetSlot()) {
            return;
        }
    }
    // Switching just came on, or the user loaded or saved a preset: the displays connected now
    // keep the user's choice until they change.
    record(takeFingerprint());
}

void PresetsFeature::takeCurrentStateAsChoice() {
    // The open question belongs to a running evaluate, which records the set itself or schedules a
    // new run.
    if (asking_) {
        return;
    }
    // Has to precede releaseWaitingDisplays, which does nothing while a run is pending.
    cancelPending();
    fingerprint_ = takeFingerprint();
    record(*fingerprint_);
    releaseWaitingDisplays();
}

void PresetsFeature::contribute(RebuildPlan &plan, const std::vector<DisplayInfo> &displays,
                                const DockSettings &settings) {
    // Describes the latest rebuild alone, so that a release rebuilds the panels only if that one
    // held displays back.
    contributedWaiting_ = false;
    if (!(pending_.pending() || asking_) || !isActive(settings)) {
        return;
    }
    const auto evaluated = lastEvaluated();
    // With no set decided on yet, no display can be told apart as new, so none waits.
    if (!fingerprint_ || !evaluated) {
        return;
    }
    if (settings.presetDecision(*fingerprint_, evaluated).kind() == PresetDecision::Kind::stay) {
        return;
    }
    // Newly connected displays show no dock until the switch is decided.
    for (const DisplayInfo &display : displays) {
        // With {A, B} decided on last and A, B and C connected, only C waits; A and B keep their
        // docks meanwhile.
        if (std::find(evaluated->begin(), evaluated->end(), display.uuid) == evaluated->end()) {
            plan.wait(display.uuid, HiddenReason::waitingForPreset);
            contributedWaiting_ = true;
        }
    }
}

void PresetsFeature::releaseWaitingDisplays() {
    // Called too early, the rebuild would run contribute with the switch still open and hold the
    // same displays back again.
    if (!contributedWaiting_ || pending_.pending() || asking_) {
        return;
    }
    if (const auto manager = manager_.lock()) {
        manager->rebuildPanels();
    }
}

bool PresetsFeature::isActive(const DockSettings &settings) const {
    return !manager_.expired() && settings.presetSwitching != PresetSwitching::manual;
}

void PresetsFeature::evaluate() {
    // Also makes a direct call replace the scheduled run. From here on nothing is pending, which
    // the release in settle depends on.
    cancelPending();
    const auto manager = manager_.lock();
    // Leaves without recording the set, so a later evaluation still has it to decide.
    if (!manager || !manager->screensAwake() || !manager->sessionActive() ||
        !manager->displayLifecycle().isReady() || manager->didShutDown()) {
        return;
    }
    if (asking_) {
        dueAfterQuestion_ = true;
        return;
    }
    if (now() < quietUntil_) {
        schedule(quietUntil_ - now());
        return;
    }
    const DisplaySet::Fingerprint evaluated = takeFingerprint();
    fingerprint_ = evaluated;
    ++counters_.evaluations;

    const DockSettings &settings = manager->settings.value();
    // With switching off the decision is to stay, which still records the set; the displays
    // connected now then do not count as new later.
    const PresetDecision decision = isActive(settings)
                                        ? settings.presetDecision(evaluated, lastEvaluated())
                                        : PresetDecision::stay();
    // Ends a decided run. Paths that leave the decision open do not call it, so the old set stays
    // recorded and the change is still noticed.
    const auto settle = [&] {
        record(evaluated);
        releaseWaitingDisplays();
    };
    if (decision.kind() == PresetDecision::Kind::stay) {
        settle();
        return;
    }
    const std::int64_t slot = *decision.slot();
    const auto preset = settings.preset(slot);
    // The docks on screen already are the preset's, so there is nothing to load or ask, and
    // popovers and key focus are left alone.
    if (preset && preset->content.matches(settings)) {
        settle();
        return;
    }

    manager->popovers().dismiss(PopoverDismissReason::programmatic);
    manager->keyFocus().endAll();
    // The hook may be empty, and a dock may have no panel at the moment; neither counts as busy.
    bool busy = modalIsOpen && modalIsOpen();
    for (const DockConfig &dock : settings.docks) {
        if (const auto panel = manager->controller(dock.id)) {
            busy = busy || panel->menuOpen || panel->dragging || !panel->extraHolds.empty();
        }
    }
    if (busy) {
        ++counters_.postponements;
        // The retry goes through the whole of evaluate, so it sees displays or settings changed
        // since and counts as another evaluation. New displays keep waiting, as a run is pending
        // again.
        schedule(busyRetry);
        return;
    }
    // The slot holds no preset: the waiting displays get their docks back, but the set is not
    // recorded.
    if (!preset) {
        releaseWaitingDisplays();
        return;
    }
    const std::string title = DockManager::presetTitle(*preset);

    if (decision.kind() == PresetDecision::Kind::ask) {
        // Set before the alert opens and cleared right after it, so that display changes and wakes
        // in between are noted rather than starting a second run.
        asking_ = true;
        ++counters_.questions;
        const bool yes = ask(
            {.slot = slot, .title = title, .unsaved = !settings.loadedPresetSlot().has_value()});
        asking_ = false;
        const DisplaySet::Fingerprint after = takeFingerprint();
        // Even a yes is dropped here and the set is not recorded; the new run decides for the
        // displays connected by then.
        if (!(after == evaluated)) {
            // The displays changed while the question was on screen: it no longer applies.
            fingerprint_ = after;
            dueAfterQuestion_ = false;
            schedule(quietPeriod);
            return;
        }
        if (yes) {
            load(slot, title, true);
        }
    } else {
        load(slot, title, false);
    }
    // Also after a no: the same displays are not asked about again.
    settle();
    // Comes after settle, because a run scheduled earlier would be pending and keep the waiting
    // displays from being released.
    if (dueAfterQuestion_) {
        dueAfterQuestion_ = false;
        schedule(quietPeriod);
    }
}

bool PresetsFeature::ask(const Question &question) {
    // The order matters: the feature's own handler answers first, then an automated run gets a no,
    // and only then is a real alert shown. Without dialogs the answer is no as well.
    if (questionHandler) {
        return questionHandler(question);
    }
    const auto manager = manager_.lock();
    if (manager && manager->confirmationHandler) {
        // An automated run: nothing is loaded behind its back.
        return false;
    }
    platform::Dialogs *dialogs = platform::Platform::current().dialogs.get();
    if (!dialogs) {
        return false;
    }
    const bool menuBarIcon = manager ? manager->settings->showMenuBarIcon : true;
    // The second button is “Load Preset”; the order of the buttons in alert must stay in step with
    // this.
    return dialogs->runModal(alert(question, menuBarIcon)).response ==
           platform::Alert::firstButton + 1;
}

void PresetsFeature::load(std::int64_t slot, const std::string &title, bool asked) {
    const auto manager = manager_.lock();
    if (!manager) {
        return;
    }
    // A copy, since the comparison below needs the document as it was before the load.
    const DockSettings before = manager->settings.value();
    // A load the user did not answer for opens the preset's items only after asking.
    const bool loaded =
        manager->loadPreset(slot, asked ? DockManager::PresetLoadOrigin::user
                                        : DockManager::PresetLoadOrigin::displaysChanged);
    // A load that changed nothing is neither counted nor reported, so no message offers to undo
    // it.
    if (!loaded || manager->settings.value() == before) {
        return;
    }
    ++counters_.loads;
    const std::string text =
        manager->settings->showMenuBarIcon
            ? formatText("Preset “%@” was loaded because the connected displays changed. To take "
                         "it back: menu bar icon › Presets › “Undo Preset Load”.",
                         {title})
            : formatText("Preset “%@” was loaded because the connected displays changed. To take "
                         "it back: open Moorlane again (for example with Spotlight) and click "
                         "“Undo Preset Load” on the page “Presets”.",
                         {title});
    manager->report(text, std::nullopt, false);
}

platform::Alert PresetsFeature::alert(const Question &question, bool menuBarIcon) {
    std::string informative;
    if (!question.unsaved) {
        informative = formatText("The connected displays have changed, and preset “%@” belongs "
                                 "to them. The docks on screen are replaced; they stay saved in "
                                 "their own preset.",
                                 {question.title});
    } else if (menuBarIcon) {
        informative = formatText(
            "The connected displays have changed, and preset “%@” belongs to them. The docks and "
            "settings on screen are not saved in any preset – loading replaces them. Afterwards "
            "you can take it back: menu bar icon › Presets › “Undo Preset Load”.",
            {question.title});
    } else {
        informative = formatText(
            "The connected displays have changed, and preset “%@” belongs to them. The docks and "
            "settings on screen are not saved in any preset – loading replaces them. Afterwards "
            "you can take it back: open Moorlane again and click “Undo Preset Load” on the page "
            "“Presets”.",
            {question.title});
    }
    // Keeping the docks comes first and loading second, as ask reads the response by position.
    return {.style = platform::AlertStyle::informational,
            .message = formatText("Load preset “%@”?", {question.title}),
            .informative = std::move(informative),
            .buttons = {{StringTables::lookup("Keep Current Docks")},
                        {StringTables::lookup("Load Preset")}}};
}

std::vector<std::optional<std::string>> PresetsFeature::onlineDisplayUUIDs() {
    platform::Screens *screens = platform::Platform::current().screens.get();
    if (!screens) {
        return {};
    }
    const auto online = screens->onlineDisplayIDs();
    // Falls back to the screens when the online displays cannot be read or there are none.
    if (!online || online->empty()) {
        return screenUUIDs();
    }
    std::vector<std::optional<std::string>> uuids;
    for (const std::uint32_t id : *online) {
        const auto facts = screens->display(id);
        if (facts && facts->mirrorOf) {
            continue;
        }
        // A display without facts stays in the list as an entry without a UUID. With 1, 2 and 3
        // online, 2 mirroring 1 and 3 without facts, the result is the UUID of 1 and one empty
        // entry.
        uuids.push_back(facts ? facts->uuid : std::nullopt);
    }
    return uuids;
}

std::vector<std::optional<std::string>> PresetsFeature::screenUUIDs() {
    std::vector<std::optional<std::string>> uuids;
    platform::Screens *screens = platform::Platform::current().screens.get();
    if (!screens) {
        return uuids;
    }
    for (const platform::ScreenRecord &screen : screens->screens()) {
        // An empty UUID becomes no value, so it cannot pass for a real one in the fingerprint.
        uuids.push_back(screen.displayUUID.empty()
                            ? std::nullopt
                            : std::optional<std::string>(screen.displayUUID));
    }
    return uuids;
}

bool PresetsFeature::applicationHasModalWindow() {
    platform::WindowSystem *windows = platform::Platform::current().windows.get();
    return windows && windows->hasModalWindow();
}

DisplaySet::Fingerprint PresetsFeature::takeFingerprint() const {
    return DisplaySet::fingerprint(displaySetProvider ? displaySetProvider()
                                                      : std::vector<std::optional<std::string>>{});
}

void PresetsFeature::record(const DisplaySet::Fingerprint &fingerprint) {
    // An unstable or empty set must not replace the last good one: if {A, B} vanishes for a moment
    // and comes back, it is still the set decided on.
    if (!fingerprint.stable || fingerprint.set.empty()) {
        return;
    }
    // Skips the write when the set is the same; with nothing stored yet the two always differ.
    if (MachineState::strings(MachineState::Key::lastEvaluatedDisplaySet) != fingerprint.set) {
        MachineState::set(std::optional<std::vector<std::string>>(fingerprint.set),
                          MachineState::Key::lastEvaluatedDisplaySet);
    }
}

std::optional<std::vector<std::string>> PresetsFeature::lastEvaluated() {
    return MachineState::strings(MachineState::Key::lastEvaluatedDisplaySet);
}

void PresetsFeature::shutdown() {
    // Neither a delayed run nor a wake reaches the feature after this.
    cancelPending();
    observers_.clear();
}

} // namespace moorlane

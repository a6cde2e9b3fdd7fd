// The settings model's preset operations: save, load, rename and clear one slot as one step each,
// with a question before a stored preset is replaced or cleared that acts only on the preset it
// asked about.
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/support/StringTables.h"
#include "foundation/Unicode.h"

#include <algorithm>

namespace moorlane {

// Callers raise this after comparing the history's change count, so a refused or empty change
// offers no “Undo”. A new id per call keeps two toasts with equal text apart.
void SettingsModelState::raiseUndoToast(std::string text) {
    // Filled in already: shown as it is, never looked up or read as a format again.
    messages_.setToast(SettingsToast{Uuid::random(), std::move(text), SettingsToast::Action::undo});
}

std::string SettingsModelState::presetTitle(std::int64_t slot) const {
    const std::optional<DockPreset> preset = settings_->preset(slot);
    if (preset && !preset->name.empty()) {
        return preset->name;
    }
    // An empty slot ends here as well as a preset without a name: slot 2 gives “Preset 2”.
    return formatText("Preset %d", {static_cast<long long>(slot)});
}

// An empty slot is saved at once, since there is nothing to lose. For a filled one this just puts
// the question; the save runs later, from the stored action.
void SettingsModelState::requestSavePreset(std::int64_t slot) {
    const std::optional<DockPreset> stored = settings_->preset(slot);
    if (!stored) {
        savePreset(slot);
        return;
    }
    messages_.setConfirmation(ConfirmationRequest{
        .id = Uuid::random().text(),
        .title = formatText("Replace preset “%@”?", {presetTitle(slot)}),
        .message = StringTables::lookup(
            "The preset is replaced with the docks and settings on screen; its name stays. Right "
            "afterwards you can take this back with “Undo”."),
        .confirmTitle = StringTables::lookup("Replace"),
        .isDestructive = false,
        // Only over the preset asked about: another one put into the slot meanwhile stays.
        .action = [weak = std::weak_ptr<SettingsModelState *>(self_), slot, stored] {
            // The weak pointer is empty once the state is destroyed, so an answer given late does
            // nothing. The slot is read from the backend and not from settings_, which may lag
            // behind until the next refresh, and the whole preset is compared with the copy
            // captured when asking.
            const auto self = weak.lock();
            if (self && (*self)->backend_.settings()->preset(slot) == stored) {
                (*self)->savePreset(slot);
            }
        }});
}

// Writes the slot as one recorded step and then reports it. Both the direct save of an empty slot
// and the confirmed replacement come through here.
void SettingsModelState::savePreset(std::int64_t slot) {
    // Slots run from 1 to 3. Another number returns before the history is touched, so neither a
    // step nor a toast results.
    if (slot < 1 || slot > 3) {
        return;
    }
    // Read before the change, because success is judged by this count having grown. Reading it
    // later would make the comparison below fail after a good save.
    const std::uint64_t since = history_.changeCount();
    const DisplaySet::Fingerprint fingerprint = connectedDisplaySet();
    bool adopted = false;
    history_.record(std::nullopt, [&] {
        // The save and the binding of the connected displays share one edit of the settings, so
        // they are applied together. The variable `adopted` carries out whether the displays were
        // bound, which picks the toast text.
        const bool applied = history_.funnel([&](DockSettings &settings) {
            settings.savePreset(slot, std::nullopt);
            adopted = settings.adoptDisplaySetOnSave(fingerprint, slot);
        });
        // The remembered slot moves only when the edit was applied; a refused save leaves the
        // earlier slot on screen.
        if (applied) {
            presetSlot_ = slot;
        }
    });
    if (history_.changeCount() <= since) {
        return;
    }
    raiseUndoToast(adopted ? formatText("“%@” now loads with: %@",
                                        {presetTitle(slot), displaySetTitle(fingerprint.set)})
                           : formatText("Saved as “%@”", {presetTitle(slot)}));
    noteSuccess(since);
}

// Replaces the settings with the slot's preset. An empty slot is ignored without a message.
void SettingsModelState::loadPreset(std::int64_t slot) {
    if (!settings_->preset(slot)) {
        return;
    }
    // Built before the load, so the toast names the preset as it stood when it was chosen,
    // whatever the load does to the settings.
    const std::string text = formatText("Loaded “%@”", {presetTitle(slot)});
    const std::uint64_t since = history_.changeCount();
    history_.replaceSettings(std::nullopt, [&] {
        // A backend that switches presets does the load itself, and presetSlot_ is not assigned on
        // this path. Other backends get an ordinary edit, after which the slot is remembered here.
        if (auto *switching = dynamic_cast<PresetSwitchingBackend *>(&backend_)) {
            switching->loadPreset(slot);
            // Leaves the lambda and not the method: the count comparison below still decides about
            // the toast.
            return;
        }
        if (history_.funnel([slot](DockSettings &settings) { settings.loadPreset(slot); })) {
            presetSlot_ = slot;
        }
    });
    if (history_.changeCount() > since) {
        raiseUndoToast(text);
    }
}

void SettingsModelState::renamePreset(std::int64_t slot, std::string_view name) {
    if (!settings_->preset(slot)) {
        return;
    }
    const std::uint64_t since = history_.changeCount();
    // An owned copy of the name, which the edit reads by reference; the view belongs to the
    // caller.
    const std::string given(name);
    history_.mutate(std::nullopt,
                    [slot, &given](DockSettings &settings) { settings.renamePreset(slot, given); });
    if (history_.changeCount() > since) {
        raiseUndoToast(formatText("Saved as “%@”", {presetTitle(slot)}));
    }
}

void SettingsModelState::requestClearPreset(std::int64_t slot) {
    const std::optional<DockPreset> stored = settings_->preset(slot);
    if (!stored) {
        return;
    }
    messages_.setConfirmation(ConfirmationRequest{
        .id = Uuid::random().text(),
        .title = formatText("Clear preset “%@”?", {presetTitle(slot)}),
        .message = StringTables::lookup(
            "The slot becomes empty. Right afterwards you can take this back with “Undo”."),
        .confirmTitle = StringTables::lookup("Clear"),
        .isDestructive = true,
        // Only the preset asked about is cleared: another one put into the slot meanwhile stays.
        .action = [weak = std::weak_ptr<SettingsModelState *>(self_), slot, stored] {
            const auto self = weak.lock();
            if (!self || (*self)->backend_.settings()->preset(slot) != stored) {
                return;
            }
            SettingsModelState &state = **self;
            const std::uint64_t since = state.history_.changeCount();
            // Taken before the slot is emptied. Afterwards a preset called “Work” in slot 2 would
            // be titled “Preset 2”.
            const std::string title = state.presetTitle(slot);
            state.history_.mutate(std::nullopt,
                                  [slot](DockSettings &settings) { settings.clearPreset(slot); });
            if (state.history_.changeCount() > since) {
                state.raiseUndoToast(formatText("Cleared “%@”", {title}));
            }
        }});
}

// Nothing is on screen when no slot is remembered or the remembered one holds no preset any more.
// With slot 2 remembered and its content no longer matching the settings, the result is slot 2
// with `changed` true.
std::optional<SettingsModelState::PresetOnScreen> SettingsModelState::presetOnScreen() const {
    const std::optional<std::int64_t> &slot = presetSlot_.get();
    if (!slot) {
        return std::nullopt;
    }
    const std::optional<DockPreset> preset = settings_->preset(*slot);
    if (!preset) {
        return std::nullopt;
    }
    return PresetOnScreen{*slot, !preset->content.matches(*settings_)};
}

DisplaySet::Fingerprint SettingsModelState::connectedDisplaySet() const {
    if (const auto *switching = dynamic_cast<const PresetSwitchingBackend *>(&backend_)) {
        return switching->connectedDisplaySet();
    }
    std::vector<std::optional<std::string>> identifiers;
    identifiers.reserve(displays_.size());
    for (const DisplaySnapshot &display : displays_) {
        // An unidentified display still adds an entry, an empty one, so the list stays as long as
        // the number of displays. One real UUID and one “display-” identifier give two entries,
        // the second without a value.
        identifiers.push_back(display.uuid.starts_with("display-")
                                  ? std::nullopt
                                  : std::optional<std::string>(display.uuid));
    }
    return DisplaySet::fingerprint(identifiers);
}

std::string SettingsModelState::displaySetTitle(const std::vector<std::string> &set) const {
    std::vector<std::string> names;
    names.reserve(set.size());
    for (const std::string &uuid : set) {
        names.push_back(displayName(uuid));
    }
    // Sorted by the names the user reads, after the lookup, so the order of the UUIDs in the set
    // does not show. “Right” and “Left” become “Left + Right”.
    std::stable_sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return unicode::naturalCompare(a, b) < 0;
    });
    std::string joined;
    for (const std::string &name : names) {
        if (!joined.empty()) {
            joined += " + ";
        }
        joined += name;
    }
    return joined;
}

} // namespace moorlane

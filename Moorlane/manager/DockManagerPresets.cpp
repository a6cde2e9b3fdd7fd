// Presets on the running side: saving the arrangement on screen into a slot, loading one (and
// opening what it names), taking the last load back, and binding the connected displays to a
// freshly saved preset.
#include "Moorlane/manager/DockManager.h"
#include "Moorlane/manager/PresetsFeature.h"
#include "Moorlane/support/StringTables.h"
#include "control/store/ApplicationLookup.h"
#include "control/store/EnvironmentProbe.h"
#include "control/store/SystemDockWindow.h"
#include "control/store/SystemEnvironment.h"
#include "core/environment/LaunchRisk.h"
#include "platform/Platform.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <string>
#include <utility>

namespace moorlane {

namespace {

// Joins with a comma and a space: Notes and Mail become "Notes, Mail". An empty list gives an
// empty text, though openTargets asks only for lists that have entries.
std::string joinedNames(const std::vector<std::string> &names) {
    std::string text;
    for (const std::string &name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// The items opened through this machine's workspace, as the control command opens them.
PresetTargets::Failures openOnThisMachine(const std::vector<DockItem> &targets) {
    platform::Platform &live = platform::Platform::current();
    // Needs the files, paths and clock services of the platform. The lookup is declared before the
    // environment that receives it, and so is destroyed after it.
    ApplicationLookup lookup(*live.files, *live.paths, *live.clock);
    // The callback answers false to whatever list it is given.
    SystemEnvironment environment(live, SystemDockWindow::shared(), EnvironmentProbe::shared(),
                                  lookup, [](const std::vector<std::string> &) { return false; });
    return environment.openPresetTargets(targets);
}

} // namespace

// Creates the model on first use and returns a reference to the stored pointer, so later callers
// share one instance. The model gets only a weak pointer back, which avoids an ownership cycle;
// the manager must already be owned by a shared_ptr at that time.
std::shared_ptr<SettingsModel> &DockManager::settingsModel() {
    if (!model_) {
        model_ = std::make_shared<SettingsModel>();
        model_->attach(weak_from_this(), platform::Platform::current().defaults.get());
    }
    return model_;
}

// A load through this overload counts as asked for by the user, so openTargets does not put its
// question.
bool DockManager::loadPreset(int slot) { return loadPreset(slot, PresetLoadOrigin::user); }

// Returns false for a slot without a preset, after shutdown, or if applying fails. It returns true
// once the arrangement is applied, even if targets could not be opened or the user declined to
// open them.
bool DockManager::loadPreset(std::int64_t slot, PresetLoadOrigin origin) {
    if (!settings->preset(slot)) {
        return false;
    }
    // Settings and slot are both noted before anything is applied, because the steps below
    // overwrite them and undoPresetLoad needs the earlier values.
    const DockSettings earlier = settings.value();
    const std::optional<std::int64_t> previousSlot = settingsModel()->lastPresetSlot;
    if (didShutDown_) {
        return false;
    }
    DockSettings copy = earlier;
    copy.loadPreset(slot);
    copy.normalize();
    try {
        applyChecked(std::move(copy), true, SettingsChange::automaticReplacement);
    } catch (...) {
        reportApplyFailure(std::current_exception());
        return false;
    }
    settingsModel()->lastPresetSlot = slot;
    // A load that changes nothing keeps the older backup. If slot 2 is loaded twice and the second
    // load alters nothing, undo still leads back to the arrangement from before the first.
    if (!(settings.value() == earlier)) {
        lastPresetLoadBackup_ = earlier;
        presetSlotBeforeLoad_ = previousSlot;
    }
    openTargets(slot, origin);
    return true;
}

// Reads the preset again from the live settings, so what opens is the list as it stands after the
// load was applied.
void DockManager::openTargets(std::int64_t slot, PresetLoadOrigin origin) {
    const auto preset = settings->preset(slot);
    if (!preset || preset->openOnLoad.empty() || didShutDown_) {
        return;
    }
    const auto count = static_cast<std::int64_t>(preset->openOnLoad.size());
    // An interceptor that returns true takes over the whole step, including the question to the
    // user. For slot 3 with two targets it is given "open-preset-targets:3:2".
    if (actionInterceptor && actionInterceptor("open-preset-targets:" + std::to_string(slot) + ":" +
                                               std::to_string(count))) {
        return;
    }
    // The preset's list comes from the settings file, which any program of the user can
    // rewrite: a load the user did not ask for opens nothing until the user agrees.
    if (origin == PresetLoadOrigin::displaysChanged &&
        (!confirm(Confirmation::openAll(count)) || didShutDown_)) {
        // Reached when the user declines, and also when the user agrees but the manager shut down
        // while the question was open.
        return;
    }
    const PresetTargets::Failures failures = presetTargetOpener
                                                 ? presetTargetOpener(preset->openOnLoad)
                                                 : openOnThisMachine(preset->openOnLoad);
    const std::string title = presetTitle(*preset);
    // Missing and refused items are reported apart, since each asks something else of the user;
    // one load can produce both reports.
    if (!failures.missing.empty()) {
        report(formatText("Preset “%@” could not open %@: not found. It may have been moved or "
                          "deleted – change what opens with this preset on the page “Presets”.",
                          {title, joinedNames(failures.missing)}),
               std::nullopt, true);
    }
    if (!failures.refused.empty()) {
        report(formatText("Preset “%@” did not open %@: opening would run a program. Open it "
                          "yourself in Finder if you trust it.",
                          {title, joinedNames(failures.refused)}),
               std::nullopt, true);
    }
}

// Returns false for a slot outside presetSlots, a declined question, a shutdown, or a copy that
// could not be saved or applied. In those cases lastPresetSlot is not changed here.
bool DockManager::savePreset(std::int64_t slot, const std::optional<std::string> &name,
                             bool askBeforeReplacing) {
    if (!DockSettings::presetSlots.contains(slot)) {
        return false;
    }
    // The question comes up only if the slot is already taken; an empty one is filled without
    // asking.
    if (askBeforeReplacing) {
        if (const auto existing = settings->preset(slot)) {
            if (!confirm(Confirmation::overwritePreset(slot, presetTitle(*existing)))) {
                return false;
            }
        }
    }
    // Tested after the question, because the manager may have shut down while it was open.
    if (didShutDown_) {
        return false;
    }
    DockSettings copy = settings.value();
    if (!copy.savePreset(slot, name)) {
        return false;
    }
    if (!applyEdited(std::move(copy))) {
        return false;
    }
    settingsModel()->lastPresetSlot = slot;
    return true;
}

// Takes back one load only: a successful undo clears the backup, so a second call does nothing
// until another load has changed the settings.
void DockManager::undoPresetLoad() {
    if (!lastPresetLoadBackup_ || didShutDown_) {
        return;
    }
    // Starts from the current settings and puts only the preset content of the backup over them.
    // Settings that are not part of a preset keep changes made since the load.
    DockSettings copy = settings.value();
    PresetContent::capturing(*lastPresetLoadBackup_).apply(copy);
    // Adds icon assets that the current settings lack. If a key exists in both, try_emplace leaves
    // the current asset in place.
    for (const auto &[key, asset] : lastPresetLoadBackup_->appIconAssets) {
        copy.appIconAssets.try_emplace(key, asset);
    }
    copy.normalize();
    try {
        applyChecked(std::move(copy), true, SettingsChange::automaticReplacement);
    } catch (...) {
        // The backup stays: the user can try again.
        reportApplyFailure(std::current_exception());
        return;
    }
    lastPresetLoadBackup_.reset();
    // Goes back to the slot noted before the load, for example 1 if slot 1 came before slot 2. If
    // none was noted, the settings are asked which preset they hold.
    settingsModel()->lastPresetSlot =
        presetSlotBeforeLoad_ ? presetSlotBeforeLoad_ : settings->loadedPresetSlot();
}

// Binds the set of displays connected now, in the form of its fingerprint, to the slot. If the
// copy reports nothing to adopt, the settings are not applied again.
void DockManager::adoptConnectedDisplays(std::int64_t slot) {
    const auto switcher = presetSwitcher();
    if (!switcher || didShutDown_) {
        return;
    }
    const DisplaySet::Fingerprint fingerprint =
        DisplaySet::fingerprint(switcher->displaySetProvider());
    DockSettings copy = settings.value();
    if (!copy.adoptDisplaySetOnSave(fingerprint, slot)) {
        return;
    }
    applyEdited(std::move(copy));
}

// A preset without a name is called by its slot, so slot 3 gives "Preset 3".
std::string DockManager::presetTitle(const DockPreset &preset) {
    if (!preset.name.empty()) {
        return preset.name;
    }
    return formatText("Preset %d", {preset.slot});
}

// Goes from the name alone to the file itself: first the given name, then the name of the link's
// target, and last the executable flag. One match is enough.
bool DockManager::runsWhenOpened(const Path &file) {
    if (LaunchRisk::runsWhenOpened(file.native())) {
        return true;
    }
    platform::Files *files = platform::Platform::current().files.get();
    // Without a files service the name has been the only evidence, and it did not match.
    if (!files) {
        return false;
    }
    // A link named like a document may lead to a program: its target's name counts too.
    if (LaunchRisk::runsWhenOpened(files->resolveLinks(file).native())) {
        return true;
    }
    // Directories are excluded because their executable flag means that they can be entered, not
    // run. A file without facts, or one that does not exist, counts as not running.
    const auto facts = files->facts(file);
    return facts && facts->exists && !facts->isDirectory && facts->executable;
}

} // namespace moorlane

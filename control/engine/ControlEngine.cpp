/*
 * Runs one control call, from an operation name to a ControlResult. `execute` looks the name up
 * and turns what is thrown during the work into a failed result; `perform` does the work in a
 * fixed order: refusals, arguments, the handler, the rules check, the warnings and last the
 * hand-back of the settings. Handlers that write change a private copy or, when the context holds
 * the settings as loaded, the caller's own object. Comparing the settings before and after decides
 * whether the call counts as a change. Nothing here saves: the settings and the result carry what
 * a commit needs.
 */
#include "control/engine/ControlEngine.h"

#include "control/foundation/OperationTable.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "core/environment/Capability.h"
#include "core/settings/DocumentParts.h"
#include "foundation/Sha256.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace moorlane {
namespace {

// Limits for text that comes from outside, so that a very long name or path cannot swamp a
// message.
constexpr std::size_t shownNameLimit = 80;
constexpr std::size_t shownFolderLimit = 200;
constexpr std::size_t repairsListed = 8;

// Expects the name already shortened. The allowed names go out twice: as text in the hint and as
// an array in the details, so a program need not take the sentence apart.
ControlError unknownOperation(const std::string &shown) {
    const std::vector<std::string> &names = OperationTable::names();
    return ControlError(
        ControlErrorCode::unknownOperation, "There is no operation \"" + shown + "\".",
        "Operations: " + internal::joinedWords(names, ", ") + ". Call describe for details.",
        JSONObject{{"allowed", JSONValue::strings(names)}});
}

// What the first start of the application would still set: it fills an empty shared list and
// takes icon size and magnification from the macOS Dock where they are at their defaults. A call
// touches that when it makes the file, or changes one of those.
bool touchesFirstStart(const DockSettings &before, const DockSettings &after,
                       const ControlContext &context) {
    // Values are compared, not writes: setting the icon size to what it already was does not
    // count. Without a settings file the answer is yes whatever the fields say.
    return !context.settingsFileExists || !(before.sharedLayout() == after.sharedLayout()) ||
           before.iconSize != after.iconSize || before.magnification != after.magnification ||
           before.magnifiedSize != after.magnifiedSize;
}

// Warns only when this call made the screen leave its preset. If slot 2 was loaded before and
// afterwards `loadedPresetSlot()` is empty or 3, the warning names slot 2; if nothing was loaded
// before, there is nothing to leave.
std::optional<std::string> loadedPresetWarning(const DockSettings &before,
                                               const DockSettings &after, CallStyle style) {
    const std::optional<std::int64_t> slot = before.loadedPresetSlot();
    if (!slot) {
        return std::nullopt;
    }
    // Looked up in the settings after the call: a preset that is gone by then gives no warning,
    // since the advice to load it again would lead nowhere.
    const std::optional<DockPreset> preset = after.preset(*slot);
    if (!preset || after.loadedPresetSlot() == slot) {
        return std::nullopt;
    }
    const std::string number = std::to_string(*slot);
    // A preset without a name goes by its number, so an unnamed one in slot 3 reads "Preset 3
    // (slot 3)".
    const std::string name = preset->name.empty() ? number : preset->name;
    return "Preset " + name + " (slot " + number +
           ") held exactly what was on screen; after this change the screen differs from it. " +
           style.call("save_preset", {{"slot", number}}) +
           " stores the new state in that preset, " +
           style.call("load_preset", {{"slot", number}}) + " goes back to the stored one.";
}

std::string firstStartWarning(const RuntimeEnvironment &runtime) {
    return std::string("Moorlane has not started with these settings yet. Its first start keeps "
                       "what is set here. ") +
           (runtime.availability(Capability::systemDockRead).isAvailable()
                ? "It still fills an empty shared list from the macOS Dock, takes icon size and "
                  "magnification from the macOS Dock where they are at their defaults, and shows "
                  "its welcome dialog."
                : "It still fills an empty shared list with a starter list and shows its welcome "
                  "dialog.");
}

// `saved` is false for a read, a dry run and a call that changed nothing; the text then tells what
// a later change would do to the file.
std::string droppedWarning(std::int64_t dropped, bool saved) {
    return "The settings file holds " + ControlEngine::plural(dropped, "entry") +
           " of a kind this version of Moorlane does not know (from a newer version); they are "
           "left out here. " +
           (saved ? "This call saved the file without them; the file as it was lies next to it "
                    "as settings.unread-<time>.json."
                  : "A change from here saves the file without them and keeps the file as it was "
                    "next to it as settings.unread-<time>.json.");
}

std::string repairsWarning(const std::vector<SettingsRepair> &repairs, bool saved) {
    const auto count = static_cast<std::int64_t>(repairs.size());
    std::vector<std::string> texts;
    for (const SettingsRepair &repair : repairs) {
        texts.push_back(repair.text);
    }
    // The count covers all repairs, while the list after it is limited by `repairsListed`, so the
    // number stays right when not every text is shown.
    std::string warning = "The settings file holds " + ControlEngine::plural(count, "value") +
                          " outside the app's rules; they are shown here the way the app reads "
                          "them: " +
                          internal::joinedFirst(texts, repairsListed);
    return warning + ". " +
           (saved ? "This call saved them in that form."
                  : "The next change saves them in that form.");
}

// The repairs a saving call wrote, after whatever the operation listed under the same key.
void addRepairsChanged(JSONObject &payload, const std::vector<SettingsRepair> &repairs) {
    // The list is rebuilt and set as a whole, so the operation's own entries are copied in first;
    // without that, setting the key would lose them. A value there that is no array is replaced.
    JSONValue::Array entries;
    if (const JSONValue *existing = payload["also_changed"]) {
        if (const JSONValue::Array *array = existing->arrayValue()) {
            entries = *array;
        }
    }
    for (const SettingsRepair &repair : repairs) {
        entries.emplace_back(JSONObject{{"key", repair.key},
                                        {"from", repair.from},
                                        {"to", repair.to},
                                        {"reason", "outside the app's rules"}});
    }
    payload.set("also_changed", JSONValue(std::move(entries)));
}

} // namespace

ControlEngine::ControlEngine(std::shared_ptr<ControlEnvironment> environment, CallStyle style,
                             std::shared_ptr<const OperationHandlers> handlers)
    : environment_(EnvironmentSnapshot::over(std::move(environment))), style_(style),
      handlers_(std::move(handlers)) {}

const std::set<std::string, std::less<>> &ControlEngine::presetOperations() {
    // Built on first use and then shared. The transparent `std::less<>` allows a lookup by
    // string_view without making a string.
    static const std::set<std::string, std::less<>> names{
        "save_preset", "load_preset", "update_preset", "clear_preset", "undo", "import_settings"};
    return names;
}

std::string ControlEngine::plural(std::int64_t count, std::string_view noun) {
    const std::string number = std::to_string(count);
    if (count == 1) {
        return number + " " + std::string(noun);
    }
    // A final y after a consonant turns into "ies": "entry" gives "entries", while "key", with a
    // vowel before its y, gives "keys". The length test comes first because a noun of one letter
    // has no letter before its last.
    constexpr std::string_view vowels = "aeiou";
    if (noun.size() >= 2 && noun.back() == 'y' &&
        vowels.find(noun[noun.size() - 2]) == std::string_view::npos) {
        return number + " " + std::string(noun.substr(0, noun.size() - 1)) + "ies";
    }
    return number + " " + std::string(noun) + "s";
}

std::string ControlEngine::tryAgainHint() const {
    return style_.value() == CallStyle::tool ? "Call get_state and try again."
                                             : "Run radozov state and try again.";
}

ControlResult ControlEngine::execute(std::string_view operation, const JSONObject &arguments,
                                     DockSettings &settings, const ControlContext &context,
                                     const ArgumentTexts &texts) {
    const OperationSpec *spec = OperationTable::find(operation);
    if (spec == nullptr) {
        // The name is the caller's text, so it is shortened once and that form serves both as the
        // result's operation and in the message.
        const std::string shown = TextFold::shown(operation, shownNameLimit);
        return ControlResult(shown, unknownOperation(shown));
    }
    // ControlError is caught first so that its own code and hint reach the caller; any other
    // exception becomes internal_error. When `perform` works on a copy, a throw leaves `settings`
    // untouched, because they are replaced only in its last step.
    try {
        return perform(*spec, arguments, settings, context, texts);
    } catch (const ControlError &error) {
        return ControlResult(spec->name, error);
    } catch (const std::exception &error) {
        return ControlResult(spec->name,
                             ControlError(ControlErrorCode::internalError,
                                          std::string("Unexpected error: ") + error.what(),
                                          tryAgainHint()));
    } catch (...) {
        return ControlResult(spec->name,
                             ControlError(ControlErrorCode::internalError,
                                          "Unexpected error: an unknown error.", tryAgainHint()));
    }
}

// Runs before everything else in `perform` and for reads too, since a process in an inherited
// sandbox cannot reach the settings at all. Other kinds of sandbox evidence pass.
void ControlEngine::refuseForeignSandbox() {
    if (environment_->runtime().facts.sandboxEvidence != RuntimeFacts::SandboxEvidence::inherited) {
        return;
    }
    // Inside a sandbox the process's home is its container; without one there is none to name.
    std::string note;
    if (const std::optional<std::string> container = environment_->containerDirectory()) {
        note = " (container " + TextFold::shown(*container, shownFolderLimit) + ")";
    }
    throw ControlError(ControlErrorCode::foreignSandbox,
                       "This process was started by a program that runs in the App Sandbox and "
                       "inherited that sandbox" +
                           note + ". From there it cannot reach Moorlane's settings.",
                       "Start the command from Terminal or from an assistant that does not run in "
                       "the App Sandbox. Nothing was done.");
}

// Judged on the settings as they came in, before the handler runs, so a call cannot first switch
// changes on and then profit from it. The user's switch is tested before the context's refusal:
// when both apply, the switch is what gets reported.
void ControlEngine::refuseWrites(const OperationSpec &spec, const DockSettings &settings,
                                 const ControlContext &context) const {
    if (spec.effect == OperationSpec::Effect::read) {
        return;
    }
    if (!settings.assistantAccess) {
        throw ControlError(
            ControlErrorCode::disabledByUser,
            "Changes by assistants and the command line are switched off in Moorlane; " +
                style_.name(spec.name) + " was not carried out.",
            "Reading still works (" + style_.name("get_state") +
                "). Only the user can allow changes again: in the Moorlane settings window under "
                "\"AI & Automation\" (German: \"KI & Automation\"). Tell them that; there is no "
                "other way.",
            JSONObject{{"setting", "assistantAccess"}});
    }
    // The context brings a finished error, thrown as it is. For a read, `perform` puts the same
    // message and hint into a warning instead.
    if (context.writeRefusal) {
        throw *context.writeRefusal;
    }
}

ControlEngine::Outcome ControlEngine::run(const OperationSpec &spec, const Arguments &arguments,
                                          DockSettings &settings, const ControlContext &context,
                                          const DockSettings *start) {
    // The name was found in the operation table, so a missing handler means that the table and the
    // handler set disagree, not that the caller made a mistake.
    const OperationHandlers::Handler *handler = handlers_->find(spec.name);
    if (handler == nullptr) {
        throw ControlError(ControlErrorCode::internalError,
                           "Operation " + spec.name + " is listed but not implemented.",
                           "Report this.");
    }
    OperationCall call(arguments, settings, context, start);
    // The handler receives the engine as well, so its resolvers use the same environment and call
    // style as the rest of the call.
    return (*handler)(*this, call);
}

ReferenceResolver ControlEngine::makeResolver(const DockSettings &settings) const {
    return ReferenceResolver(settings, *environment_, style_, environment_->homeDirectory());
}

// Finds faults by normalising and seeing which parts would differ, then lets pass those that were
// there before. If `before` has a fault in part A and the result has faults in A and B, B is new
// and the call fails; with A alone it passes.
void ControlEngine::checkAgainstSettingsRules(DockSettings &settings,
                                              const DockSettings &before) const {
    // The known displays, which a file may hold by the ten thousand, are held to their own rule
    // where they are and set aside while the rest is normalised on a copy, which then holds no
    // copy of them.
    std::vector<std::string> faults;
    {
        // The destructor moves the displays back even when normalising throws, which keeps the
        // promise that `settings` come out as they went in. `settings` must stay declared before
        // `known`, whose initialiser reads it.
        struct SetAside {
            DockSettings &settings;
            TextMap known = std::move(settings.knownDisplays);
            ~SetAside() { settings.knownDisplays = std::move(known); }
        } aside{settings};
        // A moved-from container need not be empty, so it is cleared before the copy is taken.
        settings.knownDisplays.clear();
        DockSettings normalized = settings;
        normalized.normalize();
        faults = differingParts(settings, normalized);
    }
    // Must follow the block above, as the displays are back in place only now. The fault joins the
    // same list, so the test for inherited faults covers it too.
    if (!settings.knownDisplaysWithinRules()) {
        faults.emplace_back("knownDisplays");
    }
    // The usual case ends here, which spares copying and normalising `before` as well.
    if (faults.empty()) {
        return;
    }
    // A part that was outside the rules before the call may stay so: the call only inherits
    // it. A fault in any other part is the call's own.
    DockSettings normalizedBefore = before;
    normalizedBefore.normalize();
    const std::vector<std::string> inherited = differingParts(before, normalizedBefore);
    const bool allInherited = std::ranges::all_of(faults, [&](const std::string &part) {
        return std::ranges::find(inherited, part) != inherited.end();
    });
    if (allInherited) {
        return;
    }
    throw ControlError(
        ControlErrorCode::internalError,
        "The result does not satisfy the app's own settings rules and was not saved.",
        style_.value() == CallStyle::tool
            ? "Call get_state, check the limits in describe and try a smaller change."
            : "Run radozov state, check the limits in radozov describe and try a smaller change.");
}

ControlResult ControlEngine::perform(const OperationSpec &spec, const JSONObject &rawArguments,
                                     DockSettings &settings, const ControlContext &context,
                                     const ArgumentTexts &texts) {
    refuseForeignSandbox();
    refuseWrites(spec, settings, context);
    const Arguments arguments(spec, rawArguments, environment_->runtime(), style_, texts);
    // `dryRun` below can also be true for a read when the context says so, which is why the
    // answer's dry-run parts ask for `writes` too.
    const bool writes = spec.effect != OperationSpec::Effect::read;
    // The context's dry run (the command line's flag, the session's setting) wins without the
    // argument being looked at.
    const bool dryRun = context.dryRun || arguments.boolean("dry_run").value_or(false);

    // An operation that only reads gets the caller's settings, which it cannot change; one that
    // writes gets a copy, dropped when anything fails. A caller that keeps the settings as
    // loaded itself, and drops what it handed in when the call fails, has the operation work on
    // those: a near-limit document's copy costs as much as its encoding.
    std::optional<DockSettings> copy;
    if (writes && context.loaded == nullptr) {
        copy = settings;
    }
    // Either the copy or the caller's own object. The latter serves a read, and also a write whose
    // context keeps the loaded settings.
    DockSettings &working = copy ? *copy : settings;
    // The settings before the operation, which stay as they are until it has returned.
    const DockSettings &before = writes && context.loaded ? *context.loaded : settings;
    Outcome outcome = run(spec, arguments, working, context, &before);
    if (writes) {
        // No call may change the user's switch for changes by assistants and the command line.
        working.assistantAccess = before.assistantAccess;
    }
    // The access switch has been put back by now, so a handler that altered nothing else leaves
    // the call unchanged. Raw bytes count as a change even when the settings compare equal,
    // because they stand for a whole replacement file.
    const bool changed = (writes && !(working == before)) || outcome.rawBytes.has_value();
    // Called ahead of the rules check, so that the caller can prepare its commit while the check
    // runs. The call may still fail afterwards, so whatever this starts must be possible to drop.
    // Dry runs do not trigger it.
    if (changed && !dryRun && context.changing) {
        context.changing();
    }
    // Raw bytes are a real earlier file, which the application repairs when it reads it.
    if (changed && !outcome.rawBytes) {
        checkAgainstSettingsRules(working, before);
    }

    // The operation's own warnings stay first; the general ones are appended after them.
    std::vector<std::string> warnings = std::move(outcome.warnings);
    if (writes && changed) {
        if (!presetOperations().contains(spec.name)) {
            if (std::optional<std::string> warning = loadedPresetWarning(before, working, style_)) {
                warnings.push_back(std::move(*warning));
            }
        }
        if (!dryRun && environment_->appIsRunning() == false) {
            warnings.emplace_back(
                "Moorlane is not running; the change becomes visible when the app starts.");
        }
        // Asked of the settings after the operation: once `didInitialImport` is set there, the
        // first start has nothing left to announce.
        if (!working.didInitialImport && touchesFirstStart(before, working, context)) {
            warnings.push_back(firstStartWarning(environment_->runtime()));
        }
    }
    // Speaks of the commit the caller makes next, since the engine itself writes nothing. The
    // texts below take their tense from it.
    const bool saved = writes && changed && !dryRun;
    if (context.dropped > 0) {
        warnings.push_back(droppedWarning(context.dropped, saved));
    }
    if (!context.repairs.empty()) {
        warnings.push_back(repairsWarning(context.repairs, saved));
        // Repairs reach the file only with a save, so only then are they reported as changes;
        // otherwise the warning alone mentions them.
        if (saved) {
            addRepairsChanged(outcome.payload, context.repairs);
        }
    }
    // The SHA-256 of the file bytes this dry run was worked out from, so a caller can tell later
    // whether the file is still the same. The key is set even when there are no bytes, then with a
    // default JSONValue, and also when nothing would change.
    if (writes && dryRun) {
        outcome.payload.set("settings_fingerprint",
                            context.settingsBytes
                                ? JSONValue(Sha256::hex(Sha256::hash(*context.settingsBytes)))
                                : JSONValue());
    }
    // A read goes through despite the refusal, so the caller learns here, before trying, why a
    // change would fail.
    if (!writes && context.writeRefusal) {
        warnings.push_back("These settings can only be read right now: " +
                           context.writeRefusal->message + " " + context.writeRefusal->hint);
    }

    std::string summary = std::move(outcome.summary);
    // A dry run that would change nothing keeps its plain summary; the result's dry-run flag still
    // tells what it was.
    if (writes && dryRun && changed) {
        summary = "Dry run, nothing was saved. " + summary;
    }
    // The constructor takes what the JSON shows; the hand-over fields are set one by one after it.
    ControlResult result(spec.name, std::move(summary), changed, writes && dryRun,
                         std::move(warnings), std::move(outcome.payload));
    result.replacement = std::move(outcome.rawBytes);
    result.backupName = std::move(outcome.backupName);
    result.documentBytes = std::move(outcome.documentBytes);
    result.presetTargets = std::move(outcome.presetTargets);
    // The only place where a working copy reaches the caller, placed last so that a failure in any
    // step above leaves the caller's settings as they were. Without a copy there is nothing to
    // move: a write has already worked on `settings` directly.
    if (copy) {
        settings = std::move(*copy);
    }
    return result;
}

} // namespace moorlane

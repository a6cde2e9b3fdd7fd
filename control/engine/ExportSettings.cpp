// export_settings: the portable export document of the current settings, counted and handed over
// as bytes.
#include "control/engine/ControlEngine.h"
#include "control/engine/ProgramVersion.h"
#include "control/engine/TransferOperations.h"
#include "control/foundation/ControlError.h"
#include "core/icons/AppIconAssets.h"

#include <exception>

namespace moorlane {
namespace {

// The advice for internal errors, where the caller has nothing in the settings to mend. The other
// failures bring advice of their own.
std::string tryAgain(CallStyle style) {
    return style.value() == CallStyle::tool ? "Call get_state and try again."
                                            : "Run radozov state and try again.";
}

// Why the document cannot be built, as the caller can act on it.
ControlError buildFailure(const std::exception_ptr &failure, CallStyle style) {
    // Throws the stored exception again only to sort it by type. The handlers run from the
    // specific to the general, and the two special ones must stay ahead of std::exception, or
    // their own codes and advice could be lost to it. `failure` must hold an exception, as
    // rethrowing an empty pointer is undefined.
    try {
        std::rethrow_exception(failure);
    } catch (const SettingsExport::ImportError &error) {
        // Size is the one kind the caller can act on, so it becomes limit_reached and carries the
        // limit as a number too. Other kinds are reported as internal errors with their own text.
        if (error.kind() == SettingsExport::ImportError::Kind::tooLarge) {
            return ControlError(
                ControlErrorCode::limitReached,
                "The export would be larger than " + std::to_string(SettingsExport::maxFileSize) +
                    " bytes, the most the app reads.",
                "Remove items, docks or presets that are no longer needed.",
                JSONObject{{"allowed", JSONObject{{"max", static_cast<std::int64_t>(
                                                              SettingsExport::maxFileSize)}}}});
        }
        return ControlError(ControlErrorCode::internalError,
                            std::string("The export could not be built (") + error.what() + ").",
                            tryAgain(style));
    } catch (const AppIconAssetError &) {
        // The cause lies in the stored settings, so the advice is to replace the icon rather than
        // to try again.
        return ControlError(
            ControlErrorCode::settingsCorrupt,
            "An app's custom icon in the settings is missing or damaged, so nothing was exported.",
            "In Moorlane, open the dock's list in the settings. The app shows \"Icon can't be "
            "read\"; choose \"Use Standard Icon\" or a new icon for it, then export again.");
    } catch (const std::exception &error) {
        return ControlError(ControlErrorCode::internalError,
                            std::string("The export could not be built (") + error.what() + ").",
                            tryAgain(style));
    } catch (...) {
        // Catches what does not derive from std::exception, so that such a failure also reaches
        // the caller as a ControlError.
        return ControlError(ControlErrorCode::internalError,
                            "The export could not be built (an unknown error).", tryAgain(style));
    }
}

} // namespace

std::vector<ExportedDisplay>
TransferOperations::exportedDisplays(const DisplayDirectory &directory) {
    std::vector<ExportedDisplay> rows;
    for (const DisplayEntry &entry : directory.entries()) {
        // Rows are made for connected displays only, which is why `connected` can be set to true
        // below without a further test.
        if (!entry.isConnected) {
            continue;
        }
        ExportedDisplay row{.uuid = entry.uuid,
                            .name = entry.name,
                            .builtIn = entry.isBuiltIn,
                            .main = entry.isMain,
                            .connected = true};
        // Without a frame, position and size keep the defaults of ExportedDisplay.
        if (entry.frame) {
            row.x = entry.frame->x;
            row.y = entry.frame->y;
            row.width = entry.frame->width;
            row.height = entry.frame->height;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

OperationOutcome TransferOperations::exportSettings(ControlEngine &engine, OperationCall &call) {
    const CallStyle style = engine.style();
    ControlEnvironment &environment = engine.environment();
    const DockSettings &settings = call.settings();
    const ReferenceResolver resolver = engine.makeResolver(settings);
    // Evidence of any kind counts as sandboxed; only "none" makes the export say "standard".
    const bool sandboxed =
        environment.runtime().facts.sandboxEvidence != RuntimeFacts::SandboxEvidence::none;
    const SettingsExport exported = SettingsExport::make(
        settings, exportedDisplays(resolver.displays()), environment.homeDirectory(),
        environment.containerDirectory(), environment.containerLinks(), ProgramVersion::text(),
        sandboxed ? "sandbox" : "standard");

    Bytes bytes;
    try {
        bytes = exported.encoded();
    } catch (...) {
        // current_exception has to be called inside the handler, while the exception is still
        // being handled. buildFailure returns the error, and the throw happens here.
        throw buildFailure(std::current_exception(), style);
    }
    JSONValue document;
    try {
        // Parsed even when the caller did not ask for the document: this also checks that the
        // bytes are valid JSON before they are handed over.
        document = JSONValue::parse(bytes);
    } catch (const std::exception &) {
        throw ControlError(ControlErrorCode::internalError, "The export is not valid JSON.",
                           tryAgain(style));
    }
    // A missing argument means false, and the summary then tells how to get the document.
    const bool includeDocument = call.arguments().boolean("include_document").value_or(false);

    // The counts are taken from the export, not from the call's settings, so they describe the
    // document handed over.
    const auto docks = static_cast<std::int64_t>(exported.settings.docks.size());
    const std::int64_t items = itemCount(exported.settings);
    const auto presets = static_cast<std::int64_t>(exported.settings.presets.size());
    const auto size = static_cast<std::int64_t>(bytes.size());
    JSONValue::Array displays;
    for (const ExportedDisplay &display : exported.displays) {
        // The replacement name appears in this report only; the exported document keeps the empty
        // name.
        displays.emplace_back(JSONObject{
            {"name", display.name.empty() ? std::string("Unknown display") : display.name},
            {"uuid", display.uuid},
            {"connected", display.connected},
            {"docks", static_cast<std::int64_t>(exported.settings.docksOn(display.uuid).size())}});
    }
    // Must be read before `displays` is moved into the payload, since the array's size cannot be
    // relied on after that.
    const auto displayCount = static_cast<std::int64_t>(displays.size());

    OperationOutcome outcome;
    outcome.payload = JSONObject{{"format", std::string(SettingsExport::format)},
                                 {"format_version", SettingsExport::formatVersion},
                                 {"bytes", size},
                                 {"docks", docks},
                                 {"items", items},
                                 {"presets", presets},
                                 {"displays", JSONValue(std::move(displays))}};
    if (includeDocument) {
        outcome.payload.set("document", std::move(document));
    }
    outcome.summary = "The export holds " + ControlEngine::plural(docks, "dock") + ", " +
                      ControlEngine::plural(items, "item") + ", " +
                      ControlEngine::plural(presets, "preset") + " and " +
                      ControlEngine::plural(displayCount, "display") + " (" + std::to_string(size) +
                      " bytes).";
    if (!includeDocument) {
        outcome.summary += " Pass include_document=true for the document itself.";
    }
    // This is a warning and not a refusal: the export is still complete enough to hand over, but
    // displays can then be matched by name only.
    if (!resolver.displays().visibilityKnown()) {
        outcome.warnings.emplace_back(
            "No display is visible to this process; the export lists the displays by their "
            "remembered names only, without size and position, so another Mac can match them by "
            "name alone.");
    }
    // The bytes are handed over in either case, whether or not the payload holds the document.
    // They are moved last, after their size has been read for the payload and the summary.
    outcome.documentBytes = std::move(bytes);
    return outcome;
}

} // namespace moorlane

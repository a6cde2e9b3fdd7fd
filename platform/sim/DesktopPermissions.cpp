/*
 * Answers permission questions from the world's state and, where a prompt is due, from the script.
 * Prompts go through prompted(), which consults the script and logs the outcome; the caller then
 * writes a grant into the world, where later calls find it. A scripted automation answer comes
 * before the world's state and leaves that state alone.
 */
#include "platform/sim/DesktopPermissions.h"

namespace moorlane::platform::sim {

bool DesktopPermissions::prompted(const char *name, std::vector<std::string> arguments) {
    const ScriptEffect effect = desktop_->script().consult("permissions", name);
    // The script's "granted" counts only on a live desktop. Elsewhere the prompt is still logged,
    // with an empty result.
    const bool granted = desktop_->isLive() && effect.result == "granted";
    desktop_->log().record({"permissions", name, std::move(arguments), granted ? "granted" : ""});
    return granted;
}

// The state is read before the prompt and returned unchanged: when a prompt is granted, this call
// gives false and the next one true.
bool DesktopPermissions::accessibilityTrusted(bool prompt) {
    const bool trusted = desktop_->world()->accessibilityTrusted;
    if (prompt && !trusted && prompted("promptAccessibility", {})) {
        // The answer is still the state now: the grant comes later, as the system's does.
        desktop_->change([](DesktopWorld &world) { world.accessibilityTrusted = true; });
    }
    return trusted;
}

bool DesktopPermissions::screenCaptureGranted() const {
    return desktop_->world()->screenCaptureGranted;
}

// Unlike accessibilityTrusted(), a grant shows in this very call. Once granted, it returns before
// the prompt, so nothing more is logged.
bool DesktopPermissions::requestScreenCapture() {
    if (desktop_->world()->screenCaptureGranted) {
        return true;
    }
    if (!prompted("requestScreenCapture", {})) {
        return false;
    }
    desktop_->change([](DesktopWorld &world) { world.screenCaptureGranted = true; });
    return true;
}

AutomationStatus DesktopPermissions::automation(std::string_view bundleID, bool askIfNeeded) {
    const std::string target(bundleID);
    // A test picks the answer: "granted", "denied", "notDetermined" or "unknown".
    if (const std::optional<std::string> scripted =
            desktop_->script().consult("permissions", "automation").result) {
        if (*scripted == "granted") {
            return AutomationStatus::granted;
        }
        if (*scripted == "notDetermined") {
            return AutomationStatus::notDetermined;
        }
        if (*scripted == "unknown") {
            return AutomationStatus::unknown;
        }
        // Any other scripted word, "denied" among them, ends here.
        return AutomationStatus::denied;
    }
    if (desktop_->world()->automationGranted.contains(target)) {
        return AutomationStatus::granted;
    }
    // Without askIfNeeded nothing is prompted or logged, and a target not yet granted is denied.
    // The lambda holds target by reference, so change() has to run it before this method returns.
    if (askIfNeeded && prompted("promptAutomation", {target})) {
        desktop_->change(
            [&target](DesktopWorld &world) { world.automationGranted.insert(target); });
        return AutomationStatus::granted;
    }
    return AutomationStatus::denied;
}

bool DesktopPermissions::openSettingsPane(const Url &address) {
    const bool refused = desktop_->script().consult("permissions", "openSettingsPane").refuse;
    // Logged before the answer is given, so a refused request leaves a record too.
    desktop_->log().record(
        {"permissions", "openSettingsPane", {address.absoluteString()}, refused ? "refused" : ""});
    return !refused;
}

} // namespace moorlane::platform::sim

/*
 * Turns window previews on or off, and builds the text that explains the screen recording
 * permission before macOS asks for it. Switching on while that permission is what the environment
 * names goes through a confirmation request, whose action writes the setting and then asks; other
 * changes are written at once. The explanation is put together from looked-up strings, with the
 * product name replaced afterwards by whichever application must hold the permission.
 */
#include "Moorlane/settings/model/SettingsEditHistory.h"
#include "Moorlane/settings/model/SettingsMessages.h"
#include "Moorlane/settings/model/SettingsModelState.h"
#include "Moorlane/settings/model/SettingsPermissionAsking.h"
#include "Moorlane/support/AppEnvironment.h"
#include "Moorlane/support/PermissionNames.h"
#include "Moorlane/support/StringTables.h"
#include "core/environment/Capability.h"

#include <string_view>

namespace moorlane {

namespace {

// Every "Moorlane" becomes "Moorlane Helper" in one pass: an inserted name is never looked at
// again.
std::string namingHelper(std::string_view text) {
    constexpr std::string_view product = "Moorlane";
    std::string named;
    std::size_t from = 0;
    for (std::size_t at = text.find(product); at != std::string_view::npos;
         at = text.find(product, from)) {
        // Searching resumes behind the match in the source text, not in the result. For "quit
        // Moorlane and", the match is at 5, "quit " and the new name are appended, and from
        // becomes 13, leaving " and" for the final append.
        named.append(text.substr(from, at - from)).append("Moorlane Helper");
        from = at + product.size();
    }
    named.append(text.substr(from));
    return named;
}

// The step names the application that must hold the permission: the helper where it takes the
// pictures, else the product as the bundle names itself.
std::string holderNamed(const std::string &step) {
    if (AppEnvironment::current().source(Capability::windowPictures) == CapabilitySource::helper) {
        return namingHelper(step);
    }
    return PermissionNames::namingProduct(step);
}

} // namespace

std::string SettingsModelState::windowPreviewsExplanation() {
    const std::string permission = PermissionNames::title(Permission::screenRecording);
    std::string text = formatText(
        "To draw small pictures of the windows of other apps, macOS requires the permission "
        "“%@”. Moorlane uses it only for these previews: the pictures are made on this Mac, stay "
        "in memory for a short time, are never saved and never sent anywhere. Moorlane records "
        "no sound.",
        {permission});
    text += "\n\n";
    text += StringTables::lookup("What happens after “Continue”:");
    text += "\n";
    text += holderNamed(formatText("1. macOS asks once whether Moorlane may record the screen, "
                                   "and System Settings opens at “%@”.",
                                   {permission}));
    text += "\n";
    // The lookup key carries the plain product name, so the name is replaced only after the
    // lookup.
    text += holderNamed(StringTables::lookup("2. Turn on the switch next to “Moorlane” there."));
    text += "\n";
    text += holderNamed(
        StringTables::lookup("3. Come back to this window: the status changes to “Granted” by "
                             "itself. If it does not, quit Moorlane and open it again."));
    text += "\n\n";
    // macOS asks on behalf of the application, never of the helper.
    text += PermissionNames::namingProduct(StringTables::lookup(
        "From time to time macOS itself may ask whether Moorlane may keep this access; that "
        "question comes from macOS and cannot be turned off by Moorlane."));
    return text;
}

void SettingsModelState::setWindowPreviews(bool on) {
    // Captures nothing and takes the history as an argument, so the copy kept in the confirmation
    // action holds no reference to this state.
    const auto turn = [](SettingsEditHistory &history, bool value) {
        history.mutate(std::nullopt,
                       [value](DockSettings &settings) { settings.windowPreviews = value; });
    };
    const Availability pictures = environment_.usable(Capability::windowPictures);
    // Switching off never needs a confirmation, whatever the permission status.
    if (!on || pictures.permission() != Permission::screenRecording) {
        turn(history_, on);
        return;
    }
    // Nothing is written yet: unless the action runs, the setting keeps its old value.
    messages_.setConfirmation(ConfirmationRequest{
        .id = Uuid::random().text(),
        .title = StringTables::lookup("Show window previews?"),
        .message = windowPreviewsExplanation(),
        .confirmTitle = StringTables::lookup("Continue"),
        .isDestructive = false,
        .action = [weak = std::weak_ptr<SettingsModelState *>(self_), turn] {
            // The action is stored and runs later, so it holds a weak pointer instead of this and
            // does nothing if the lock fails.
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // The setting is written before the permission is requested and does not depend on the
            // answer, so previews stay switched on in the settings even if access is refused.
            turn((*self)->history_, true);
            SettingsPermissionAsking::askOrOpenSettings(Permission::screenRecording);
            // Asking may have ended the state (the window closed): read it again only while
            // it lives.
            if (const auto still = weak.lock()) {
                (*still)->refreshEnvironment();
            }
        }});
}

} // namespace moorlane

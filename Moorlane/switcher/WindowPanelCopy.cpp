/*
 * Turns a catalogue issue or a validation failure into one English sentence and hands it to
 * StringTables::lookup. The file-local functions choose a literal, and the public methods do the
 * lookup, so a literal is both the default wording and the lookup key: rewording it here also
 * changes the key that a translation must match. CatalogIssue has two tables because the same
 * issue reads differently as the result of an operation and as a limit of a snapshot. The switches
 * have no default branch, so a compiler that checks enum switches can point out an enumerator that
 * was added without a sentence.
 */
#include "Moorlane/switcher/WindowPanelCopy.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

namespace {

const char *issueText(CatalogIssue issue) {
    switch (issue) {
    case CatalogIssue::systemRefused:
        return "macOS refused the window operation.";
    case CatalogIssue::appEnded:
        return "The app is no longer running.";
    // A deadline, a missing response and cannotComplete share one sentence because none of them
    // tells whether the operation took effect.
    case CatalogIssue::appDeadline:
    case CatalogIssue::roundDeadline:
    case CatalogIssue::responseMissing:
    case CatalogIssue::cannotComplete:
        return "macOS did not confirm the window operation.";
    case CatalogIssue::unsupportedAction:
        return "This window does not support that operation.";
    // These share the general sentence after the switch. They are listed so that a new enumerator
    // is not silently swallowed with them.
    case CatalogIssue::unavailable:
    case CatalogIssue::invalidFrame:
    case CatalogIssue::ambiguousGeometry:
    case CatalogIssue::appLimit:
    case CatalogIssue::perAppWindowLimit:
    case CatalogIssue::totalWindowLimit:
    case CatalogIssue::metadataLimit:
    case CatalogIssue::locationChanged:
    case CatalogIssue::generationEnded:
    case CatalogIssue::invalidElement:
        break;
    }
    return "The window operation could not be confirmed.";
}

const char *validationText(WindowValidationFailure::Kind kind) {
    switch (kind) {
    // validation() reaches this case only for a failure without an issue; with one, issueText
    // supplies the sentence.
    case WindowValidationFailure::Kind::notConfirmed:
        break;
    case WindowValidationFailure::Kind::windowGone:
        return "The selected window is no longer available.";
    case WindowValidationFailure::Kind::processEnded:
        return "The app is no longer running.";
    case WindowValidationFailure::Kind::safetyEnded:
        return "Access to the window has ended.";
    case WindowValidationFailure::Kind::permissionMissing:
        return "Accessibility permission is required to switch windows.";
    case WindowValidationFailure::Kind::filterNotProven:
        return "The selected window no longer has a confirmed match for these filters.";
    case WindowValidationFailure::Kind::sourceBusy:
        return "The window source is busy. No switch was sent.";
    }
    return "The window operation could not be confirmed.";
}

// Describes what is missing from a snapshot, so the wording speaks of some windows or of the
// round. For example, appEnded is "An app ended during the snapshot." here but "The app is no
// longer running." in issueText.
const char *sourceIssueText(CatalogIssue issue) {
    switch (issue) {
    case CatalogIssue::unavailable:
        return "The window source is unavailable.";
    case CatalogIssue::systemRefused:
        return "macOS refused access to some windows.";
    case CatalogIssue::invalidFrame:
        return "Some windows have no valid position.";
    case CatalogIssue::ambiguousGeometry:
        return "Some window locations could not be matched uniquely.";
    case CatalogIssue::appEnded:
        return "An app ended during the snapshot.";
    case CatalogIssue::appLimit:
        return "The app limit for this round was reached.";
    case CatalogIssue::perAppWindowLimit:
        return "The window limit for an app was reached.";
    case CatalogIssue::totalWindowLimit:
        return "The total window limit was reached.";
    case CatalogIssue::metadataLimit:
        return "The metadata limit was reached.";
    case CatalogIssue::appDeadline:
        return "The time limit for reading an app was reached.";
    case CatalogIssue::roundDeadline:
        return "The time limit for the snapshot round was reached.";
    case CatalogIssue::responseMissing:
        return "A window source did not answer in time.";
    case CatalogIssue::locationChanged:
        return "Window locations changed during the snapshot.";
    case CatalogIssue::generationEnded:
        return "Access ended during the snapshot.";
    case CatalogIssue::invalidElement:
        return "A window was no longer available.";
    case CatalogIssue::unsupportedAction:
        return "A window does not support the requested action.";
    case CatalogIssue::cannotComplete:
        break;
    }
    return "macOS could not complete a window request.";
}

} // namespace

std::string WindowPanelCopy::issue(CatalogIssue issue) {
    return StringTables::lookup(issueText(issue));
}

// The kind decides the sentence, except for notConfirmed, where an attached issue is more precise.
// For example, notConfirmed with responseMissing gives "macOS did not confirm the window
// operation.", while windowGone gives its own sentence whatever its issue holds.
std::string WindowPanelCopy::validation(const WindowValidationFailure &failure) {
    if (failure.kind == WindowValidationFailure::Kind::notConfirmed) {
        // A notConfirmed without its issue says no more than that it was not confirmed.
        return failure.issue ? issue(*failure.issue)
                             : StringTables::lookup(validationText(failure.kind));
    }
    return StringTables::lookup(validationText(failure.kind));
}

std::string WindowPanelCopy::sourceIssue(CatalogIssue issue) {
    return StringTables::lookup(sourceIssueText(issue));
}

} // namespace moorlane

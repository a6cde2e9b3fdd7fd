/*
 * Turns a shortcut conflict into one sentence for the user, looked up in the string tables by its
 * English text.
 */
#include "Moorlane/settings/pages/WindowSwitcherCopy.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string WindowSwitcherCopy::conflict(WindowShortcutConflict conflict) {
    switch (conflict) {
    case WindowShortcutConflict::missingModifier:
        return StringTables::lookup("Use Command, Control or Option with another key.");
    case WindowShortcutConflict::modifierKey:
        return StringTables::lookup("Choose a key other than a modifier key.");
    case WindowShortcutConflict::appSwitcher:
        return StringTables::lookup("Command-Tab is reserved for the macOS app switcher.");
    case WindowShortcutConflict::voiceOver:
        return StringTables::lookup("Control-Option is reserved for VoiceOver.");
    case WindowShortcutConflict::existingDockShortcut:
        return StringTables::lookup("This shortcut is reserved for Moorlane.");
    case WindowShortcutConflict::invalidKey:
        return StringTables::lookup("This stored shortcut is invalid.");
    }
    // A value outside the listed cases gets the text of invalidKey, so the caller has a sentence
    // to show in that case too. The switch has no default, which lets a compiler that warns about
    // unhandled enumerators point at a newly added one.
    return StringTables::lookup("This stored shortcut is invalid.");
}

} // namespace moorlane

/*
 * Inserts the toast's text into the looked-up hint as an argument, so a percent sign in it stays
 * literal.
 */
#include "Moorlane/support/SettingsToast.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

std::string SettingsToast::spoken() const {
    switch (action) {
    case Action::undo:
        return formatText("%@ Press Command-Z to undo.", {text});
    case Action::redo:
        return formatText("%@ Press Shift-Command-Z to redo.", {text});
    case Action::none:
        break;
    }
    return text;
}

} // namespace moorlane

/*
 * Fills looked-up sentences with paths, counts and names, and gives the refusal exception its
 * text. Most sentences use numbered placeholders, so a translation may reorder them while the
 * argument lists stay as they are. Words that name a command, such as the one for undoing, are
 * looked up separately and inserted, so a sentence quotes the command's own translation. Nothing
 * is stored between calls.
 */
#include "Moorlane/tiles/TabCopy.h"

#include "Moorlane/support/StringTables.h"

namespace moorlane {

namespace {

// Shared by the three messages about unusable or unmovable settings, so that they all quote the
// command alike.
std::string exportWord() { return StringTables::lookup("Export…"); }

} // namespace

const char *TabCommandRefusal::what() const noexcept {
    // The pointer for a read-only refusal leads into this object's own string: it is valid only as
    // long as the exception lives, so copy the text to keep it beyond the handler.
    return kind_ == Kind::readOnly ? reason_.c_str() : "The dock shows the macOS Dock's items.";
}

std::string TabCopy::laterSchema(std::string_view path, std::int64_t version) {
    // The number in a placeholder is the argument's place in the list, counted from 1: version 7
    // is the second argument and fills “%2$d”.
    return formatText("The settings in “%1$@” were written by a newer version of Moorlane (tabs "
                      "schema %2$d). This version changes nothing in them. To keep a copy of the "
                      "file exactly as it is, choose “%3$@” in the settings window.",
                      {path, static_cast<long long>(version), exportWord()});
}

std::string TabCopy::migrated(std::string_view to, std::string_view from) {
    // The new file comes first and the older one second. Both are plain text views, so swapped
    // arguments would compile and tell the user the opposite.
    return formatText("Your settings now live in “%1$@”. The older file “%2$@” stays exactly as "
                      "it was; changes an older version of Moorlane makes there are not taken "
                      "over.",
                      {to, from});
}

std::string TabCopy::recovery(std::string_view path, std::string_view reason) {
    // No full stop follows the reason's placeholder, so the reason has to bring its own; without
    // one it runs into the next sentence.
    return formatText("The settings in “%1$@” cannot be used, so Moorlane changes nothing and only "
                      "shows what it can read. Reason: %2$@ To keep a copy of the file exactly as "
                      "it is, choose “%3$@” in the settings window.",
                      {path, reason, exportWord()});
}

std::string TabCopy::tooLarge(std::string_view path, std::int64_t bytes) {
    // Here the byte count is argument 1 and the path argument 2, the reverse of the parameter
    // order. The path is the destination of the move, not the older file.
    return formatText(
        "Your settings would become larger than Moorlane can store (%1$d bytes) when "
        "they move to “%2$@”. Nothing was moved and nothing is changed; the older "
        "file stays as it is. To keep a copy of it exactly as it is, choose “%3$@” in "
        "the settings window.",
        {static_cast<long long>(bytes), path, exportWord()});
}

std::string TabCopy::position(std::int64_t position, std::int64_t count) {
    // Numbers are printed as given, so the position has to count from 1: a zero-based index would
    // announce the first of five tabs as “Tab 0 of 5.”
    return formatText("Tab %1$d of %2$d.",
                      {static_cast<long long>(position), static_cast<long long>(count)});
}

std::string TabCopy::colorName(TabColor color) {
    switch (color) {
    case TabColor::red:
        return StringTables::lookup("Red");
    case TabColor::orange:
        return StringTables::lookup("Orange");
    case TabColor::yellow:
        return StringTables::lookup("Yellow");
    case TabColor::green:
        return StringTables::lookup("Green");
    case TabColor::mint:
        return StringTables::lookup("Mint");
    case TabColor::teal:
        return StringTables::lookup("Teal");
    case TabColor::cyan:
        return StringTables::lookup("Cyan");
    case TabColor::blue:
        return StringTables::lookup("Blue");
    case TabColor::indigo:
        return StringTables::lookup("Indigo");
    case TabColor::purple:
        return StringTables::lookup("Purple");
    case TabColor::pink:
        return StringTables::lookup("Pink");
    case TabColor::brown:
        return StringTables::lookup("Brown");
    case TabColor::gray:
        return StringTables::lookup("Gray");
    }
    return {};
}

std::string TabCopy::runningState(RunningAppsChoice choice, bool general) {
    // On and off decide for the tab alone and ignore the global option. Only inherit leaves the
    // switch and reads it: inherit with general true gives the sentence that running apps are
    // shown, as set for all docks.
    switch (choice) {
    case RunningAppsChoice::on:
        return StringTables::lookup("Running apps are shown in this tab.");
    case RunningAppsChoice::off:
        return StringTables::lookup("Running apps are hidden in this tab.");
    case RunningAppsChoice::inherit:
        break;
    }
    return general ? StringTables::lookup("Running apps are shown, as set for all docks.")
                   : StringTables::lookup("Running apps are hidden, as set for all docks.");
}

std::string TabCopy::removeMessage(std::string_view name, std::int64_t entries) {
    // The count stands behind a colon, so the same sentence reads correctly for 0, 1 or 5 items
    // and needs no plural forms.
    return formatText("Items in “%1$@”: %2$d. They leave this dock with the tab; no file is "
                      "deleted. Right afterwards, “%3$@” takes it back.",
                      {name, static_cast<long long>(entries), StringTables::lookup("Undo")});
}

std::string TabCopy::removePrimaryMessage(std::string_view name, std::string_view successor,
                                          std::int64_t entries) {
    // The removed tab is argument 1 and its successor argument 2; the count moves to third place,
    // unlike in the shorter message, where it is second.
    return formatText(
        "“%1$@” is the main tab of this list: commands without a tab name use it. "
        "Afterwards “%2$@” takes this role. Items in the tab: %3$d; no file is "
        "deleted. Right afterwards, “%4$@” takes it back.",
        {name, successor, static_cast<long long>(entries), StringTables::lookup("Undo")});
}

std::string TabCopy::replacedArrangement() {
    return formatText("The settings were replaced in the meantime – by a preset, an import, “%@” "
                      "or another program – so nothing was changed. Try again.",
                      {StringTables::lookup("Undo")});
}

std::string TabCopy::title(TabStripVisibility visibility) {
    switch (visibility) {
    case TabStripVisibility::always:
        return StringTables::lookup("Always");
    case TabStripVisibility::onDemand:
        return StringTables::lookup("When needed");
    case TabStripVisibility::never:
        return StringTables::lookup("Never");
    }
    return {};
}

} // namespace moorlane

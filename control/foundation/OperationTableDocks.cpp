// Entries 1 to 7 of the operation table: reading the state, the displays and the docks, and
// adding, changing and removing docks.
#include "control/foundation/OperationTable.h"
#include "control/foundation/internal/OperationEntries.h"
#include "core/settings/DockSettings.h"

namespace moorlane::internal {

// Builds the specs of the seven operations that read the state, the displays and the docks or
// change docks, and returns them in table order. Ranges, choice words and description texts come
// first as constants; the entries then combine them with the word lists and the dry_run parameter
// of OperationTable. Texts used by both add_dock and update_dock are written once, and an entry
// appends a sentence where its meaning differs. Nothing here asks for all(), names() or find(),
// since the table they stand on is still being put together while this runs.
std::vector<OperationSpec> stateAndDockOperations() {
    using Kind = ParameterSpec::Kind;
    using Effect = OperationSpec::Effect;

    // The bounds come from DockSettings, so the range offered to callers follows the one in the
    // settings instead of repeating its numbers. add_dock and update_dock share it but differ on
    // empty input: add_dock takes a plain number and leaving it out means the shared size, while
    // update_dock also takes null, because there leaving it out means "no change" and going back
    // to the shared size needs a value of its own. The example of update_dock passes 64, so new
    // bounds have to keep 64 inside.
    const NumberRange iconSizes{DockSettings::iconSizeRange.lower,
                                DockSettings::iconSizeRange.upper};
    // A choice of three words, not a boolean like enabled or swap, because a dock can be on, off
    // or without a setting of its own. "default" has to be a real word: update_dock changes only
    // what is passed, so leaving autohide out there keeps the present setting and could not bring
    // a dock back to the option. For example, a dock set to "off" follows the option autohide
    // again after autohide=default. Both dock entries take this list, and the text in autohide
    // explains the same three words.
    const std::vector<std::string> autohideChoices{"default", "on", "off"};
    // Serves two entries: add_dock shows it as it is, and update_dock puts "Move the dock to this
    // display. " in front, so it has to read as a full sentence in both places. It is a
    // std::string because that join needs one; two bare literals cannot be added with +. The
    // pieces of a literal are joined without a gap, hence the space at the end of each piece that
    // continues. The index form relies on the fixed display order described in list_displays: 2
    // stays the same display when another one sleeps.
    const std::string displayReference =
        "Display reference: alias from get_state (e.g. \"studio\", \"built-in\"), \"main\", an "
        "unambiguous part of the name, the UUID, or the 1-based index from get_state (2 or \"2\").";
    // Reaches update_dock and remove_dock through the dock parameter below. The form
    // "<display>/<edge>" names at most one dock because an edge of a display holds at most one.
    // The short form depends on the number of docks: "studio" is enough while that display has one
    // dock, but with docks at top and bottom it has to be "studio/top" or "studio/bottom". A
    // reference of this form follows the position, so after the example of update_dock moves
    // "studio/bottom" to the left edge, the same dock is "studio/left".
    const std::string dockReference =
        "Dock reference: \"<display>/<edge>\" (e.g. \"studio/top\"), the dock id, or just the "
        "display (alias, name or index) when it has exactly one dock.";
    // The accepted words come from OperationTable::fullScreenChoices(), while their meanings are
    // spelled out by hand here, so a behaviour added to or renamed in that list needs its
    // explanation changed in this text as well. add_dock appends " Omit for default."; update_dock
    // must not, because leaving the parameter out there means the dock keeps what it has. To drop
    // a dock's own behaviour in an update the caller passes "default", after which the option
    // fullScreenBehavior decides again.
    const std::string fullScreen =
        "What this dock does while an app is in full screen on its display: hide (gone until full "
        "screen ends), reveal (hidden, slides in when the pointer touches its edge, like the macOS "
        "Dock), show (stays visible), makeRoom (the full-screen window leaves full screen and "
        "fills the display up to the dock; needs the Accessibility permission, not possible inside "
        "the App Sandbox), or default (follow the option fullScreenBehavior).";
    // Explains the three words of autohideChoices and has to stay in step with them. As with
    // fullScreen, the sentence about leaving it out is added in add_dock alone, since in
    // update_dock a missing value changes nothing. The setting is separate from full_screen: a
    // dock can be "off" here, so always visible on the desktop, and still be "hide" there, so gone
    // while an app is in full screen.
    const std::string autohide =
        "Automatic hiding of this dock: on (slides out of view, comes back when the pointer "
        "touches its edge), off (always visible), or default (follow the option autohide).";
    // Begins with a space because it is appended straight after the last sentence of another text.
    // It goes into the sandboxText of the content parameter in add_dock and update_dock, not into
    // the plain text, since "In this edition" would be wrong outside the sandbox. "Such a dock"
    // refers back to a dock with content macos_dock, so the note makes sense only behind a text
    // that has introduced that word. The mode parameter goes without it: mirrored and individual
    // cannot select the macOS Dock.
    const std::string connectOnceNote =
        " In this edition the app reads the macOS Dock only after the user has connected it once "
        "in the settings window (Docks, \"What does this dock show?\"); until then such a dock "
        "shows the shared list.";

    // First parameter of update_dock and remove_dock, which act on a dock that already exists.
    // add_dock names a place by display and edge instead, and set_mode_for_all needs no dock
    // because it addresses them all. The name "dock" is repeated as text in the positionals and
    // the examples of both entries, so renaming it here means changing it there too; the compiler
    // does not connect them. Designated initializers have to follow the order in which
    // ParameterSpec declares its members, and members left out take their defaults.
    const ParameterSpec dock{
        .name = "dock", .kind = Kind::reference(), .required = true, .text = dockReference};

    // The order of the arguments is the order of the entries, so a new one goes where it should
    // appear in the table. The three reads take no parameters; the four that change something end
    // with dryRun(). The idempotent flag tells whether repeating a call leaves the same result:
    // adding a dock at studio/top twice fails the second time with edge_occupied, and a removed
    // dock is no longer there to remove, so both are false. Setting the same values or the same
    // mode again changes nothing more, so those are true.
    return movedIntoList(
        OperationSpec{
            .name = "get_state",
            .title = "Get state",
            .brief = "Everything at once: displays, docks, lists, options.",
            .text =
                "Read everything at once: the displays (each with a short alias such as \"studio\" "
                "or \"built-in\"), where the macOS Dock is, every dock (id, reference, display, "
                "edge, alignment, enabled, content, mode, icon size, automatic hiding, item names, "
                "and shown: false with not_shown_because for known obstacles, otherwise true when "
                "display visibility is known, else null), the shared item list, the current value "
                "of every option, the three preset slots (presets), the keyboard shortcut "
                "(shortcuts), and assistant_access (false = the user has switched off changes from "
                "here). system_dock says where the macOS Dock is visible, on which display it "
                "lives (home_display) and at which edge (home_edge, with edge_source: "
                "macos_setting, seen, systemDockEdgeChoice or assumed). settings_file is the "
                "location as given, effective_settings_file the file in use, legacy_source_file an "
                "older settings file beside it (left as it is) and migration_pending whether its "
                "migration still waits for the first change. shared_tabs lists the tabs of the "
                "shared list; every dock names the tab it shows (active_tab_id) and its stored "
                "selections, while its items stay those of the primary tab, which a call through "
                "the dock addresses without tab. Call this first; all other operations take the "
                "aliases and dock references it returns.",
            .effect = Effect::read,
            .idempotent = true,
            .cli = {.path = {"state"}},
            .example = {"What docks do I have?", {}, "radozov state"},
        },
        OperationSpec{
            .name = "list_displays",
            .title = "List displays",
            .brief = "The displays with alias, size, position, docks and free edges.",
            .text =
                "List the displays: index, alias, name, UUID, whether main / built-in / connected "
                "/ asleep, frame in points (origin top-left of the main display, y grows "
                "downward), position relative to the main display, the edge the macOS Dock "
                "occupies there (system_dock_edge) and whether the macOS Dock lives on it "
                "(system_dock_home), the docks on it and its free edges. Displays seen earlier but "
                "not connected now are listed too. The order is fixed (built-in first, then by "
                "name), so an index keeps its meaning when a display sleeps or is unplugged.",
            .effect = Effect::read,
            .idempotent = true,
            .cli = {.path = {"displays"}},
            .example = {"Which monitors can you see?", {}, "radozov displays"},
        },
        OperationSpec{
            .name = "list_docks",
            .title = "List docks",
            .brief = "Every dock with mode, icon size and items.",
            .text = "List every dock with id, reference (\"<display>/<edge>\"), display, edge, "
                    "alignment, enabled, content (macos_dock = shows exactly the macOS Dock and is "
                    "read-only here, shared = the shared list, own = its own list), mode (the "
                    "older name: mirrored = shared, individual = own, macos_dock for a dock that "
                    "shows the macOS Dock), effective icon size, full-screen behavior and "
                    "automatic hiding (each with whether it is the dock's own setting), item "
                    "names, and shown (false with not_shown_because when it is switched off, its "
                    "display is not connected, the macOS Dock is at its edge, or the app is not "
                    "running; otherwise true when display visibility is known, else null; "
                    "full-screen Spaces and automatic hiding are not observed).",
            .effect = Effect::read,
            .idempotent = true,
            .cli = {.path = {"docks"}, .aliases = {{"dock", "list"}}},
            .example = {"Show my docks.", {}, "radozov docks"},
        },
        OperationSpec{
            .name = "add_dock",
            .title = "Add dock",
            .brief = "Create a dock at one edge of one display.",
            .text = "Create a dock at one edge of one display. Fails with edge_occupied (naming "
                    "the existing dock) when that edge already has a dock: each edge of a display "
                    "holds at most one. A new dock is mirrored (shows the shared list) unless "
                    "content or mode says otherwise; content macos_dock makes it show exactly the "
                    "macOS Dock (read-only here). When the user names what the new dock should "
                    "hold (\"a dock with just Safari and Mail\"), pass items: the dock then is "
                    "individual with exactly that list, and the shared list stays as it is.",
            .parameters =
                {ParameterSpec{.name = "display",
                               .kind = Kind::reference(),
                               .required = true,
                               .text = displayReference},
                 ParameterSpec{.name = "edge",
                               .kind = Kind::choice(OperationTable::edges()),
                               .required = true,
                               .text = "Screen edge the dock sits at."},
                 ParameterSpec{
                     .name = "content",
                     .kind = Kind::choice(OperationTable::contents()),
                     .text = "What the dock shows: macos_dock = exactly the macOS Dock, updated "
                             "when it changes, read-only here; shared (default) = the shared list; "
                             "own = its own list, starting as a copy of the shared list. mode is "
                             "the older name for shared (mirrored) and own (individual).",
                     .sandboxText =
                         std::string(
                             "What the dock shows: macos_dock = exactly the macOS Dock, updated "
                             "when it changes, read-only here; shared (default) = the shared list; "
                             "own = its own list, starting as a copy of the shared list. mode is "
                             "the older name for shared (mirrored) and own (individual).") +
                         connectOnceNote},
                 ParameterSpec{.name = "mode",
                               .kind = Kind::choice(OperationTable::modes()),
                               .text = "mirrored (default) = shows the shared list; individual = "
                                       "own list, starting as a copy of the shared list."},
                 ParameterSpec{.name = "items",
                               .kind = Kind::stringList(),
                               .text = "Give the new dock its own list with exactly these items, "
                                       "e.g. [\"Safari\", \"Mail\"]; same entries as in set_items. "
                                       "Makes the dock individual.",
                               .sandboxText =
                                   "Give the new dock its own list with exactly these items, e.g. "
                                   "[\"Safari\", \"Mail\"]: app names, bundle ids or app paths, "
                                   "\"separator\", \"trash\". Makes the dock individual."},
                 ParameterSpec{.name = "icon_size",
                               .kind = Kind::number(iconSizes),
                               .text = "Own icon size in whole points for this dock. Omit to use "
                                       "the shared size (option iconSize).",
                               .flags = {"size"}},
                 ParameterSpec{.name = "alignment",
                               .kind = Kind::choice(OperationTable::alignments()),
                               .text = "Where the bar sits along its edge: start (left or top), "
                                       "center (default) or end."},
                 ParameterSpec{.name = "full_screen",
                               .kind = Kind::choice(OperationTable::fullScreenChoices()),
                               .text = fullScreen + " Omit for default."},
                 ParameterSpec{.name = "autohide",
                               .kind = Kind::choice(autohideChoices),
                               .text = autohide + " Omit for default."},
                 OperationTable::dryRun()},
            .effect = Effect::write,
            .idempotent = false,
            .cli = {.path = {"dock", "add"}, .positionals = {"display", "edge"}},
            .example = {"Put a dock at the top of my Studio Display.",
                        {{"display", "studio"}, {"edge", "top"}},
                        "radozov dock add --display studio --edge top"},
        },
        OperationSpec{
            .name = "update_dock",
            .title = "Update dock",
            .brief = "Move, align, switch on or off, change content, icon size, hiding or "
                     "full-screen behavior of one dock.",
            .text = "Change one dock: move it to another display or edge, align it, switch it on "
                    "or off, choose what it shows (content), give it an own icon size, let it hide "
                    "automatically, or set what it does while an app is in full screen on its "
                    "display. Pass only what should change. Moving onto an occupied edge fails "
                    "with edge_occupied unless swap=true, which exchanges the two docks.",
            .parameters =
                {dock,
                 ParameterSpec{.name = "display",
                               .kind = Kind::reference(),
                               .text = "Move the dock to this display. " + displayReference},
                 ParameterSpec{.name = "edge",
                               .kind = Kind::choice(OperationTable::edges()),
                               .text = "Move the dock to this edge."},
                 ParameterSpec{.name = "alignment",
                               .kind = Kind::choice(OperationTable::alignments()),
                               .text = "start (left or top), center or end."},
                 ParameterSpec{
                     .name = "enabled",
                     .kind = Kind::boolean(),
                     .text = "false hides the dock without deleting it; true shows it again."},
                 ParameterSpec{
                     .name = "content",
                     .kind = Kind::choice(OperationTable::contents()),
                     .text = "What the dock shows: macos_dock = exactly the macOS Dock, read-only "
                             "here (its own list is kept for later); shared = the shared list; own "
                             "= its own list (a list it had before comes back; otherwise it starts "
                             "as a copy of what it showed: the macOS Dock where this process can "
                             "read it, else the shared list).",
                     .sandboxText = "What the dock shows: macos_dock = exactly the macOS Dock, "
                                    "read-only here (its own list is kept for later); shared = the "
                                    "shared list; own = its own list (a list it had before comes "
                                    "back; otherwise it starts as a copy of the shared list)." +
                                    connectOnceNote},
                 ParameterSpec{
                     .name = "mode",
                     .kind = Kind::choice(OperationTable::modes()),
                     .text = "mirrored = show the shared list; individual = own list (first switch "
                             "copies the shared list, a list the dock had before is kept)."},
                 ParameterSpec{.name = "icon_size",
                               .kind = Kind::numberOrNull(iconSizes),
                               .text = "Own icon size in whole points, or null to go back to the "
                                       "shared size (option iconSize).",
                               .flags = {"size"}},
                 ParameterSpec{.name = "full_screen",
                               .kind = Kind::choice(OperationTable::fullScreenChoices()),
                               .text = fullScreen},
                 ParameterSpec{
                     .name = "autohide", .kind = Kind::choice(autohideChoices), .text = autohide},
                 ParameterSpec{
                     .name = "swap",
                     .kind = Kind::boolean(),
                     .text = "true = if the target edge has a dock, the two exchange places."},
                 OperationTable::dryRun()},
            .effect = Effect::write,
            .idempotent = true,
            .cli = {.path = {"dock", "update"}, .positionals = {"dock"}},
            .example = {"Move the Studio Display dock to the left edge and make its icons 64.",
                        {{"dock", "studio/bottom"}, {"edge", "left"}, {"icon_size", 64}},
                        "radozov dock update studio/bottom --edge left --size 64"},
        },
        OperationSpec{
            .name = "remove_dock",
            .title = "Remove dock",
            .brief = "Delete one dock (and its own item list).",
            .text = "Delete one dock. Its own item list is deleted with it (the shared list is not "
                    "touched). Ask the user before calling this. The result contains the removed "
                    "dock with its full item list, and undo brings it back. To hide a dock without "
                    "losing anything use update_dock with enabled=false.",
            .parameters = {dock, OperationTable::dryRun()},
            .effect = Effect::destructive,
            .idempotent = false,
            .cli = {.path = {"dock", "remove"}, .positionals = {"dock"}},
            .example = {"Remove the dock on the Dell monitor.",
                        {{"dock", "dell/bottom"}},
                        "radozov dock remove dell/bottom"},
        },
        OperationSpec{
            .name = "set_mode_for_all",
            .title = "Set mode for all docks",
            .brief = "Make every dock mirrored or individual.",
            .text = "Switch every dock at once, docks that show the macOS Dock included: mirrored "
                    "= all docks show the shared list (their own lists are kept but no longer "
                    "shown; if the shared list is empty, every dock is empty then); individual = "
                    "every dock gets its own list (a dock switching for the first time starts with "
                    "a copy of the shared list). For a single dock use update_dock with content.",
            .parameters = {ParameterSpec{.name = "mode",
                                         .kind = Kind::choice(OperationTable::modes()),
                                         .required = true,
                                         .text = "mirrored or individual."},
                           OperationTable::dryRun()},
            .effect = Effect::write,
            .idempotent = true,
            .cli = {.path = {"mode"}, .positionals = {"mode"}},
            .example = {"Show the same apps on every monitor.",
                        {{"mode", "mirrored"}},
                        "radozov mode mirrored"},
        });
}

} // namespace moorlane::internal

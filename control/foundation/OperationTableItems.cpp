// Entries 8 to 14 of the operation table: listing and changing the items of one list (the
// shared list or a dock's own), each bound to one tab of it.
#include "control/foundation/OperationTable.h"
#include "control/foundation/internal/OperationEntries.h"

namespace moorlane::internal {

// Builds the specs of the seven operations on item lists, from list_items to copy_items, and
// returns them in table order. Text fragments and a small text builder come first, are wrapped
// into parameters where several entries need the same one, and end up in the entries. Two versions
// of the dock parameter separate changes that may go through a mirrored dock from those refused
// when they would reach several docks. The entries work on one tab through tabParameter(), except
// copy_items, which names a tab on both sides. Where an example depends on earlier contents,
// exampleSetup holds the call that creates them.
std::vector<OperationSpec> itemOperations() {
    using Kind = ParameterSpec::Kind;
    using Effect = OperationSpec::Effect;

    // "default" is not a third direction but leaves the direction to the sort key: names and kinds
    // run A to Z, dates newest first. The example of update_item depends on this. It passes
    // sort=date_added without an order and still promises "newest first", which holds because the
    // order is then default. A folder can be put back to that behaviour only by a word of its own,
    // as leaving the parameter out of update_item is not a choice of direction. add_item and
    // update_item both use this list.
    const std::vector<std::string> orderChoices{"default", "ascending", "descending"};
    // add_item inside and outside the sandbox differs in what it can add and warn about.
    const auto addItemText = [](const char *what, const char *folders, const char *widgets,
                                const char *warnedAbout) {
        // Starts with std::string(what) because the sum needs a std::string on the left; a char
        // pointer plus a literal does not compile. The chain then runs left to right, with each
        // piece bringing its own spacing: folders and widgets start with a space and end with a
        // full stop, while warnedAbout is a bare clause that follows "when " and gets its ending
        // here. The builder is called twice in add_item, for text and sandboxText, so an edit to
        // the fixed sentences changes both. The arguments must not be null, as std::string cannot
        // be built from a null pointer.
        return std::string(what) +
               " Apps: give the name (\"Safari\"), bundle id (\"com.apple.Safari\") or path." +
               folders +
               " A group (several apps behind one icon): pass kind group, a name and the apps as "
               "members. A spacer (an empty gap): pass kind spacer and, if wanted, a size." +
               widgets +
               " For a separator or the Trash pass kind and no target. Adding to a mirrored dock "
               "changes the shared list, so it appears in every mirrored dock. An item that is "
               "already in the list is not added twice (a group counts by its name); with a "
               "position it is moved there, and nothing else about it changes: use update_item "
               "for that. A warning names the full path when " +
               warnedAbout + ": pass it on before the user clicks the item.";
    };
    // For entries where going through a mirrored dock is allowed although it reaches further than
    // the dock named. If studio/top and built-in/bottom both show the shared list, adding Safari
    // through "studio/top" puts it in both docks. The text says so in advance, because the call is
    // not refused. list_items appends a default of "shared" and uses it in an optional parameter;
    // add_item, update_item and move_item take it through listDock. It ends with a full stop so
    // that the default can follow as a sentence.
    const std::string listReference =
        "Which list: a dock reference (\"<display>/<edge>\", dock id, or a display with one dock) "
        "or \"shared\" for the list all mirrored docks show. A mirrored dock stands for the shared "
        "list, so a change through it reaches every mirrored dock. A dock that shows the macOS "
        "Dock is read-only (macos_dock_read_only).";
    // The stricter counterpart of listReference, for remove_item and set_items, where a change
    // meant for one monitor would take items away on others. With two docks showing the shared
    // list, naming either of them is refused with shared_list_affected; with a single one the call
    // goes through, as no other dock is touched. "shared" states the wide meaning openly and is
    // accepted in both cases. copy_items is destructive too but does not use this text: its target
    // dock stands for the dock's own list, even while it is mirrored.
    const std::string individualListReference =
        "Which list: \"shared\" for the list all mirrored docks show, or the reference of an "
        "individual dock (\"<display>/<edge>\", dock id, or a display with one dock). A mirrored "
        "dock is refused with shared_list_affected while more than one dock shows the shared list: "
        "say \"shared\" when all of them are meant, or make the dock individual first. A dock that "
        "shows the macOS Dock is read-only (macos_dock_read_only).";
    // Stricter than the display reference of the dock operations, which takes an unambiguous part
    // of a name. Here "Saf" selects nothing, so remove_item cannot hit an item the caller did not
    // spell out. Digits in a text are tried against the names first: with an app called "2048" in
    // the list, "2048" is that app, while "3" is the third item as long as nothing is named "3".
    // An index describes the list at the time of the call, so after item 1 is removed the former
    // item 2 answers to 1.
    const std::string itemReference =
        "Item reference: the full name (e.g. \"Safari\", or the name of a group), bundle id, path, "
        "item id, \"trash\" / \"separator\" / \"spacer\", or the 1-based index (3 or \"3\"). A "
        "part of a name selects nothing. A text of digits is the index unless an item has exactly "
        "that name.";
    // Used by add_item, which appends where an item goes without a position, and by move_item,
    // where the position is required and no default exists. A number is the place the item has
    // afterwards, counted from 1, not the gap it is inserted into. From the list Mail, Safari,
    // moving Mail to 2 gives Safari, Mail; "after:Safari" gives the same, and that is the case the
    // example of move_item sets up. The command line calls it --at when adding and --to when
    // moving, besides --position.
    const std::string position =
        "Where in the list: a 1-based number (1 or \"1\"), \"start\", \"end\", \"before:<item>\" "
        "or \"after:<item>\" (item = full name, bundle id, path or index).";
    // Applies to folders and groups, and automatic means something different for the two: a folder
    // switches between fan and grid by how much it holds, a group shows a grid. This is also why
    // style has no needs entry in add_item while sort, order and icon require
    // Capability::itemsByPath. Those three describe folders alone, but a style is still useful for
    // a group where folders cannot be added. add_item appends the default; update_item shows the
    // text bare because a style left out stays as it is.
    const std::string style =
        "For a folder or a group. How it opens on a click: automatic (a folder fans out while it "
        "holds few items and shows a grid otherwise; a group shows a grid), fan, grid, list, or "
        "menu (a plain menu).";
    // In add_item the parameter built from this needs Capability::itemsByPath, since a sort key
    // has no use where folders cannot be added. In update_item the same parameter has no such
    // condition: a folder the user dragged in is already in the list and can be sorted there. The
    // words repeat those of OperationTable::sortKeys(), so a new key has to be described here and
    // also in the text of order, which says which way each sort of key runs by default.
    const std::string sort = "How the content of a folder is sorted: name, date_added, "
                             "date_modified, date_created or kind.";
    // Names its own default, so add_item and update_item both use it unchanged, unlike the
    // fragments that get a " Default:" sentence when adding. The last sentence warns of a side
    // effect: a folder sorted by name and descending that is updated with sort=date_added alone
    // loses its descending order and shows the newest first by default. To have a fixed direction
    // after changing the key, the caller passes sort and order in the same call.
    const std::string order =
        "Sort direction of a folder: ascending, descending, or default (names and kinds A to Z, "
        "dates newest first). Changing sort without order goes back to default.";
    // Concerns folders alone. The picture of a group is set by the separate symbol parameter of
    // update_item, and list_items reports the two apart as well, icon for a folder and symbol for
    // a group. add_item appends folder as the default and, as with sort and order, asks for
    // Capability::itemsByPath; update_item does neither, because it works on a folder that is
    // already in the list and leaves out what was not passed.
    const std::string icon = "What the icon of a folder shows in the dock: folder (the folder's "
                             "own icon) or stack (the icons of its first items, stacked).";
    // The widths are relative to the icon size, so they change with it: at 64 points small is 32
    // and large is 64, while flexible has no fixed width and takes what remains of the screen
    // edge. add_item appends small as the default; update_item uses the text as it is. The same
    // sizes appear inside the entries of set_items as "spacer:large" and "spacer:flexible",
    // written out in both its text and its sandboxText, so a new size has to be added there
    // besides spacerSizes().
    const std::string spacerSize =
        "Width of a spacer: small (half an icon), large (one icon) or flexible (takes the room "
        "that is left, which makes the bar as long as its screen edge).";

    // Taken by add_item, update_item and move_item. The dock is required so that a change always
    // says which list it means; list_items has an optional variant of its own, because reading the
    // shared list by default does no harm. On the command line these three take it as --dock,
    // since their positionals belong to the target, the item or the position. In list_items the
    // dock is itself the positional, as in "item list built-in".
    const ParameterSpec listDock{
        .name = "dock", .kind = Kind::reference(), .required = true, .text = listReference};
    // Differs from listDock in the text alone; name, kind and required are the same, so callers
    // pass it in the same way. Exchanging the two therefore compiles without complaint but tells
    // the caller the wrong rule about mirrored docks. It belongs to remove_item and set_items, and
    // their examples name "shared", the form that is accepted however many docks show that list.
    const ParameterSpec individualListDock{.name = "dock",
                                           .kind = Kind::reference(),
                                           .required = true,
                                           .text = individualListReference};
    // Names an item that is already in the list, for update_item, remove_item and move_item.
    // add_item has target instead, which describes something still to be looked up by name, bundle
    // id or path. In the shortcuts of add_item an empty value {} marks the argument that receives
    // the word after the flag: "--folder ~/Downloads" fills target with the path and sets kind to
    // folder, whereas "--trash" has no {} and sets kind alone.
    const ParameterSpec item{
        .name = "item", .kind = Kind::reference(), .required = true, .text = itemReference};

    // Effect and idempotent answer different questions. set_items and copy_items are destructive
    // because they replace a list, yet idempotent because a second identical call finds the list
    // as it should be. add_item is idempotent as an item already present is not added twice.
    // update_item and remove_item are not, since an index can mean another item the next time:
    // with members Safari, Mail, Notes, remove_members of 1 leaves Mail, Notes, and the same call
    // again leaves Notes. The order of the arguments is the order in the table.
    return movedIntoList(
        OperationSpec{
            .name = "list_items",
            .title = "List items",
            .brief = "The items of the shared list or of one dock.",
            .text =
                "List the items of one list with index, id, kind (app, folder, file, group, "
                "separator, spacer, trash, widget, link, action), name, bundle id and path. A "
                "folder also shows style, sort, order, icon and color; a group shows style, "
                "symbol, color and its members (each with index, kind, name, bundle id, path); a "
                "spacer shows size; a widget shows widget (clock, date, calendar, weather, "
                "battery, cpu, memory, codex, claude or shelf); a link shows url; an action shows "
                "action and, for audio device selection, device_uid. An app that lies outside the "
                "usual application folders carries outside_application_folders, a file whose "
                "opening runs something carries runs_when_opened. Without dock the shared list is "
                "returned. A list can have several tabs: tabs lists them all, tab names the one "
                "listed (without the argument tab its primary tab, whatever a display shows), and "
                "tab_shown_by the docks that show exactly that tab right now.",
            .parameters = {ParameterSpec{.name = "dock",
                                         .kind = Kind::reference(),
                                         .text = listReference + " Default: \"shared\"."},
                           OperationTable::tabParameter()},
            .effect = Effect::read,
            .idempotent = true,
            .cli = {.path = {"item", "list"}, .aliases = {{"items"}}, .positionals = {"dock"}},
            .example = {"What is in the laptop dock?",
                        {{"dock", "built-in"}},
                        "radozov item list built-in"},
        },
        OperationSpec{
            .name = "add_item",
            .title = "Add item",
            .brief = "Add an app, folder, file, group, separator, spacer or the Trash to a list.",
            .text = addItemText(
                "Add an app, folder, file, group, separator, spacer, widget or the Trash to a "
                "list.",
                " Folders and files: give the path (\"~/Downloads\"); a folder can get style, "
                "sort, order and icon.",
                " A widget (a live tile: clock, date, calendar, weather, battery, cpu, memory, "
                "codex, claude or shelf): pass widget.",
                "the target or a member is a script or program, or an app outside the usual "
                "application folders"),
            .sandboxText = addItemText(
                "Add an app, a group of apps, a separator, a spacer or the Trash to a list.",
                " Folders and files cannot be added from here: the app sandbox only grants access "
                "to what the user hands over, so the user drags them onto a dock.",
                " Widgets are not offered here yet: they have not been verified inside the App "
                "Sandbox.",
                "the app lies outside the usual application folders"),
            .parameters =
                {listDock,
                 ParameterSpec{
                     .name = "target",
                     .kind = Kind::string(),
                     .text = "App name, bundle id or path; for folders and files the path. Omit "
                             "for kind=separator, spacer, group, widget and trash (the words "
                             "\"trash\", \"separator\" and \"spacer\" as target mean the same, "
                             "\"widget:clock\" the clock widget).",
                     .sandboxText =
                         "App name, bundle id or path of the app. Omit for kind=separator, spacer, "
                         "group, widget and trash (the words \"trash\", \"separator\" and "
                         "\"spacer\" as target mean the same, \"widget:clock\" the clock widget)."},
                 ParameterSpec{.name = "kind",
                               .kind = Kind::choice({"app", "folder", "file", "separator", "spacer",
                                                     "group", "trash", "widget"}),
                               .text = "Needed only for separator, spacer, group and trash (a "
                                       "widget is given by widget alone). With a target it is a "
                                       "check: the call fails when the target is of another kind."},
                 ParameterSpec{.name = "name",
                               .kind = Kind::string(),
                               .text = "Name of a group, e.g. \"Office\". Needed for kind=group; a "
                                       "name without target and kind means a group too."},
                 ParameterSpec{.name = "members",
                               .kind = Kind::stringList(),
                               .text = "Members of a group, in order: app names, bundle ids or "
                                       "paths; also paths of folders and files. May be empty.",
                               .sandboxText = "Members of a group, in order: app names, bundle ids "
                                              "or app paths. May be empty."},
                 ParameterSpec{.name = "size",
                               .kind = Kind::choice(OperationTable::spacerSizes()),
                               .text = spacerSize + " Default: small."},
                 ParameterSpec{
                     .name = "widget",
                     .kind = Kind::choice(OperationTable::widgets()),
                     .text =
                         "A widget: clock (the time), date (weekday and day of the month), "
                         "calendar (month view without private events), weather (choose a city in "
                         "the app), battery (charge of the built-in battery), cpu (processor "
                         "load), memory (memory in use), codex or claude (share used of the Codex "
                         "or Claude Code usage limit), bluetoothBattery (connected Bluetooth input "
                         "device batteries), gpu (highest reported GPU load), timer (session "
                         "countdown), ipAddress (local addresses; hidden until explicitly enabled "
                         "in the app, no external lookup), shelf (files dropped on it stay at "
                         "hand; it keeps references, no copies). Enough on its own: a widget "
                         "without kind and target adds that widget."},
                 ParameterSpec{.name = "style",
                               .kind = Kind::choice(OperationTable::stackStyles()),
                               .text = style + " Default: automatic."},
                 ParameterSpec{.name = "sort",
                               .kind = Kind::choice(OperationTable::sortKeys()),
                               .text = sort + " Default: name.",
                               .needs = Capability::itemsByPath},
                 ParameterSpec{.name = "order",
                               .kind = Kind::choice(orderChoices),
                               .text = order,
                               .needs = Capability::itemsByPath},
                 ParameterSpec{.name = "icon",
                               .kind = Kind::choice(OperationTable::tileIcons()),
                               .text = icon + " Default: folder.",
                               .needs = Capability::itemsByPath},
                 ParameterSpec{.name = "position",
                               .kind = Kind::position(),
                               .text = position +
                                       " Default: apps and groups go after the last app, "
                                       "everything else to the end but before the Trash.",
                               .flags = {"at"}},
                 OperationTable::tabParameter(), OperationTable::dryRun()},
            .effect = Effect::write,
            .idempotent = true,
            .cli = {.path = {"item", "add"},
                    .positionals = {"target"},
                    .shortcuts = {{"app", {{"target", {}}, {"kind", "app"}}},
                                  {"folder", {{"target", {}}, {"kind", "folder"}}},
                                  {"file", {{"target", {}}, {"kind", "file"}}},
                                  {"path", {{"target", {}}}},
                                  {"separator", {{"kind", "separator"}}},
                                  {"spacer", {{"kind", "spacer"}}},
                                  {"group", {{"name", {}}, {"kind", "group"}}},
                                  {"trash", {{"kind", "trash"}}}}},
            .example = {"Put Safari first in all my docks.",
                        {{"dock", "shared"}, {"target", "Safari"}, {"position", "start"}},
                        "radozov item add --dock shared --app Safari --position start"},
        },
        OperationSpec{
            .name = "update_item",
            .title = "Update item",
            .brief = "Change how a folder or group opens, its color, a group's name, icon or "
                     "members, or a spacer's size.",
            .text =
                "Change one item that is already in a list. A folder: how it opens (style), how "
                "its content is sorted (sort, order), what its icon shows (icon) and its color. A "
                "group: its name, its style, its icon (symbol), its color and its members (members "
                "replaces them all; add_members and remove_members change some of them). A spacer: "
                "its size. Pass only what should change. Apps, files, separators, widgets and the "
                "Trash have nothing to change here. A member is named like an item: full name, "
                "bundle id, path, or its index inside the group.",
            .parameters =
                {listDock, item,
                 ParameterSpec{.name = "style",
                               .kind = Kind::choice(OperationTable::stackStyles()),
                               .text = style},
                 ParameterSpec{.name = "sort",
                               .kind = Kind::choice(OperationTable::sortKeys()),
                               .text = sort},
                 ParameterSpec{.name = "order", .kind = Kind::choice(orderChoices), .text = order},
                 ParameterSpec{.name = "icon",
                               .kind = Kind::choice(OperationTable::tileIcons()),
                               .text = icon},
                 ParameterSpec{.name = "color",
                               .kind = Kind::choice(OperationTable::colors()),
                               .text =
                                   "A light tint of the icon of a folder or a group (it stays "
                                   "see-through; the apps in a group stay fully visible): red, "
                                   "orange, yellow, green, teal, blue, purple, pink – the system "
                                   "colours, which follow light and dark mode – or none."},
                 ParameterSpec{.name = "size",
                               .kind = Kind::choice(OperationTable::spacerSizes()),
                               .text = spacerSize},
                 ParameterSpec{
                     .name = "name", .kind = Kind::string(), .text = "New name of a group."},
                 ParameterSpec{.name = "symbol",
                               .kind = Kind::string(),
                               .text = "Icon of a group: the name of an SF Symbol (lower-case "
                                       "letters, digits and dots, e.g. \"briefcase\"), or "
                                       "\"default\" for the icon made from its first members."},
                 ParameterSpec{
                     .name = "members",
                     .kind = Kind::stringList(),
                     .text = "Replace the members of a group with exactly these, in order: app "
                             "names, bundle ids or paths; also paths of folders and files. "
                             "Members that stay keep their identity.",
                     .sandboxText =
                         "Replace the members of a group with exactly these, in order: app "
                         "names, bundle ids or app paths, or the path of a folder or file that "
                         "already is a member. Members that stay keep their identity."},
                 ParameterSpec{
                     .name = "add_members",
                     .kind = Kind::stringList(),
                     .text = "Add these to the end of a group's members (app names, bundle ids "
                             "or paths; also paths of folders and files); one that already is a "
                             "member stays where it is.",
                     .sandboxText =
                         "Add these to the end of a group's members (app names, bundle ids or "
                         "app paths); one that already is a member stays where it is."},
                 ParameterSpec{.name = "remove_members",
                               .kind = Kind::stringList(),
                               .text = "Take these out of a group: each by full name, bundle "
                                       "id, path, or index inside the group."},
                 OperationTable::tabParameter(), OperationTable::dryRun()},
            .effect = Effect::write,
            .idempotent = false,
            .cli = {.path = {"item", "update"}, .positionals = {"item"}},
            .example =
                {"Open the Downloads folder as a grid, newest first, in all my docks.",
                 {{"dock", "shared"},
                  {"item", "Downloads"},
                  {"style", "grid"},
                  {"sort", "date_added"}},
                 "radozov item update --dock shared Downloads --style grid --sort date_added"},
            .exampleSetup = {{"add_item", {{"dock", "shared"}, {"target", "~/Downloads"}}}},
        },
        OperationSpec{
            .name = "remove_item",
            .title = "Remove item",
            .brief = "Remove one item from a list.",
            .text = "Remove one item from a list. The item is named exactly (full name, bundle id, "
                    "path) or by its index; a part of a name removes nothing. To remove it from "
                    "every mirrored dock name the list \"shared\"; for one monitor only, first "
                    "make that dock individual. The result contains the removed item (a group with "
                    "all its members).",
            .parameters = {individualListDock, item, OperationTable::tabParameter(),
                           OperationTable::dryRun()},
            .effect = Effect::destructive,
            .idempotent = false,
            .cli = {.path = {"item", "remove"}, .positionals = {"item"}},
            .example = {"Take Mail out of all my docks.",
                        {{"dock", "shared"}, {"item", "Mail"}},
                        "radozov item remove --dock shared Mail"},
            // What the example stands on, so that it runs as written on a new machine too.
            .exampleSetup = {{"add_item", {{"dock", "shared"}, {"target", "Mail"}}}},
        },
        OperationSpec{
            .name = "move_item",
            .title = "Move item",
            .brief = "Move one item to another position in its list.",
            .text = "Move one item to another position in the same list. A number is the position "
                    "the item has afterwards (1 = first).",
            .parameters = {listDock, item,
                           ParameterSpec{.name = "position",
                                         .kind = Kind::position(),
                                         .required = true,
                                         .text = position,
                                         .flags = {"to"}},
                           OperationTable::tabParameter(), OperationTable::dryRun()},
            .effect = Effect::write,
            .idempotent = true,
            .cli = {.path = {"item", "move"}, .positionals = {"item", "position"}},
            .example = {"Move Mail right after Safari.",
                        {{"dock", "shared"}, {"item", "Mail"}, {"position", "after:Safari"}},
                        "radozov item move --dock shared Mail --position after:Safari"},
            .exampleSetup = {{"set_items",
                              {{"dock", "shared"},
                               {"items", JSONValue::strings({"Mail", "Safari"})}}}},
        },
        OperationSpec{
            .name = "set_items",
            .title = "Set items",
            .brief = "Replace a whole list with exactly the given items.",
            .text =
                "Replace a whole list in one call: the list then holds exactly the given items in "
                "the given order. Each entry is an app name, bundle id or path, a folder or file "
                "path, the words \"separator\", \"trash\" or \"spacer\" (also \"spacer:large\", "
                "\"spacer:flexible\"), or \"group:<name>\" for a group that already is in the list "
                "(it stays with its members; a new group is made with add_item). Use this when the "
                "user names the complete list (\"just Safari and Mail\"). For every mirrored dock "
                "name the list \"shared\". For one monitor only, first call update_dock with "
                "mode=individual for that dock, then set_items (for a new dock: add_dock with "
                "items). Items that stay keep their identity (a folder keeps how it opens and "
                "sorts). The result contains the previous list.",
            .sandboxText =
                "Replace a whole list in one call: the list then holds exactly the given items in "
                "the given order. Each entry is an app name, bundle id or app path, the path of a "
                "folder or file that is already in the list, the words \"separator\", \"trash\" or "
                "\"spacer\" (also \"spacer:large\", \"spacer:flexible\"), or \"group:<name>\" for "
                "a group that already is in the list (it stays with its members; a new group is "
                "made with add_item). Use this when the user names the complete list (\"just "
                "Safari and Mail\"). For every mirrored dock name the list \"shared\". For one "
                "monitor only, first call update_dock with mode=individual for that dock, then "
                "set_items (for a new dock: add_dock with items). Items that stay keep their "
                "identity. The result contains the previous list.",
            .parameters = {individualListDock,
                           ParameterSpec{.name = "items",
                                         .kind = Kind::stringList(),
                                         .required = true,
                                         .text =
                                             "The new list in order, e.g. [\"Safari\", \"Mail\", "
                                             "\"separator\", \"~/Downloads\", \"trash\"].",
                                         .sandboxText = "The new list in order, e.g. [\"Safari\", "
                                                        "\"Mail\", \"separator\", \"trash\"]."},
                           OperationTable::tabParameter(), OperationTable::dryRun()},
            .effect = Effect::destructive,
            .idempotent = true,
            .cli = {.path = {"item", "set"}, .variadic = "items"},
            .example = {"Show only Safari and Mail on every monitor.",
                        {{"dock", "shared"}, {"items", JSONValue::Array{"Safari", "Mail"}}},
                        "radozov item set --dock shared Safari Mail"},
        },
        OperationSpec{
            .name = "copy_items",
            .title = "Copy items",
            .brief = "Copy one list over another (dock to shared, shared to dock, dock to dock).",
            .text =
                "Copy a whole list over another one: from a dock's own list to the shared list "
                "(\"use this dock everywhere\"), from the shared list to a dock's own list "
                "(\"reset this dock\"), or from one dock's own list to another's. Groups are "
                "copied with their members, folders with how they open and sort; the copies get "
                "new ids. The target list is replaced; the result contains what it held before. "
                "Exactly one tab is copied over exactly one tab: the primary tab of each list, or "
                "the tabs named by from_tab and to_tab (from_tab and to_tab in the result name "
                "them). Other tabs, the mirror mode and what a display shows stay as they are; a "
                "dock without an own list yet gets one with exactly the copied tab.",
            .parameters =
                {ParameterSpec{.name = "from",
                               .kind = Kind::reference(),
                               .required = true,
                               .text = "Source list: a dock reference or \"shared\". A dock that "
                                       "shows the macOS Dock stands for the items of the macOS "
                                       "Dock (\"copy from the macOS Dock\"); it has no from_tab."},
                 ParameterSpec{.name = "to",
                               .kind = Kind::reference(),
                               .required = true,
                               .text =
                                   "Target list: a dock reference or \"shared\". A dock here means "
                                   "its own list, even while it is mirrored; a dock that shows the "
                                   "macOS Dock is refused with macos_dock_read_only."},
                 ParameterSpec{.name = "from_tab",
                               .kind = Kind::string(),
                               .text = "Which tab of the source list: its id or exact "
                                       "name. Default: its primary tab."},
                 ParameterSpec{.name = "to_tab",
                               .kind = Kind::string(),
                               .text = "Which tab of the target list: its id or exact name. "
                                       "Default: its primary tab; a dock without an own list "
                                       "yet takes no to_tab (its first tab is created)."},
                 OperationTable::dryRun()},
            .effect = Effect::destructive,
            .idempotent = true,
            .cli = {.path = {"item", "copy"}},
            .example = {"Use the laptop dock's apps on all monitors.",
                        {{"from", "built-in"}, {"to", "shared"}},
                        "radozov item copy --from built-in --to shared"},
            .exampleSetup = {{"update_dock", {{"dock", "built-in"}, {"mode", "individual"}}}},
        });
}

} // namespace moorlane::internal

/*
 * Compares the text that TextRenderer makes of control results with complete expected strings, so
 * that spacing, dashes and line ends all count. Many cases pass an operation name and a JSON
 * payload to rendered(), which parses the payload, wraps it in a successful ControlResult and
 * returns what render() makes of it. The operation name selects the layout and the payload fills
 * it. The tests for errors and notes build their results themselves, and those for cells and
 * columns call text() and table() directly. The tests share only constants, so none depends on
 * another having run. twoDocks and dockTable belong together: a change to one needs the matching
 * change in the other.
 */
#include "control/cli/TextRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Lines = std::vector<std::string>;

// Puts a newline between lines but none after the last, which is why callers add "\n" themselves
// before appending a further block. An empty string in the list becomes a blank line, as between
// the sections of the state report.
std::string joined(const Lines &lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The parentheses matter: without them the "+" would belong to the "\n" branch alone and
        // the first line would be lost. {"a", "b"} gives "a", then "\nb".
        text += (i == 0 ? "" : "\n") + lines[i];
    }
    return text;
}

// The text of a successful result of the operation with this payload (JSON text).
std::string rendered(const std::string &operation, const std::string &payload,
                     const std::string &summary = "Done.") {
    // The payload has to be the text of a JSON object, because the result of objectValue() is
    // dereferenced unchecked. The parsed value is a temporary that lives until the end of this
    // statement, long enough for render() to finish. The empty braces are the notes, so no "Note:"
    // line appears in these results.
    return TextRenderer::render(ControlResult(operation, summary, false, false, {},
                                              *JSONValue::parse(payload).objectValue()));
}

// The two docks differ on purpose: the first has its own icon size, an id longer than eight
// characters and items given both as an object and as a plain string; the second has no
// "icon_size_own", a short id and no items. The text must end in its closing brace, since the
// state test cuts off that one character to add more keys.
const std::string twoDocks = R"({"docks":[
    {"ref":"studio/bottom","mode":"individual","icon_size":48,"icon_size_own":true,
     "alignment":"center","enabled":true,"shown":null,"id":"0A1B2C3D-4E5F",
     "items":[{"name":"Safari"},"Mail"]},
    {"ref":"main/left","mode":"mirrored","icon_size":64,"alignment":"start","enabled":false,
     "shown":null,"id":"abc","items":[]}]})";
// What twoDocks looks like as a table, used by the dock, state and import tests. The size without
// "icon_size_own" is marked "(shared)", and a null "shown" becomes "?" and brings the footnote. A
// column is as wide as its widest cell or heading, plus two spaces.
const Lines dockTable = {
    "  DOCK           MODE        ICON SIZE    ALIGNMENT  ENABLED  SHOWN  ID        ITEMS",
    "  studio/bottom  individual  48 (own)     center     yes      ?      0A1B2C3D  Safari, Mail",
    "  main/left      mirrored    64 (shared)  start      no       ?      abc       (empty)",
    "  SHOWN ?: display visibility is unknown to this process."};

TEST(TextRenderer, TablesAlignByCharactersAndPrintNothingWithoutRows) {
    // Without rows even the column titles are left out. The state report shows the effect: a
    // section with nothing to list ends at its heading.
    EXPECT_TRUE(TextRenderer::table({"A", "B"}, {}).empty());
    // "e" with a combining accent and a flag are one character each; the last column is never
    // filled, so no line ends in a space.
    const Lines lines =
        TextRenderer::table({"NAME", "X", "LAST"}, {{"Cafe\u0301", "\U0001F1EB\U0001F1F7", "a"},
                                                    {"wider name", "", "the longest cell of all"}});
    // The first column is 10 wide because of "wider name". "Cafe" with its accent counts as 4, so
    // 6 spaces of filling and 2 of separation follow; counting its 6 bytes would leave the row two
    // short. The empty middle cell still takes its width of 1, which makes 5 spaces before the
    // last cell.
    EXPECT_EQ(lines, (Lines{"  NAME        X  LAST", "  Cafe\u0301        \U0001F1EB\U0001F1F7  a",
                            "  wider name     the longest cell of all"}));
    // The third argument replaces the usual indent of two spaces. When the last cell is empty, the
    // filling and separator before it go too, so the row is "> a".
    EXPECT_EQ(TextRenderer::table({"K", "V"}, {{"a", ""}}, "> "), (Lines{"> K  V", "> a"}));
}

TEST(TextRenderer, WritesEachKindOfValue) {
    const JSONValue value = JSONValue::parse(
        R"({"t":true,"f":false,"n":null,"i":64,"d":1.5,"s":"a\u200bb","l":["x","y"],
            "nested":[["a",1],[null]],"o":{"k":"v"}})");
    // A key that is absent gives a null pointer rather than a JSON null, and text() is expected to
    // tell the two apart: "–" for null, an empty string for a missing value.
    const auto text = [&](const char *key) { return TextRenderer::text(value[key]); };
    EXPECT_EQ(text("t"), "yes");
    EXPECT_EQ(text("f"), "no");
    EXPECT_EQ(text("n"), "–");
    EXPECT_EQ(text("i"), "64");
    EXPECT_EQ(text("d"), "1.5");
    EXPECT_EQ(text("s"), "a\\u200bb");
    EXPECT_EQ(text("l"), "x, y");
    // Lists inside lists are flattened into one, and their elements follow the same rules as
    // single values: [["a",1],[null]] becomes "a, 1, –".
    EXPECT_EQ(text("nested"), "a, 1, –");
    // An object has no wording of its own and is written as compact JSON, where strings keep their
    // quotes.
    EXPECT_EQ(text("o"), "{\"k\":\"v\"}");
    EXPECT_EQ(text("missing"), "");
}

TEST(TextRenderer, ErrorsHaveTheirCodeAHintLineAndCandidatesWhenThereAreAny) {
    const ControlError found(ControlErrorCode::dockNotFound, "No dock \"Work\u202e\".",
                             "Run radozov docks.",
                             JSONObject{{"candidates", JSONValue::strings({"Work 2", "Works"})}});
    EXPECT_EQ(TextRenderer::renderError(found),
              "Error (dock_not_found): No dock \"Work\\u202e\".\nHint: Run radozov docks.\n"
              "Candidates: Work 2, Works");
    // No candidates, an empty list and a string in place of a list all have to leave out the
    // "Candidates:" line.
    for (const JSONObject &details :
         {JSONObject{}, JSONObject{{"candidates", JSONValue(JSONValue::Array{})}},
          JSONObject{{"candidates", "Work 2"}}}) {
        // The hint line stays even when the hint is empty, so the expected text ends in "Hint: "
        // with its space.
        EXPECT_EQ(TextRenderer::renderError(
                      ControlError(ControlErrorCode::conflict, "Changed meanwhile.", "", details)),
                  "Error (conflict): Changed meanwhile.\nHint: ");
    }
    // A failed result prints its error alone, whatever its payload.
    ControlResult failed("list_docks", found);
    // This payload would print a dock table under list_docks if the result were a success, so the
    // comparison below shows that the error takes precedence over it.
    failed.payload = *JSONValue::parse(twoDocks).objectValue();
    EXPECT_EQ(TextRenderer::render(failed), TextRenderer::renderError(found));
}

TEST(TextRenderer, HeadsEveryResultWithTheSummaryAndItsNotes) {
    ControlResult result("remove_dock", "Removed\u0007 the dock.", true, false,
                         {"The shared list stays.", "Tab\tname"}, JSONObject{{"docks", 1}});
    EXPECT_EQ(TextRenderer::render(result), "Removed\\u0007 the dock.\nNote: The shared list "
                                            "stays.\nNote: Tab\\u0009name");
    // An empty list, a value of the wrong type, a missing key and an unknown operation all fall
    // back to the summary alone, with no heading and no error. In the last case the payload does
    // hold docks, which shows that the operation decides whether a table is printed.
    EXPECT_EQ(rendered("list_displays", R"({"displays":[]})"), "Done.");
    EXPECT_EQ(rendered("list_docks", R"({"docks":"not a list"})"), "Done.");
    EXPECT_EQ(rendered("add_dock", "{}"), "Done.");
    EXPECT_EQ(rendered("no_such_operation", twoDocks), "Done.");
}

TEST(TextRenderer, DockTablesCutIdsAndAddTheVisibilityFootnoteOnce) {
    // Ids are cut to their first eight characters, so "0A1B2C3D-4E5F" prints as "0A1B2C3D" while
    // "abc" stays whole. Both docks have a null "shown", yet the footnote comes once, after the
    // last row.
    EXPECT_EQ(rendered("list_docks", twoDocks), joined(Lines{"Done."}) + "\n" + joined(dockTable));
    EXPECT_EQ(rendered("set_mode_for_all", twoDocks), rendered("list_docks", twoDocks));
    // One dock under "dock"; a missing "shown" prints "?" without the footnote.
    EXPECT_EQ(rendered("update_dock", R"({"dock":{"ref":"a","shown":true,"id":"12345678",
                                                   "items":["x"]}})"),
              "Done.\n"
              "  DOCK  MODE  ICON SIZE  ALIGNMENT  ENABLED  SHOWN  ID        ITEMS\n"
              "  a            (shared)                      yes    12345678  x");
    // With nearly everything missing, the mode and alignment stay blank, but the size still says
    // "(shared)" and the items "(empty)". The ID column shrinks to its heading because no id needs
    // more room.
    EXPECT_EQ(rendered("add_dock", R"({"dock":{"ref":"a"}})"),
              "Done.\n"
              "  DOCK  MODE  ICON SIZE  ALIGNMENT  ENABLED  SHOWN  ID  ITEMS\n"
              "  a            (shared)                      ?          (empty)");
}

TEST(TextRenderer, ItemTablesAddDetailAndNoteColumnsOnlyWhenUsed) {
    // The folder does have a style, sort, order and icon, but "automatic", "name", "ascending" and
    // "folder" are not worth a mention. No row has a detail or a note, so both columns disappear
    // and PATH comes last.
    EXPECT_EQ(rendered("list_items", R"({"items":[
                  {"index":1,"kind":"app","name":"Safari","bundle_id":"com.apple.Safari",
                   "path":"/Applications/Safari.app"},
                  {"index":2,"kind":"folder","name":"Downloads","path":"/Users/u/Downloads",
                   "style":"automatic","sort":"name","order":"ascending","icon":"folder"}]})"),
              "Done.\n"
              "  #  KIND    NAME       BUNDLE ID         PATH\n"
              "  1  app     Safari     com.apple.Safari  /Applications/Safari.app\n"
              "  2  folder  Downloads  –                 /Users/u/Downloads");

    // One row with a detail or note brings in the column for all rows, and the others get "–". The
    // folder's detail is the longest at 60 characters, so NOTE starts 62 after the start of
    // DETAIL. An "automatic" style and a "default" symbol add nothing to a group, an empty group
    // says "no members", and the spacer's name stays blank instead of becoming a dash.
    EXPECT_EQ(
        rendered("set_items", R"({"items":[
            {"index":1,"kind":"app","name":"Safari","bundle_id":"com.apple.Safari",
             "path":"/Applications/Safari.app"},
            {"index":2,"kind":"folder","name":"Downloads","path":"/Users/u/Downloads",
             "style":"grid","sort":"date_added","order":"descending","icon":"stack"},
            {"index":3,"kind":"group","name":"Office","members":[{"name":"Pages"},{"name":"Numbers"}],
             "style":"automatic","symbol":"briefcase"},
            {"index":4,"kind":"group","name":"Empty","members":[],"symbol":"default"},
            {"index":5,"kind":"spacer","size":"small"},
            {"index":6,"kind":"app","name":"Tool","bundle_id":"com.x","path":"/opt/Tool.app",
             "outside_application_folders":true}]})"),
        joined(Lines{
            "Done.",
            "  #  KIND    NAME       BUNDLE ID         PATH                      DETAIL        "
            "                                                NOTE",
            "  1  app     Safari     com.apple.Safari  /Applications/Safari.app  –             "
            "                                                –",
            "  2  folder  Downloads  –                 /Users/u/Downloads        opens as grid; "
            "sorted by date_added, descending; icon: stack  –",
            "  3  group   Office     –                 –                         2 members: "
            "Pages, Numbers; icon: briefcase                    –",
            "  4  group   Empty      –                 –                         no members    "
            "                                                –",
            "  5  spacer             –                 –                         small         "
            "                                                –",
            "  6  app     Tool       com.x             /opt/Tool.app             –             "
            "                                                outside the application folders"}));

    // A single item arrives under "item" instead of "items" and prints as a table of one row. One
    // member takes the singular, and without a symbol no icon is mentioned.
    EXPECT_EQ(rendered("update_item", R"({"item":{"index":2,"kind":"group","name":"G",
                                                  "members":[{"name":"Pages"}]}})"),
              "Done.\n"
              "  #  KIND   NAME  BUNDLE ID  PATH  DETAIL\n"
              "  2  group  G     –          –     1 member: Pages");
    // DETAIL and NOTE are decided separately: here only the note has content, so NOTE follows PATH
    // directly.
    EXPECT_EQ(rendered("update_item", R"({"item":{"index":1,"kind":"file","name":"run.sh",
                                                  "runs_when_opened":true}})"),
              "Done.\n"
              "  #  KIND  NAME    BUNDLE ID  PATH  NOTE\n"
              "  1  file  run.sh  –          –     script or program: runs when opened");
}

TEST(TextRenderer, TheTabLineNamesTheOtherTabs) {
    // Only the inside of a JSON object: each case adds the braces and its own "tab". The empty
    // "items" prints nothing, so the tab line stands alone.
    const std::string tabs = R"("tabs":[{"id":"1","name":"General"},{"id":"2","name":"Work"},
                                        {"name":"No id"}],"items":[])";
    // The shown tab is left out of the others by comparing ids. The entry without an id does not
    // match "2", so it is still listed.
    EXPECT_EQ(rendered("list_items", "{" + tabs + R"(,"tab":{"id":"2","name":"Work"}})"),
              "Done.\nTab: Work – other tabs: General, No id");
    EXPECT_EQ(rendered("list_items",
                       "{" + tabs + R"(,"tab":{"id":"1","name":"General","primary":true}})"),
              "Done.\nTab: General (primary) – other tabs: Work, No id");
    // Two missing ids are the same tab.
    EXPECT_EQ(rendered("list_items", "{" + tabs + R"(,"tab":{"name":"No id"}})"),
              "Done.\nTab: No id – other tabs: General, Work");
    // When the shown tab is the only one, there is nothing to choose between and the whole line is
    // dropped.
    EXPECT_EQ(rendered("list_items", R"({"tabs":[{"id":"1","name":"General"}],"items":[],
                                         "tab":{"id":"1","name":"General"}})"),
              "Done.");
}

TEST(TextRenderer, ListChangesPrintOneNumberedLine) {
    // These operations print names on one line, numbered from 1 and two spaces apart, instead of a
    // table. An empty list is still reported as "(empty)", whereas a value that is not a list
    // prints nothing.
    EXPECT_EQ(rendered("add_item", R"({"items":["Safari","Mail\u200b"]})"),
              "Done.\n  1 Safari  2 Mail\\u200b");
    EXPECT_EQ(rendered("move_item", R"({"items":[]})"), "Done.\n  (empty)");
    EXPECT_EQ(rendered("copy_items", R"({"items":"x"})"), "Done.");
}

TEST(TextRenderer, StateReportShowsEverySection) {
    // Chosen to reach the less common wordings: a settings file not yet created, an older file
    // still in effect, changes switched off, a hidden macOS Dock, an empty preset slot and a
    // sleeping display whose frame has no height.
    const std::string payload = R"({
        "settings_file":"/home/u/.config/Moorlane/settings.tabs-v4.json",
        "settings_file_exists":false,
        "effective_settings_file":"/home/u/.config/Moorlane/settings.json",
        "migration_pending":true,
        "assistant_access":false,
        "app":{"name":"Moorlane","sandboxed":true,"running":false},
        "system_dock":{"visible":false,"home_display":"Studio Display","home_edge":"left"},
        "presets":{"slots":[{"slot":1,"name":"Desk","stored":true},
                            {"slot":2,"name":"","stored":false},
                            {"slot":3,"name":"Travel","stored":true}],
                   "loaded_slot":3,"switching":"off"},
        "displays":[{"index":1,"alias":"main","name":"Built-in Retina Display",
                     "frame":{"width":1512,"height":982},"position":"main",
                     "docks":["main/bottom"],"free_edges":["top","left","right"]},
                    {"index":2,"alias":"studio","name":"Studio Display","frame":{"width":5120},
                     "position":"right of main","asleep":true,"docks":[],"free_edges":[]}],
        "docks":[],
        "shared_shown_by":["main/bottom"],
        "shared_items":["Safari","Mail"],
        "options":{"autohide":false,"iconSize":52,"mode":"avoid"}})";
    // Slot 2 is skipped because nothing is stored in it. A size needs both width and height, so
    // the second display gets "–", and "asleep" is appended to its position. With the macOS Dock
    // not visible, the line uses "home_display" and "home_edge". Option values are written as
    // JSON, so false is not turned into "no" and strings keep their quotes.
    EXPECT_EQ(
        rendered("get_state", payload, "State of the docks."),
        joined(Lines{
            "State of the docks.",
            "Settings: /home/u/.config/Moorlane/settings.tabs-v4.json (not created yet)",
            "Effective file: /home/u/.config/Moorlane/settings.json (written with the first "
            "change; the older file stays as it is)",
            "Changes from here: switched off by the user (settings window, \"AI & Automation\")",
            "App: Moorlane (sandboxed, not running)",
            "macOS Dock: not visible (hidden or set to hide automatically); it lives on Studio "
            "Display (left edge)",
            "Presets: 1: Desk, 3: Travel; slot 3 is on screen; loading by itself: off",
            "",
            "DISPLAYS",
            "  #  ALIAS   NAME                     SIZE      POSITION               DOCKS        "
            "FREE EDGES",
            "  1  main    Built-in Retina Display  1512x982  main                   main/bottom  "
            "top, left, right",
            "  2  studio  Studio Display           –         right of main, asleep  –            "
            "–",
            "",
            "DOCKS",
            "  (none)",
            "",
            "SHARED LIST (shown by main/bottom)",
            "  1 Safari  2 Mail",
            "",
            "OPTIONS",
            "  KEY       VALUE",
            "  autohide  false",
            "  iconSize  52",
            "  mode      \"avoid\""}));

    // A nearly empty payload keeps the headings and their fallbacks.
    EXPECT_EQ(rendered("get_state", R"({"app":{"name":"Moorlane"},"system_dock":{},
                                        "presets":{"slots":[{"slot":1,"stored":false}]},
                                        "options":[]})"),
              joined(Lines{"Done.", "App: Moorlane (state unknown)", "macOS Dock: unknown", "",
                           "DISPLAYS", "", "DOCKS", "  (none)", "",
                           "SHARED LIST (shown by no dock)", "  (empty)", "", "OPTIONS"}));
    // Removes the closing brace of twoDocks and continues the same object with more keys. The
    // settings file exists and equals the effective one, with no migration pending, so one plain
    // "Settings:" line is expected. The visible macOS Dock is described by "edge" and "display"
    // instead of the home keys.
    const std::string withDocks = twoDocks.substr(0, twoDocks.size() - 1) +
                                  R"(,"settings_file":"/s.json","settings_file_exists":true,
                                      "effective_settings_file":"/s.json",
                                      "app":{"name":"Moorlane","running":true},
                                      "system_dock":{"visible":true,"edge":"bottom",
                                                     "display":"Built-in"}})";
    EXPECT_EQ(rendered("get_state", withDocks),
              joined(Lines{"Done.", "Settings: /s.json", "App: Moorlane (running)",
                           "macOS Dock: bottom edge of Built-in", "", "DISPLAYS", "", "DOCKS"}) +
                  "\n" + joined(dockTable) +
                  "\n\nSHARED LIST (shown by no dock)\n  (empty)\n\nOPTIONS");
}

TEST(TextRenderer, HistoryNamesTheCommandOfAnOperation) {
    // "add_dock" is an operation and is shown as the command a user would type, "radozov dock
    // add". "the app" names no operation and is printed unchanged.
    EXPECT_EQ(rendered("list_history", R"({"snapshots":[
                  {"index":1,"id":"h2","saved_at":"2026-12-16T20:00:00Z","before":"add_dock",
                   "bytes":1200},
                  {"index":2,"id":"h1","saved_at":"2026-12-16T19:00:00Z","before":"the app",
                   "bytes":900}]})"),
              joined(Lines{"Done.", "  #  ID  STORED (UTC)          STATE BEFORE      BYTES",
                           "  1  h2  2026-12-16T20:00:00Z  radozov dock add  1200",
                           "  2  h1  2026-12-16T19:00:00Z  the app           900"}));
}

TEST(TextRenderer, OptionRowsShowRangesBooleansAndWhatIsUnavailable) {
    EXPECT_EQ(
        rendered("get_options", R"({"options":[
            {"key":"iconSize","value":52,"default":52,"min":24,"max":128,"meaning":"Icon size."},
            {"key":"autohide","value":true,"default":false,"allowed":"yes or no",
             "type":"boolean","meaning":"Hide."},
            {"key":"mode","value":"avoid","allowed":"avoid, replace","meaning":"Windows.",
             "unavailable_because":"needs\u0000 Accessibility"}]})"),
        joined(Lines{"Done.", "  KEY       VALUE    DEFAULT  ALLOWED         MEANING",
                     "  iconSize  52       52       24 to 128       Icon size.",
                     "  autohide  true     false    true, false     Hide.",
                     "  mode      \"avoid\"           avoid, replace  Windows. NOT AVAILABLE HERE: "
                     "needs\\u0000 Accessibility"}));
}

TEST(TextRenderer, PresetTablesAndTheChangeLine) {
    // Another fragment without braces, so that cases can add "changes". "auto_with" is a list of
    // display sets, any one of which is an alternative: names in a set are joined by " + " and the
    // sets by " | ", giving "main + studio | main".
    const std::string presets = R"("presets":[
        {"slot":1,"name":"Desk","stored":true,"loaded":true,"docks":2,
         "auto_with":[["main","studio"],["main"]]},
        {"slot":2,"name":"","stored":false,"auto_with":[]}])";
    const Lines table = {"  SLOT  NAME  STORED  LOADED  DOCKS  LOADS BY ITSELF WITH",
                         "  1     Desk  yes     yes     2      main + studio | main",
                         "  2           no      –       –      –"};
    EXPECT_EQ(rendered("list_presets", "{" + presets + "}"), "Done.\n" + joined(table));
    // Changes are joined with "; " and an entry that already contains it is not marked off, so two
    // entries read like three.
    EXPECT_EQ(rendered("save_preset", "{" + presets + R"(,"changes":["slot 1 saved","a; b"]})"),
              "Done.\n" + joined(table) + "\nChanged: slot 1 saved; a; b");
    // The same kind of payload prints no "Changed:" line for update_preset: whether the changes
    // are shown depends on the operation.
    EXPECT_EQ(rendered("update_preset", "{" + presets + R"(,"changes":["slot 1 renamed"]})"),
              "Done.\n" + joined(table));
    // The entry "odd" is not a list and contributes no names, but its separator remains, so this
    // cell and its line end in a space. The empty list of changes adds no line.
    EXPECT_EQ(rendered("load_preset", R"({"preset":{"slot":3,"name":"X","stored":true,
                                                     "auto_with":[["a"],"odd"]},"changes":[]})"),
              "Done.\n"
              "  SLOT  NAME  STORED  LOADED  DOCKS  LOADS BY ITSELF WITH\n"
              "  3     X     yes     –       –      a | ");
    // Without presets there is no table, and the changes follow the summary directly.
    EXPECT_EQ(rendered("clear_preset", R"({"changes":["cleared"]})"), "Done.\nChanged: cleared");
}

TEST(TextRenderer, EnvironmentReport) {
    // The capabilities come as an object and give one row per key. Each entry of "unmet" names the
    // setting, the capability it needs and that capability's state.
    EXPECT_EQ(
        rendered("get_environment", R"({"sandboxed":true,"sandbox_evidence":"entitlement",
        "stripped":true,
        "system_dock":{"mode":"avoid","mode_reason":"default","mode_text":"Docks keep clear."},
        "capabilities":{"systemDockControl":"available","windowPlacement":"needs:accessibility"},
        "unmet":[{"settings":"windowPlacement","capability":"windowPlacement",
                  "state":"needs:accessibility"}]})"),
        joined(Lines{"Done.", "Sandbox: yes (evidence: entitlement)",
                     "Build: without the code for outside the sandbox (stripped)",
                     "Next to the macOS Dock: avoid (default) – Docks keep clear.", "",
                     "CAPABILITIES", "  CAPABILITY         STATE", "  systemDockControl  available",
                     "  windowPlacement    needs:accessibility", "",
                     "WANTED BY THE SETTINGS BUT NOT AVAILABLE",
                     "  SETTING          NEEDS            STATE",
                     "  windowPlacement  windowPlacement  needs:accessibility"}));
    // Missing evidence, build and macOS Dock details leave out their words or lines, and an empty
    // "unmet" leaves out its whole section. The CAPABILITIES heading stays even with nothing under
    // it.
    EXPECT_EQ(rendered("get_environment", R"({"sandboxed":false,"unmet":[]})"),
              "Done.\nSandbox: no\n\nCAPABILITIES");
}

TEST(TextRenderer, ExportAndImportTables) {
    // The display without docks has an empty last cell, so its row stops right after "no".
    EXPECT_EQ(rendered("export_settings", R"({"displays":[
                  {"name":"Built-in","connected":true,"docks":["main/bottom"]},
                  {"name":"Old","connected":false,"docks":[]}]})"),
              "Done.\n"
              "  DISPLAY   CONNECTED  DOCKS\n"
              "  Built-in  yes        main/bottom\n"
              "  Old       no");
    // One row for each outcome. B has both "dropped" and a "goes_to", and "dropped" wins, so "x"
    // must not appear. C waits for a display that is not connected, and D, with none of these
    // keys, is said to stay. Rows without "matched_by" get a dash.
    EXPECT_EQ(rendered("import_settings",
                       R"({"displays":[
                  {"source":"A","goes_to":"main","matched_by":"uuid","docks":1},
                  {"source":"B","dropped":true,"goes_to":"x","docks":2},
                  {"source":"C","waits":true,"docks":0},
                  {"source":"D","docks":0}],"changes":["2 docks added"]})"),
              "Done.\n"
              "  DISPLAY IN THE DOCUMENT  GOES TO                      MATCHED BY  DOCKS\n"
              "  A                        main                         uuid        1\n"
              "  B                        (dropped)                    –           2\n"
              "  C                        (waits: not connected here)  –           0\n"
              "  D                        (stays)                      –           0\n"
              "Changed: 2 docks added");
    // Docks in an import result print under their own heading after a blank line, in the same
    // table as list_docks, footnote included. With no "displays" key the display table is left
    // out.
    EXPECT_EQ(rendered("import_settings", twoDocks),
              "Done.\n\nDOCKS AFTER THE IMPORT\n" + joined(dockTable));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

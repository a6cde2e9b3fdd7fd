/*
 * Turns the result of an operation into plain text lines. A failed result becomes its error, hint
 * and candidates; otherwise the summary comes first, then the warnings, then a report chosen by
 * the operation's name. The report builders read members straight from the JSON payload through
 * small helpers that accept a missing member, so an incomplete payload gives blanks, dashes or
 * fewer lines. Most builders make rows of cells and leave the alignment to the shared table
 * function, which writes nothing when there are no rows. Payload text is passed through
 * TextFold::visible on its way out, while comparisons are made on the raw text.
 */
#include "control/cli/TextRenderer.h"

#include "control/foundation/OperationTable.h"
#include "control/foundation/TextFold.h"
#include "control/foundation/internal/Words.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <functional>

namespace moorlane {

namespace {

using internal::joinedWords;
using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

// Fills a cell that has nothing to show. It takes three bytes in UTF-8 but one column on screen,
// one reason why table measures graphemes and not bytes.
const std::string dash = "–";

// A missing key and a value that is not an array both give the same shared empty array, so callers
// can loop without a test. Otherwise the reference points into the object, which must outlive it.
const JSONValue::Array &arrayAt(const JSONObject &object, std::string_view key) {
    static const JSONValue::Array none;
    const JSONValue *value = object[key];
    return value && value->arrayValue() ? *value->arrayValue() : none;
}

// Passing a null pointer through lets lookups be chained: member(d["frame"], "width") is null when
// there is no frame, instead of a crash.
const JSONValue *member(const JSONValue *value, std::string_view key) {
    return value ? (*value)[key] : nullptr;
}

const JSONValue *member(const JSONValue &value, std::string_view key) { return value[key]; }

// The comparison is with an optional, so a missing member, a value of another type and false all
// count as not true. Code that must tell false from unknown compares boolValue() with false
// itself.
bool isTrue(const JSONValue *value) { return value && value->boolValue() == true; }

// The text comes back raw and still belongs to the value. Callers compare it as it is and fold it
// only when they print it.
const std::string *stringAt(const JSONValue *value) {
    return value ? value->stringValue() : nullptr;
}

// The compact JSON of a value; strings keep their quotes, and what JSON leaves unescaped
// (invisible and bidirectional characters) is still made visible.
std::string compact(const JSONValue *value) {
    return value ? TextFold::visible(value->serialized()) : std::string();
}

// A missing member gives an empty cell, but a JSON null gives a dash, because text() treats the
// two differently.
std::string cell(const JSONValue &element, std::string_view key) {
    return TextRenderer::text(member(element, key));
}

// The cell's text, or "–" when the element is an object without the key.
std::string cellOrDash(const JSONValue &element, std::string_view key) {
    if (!element.objectValue()) {
        return "";
    }
    // The test is for the key, not for its text: a member holding an empty string stays an empty
    // cell. Use nonEmptyOrDash where empty text should become a dash too.
    return element[key] ? cell(element, key) : dash;
}

// Catches what cellOrDash lets through, such as an empty array, whose text is empty although its
// key is there.
std::string nonEmptyOrDash(std::string text) { return text.empty() ? dash : text; }

// The two arguments must be different vectors, as insert may not take its range from the vector it
// grows.
void append(Lines &lines, const Lines &more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

// Each element of an array as one row; an element that is not an object gives empty cells.
Rows rowsOf(const JSONValue::Array &elements, std::size_t columns,
            const std::function<std::vector<std::string>(const JSONValue &)> &cells) {
    Rows rows;
    for (const JSONValue &element : elements) {
        // The callback runs for objects alone, so row builders can look up members without
        // checking the kind. An element of another kind still takes its row, and `columns` must
        // equal the length of the header for that row to have the right shape.
        rows.push_back(element.objectValue() ? cells(element) : std::vector<std::string>(columns));
    }
    return rows;
}

Lines displayRows(const JSONValue::Array &displays) {
    const std::vector<std::string> header = {"#",        "ALIAS", "NAME",      "SIZE",
                                             "POSITION", "DOCKS", "FREE EDGES"};
    return TextRenderer::table(header, rowsOf(displays, header.size(), [](const JSONValue &d) {
                                   // The size needs both numbers: a width of 1512 and a height of
                                   // 982 give "1512x982", while a frame with just one of them
                                   // gives a dash.
                                   const JSONValue *width = member(d["frame"], "width");
                                   const JSONValue *height = member(d["frame"], "height");
                                   std::string position = cell(d, "position");
                                   if (isTrue(d["asleep"])) {
                                       position += ", asleep";
                                   }
                                   return std::vector<std::string>{
                                       cell(d, "index"),
                                       cell(d, "alias"),
                                       cell(d, "name"),
                                       width && height ? TextRenderer::text(width) + "x" +
                                                             TextRenderer::text(height)
                                                       : dash,
                                       position,
                                       nonEmptyOrDash(cell(d, "docks")),
                                       nonEmptyOrDash(cell(d, "free_edges"))};
                               }));
}

// Items may be objects with a name or bare strings. A missing member, a value that is not an array
// and an empty array all read "(empty)".
std::string dockItems(const JSONValue *items) {
    std::vector<std::string> names;
    if (items && items->arrayValue()) {
        for (const JSONValue &item : *items->arrayValue()) {
            if (item.objectValue()) {
                names.push_back(cell(item, "name"));
            } else if (const std::string *name = item.stringValue()) {
                names.push_back(TextFold::visible(*name));
            } else {
                // An element of any other kind adds an empty name, so a list made up of such
                // elements is not reported as "(empty)".
                names.emplace_back();
            }
        }
    }
    return names.empty() ? "(empty)" : joinedWords(names, ", ");
}

std::string shortID(const JSONValue *id) {
    if (const std::string *text = stringAt(id)) {
        // Cut first and folded afterwards, so the eight graphemes are counted in the real ID. An
        // invisible character that folding spells out can therefore make the cell longer than
        // eight.
        return TextFold::visible(std::string(unicode::prefixGraphemes(*text, 8)));
    }
    // Handles a missing ID, which gives an empty cell, and one that is not a string. Here text()
    // has already made the value readable, so the cut falls on the finished text.
    return std::string(unicode::prefixGraphemes(TextRenderer::text(id), 8));
}

Lines dockRows(const JSONValue::Array &docks) {
    const std::vector<std::string> header = {"DOCK",    "MODE",  "ICON SIZE", "ALIGNMENT",
                                             "ENABLED", "SHOWN", "ID",        "ITEMS"};
    // With no docks the table is empty and no note is added, so the result is empty as well;
    // stateLines relies on that to write "(none)".
    Lines lines = TextRenderer::table(
        header, rowsOf(docks, header.size(), [](const JSONValue &d) {
            const JSONValue *shown = d["shown"];
            return std::vector<std::string>{
                cell(d, "ref"),
                cell(d, "mode"),
                cell(d, "icon_size") + (isTrue(d["icon_size_own"]) ? " (own)" : " (shared)"),
                cell(d, "alignment"),
                cell(d, "enabled"),
                shown && shown->boolValue() ? TextRenderer::text(shown) : "?",
                shortID(d["id"]),
                dockItems(d["items"])};
        }));
    // The note is added for an explicit null under "shown". A missing member also shows "?" in its
    // cell but brings no note.
    const bool unknownShown = std::any_of(docks.begin(), docks.end(), [](const JSONValue &d) {
        const JSONValue *shown = d["shown"];
        return d.objectValue() && shown && shown->isNull();
    });
    if (unknownShown) {
        lines.push_back("  SHOWN ?: display visibility is unknown to this process.");
    }
    return lines;
}

// Lists only what differs from the defaults, so a folder with default settings gives an empty
// string and does not by itself open a DETAIL column.
std::string folderDetail(const JSONValue &item) {
    std::vector<std::string> parts;
    const std::string *style = stringAt(item["style"]);
    if (style && *style != "automatic") {
        parts.push_back("opens as " + TextFold::visible(*style));
    }
    const std::string *sort = stringAt(item["sort"]);
    const std::string *order = stringAt(item["order"]);
    // A missing member counts as its default. Both halves are printed as soon as one differs: a
    // sort of "kind" without an order gives "sorted by kind, ascending".
    const std::string sortText = sort ? *sort : "name";
    const std::string orderText = order ? *order : "ascending";
    if (sortText != "name" || orderText != "ascending") {
        parts.push_back("sorted by " + TextFold::visible(sortText) + ", " +
                        TextFold::visible(orderText));
    }
    const std::string *icon = stringAt(item["icon"]);
    if (icon && *icon == "stack") {
        parts.push_back("icon: stack");
    }
    return joinedWords(parts, "; ");
}

// Unlike a folder, a group always has something to say, at least "no members", so one group in a
// list is enough to bring the DETAIL column. Members A and B with the style "grid" give "2
// members: A, B; opens as grid".
std::string groupDetail(const JSONValue &item) {
    std::vector<std::string> parts;
    const JSONValue *members = item["members"];
    std::vector<std::string> names;
    if (members && members->arrayValue()) {
        for (const JSONValue &one : *members->arrayValue()) {
            names.push_back(cell(one, "name"));
        }
    }
    if (names.empty()) {
        parts.emplace_back("no members");
    } else {
        parts.push_back(std::to_string(names.size()) +
                        (names.size() == 1 ? " member" : " members") + ": " +
                        joinedWords(names, ", "));
    }
    const std::string *style = stringAt(item["style"]);
    if (style && *style != "automatic") {
        parts.push_back("opens as " + TextFold::visible(*style));
    }
    const std::string *symbol = stringAt(item["symbol"]);
    if (symbol && *symbol != "default") {
        parts.push_back("icon: " + TextFold::visible(*symbol));
    }
    return joinedWords(parts, "; ");
}

// The kind decides which members are read. A missing or other kind gives an empty string, which
// itemRows takes as "no detail".
std::string itemDetail(const JSONValue &item) {
    const std::string *kind = stringAt(item["kind"]);
    if (!kind) {
        return "";
    }
    if (*kind == "folder") {
        return folderDetail(item);
    }
    if (*kind == "group") {
        return groupDetail(item);
    }
    if (*kind == "spacer") {
        return cell(item, "size");
    }
    return "";
}

// One note per item, and the first match wins: an item that is outside the application folders and
// also runs when opened shows the folder note.
std::string itemNote(const JSONValue &item) {
    if (isTrue(item["outside_application_folders"])) {
        return "outside the application folders";
    }
    if (isTrue(item["runs_when_opened"])) {
        return "script or program: runs when opened";
    }
    return "";
}

// Details and notes are worked out before the header, because each of the two columns appears only
// when at least one item has text for it.
Lines itemRows(const JSONValue::Array &items) {
    std::vector<std::string> details;
    std::vector<std::string> notes;
    for (const JSONValue &item : items) {
        // Elements that are not objects get an empty entry too, which keeps both vectors in step
        // with `items`; the loop below reads all three by the same index.
        details.push_back(item.objectValue() ? itemDetail(item) : "");
        notes.push_back(item.objectValue() ? itemNote(item) : "");
    }
    const auto anyText = [](const std::vector<std::string> &texts) {
        return std::any_of(texts.begin(), texts.end(),
                           [](const std::string &t) { return !t.empty(); });
    };
    const bool withDetail = anyText(details);
    const bool withNote = anyText(notes);
    std::vector<std::string> header = {"#", "KIND", "NAME", "BUNDLE ID", "PATH"};
    if (withDetail) {
        header.emplace_back("DETAIL");
    }
    if (withNote) {
        header.emplace_back("NOTE");
    }
    Rows rows;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const JSONValue &item = items[i];
        if (!item.objectValue()) {
            // The blank row is sized from the finished header, so it covers the optional columns
            // when they are present.
            rows.emplace_back(header.size());
            continue;
        }
        std::vector<std::string> row = {cell(item, "index"), cell(item, "kind"), cell(item, "name"),
                                        cellOrDash(item, "bundle_id"), cellOrDash(item, "path")};
        // The same flags that extended the header extend the row, in the same order. Changing one
        // place without the other would put text under the wrong heading.
        if (withDetail) {
            row.push_back(nonEmptyOrDash(details[i]));
        }
        if (withNote) {
            row.push_back(nonEmptyOrDash(notes[i]));
        }
        rows.push_back(std::move(row));
    }
    return TextRenderer::table(header, rows);
}

Lines historyRows(const JSONValue::Array &snapshots) {
    const std::vector<std::string> header = {"#", "ID", "STORED (UTC)", "STATE BEFORE", "BYTES"};
    return TextRenderer::table(
        header, rowsOf(snapshots, header.size(), [](const JSONValue &s) {
            // "before" holds an operation name. When the operation table knows it, the cell shows
            // the command a user would type, its path words after "radozov"; an unknown name stays
            // as it was stored.
            std::string before = cell(s, "before");
            if (const std::string *name = stringAt(s["before"])) {
                if (const OperationSpec *spec = OperationTable::find(*name)) {
                    before = "radozov " + joinedWords(spec->cli.path, " ");
                }
            }
            return std::vector<std::string>{cell(s, "index"), cell(s, "id"), cell(s, "saved_at"),
                                            before, cell(s, "bytes")};
        }));
}

Lines optionRows(const JSONValue::Array &options) {
    const std::vector<std::string> header = {"KEY", "VALUE", "DEFAULT", "ALLOWED", "MEANING"};
    return TextRenderer::table(
        header, rowsOf(options, header.size(), [](const JSONValue &o) {
            // A range is written only when both ends are present; with one end missing the cell
            // falls back to the list under "allowed".
            std::string allowed = o["min"] && o["max"] ? cell(o, "min") + " to " + cell(o, "max")
                                                       : cell(o, "allowed");
            if (const std::string *type = stringAt(o["type"]); type && *type == "boolean") {
                // Replaces whatever was found above, so the check on the type has to come last.
                allowed = "true, false";
            }
            std::string meaning = cell(o, "meaning");
            if (const std::string *because = stringAt(o["unavailable_because"])) {
                meaning += " NOT AVAILABLE HERE: " + TextFold::visible(*because);
            }
            // Value and default are written as JSON, not through cell: booleans read true and
            // false, as in the ALLOWED column, instead of yes and no, and a string keeps its
            // quotes, so an empty one can still be seen.
            return std::vector<std::string>{cell(o, "key"), compact(o["value"]),
                                            compact(o["default"]), allowed, meaning};
        }));
}

// "auto_with" is an array of display sets. Displays of one set are joined by " + " and the sets by
// " | ", so [["A","B"],["C"]] becomes "A + B | C". No sets at all give a dash.
std::string displaySets(const JSONValue &preset) {
    const JSONValue *sets = preset["auto_with"];
    if (!sets || !sets->arrayValue() || sets->arrayValue()->empty()) {
        return dash;
    }
    std::vector<std::string> written;
    for (const JSONValue &set : *sets->arrayValue()) {
        std::vector<std::string> displays;
        if (set.arrayValue()) {
            for (const JSONValue &display : *set.arrayValue()) {
                displays.push_back(TextRenderer::text(&display));
            }
        }
        written.push_back(joinedWords(displays, " + "));
    }
    return joinedWords(written, " | ");
}

Lines presetRows(const JSONValue::Array &presets) {
    const std::vector<std::string> header = {"SLOT",   "NAME",  "STORED",
                                             "LOADED", "DOCKS", "LOADS BY ITSELF WITH"};
    return TextRenderer::table(header, rowsOf(presets, header.size(), [](const JSONValue &p) {
                                   return std::vector<std::string>{
                                       cell(p, "slot"),        cell(p, "name"),
                                       cell(p, "stored"),      cellOrDash(p, "loaded"),
                                       cellOrDash(p, "docks"), displaySets(p)};
                               }));
}

// The tests run in order of precedence: a dropped display is shown as dropped even if it names a
// target, and a named target hides the waiting flag. With none of the three the display stays
// where it is.
std::string destination(const JSONValue &display) {
    if (isTrue(display["dropped"])) {
        return "(dropped)";
    }
    if (const std::string *goesTo = stringAt(display["goes_to"])) {
        return TextFold::visible(*goesTo);
    }
    if (isTrue(display["waits"])) {
        return "(waits: not connected here)";
    }
    return "(stays)";
}

Lines importRows(const JSONValue::Array &displays) {
    const std::vector<std::string> header = {"DISPLAY IN THE DOCUMENT", "GOES TO", "MATCHED BY",
                                             "DOCKS"};
    return TextRenderer::table(header, rowsOf(displays, header.size(), [](const JSONValue &d) {
                                   return std::vector<std::string>{
                                       cell(d, "source"), destination(d),
                                       cellOrDash(d, "matched_by"), cell(d, "docks")};
                               }));
}

Lines exportRows(const JSONValue::Array &displays) {
    const std::vector<std::string> header = {"DISPLAY", "CONNECTED", "DOCKS"};
    return TextRenderer::table(header, rowsOf(displays, header.size(), [](const JSONValue &d) {
                                   return std::vector<std::string>{
                                       cell(d, "name"), cell(d, "connected"), cell(d, "docks")};
                               }));
}

// One numbered line of a list's entries.
std::string numberedLine(const JSONValue::Array &entries) {
    if (entries.empty()) {
        return "  (empty)";
    }
    std::vector<std::string> numbered;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Counted from 1 for the reader, with two blanks between entries: A and B give "  1 A  2
        // B".
        numbered.push_back(std::to_string(i + 1) + " " + TextRenderer::text(&entries[i]));
    }
    return "  " + joinedWords(numbered, "  ");
}

void changeLine(Lines &lines, const JSONObject &payload) {
    const JSONValue::Array &changes = arrayAt(payload, "changes");
    // Callers need no test of their own: a missing or empty list of changes adds no line.
    if (changes.empty()) {
        return;
    }
    std::vector<std::string> texts;
    for (const JSONValue &change : changes) {
        texts.push_back(TextRenderer::text(&change));
    }
    lines.push_back("Changed: " + joinedWords(texts, "; "));
}

// Which tab of a list with several tabs the items come from, and its sisters.
void tabLine(Lines &lines, const JSONObject &payload) {
    const JSONValue::Array &tabs = arrayAt(payload, "tabs");
    const JSONValue *tab = payload["tab"];
    const std::string *name = tab && tab->objectValue() ? stringAt((*tab)["name"]) : nullptr;
    // With a single tab there is nothing to tell apart, and without a name the line would say
    // nothing, so both cases are left out.
    if (tabs.size() <= 1 || !name) {
        return;
    }
    std::string line = "Tab: " + TextFold::visible(*name);
    if (isTrue((*tab)["primary"])) {
        line += " (primary)";
    }
    const JSONValue *id = (*tab)["id"];
    std::vector<std::string> others;
    for (const JSONValue &other : tabs) {
        const JSONValue *otherID = other["id"];
        // IDs are compared by value when both exist. Otherwise the pointers are compared, and
        // since at least one is null they are equal only when both IDs are missing.
        const bool same = id && otherID ? *id == *otherID : id == otherID;
        if (!same) {
            others.push_back(cell(other, "name"));
        }
    }
    lines.push_back(line + " – other tabs: " + joinedWords(others, ", "));
}

// The caller chooses how values are written: options use the JSON form, capabilities the readable
// one. A missing object gives no rows and so no lines, not even the header.
Lines pairTable(const JSONValue *object, const std::vector<std::string> &header,
                const std::function<std::string(const JSONValue &)> &valueText) {
    Rows rows;
    if (object && object->objectValue()) {
        for (const auto &[key, value] : object->objectValue()->pairs()) {
            rows.push_back({TextFold::visible(key), valueText(value)});
        }
    }
    return TextRenderer::table(header, rows);
}

// Visibility has three states. Both comparisons fail for a missing, null or non-boolean value,
// which then falls through to "unknown" instead of being taken for hidden.
std::string systemDockLine(const JSONValue &dock) {
    const JSONValue *visible = dock["visible"];
    if (visible && visible->boolValue() == true) {
        return "macOS Dock: " + cell(dock, "edge") + " edge of " + cell(dock, "display");
    }
    if (visible && visible->boolValue() == false) {
        std::string line = "macOS Dock: not visible (hidden or set to hide automatically)";
        if (const std::string *home = stringAt(dock["home_display"])) {
            line += "; it lives on " + TextFold::visible(*home) + " (" + cell(dock, "home_edge") +
                    " edge)";
        }
        return line;
    }
    return "macOS Dock: unknown";
}

// Here "presets" is an object with its list under "slots", unlike the payloads of the preset
// operations that presetsOf reads, where "presets" is the list itself.
void presetsLine(Lines &lines, const JSONValue *presets) {
    const JSONValue *slots = member(presets, "slots");
    if (!slots || !slots->arrayValue()) {
        return;
    }
    std::vector<std::string> stored;
    for (const JSONValue &slot : *slots->arrayValue()) {
        // Empty slots are skipped but slot numbers are kept, so stored slots 1 and 3 give "1:
        // Work, 3: Home". If no slot is stored, the whole line is left out.
        if (slot.objectValue() && isTrue(slot["stored"])) {
            stored.push_back(cell(slot, "slot") + ": " + cell(slot, "name"));
        }
    }
    if (stored.empty()) {
        return;
    }
    const JSONValue *loaded = member(presets, "loaded_slot");
    // Without an integer under "loaded_slot" the text says that none is on screen; a value of 3
    // gives "slot 3 is on screen".
    const std::optional<std::int64_t> loadedSlot =
        loaded ? loaded->intValue() : std::optional<std::int64_t>();
    lines.push_back("Presets: " + joinedWords(stored, ", ") + "; " +
                    (loadedSlot ? "slot " + std::to_string(*loadedSlot) + " is on screen"
                                : std::string("none is on screen")) +
                    "; loading by itself: " + TextRenderer::text(member(presets, "switching")));
}

Lines stateLines(const JSONObject &payload) {
    Lines lines;
    if (const std::string *settings = stringAt(payload["settings_file"])) {
        const JSONValue *exists = payload["settings_file_exists"];
        // The remark needs an explicit false. When the payload does not say whether the file
        // exists, nothing is claimed.
        lines.push_back("Settings: " + TextFold::visible(*settings) +
                        (exists && exists->boolValue() == false ? " (not created yet)" : ""));
        const std::string *effective = stringAt(payload["effective_settings_file"]);
        // The second path is worth a line only when it differs from the first, which is why this
        // test sits inside the branch that has a settings file.
        if (effective && *effective != *settings) {
            lines.push_back("Effective file: " + TextFold::visible(*effective) +
                            (isTrue(payload["migration_pending"])
                                 ? " (written with the first change; the older file stays as it "
                                   "is)"
                                 : ""));
        }
    }
    // Shown only for an explicit false; a payload without this member says nothing about access.
    if (const JSONValue *access = payload["assistant_access"];
        access && access->boolValue() == false) {
        lines.emplace_back(
            "Changes from here: switched off by the user (settings window, \"AI & Automation\")");
    }
    if (const JSONValue *app = payload["app"]) {
        const JSONValue *running = member(app, "running");
        // The order of the tests matters: a missing member and a value that is not a boolean are
        // ruled out before the optional is read.
        const std::string state = !running || !running->boolValue() ? "state unknown"
                                  : *running->boolValue()           ? "running"
                                                                    : "not running";
        lines.push_back("App: " + TextRenderer::text(member(app, "name")) + " (" +
                        (isTrue(member(app, "sandboxed")) ? "sandboxed, " : "") + state + ")");
    }
    if (const JSONValue *dock = payload["system_dock"]) {
        lines.push_back(systemDockLine(*dock));
    }
    presetsLine(lines, payload["presets"]);
    lines.insert(lines.end(), {"", "DISPLAYS"});
    append(lines, displayRows(arrayAt(payload, "displays")));
    lines.insert(lines.end(), {"", "DOCKS"});
    const Lines docks = dockRows(arrayAt(payload, "docks"));
    append(lines, docks.empty() ? Lines{"  (none)"} : docks);
    const JSONValue *shownBy = payload["shared_shown_by"];
    // A missing member or an empty array means that no dock shows the list. Any other value is
    // written through text(), so an array of A and B gives "shown by A, B".
    const bool noDock = !shownBy || (shownBy->arrayValue() && shownBy->arrayValue()->empty());
    lines.push_back("");
    lines.push_back("SHARED LIST (shown by " + (noDock ? "no dock" : TextRenderer::text(shownBy)) +
                    ")");
    lines.push_back(numberedLine(arrayAt(payload, "shared_items")));
    lines.insert(lines.end(), {"", "OPTIONS"});
    // Written as JSON, like the values in optionRows, so that both listings show an option's value
    // in the same form.
    append(lines, pairTable(payload["options"], {"KEY", "VALUE"},
                            [](const JSONValue &value) { return compact(&value); }));
    return lines;
}

Lines environmentLines(const JSONObject &payload) {
    Lines lines;
    // A payload without the "sandboxed" member also reads "no"; the evidence is printed for yes
    // alone.
    lines.push_back("Sandbox: " +
                    (isTrue(payload["sandboxed"])
                         ? "yes (evidence: " + TextRenderer::text(payload["sandbox_evidence"]) + ")"
                         : std::string("no")));
    if (isTrue(payload["stripped"])) {
        lines.emplace_back("Build: without the code for outside the sandbox (stripped)");
    }
    if (const JSONValue *dock = payload["system_dock"]) {
        lines.push_back("Next to the macOS Dock: " + TextRenderer::text(member(dock, "mode")) +
                        " (" + TextRenderer::text(member(dock, "mode_reason")) + ") – " +
                        TextRenderer::text(member(dock, "mode_text")));
    }
    lines.insert(lines.end(), {"", "CAPABILITIES"});
    append(lines, pairTable(payload["capabilities"], {"CAPABILITY", "STATE"},
                            [](const JSONValue &value) { return TextRenderer::text(&value); }));
    // These capabilities do appear in the table above with a state, so the line names those whose
    // state was not judged.
    if (const JSONValue::Array &unjudged = arrayAt(payload, "not_judged"); !unjudged.empty()) {
        std::string names;
        for (const JSONValue &name : unjudged) {
            names += (names.empty() ? "" : ", ") + TextRenderer::text(&name);
        }
        lines.push_back("Not judged, for there is no desktop session (their states stand for "
                        "it): " +
                        names);
    }
    const JSONValue::Array &unmet = arrayAt(payload, "unmet");
    if (!unmet.empty()) {
        lines.insert(lines.end(), {"", "WANTED BY THE SETTINGS BUT NOT AVAILABLE"});
        append(lines, TextRenderer::table(
                          {"SETTING", "NEEDS", "STATE"}, rowsOf(unmet, 3, [](const JSONValue &u) {
                              return std::vector<std::string>{
                                  cell(u, "settings"), cell(u, "capability"), cell(u, "state")};
                          })));
    }
    return lines;
}

// The one element under `key` as a list of one, or none when the key is missing.
JSONValue::Array single(const JSONObject &payload, std::string_view key) {
    const JSONValue *value = payload[key];
    return value ? JSONValue::Array{*value} : JSONValue::Array{};
}

// Accepts both payload shapes, a list under "presets" or a single object under "preset", so all
// preset operations share one table. It returns a copy because the list for a single preset exists
// nowhere in the payload.
JSONValue::Array presetsOf(const JSONObject &payload) {
    const JSONValue *presets = payload["presets"];
    return presets && presets->arrayValue() ? *presets->arrayValue() : single(payload, "preset");
}

// The names must match the result's operation exactly. An operation that is not listed gets no
// report, and its output is then just the summary and the warnings.
Lines report(const std::string &operation, const JSONObject &payload) {
    Lines lines;
    if (operation == "get_state") {
        return stateLines(payload);
    }
    if (operation == "list_displays") {
        return displayRows(arrayAt(payload, "displays"));
    }
    if (operation == "list_docks" || operation == "set_mode_for_all") {
        return dockRows(arrayAt(payload, "docks"));
    }
    if (operation == "add_dock" || operation == "update_dock") {
        return dockRows(single(payload, "dock"));
    }
    if (operation == "list_items" || operation == "set_items") {
        // Comes before the rows so that the reader knows which tab the numbers in them refer to.
        tabLine(lines, payload);
        append(lines, itemRows(arrayAt(payload, "items")));
        return lines;
    }
    if (operation == "update_item") {
        return itemRows(single(payload, "item"));
    }
    if (operation == "add_item" || operation == "remove_item" || operation == "move_item" ||
        operation == "copy_items") {
        // Looks the member up directly instead of using arrayAt, to keep two cases apart: an empty
        // array prints "(empty)", while a payload without the list prints nothing.
        if (const JSONValue *items = payload["items"]; items && items->arrayValue()) {
            lines.push_back(numberedLine(*items->arrayValue()));
        }
        return lines;
    }
    if (operation == "list_history") {
        return historyRows(arrayAt(payload, "snapshots"));
    }
    if (operation == "get_options") {
        return optionRows(arrayAt(payload, "options"));
    }
    if (operation == "get_environment") {
        return environmentLines(payload);
    }
    if (operation == "list_presets" || operation == "save_preset" || operation == "load_preset" ||
        operation == "clear_preset" || operation == "update_preset") {
        lines = presetRows(presetsOf(payload));
        // The table is the whole report for update_preset; the other preset operations may add a
        // "Changed:" line below it.
        if (operation != "update_preset") {
            changeLine(lines, payload);
        }
        return lines;
    }
    if (operation == "export_settings") {
        return exportRows(arrayAt(payload, "displays"));
    }
    if (operation == "import_settings") {
        lines = importRows(arrayAt(payload, "displays"));
        const JSONValue::Array &docks = arrayAt(payload, "docks");
        // The heading is written only when there are docks to put under it.
        if (!docks.empty()) {
            lines.insert(lines.end(), {"", "DOCKS AFTER THE IMPORT"});
            append(lines, dockRows(docks));
        }
        changeLine(lines, payload);
        return lines;
    }
    return lines;
}

} // namespace

std::string TextRenderer::text(const JSONValue *value) {
    // No value at all gives empty text, while a JSON null below gives a dash. Cells use the
    // difference to leave a missing member blank.
    if (!value) {
        return "";
    }
    switch (value->kind()) {
    case JSONValue::Kind::boolean:
        return *value->boolValue() ? "yes" : "no";
    case JSONValue::Kind::string:
        return TextFold::visible(*value->stringValue());
    case JSONValue::Kind::array: {
        std::vector<std::string> texts;
        for (const JSONValue &element : *value->arrayValue()) {
            // Nested arrays are flattened into the same comma list: [["A","B"],"C"] reads "A, B,
            // C". Where the grouping matters, as in displaySets, the caller joins the levels
            // itself.
            texts.push_back(text(&element));
        }
        return joinedWords(texts, ", ");
    }
    case JSONValue::Kind::null:
        return dash;
    case JSONValue::Kind::integer:
    case JSONValue::Kind::floating:
    case JSONValue::Kind::exactNumber:
    case JSONValue::Kind::object:
        return compact(value);
    }
    // Reached only by a kind without a case above. Leaving out a default lets compilers warn when
    // a new kind is added but not handled here.
    return "";
}

std::vector<std::string> TextRenderer::table(const std::vector<std::string> &header,
                                             const std::vector<std::vector<std::string>> &rows,
                                             std::string_view indent) {
    // No rows means no header either. Callers depend on this to leave a table out or to put their
    // own text in its place.
    if (rows.empty()) {
        return {};
    }
    std::vector<std::size_t> widths;
    for (const std::string &cell : header) {
        widths.push_back(unicode::graphemeCount(cell));
    }
    for (const std::vector<std::string> &row : rows) {
        // Bounded by the shorter of the two, so a row may have fewer or more cells than the
        // header; cells past the header have no width of their own.
        for (std::size_t j = 0; j < std::min(row.size(), widths.size()); ++j) {
            widths[j] = std::max(widths[j], unicode::graphemeCount(row[j]));
        }
    }
    // Empty cells at the end of a line leave no filling behind, so no line ends in blanks that
    // are not part of a cell.
    const auto line = [&](const std::vector<std::string> &cells) {
        std::string text(indent);
        std::size_t end = 0;
        for (std::size_t j = 0; j < cells.size(); ++j) {
            text += cells[j];
            if (!cells[j].empty()) {
                end = text.size();
            }
            if (j + 1 < cells.size()) {
                const std::size_t width = j < widths.size() ? widths[j] : 0;
                const std::size_t used = unicode::graphemeCount(cells[j]);
                // Each cell but the last is filled up to its column and followed by two blanks:
                // "ID" over "abcd" gets two blanks of filling and two as the gap. The comparison
                // guards the unsigned subtraction, which would wrap to a huge count for a cell
                // past the header, where the width is 0.
                text.append(width > used ? width - used : 0, ' ');
                text += "  ";
            }
        }
        // Cuts back to the end of the last cell that has text. When all cells are empty this
        // removes the indent as well and leaves an empty line.
        text.resize(end);
        return text;
    };
    std::vector<std::string> lines = {line(header)};
    for (const std::vector<std::string> &row : rows) {
        lines.push_back(line(row));
    }
    return lines;
}

std::string TextRenderer::renderError(const ControlError &error) {
    Lines lines = {"Error (" + std::string(rawValue(error.code)) +
                       "): " + TextFold::visible(error.message),
                   "Hint: " + TextFold::visible(error.hint)};
    const JSONValue::Array &candidates = arrayAt(error.details, "candidates");
    if (!candidates.empty()) {
        // Looked up again because text() needs the value and arrayAt gives only its array. It
        // cannot be null here, since a list with entries can only have come from this member.
        const JSONValue *all = error.details["candidates"];
        lines.push_back("Candidates: " + text(all));
    }
    return joinedWords(lines, "\n");
}

std::string TextRenderer::render(const ControlResult &result) {
    // An error replaces everything else: summary, warnings and payload are not printed beside it.
    if (result.error) {
        return renderError(*result.error);
    }
    Lines lines = {TextFold::visible(result.summary)};
    for (const std::string &warning : result.warnings) {
        lines.push_back("Note: " + TextFold::visible(warning));
    }
    // The report comes last, so the outcome and its warnings stay at the top however long the
    // tables are.
    append(lines, report(result.operation, result.payload));
    return joinedWords(lines, "\n");
}

} // namespace moorlane

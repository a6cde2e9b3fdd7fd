/*
 * Builds the table of everything the settings search can find, and ranks its entries against a
 * typed query. One function per page feeds a TableBuilder, which stamps its current page, section
 * and defaults flag on each new entry, so the order of calls decides where an entry belongs.
 * Titles are looked up while the table is built, and matching runs on those texts, not on the
 * English keys. offered() removes what this installation does not have, and search() runs
 * results() once plainly and, if that finds nothing, again with plural folding.
 */
#include "Moorlane/settings/search/SettingsSearch.h"

#include "Moorlane/support/PermissionNames.h"
#include "Moorlane/support/StringTables.h"
#include "QuilletUI/SettingsJump.h"
#include "core/model/DockConfig.h"
#include "foundation/Unicode.h"
#include "platform/Platform.h"
#include "updates/UpdateChecker.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

namespace moorlane {

// Tells whether a dock is of the kind an entry asks for. Unset flags count as false, and the
// action pad goes before the mirror: a dock with both flags set matches actionPad but neither
// mirror nor regular.
bool matches(SettingsSearchDock kind, const DockConfig &dock) {
    const bool pad = dock.actionPad.value_or(false);
    const bool mirror = dock.mirrorsSystemDock.value_or(false);
    switch (kind) {
    case SettingsSearchDock::any:
        return true;
    case SettingsSearchDock::regular:
        return !pad;
    case SettingsSearchDock::actionPad:
        return pad;
    case SettingsSearchDock::area:
        return dock.zone.has_value();
    case SettingsSearchDock::edge:
        return !dock.zone.has_value();
    case SettingsSearchDock::mirror:
        return !pad && mirror;
    // Together with ownList this splits editableList in two: a dock that is neither pad nor mirror
    // matches exactly one of them, by usesOwnItems.
    case SettingsSearchDock::sharedList:
        return !pad && !mirror && !dock.usesOwnItems;
    case SettingsSearchDock::ownList:
        return !pad && !mirror && dock.usesOwnItems;
    case SettingsSearchDock::editableList:
        return !pad && !mirror;
    // Looks at the mirror flag alone, so an action pad matches too unless that flag is set on it.
    case SettingsSearchDock::tabs:
        return !mirror;
    }
    // Reached only by a value outside the enumerators, which then matches no dock.
    return false;
}

// The defaults flag keeps apart entries that share page and title: the “Icon size” of one dock has
// “false” in the middle, the one in the defaults “true”.
std::string SettingsSearchEntry::id() const {
    return page + "|" + (inDefaults ? "true" : "false") + "|" + title;
}

// Lists the anchors an entry can lead to, the closest first. Entries of the defaults carry the
// scope “defaults”, so they do not share an anchor with the same title in a dock's own settings. A
// page entry has none.
std::vector<std::string> SettingsSearchEntry::anchors() const {
    const std::optional<std::string> scope =
        inDefaults ? std::optional<std::string>("defaults") : std::nullopt;
    switch (kind) {
    case Kind::page:
        return {};
    case Kind::section:
        return {SettingsJumpRequest::anchorID(title, scope)};
    case Kind::row: {
        // A target replaces the title: “Open Launcher” yields the anchor of “Search and open” and,
        // after it, that of its section “Launcher”.
        std::vector<std::string> result{
            SettingsJumpRequest::anchorID(target.value_or(title), scope)};
        if (section) {
            result.push_back(SettingsJumpRequest::anchorID(*section, scope));
        }
        return result;
    }
    case Kind::defaultsHeader:
        // Every header entry leads to this one anchor whatever its title is, so “Appearance” lands
        // there as well.
        return {StringTables::lookup("For all docks (Defaults)")};
    }
    return {};
}

namespace {

using Dock = SettingsSearchDock;
using EntryKind = SettingsSearchEntry::Kind;

// Appends entries one at a time; rows stand in the section entered last unless told otherwise.
class TableBuilder {
  public:
    std::vector<SettingsSearchEntry> entries;

    // Must come first for each page: it drops the section and the defaults flag of the page
    // before, which would otherwise be stamped on the new page's entries.
    void page(std::string_view raw, std::string_view title) {
        page_ = std::string(raw);
        section_.reset();
        inDefaults_ = false;
        add(EntryKind::page, title, std::nullopt, {});
    }
    // Another page entry on the same page (no anchor either).
    void pageEntry(std::string_view title) { add(EntryKind::page, title, std::nullopt, {}); }
    // The section's own entry is added without a section, and only then does it become the current
    // one. Rows do not inherit its dock kind; each passes its own.
    void section(std::string_view title, std::optional<Dock> dock = {}) {
        add(EntryKind::section, title, std::nullopt, dock);
        section_ = StringTables::lookup(title);
    }
    // Rows after this stand outside any titled section until the next section.
    void leaveSection() { section_.reset(); }
    void row(std::string_view title, std::optional<Dock> dock = {},
             std::optional<std::string_view> target = {},
             std::vector<std::string_view> opens = {}) {
        // The reference points into `entries` and is good only until the next add(), whose
        // push_back may move the elements.
        SettingsSearchEntry &entry = add(EntryKind::row, title, section_, dock);
        if (target) {
            entry.target = StringTables::lookup(*target);
        }
        for (std::string_view open : opens) {
            entry.opens.push_back(StringTables::lookup(open));
        }
    }
    void rows(std::initializer_list<std::string_view> titles, std::optional<Dock> dock = {}) {
        for (std::string_view title : titles) {
            row(title, dock);
        }
    }
    // A row whose title is looked up already.
    void rowTitled(std::string title) {
        // The title is put in after add(), because add() looks up whatever it is given and this
        // one must not be looked up twice.
        add(EntryKind::row, "", section_, std::nullopt).title = std::move(title);
    }
    // A row placed under a section that does not precede it in the table.
    void rowIn(std::string_view title, std::string_view section, std::optional<Dock> dock = {}) {
        // Leaves the current section as it is, so a row() after it still belongs where it did
        // before.
        add(EntryKind::row, title, StringTables::lookup(section), dock);
    }
    void header(std::string_view title) { add(EntryKind::defaultsHeader, title, std::nullopt, {}); }
    // Applies to every entry added from here until the next page().
    void enterDefaults() { inDefaults_ = true; }

  private:
    SettingsSearchEntry &add(EntryKind kind, std::string_view title,
                             std::optional<std::string> section, std::optional<Dock> dock) {
        SettingsSearchEntry entry;
        entry.title = StringTables::lookup(title);
        entry.page = page_;
        entry.kind = kind;
        entry.section = std::move(section);
        entry.dock = dock;
        entry.inDefaults = inDefaults_;
        entries.push_back(std::move(entry));
        return entries.back();
    }

    std::string page_;
    std::optional<std::string> section_;
    bool inDefaults_ = false;
};

// Each of these titles comes again on the same page in the defaults, with “Background” there as a
// section. The two differ by inDefaults.
constexpr std::string_view appearanceTitles[] = {
    "Icon size",
    "Magnification",
    "Magnified size",
    "Spacing between icons",
    "Distance to the screen edge",
    "Background",
    "Tint",
    "Background opacity",
    "Fade docks behind windows",
    "Corner roundness",
    "Show a dot under running apps",
    "Show names on hover",
    "Show notification badges",
};

// The order matters: updateRows() picks the titles by index 0, 1 and 2.
constexpr std::string_view updateKeys[] = {"Check for updates", "Check for updates automatically",
                                           "Update automatically"};

bool renamedPermissions() {
    return platform::Platform::current().systemMajorVersion >= PermissionNames::renamedFromVersion;
}

void docksPage(TableBuilder &b) {
    b.page("docks", "Docks");
    b.row("Show this dock", Dock::any);
    b.section("Tabs", Dock::tabs);
    b.row("Shown tab", Dock::tabs);
    b.rows({"Tab switcher in Dock", "Show tab bar"}, Dock::editableList);
    b.section("Position", Dock::any);
    b.row("Display", Dock::any);
    b.row("Edge", Dock::edge);
    b.section("What does this dock show?", Dock::regular);
    b.row("Copy from the macOS Dock", Dock::sharedList);
    b.section("Selected dock preview", Dock::any);
    b.section("Dock Appearance", Dock::any);
    for (std::string_view title : appearanceTitles) {
        b.row(title, Dock::any);
    }
    b.section("Layout", Dock::any);
    b.rows({"Show as", "Group windows"}, Dock::editableList);
    b.rows({"Rows", "Columns", "Captions under the buttons"}, Dock::any);
    b.section("Add a tile", Dock::actionPad);
    // The three rows that follow stand in no section, so their target gives their only anchor.
    b.leaveSection();
    b.row("Action Pad", Dock::actionPad, "Add a tile");
    b.row("Add Separator", Dock::editableList, "Add App or Folder…");
    b.row("Add Trash", Dock::editableList, "Add App or Folder…");
    b.section("Items of your macOS Dock", Dock::mirror);
    b.section("Tiles", Dock::actionPad);
    b.section("Own list", Dock::ownList);
    b.section("Shared list", Dock::sharedList);
    b.leaveSection();
    b.rows({"Make this list the shared list", "Reset to the shared list"}, Dock::ownList);
    // The current section has been left by now, so this row has to name “Own list” itself.
    b.rowIn("Import from the macOS Dock", "Own list", Dock::ownList);
    b.row("More Options", Dock::any);
    const std::pair<std::string_view, Dock> options[] = {
        {"Free-floating", Dock::edge},
        {"Alignment", Dock::edge},
        {"Area width", Dock::area},
        {"Area height", Dock::area},
        {"Running apps", Dock::regular},
        {"Windows on", Dock::regular},
        {"Apps with windows on the current desktops", Dock::regular},
        {"Full screen", Dock::any},
        {"While an app is in full screen on this display", Dock::any},
        {"Automatic hiding", Dock::any},
    };
    // These rows have no section either, so each has one anchor of its own, and “More Options” is
    // recorded in its `opens`.
    for (const auto &option : options) {
        b.row(option.first, option.second, std::nullopt, {"More Options"});
    }
    b.row("Remove this dock", Dock::any);
    b.pageEntry("Add Dock");
    b.pageEntry("Add Free Area");
    b.header("For all docks (Defaults)");
    b.header("Appearance");
    // Both headers are entered before the flag is set and so stay outside the defaults scope.
    // Everything after it on this page is inside, the last row included.
    b.enterDefaults();
    b.section("Size");
    b.rows({"Icon size", "Magnification", "Magnified size", "Spacing between icons",
            "Distance to the screen edge"});
    b.section("Background");
    b.rows({"Tint", "Background opacity", "Fade docks behind windows", "Corner roundness"});
    b.section("Icons");
    b.rows({"Show a dot under running apps", "Show names on hover", "Show notification badges",
            "Hide badges for some apps"});
    b.section("Folders and groups");
    b.rows({"Icon size in folders and groups", "Show previews of pictures and documents"});
    b.leaveSection();
    b.row("Restore the defaults of this page");
}

void behaviourPage(TableBuilder &b) {
    b.page("behaviour", "Behaviour");
    b.section("Showing and hiding");
    b.rows({"Automatically Hide and Show the Docks", "Delay before a dock appears",
            "Delay before a dock hides", "Show tab bar"});
    b.section("Camera housing");
    b.section("While an app is in full screen");
    b.rows({"Hide the docks", "Show when the pointer touches the edge", "Always show the docks",
            "Make room"});
    b.section("Apps");
    b.rows({"Show running apps that are not in the dock", "Animate opening apps"});
    b.section("Keyboard shortcut");
    b.section("Launcher");
    b.row("Search and open");
    b.row("Open Launcher", std::nullopt, "Search and open");
    b.row("Keyboard Shortcut");
    b.section("Displays");
    b.row("Give new displays a dock automatically");
    b.section("Folders and groups");
    b.row("Dropping files on a folder puts them into it");
    b.leaveSection();
    b.row("Restore the defaults of this page");
}

void windowsPage(TableBuilder &b) {
    b.page("windows", "Windows");
    b.section("Window previews");
    b.rows({"Show window previews", "Delay before the previews appear", "Size of a preview"});
    b.section("Click and scroll on an app icon");
    b.rows({"Click on the app that is already in front", "Scroll on the icon of a running app"});
    b.section("Window switcher");
    b.row("Search windows");
    b.row("Open window switcher", std::nullopt, "Search windows");
    b.row("Keyboard Shortcut");
    b.section("Open windows on");
    b.rows({"Wherever macOS puts them", "The display whose dock was clicked", "The main display",
            "A specific display", "Open windows on a chosen display", "Display"});
    b.section("Virad Iverir");
    b.row("Bring a running app to the dock you click");
    b.section("Windows next to the docks");
    b.row("Keep windows clear of the docks");
    // The title follows the name the permission has on the running system. The section is given by
    // name because the current one is “Windows next to the docks”.
    b.rowIn(renamedPermissions() ? "Screen & System Audio Recording" : "Screen Recording",
            "Window previews");
    b.leaveSection();
    b.row("Restore the defaults of this page");
}

void presetsPage(TableBuilder &b) {
    b.page("presets", "Presets");
    b.section("Slots");
    b.rows({"Save Arrangement…", "Open when loading"});
    b.section("Load automatically");
    b.rows(
        {"Load a preset automatically when the displays change", "Take back the last preset load"});
    // Found under its own title, but leads to the anchor of the row named as its target.
    b.row("Undo Preset Load", std::nullopt, "Take back the last preset load");
    b.rows({"How to set it up", "Use with These Displays", "Always ask before loading"});
    b.section("What a preset stores");
}

void systemDockPage(TableBuilder &b) {
    b.page("systemDock", "macOS Dock");
    b.section("Right now");
    b.section("Display");
    b.rows({"Kept free for the macOS Dock", "Edge of the macOS Dock",
            "Choosing the display of the macOS Dock"});
    b.section("Visibility");
    b.rows({"Hide the macOS Dock while Moorlane is running", "Bring the macOS Dock back now"});
    b.section("Side by side with the macOS Dock");
    b.row("Step aside where the macOS Dock is visible");
    b.section("Items");
    b.row("Import the items of the macOS Dock");
    b.section("Permissions");
    // These titles arrive finished from PermissionNames, hence rowTitled().
    for (Permission permission :
         {Permission::accessibility, Permission::screenRecording, Permission::automationFinder}) {
        b.rowTitled(PermissionNames::title(permission));
    }
}

void generalPage(TableBuilder &b) {
    b.page("general", "General");
    b.section("Behaviour");
    b.rows({"Open at login", "Show the icon in the menu bar", "Settings text size"});
    b.section("Updates");
    // Uses the same keys as updateTitles(), so offered() can recognise these rows by comparing
    // titles.
    for (std::string_view key : updateKeys) {
        b.row(key);
    }
    b.row("Version");
    b.section("Help and Contact");
    b.rows({"Tour of the settings", "Support and Feedback", "Report for support",
            "Billing and Purchases", "General Enquiries", "Messages"});
    b.row("Report a Problem…", std::nullopt, "Support and Feedback");
    b.row("Create a Report for Support…", std::nullopt, "Report for support");
    b.section("Privacy and Legal");
    b.rows({"Keep a local event history", "Event history", "Allow weather data transfer",
            "Privacy Policy", "Terms and License Conditions"});
    b.section("Export and import");
    b.rows({"Export settings", "Import settings", "Automatic backups",
            "How to go back to the settings from before an import"});
    b.section("Quit and Uninstall");
    b.rows({"Quit Moorlane", "How to uninstall Moorlane", "Reveal Settings File in Finder"});
}

void automationPage(TableBuilder &b) {
    b.page("automation", "AI & Automation");
    b.section("Settings file");
    b.section("Access");
    b.row("Allow assistants to change settings");
    b.section("Connect an assistant");
    b.rows({"Claude (desktop app)", "Claude Code (in Terminal)", "ChatGPT desktop app and Codex",
            "Another assistant that can use a terminal"});
    b.section("Try it");
}

// `text` has been looked up already, so the keys are looked up too before they are compared;
// comparing it with the bare English keys would fail under a translation.
bool isOneOf(const std::string &text, std::initializer_list<std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](std::string_view key) { return text == StringTables::lookup(key); });
}

// ---- Matching: folded forms, words as runs of letters and digits ----

std::vector<std::string> queryWords(std::string_view query) {
    // Splits at white space only, so “menu-bar” stays one query word, while foldedTextWords()
    // makes “menu” and “bar” of it. The words are returned unfolded because pluralStem() works on
    // the typed form.
    std::vector<std::string> words;
    std::string current;
    std::size_t pos = 0;
    char32_t scalar = 0;
    while (pos < query.size()) {
        const std::size_t start = pos;
        unicode::decodeScalar(query, pos, scalar);
        if (unicode::isWhiteSpace(scalar)) {
            if (!current.empty()) {
                words.push_back(std::move(current));
                // A moved-from string has no defined content, so it is cleared before the next
                // word is collected.
                current.clear();
            }
        } else {
            current.append(query.substr(start, pos - start));
        }
    }
    if (!current.empty()) {
        words.push_back(std::move(current));
    }
    return words;
}

std::vector<std::string> foldedTextWords(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    std::size_t pos = 0;
    char32_t scalar = 0;
    // Composed first, because a separate combining accent is neither letter nor number and would
    // cut a word in two: “e” followed by an accent becomes one letter “é”. `view` points into this
    // string, so it has to live until the loop ends.
    const std::string composed = unicode::nfc(text);
    const std::string_view view = composed;
    while (pos < view.size()) {
        const std::size_t start = pos;
        unicode::decodeScalar(view, pos, scalar);
        if (unicode::isLetter(scalar) || unicode::isNumber(scalar)) {
            current.append(view.substr(start, pos - start));
        } else if (!current.empty()) {
            words.push_back(unicode::foldForSearch(current));
            current.clear();
        }
    }
    // The loop stores a word only at the character after it, so a word at the very end is stored
    // here.
    if (!current.empty()) {
        words.push_back(unicode::foldForSearch(current));
    }
    return words;
}

// One query word folded, with what plural folding needs of it.
struct QueryWord {
    std::string folded;
    std::optional<std::string> stem; // set when the word may be a plural
};

// Gives the folded word without its final “s”, or nothing if it has three characters or fewer.
// “docks” gives “dock” and “apps” gives “app”, while “gas” is too short. Characters are counted as
// graphemes, so an accented letter counts once however many bytes it takes.
std::optional<std::string> pluralStem(std::string_view word) {
    const std::vector<std::string_view> clusters = unicode::graphemes(word);
    if (clusters.size() <= 3 || unicode::lowercased(clusters.back()) != "s") {
        return std::nullopt;
    }
    // Cuts by the byte length of the last grapheme, since the count above is in graphemes and
    // substr() works in bytes.
    const std::size_t stemBytes = word.size() - clusters.back().size();
    return unicode::foldForSearch(word.substr(0, stemBytes));
}

// A text prepared once for every query word.
class FoldedText {
  public:
    // Keeps only a view of the raw text, so the string passed in must outlive this object;
    // results() passes strings owned by its table and pages.
    explicit FoldedText(std::string_view text)
        : raw_(text), folded_(unicode::foldForSearch(text)) {}

    bool contains(const QueryWord &word) const {
        return folded_.find(word.folded) != std::string::npos;
    }
    bool startsWith(const QueryWord &word) const { return folded_.starts_with(word.folded); }
    const std::vector<std::string> &words() const {
        // Split on first use and then kept, since many matches are settled by the substring test
        // alone. This writes inside a const method, so one object must not be read from several
        // threads at once.
        if (!words_) {
            words_ = foldedTextWords(raw_);
        }
        return *words_;
    }
    bool matches(const QueryWord &word, bool plural) const {
        // A query word may stand anywhere in the text, even inside a word: “ock” finds “Docks”.
        if (contains(word)) {
            return true;
        }
        if (!plural || !word.stem) {
            return false;
        }
        const auto &all = words();
        // The stem must equal a whole word. “docks” reaches “Show this dock” through “dock”, but
        // would not reach a text that has only “docking”.
        return std::find(all.begin(), all.end(), *word.stem) != all.end();
    }

  private:
    std::string_view raw_;
    std::string folded_;
    mutable std::optional<std::vector<std::string>> words_;
};

// All query words must match this one text, in whatever order; they cannot be shared out between a
// title and a subtitle. An empty word list would match everything, which results() rules out
// beforehand.
bool allMatch(const FoldedText &text, const std::vector<QueryWord> &words, bool plural) {
    return std::all_of(words.begin(), words.end(),
                       [&](const QueryWord &word) { return text.matches(word, plural); });
}

// Ranks a title that has already matched, lower being better: 0 if it starts with the first query
// word, 1 if every query word begins some word of it, else 2. For “size”, the title “Size” gets 0
// and “Icon size” 1; for “ize” both get 2. `words` must not be empty, because front() is read.
int titleRank(const FoldedText &title, const std::vector<QueryWord> &words) {
    if (title.startsWith(words.front())) {
        return 0;
    }
    const auto &titleWords = title.words();
    const bool everyBegins = std::all_of(words.begin(), words.end(), [&](const QueryWord &word) {
        return std::any_of(titleWords.begin(), titleWords.end(),
                           [&](const std::string &t) { return t.starts_with(word.folded); });
    });
    return everyBegins ? 1 : 2;
}

} // namespace

namespace SettingsSearch {

// The order of these calls is the order of the table, and results() keeps it among hits of equal
// rank.
std::vector<SettingsSearchEntry> table() {
    TableBuilder builder;
    docksPage(builder);
    behaviourPage(builder);
    windowsPage(builder);
    presetsPage(builder);
    systemDockPage(builder);
    generalPage(builder);
    automationPage(builder);
    // A member of a local object is not moved out by itself on return, so without std::move the
    // whole table would be copied.
    return std::move(builder.entries);
}

std::vector<std::string> updateTitles() {
    std::vector<std::string> titles;
    for (std::string_view key : updateKeys) {
        titles.push_back(StringTables::lookup(key));
    }
    return titles;
}

// Gives the update titles that apply here: none when sandboxed or when updating is unavailable.
// With an installer these are titles 0 and 2, with 1 between them if its checks can be switched;
// without one they are 0 and 1.
std::vector<std::string> updateRows(const UpdateChecker &updates, bool sandboxed) {
    if (sandboxed || !updates.availability.value().isAvailable()) {
        return {};
    }
    const std::vector<std::string> titles = updateTitles();
    if (updates.updatesWithInstaller) {
        std::vector<std::string> rows{titles[0]};
        if (updates.installerChecksSwitchable) {
            rows.push_back(titles[1]);
        }
        rows.push_back(titles[2]);
        return rows;
    }
    return {titles[0], titles[1]};
}

// Picks the entries that offered() leaves out in a sandboxed run. “Launcher” is tested before the
// page, so it counts on every page, as a title and as a section. Pages are compared by their raw
// name, titles by their looked-up text.
bool awaitsStoreHandProbe(const SettingsSearchEntry &entry) {
    if (isOneOf(entry.title, {"Launcher"}) ||
        (entry.section && isOneOf(*entry.section, {"Launcher"}))) {
        return true;
    }
    if (entry.page == "general") {
        return isOneOf(entry.title, {"Allow weather data transfer"});
    }
    if (entry.page == "behaviour") {
        return isOneOf(entry.title, {"Delay before a dock hides"});
    }
    if (entry.page == "docks") {
        // “Magnification” counts only under “Dock Appearance”; the entry of the same title in the
        // defaults stands under “Size” and is kept.
        return isOneOf(entry.title, {"Rows", "Columns", "Captions under the buttons",
                                     "Free-floating", "Add Free Area"}) ||
               (isOneOf(entry.title, {"Magnification"}) && entry.section &&
                isOneOf(*entry.section, {"Dock Appearance"}));
    }
    return false;
}

std::vector<SettingsSearchEntry> offered(const std::vector<std::string> &updateRows,
                                         bool sandboxed) {
    std::vector<std::string> hidden;
    // Works out the update titles that are not in `updateRows`. An empty list hides all three.
    for (std::string &title : updateTitles()) {
        if (std::find(updateRows.begin(), updateRows.end(), title) == updateRows.end()) {
            hidden.push_back(std::move(title));
        }
    }
    std::vector<SettingsSearchEntry> kept;
    for (SettingsSearchEntry &entry : table()) {
        // Checked on the general page only, so an entry of another page with the same title would
        // stay.
        const bool hiddenUpdate = entry.page == "general" && std::find(hidden.begin(), hidden.end(),
                                                                       entry.title) != hidden.end();
        if (hiddenUpdate || (sandboxed && awaitsStoreHandProbe(entry))) {
            continue;
        }
        kept.push_back(std::move(entry));
    }
    return kept;
}

// One search pass: folds the query, ranks each entry that matches, and returns copies of the hits
// with the best rank first.
std::vector<SettingsSearchEntry> results(std::string_view query,
                                         const std::vector<SettingsSearchPage> &pages,
                                         const std::vector<SettingsSearchEntry> &table,
                                         bool plural) {
    std::vector<QueryWord> words;
    for (const std::string &word : queryWords(query)) {
        // The stem is worked out only in the plural pass; without one, matches() stays with the
        // substring test.
        words.push_back({unicode::foldForSearch(word), plural ? pluralStem(word) : std::nullopt});
    }
    // A blank query has no words and finds nothing. Going on would match every entry and then read
    // the front of an empty list.
    if (words.empty()) {
        return {};
    }
    struct Candidate {
        int rank;
        std::size_t index;
    };
    std::vector<Candidate> candidates;
    std::unordered_set<std::string> seen;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const SettingsSearchEntry &entry = table[index];
        const auto page =
            std::find_if(pages.begin(), pages.end(),
                         [&](const SettingsSearchPage &p) { return p.page == entry.page; });
        // An entry whose page is not among `pages` cannot be a hit, so the caller limits the
        // search by what it passes in.
        if (page == pages.end()) {
            continue;
        }
        const FoldedText title(entry.title);
        int rank = -1;
        if (allMatch(title, words, plural)) {
            rank = titleRank(title, words);
        } else if (entry.kind == SettingsSearchEntry::Kind::page &&
                   allMatch(FoldedText(page->subtitle), words, plural)) {
            // Page entries may match by their page's subtitle as well, but rank behind every title
            // match, whose ranks end at 2.
            rank = 3;
        }
        // The rank is tested first, so an entry that does not match never claims the key. The key
        // has no defaults flag: if “Icon size” matches for a dock and in the defaults, only the
        // one earlier in the table is kept.
        if (rank < 0 || !seen.insert(entry.page + "|" + entry.title).second) {
            continue;
        }
        candidates.push_back({rank, index});
    }
    // Must be stable, so that entries of equal rank keep the order of the table.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.rank < b.rank; });
    std::vector<SettingsSearchEntry> hits;
    hits.reserve(candidates.size());
    for (const Candidate &candidate : candidates) {
        hits.push_back(table[candidate.index]);
    }
    return hits;
}

// Plural folding is a fallback only. “docks” finds “Docks” in the first pass and stops there;
// “separators” is in no title of the table, so unless a subtitle has it, the second pass finds
// “Add Separator” through “separator”.
std::vector<SettingsSearchEntry> search(std::string_view query,
                                        const std::vector<SettingsSearchPage> &pages,
                                        const std::vector<SettingsSearchEntry> &table) {
    std::vector<SettingsSearchEntry> hits = results(query, pages, table, false);
    return hits.empty() ? results(query, pages, table, true) : hits;
}

// Applies the stem rule of the plural pass to a single word and text: “apps” is a plural for “Open
// app”, while “app” is not, since it has only three characters and no final “s”.
bool isPlural(std::string_view word, std::string_view text) {
    const std::optional<std::string> stem = pluralStem(word);
    if (!stem) {
        return false;
    }
    const std::vector<std::string> words = foldedTextWords(text);
    return std::find(words.begin(), words.end(), *stem) != words.end();
}

} // namespace SettingsSearch

} // namespace moorlane

// The settings search: one ordered table of every searchable page, section and setting, built
// afresh from the text bundle at each call, the rules by which search leaves entries out, and
// the ranking of the table against a typed query.
//
//     const auto table = SettingsSearch::table();              // 202 entries, in page order
//     table[1].anchors();                                      // {"Show this dock"}
//     SettingsSearch::results("icon size", pages, table, false);   // best hits first
//
// Titles are looked up each time the table is built, so a query is compared with what the user
// sees. A page is named by its raw value ("docks", "behaviour", ...). Main thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moorlane {

class DockConfig;
class UpdateChecker;

// The kind of dock an entry needs selected before a jump.
enum class SettingsSearchDock {
    any,
    regular,
    actionPad,
    area,
    edge,
    mirror,
    sharedList,
    ownList,
    editableList,
    tabs,
};

bool matches(SettingsSearchDock kind, const DockConfig &dock);

struct SettingsSearchEntry {
    enum class Kind { page, section, row, defaultsHeader };

    std::string title; // looked up
    std::string page;  // the page's raw value
    Kind kind = Kind::row;
    std::optional<std::string> section;     // looked up; rows inside a titled section only
    std::optional<std::string> target;      // the row whose anchor stands for this one
    std::optional<SettingsSearchDock> dock; // what must be selected on the Docks page
    std::vector<std::string> opens;         // disclosure rows to open first, looked up
    bool inDefaults = false;                // inside "For all docks (Defaults)"

    // "<page>|<inDefaults>|<title>", unique within the table.
    std::string id() const;
    // The anchor ids a jump looks for, in order.
    std::vector<std::string> anchors() const;

    bool operator==(const SettingsSearchEntry &) const = default;
};

// A page the sidebar offers, with its looked-up subtitle (a page entry is also found by it).
struct SettingsSearchPage {
    std::string page;
    std::string subtitle;
};

namespace SettingsSearch {

std::vector<SettingsSearchEntry> table();
// "Check for updates", "Check for updates automatically", "Update automatically", looked up.
std::vector<std::string> updateTitles();
// The update options this copy offers.
std::vector<std::string> updateRows(const UpdateChecker &updates, bool sandboxed);
// Whether search leaves the entry out in a sandboxed process.
bool awaitsStoreHandProbe(const SettingsSearchEntry &entry);

// The table without what this copy does not offer: the update options the checker does not
// offer, and in a sandboxed process what awaitsStoreHandProbe names. Order kept.
std::vector<SettingsSearchEntry> offered(const std::vector<std::string> &updateRows,
                                         bool sandboxed);

// The entries of the given pages that every query word matches, best first: titles that begin
// with the first word, then titles whose words begin with every query word, then titles that
// contain them, then pages whose subtitle does; table order within a rank, and of two entries
// with the same page and title only the first. `plural` also lets a word like "tabs" match the
// whole word "tab".
std::vector<SettingsSearchEntry> results(std::string_view query,
                                         const std::vector<SettingsSearchPage> &pages,
                                         const std::vector<SettingsSearchEntry> &table,
                                         bool plural);
// Ranks without plural folding, and only when that finds nothing, again with it.
std::vector<SettingsSearchEntry> search(std::string_view query,
                                        const std::vector<SettingsSearchPage> &pages,
                                        const std::vector<SettingsSearchEntry> &table);

// Whether `word` is a plural (at least 4 characters, ending in "s") whose singular is a whole
// word of `text`.
bool isPlural(std::string_view word, std::string_view text);

} // namespace SettingsSearch

} // namespace moorlane

// The search index: what the table holds per page and kind, its ids and anchors, the dock kinds
// against real dock configurations, the update options by what the checker offers, what a
// sandboxed process leaves out, the titles that change with the system version, and texts
// taken from the text bundle.
#include "Moorlane/settings/search/SettingsSearch.h"

#include "QuilletUI/QuilletText.h"
#include "core/model/DockConfig.h"
#include "platform/sim/SimulatedAppBundle.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "updates/UpdateChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Entry = SettingsSearchEntry;
using Kind = SettingsSearchEntry::Kind;

// Each test runs on a fresh fixture, so a changed system version or language in one does not reach
// the next. The bundle is set globally in SetUp, before a test builds a table, because titles,
// sections and targets are looked up in it at build time.
struct SearchIndexTest : ::testing::Test {
    void SetUp() override { QuilletText::setBundle(bundle); }
    // Clears the global setting again, so text looked up after this test does not come from this
    // fixture's bundle.
    void TearDown() override { QuilletText::setBundle(nullptr); }

    // Looks up an entry by its id, which has the form page|inDefaults|title, as in
    // "docks|true|Tint". The result refers into the table passed in, so that table has to outlive
    // it.
    const Entry &find(const std::vector<Entry> &table, const std::string &id) {
        const auto it =
            std::find_if(table.begin(), table.end(), [&](const Entry &e) { return e.id() == id; });
        // A missing id is a non-fatal failure that prints the id; the test then goes on with an
        // empty entry instead of dereferencing the end iterator.
        EXPECT_NE(it, table.end()) << id;
        // Static, so the returned reference stays valid after the function ends.
        static const Entry none;
        return it == table.end() ? none : *it;
    }

    SimulatedApplication app;
    std::shared_ptr<platform::sim::SimulatedAppBundle> bundle =
        std::make_shared<platform::sim::SimulatedAppBundle>(400, 0);
};

TEST_F(SearchIndexTest, TheTableHoldsEveryPageInOrderWithUniqueIds) {
    const std::vector<Entry> table = SettingsSearch::table();
    // The per-page counts below add up to this total (79 + 25 + 25 + 12 + 17 + 34 + 10 = 202), and
    // so do the per-kind counts (9 + 48 + 143 + 2). A new row therefore changes three numbers
    // here: the total, its page and its kind.
    EXPECT_EQ(table.size(), 202U);
    std::map<std::string, int> perPage;
    std::map<Kind, int> perKind;
    std::vector<std::string> pageOrder;
    std::set<std::string> ids;
    for (const Entry &entry : table) {
        // Compares with the last page only. A page whose entries were split into two runs would be
        // listed twice and fail the order check below, so this also proves that a page's entries
        // stand together.
        if (pageOrder.empty() || pageOrder.back() != entry.page) {
            pageOrder.push_back(entry.page);
            EXPECT_EQ(entry.kind, Kind::page) << "each page starts with its page entry";
        }
        ++perPage[entry.page];
        ++perKind[entry.kind];
        // insert reports false for a duplicate. Ids have to be unique because a lookup by id stops
        // at the first match, which would hide the second entry.
        EXPECT_TRUE(ids.insert(entry.id()).second) << entry.id();
        // Only rows may name a section. The check goes one way: a row without a section is
        // allowed.
        if (entry.kind != Kind::row) {
            EXPECT_FALSE(entry.section) << entry.id();
        }
    }
    EXPECT_EQ(pageOrder, (std::vector<std::string>{"docks", "behaviour", "windows", "presets",
                                                   "systemDock", "general", "automation"}));
    EXPECT_EQ(perPage, (std::map<std::string, int>{{"docks", 79},
                                                   {"behaviour", 25},
                                                   {"windows", 25},
                                                   {"presets", 12},
                                                   {"systemDock", 17},
                                                   {"general", 34},
                                                   {"automation", 10}}));
    // Nine page entries for seven pages: besides the one that opens each page, two more entries of
    // this kind stand further inside a page.
    EXPECT_EQ(
        perKind,
        (std::map<Kind, int>{
            {Kind::page, 9}, {Kind::section, 48}, {Kind::row, 143}, {Kind::defaultsHeader, 2}}));
    // The update options and the version stand in the General page's "Updates" section.
    EXPECT_EQ(find(table, "general|false|Version").section, std::optional<std::string>("Updates"));
    EXPECT_EQ(find(table, "general|false|Updates").kind, Kind::section);
}

// Anchors are listed from the most exact to the widest. Open Launcher has the target "Search and
// open" and the section "Launcher", so it yields those two in that order. Entries of the defaults
// get the prefix "defaults/" on each anchor, which keeps "defaults/Icon size" apart from the
// per-dock "Icon size". An entry with nothing to lead to, such as the Docks page itself, yields an
// empty list.
TEST_F(SearchIndexTest, AnchorsLeadToTheTargetThenTheSectionAndDefaultsAreScoped) {
    const std::vector<Entry> table = SettingsSearch::table();
    const struct {
        const char *id;
        std::vector<std::string> anchors;
    } cases[] = {
        {"behaviour|false|Open Launcher", {"Search and open", "Launcher"}},
        {"docks|true|Icon size", {"defaults/Icon size", "defaults/Size"}},
        {"docks|false|Icon size", {"Icon size", "Dock Appearance"}},
        {"docks|false|For all docks (Defaults)", {"For all docks (Defaults)"}},
        {"docks|false|Appearance", {"For all docks (Defaults)"}},
        {"docks|true|Restore the defaults of this page",
         {"defaults/Restore the defaults of this page"}},
        {"docks|false|Docks", {}},
        {"docks|false|Add Free Area", {}},
        {"docks|false|Action Pad", {"Add a tile"}},
        {"docks|false|Add Trash", {"Add App or Folder…"}},
        {"docks|false|Import from the macOS Dock", {"Import from the macOS Dock", "Own list"}},
        {"windows|false|Window previews", {"Window previews"}},
        {"windows|false|Screen Recording", {"Screen Recording", "Window previews"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(find(table, c.id).anchors(), c.anchors);
    }
    // The rows a disclosure hides name it; the defaults copy differs from the per-dock copy in
    // the middle part of the id only.
    EXPECT_EQ(find(table, "docks|false|Area width").opens,
              std::vector<std::string>{"More Options"});
    EXPECT_EQ(find(table, "docks|false|Area width").dock, SettingsSearchDock::area);
    EXPECT_TRUE(find(table, "docks|true|Tint").inDefaults);
    // A defaults entry belongs to no particular dock and so carries no dock kind, while its
    // per-dock copy carries one even when it fits any dock.
    EXPECT_FALSE(find(table, "docks|true|Tint").dock);
    EXPECT_EQ(find(table, "docks|false|Tint").dock, SettingsSearchDock::any);
}

// Pins how the kinds exclude each other. A zone makes a dock an area, no zone makes it an edge
// dock. Being an Action Pad outranks mirroring and the item list: the last case sets pad, mirror
// and own together, yet matches only any, actionPad and edge. Mirroring in turn removes the list
// kinds and the tabs.
TEST_F(SearchIndexTest, DockKindsMatchWhatTheDockIs) {
    const auto zone = DockZone(Rect{{0, 0}, {0.5, 1}});
    // Builds a dock from four independent switches. A switch that is off leaves the optional field
    // unset rather than storing false.
    auto make = [&](bool pad, bool mirror, bool own, bool free) {
        DockConfig dock(DockConfig::Init{.edge = DockEdge::bottom});
        dock.actionPad = pad ? std::optional<bool>(true) : std::nullopt;
        dock.mirrorsSystemDock = mirror ? std::optional<bool>(true) : std::nullopt;
        dock.usesOwnItems = own;
        if (free) {
            dock.zone = zone;
        }
        return dock;
    };
    using D = SettingsSearchDock;
    // Each case is tried against every kind listed here, so a kind that matches wrongly fails just
    // like one that is missing. A kind left out of this list is not checked.
    const std::vector<D> all{D::any,    D::regular,    D::actionPad, D::area,         D::edge,
                             D::mirror, D::sharedList, D::ownList,   D::editableList, D::tabs};
    const struct {
        const char *name;
        DockConfig dock;
        std::set<D> matching;
    } cases[] = {
        {"shared edge dock",
         make(false, false, false, false),
         {D::any, D::regular, D::edge, D::sharedList, D::editableList, D::tabs}},
        {"own free dock",
         make(false, false, true, true),
         {D::any, D::regular, D::area, D::ownList, D::editableList, D::tabs}},
        {"Action Pad", make(true, false, false, true), {D::any, D::actionPad, D::area, D::tabs}},
        {"mirroring dock",
         make(false, true, false, false),
         {D::any, D::regular, D::edge, D::mirror}},
        {"mirroring Action Pad", make(true, true, true, false), {D::any, D::actionPad, D::edge}},
    };
    for (const auto &c : cases) {
        for (D kind : all) {
            SCOPED_TRACE(::testing::Message() << c.name << " kind " << static_cast<int>(kind));
            EXPECT_EQ(matches(kind, c.dock), c.matching.count(kind) == 1);
        }
    }
}

// The conditions apply in order. A sandboxed process gets no rows, whatever the checker says, and
// neither does an unavailable checker, even with an installer. Otherwise the manual check is
// offered, the installer adds "Update automatically", and an installer with fixed checks drops the
// switch for automatic checks.
TEST_F(SearchIndexTest, TheUpdateOptionsFollowWhatTheCheckerOffers) {
    const std::string check = "Check for updates", automatic = "Check for updates automatically",
                      install = "Update automatically";
    const struct {
        const char *name;
        bool sandboxed;
        bool available;
        bool installer;
        bool switchable;
        std::vector<std::string> rows;
    } cases[] = {
        {"sandboxed", true, true, true, true, {}},
        {"unavailable", false, false, true, true, {}},
        {"installer, switchable checks", false, true, true, true, {check, automatic, install}},
        {"installer, fixed checks", false, true, true, false, {check, install}},
        {"no installer", false, true, false, true, {check, automatic}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateChecker updates;
        updates.availability.set(
            c.available ? UpdateChecker::Availability::available("updates.example")
                        : UpdateChecker::Availability::unavailable(UpdaterUnavailability::missing));
        updates.updatesWithInstaller = c.installer;
        updates.installerChecksSwitchable = c.switchable;
        const auto rows = SettingsSearch::updateRows(updates, c.sandboxed);
        EXPECT_EQ(rows, c.rows);
        // Search keeps exactly the offered ones of the General page; the version stays.
        std::vector<std::string> kept;
        bool version = false;
        // Passes false for the sandbox even in the sandboxed case, so here the list of rows alone
        // decides which update options stay.
        for (const Entry &entry : SettingsSearch::offered(rows, false)) {
            if (entry.page == "general" && entry.section == std::optional<std::string>("Updates")) {
                // Both branches have to be void, as push_back returns nothing; hence the cast
                // around the assignment.
                entry.title == "Version" ? void(version = true) : kept.push_back(entry.title);
            }
        }
        // Comparing vectors checks the order too: the table has to hold the options in the same
        // order as updateRows returns them.
        EXPECT_EQ(kept, c.rows);
        EXPECT_TRUE(version);
    }
}

TEST_F(SearchIndexTest, ASandboxedProcessLeavesOutTheTwelveEntriesAwaitingTheStore) {
    std::vector<std::string> left;
    for (const Entry &entry : SettingsSearch::table()) {
        if (SettingsSearch::awaitsStoreHandProbe(entry)) {
            left.push_back(entry.id());
        }
    }
    // The ids are expected in table order, so moving one of these entries changes this list as
    // well.
    EXPECT_EQ(left, (std::vector<std::string>{
                        "docks|false|Magnification", "docks|false|Rows", "docks|false|Columns",
                        "docks|false|Captions under the buttons", "docks|false|Free-floating",
                        "docks|false|Add Free Area", "behaviour|false|Delay before a dock hides",
                        "behaviour|false|Launcher", "behaviour|false|Search and open",
                        "behaviour|false|Open Launcher", "behaviour|false|Keyboard Shortcut",
                        "general|false|Allow weather data transfer"}));
    // Both calls pass no update rows, so the two results differ by the sandbox alone.
    const std::vector<Entry> sandboxed = SettingsSearch::offered({}, true);
    const std::vector<Entry> open = SettingsSearch::offered({}, false);
    EXPECT_EQ(open.size() - sandboxed.size(), 12U);
    auto has = [](const std::vector<Entry> &table, const std::string &id) {
        return std::any_of(table.begin(), table.end(),
                           [&](const Entry &e) { return e.id() == id; });
    };
    // The match goes by page and scope, not by title: the Windows page keeps its Keyboard Shortcut
    // and the defaults keep Magnification, although entries with the same titles are left out
    // elsewhere.
    EXPECT_TRUE(has(sandboxed, "windows|false|Keyboard Shortcut"));
    EXPECT_TRUE(has(sandboxed, "docks|true|Magnification"));
    EXPECT_TRUE(has(open, "behaviour|false|Keyboard Shortcut"));
}

TEST_F(SearchIndexTest, PermissionTitlesFollowTheSystemVersion) {
    // Collects ids, which contain the title. The Windows row stands in another section than
    // "Permissions", so it is picked by a prefix that fits both of its titles.
    auto titles = [](const std::vector<Entry> &table) {
        std::vector<std::string> result;
        for (const Entry &entry : table) {
            if (entry.section == std::optional<std::string>("Permissions") ||
                entry.id().starts_with("windows|false|Screen")) {
                result.push_back(entry.id());
            }
        }
        return result;
    };
    EXPECT_EQ(titles(SettingsSearch::table()),
              (std::vector<std::string>{
                  "windows|false|Screen Recording", "systemDock|false|Accessibility",
                  "systemDock|false|Screen Recording", "systemDock|false|Automation"}));
    // Changed after the first build: the next call to table() has to read the version again rather
    // than reuse earlier titles. Automation keeps its title in both.
    app.record->systemMajorVersion = 27;
    EXPECT_EQ(titles(SettingsSearch::table()),
              (std::vector<std::string>{"windows|false|Screen & System Audio Recording",
                                        "systemDock|false|Device Control and Data Access",
                                        "systemDock|false|Screen & System Audio Recording",
                                        "systemDock|false|Automation"}));
}

TEST_F(SearchIndexTest, OrderDecidesWhichOfTwoEqualTitlesComesFirst) {
    const std::vector<Entry> table = SettingsSearch::table();
    // Returns the table size when nothing matches, so a result has to be compared with the size
    // before it counts as found.
    auto firstIndex = [&](auto predicate) {
        return std::find_if(table.begin(), table.end(), predicate) - table.begin();
    };
    const auto shortcut = std::find_if(
        table.begin(), table.end(), [](const Entry &e) { return e.title == "Keyboard Shortcut"; });
    ASSERT_NE(shortcut, table.end());
    EXPECT_EQ(shortcut->page, "behaviour");
    // A tour step on the Windows page finds the Windows copy by title and page.
    EXPECT_NE(firstIndex([](const Entry &e) {
                  return e.title == "Keyboard Shortcut" && e.page == "windows";
              }),
              static_cast<long>(table.size()));
    for (const char *title : {"Icon size", "Tint", "Show names on hover"}) {
        SCOPED_TRACE(title);
        const auto perDock =
            firstIndex([&](const Entry &e) { return e.title == title && !e.inDefaults; });
        const auto defaults =
            firstIndex([&](const Entry &e) { return e.title == title && e.inDefaults; });
        // Together with the next check this gives perDock < defaults < size, which proves that
        // both copies exist and that a search by title alone meets the per-dock one first.
        EXPECT_LT(perDock, defaults);
        EXPECT_LT(defaults, static_cast<long>(table.size()));
    }
}

TEST_F(SearchIndexTest, TitlesSectionsAndTargetsAreTheBundlesTextsAtEachBuild) {
    bundle->setPreferredLocalizations({"de"});
    // "Open Launcher" has no German text here, so its title and id stay English while its target
    // is translated.
    bundle->setTable("de", "Localizable",
                     {{"Icon size", "Symbolgröße"},
                      {"Size", "Größe"},
                      {"Search and open", "Suchen und öffnen"},
                      {"For all docks (Defaults)", "Für alle Docks (Standard)"}});
    const std::vector<Entry> table = SettingsSearch::table();
    EXPECT_EQ(find(table, "docks|true|Symbolgröße").anchors(),
              (std::vector<std::string>{"defaults/Symbolgröße", "defaults/Größe"}));
    EXPECT_EQ(find(table, "behaviour|false|Open Launcher").target,
              std::optional<std::string>("Suchen und öffnen"));
    EXPECT_EQ(find(table, "docks|false|Für alle Docks (Standard)").anchors(),
              std::vector<std::string>{"Für alle Docks (Standard)"});
    bundle->setPreferredLocalizations({"en"});
    // Building again after the language change gives the English title. The index depends on the
    // table's order, so an entry added ahead of this one shifts it.
    EXPECT_EQ(SettingsSearch::table()[13].title, "Icon size");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

// Ranking the index against a query: the four ranks and the table order within them, the page
// found by its subtitle, duplicates by page and title, blank queries, the second pass with
// plural folding, and the real table's hits for a typed query.
#include "Moorlane/settings/search/SettingsSearch.h"

#include "QuilletUI/QuilletText.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Entry = SettingsSearchEntry;
using Kind = SettingsSearchEntry::Kind;

Entry entry(std::string title, Kind kind = Kind::row, std::string page = "windows") {
    Entry e;
    e.title = std::move(title);
    e.kind = kind;
    e.page = std::move(page);
    return e;
}

std::vector<std::string> titles(const std::vector<Entry> &hits) {
    std::vector<std::string> result;
    for (const Entry &hit : hits) {
        result.push_back(hit.title);
    }
    return result;
}

const std::vector<SettingsSearchPage> pages{{"docks", "Edges, areas and the items they show"},
                                            {"windows", "Previews, switching and placement"}};

TEST(SettingsSearchRanking, TitlesRankByWhereTheQueryWordsStandAndThenByTableOrder) {
    const struct {
        const char *query;
        std::vector<std::string> table;
        std::vector<std::string> hits;
    } cases[] = {
        // "Window previews" at rank 0, between a rank 1 and a rank 2 title before it.
        {"win",
         {"Twin", "Show window", "Window previews"},
         {"Window previews", "Show window", "Twin"}},
        // Rank 1: both words begin title words, but the title does not begin with the first.
        {"previews window",
         {"Xpreviews xwindow", "Window previews", "Previews window"},
         {"Previews window", "Window previews", "Xpreviews xwindow"}},
        // Rank 2, and table order within the rank.
        {"indow",
         {"Window previews", "Indow tool", "Shadow window"},
         {"Indow tool", "Window previews", "Shadow window"}},
        // Case, diacritics and compatibility forms fold; every word must match.
        {"CAFE ＭＥＮＵ", {"Café menu", "Café"}, {"Café menu"}},
        {"  size\u00a0icon\u2003", {"Icon size", "Size"}, {"Icon size"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<Entry> table;
        for (const std::string &title : c.table) {
            table.push_back(entry(title));
        }
        EXPECT_EQ(titles(SettingsSearch::results(c.query, pages, table, false)), c.hits);
    }
}

TEST(SettingsSearchRanking, APageIsFoundByItsSubtitleLastAndOnlyItsPageEntry) {
    const std::vector<Entry> table{entry("Windows", Kind::page), entry("Show window previews"),
                                   entry("Switching", Kind::section),
                                   entry("Docks", Kind::page, "docks"),
                                   entry("Switching tabs", Kind::row, "docks")};
    const auto hits = SettingsSearch::results("switching", pages, table, false);
    EXPECT_EQ(titles(hits), (std::vector<std::string>{"Switching", "Switching tabs", "Windows"}));
    EXPECT_EQ(hits.back().kind, Kind::page);
    // A page the sidebar does not offer is not searched at all.
    EXPECT_EQ(titles(SettingsSearch::results("switching", {pages[0]}, table, false)),
              std::vector<std::string>{"Switching tabs"});
}

TEST(SettingsSearchRanking, OfTwoEntriesWithOnePageAndTitleOnlyTheFirstIsListed) {
    Entry defaults = entry("Icon size", Kind::row, "docks");
    defaults.inDefaults = true;
    defaults.section = "Size";
    const std::vector<Entry> table{entry("Size", Kind::section, "docks"),
                                   entry("Icon size", Kind::row, "docks"), defaults,
                                   entry("Icon size", Kind::row, "windows")};
    const auto hits = SettingsSearch::results("size", pages, table, false);
    ASSERT_EQ(hits.size(), 3U);
    EXPECT_EQ(hits[0].title, "Size");
    EXPECT_FALSE(hits[1].inDefaults);
    EXPECT_EQ(hits[2].page, "windows");
}

TEST(SettingsSearchRanking, BlankQueriesFindNothingAndPluralsFoldOnlyInTheSecondPass) {
    const std::vector<Entry> table{entry("Keyboard Shortcut"), entry("Tab bar"), entry("Bu stop")};
    for (const char *blank : {"", "   ", "\t\n", "\u00a0\u3000"}) {
        SCOPED_TRACE(blank);
        EXPECT_TRUE(SettingsSearch::search(blank, pages, table).empty());
        EXPECT_TRUE(SettingsSearch::results(blank, pages, table, true).empty());
    }
    EXPECT_TRUE(SettingsSearch::results("shortcuts", pages, table, false).empty());
    EXPECT_EQ(titles(SettingsSearch::search("shortcuts", pages, table)),
              std::vector<std::string>{"Keyboard Shortcut"});
    EXPECT_EQ(titles(SettingsSearch::search("TABS", pages, table)),
              std::vector<std::string>{"Tab bar"});
    EXPECT_TRUE(SettingsSearch::search("bus", pages, table).empty());
    // Any hit of the first pass, even a poor one, keeps plurals from folding.
    std::vector<Entry> withPoorHit = table;
    withPoorHit.push_back(entry("Xshortcutsx"));
    EXPECT_EQ(titles(SettingsSearch::search("shortcuts", pages, withPoorHit)),
              std::vector<std::string>{"Xshortcutsx"});

    const struct {
        const char *word;
        const char *text;
        bool plural;
    } folds[] = {
        {"tabs", "Show tab bar", true},
        {"Tabs", "TAB", true},
        {"bus", "bu", false},
        {"tabs", "tablet", false},
        {"cafés", "Le café, ouvert", true},
        {"docks", "Dock-Größe", true},
        {"tabx", "tab", false},
        {"ｔａｂｓ", "tab", false},
    };
    for (const auto &f : folds) {
        SCOPED_TRACE(::testing::Message() << f.word << " in " << f.text);
        EXPECT_EQ(SettingsSearch::isPlural(f.word, f.text), f.plural);
    }
}

TEST(SettingsSearchRanking, TheIndexFindsThePerDockIconSizeFirstAndLeavesOutItsDefaultsCopy) {
    SimulatedApplication app;
    QuilletText::setBundle(nullptr);
    const std::vector<SettingsSearchPage> all{
        {"docks", ""},      {"behaviour", ""}, {"windows", ""},   {"presets", ""},
        {"systemDock", ""}, {"general", ""},   {"automation", ""}};
    const auto hits = SettingsSearch::search("icon size", all, SettingsSearch::table());
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].id(), "docks|false|Icon size");
    for (const Entry &hit : hits) {
        EXPECT_NE(hit.id(), "docks|true|Icon size");
    }
    EXPECT_EQ(titles(hits),
              (std::vector<std::string>{"Icon size", "Icon size in folders and groups"}));
    // Sandboxed, the per-dock magnification is gone and the defaults copy takes its place.
    const auto sandboxed =
        SettingsSearch::search("magnification", all, SettingsSearch::offered({}, true));
    ASSERT_EQ(sandboxed.size(), 1U);
    EXPECT_EQ(sandboxed[0].id(), "docks|true|Magnification");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

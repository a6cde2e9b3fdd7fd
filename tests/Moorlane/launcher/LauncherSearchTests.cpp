// The launcher's ranking and results over the cases that tell the scores apart, and the scan of
// application folders laid out in a temporary folder.
#include "Moorlane/launcher/LauncherSearch.h"

#include "platform/files/Files.h"
#include "platform/linux/LinuxFiles.h"
#include "tests/Moorlane/SimulatedApplication.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// A lower score ranks better: 0 when the title starts with the query, 1 when a later word does, 2
// when the query sits elsewhere, nothing when it is absent. Case, accents and full-width letters
// are folded, and spaces and tabs around the query are dropped. A leading newline is kept, so that
// query finds nothing in "Mail".
TEST(LauncherSearchRank, ScoresPrefixWordStartAndInsideAfterFolding) {
    struct Case {
        const char *title;
        const char *query;
        std::optional<int> score;
    };
    // A query containing a space gets no word-start score: "studio code" scores 2 in "Visual
    // Studio Code" although it begins at a word, but 0 in "Studio Code", which starts with it. A
    // hyphen separates words, so "bar" scores 1 in "foo-bar".
    const Case cases[] = {
        {"Safari", "  SAF ", 0},
        {"Visual Studio Code", "code", 1},
        {"Xcode", "code", 2},
        {"Écran", "ecran", 0},
        {"ｅditor", "EDIT", 0},
        {"Visual Studio Code", "studio code", 2},
        {"Studio Code", "studio code", 0},
        {"foo-bar", "bar", 1},
        {"iterm2", "2", 2},
        {"Mail", "", 0},
        {"Mail", " \t", 0},
        {"Mail", "notes", std::nullopt},
        {"Mail", "\nmail", std::nullopt},
        {"Foo Bar", "o b", 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LauncherSearch::rank(c.title, c.query), c.score)
            << c.title << " / '" << c.query << "'";
    }
}

// The target is a PresetTarget whatever the kind, so these entries suit tests that read kind and
// title; std::get for an AppTarget would throw on them.
LauncherEntry entry(LauncherEntry::Kind kind, std::string title, int slot = 0) {
    return {kind, std::move(title), LauncherEntry::PresetTarget{slot}};
}

std::vector<std::string> titles(const std::vector<LauncherEntry> &entries) {
    std::vector<std::string> out;
    for (const auto &e : entries) {
        out.push_back(e.title + (e.kind == LauncherEntry::Kind::dock     ? " (dock)"
                                 : e.kind == LauncherEntry::Kind::preset ? " (preset)"
                                                                         : " (app)"));
    }
    return out;
}

TEST(LauncherSearchResults, OrdersByScoreThenKindThenInputOrder) {
    using Kind = LauncherEntry::Kind;
    const std::vector<LauncherEntry> entries = {
        entry(Kind::app, "Notes", 1),    entry(Kind::app, "Xnotes", 2),
        entry(Kind::preset, "Work"),     entry(Kind::dock, "Notes"),
        entry(Kind::app, "My Notes", 3), entry(Kind::app, "Notebook", 4),
    };
    // The first three score 0, so the dock goes before the apps, and those keep their input order.
    // "My Notes" scores 1 and passes "Xnotes" with 2, although it was given later. "Work" does not
    // match and drops out.
    EXPECT_EQ(titles(LauncherSearch::results(entries, "note")),
              (std::vector<std::string>{"Notes (dock)", "Notes (app)", "Notebook (app)",
                                        "My Notes (app)", "Xnotes (app)"}));
    // An empty query scores 0 for every title, which leaves kind (dock, preset, app) and then
    // input order to decide.
    EXPECT_EQ(titles(LauncherSearch::results(entries, "")),
              (std::vector<std::string>{"Notes (dock)", "Work (preset)", "Notes (app)",
                                        "Xnotes (app)", "My Notes (app)", "Notebook (app)"}));
    EXPECT_TRUE(LauncherSearch::results(entries, "zzz").empty());
}

TEST(LauncherSearchResults, SubtitlesNameTheKind) {
    SimulatedApplication app;
    EXPECT_EQ(entry(LauncherEntry::Kind::dock, "A").subtitle(), "In the dock");
    EXPECT_EQ(entry(LauncherEntry::Kind::preset, "A").subtitle(), "Preset");
    EXPECT_EQ(entry(LauncherEntry::Kind::app, "A").subtitle(), "App");
}

// The Utilities folder of a root is listed after the direct apps of all roots, which is why
// Terminal follows Mine. The suffix must be lower-case ".app", so notes.APP is left out, and just
// the last suffix is cut: "Foo.apple Tools.app" becomes "Foo.apple Tools".
TEST(LauncherSearchScan, ScansRootsThenUtilitiesOnceEachInByteOrder) {
    platform::TemporaryFolder temp;
    const Path apps = temp.folder("Applications");
    const Path home = temp.folder("home/Applications");
    temp.folder("Applications/notes.APP");
    temp.folder("Applications/zeta.app");
    temp.folder("Applications/Alpha.app");
    temp.folder("Applications/Foo.apple Tools.app");
    temp.folder("Applications/Excluded.app");
    temp.folder("Applications/Utilities/Terminal.app");
    temp.folder("home/Applications/Mine.app");
    temp.write("Applications/readme.txt", "x");
    platform::LinuxFiles linuxFiles;
    platform::Files &files = linuxFiles;

    // The missing folder adds nothing and does not stop the scan; the repeated root must not list
    // its apps twice.
    const std::vector<std::string> roots = {apps.native(), home.native(),
                                            (temp / "missing").native(), apps.native()};
    const auto found =
        LauncherSearch::installedApps(roots, {(apps / "Excluded.app").native()}, files);
    std::vector<std::string> names;
    for (const auto &e : found) {
        EXPECT_EQ(e.kind, LauncherEntry::Kind::app);
        // Paths are compared relative to the temporary folder, whose own location is not part of
        // the expectation.
        names.push_back(e.title + " @ " +
                        std::get<LauncherEntry::AppTarget>(e.target)
                            .bundle.lexically_relative(temp.path())
                            .native());
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Alpha @ Applications/Alpha.app",
                         "Foo.apple Tools @ Applications/Foo.apple Tools.app",
                         "zeta @ Applications/zeta.app",
                         "Mine @ home/Applications/Mine.app",
                         "Terminal @ Applications/Utilities/Terminal.app",
                     }));
    EXPECT_TRUE(LauncherSearch::installedApps({(temp / "missing").native()}, {}, files).empty());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

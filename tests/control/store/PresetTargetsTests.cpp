/*
 * Checks how dock items turn into titles, planned steps and finally calls on the machine. Planning
 * is tested on its own against Table, whose callbacks answer from fixed sets, and the resulting
 * steps are compared by value. Opening is tested against FakeMachine, whose services answer from
 * similar sets and append what they are asked to do to one log, so the order of calls can be
 * compared as a whole. Both fakes hand out lambdas that point back at the fake, so the fake has to
 * outlive the callbacks made from it.
 */
#include "control/store/PresetTargets.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using Step = PresetTargets::Step;

// Builds the item from its fields, so the path reaches the code under test exactly as written,
// trailing slash included.
DockItem fileItem(std::string path, DockItemKind kind = DockItemKind::file) {
    return DockItem{.kind = kind, .path = std::move(path)};
}

// Takes the item by value and returns the changed copy, so one item can be used both with and
// without a name.
DockItem named(DockItem item, std::string name) {
    item.name = std::move(name);
    return item;
}

TEST(PresetTargets, TitlesAreNamesElsePathsWithoutExtensionElseLinkHosts) {
    // DockItem::link is given a parsed Url here, so text that is no address has to be put into the
    // url field directly.
    DockItem badLink{.kind = DockItemKind::link, .url = "not a url"};
    struct Case {
        DockItem item;
        std::string title;
    };
    const Case cases[] = {
        {named(fileItem("/Users/a/notes.txt"), "My notes"), "My notes"},
        {named(fileItem("/Users/a/notes.txt"), ""), "notes"},
        {DockItem::app("/Applications/Atlas.app"), "Atlas"},
        {fileItem("/Users/a/archive.tar.gz"), "archive.tar"},
        {fileItem("/Users/a/.profile"), ".profile"},
        {fileItem("/Users/a/Projects/", DockItemKind::folder), "Projects"},
        {DockItem::link(*Url::parse("https://www.example.com/docs")), "example.com"},
        {named(DockItem::link(*Url::parse("https://example.com")), "Docs"), "Docs"},
        {badLink, "not a url"},
        {DockItem{.kind = DockItemKind::link}, ""},
        {DockItem::spacer(SpacerSize::large), ""},
        {named(DockItem::separator(), "Line"), "Line"},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(PresetTargets::title(test.item), test.title) << test.title;
    }
}

// A planning seam over a fixed table of what exists and what runs.
struct Table {
    // Bundle identifiers, unlike the three sets below, which hold paths.
    std::set<std::string> running;
    std::set<std::string> existing;
    std::set<std::string> applications;
    // Paths that run something when opened. This is separate from applications, so a test can have
    // a path that is one and not the other.
    std::set<std::string> programs;

    // The callbacks capture this and read the sets at call time, so the Table must stay alive and
    // in place while the Planning is used.
    PresetTargets::Planning planning() const {
        PresetTargets::Planning planning;
        planning.isRunning = [this](std::string_view id) {
            return running.count(std::string(id)) != 0;
        };
        // Looks at the path alone and ignores kind and bundle identifier. The text must match an
        // entry of existing exactly; an item without a path, such as a link or widget, finds
        // nothing.
        const auto at = [this](const DockItem &item) -> std::optional<Url> {
            if (item.path && existing.count(*item.path) != 0) {
                return Url::fileURL(*item.path);
            }
            return std::nullopt;
        };
        // Applications and files share one lookup, so any difference between their steps comes
        // from the planner and not from this table.
        planning.appURL = at;
        planning.fileURL = at;
        planning.runsWhenOpened = [this](const Url &url) {
            return programs.count(url.filePath()) != 0;
        };
        planning.isApplication = [this](const Url &url) {
            return applications.count(url.filePath()) != 0;
        };
        return planning;
    }
};

TEST(PresetTargets, EachTargetIsPlannedByItsKindInOrder) {
    Table table;
    // Atlas is running but its path is not in existing, which shows that activation needs just the
    // identifier and no file.
    table.running = {"org.example.atlas"};
    table.existing = {"/Applications/Globe.app", "/Users/a/run.sh",   "/Users/a/notes.txt",
                      "/Users/a/Projects",       "/Users/a/Tool.app", "/Users/a/script"};
    table.applications = {"/Applications/Globe.app"};
    // /Users/a/script is in neither programs nor applications. Its refusal therefore comes from
    // isApplication saying no to an application target, not from runsWhenOpened.
    table.programs = {"/Users/a/run.sh", "/Users/a/Tool.app"};
    DockItem widget = DockItem::widgetItem(DockWidget{});
    const std::vector<DockItem> targets = {
        DockItem::app("/Applications/Atlas.app", "org.example.atlas"),
        DockItem::app("/Applications/Globe.app", "org.example.globe"),
        DockItem::app("/Applications/Gone.app"),
        // Something that is no application at an application target's path is not run.
        DockItem::app("/Users/a/script"),
        fileItem("/Users/a/notes.txt"),
        fileItem("/Users/a/run.sh"),
        fileItem("/Users/a/missing.txt"),
        fileItem("/Users/a/Projects", DockItemKind::folder),
        // A bundle is a folder that runs a program.
        fileItem("/Users/a/Tool.app", DockItemKind::folder),
        DockItem::link(*Url::parse("https://example.com/a")),
        DockItem{.kind = DockItemKind::link, .url = "nope"},
        named(widget, "Clock"),
        // A link target opens only as a web address: a file link (to a program or not) and
        // any other scheme, whose handler could run anything, are never opened; a file link
        // to a program is told as refused.
        named(DockItem::link(*Url::parse("HTTP://example.com/b")), "Web"),
        named(DockItem::link(Url::fileURL("/Users/a/run.sh")), "Script link"),
        named(DockItem::link(Url::fileURL("/Users/a/notes.txt")), "Notes link"),
        named(DockItem::link(*Url::parse("custom-handler://run?x=1")), "Custom"),
        named(DockItem::link(*Url::parse("ftp://example.com/f")), "Ftp"),
    };
    const std::vector<Step> expected = {
        PresetTargets::Activate{"org.example.atlas"},
        PresetTargets::Launch{Url::fileURL("/Applications/Globe.app")},
        PresetTargets::Missing{"Gone"},
        PresetTargets::Refused{"script"},
        PresetTargets::Open{Url::fileURL("/Users/a/notes.txt")},
        PresetTargets::Refused{"run"},
        PresetTargets::Missing{"missing"},
        PresetTargets::Open{Url::fileURL("/Users/a/Projects")},
        PresetTargets::Refused{"Tool"},
        PresetTargets::Open{*Url::parse("https://example.com/a")},
        PresetTargets::Missing{"nope"},
        PresetTargets::Missing{"Clock"},
        PresetTargets::Open{*Url::parse("HTTP://example.com/b")},
        PresetTargets::Refused{"Script link"},
        PresetTargets::Missing{"Notes link"},
        PresetTargets::Missing{"Custom"},
        PresetTargets::Missing{"Ftp"},
    };
    EXPECT_EQ(PresetTargets::plan(targets, table.planning()), expected);
    // No targets give no steps, not an error.
    EXPECT_TRUE(PresetTargets::plan({}, table.planning()).empty());
}

// The services of a machine kept in a table, with every call written to one log.
struct FakeMachine {
    std::set<std::string> running;
    std::set<std::string> existing;
    std::set<std::string> applications;
    std::map<std::string, std::string> installed; // bundle identifier -> path
    std::map<Bytes, std::string> bookmarks;
    // Holds activations, launches, opens and the start and stop of access, in call order. The
    // queries, such as exists and isRunning, leave no entry.
    std::vector<std::string> log;
    // Starts minus stops; zero at the end means that access was balanced.
    int accessing = 0;

    // The lambdas write to this object through the captured pointer, so a test can read log and
    // accessing after the call, and the machine must outlive the returned services.
    PresetTargets::Services services() {
        PresetTargets::Services services;
        services.isRunning = [this](std::string_view id) {
            return running.count(std::string(id)) != 0;
        };
        services.activate = [this](std::string_view id) {
            log.push_back("activate " + std::string(id));
        };
        // Compares the path exactly as given, without the trimming of slashes that exists does.
        services.applicationAt = [this](std::string_view path) -> std::optional<std::string> {
            if (applications.count(std::string(path)) == 0) {
                return std::nullopt;
            }
            return std::string(path);
        };
        services.applicationFor = [this](std::string_view id) -> std::optional<std::string> {
            const auto found = installed.find(std::string(id));
            if (found == installed.end()) {
                return std::nullopt;
            }
            return found->second;
        };
        services.realHome = [] { return std::string("/Users/a"); };
        // Folder paths may arrive with a trailing slash, so "/Volumes/Disk/Photos/" is looked up
        // as "/Volumes/Disk/Photos". Entries of existing must be written without one. The size
        // check keeps "/" from becoming empty.
        services.exists = [this](std::string_view path) {
            std::string text(path);
            while (text.size() > 1 && text.back() == '/') {
                text.pop_back();
            }
            return existing.count(text) != 0;
        };
        // The ending alone decides here, so a test marks a program by naming it .sh.
        services.runsWhenOpened = [](std::string_view path) { return path.ends_with(".sh"); };
        // A result does not mean that the file is there: a bookmark may resolve to a path that
        // exists then denies.
        services.resolveBookmark = [this](const Bytes &bookmark) -> std::optional<std::string> {
            const auto found = bookmarks.find(bookmark);
            if (found == bookmarks.end()) {
                return std::nullopt;
            }
            return found->second;
        };
        // Reports success for any path, so each start that is logged is one that has to be stopped
        // again.
        services.startAccessing = [this](std::string_view path) {
            ++accessing;
            log.push_back("start " + std::string(path));
            return true;
        };
        services.stopAccessing = [this](std::string_view path) {
            --accessing;
            log.push_back("stop " + std::string(path));
        };
        services.launch = [this](const Url &url) { log.push_back("launch " + url.filePath()); };
        services.open = [this](const Url &url) { log.push_back("open " + url.absoluteString()); };
        return services;
    }
};

TEST(PresetTargets, OpeningActivatesLaunchesOpensAndReportsByTitleInOrder) {
    FakeMachine machine;
    machine.running = {"org.example.atlas"};
    machine.existing = {"/Applications/Globe.app", "/Users/a/notes.txt", "/Users/a/run.sh"};
    machine.applications = {"/Applications/Globe.app"};
    // Failures are mixed in between targets that work, to show that a missing or refused one does
    // not keep later ones from being handled.
    const std::vector<DockItem> targets = {
        fileItem("/Users/a/gone.txt"),
        DockItem::app("/Applications/Atlas.app", "org.example.atlas"),
        fileItem("/Users/a/run.sh"),
        DockItem::app("/Applications/Globe.app"),
        fileItem("/Users/a/notes.txt"),
        DockItem::spacer(SpacerSize::small),
    };
    const auto failures = PresetTargets::open(targets, machine.services());
    // The spacer has nothing to open and is reported with its empty title, so an empty string in
    // this list is a real entry.
    EXPECT_EQ(failures.missing, (std::vector<std::string>{"gone", ""}));
    EXPECT_EQ(failures.refused, (std::vector<std::string>{"run"}));
    EXPECT_FALSE(failures.isEmpty());
    // No start or stop entries appear, as none of these items has a bookmark.
    EXPECT_EQ(machine.log, (std::vector<std::string>{"activate org.example.atlas",
                                                     "launch /Applications/Globe.app/",
                                                     "open file:///Users/a/notes.txt"}));
    EXPECT_TRUE(PresetTargets::open({}, machine.services()).isEmpty());
}

TEST(PresetTargets, ABundleIdentifierCountsOnlyForAnApplicationInTheApplicationFolders) {
    FakeMachine machine;
    // Both identifiers lead to an installed application, and both paths count as applications
    // below. What sets them apart is the folder: /Applications against /opt.
    machine.installed = {{"org.example.inside", "/Applications/Inside.app"},
                         {"org.example.outside", "/opt/Outside.app"}};
    machine.applications = {"/Applications/Inside.app", "/opt/Outside.app"};
    // Neither stored path is a known application, so each target has to fall back on its
    // identifier. Inside has moved within /Applications and is found there; Outside is found in
    // /opt and rejected.
    const auto failures =
        PresetTargets::open({DockItem::app("/Applications/Old/Inside.app", "org.example.inside"),
                             DockItem::app("/Applications/Outside.app", "org.example.outside")},
                            machine.services());
    // The title comes from the stored path, not from the place the identifier led to.
    EXPECT_EQ(failures.missing, std::vector<std::string>{"Outside"});
    EXPECT_EQ(machine.log, std::vector<std::string>{"launch /Applications/Inside.app/"});
}

// Access to what a bookmark led to is stopped, once every step was handed over.
TEST(PresetTargets, EveryStartedAccessIsStoppedAfterTheLastStep) {
    FakeMachine machine;
    machine.existing = {"/Volumes/Disk/report.pdf", "/Volumes/Disk/Photos"};
    // The third bookmark resolves to a path that is not in existing, so access is started for a
    // target that then turns out to be missing.
    machine.bookmarks = {{Bytes{1}, "/Volumes/Disk/report.pdf"},
                         {Bytes{2}, "/Volumes/Disk/Photos"},
                         {Bytes{3}, "/Volumes/Gone/old.txt"}};
    DockItem report = fileItem("/Users/a/report.pdf");
    report.bookmark = Bytes{1};
    DockItem photos = fileItem("/Users/a/Photos", DockItemKind::folder);
    photos.bookmark = Bytes{2};
    DockItem gone = fileItem("/Users/a/old.txt");
    gone.bookmark = Bytes{3};
    // Its bookmark is not in the table, so the stored path is used instead. That path exists, and
    // the file is opened without any access being started.
    DockItem unknown = fileItem("/Volumes/Disk/report.pdf");
    unknown.bookmark = Bytes{9};

    const auto failures = PresetTargets::open({report, gone, photos, unknown}, machine.services());
    EXPECT_EQ(failures.missing, std::vector<std::string>{"old"});
    EXPECT_EQ(machine.accessing, 0);
    // The starts come before the first open, since the whole plan is made before any step is
    // carried out. The stops follow the last open, in the order of the starts, and include the
    // missing file. The report is opened twice because two targets lead to it; targets are not
    // merged.
    EXPECT_EQ(machine.log, (std::vector<std::string>{
                               "start /Volumes/Disk/report.pdf",
                               "start /Volumes/Gone/old.txt",
                               "start /Volumes/Disk/Photos",
                               "open file:///Volumes/Disk/report.pdf",
                               "open file:///Volumes/Disk/Photos/",
                               "open file:///Volumes/Disk/report.pdf",
                               "stop /Volumes/Disk/report.pdf",
                               "stop /Volumes/Gone/old.txt",
                               "stop /Volumes/Disk/Photos",
                           }));
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

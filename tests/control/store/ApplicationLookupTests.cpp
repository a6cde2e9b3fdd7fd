#include "control/store/ApplicationLookup.h"

#include "foundation/PropertyList.h"
#include "core/model/ApplicationFolders.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/linux/LinuxStandardPaths.h"
#include "platform/sim/ManualClock.h"
#include "tests/core/store/StoreFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::TemporaryFolder;

using platform::sim::ManualClock;

// The real files, with the folder listings counted by path.
class CountingFiles final : public ForwardingFiles {
  public:
    CountingFiles() : ForwardingFiles(real_) {}

    int listings(const Path &folder) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return listed_[folder.native()];
    }
    Result<std::vector<platform::DirEntry>> list(const Path &folder) override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++listed_[folder.native()];
        }
        return inner_.list(folder);
    }

  private:
    platform::LinuxFiles real_;
    std::mutex mutex_;
    std::map<std::string, int> listed_;
};

std::string text(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// Every path below is inside a temporary root that stands for "/": its "Applications",
// "System" and "home/u" folders are the machine's for the lookup.
class ApplicationLookupTest : public ::testing::Test {
  protected:
    TemporaryFolder root;
    platform::LinuxStandardPaths paths{{{"HOME", "/home/u"}}, root.path()};
    CountingFiles files;
    ManualClock clock;

    // A bundle with an information file of the given entries (binary unless asked otherwise).
    std::string bundle(const std::string &relative, RawValue::Dictionary info = {},
                       PropertyList::Format format = PropertyList::Format::binary) {
        root.write(relative + "/Contents/Info.plist",
                   text(PropertyList::write(RawValue(std::move(info)), format)));
        return at(relative);
    }
    std::string app(const std::string &relative, const std::string &bundleID) {
        return bundle(relative, {{"CFBundleIdentifier", bundleID}});
    }
    std::string at(const std::string &relative) const { return (root / relative).native(); }
    std::string home(const std::string &relative) const { return at("home/u/" + relative); }
};

TEST_F(ApplicationLookupTest, SearchFoldersAreTheSevenFoldersUnderTheRoot) {
    ApplicationLookup lookup(files, paths, clock);
    const std::vector<std::string> expected = {at("Applications"),
                                               home("Applications"),
                                               at("System/Applications"),
                                               at("System/Applications/Utilities"),
                                               at("Applications/Utilities"),
                                               at("System/Library/CoreServices"),
                                               at("System/Library/CoreServices/Applications")};
    EXPECT_EQ(lookup.searchFolders(), expected);
    // Without a root the platform's folders are those the core counts as installed places.
    const platform::LinuxStandardPaths live({{"HOME", "/home/u"}}, {});
    std::vector<std::string> folders;
    for (const Path &folder : live.applicationFolders()) {
        folders.push_back(folder.native());
    }
    EXPECT_EQ(folders, ApplicationFolders::roots("/home/u"));
}

TEST_F(ApplicationLookupTest, ResolvesNamesPathsAndIdentifiersInTheirOrder) {
    const std::string safari = app("Applications/Safari.app", "com.apple.Safari");
    const std::string codeStudio = app("Applications/Code Studio.app", "com.example.code");
    app("Applications/Sound Studio.app", "com.example.sound");
    const std::string forge = app("Applications/Pixel Forge.app", "com.example.forge");
    const std::string atlas = app("home/u/Applications/Atlas.app", "com.example.atlas");
    const std::string terminal = app("Applications/Utilities/Terminal.app", "com.apple.Terminal");
    const std::string finder = app("System/Library/CoreServices/Finder.app", "com.apple.finder");
    const std::string chess = app("Applications/Games/Chess.app", "com.example.chess");
    app("Applications/Games/Deep/Go.app", "com.example.go");
    root.folder("Applications/Broken.app/Contents");
    root.write("Applications/Listed.app/Contents/Info.plist", "not a property list");
    root.write("Applications/Array.app/Contents/Info.plist",
               text(PropertyList::write(RawValue::Array{}, PropertyList::Format::xml)));
    ApplicationLookup lookup(files, paths, clock);

    struct Case {
        std::string query;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"  Safari.APP \n", safari},  // a name: ".app" in capitals is no identifier
        {"\u200Bsafari", safari},     // invisible characters do not count
        {"com.apple.finder", finder}, // the identifier, outside the first folders
        {"COM.APPLE.FINDER", finder}, // identifiers compare without case
        {"terminal", terminal},       // found once, though two folders list it
        {"chess", chess},             // one level into sub-folders of Applications
        {"go", std::nullopt},         // never two
        {"studio", std::nullopt},     // a word of two different applications
        {"code", codeStudio},         // a word of one
        {"forg", forge},              // a part of one
        {"atlas", atlas},             // home's Applications
        {"broken", std::nullopt},     // no information file
        {"listed", std::nullopt},     // not a property list
        {"array", std::nullopt},      // not a dictionary
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {".app", std::nullopt},                  // nothing is left to look for
        {at("Applications/Safari.app"), safari}, // a path
        {"~/Applications/Atlas.app", atlas},     // a path from home
        {at("Applications/Broken.app"), std::nullopt},
        {at("Applications/Missing.app"), std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<ResolvedApplication> found = lookup.resolveApplication(c.query);
        EXPECT_EQ(found ? std::optional(found->path) : std::nullopt, c.path) << c.query;
    }
    const std::optional<ResolvedApplication> answer = lookup.resolveApplication("pixel forge");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, (ResolvedApplication{forge, "com.example.forge", "Pixel Forge"}));
}

TEST_F(ApplicationLookupTest, TheFileNamePassComesBeforeOtherKeys) {
    // The first bundle's display name loses its tab, so its keys hold "ab" too; the second
    // bundle's file name is "ab" itself and wins although it comes later.
    app("Applications/A\tB.app", "com.example.tab");
    const std::string plain = app("Applications/AB.app", "com.example.ab");
    ApplicationLookup lookup(files, paths, clock);
    const std::optional<ResolvedApplication> found = lookup.resolveApplication("ab");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, plain);
    EXPECT_EQ(lookup.resolveApplication("a\tb")->bundleID, "com.example.tab");
}

TEST_F(ApplicationLookupTest, PathsOutsideTheApplicationFolders) {
    bundle("opt/Tools/Lens.APP",
           {{"CFBundleDisplayName", "Lens Pro.app"},
            {"CFBundleName", "Lens"},
            {"CFBundleIdentifier", "com.example.lens"}},
           PropertyList::Format::xml);
    bundle("opt/Tools/Plain.app", {{"CFBundleName", "Plain\u2028Name"}});
    root.folder("opt/Tools/Empty.app/Contents");
    // Reachable both in Applications and through a link elsewhere: the listed path is given.
    const std::string tool = app("Applications/Tool.app", "com.example.tool");
    root.link("opt/Tool.app", tool);
    // In an application folder the ending must be ".app" exactly.
    app("Applications/Shout.APP", "com.example.shout");
    ApplicationLookup lookup(files, paths, clock);

    EXPECT_EQ(lookup.resolveApplication(at("opt/Tools/Lens.APP")),
              (ResolvedApplication{at("opt/Tools/Lens.APP"), "com.example.lens", "Lens Pro"}));
    EXPECT_EQ(lookup.resolveApplication(at("opt/Tools/Plain.app")),
              (ResolvedApplication{at("opt/Tools/Plain.app"), std::nullopt, "PlainName"}));
    EXPECT_EQ(lookup.resolveApplication(at("opt/Tools/Empty.app")), std::nullopt);
    EXPECT_EQ(lookup.resolveApplication(at("opt/Tool.app"))->path, tool);
    EXPECT_EQ(lookup.resolveApplication(at("opt/./Tools/../Tool.app"))->path, tool);
    EXPECT_EQ(lookup.resolveApplication(at("Applications/Shout.APP")), std::nullopt);
}

TEST_F(ApplicationLookupTest, TheWorkspaceAnswersForIdentifiersWhenGiven) {
    const std::string safari = app("Applications/Safari.app", "com.apple.Safari");
    std::vector<std::string> asked;
    ApplicationLookup lookup(files, paths, clock, [&](std::string_view id) {
        asked.emplace_back(id);
        return id == "org.example.elsewhere" ? std::optional(safari) : std::nullopt;
    });
    EXPECT_EQ(lookup.resolveApplication("org.example.elsewhere")->path, safari);
    // Not an identifier: a space, or ".app" at the end.
    EXPECT_EQ(lookup.resolveApplication("safari.App")->path, safari);
    EXPECT_EQ(lookup.resolveApplication("not an.identifier"), std::nullopt);
    EXPECT_EQ(asked, std::vector<std::string>{"org.example.elsewhere"});
    // Its own scan answers the same question for the workspace.
    EXPECT_EQ(lookup.applicationPath("COM.apple.safari"), safari);
    EXPECT_EQ(lookup.applicationPath("com.apple.mail"), std::nullopt);
    EXPECT_EQ(lookup.applicationPath(""), std::nullopt);
}

TEST_F(ApplicationLookupTest, SuggestionsForTextThatFoundNothing) {
    app("Applications/Atlas.app", "com.example.atlas");
    app("Applications/Code Studio.app", "com.example.code");
    app("Applications/Sound Studio.app", "com.example.sound");
    app("Applications/Pixel Forge.app", "com.example.forge");
    app("home/u/Applications/Atlas.app", "com.example.atlas2");
    for (int i = 1; i <= 8; ++i) {
        app("Applications/Note " + std::to_string(i) + ".app", "com.example.note");
    }
    ApplicationLookup lookup(files, paths, clock);
    struct Case {
        std::string query;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"atlsa", {"Atlas"}},                        // by its first three letters, once
        {"studio", {"Code Studio", "Sound Studio"}}, // contained, in search order
        {"note", {"Note 1", "Note 2", "Note 3", "Note 4", "Note 5", "Note 6"}},
        {"sound stduio", {"Sound Studio"}}, // a close key
        {"xx forge", {"Pixel Forge"}},      // a word of the query
        {"zzzz", {}},
        {"a", {}},
        {std::string(201, 'a'), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lookup.applicationSuggestions(c.query), c.names) << c.query;
    }
}

TEST_F(ApplicationLookupTest, FoldersAreReadOncePerTwoSeconds) {
    app("Applications/Safari.app", "com.apple.Safari");
    ApplicationLookup lookup(files, paths, clock);
    const Path first = at("Applications");
    EXPECT_EQ(lookup.resolveApplication("mail"), std::nullopt);
    app("Applications/Mail.app", "com.apple.mail");
    clock.set(1001.999);
    EXPECT_EQ(lookup.resolveApplication("mail"), std::nullopt);
    EXPECT_EQ(lookup.applicationSuggestions("safari"), std::vector<std::string>{"Safari"});
    EXPECT_EQ(files.listings(first), 1);
    clock.set(1002.0); // exactly two seconds after the reading
    EXPECT_TRUE(lookup.resolveApplication("mail"));
    EXPECT_EQ(files.listings(first), 2);

    // Lookups on several threads at once wait for one reading.
    clock.set(1010.0);
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                found += lookup.resolveApplication("safari").has_value() ? 1 : 0;
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(found, 40);
    EXPECT_EQ(files.listings(first), 3);
}

TEST_F(ApplicationLookupTest, ItemInfoTellsApplicationsFoldersAndFiles) {
    app("Applications/Safari.app", "com.apple.Safari");
    root.folder("home/u/Projects");
    root.write("home/u/notes.txt", "x");
    root.link("home/u/linked", at("home/u/Projects"));
    ApplicationLookup lookup(files, paths, clock);
    struct Case {
        std::string path;
        std::optional<ItemInfo> info;
    };
    const Case cases[] = {
        {at("Applications/Safari.app"), ItemInfo{DockItemKind::app, "Safari", "com.apple.Safari"}},
        {"~/Projects", ItemInfo{DockItemKind::folder, "Projects", std::nullopt}},
        {home("linked"), ItemInfo{DockItemKind::folder, "linked", std::nullopt}},
        {"~/notes.txt", ItemInfo{DockItemKind::file, "notes.txt", std::nullopt}},
        {"~/missing", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lookup.itemInfo(c.path), c.info) << c.path;
    }
}

TEST_F(ApplicationLookupTest, RunsWhenOpenedByExtensionOrExecutable) {
    root.write("home/u/bin/tool", "#!/bin/sh\n", 0755);
    root.write("home/u/notes", "x", 0644);
    root.folder("home/u/scripts.sh");
    root.write("home/u/Launch.desktop", "[Desktop Entry]\n", 0644);
    ApplicationLookup lookup(files, paths, clock);
    struct Case {
        std::string path;
        bool runs;
    };
    const Case cases[] = {
        {"~/bin/tool", true}, // the tilde is expanded before the file is looked at
        {home("bin/tool"), true},       {home("scripts.sh"), true}, // the extension decides first
        {home("Launch.desktop"), true}, {home("notes"), false},
        {home("bin"), false},           {home("missing"), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lookup.runsWhenOpened(c.path), c.runs) << c.path;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

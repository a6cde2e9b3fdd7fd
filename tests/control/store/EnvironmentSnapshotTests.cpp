/*
 * Checks three things: the snapshot that remembers a control environment's answers, the defaults
 * an environment inherits, and which paths count as running when opened. The snapshot tests change
 * a counting fake after the first reading, so a remembered answer differs from a fresh one and the
 * count tells how often the base was reached. The defaults are tested on a small environment that
 * overrides few members, so that the inherited code gives the answers.
 */
#include "control/store/EnvironmentSnapshot.h"

#include "core/environment/LaunchRisk.h"
#include "tests/control/store/FakeControlEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

TEST(EnvironmentSnapshotTests, CachedMembersAskTheBaseOnceAndKeepAnAnswerOfNothing) {
    auto fake = std::make_shared<FakeControlEnvironment>();
    fake->displays_ = {FakeControlEnvironment::display("A", "One", true)};
    auto snapshot = EnvironmentSnapshot::over(fake);
    // Wrapping a snapshot gives back the same object, not a second layer.
    EXPECT_EQ(EnvironmentSnapshot::over(snapshot), snapshot);

    for (int i = 0; i < 3; ++i) {
        // The fake has no value for this or the dock items. A cache that took an empty optional
        // for "not asked yet" would ask three times and break the count of one below.
        EXPECT_EQ(snapshot->appIsRunning(), std::nullopt);
        EXPECT_EQ(snapshot->systemDockItems(), std::nullopt);
        EXPECT_EQ(snapshot->displays().size(), 1u);
    }
    fake->displays_.clear();
    fake->running = true;
    fake->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::inherited;
    EXPECT_EQ(snapshot->displays().size(), 1u);
    EXPECT_EQ(snapshot->appIsRunning(), std::nullopt);
    // The runtime is first read here, after the change to inherited, so each member is captured at
    // its own first use and not when the snapshot is made. Going back to none afterwards has no
    // effect.
    EXPECT_TRUE(snapshot->runtime().sandboxed());
    fake->facts.sandboxEvidence = RuntimeFacts::SandboxEvidence::none;
    EXPECT_TRUE(snapshot->runtime().sandboxed());
    for (const char *member : {"appIsRunning", "systemDockItems", "displays", "runtime"}) {
        EXPECT_EQ(fake->count(member), 1) << member;
    }
}

TEST(EnvironmentSnapshotTests, SeparateSpacesPrefersTheReadingAndAsksTheFallbackOnlyWithoutIt) {
    auto fake = std::make_shared<FakeControlEnvironment>();
    fake->spaces = false;
    auto without = EnvironmentSnapshot::over(fake);
    // No reading is set, so the answer comes from the fallback, and the second call reuses it.
    EXPECT_FALSE(without->separateSpaces());
    EXPECT_FALSE(without->separateSpaces());
    EXPECT_EQ(fake->count("separateSpaces"), 1);

    auto reading = std::make_shared<FakeControlEnvironment>();
    // Reading and fallback disagree on purpose: a result of true can only come from the reading.
    reading->spacesReading = true;
    reading->spaces = false;
    EXPECT_TRUE(EnvironmentSnapshot::over(reading)->separateSpaces());
    EXPECT_EQ(reading->count("separateSpaces"), 0);
}

TEST(EnvironmentSnapshotTests, LookupsAreForwardedEveryTimeAndPresetTargetsAreNeverOpened) {
    auto fake = std::make_shared<FakeControlEnvironment>();
    fake->applications.push_back({"/Applications/Mail.app", "org.mail", "Mail"});
    auto snapshot = EnvironmentSnapshot::over(fake);
    EXPECT_TRUE(snapshot->resolveApplication("Mail"));
    EXPECT_TRUE(snapshot->resolveApplication("Mail"));
    EXPECT_EQ(fake->count("resolveApplication"), 2);
    EXPECT_EQ(snapshot->homeDirectory(), "/home/tester");

    // The snapshot answers with no failures by itself, and the count below shows that the base was
    // not reached.
    const PresetTargets::Failures failures = snapshot->openPresetTargets({DockItem{}});
    EXPECT_TRUE(failures.missing.empty());
    EXPECT_TRUE(failures.refused.empty());
    EXPECT_EQ(fake->count("openPresetTargets"), 0);
}

// Only the three members every environment must provide.
class MinimalEnvironment : public ControlEnvironment {
  public:
    std::vector<ControlDisplay> list{};
    std::vector<ResolvedApplication> apps{};
    int lookups = 0;
    std::vector<ControlDisplay> displays() override { return list; }
    // Paths must match exactly, while bundle identifiers match in any case. The entry is returned
    // as stored, so its identifier may be spelled differently from the text asked for.
    std::optional<ResolvedApplication> resolveApplication(std::string_view text) override {
        ++lookups;
        for (const auto &app : apps) {
            if (app.path == text ||
                (app.bundleID && unicode::lowercased(*app.bundleID) == unicode::lowercased(text))) {
                return app;
            }
        }
        return std::nullopt;
    }
    std::optional<ItemInfo> itemInfo(std::string_view path) override {
        for (const auto &app : apps) {
            if (app.path == path) {
                return ItemInfo{DockItemKind::app, app.name, app.bundleID};
            }
        }
        return std::nullopt;
    }
    std::string homeDirectory() override { return "/home/u"; }
};

TEST(ControlEnvironmentTests, DefaultsAnswerAsDocumented) {
    MinimalEnvironment environment;
    EXPECT_EQ(environment.runtime(), RuntimeEnvironment::unrestricted());
    EXPECT_EQ(environment.appIsRunning(), std::nullopt);
    EXPECT_TRUE(environment.separateSpaces());
    EXPECT_EQ(environment.separateSpacesReading(), true);
    // With no displays listed there is no set at all, rather than an empty one.
    EXPECT_EQ(environment.connectedDisplaySet(), std::nullopt);
    EXPECT_TRUE(environment.containerLinks().empty());
    EXPECT_TRUE(environment.applicationSuggestions("x").empty());

    environment.list = {FakeControlEnvironment::display("B", "b"),
                        FakeControlEnvironment::display("", "nameless"),
                        FakeControlEnvironment::display("A", "a")};
    // The identifiers come back sorted, B and A as A and B. The display without one is left out,
    // and the result is not marked stable.
    const auto set = environment.connectedDisplaySet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->set, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(set->stable);
}

TEST(ControlEnvironmentTests, InstalledApplicationChecksCaseFolderAndAbsolutePath) {
    MinimalEnvironment environment;
    environment.apps = {{"/Applications/Mail.app", "Org.Mail", "Mail"},
                        {"/tmp/loose/tool.app", "org.tool", "Tool"}};
    const std::optional<std::string> none;
    // An empty identifier without a path is turned down before any lookup is made.
    EXPECT_EQ(environment.installedApplication(none, std::string()), std::nullopt);
    EXPECT_EQ(environment.lookups, 0);

    // The lookup answers a bundle identifier that differs only in case.
    const auto byID = environment.installedApplication(none, std::string("org.mail"));
    ASSERT_TRUE(byID);
    EXPECT_EQ(byID->bundleID, "Org.Mail");

    // The lookup does find this identifier, but its path lies in a loose folder, so the identifier
    // alone is not enough. Naming that path as well makes it acceptable.
    EXPECT_EQ(environment.installedApplication(none, std::string("org.tool")), std::nullopt);
    EXPECT_TRUE(environment.installedApplication(std::string("/tmp/loose/tool.app"),
                                                 std::string("org.tool")));
    // The same path without its leading slash is relative and gives nothing.
    EXPECT_EQ(environment.installedApplication(std::string("tmp/loose/tool.app"), none),
              std::nullopt);
}

TEST(LaunchRiskTests, RunsWhenOpenedByLowerCasedExtension) {
    MinimalEnvironment environment;
    // Case and a trailing slash do not matter: "build.COMMAND" counts as command and "x.app/" as
    // app.
    for (const char *path : {"/a/build.COMMAND", "/a/x.app/", "/a/tool.desktop", "/a/b.AppImage",
                             "/a/setup.run", "/a/s.sh"}) {
        EXPECT_TRUE(environment.runsWhenOpened(path)) << path;
    }
    // Only a real extension of the last component counts. ".sh" is a name that starts with a dot,
    // "/a.sh/notes" has its dot in the folder, and "sh" has none.
    for (const char *path : {"/a/notes.txt", "/a/.sh", "/a.sh/notes", "/a/sh", ""}) {
        EXPECT_FALSE(environment.runsWhenOpened(path)) << path;
    }
    // Only the part after the last dot is taken, so "tar" is ignored.
    EXPECT_EQ(LaunchRisk::pathExtension("/a/b.tar.gz"), "gz");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

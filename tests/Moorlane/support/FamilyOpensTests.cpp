// Items of the application's own family: which bundles belong to it, and that opening one brings
// the running instance forward (or says why not) instead of starting a second copy.
#include "Moorlane/support/FamilyOpens.h"
#include "tests/Moorlane/SimulatedApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

std::string infoPlist(const std::string &identifier) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>)" +
           identifier + "</string></dict></plist>";
}

// Builds a small tree of bundles in the temporary folder and swaps the shared services for lambdas
// that record their calls. The lambdas capture this, so they must not stay installed after the
// fixture is gone; TearDown puts the saved services back.
class FamilyOpensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app.temp.write("apps/Moorlane.app/Contents/Info.plist",
                       infoPlist("com.halvardsen.Moorlane"));
        app.temp.write("apps/Moorlane.app/Contents/MacOS/moorlane", "x");
        // The extension is in capitals, so a family answer for this bundle needs a match that
        // ignores case.
        app.temp.write("apps/Moorlane Beta.APP/Contents/Info.plist",
                       infoPlist("com.halvardsen.Moorlane.beta"));
        app.temp.write("apps/Lookalike.app/Contents/Info.plist",
                       infoPlist("com.halvardsen.MoorlaneX"));
        // The file exists but does not parse, which has to end as "no identifier" and not as an
        // error.
        app.temp.write("apps/Unreadable.app/Contents/Info.plist", "not a property list");
        app.temp.write("notes.txt", "x");
        // The link's own name has no ".app", so its family can only come from the bundle it points
        // to.
        std::filesystem::create_symlink(path("apps/Moorlane.app"), path("link to Moorlane"));
        saved = FamilyOpens::services();
        FamilyOpens::services() = {
            .activateRunning = [this] { return activates; },
            .report = [this](const std::string &text) { reports.push_back(text); },
            .open =
                [this](const Url &url) {
                    // Success is returned without opening anything; the recorded path is what the
                    // tests compare.
                    opened.push_back(url.filePath());
                    return true;
                },
        };
    }
    void TearDown() override { FamilyOpens::services() = saved; }
    Path path(const std::string &relative) const { return app.temp.path() / relative; }
    Url url(const std::string &relative) const { return Url::fileURL(path(relative).native()); }

    SimulatedApplication app;
    FamilyOpens::Services saved;
    bool activates = true;
    std::vector<std::string> reports;
    std::vector<std::string> opened;
};

// A suffix counts only after a dot and must not be empty: "Moorlane.beta" belongs, "MoorlaneX" and
// "Moorlane." do not. The comparison is case-sensitive.
TEST(FamilyOpensRules, TheFamilyIsTheReleaseIdentifierOrItWithADot) {
    const struct {
        const char *identifier;
        bool family;
    } cases[] = {
        {"com.halvardsen.Moorlane", true},   {"com.halvardsen.Moorlane.beta", true},
        {"com.halvardsen.MoorlaneX", false}, {"com.halvardsen.Moorlane.", false},
        {"com.halvardsen.moorlane", false},  {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FamilyOpens::isFamily(c.identifier), c.family)
            << ::testing::Message() << c.identifier;
    }
}

TEST_F(FamilyOpensTest, TheBundleThatHoldsAnItemDecidesItsFamily) {
    // The second row names the executable deep inside the bundle, so the enclosing bundle has to
    // be found from it. The web address also ends in ".app", yet it is no file and so has no
    // family.
    const struct {
        Url url;
        std::optional<std::string> family;
    } cases[] = {
        {url("apps/Moorlane.app"), "com.halvardsen.Moorlane"},
        {url("apps/Moorlane.app/Contents/MacOS/moorlane"), "com.halvardsen.Moorlane"},
        {url("link to Moorlane"), "com.halvardsen.Moorlane"},
        {url("apps/Moorlane Beta.APP"), "com.halvardsen.Moorlane.beta"},
        {url("apps/Lookalike.app"), std::nullopt},
        {url("apps/Unreadable.app"), std::nullopt},
        {url("notes.txt"), std::nullopt},
        {*Url::parse("https://example.com/Moorlane.app"), std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FamilyOpens::familyBundleIdentifier(c.url), c.family)
            << ::testing::Message() << c.url.absoluteString();
    }
}

TEST_F(FamilyOpensTest, AFamilyBundleBringsTheRunningInstanceForwardOrSaysWhyNot) {
    EXPECT_TRUE(FamilyOpens::openURL(url("apps/Moorlane.app")));
    EXPECT_TRUE(reports.empty());
    // With activation failing, the open still counts as handled and returns true; the difference
    // is the single notice that gets reported.
    activates = false;
    EXPECT_TRUE(FamilyOpens::handleFamilyOpen(url("apps/Moorlane Beta.APP")));
    EXPECT_EQ(reports, std::vector<std::string>{std::string(FamilyOpens::refusalNotice)});
    // Neither was opened; everything else is, by the workspace.
    EXPECT_TRUE(opened.empty());
    // False means "not a family item, not handled". openURL then passes the same item to the open
    // service, which is why exactly one path is recorded below.
    EXPECT_FALSE(FamilyOpens::handleFamilyOpen(url("apps/Lookalike.app")));
    EXPECT_TRUE(FamilyOpens::openURL(url("apps/Lookalike.app")));
    EXPECT_EQ(opened, std::vector<std::string>{path("apps/Lookalike.app").native()});
}

TEST_F(FamilyOpensTest, TheLiveServicesActivateAnInstanceOnlyWhenOneRuns) {
    // The real services replace the recorders for this test; TearDown still restores what was
    // saved before SetUp.
    FamilyOpens::services() = FamilyOpens::Services::system();
    // The simulated desktop runs no instance of the application.
    EXPECT_FALSE(FamilyOpens::services().activateRunning());
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

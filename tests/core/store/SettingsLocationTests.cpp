/*
 * Checks how a requested settings location is bound to the file in effect and, where there is one,
 * to the older file it would be migrated from. Binding looks at the name, at whether the file
 * exists and at its schema text, then pairs an older file with a sibling name. The older file is
 * given twice, as named and with its links followed, since the two differ when it is a link. The
 * later tests take the parts on their own: sibling names, link following, presence and the schema
 * check.
 */
#include "core/store/SettingsLocation.h"

#include "core/settings/SettingsReadError.h"
#include "core/store/SettingsReader.h"
#include "core/store/SettingsStore.h"
#include "platform/linux/LinuxFiles.h"
#include "platform/sim/FaultyFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using platform::TemporaryFolder;

// The schema name is what makes a document current; the version next to it does not decide, as the
// schema name cases at the end show with version 99.
constexpr const char *tabsDocument = R"({"schema": "moorlane-tabs", "version": 5})";

class SettingsLocationTest : public ::testing::Test {
  protected:
    SettingsLocation bindPath(const Path &path) {
        return SettingsLocation::bind(files, SettingsLocation::Request::explicitFile(
                                                 SettingsLocation::fileReference(path.native())));
    }
    static Url fileURL(const Path &path) { return Url::fileURL(path.native()); }

    platform::LinuxFiles files;
    TemporaryFolder temp;
};

TEST_F(SettingsLocationTest, DefaultSettingsLieInTheMoorlaneFolderAndNeedNothingOnDisk) {
    const Path support = temp / "home/u/.config";
    // The detour home/u/./x/../.config shortens to home/u/.config although none of these folders
    // exist, so the path is tidied as text and not by asking the disk.
    const auto location = SettingsLocation::bind(
        files, SettingsLocation::Request::defaultSettings(temp / "home/u/./x/../.config"));
    const Url current = fileURL(support / "Moorlane/settings.tabs-v4.json");
    EXPECT_EQ(location.requestedURL, current);
    EXPECT_EQ(location.effectiveURL, current);
    EXPECT_EQ(location.legacySourceURL, fileURL(support / "Moorlane/settings.json"));
    // With no link on disk to follow, both forms of the older file are the same, and they are
    // given even though no such file exists.
    EXPECT_EQ(location.resolvedLegacySourceURL, location.legacySourceURL);
}

TEST_F(SettingsLocationTest, DefaultSettingsResolveALinkedOlderFile) {
    temp.write("real/old.json", "{}");
    temp.link(".config/Moorlane/settings.json", (temp / "real/old.json").native());
    const auto location =
        SettingsLocation::bind(files, SettingsLocation::Request::defaultSettings(temp / ".config"));
    EXPECT_EQ(location.resolvedLegacySourceURL, fileURL(temp / "real/old.json"));
}

TEST_F(SettingsLocationTest, ExplicitFilesPairWithTheirSiblings) {
    temp.write("x/settings.json", tabsDocument);
    // The b file counts as older because it exists without the schema name and
    // b.tabs-v4.tabs-v4.json exists too. The c file has a schema of the wrong type but no sibling,
    // so it stays current.
    temp.write("x/b.tabs-v4.json", "{}");
    temp.write("x/b.tabs-v4.tabs-v4.json", "{}");
    temp.write("x/c.tabs-v4.json", R"({"schema": 5})");
    temp.write("y/real.json", R"({"version": 3})");
    temp.link("x/link.json", (temp / "y/real.json").native());

    const struct {
        const char *file;
        const char *effective;
        const char *legacy; // nullptr: none
    } cases[] = {
        // A document of the tabs schema is current whatever its name.
        {"x/settings.json", "x/settings.json", nullptr},
        // An older file, existing or not, pairs with its sibling.
        {"x/old.json", "x/old.tabs-v4.json", "x/old.json"},
        // A current-schema name is itself current unless it exists without
        // the schema name and its own sibling exists.
        {"x/a.tabs-v4.json", "x/a.tabs-v4.json", nullptr},
        {"x/b.tabs-v4.json", "x/b.tabs-v4.tabs-v4.json", "x/b.tabs-v4.json"},
        {"x/c.tabs-v4.json", "x/c.tabs-v4.json", nullptr},
        {"x/noext", "x/noext.tabs-v4.json", "x/noext"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto location = bindPath(temp / c.file);
        EXPECT_EQ(location.requestedURL, fileURL(temp / c.file));
        EXPECT_EQ(location.effectiveURL, fileURL(temp / c.effective));
        if (c.legacy == nullptr) {
            EXPECT_FALSE(location.legacySourceURL.has_value());
            EXPECT_FALSE(location.resolvedLegacySourceURL.has_value());
        } else {
            EXPECT_EQ(location.legacySourceURL, fileURL(temp / c.legacy));
            EXPECT_EQ(location.resolvedLegacySourceURL, location.legacySourceURL);
        }
    }

    // The sibling is named after the link and lies beside it in x, while the resolved older file
    // is the target in y. Naming the sibling after the target would give y/real.tabs-v4.json.
    const auto linked = bindPath(temp / "x/link.json");
    EXPECT_EQ(linked.effectiveURL, fileURL(temp / "x/link.tabs-v4.json"));
    EXPECT_EQ(linked.legacySourceURL, fileURL(temp / "x/link.json"));
    EXPECT_EQ(linked.resolvedLegacySourceURL, fileURL(temp / "y/real.json"));
}

TEST_F(SettingsLocationTest, AnUnreadableFileIsTreatedAsHavingNoSchemaName) {
    // A named pipe would block an ordinary open; binding reads nothing from it.
    ASSERT_EQ(mkfifo((temp / "pipe.json").c_str(), 0600), 0);
    // With no schema name to be had, the pipe is paired like any older .json file.
    const auto location = bindPath(temp / "pipe.json");
    EXPECT_EQ(location.effectiveURL, fileURL(temp / "pipe.tabs-v4.json"));
    EXPECT_EQ(location.legacySourceURL, fileURL(temp / "pipe.json"));
}

TEST_F(SettingsLocationTest, RefusesWhatCannotNameASettingsFile) {
    temp.folder("x/dir.json");
    temp.link("x/folderlink.json", (temp / "x/dir.json").native());
    // Folders come in four forms here: a trailing slash, the root, an existing folder and a link
    // to one. The last two texts have schemes other than file.
    const std::string texts[] = {
        "file:///tmp/",
        "file:///",
        Url::fileURL((temp / "x/dir.json").native()).absoluteString(),
        Url::fileURL((temp / "x/folderlink.json").native()).absoluteString(),
        "https://example.com/settings.json",
        "mailto:a@b.c",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        // The parse result is used unchecked, so each text in the list must be a valid URL; the
        // refusal under test is that of bind().
        const Url url = *Url::parse(text);
        try {
            SettingsLocation::bind(files, SettingsLocation::Request::explicitFile(url));
            ADD_FAILURE() << "bound";
        } catch (const SettingsReadError &error) {
            EXPECT_EQ(error.kind(), SettingsReadError::Kind::unclassifiedFile);
            EXPECT_EQ(error.description(), url.filePath() + " cannot name a settings file.");
        }
    }
}

TEST_F(SettingsLocationTest, ARelativeRequestStaysAsPassedWhileTheEffectiveFileIsAbsolute) {
    temp.folder("work/relative");
    const Path before = std::filesystem::current_path();
    ASSERT_EQ(chdir((temp / "work").c_str()), 0);
    const Url requested = SettingsLocation::fileReference("relative/a:b.json");
    // The working directory belongs to the whole process, so it is put back on both ways out. The
    // lambda allows that on an exception while location is still initialized in one step.
    SettingsLocation location = [&] {
        try {
            return SettingsLocation::bind(files,
                                          SettingsLocation::Request::explicitFile(requested));
        } catch (...) {
            std::filesystem::current_path(before);
            throw;
        }
    }();
    std::filesystem::current_path(before);

    EXPECT_EQ(location.requestedURL, requested);
    EXPECT_EQ(requested.filePath(), "relative/a:b.json");
    EXPECT_TRUE(requested.scheme().empty());
    // Compared after the working directory is back to what it was, so the absolute path must have
    // been worked out during bind().
    EXPECT_EQ(location.effectiveURL, fileURL(temp / "work/relative/a:b.tabs-v4.json"));
    EXPECT_EQ(location.legacySourceURL, fileURL(temp / "work/relative/a:b.json"));
}

TEST(SettingsLocation, SiblingNames) {
    // A trailing .json in lower case is replaced by .tabs-v4.json, and other names get it
    // appended. The name .json has nothing before the ending, so it counts as having none, and
    // A.JSON does not match because of its case.
    const struct {
        const char *file;
        const char *sibling;
    } cases[] = {
        {"/x/settings.json", "/x/settings.tabs-v4.json"},
        {"/x/work", "/x/work.tabs-v4.json"},
        {"/x/.json", "/x/.json.tabs-v4.json"},
        {"/x/a.tabs-v4.json", "/x/a.tabs-v4.tabs-v4.json"},
        {"/x/A.JSON", "/x/A.JSON.tabs-v4.json"},
        {"/top.json", "/top.tabs-v4.json"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingsLocation::siblingURL(Url::fileURL(c.file)).filePath(), c.sibling);
    }
}

TEST_F(SettingsLocationTest, LinkResolutionFollowsTheLastComponentAtMost32Times) {
    // A chain of 40 links: hop n leads to link n+1.
    for (int n = 0; n < 40; ++n) {
        temp.link("chain/l" + std::to_string(n), "l" + std::to_string(n + 1));
    }
    // The result l32 is itself a link to l33. Reaching the limit is no error: the place reached
    // after 32 hops is returned as it is.
    EXPECT_EQ(SettingsStore::resolvingLinks(files, fileURL(temp / "chain/l0")),
              fileURL(temp / "chain/l32"));

    temp.link("loop/a", "b");
    temp.link("loop/b", "a");
    EXPECT_EQ(SettingsStore::resolvingLinks(files, fileURL(temp / "loop/a")),
              fileURL(temp / "loop/a")); // 32 hops, an even number, end where they began

    temp.write("a/b/settings.json", "{}");
    // The link text is relative to a/l, so ../b/settings.json leads to a/b/settings.json and the
    // result has no dots left in it.
    temp.link("a/l/settings.json", "../b/settings.json");
    EXPECT_EQ(SettingsStore::resolvingLinks(files, fileURL(temp / "a/l/settings.json")),
              fileURL(temp / "a/b/settings.json"));

    // Only the last component is followed; nothing there is given as it is.
    EXPECT_EQ(SettingsStore::resolvingLinks(files, fileURL(temp / "a/l/missing")),
              fileURL(temp / "a/l/missing"));
}

TEST_F(SettingsLocationTest, APathThatMayNotBeExaminedIsPresent) {
    // Reading it then tells why.
    platform::sim::FaultyFiles faulty(files);
    // The file does not exist, so the answer true comes from the EACCES alone. Calling it absent
    // would hide a file that is there but may not be looked at.
    faulty.failNext(platform::sim::FileOp::facts, "*/missing.json", EACCES);
    EXPECT_TRUE(SettingsReader::fileIsPresent(faulty, temp / "missing.json"));
}

TEST(SettingsReaderSchemaName, OnlyAnObjectWithTheSchemaText) {
    const struct {
        const char *bytes;
        bool tabs;
    } cases[] = {
        {R"({"schema":"moorlane-tabs"})", true},
        {R"({"schema":"moorlane-tabs","version":99,"docks":[]})", true},
        {R"({"schema":"Moorlane-tabs"})", false},
        {R"({"schema":5})", false},
        {R"({"schema":null})", false},
        {R"(["schema","moorlane-tabs"])", false},
        {R"({"version":5})", false},
        {"not json", false},
        {"", false},
        {R"({"schema":"moorlane-tabs")", false},
    };
    for (const auto &c : cases) {
        // The length is that of the text without its final zero byte, so the empty case passes a
        // span of size 0.
        const std::string_view text = c.bytes;
        EXPECT_EQ(SettingsReader::hasTabsSchemaName(
                      std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size())),
                  c.tabs)
            << c.bytes;
    }
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

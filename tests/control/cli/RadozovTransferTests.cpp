// radozov export and radozov import as a user runs them: an export file readable by its owner
// only, the document printed, a dry run, the confirmed import and the copy of the settings kept
// from before it.
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::contentsOf;
using testing::docksIn;
using testing::Outcome;

class RadozovTransfer : public testing::RadozovCommand {
  protected:
    Path beforeImport() const {
        return ownSettings().parent_path() / "settings.before-import.json";
    }

    std::size_t docks() const {
        const Outcome listed = run({"docks", "--json"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        return docksIn(json(listed));
    }
};

TEST_F(RadozovTransfer, ExportThenImportWithDryRunAndConfirmation) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    ASSERT_EQ(run({"item", "add", "--dock", "main/top", "Atlas"}).status, 0);
    ASSERT_EQ(docks(), 3u);

    const Path file = temp.path() / "setup.json";
    const Outcome exported = run({"export", "--file", file.native()});
    ASSERT_EQ(exported.status, 0) << exported.out << exported.err;
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const JSONValue document = JSONValue::parse(contentsOf(file));
    ASSERT_NE(document["format"], nullptr);
    EXPECT_EQ(*document["format"]->stringValue(), "moorlane-export");

    // Without a file the document itself goes to standard output.
    const Outcome printed = run({"export"});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(JSONValue::parse(printed.out), document);

    // Another arrangement, then back to the exported one.
    ASSERT_EQ(run({"dock", "add", "side", "top"}).status, 0);
    ASSERT_EQ(docks(), 4u);
    const std::string changed = contentsOf(ownSettings());

    const Outcome dry = run({"import", file.native(), "--dry-run", "--json"});
    ASSERT_EQ(dry.status, 0) << dry.out << dry.err;
    const JSONValue dryResult = json(dry);
    ASSERT_NE(dryResult["dry_run"], nullptr) << dry.out;
    EXPECT_EQ(dryResult["dry_run"]->boolValue(), true);
    EXPECT_EQ(contentsOf(ownSettings()), changed);
    EXPECT_FALSE(std::filesystem::exists(beforeImport()));

    const Outcome unconfirmed = run({"import", file.native()});
    EXPECT_EQ(unconfirmed.status, 1);
    EXPECT_NE(unconfirmed.err.find("--confirm"), std::string::npos) << unconfirmed.err;
    EXPECT_EQ(contentsOf(ownSettings()), changed);

    const Outcome confirmed = run({"import", file.native(), "--confirm"});
    ASSERT_EQ(confirmed.status, 0) << confirmed.out << confirmed.err;
    EXPECT_NE(confirmed.out.find("Imported 3 docks"), std::string::npos) << confirmed.out;
    EXPECT_EQ(docks(), 3u);
    ASSERT_TRUE(std::filesystem::exists(beforeImport()));
    EXPECT_EQ(contentsOf(beforeImport()), changed);

    // Undo gives back the settings as they were before the import, byte for byte.
    const Outcome undone = run({"undo"});
    ASSERT_EQ(undone.status, 0) << undone.out << undone.err;
    EXPECT_EQ(contentsOf(ownSettings()), changed);
}

TEST_F(RadozovTransfer, AFailedImportKeepsTheCopyOfAnEarlierOne) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    const Path file = temp.path() / "setup.json";
    ASSERT_EQ(run({"export", "--file", file.native()}).status, 0);
    ASSERT_EQ(run({"dock", "add", "side", "top"}).status, 0);
    ASSERT_EQ(run({"import", file.native(), "--confirm"}).status, 0);
    const std::string kept = contentsOf(beforeImport());
    ASSERT_FALSE(kept.empty());

    // Changed again, then two imports that fail: one unreadable, one not confirmed.
    ASSERT_EQ(run({"dock", "add", "side", "top"}).status, 0);
    temp.write("broken.json", R"({"hello": 1})");
    const Outcome broken = run({"import", (temp.path() / "broken.json").native(), "--confirm"});
    EXPECT_EQ(broken.status, 1) << broken.out << broken.err;
    EXPECT_NE(broken.err.find("neither a Moorlane export"), std::string::npos) << broken.err;
    const Outcome unconfirmed = run({"import", file.native()});
    EXPECT_EQ(unconfirmed.status, 1);
    EXPECT_EQ(contentsOf(beforeImport()), kept);
    EXPECT_EQ(docks(), 4u);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

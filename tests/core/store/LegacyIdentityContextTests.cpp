/*
 * Pins down the IDs given to places in a settings document that lack one. SettingsReader hashes a
 * source URL with a path string; LegacyIdentityContext does so for the places of one source and
 * records what it supplies, and DockSettings turns those records and the repairs into read issues.
 * Expected IDs are fixed texts, so a change to the hashed bytes or the path spelling fails here.
 */
#include "core/model/LegacyIdentityContext.h"
#include "core/settings/DockSettings.h"
#include "core/store/SettingsReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Expected identifiers computed independently:
// python3 -c 'import hashlib,struct,uuid
// def d(s,p):
//   b=b"moorlane-tabs-v4\0"
//   for t in (s,p): t=t.encode(); b+=struct.pack(">Q",len(t))+t
//   h=bytearray(hashlib.sha256(b).digest()[:16]); h[6]=h[6]&15|128; h[8]=h[8]&63|128
//   return str(uuid.UUID(bytes=bytes(h))).upper()'
TEST(SettingsReader, DeterministicIdsFollowTheSourceAndPath) {
    const Url file = Url::fileURL("/tmp/settings.json");
    EXPECT_EQ(SettingsReader::deterministicID(file, "decode:docks[0]").text(),
              "3C054646-953E-89F6-A925-6B7A830DD1FA");
    // Settings bound to no file hash under a fixed source URL, so their IDs are repeatable too,
    // yet differ from the file's.
    EXPECT_EQ(
        SettingsReader::deterministicID(SettingsReader::unboundSource(), "decode:docks[0]").text(),
        "EB3BC7A8-4E20-8A53-B5E3-8C1B2439DE82");
    EXPECT_EQ(SettingsReader::unboundSource().absoluteString(), "moorlane-unbound:settings");

    // A file named with "." and ".." components counts by its standardized form.
    for (const char *same :
         {"/tmp/./settings.json", "/tmp/x/../settings.json", "//tmp/settings.json"}) {
        EXPECT_EQ(SettingsReader::deterministicID(Url::fileURL(same), "decode:docks[0]"),
                  SettingsReader::deterministicID(file, "decode:docks[0]"))
            << same;
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The expected path is built from getcwd, so a relative file URL must count from the working
    // directory, wherever the test is started.
    const auto relative = Url::parse("file:settings.json");
    ASSERT_TRUE(relative);
    EXPECT_EQ(SettingsReader::deterministicID(*relative, "p"),
              SettingsReader::deterministicID(
                  Url::fileURL(standardizedPath(std::string(cwd) + "/settings.json", "/")), "p"));
}

TEST(LegacyIdentityContext, SuppliesAndReplacesIdentifiers) {
    LegacyIdentityContext context(Url::fileURL("/tmp/settings.json"), "Tab");
    const Uuid docks0 = context.missingID("docks[0]");
    // Equal to deterministicID(file, "decode:docks[0]") in the test above: the context hashes the
    // place behind a "decode:" prefix.
    EXPECT_EQ(docks0.text(), "3C054646-953E-89F6-A925-6B7A830DD1FA");
    EXPECT_EQ(context.missingID("docks[0]"), docks0) << "the same place gives the same ID";
    const Uuid root = context.missingID("");
    // Three calls leave three records: the repeated place is recorded again, not merged, so the
    // root's record sits at index 2. Its empty path yields "id", without a leading dot.
    ASSERT_EQ(context.supplied.size(), 3u);
    EXPECT_EQ(context.supplied[0].path, "docks[0].id");
    EXPECT_EQ(context.supplied[2], (LegacyIdentityContext::Supplied{"id", root}));

    const Uuid first = context.replacementID("docks[0].items", {});
    EXPECT_EQ(first.text(), "93C72B9C-1940-8E67-8843-1B92715E7CCE");
    // The second argument lists IDs already taken. With first taken, the same path must yield
    // another ID, again a fixed one.
    EXPECT_EQ(context.replacementID("docks[0].items", {first}).text(),
              "A6D2C488-07A8-816F-8D88-30A53483786A");
    const Uuid second = context.replacementID("docks[0].items", {first});
    EXPECT_NE(context.replacementID("docks[0].items", {first, second}), second);
}

TEST(LegacyIdentityContext, CanonicalPlacesAreInsideTabSets) {
    // A path counts once it passes through sharedTabs or ownTabs, even when it ends there as in
    // the second case; a dock's items and the empty root path do not.
    const struct {
        CodingPath path;
        bool canonical;
    } cases[] = {
        {{CodingKey::key("sharedTabs"), CodingKey::key("tabs"), CodingKey::at(0)}, true},
        {{CodingKey::key("docks"), CodingKey::at(1), CodingKey::key("ownTabs")}, true},
        {{CodingKey::key("docks"), CodingKey::at(0), CodingKey::key("items"), CodingKey::at(3)},
         false},
        {{}, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LegacyIdentityContext::isCanonical(c.path), c.canonical)
            << renderCodingPath(c.path);
    }
    const auto root = parseDocument("{}");
    EXPECT_EQ(LegacyIdentityContext::of(Decoder(root)), nullptr);
}

TEST(LegacyIdentityContext, AuditReportsOnlySuppliedIdentifiersInUseThenRepairs) {
    LegacyIdentityContext context(Url::fileURL("/tmp/settings.json"), "Tab");
    DockSettings settings;
    DockConfig dock({.id = context.missingID("docks[0]"), .displayUUID = "D1"});
    settings.docks = {dock};
    DockItem member = DockItem::app("/Applications/Mail.app");
    member.id = context.missingID("docks[0].items[0].members[0]");
    // The member's ID is placed only inside a group in a preset's shared tabs, so the audit has to
    // search presets and group members to find it in use.
    settings.presets = {DockPreset{1, "Desk", {}, PresetContent::capturing(settings), {}}};
    settings.presets[0].content.sharedTabs.tabs[0].layout.items = {
        DockItem::group("Mail", {member})};
    context.missingID("docks[1]"); // a dock the repair left out
    context.repairs.push_back({"docks[0].edge", "repaired", 0});

    const std::vector<SettingsReadIssue> expected = {
        {"docks[0].id", "missing ID supplied deterministically", 0},
        {"docks[0].items[0].members[0].id", "missing ID supplied deterministically", 0},
        {"docks[0].edge", "repaired", 0},
    };
    EXPECT_EQ(settings.legacyIdentityAudit(context), expected);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

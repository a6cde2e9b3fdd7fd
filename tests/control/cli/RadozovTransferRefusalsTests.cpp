// radozov import and export refusing what would lose the user's settings: an import whose
// display map leaves no dock, and an export over a file the settings store keeps.
#include "tests/control/cli/RadozovCommand.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

using testing::contentsOf;
using testing::displayOne;
using testing::Outcome;

class RadozovTransferRefusals : public testing::RadozovCommand {};

// Takes the settings and the list of history states before the refused imports and compares both
// afterwards, so a refusal that had already saved something would show up even if its message were
// right.
TEST_F(RadozovTransferRefusals, AnImportWhoseMapDropsEveryDisplayIsRefusedBeforeAnyChange) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    const Path file = temp.path() / "setup.json";
    ASSERT_EQ(run({"export", "--file", file.native()}).status, 0);
    const std::string settings = contentsOf(ownSettings());
    const std::vector<std::string> states = history(ownSettings());

    // By UUID and by name, confirmed or as a dry run: refused, saying that the map left no dock
    // of the three the document holds (the top dock and each display's first one).
    for (const std::string last : {"--confirm", "--dry-run"}) {
        // One display is dropped by its UUID and the other by its name; together they cover every
        // dock in the document, so 3 docks become 0.
        const Outcome refused = run(
            {"import", file.native(), "--map", displayOne + "=drop", "--map", "Side=drop", last});
        EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
        EXPECT_NE(refused.err.find("The document holds 3 docks, but after mapping its displays no "
                                   "dock would be left."),
                  std::string::npos)
            << refused.err;
        // The document itself does have docks, so the message for an empty one must not appear:
        // the map is to blame, not the file.
        EXPECT_EQ(refused.err.find("holds no dock"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(contentsOf(ownSettings()), settings);
    EXPECT_EQ(history(ownSettings()), states);
    // The import that succeeds in the next test does leave this copy, so its absence shows that
    // the refusal came before that step.
    EXPECT_FALSE(
        std::filesystem::exists(ownSettings().parent_path() / "settings.before-import.json"));

    // A map that leaves a dock imports.
    const Outcome kept = run({"import", file.native(), "--map", "Side=drop", "--confirm"});
    // Here only one of the two displays is dropped and the import goes through: what is refused is
    // an empty outcome, not the use of drop.
    EXPECT_EQ(kept.status, 0) << kept.out << kept.err;
}

// Both reasons open with the same words up to the parenthesis, so a test that accepts either looks
// for that opening alone.
constexpr std::string_view ownFileReason =
    "that is a file of Moorlane itself (its settings file, or the copy kept before an import); an "
    "export has another format and would replace it.";
constexpr std::string_view keptCopyReason =
    "that is a file of Moorlane itself (a copy it keeps of its settings: for recovery, of an "
    "earlier or unreadable file, or an earlier state for undo); an export has another format and "
    "would replace it.";

TEST_F(RadozovTransferRefusals, AnExportNeverReplacesTheSettingsFileOrTheCopyBeforeAnImport) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    const Path file = temp.path() / "setup.json";
    ASSERT_EQ(run({"export", "--file", file.native()}).status, 0);
    // Importing the file just exported is what creates the copy kept before an import; without
    // this step there would be no such file to protect below.
    ASSERT_EQ(run({"import", file.native(), "--confirm"}).status, 0);
    const Path beforeImport = ownSettings().parent_path() / "settings.before-import.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(beforeImport));
    temp.link("to-settings.json", ownSettings().native());
    const std::string settings = contentsOf(ownSettings());
    const std::string copy = contentsOf(beforeImport);

    // The settings file is tried under its own path and through a link with an unrelated name, so
    // comparing path texts would not be enough to refuse both.
    for (const Path &target : {ownSettings(), temp.path() / "to-settings.json", beforeImport}) {
        SCOPED_TRACE(target.native());
        const Outcome refused = run({"export", "--file", target.native()});
        EXPECT_EQ(refused.status, 1) << refused.out;
        EXPECT_NE(refused.err.find(ownFileReason), std::string::npos) << refused.err;
    }
    EXPECT_EQ(contentsOf(ownSettings()), settings);
    EXPECT_EQ(contentsOf(beforeImport), copy);
}

TEST_F(RadozovTransferRefusals, AnExportNeverReplacesACopyTheStoreKeepsByAnyName) {
    ASSERT_EQ(run({"dock", "add", "main", "top"}).status, 0);
    ASSERT_EQ(run({"dock", "add", "side", "top"}).status, 0);
    const Path folder = ownSettings().parent_path();
    const std::vector<std::string> states = history(ownSettings());
    // Two changes give two states, listed with the oldest first: `back()` is the one the undo at
    // the end returns to, `front()` the one before it.
    ASSERT_EQ(states.size(), 2u);
    const Path newest = folder / "history" / states.back();
    const Path recovery = folder / "settings.tabs-v4.json.bak";
    ASSERT_TRUE(std::filesystem::is_regular_file(recovery));
    // Written only after the two docks were added, so those commands did not have this file in
    // front of them.
    const Path older = temp.write("home/.config/Moorlane/settings.json", "{}", 0600);
    // A hard link has no target to resolve: it is the same file under a second name. Refusing it
    // takes a comparison of the files themselves, which resolving the path cannot replace.
    ASSERT_EQ(::link(newest.c_str(), (temp.path() / "state-link.json").c_str()), 0);
    ASSERT_EQ(::link(older.c_str(), (temp.path() / "older-link.json").c_str()), 0);
    temp.link("to-recovery.json", recovery.native());
    // The newest state must stay first: the last check of the test reads its text as `before[0]`.
    // The oldest state is never an export target but is compared as well, so damage to a
    // neighbouring file would be noticed.
    const std::vector<Path> kept = {newest, folder / "history" / states.front(), recovery, older};
    std::vector<std::string> before;
    for (const Path &file : kept) {
        before.push_back(contentsOf(file));
    }

    for (const Path &target :
         {newest, temp.path() / "state-link.json", recovery, temp.path() / "to-recovery.json"}) {
        SCOPED_TRACE(target.native());
        const Outcome refused = run({"export", "--file", target.native()});
        EXPECT_EQ(refused.status, 1) << refused.out;
        EXPECT_NE(refused.err.find(keptCopyReason), std::string::npos) << refused.err;
    }
    // The older settings file the store would read: a file of its own, by any name.
    for (const Path &target : {older, temp.path() / "older-link.json"}) {
        SCOPED_TRACE(target.native());
        const Outcome refused = run({"export", "--file", target.native()});
        EXPECT_EQ(refused.status, 1) << refused.out;
        EXPECT_NE(refused.err.find("that is a file of Moorlane itself"), std::string::npos)
            << refused.err;
    }
    // Compared once after all six refused exports, through the files' own paths. A write through
    // any of the links would show here, as the links lead to the same contents.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(contentsOf(kept[i]), before[i]) << kept[i];
    }
    // The newest state is still there to be restored.
    const Outcome undone = run({"undo"});
    EXPECT_EQ(undone.status, 0) << undone.out << undone.err;
    // Compared with the text read before the exports, not with the history file, so the check does
    // not depend on whether that file is still there after the undo.
    EXPECT_EQ(contentsOf(ownSettings()), before[0]);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

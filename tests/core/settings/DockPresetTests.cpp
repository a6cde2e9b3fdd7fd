/*
 * Pins what cleanedTargets keeps from a list of dock items to open, and how preset switching modes
 * and decisions read and compare. Items get random ids and go through the cleaning; ids then show
 * which item survived, and whole-item equality shows which fields did. An unusable item is dropped
 * entirely, while a usable one stays and loses the fields it doesn't need.
 */
#include "foundation/Coding.h"
#include "core/settings/DockPreset.h"
#include "core/settings/PresetSwitching.h"

#include <gtest/gtest.h>

namespace moorlane {
namespace {
namespace MOORLANE_UNITY_ID {

// Nothing is checked here, so tests can also build items with relative or broken paths. The fresh
// id tells apart two items that share kind and path.
DockItem fileItem(DockItemKind kind, std::string path) {
    return DockItem{.id = Uuid::random(), .kind = kind, .path = std::move(path)};
}

DockItem linkItem(std::string url) {
    return DockItem{.id = Uuid::random(), .kind = DockItemKind::link, .url = std::move(url)};
}

TEST(DockPreset, CleanedTargetsKeepTheFirstTwelveDistinctTargets) {
    std::vector<DockItem> apps;
    for (int i = 0; i < 20; ++i) {
        apps.push_back(fileItem(DockItemKind::app, "/Applications/A" + std::to_string(i) + ".app"));
    }
    const auto twelve = DockPreset::cleanedTargets(apps);
    ASSERT_EQ(twelve.size(), 12u);
    for (std::size_t i = 0; i < twelve.size(); ++i) {
        EXPECT_EQ(twelve[i].id, apps[i].id);
    }

    const DockItem first = fileItem(DockItemKind::app, "/Applications/Mail.app");
    const DockItem again = fileItem(DockItemKind::app, "/Applications/Mail.app");
    const DockItem asFolder = fileItem(DockItemKind::folder, "/Applications/Mail.app");
    // Kind and path together make a target distinct, not the id: again repeats first and is
    // dropped, while asFolder has the same path under another kind and stays.
    const auto kept = DockPreset::cleanedTargets({first, again, asFolder});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, first.id);
    EXPECT_EQ(kept[1].id, asFolder.id);

    // Targets are opened by their exact bytes, and two canonically equal spellings name two
    // files here: both are kept.
    const DockItem composed = fileItem(DockItemKind::file, "/Users/u/Caf\u00e9");
    const DockItem decomposed = fileItem(DockItemKind::file, "/Users/u/Cafe\u0301");
    EXPECT_EQ(DockPreset::cleanedTargets({composed, decomposed}).size(), 2u);

    // Duplicates and refused items do not count towards the twelve.
    std::vector<DockItem> padded(5, first);
    // The finished list holds 5 copies, 1 separator and 20 apps. Cleaning leaves Mail plus eleven
    // apps, which makes 12; cutting the raw list to twelve entries first would leave Mail and six
    // apps, 7 in total.
    padded.push_back(DockItem::separator());
    padded.insert(padded.end(), apps.begin(), apps.end());
    EXPECT_EQ(DockPreset::cleanedTargets(padded).size(), 12u);
}

TEST(DockPreset, CleanedTargetsRefuseWhatCannotBeOpenedSafely) {
    // Each item is cleaned alone, so neither the limit of twelve nor the duplicate rule can affect
    // a row. Lengths count the leading slash: 1 + 4095 bytes passes, 1 + 4096 does not. The NUL
    // row gives the length 8 because a plain C string would end at the NUL and become the valid
    // path /tmp/a.
    const struct {
        const char *what;
        DockItem item;
        bool kept;
    } cases[] = {
        {"absolute path", fileItem(DockItemKind::file, "/Users/me/notes.txt"), true},
        {"path of 4096 bytes", fileItem(DockItemKind::file, "/" + std::string(4095, 'a')), true},
        {"path of 4097 bytes", fileItem(DockItemKind::file, "/" + std::string(4096, 'a')), false},
        {"relative path", fileItem(DockItemKind::app, "Applications/Mail.app"), false},
        {"empty path", fileItem(DockItemKind::folder, ""), false},
        {"no path", DockItem{.id = Uuid::random(), .kind = DockItemKind::app}, false},
        {"new line in path", fileItem(DockItemKind::file, "/tmp/a\nb"), false},
        {"NUL in path", fileItem(DockItemKind::file, std::string("/tmp/a\0b", 8)), false},
        {"DEL in path", fileItem(DockItemKind::file, "/tmp/a\x7f"), false},
        {"path not UTF-8", fileItem(DockItemKind::file, "/tmp/caf\xE9"), false},
        {"path with a cut sequence", fileItem(DockItemKind::folder, "/tmp/a\xE2\x82"), false},
        {"non-ASCII path", fileItem(DockItemKind::file, "/tmp/caf\u00e9"), true},
        {"stored link", linkItem("https://example.com/docs"), true},
        {"bare host", linkItem("example.com"), false},
        {"link without text", DockItem{.id = Uuid::random(), .kind = DockItemKind::link}, false},
        {"separator", DockItem::separator(), false},
        {"trash", DockItem::trash(), false},
        {"widget", DockItem::widgetItem(DockWidget::clock), false},
        {"group", DockItem::group("G", {fileItem(DockItemKind::app, "/A.app")}), false},
    };
    for (const auto &c : cases) {
        const auto cleaned = DockPreset::cleanedTargets({c.item});
        EXPECT_EQ(cleaned.size(), c.kept ? 1u : 0u) << c.what;
    }
}

TEST(DockPreset, CleanedTargetsCarryOnlyWhatOpeningNeeds) {
    DockItem app = fileItem(DockItemKind::app, "/Applications/Mail.app");
    // A control byte in the bundle id is stripped and the rest kept, whereas a control byte in a
    // path refuses the whole item.
    app.bundleID = "com.example.\x1bmail";
    app.bookmark = Bytes(10, 1);
    app.iconAssetID = "asset";
    app.name = "\x01\x02";
    app.tint = StackTint::red;
    const DockItem cleanedApp = DockPreset::cleanedTargets({app}).at(0);
    // Comparing the complete item makes a leftover fail: bookmark, icon asset, name and tint must
    // be back at their defaults.
    EXPECT_EQ(cleanedApp, (DockItem{.id = app.id,
                                    .kind = DockItemKind::app,
                                    .path = app.path,
                                    .bundleID = "com.example.mail"}));

    DockItem folder = fileItem(DockItemKind::folder, "/Users/me/Work");
    folder.bundleID = "com.example.folder";
    folder.bookmark = Bytes(16384, 7);
    folder.name = std::string(300, 'n');
    folder.stackStyle = StackStyle::grid;
    const DockItem cleanedFolder = DockPreset::cleanedTargets({folder}).at(0);
    // A folder keeps a bookmark of 16384 bytes and a name cut from 300 to 200 characters, but
    // loses its bundle id and stack style.
    EXPECT_EQ(cleanedFolder, (DockItem{.id = folder.id,
                                       .kind = DockItemKind::folder,
                                       .path = folder.path,
                                       .name = std::string(200, 'n'),
                                       .bookmark = folder.bookmark}));

    // One byte more drops the bookmark whole rather than shortening it. The folder itself is still
    // returned, or at(0) would throw.
    folder.bookmark = Bytes(16385, 7);
    const DockItem withoutBookmark = DockPreset::cleanedTargets({folder}).at(0);
    EXPECT_FALSE(withoutBookmark.bookmark);

    DockItem link = linkItem("https://example.com/");
    // A link is opened through its url, so the stray path goes; the name just loses its line
    // break.
    link.path = "/tmp/x";
    link.name = "Example\n";
    EXPECT_EQ(
        DockPreset::cleanedTargets({link}).at(0),
        (DockItem{.id = link.id, .kind = DockItemKind::link, .name = "Example", .url = link.url}));
}

TEST(PresetSwitching, RawTextsAndStrictReading) {
    const auto entries = rawEnumEntries<PresetSwitching>();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(rawValue(PresetSwitching::manual), "manual");
    EXPECT_EQ(rawValue(PresetSwitching::ask), "ask");
    EXPECT_EQ(rawValue(PresetSwitching::automatic), "automatic");
    EXPECT_EQ(decodeValue<PresetSwitching>(nlohmann::json("automatic")),
              PresetSwitching::automatic);
    // Reading folds no case and accepts no number in place of the text.
    for (const nlohmann::json &bad : {nlohmann::json("Ask"), nlohmann::json(1)}) {
        EXPECT_THROW(decodeValue<PresetSwitching>(bad), DecodingError) << bad.dump();
    }

    // Equality covers both the kind of decision and its slot; stay has no slot to report.
    EXPECT_EQ(PresetDecision::load(2), PresetDecision::load(2));
    EXPECT_NE(PresetDecision::load(2), PresetDecision::ask(2));
    EXPECT_NE(PresetDecision::ask(1), PresetDecision::ask(2));
    EXPECT_EQ(PresetDecision::stay().slot(), std::nullopt);
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane

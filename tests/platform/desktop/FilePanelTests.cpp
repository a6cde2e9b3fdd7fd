// The open and save panels a person answers, over a real folder: what is listed, how folders
// are entered and left, what may be chosen, which save names are refused, and cancelling.
#include "platform/desktop/FilePanel.h"

#include "platform/linux/LinuxFiles.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace moorlane::platform {
namespace {
namespace MOORLANE_UNITY_ID {

struct Listed {
    std::string shown;
    FilePanel::EntryKind kind;
    bool choosable;
    bool operator==(const Listed &) const = default;
};

std::vector<Listed> listed(const FilePanel &panel) {
    std::vector<Listed> out;
    for (const FilePanel::Entry &entry : panel.entries()) {
        out.push_back({entry.shown, entry.kind, entry.choosable});
    }
    return out;
}

std::size_t indexOf(const FilePanel &panel, std::string_view name) {
    const auto &entries = panel.entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto &entry) { return entry.rawName == name; });
    EXPECT_NE(found, entries.end()) << name;
    return static_cast<std::size_t>(found - entries.begin());
}

class FilePanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        temp.write("home/b.json", "{}");
        temp.write("home/notes.txt", "x");
        temp.write("home/.hidden.json", "{}");
        temp.write("home/A folder/inner.json", "{}");
        temp.write("home/Tool.app/Contents/Info.plist", "x");
        std::filesystem::create_symlink(temp / "home/A folder", temp / "home/linked");
        std::filesystem::create_symlink(temp / "home/gone", temp / "home/dangling");
    }

    TemporaryFolder temp;
    LinuxFiles files;
    Path home() const { return temp / "home"; }
};

TEST_F(FilePanelTest, AnOpenPanelListsTheFolderAndOffersOnlyWhatItMayChoose) {
    using Kind = FilePanel::EntryKind;
    FilePanel json = FilePanel::opening({.allowedTypes = {"JSON"}}, files, home());
    // Sorted without regard to case, hidden names and links to nothing left out, a link to a
    // folder a folder, a bundle one item.
    EXPECT_EQ(listed(json), (std::vector<Listed>{{"A folder", Kind::folder, false},
                                                 {"b.json", Kind::file, true},
                                                 {"linked", Kind::folder, false},
                                                 {"notes.txt", Kind::file, false},
                                                 {"Tool.app", Kind::package, false}}));
    EXPECT_EQ(json.title(), "Open");
    EXPECT_EQ(json.buttonTitle(), "Open");

    FilePanel folders = FilePanel::opening({.prompt = "Add", .allowsFolders = true}, files, home());
    EXPECT_EQ(listed(folders)[0], (Listed{"A folder", Kind::folder, true}));
    EXPECT_EQ(listed(folders)[4], (Listed{"Tool.app", Kind::package, true}));
    EXPECT_EQ(folders.buttonTitle(), "Add");
    FilePanel entered = FilePanel::opening({.treatsPackagesAsDirectories = true}, files, home());
    EXPECT_EQ(listed(entered)[4].kind, Kind::folder);

    // Nothing chosen yet, or something it may not choose: the button does nothing.
    EXPECT_FALSE(json.confirm());
    ASSERT_TRUE(json.select(indexOf(json, "notes.txt"), false));
    EXPECT_FALSE(json.canConfirm());
    EXPECT_FALSE(json.select(json.entries().size(), false));
    ASSERT_TRUE(json.select(indexOf(json, "b.json"), false));
    ASSERT_TRUE(json.confirm());
    EXPECT_TRUE(json.finished());
    EXPECT_EQ(json.answer(), std::vector<Path>{home() / "b.json"});
}

TEST_F(FilePanelTest, FoldersAreEnteredAndLeftAndSeveralEntriesChosenWhereAllowed) {
    FilePanel panel =
        FilePanel::opening({.allowsMultiple = true, .directory = temp / "missing"}, files, home());
    // A folder the options name that is not there: the home.
    EXPECT_EQ(panel.folder(), home());
    const std::uint64_t first = panel.listing();
    // A folder chosen alone and confirmed is shown, as a double click shows it.
    ASSERT_TRUE(panel.select(indexOf(panel, "A folder"), false));
    EXPECT_FALSE(panel.confirm());
    EXPECT_EQ(panel.folder(), home() / "A folder");
    EXPECT_GT(panel.listing(), first);
    EXPECT_TRUE(panel.selection().empty());
    EXPECT_EQ(listed(panel),
              (std::vector<Listed>{{"inner.json", FilePanel::EntryKind::file, true}}));
    ASSERT_TRUE(panel.goUp());
    EXPECT_EQ(panel.folder(), home());

    ASSERT_TRUE(panel.select(indexOf(panel, "b.json"), false));
    ASSERT_TRUE(panel.select(indexOf(panel, "notes.txt"), true));
    ASSERT_TRUE(panel.select(indexOf(panel, "Tool.app"), true));
    // An extending click on a chosen entry takes it out.
    ASSERT_TRUE(panel.select(indexOf(panel, "Tool.app"), true));
    ASSERT_TRUE(panel.confirm());
    EXPECT_EQ(panel.answer(), (std::vector<Path>{home() / "b.json", home() / "notes.txt"}));

    // One at a time where the options take one; a double click on a file chooses it.
    FilePanel single = FilePanel::opening({}, files, home());
    single.select(indexOf(single, "b.json"), false);
    single.select(indexOf(single, "notes.txt"), true);
    EXPECT_EQ(single.selection(), std::vector<std::size_t>{indexOf(single, "notes.txt")});
    ASSERT_TRUE(single.open(indexOf(single, "b.json")));
    EXPECT_EQ(single.answer(), std::vector<Path>{home() / "b.json"});

    FilePanel top = FilePanel::opening({.directory = Path("/")}, files, home());
    EXPECT_FALSE(top.goUp());
    EXPECT_EQ(top.folder(), Path("/"));
}

// The list worked with the keys alone: Up and Down move the one entry chosen, held at the ends;
// typing a name's first letters chooses it, case aside; a choice made so answers as a click.
TEST_F(FilePanelTest, UpDownAndANamesFirstLettersChooseAnEntry) {
    FilePanel panel = FilePanel::opening({.allowedTypes = {"JSON"}}, files, home());
    const auto chosen = [&panel]() -> std::string {
        return panel.selection().size() == 1 ? panel.entries()[panel.selection()[0]].shown : "-";
    };
    EXPECT_FALSE(panel.canConfirm());
    const struct {
        int by;
        const char *typed;
        bool moved;
        const char *then;
    } keys[] = {{1, nullptr, true, "A folder"}, {-1, nullptr, false, "A folder"},
                {1, nullptr, true, "b.json"},   {0, "NO", true, "notes.txt"},
                {1, nullptr, true, "Tool.app"}, {1, nullptr, false, "Tool.app"},
                {0, "zz", false, "Tool.app"},   {0, "b", true, "b.json"}};
    for (const auto &key : keys) {
        const bool moved = key.typed ? panel.selectTyped(key.typed) : panel.moveSelection(key.by);
        EXPECT_EQ(moved, key.moved) << key.then;
        EXPECT_EQ(chosen(), key.then);
    }
    EXPECT_TRUE(panel.canConfirm());
    // With nothing chosen, Up takes the last entry.
    FilePanel fresh = FilePanel::opening({}, files, home());
    ASSERT_TRUE(fresh.moveSelection(-1));
    EXPECT_EQ(fresh.selection(), std::vector<std::size_t>{fresh.entries().size() - 1});
    ASSERT_TRUE(panel.confirm());
    EXPECT_FALSE(panel.moveSelection(1)) << "a finished panel takes no keys";
}

TEST_F(FilePanelTest, ASaveNameIsOnePlainNameAndAFileThereIsReplacedOnlyOnASecondConfirm) {
    const SavePanelOptions options{.title = "Export settings",
                                   .prompt = "Export",
                                   .suggestedName = "Moorlane Settings.json",
                                   .allowedTypes = {"json"},
                                   .directory = temp / "home"};
    const struct Case {
        std::string name;
        const char *problem;
    } refused[] = {
        {"", "Enter a name."},
        {"a/b.json", "A name cannot contain \xE2\x80\x9C/\xE2\x80\x9D."},
        {"../b.json", "A name cannot contain \xE2\x80\x9C/\xE2\x80\x9D."},
        {"..", "\xE2\x80\x9C..\xE2\x80\x9D cannot be used as a name."},
        {".", "\xE2\x80\x9C.\xE2\x80\x9D cannot be used as a name."},
        {"line\nbreak.json", "A name cannot contain control characters."},
        {"bad\xFF.json", "A name cannot contain control characters."},
        {std::string(251, 'n'), "The name is too long."},
        {"A folder.json", nullptr},
    };
    std::filesystem::create_directory(temp / "home/A folder.json");
    for (const Case &c : refused) {
        FilePanel panel = FilePanel::saving(options, files, home());
        panel.setName(c.name);
        const std::string expected =
            c.problem ? c.problem
                      : "\xE2\x80\x9C" + c.name + "\xE2\x80\x9D is a folder. Choose another name.";
        EXPECT_EQ(panel.problem(), expected) << c.name;
        EXPECT_FALSE(panel.confirm()) << c.name;
        EXPECT_FALSE(panel.finished()) << c.name;
    }

    FilePanel panel = FilePanel::saving(options, files, home());
    EXPECT_EQ(panel.name(), "Moorlane Settings.json");
    EXPECT_EQ(panel.title(), "Export settings");
    EXPECT_EQ(panel.buttonTitle(), "Export");
    // Clicking a file takes its name; a name there already asks for a second confirm.
    ASSERT_TRUE(panel.select(indexOf(panel, "b.json"), false));
    EXPECT_EQ(panel.name(), "b.json");
    EXPECT_FALSE(panel.confirm());
    EXPECT_EQ(panel.buttonTitle(), "Replace");
    EXPECT_EQ(panel.problem(), "\xE2\x80\x9C"
                               "b.json\xE2\x80\x9D already exists. Replacing it overwrites its "
                               "contents.");
    // Another name forgets the replace it asked for.
    panel.setName("c");
    EXPECT_EQ(panel.buttonTitle(), "Export");
    panel.setName("b.json");
    EXPECT_FALSE(panel.confirm());
    ASSERT_TRUE(panel.confirm());
    EXPECT_EQ(panel.answer(), std::vector<Path>{home() / "b.json"});

    // The type's extension is added to a name without it; the folder entered is the one saved in.
    FilePanel inner = FilePanel::saving(options, files, home());
    ASSERT_TRUE(inner.open(indexOf(inner, "A folder")));
    inner.setName("Backup");
    EXPECT_EQ(inner.problem(), std::nullopt);
    ASSERT_TRUE(inner.confirm());
    EXPECT_EQ(inner.answer(), std::vector<Path>{home() / "A folder" / "Backup.json"});
}

TEST_F(FilePanelTest, CancellingEndsThePanelWithoutAnAnswerAndLaterActsDoNothing) {
    FilePanel panel = FilePanel::saving({.suggestedName = "x.txt"}, files, home());
    panel.cancel();
    EXPECT_TRUE(panel.finished());
    EXPECT_EQ(panel.answer(), std::nullopt);
    panel.setName("y.txt");
    EXPECT_EQ(panel.name(), "x.txt");
    EXPECT_FALSE(panel.confirm());
    EXPECT_FALSE(panel.select(0, false));
    EXPECT_FALSE(panel.goUp());
    EXPECT_EQ(panel.answer(), std::nullopt);

    // A folder that cannot be read shows nothing and says so.
    FilePanel unreadable = FilePanel::opening({}, files, temp / "home/notes.txt");
    EXPECT_TRUE(unreadable.unreadable());
    EXPECT_TRUE(unreadable.entries().empty());
    EXPECT_EQ(unreadable.problem(), "The folder \xE2\x80\x9Cnotes.txt\xE2\x80\x9D cannot be read.");
}

} // namespace MOORLANE_UNITY_ID
} // namespace
} // namespace moorlane::platform
